-- Soak scene: a camera over a floor, a lamp, a text and the soak driver. Everything else is made
-- and destroyed by the driver while the run lasts.
function init()
  local camera = gameObject.new()
  camera:setName("Camera")
  camera:setPos(0, 3, -8)
  camera:lookAt(0, 0, 0)
  camera:addComponent("camera")

  local lamp = gameObject.new()
  lamp:setName("Lamp")
  lamp:setPos(0, 4, 0)
  lamp:addComponent("light", 1, 1, 1, 20)

  local floor = gameObject.new()
  floor:setName("Floor")
  floor:setPos(0, -1, 0)
  floor:addComponent("boxcollider", 20, 1, 20, 0)

  local label = gameObject.new()
  label:setName("Label")
  label:setPos(-4, 4, 0)
  label:addComponent("text", "soak")

  local driver = gameObject.new()
  driver:setName("Driver")
  driver:addComponent("lua", "soak.lua")
end
