-- The camera's gamepad controls: the left stick walks the camera over the floor (relative to where
-- it looks), the right stick looks around, the west button (X on an Xbox pad) switches the lamp,
-- start pauses and goes on, back quits. Without a pad nothing changes: the camera stays where the
-- scene put it. gamepad.first() is the first pad plugged in (nil without one).

local speed = 2.5   -- metres per second with the stick pushed all the way
local turn = 120    -- degrees per second
local yaw, pitch = 0, 18
local paused = false

-- Went-down flags belong to one fixed step, so buttons are read here.
function fixedupdate()
  local pad = gamepad.first()
  if not pad then return end
  if gamepad.down(pad, "start") then
    paused = not paused
    time.settimescale(paused and 0 or 1)
  end
  if gamepad.down(pad, "back") then util.exitGame() end
  if gamepad.down(pad, "west") then
    local lamp = gameObject.find("Lamp")
    if lamp then lamp:setActive(not lamp:isActive()) end
  end
end

-- Sticks are read every frame, for a smooth view. Pushed up is forward (the y axis points down).
function update()
  local pad = gamepad.first()
  if not pad or paused then return end
  local lx, ly = gamepad.axis(pad, "leftx"), gamepad.axis(pad, "lefty")
  local rx, ry = gamepad.axis(pad, "rightx"), gamepad.axis(pad, "righty")
  if lx == 0 and ly == 0 and rx == 0 and ry == 0 then return end
  local dt = time.deltaTime()
  yaw = yaw - rx * turn * dt
  pitch = math.max(-80, math.min(80, pitch + ry * turn * dt))
  parent:setRotation(0, 1, 0, yaw)
  parent:rotate(1, 0, 0, pitch)
  -- Forward on the floor is (sin yaw, 0, cos yaw); the screen's right is (-cos yaw, 0, sin yaw).
  local r = math.rad(yaw)
  local forward, side = -ly * speed * dt, lx * speed * dt
  local x, y, z = parent:getPos()
  parent:setPos(x + forward * math.sin(r) - side * math.cos(r), y, z + forward * math.cos(r) + side * math.sin(r))
end
