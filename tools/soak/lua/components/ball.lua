-- A short-lived ball: talks to the driver, bounces, then deletes itself (sometimes its parent's
-- way, sometimes through deleteAll-like paths the engine offers one object at a time).
local age = 0
function start()
  local driver = gameObject.find("Driver")
  if driver then driver:sendMessage("hello") end
  parent:addForce(0, 50, 0)
end
function oncollisionenter(other) age = age + 1 end
function fixedupdate()
  age = age + 1
  if age == 60 and parent:isPlaying() == false then parent:playSound() end
  if age == 240 then
    local children = parent:getChildren()
    if children[0] and age % 2 == 0 then children[0]:setParent(nil) children[0]:delete() end
    parent:delete()
  end
end
