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
-- The 3D scene follows the frame time: drawn at up to the full window's resolution (renderScale),
-- down to half of it (minRenderScale), to keep the median frame under 33 ms (30 frames a second).
renderScale = 1
minRenderScale = 0.5
targetFrameTime = 33
-- Below the window's size the scene reaches it through the sharp upscale (the default); "bilinear"
-- stretches it plainly, a little cheaper and softer.
upscaleFilter = "sharp"
