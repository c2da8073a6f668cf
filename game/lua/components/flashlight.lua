-- The flashlight points at the flashlight target, which the head's camera ray keeps where the
-- view meets the scene. F switches it off and on.

local target

-- Went-down flags belong to one fixed step, so the switch is read here, not in update.
function fixedupdate()
  if keys.down(keys.F) then
    parent:setActive(not parent:isActive())
    audio.play("sounds/click.wav")
  end
end

function update()
  target = target or gameObject.find("FlashlightTarget")
  if target then
    local x, y, z = target:getWorldPos()
    parent:lookAt(x, y, z)
  end
end
