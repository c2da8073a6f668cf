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
-- The scene drawn below the window's size is stretched over it plainly: the sharp upscale costs a
-- fifth to a third of a frame on a software rasteriser, more than the frame-rate target allows.
upscaleFilter = "bilinear"
