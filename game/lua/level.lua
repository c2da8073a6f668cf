-- The building, shared by the scene script (first start) and the game script (playing again).
-- Run it with `local level = dofile("lua/level.lua")`, then `level.build()` creates every object of
-- the level: walls, floors and ceilings with their colliders, lamps, props, the exit, the
-- mannequins and the player. It needs the engine's globals, so call it from "init" or later.
--
-- Coordinates: metres, y up. A corridor runs north (+z) from the start to the exit door:
-- x -2..2, z -2..30. The east room (x 2..10, z 6..14) lies open to the corridor; the west room
-- (x -10..-2, z 16..24) opens onto it through a door at z 19.4..20.6. Both rooms are dark: a
-- mannequin there is frozen only by the flashlight. Lamps light the corridor all along, so in
-- the corridor a mannequin freezes whenever the player faces it. Behind the exit door a small
-- closet (x -1..1, z 30..31) closes the level.

local level = {}

-- Where the player starts and what the mannequins are called (the game script reports them).
level.start = { x = 0, z = 4 }
level.mannequins = { "Mannequin East", "Mannequin West" }
level.exit = { x = 0, z = 29.6 }

local function texturesOf(name)
  return name .. "/Diffuse.dds", name .. "/Specular.dds", name .. "/Normal.dds"
end

local function piece(name, mesh, material, x, y, z, yaw, kind)
  local o = gameObject.new()
  o:setName(name)
  o:setPos(x, y, z)
  if yaw and yaw ~= 0 then o:rotate(0, 1, 0, yaw) end
  local d, s, n = texturesOf(material)
  o:addComponent("mesh", kind or "specular", mesh, d, s, n)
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

-- A wall of `width` metres (4, 2 or 1) centred at (x, z): along x (yaw 0) or along z (yaw 90).
local function wall(x, z, yaw, width)
  width = width or 4
  local mesh = ({ [4] = "Level/Wall4x3.obj", [2] = "Level/Wall2x3.obj", [1] = "Level/Wall1x3.obj" })[width]
  piece("Wall", mesh, "Wall", x, 0, z, yaw)
  if yaw == 90 then solid(x, 1.5, z, 0.2, 3, width) else solid(x, 1.5, z, width, 3, 0.2) end
end

-- A 4 m wall with a 1.2 x 2.2 m door in its middle, its frame, and the colliders around the
-- opening.
local function doorWall(x, z, yaw)
  piece("Wall", "Level/DoorWall4x3.obj", "Wall", x, 0, z, yaw)
  piece("DoorFrame", "Level/DoorFrame.obj", "Metal", x, 0, z, yaw)
  if yaw == 90 then
    solid(x, 1.5, z - 1.3, 0.2, 3, 1.4)
    solid(x, 1.5, z + 1.3, 0.2, 3, 1.4)
    solid(x, 2.6, z, 0.2, 0.8, 1.2)
  else
    solid(x - 1.3, 1.5, z, 1.4, 3, 0.2)
    solid(x + 1.3, 1.5, z, 1.4, 3, 0.2)
    solid(x, 2.6, z, 1.2, 0.8, 0.2)
  end
end

local function floorAndCeiling(x, z)
  piece("Floor", "Level/Floor4.obj", "Floor", x, 0, z)
  piece("Ceiling", "Level/Ceiling4.obj", "Ceiling", x, 3, z)
end

local function lamp(x, z, radius)
  piece("Lamp", "Props/Lamp.obj", "Metal", x, 2.99, z)
  local glow = gameObject.new()
  glow:setName("LampLight")
  glow:setPos(x, 2.6, z)
  glow:addComponent("light", 0.35, 0.33, 0.3, radius)
end

local function crate(x, y, z, yaw)
  piece("Crate", "Props/Crate.obj", "Crate", x, y, z, yaw)
  solid(x, y + 0.5, z, 1, 1, 1)
end

local function pillar(x, z)
  piece("Pillar", "Level/Pillar.obj", "Floor", x, 0, z)
  solid(x, 1.5, z, 0.4, 3, 0.4)
end

-- Luminous paint: glows after the flashlight has shone on it.
local function fluorescent(name, mesh, x, z, yaw)
  local o = piece(name, mesh, "Fluor", x, 0, z, yaw, "glow")
  o:addComponent("fluorlight")
  return o
end

-- A dark stain on the floor (transparent: made after the floors it lies on).
local function stain(x, z, yaw)
  piece("Stain", "Props/Decal.obj", "Decal", x, 0, z, yaw, "transparent")
end

-- A metal panel (a fuse box) on a wall.
local function panel(x, y, z, yaw)
  piece("Panel", "Level/WallPanel.obj", "Metal", x, y, z, yaw)
end

local function mannequin(name, x, z)
  local o = gameObject.new()
  o:setName(name)
  o:setPos(x, 0.9, z)
  -- Facing the player's start, so the first hunting frame turns nothing.
  o:rotate(0, 1, 0, math.deg(math.atan(level.start.x - x, level.start.z - z)))
  -- Script first: its fixed update runs before the collider's.
  o:addComponent("lua", "mannequin.lua")
  o:addComponent("capsulecollider", 0.35, 2.2, 1)
  o:addComponent("mannequin")
  o:setSound("mannequin_scrape.wav", 2)
  -- The creak of a pose change comes from the mannequin's own place.
  local voice = gameObject.new()
  voice:setName("Voice")
  voice:setParent(o)
  voice:setPos(0, 0.6, 0)
  voice:setSound("mannequin_creak.wav", 1)
  return o
