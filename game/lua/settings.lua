-- Window and asset settings of the game. Paths are relative to the game folder.
width = 1280
height = 720
windowname = "orv"
fov = 70
meshDir = "meshes/"
texDir = "textures/"
shaderDir = "shaders/"
sndDir = "sounds/"
fullscreen = 0
vsync = 1
