-- The scene script. The engine runs it once at start and calls its "init", which builds the
-- scene: objects, each with the components that give it its looks and behaviour.

function init()
  -- The camera looks along its object's +z axis, its +y up. Turned by 18 degrees about its x
  -- axis, it looks down at the middle of the floor.
  local camera = gameObject.new()
  camera:setName("Camera")
  camera:setPos(0, 2.2, -4.5)
  camera:rotate(1, 0, 0, 18)
  camera:addComponent("camera")
  -- With a gamepad, the camera walks and looks (lua/components/viewer.lua).
  camera:addComponent("lua", "viewer.lua")

  -- A warm point light above the scene: red, green, blue (0 to 1) and its reach in metres.
  -- Nothing is lit without a light: what no light reaches is black.
  local lamp = gameObject.new()
  lamp:setName("Lamp")
  lamp:setPos(1, 3, -1.5)
  lamp:addComponent("light", 1, 0.9, 0.75, 9)

  -- The floor: a mesh with its diffuse, specular and normal textures, and a static box
  -- collider (mass 0) so that things can stand on it. The box is 4 x 0.2 x 4 metres, centred
  -- on its object, so its top is at y = 0.
  local floor = gameObject.new()
  floor:setName("Floor")
  floor:addComponent("mesh", "floor.obj", "floor/diffuse.dds", "floor/specular.dds", "floor/normal.dds")
  local floorBox = gameObject.new()
  floorBox:setName("FloorBox")
  floorBox:setPos(0, -0.1, 0)
  floorBox:addComponent("boxcollider", 4, 0.2, 4, 0)

  -- A zone on the floor that detects what enters it: a trigger collider pushes nothing.
  local zone = gameObject.new()
  zone:setName("Zone")
  zone:setPos(0, 0.15, 0)
  zone:addComponent("boxcollider", 2, 0.3, 2, 0)
  zone:setTrigger(true)

  -- The crate: a lit mesh (its origin is on its bottom face) with a body of mass 1 that falls
  -- and bounces, a sound and the script that throws it (lua/components/crate.lua). The mesh
  -- hangs from a child object 0.5 below the body's centre.
  local crate = gameObject.new()
  crate:setName("Crate")
  crate:setPos(0, 2.5, 0)
  crate:addComponent("lua", "crate.lua")
  crate:addComponent("boxcollider", 1, 1, 1, 1)
  crate:addComponent("sound", "thud.wav")
  local crateMesh = gameObject.new()
  crateMesh:setName("CrateMesh")
  crateMesh:setParent(crate)
  crateMesh:setPos(0, -0.5, 0)
  crateMesh:addComponent("mesh", "crate.obj", "crate/diffuse.dds", "crate/specular.dds", "crate/normal.dds")

  -- A line of text over the picture, 20 pixels from the window's top left corner (a text
  -- object's x is mirrored: -20 means 20 pixels from the left).
  local label = gameObject.new()
  label:setName("Label")
  label:setPos(-20, 20, 0)
  label:setText("Watch the crate. Esc quits.")
end