end

local function player()
  local body = gameObject.new()
  body:setName("Player")
  body:setPos(level.start.x, 0.9, level.start.z)
  body:addComponent("lua", "player.lua")
  body:addComponent("capsulecollider", 0.35, 2.2, 1)

  local head = gameObject.new()
  head:setName("Head")
  head:setParent(body)
  head:setPos(0, 0.7, 0)
  head:addComponent("camera")
  head:addComponent("raycast")

  -- The torch in the right hand (the camera's right is its -x), held in view; it points where the
  -- head's ray meets the scene.
  local flashlight = gameObject.new()
  flashlight:setName("Flashlight")
  flashlight:setParent(head)
  flashlight:setPos(-0.22, -0.24, 0.5)
  flashlight:addComponent("lua", "flashlight.lua")
  local d, s, n = texturesOf("Metal")
  flashlight:addComponent("mesh", "specular", "Props/Flashlight.obj", d, s, n)
  -- The beam leaves the torch's head; F switches it.
  local beam = gameObject.new()
  beam:setName("Beam")
  beam:setParent(flashlight)
  beam:setPos(0, 0, 0.18)
  beam:addComponent("spotlight", 1.0, 0.95, 0.8, 22)

  local target = gameObject.new()
  target:setName("FlashlightTarget")
  return body
end

function level.build()
  -- Corridor: floor, ceiling, the south wall and both sides.
  for z = 0, 28, 4 do floorAndCeiling(0, z) end
  solid(0, -0.1, 14, 40, 0.2, 50)
  solid(0, 3.1, 14, 40, 0.2, 50)
  wall(0, -2, 0)
  for _, z in ipairs({ 0, 4, 16, 20, 24, 28 }) do wall(2, z, 90) end
  for _, z in ipairs({ 0, 4, 8, 12, 16, 24, 28 }) do wall(-2, z, 90) end
  doorWall(-2, 20, 90)

  -- East room (x 2..10, z 6..14), open to the corridor between two pillars.
  for x = 4, 8, 4 do for z = 8, 12, 4 do floorAndCeiling(x, z) end end
  wall(4, 6, 0) wall(8, 6, 0)
  wall(4, 14, 0) wall(8, 14, 0)
  wall(10, 8, 90) wall(10, 12, 90)
  pillar(2, 6)
  pillar(2, 14)

  -- West room (x -10..-2, z 16..24).
  for x = -8, -4, 4 do for z = 18, 22, 4 do floorAndCeiling(x, z) end end
  wall(-4, 16, 0) wall(-8, 16, 0)
  wall(-4, 24, 0) wall(-8, 24, 0)
  wall(-10, 18, 90) wall(-10, 22, 90)

  -- The exit: a door in the north wall, its sign, and a closet behind it.
  doorWall(0, 30, 0)
  piece("ExitSign", "Props/ExitSign.obj", "Exit", 0, 2.55, 29.8)
  wall(0, 31, 0, 2)
  wall(-1, 30.5, 90, 1)
  wall(1, 30.5, 90, 1)
  for x = -0.5, 0.5, 1 do
    piece("Floor", "Level/FloorTile.obj", "Floor", x, 0, 30.5)
    piece("Ceiling", "Level/CeilingTile.obj", "Ceiling", x, 3, 30.5)
  end
  local exitLight = gameObject.new()
  exitLight:setName("ExitLight")
  exitLight:setPos(0, 2.4, 29)
  exitLight:addComponent("light", 0.2, 0.7, 0.3, 3)
  local exit = gameObject.new()
  exit:setName("Exit")
  exit:setPos(level.exit.x, 1.5, level.exit.z)
  exit:addComponent("lua", "exit.lua")
  exit:addComponent("boxcollider", 4, 3, 0.8, 0)
  exit:setTrigger(true)

  -- Props: crates stacked in the rooms' far corners, fuse boxes on the corridor walls.
  crate(9.3, 0, 6.7)
  crate(9.3, 0, 7.8, 10)
  crate(9.3, 1, 6.7, -6)
  crate(-9.3, 0, 23.3)
  crate(-8.2, 0, 23.3, 15)
  panel(-1.85, 1.1, 6, 90)
  panel(1.85, 1.1, 22, 90)

  -- Dim lamps along the corridor: every point of it is lit, the rooms are not.
  for z = 2, 26, 8 do lamp(0, z, 5) end

  -- Luminous paint: arrows towards the exit and a line across the corridor before the door.
  for z = 3, 25, 4 do fluorescent("Mark", "Props/Arrow.obj", 0, z) end
  for x = -1.5, 1.5, 1 do fluorescent("Stripe", "Props/Stripe.obj", x, 28.6, 90) end

  -- Stains where others were caught.
  stain(-0.9, 9.2, 30)
  stain(5.5, 10.5, 75)
  stain(-5.2, 20.4, 140)
  stain(0.6, 17.5, 200)

  -- The mannequins, then the player.
  local east = mannequin(level.mannequins[1], 6, 12)
  local west = mannequin(level.mannequins[2], -6, 21)
  player()
  return east, west
end

return level
