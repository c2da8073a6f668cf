-- The building: a long corridor running north (+z) from the start to the exit, with a caged
-- mannequin room on each side, dim ceiling lamps and fluorescent arrows on the floor that show
-- the way once the flashlight has charged them.
--
-- Coordinates: metres, y up, the player starts at (0, 4) looking north (+z). The corridor
-- spans x -2..2 and z -2..30; the east room x 2..10, z 6..14; the west room x -10..-2, z 16..24.

local function texturesOf(name)
  return name .. "/Diffuse.dds", name .. "/Specular.dds", name .. "/Normal.dds"
end

local function piece(name, mesh, material, x, y, z, yaw)
  local o = gameObject.new()
  o:setName(name)
  o:setPos(x, y, z)
  if yaw and yaw ~= 0 then o:rotate(0, 1, 0, yaw) end
  local d, s, n = texturesOf(material)
  o:addComponent("mesh", "specular", mesh, d, s, n)
  return o
end

-- An invisible static box: walls, floor and barriers collide through these.
local function solid(x, y, z, sx, sy, sz)
  local o = gameObject.new()
  o:setName("Solid")
  o:setPos(x, y, z)
  o:addComponent("boxcollider", sx, sy, sz, 0)
  return o
end

-- A wall segment of 4 m along x (yaw 0) or along z (yaw 90), with its collider.
local function wall(x, z, yaw)
  piece("Wall", "Level/Wall4x3.obj", "Wall", x, 0, z, yaw)
  if yaw == 90 then solid(x, 1.5, z, 0.2, 3, 4) else solid(x, 1.5, z, 4, 3, 0.2) end
end

-- A 2 m wall segment along x, closing a room's corner next to its crate barrier.
local function shortWall(x, z)
  piece("Wall", "Level/Wall2x3.obj", "Wall", x, 0, z, 0)
  solid(x, 1.5, z, 2, 3, 0.2)
end

local function floorAndCeiling(x, z)
  piece("Floor", "Level/Floor4.obj", "Floor", x, 0, z)
  piece("Ceiling", "Level/Ceiling4.obj", "Ceiling", x, 3, z)
end

local function lamp(x, z, radius)
  local o = piece("Lamp", "Props/Lamp.obj", "Metal", x, 2.99, z)
  local glow = gameObject.new()
  glow:setName("LampLight")
  glow:setPos(x, 2.6, z)
  glow:addComponent("light", 0.35, 0.33, 0.3, radius)
  return o
end

local function crate(x, y, z)
  piece("Crate", "Props/Crate.obj", "Crate", x, y, z)
  solid(x, y + 0.5, z, 1, 1, 1)
end

local function arrow(x, z)
  local o = gameObject.new()
  o:setName("Mark")
  o:setPos(x, 0, z)
  local d, s, n = texturesOf("Fluor")
  o:addComponent("mesh", "glow", "Props/Arrow.obj", d, s, n)
  o:addComponent("fluorlight")
  return o
end

local function mannequin(name, x, z)
  local o = gameObject.new()
  o:setName(name)
  o:setPos(x, 0.9, z)
  -- Script first: its fixed update runs before the collider's.
  o:addComponent("lua", "mannequin.lua")
  o:addComponent("capsulecollider", 0.35, 2.2, 1)
  o:addComponent("mannequin")
  o:setSound("mannequin_scrape.wav", 2)
  return o
end

function start()
end

function init()
  -- Floor, ceiling and walls of the corridor (x -2..2, z -2..30).
  for z = 0, 28, 4 do floorAndCeiling(0, z) end
  solid(0, -0.1, 14, 40, 0.2, 50)
  solid(0, 3.1, 14, 40, 0.2, 50)
  wall(0, -2, 0)
  wall(0, 30, 0)
  for z = 0, 28, 4 do
    -- East side: open onto the east room between z 6 and 14.
    if z < 6 or z > 14 then wall(2, z, 90) end
    -- West side: open onto the west room between z 16 and 24.
    if z < 16 or z > 24 then wall(-2, z, 90) end
  end

  -- East room (x 2..10, z 6..14), caged off by a row of crates along x = 2.6.
  for x = 4, 8, 4 do for z = 8, 12, 4 do floorAndCeiling(x, z) end end
  wall(6, 6, 0)
  wall(6, 14, 0)
  wall(10, 8, 90)
  wall(10, 12, 90)
  shortWall(3, 6)
  shortWall(3, 14)
  for z = 6.5, 13.5, 1 do crate(2.6, 0, z) end

  -- West room (x -10..-2, z 16..24), caged off by crates along x = -2.6.
  for x = -8, -4, 4 do for z = 18, 22, 4 do floorAndCeiling(x, z) end end
  wall(-6, 16, 0)
  wall(-6, 24, 0)
  wall(-10, 18, 90)
  wall(-10, 22, 90)
  shortWall(-3, 16)
  shortWall(-3, 24)
  for z = 16.5, 23.5, 1 do crate(-2.6, 0, z) end

  -- Dim lamps along the corridor; they do not reach the mannequins in the rooms.
  for z = 2, 26, 8 do lamp(0, z, 5) end

  -- Fluorescent arrows along the way to the exit.
  for z = 3, 25, 4 do arrow(0, z) end

  -- The exit at the north end: a sign and a trigger that wins the game.
  local sign = piece("ExitSign", "Props/ExitSign.obj", "Exit", 0, 2.5, 29.8)
  local exitLight = gameObject.new()
  exitLight:setPos(0, 2.4, 29)
  exitLight:addComponent("light", 0.2, 0.7, 0.3, 3)
  local exit = gameObject.new()
  exit:setName("Exit")
  exit:setPos(0, 1.5, 28.5)
  exit:addComponent("lua", "exit.lua")
  exit:addComponent("boxcollider", 4, 3, 1, 0)
  exit:setTrigger(true)

  -- The mannequins.
  mannequin("Mannequin East", 5, 12)
  mannequin("Mannequin West", -7, 20)

  -- The player: a capsule with a head that carries the camera, the ray and the flashlight.
  local player = gameObject.new()
  player:setName("Player")
  player:setPos(0, 0.9, 4)
  player:addComponent("lua", "player.lua")
  player:addComponent("capsulecollider", 0.35, 2.2, 1)
  player:setKeepOnSoftDestroy(false)

  local head = gameObject.new()
  head:setName("Head")
  head:setParent(player)
  head:setPos(0, 0.7, 0)
  head:addComponent("camera")
  head:addComponent("raycast")

  local flashlight = gameObject.new()
  flashlight:setName("Flashlight")
  flashlight:setParent(head)
  flashlight:setPos(0.25, -0.25, 0.2)
  flashlight:addComponent("lua", "flashlight.lua")
  flashlight:addComponent("spotlight", 1.0, 0.95, 0.8, 22)

  local target = gameObject.new()
  target:setName("FlashlightTarget")

  -- The start screen, removed by the player controls once a key is pressed.
  local startScreen = gameObject.new()
  startScreen:setName("StartS")
  startScreen:setPos(-380, 260, 0)
  startScreen:addComponent("text", "They move when you look away.")
  local hint = gameObject.new()
  hint:setParent(startScreen)
  hint:setPos(-380, 340, 0)
  hint:setText("WASD walk, mouse look, F flashlight. Press any key.")

  -- The game's rules, sounds and end.
  local game = gameObject.new()
  game:setName("Game")
  game:addComponent("lua", "game.lua")
end
