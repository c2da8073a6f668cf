-- The player: walks with WASD relative to where the head looks, looks with the locked mouse. With a
-- gamepad the left stick walks (as far as it is pushed) and the right stick looks.
-- The body never turns (its capsule cannot); the head carries yaw and pitch. The game script
-- says when the player may act ("play") and when not ("stop"), and when a mannequin has caught the
-- player: "face <x> <y> <z>" turns the head to that world point over `turnSteps` fixed steps and
-- draws it back by `recoil` metres (the body stays), while the mouse and the keys are ignored.

local sensitivity = 0.15 -- degrees per pixel
local stickTurn = 150    -- degrees per second with the right stick pushed all the way
local force = 14         -- walking force; against the capsule's damping about 2.2 m/s
local yaw, pitch = 0, 0
local head
local playing = false
local settle = false     -- the first mouse movement after "play" is where the pointer was left
local stepTimer = 0
local stepSounds = { "sounds/footstep.wav", "sounds/footstep2.wav" }
local nextStep = 1
-- The turn of the caught moment, counted in fixed steps (game time, not frames or the clock):
-- 48 steps are 0.4 s, eased in and out.
local turnSteps = 48
local turn               -- while the head turns: where from, by how much, and the step
-- The head shrinks back from what caught it, so that a mannequin reaching out at arm's length is
-- seen rather than cut by the view; less than the body's radius, so it never passes a wall.
local recoil = 0.3

-- An angle brought into (-180, 180].
local function wrap(degrees)
  degrees = degrees % 360
  if degrees > 180 then degrees = degrees - 360 end
  return degrees
end

local function findHead()
  if head then return head end
  local children = parent:getChildren()
  if children[0] then head = children[0] end
  return head
end

local function faceTowards(x, y, z)
  if not findHead() then return end
  local hx, hy, hz = head:getWorldPos()
  local dx, dy, dz = x - hx, y - hy, z - hz
  local flat = math.sqrt(dx * dx + dz * dz)
  -- A point right above or below the head has no direction to turn to: the yaw stays.
  local toYaw = flat > 1e-4 and math.deg(math.atan(dx, dz)) or yaw
  -- A positive pitch looks down.
  local toPitch = math.max(-80, math.min(80, math.deg(math.atan(-dy, flat))))
  local backX, backZ = 0, 0
  if flat > 1e-4 then backX, backZ = -dx / flat * recoil, -dz / flat * recoil end
  -- The body never turns, so its local axes are the world's.
  local atX, atY, atZ = head:getPos()
  turn = { fromYaw = yaw, fromPitch = pitch, byYaw = wrap(toYaw - yaw), toPitch = toPitch,
           atX = atX, atY = atY, atZ = atZ, backX = backX, backZ = backZ, step = 0 }
end

function onmessage(message)
  if message == "play" then playing, settle, turn = true, true, nil end
  if message == "stop" then playing = false end
  local x, y, z = string.match(message, "^face (%S+) (%S+) (%S+)$")
  if x and tonumber(x) and tonumber(y) and tonumber(z) then
    playing = false
    faceTowards(tonumber(x), tonumber(y), tonumber(z))
  end
end

function update()
  if not findHead() then return end
  local dx, dy = mouse.delta()
  if playing and settle then
    settle = false
  elseif playing then
    yaw = yaw - dx * sensitivity
    pitch = math.max(-80, math.min(80, pitch + dy * sensitivity))
  end
  local pad = gamepad.first()
  if playing and pad then
    local degrees = stickTurn * time.deltaTime()
    yaw = yaw - gamepad.axis(pad, "rightx") * degrees
    pitch = math.max(-80, math.min(80, pitch + gamepad.axis(pad, "righty") * degrees))
  end
  head:setRotation(0, 1, 0, yaw)
  head:rotate(1, 0, 0, pitch)
end

function fixedupdate()
  if turn then
    turn.step = math.min(turnSteps, turn.step + 1)
    local t = turn.step / turnSteps
    local eased = t * t * (3 - 2 * t)
    yaw = turn.fromYaw + turn.byYaw * eased
    pitch = turn.fromPitch + (turn.toPitch - turn.fromPitch) * eased
    if findHead() then head:setPos(turn.atX + turn.backX * eased, turn.atY, turn.atZ + turn.backZ * eased) end
  end
  if not playing then return end
  local forward, side = 0, 0
  if keys.pressed(keys.W) then forward = forward + 1 end
  if keys.pressed(keys.S) then forward = forward - 1 end
  if keys.pressed(keys.A) then side = side - 1 end
  if keys.pressed(keys.D) then side = side + 1 end
  -- Keys walk at full force; the stick (pushed up is forward) as far as it is pushed.
  local push = 1
  local pad = gamepad.first()
  if forward == 0 and side == 0 and pad then
    forward, side = -gamepad.axis(pad, "lefty"), gamepad.axis(pad, "leftx")
    push = math.min(1, math.sqrt(forward * forward + side * side))
  end
  local r = math.rad(yaw)
  -- Forward is (sin yaw, 0, cos yaw); the screen's right is (-cos yaw, 0, sin yaw).
  local x = forward * math.sin(r) - side * math.cos(r)
  local z = forward * math.cos(r) + side * math.sin(r)
  local length = math.sqrt(x * x + z * z)
  if length > 0 then
    parent:addForce(x / length * force * push, 0, z / length * force * push)
    stepTimer = stepTimer - time.fixedDelta()
    if stepTimer <= 0 then
      audio.play(stepSounds[nextStep])
      nextStep = 3 - nextStep
      stepTimer = 0.45
    end
  end
end
