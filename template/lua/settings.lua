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
