-- The player: walks with WASD relative to where the head looks, looks with the locked mouse. With a
-- gamepad the left stick walks (as far as it is pushed) and the right stick looks.
-- The body never turns (its capsule cannot); the head carries yaw and pitch. The game script
-- says when the player may act ("play") and when not ("stop").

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

function onmessage(message)
  if message == "play" then playing, settle = true, true end
  if message == "stop" then playing = false end
end

local function findHead()
  if head then return head end
  local children = parent:getChildren()
  if children[0] then head = children[0] end
  return head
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
    local turn = stickTurn * time.deltaTime()
    yaw = yaw - gamepad.axis(pad, "rightx") * turn
    pitch = math.max(-80, math.min(80, pitch + gamepad.axis(pad, "righty") * turn))
  end
  head:setRotation(0, 1, 0, yaw)
  head:rotate(1, 0, 0, pitch)
end

function fixedupdate()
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
