-- Settings of this game, read once when the engine starts. Paths are relative to the game folder
-- and end with "/": the engine puts the folder and the file name together as they are.
width = 960            -- window size in pixels
height = 540
windowname = "My orv game"
fov = 70               -- vertical field of view, degrees
meshDir = "meshes/"    -- OBJ meshes
texDir = "textures/"   -- DDS or PNG textures
shaderDir = "shaders/" -- the GLSL programs of the materials
sndDir = "sounds/"     -- WAV sounds of "sound" components
fullscreen = 0         -- 1: a borderless window as large as the desktop
vsync = 1              -- 1: wait for the screen between frames

-- For `orv --bundle`, when you share the game: its version, who made it and under which licence.
-- version = "0.1.0"                        -- text in quotes, so "1.10" stays 1.10
-- author = "Your Name <you@example.org>"   -- the package's maintainer and the copyright holder
-- license = "MIT"                          -- an SPDX identifier: https://spdx.org/licenses/
-- description = "One paragraph that says what the game is, for the package and the README."
