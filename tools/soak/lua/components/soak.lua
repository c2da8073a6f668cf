-- The soak driver: keeps making and destroying objects, components, bodies, sounds, texts, Lua
-- states and coroutines, and once a minute reports the fixed steps so far and its Lua memory,
-- then raises one error so that the engine's error block shows this state's stack depth.
-- The run ends once both the minutes and the fixed steps are reached (on a busy machine the
-- engine may drop steps while it waits for the processor).
local minutes = tonumber(os.getenv("SOAK_MINUTES") or "60") or 60
local minSteps = tonumber(os.getenv("SOAK_STEPS") or "400000") or 400000
local steps, frames, spawned = 0, 0, 0
local startSeconds, lastReport = nil, 0
local report = 0
local worker = nil

local function spawnBall()
  spawned = spawned + 1
  local ball = gameObject.new()
  ball:setName("Ball" .. spawned)
  ball:setPos((spawned % 7) - 3, 3, (spawned % 5) - 2)
  ball:addComponent("spherecollider", 0.3, 1)
  if spawned % 4 == 0 then ball:addComponent("mesh", "error.obj", "error.dds", "error.dds", "error.dds") end
  ball:addComponent("lua", "ball.lua")
  if spawned % 16 == 0 then ball:setSound("click.wav", 2) end
  local child = gameObject.new()
  child:setParent(ball)
  child:setPos(0, 0.5, 0)
  if spawned % 3 == 0 then child:addComponent("light", 0.2, 0.2, 0.9, 2) end
end

function start()
  startSeconds = time.seconds()
  worker = coroutine.create(function()
    while true do
      local t = {}
      for i = 1, 50 do t[i] = string.rep("x", i) .. i end
      parent:getWorldPos()
      coroutine.yield(#t)
    end
  end)
end

function fixedupdate()
  steps = steps + 1
  if steps % 30 == 0 then spawnBall() end
  if steps % 120 == 0 then
    local label = gameObject.find("Label")
    if label then label:setText("steps " .. steps .. " \233") end
    audio.play("sounds/click.wav")
  end
  if steps % 600 == 0 then
    local lamp = gameObject.find("Lamp")
    if lamp then lamp:removeComponent("light"); lamp:addComponent("light", 1, 1, 1, 20) end
  end
end

function update()
  frames = frames + 1
  coroutine.resume(worker)
  local elapsed = time.seconds() - startSeconds
  if elapsed - lastReport >= 60 then
    lastReport = lastReport + 60
    report = report + 1
    print(string.format("[soak] minute=%d steps=%d frames=%d spawned=%d luaKB=%.1f", report, steps, frames,
      spawned, collectgarbage("count")))
    if report >= minutes and steps >= minSteps then util.exitGame() end
    error("soak stack probe")
  end
end
