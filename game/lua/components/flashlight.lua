-- The flashlight points at the flashlight target, which the head's camera ray keeps where the
-- view meets the scene. F (or a gamepad's west button, X on an Xbox pad) switches its beam off and
-- on while playing.

local target

-- Went-down flags belong to one fixed step, so the switch is read here, not in update.
function fixedupdate()
  local pad = gamepad.first()
  local switch = keys.down(keys.F) or (pad ~= nil and gamepad.down(pad, "west"))
  if switch and time.gettimescale() > 0 then
    local beam = gameObject.find("Beam")
    if beam then
      beam:setActive(not beam:isActive())
      audio.play("sounds/click.wav")
    end
  end
end

function update()
  target = target or gameObject.find("FlashlightTarget")
  if target then
    local x, y, z = target:getWorldPos()
    parent:lookAt(x, y, z)
  end
end
