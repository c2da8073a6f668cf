-- The game's rules: the start screen, the music, the end (won or lost) and the run's statistics.

local started = false
local ended = false
local endTimer = 0
local frameTimes = {}
local fixedSteps = 0
local playTime = 0
local statusTimer = 0

function start()
  audio.stream("sounds/ambient_drone.wav")
  print("[game] waiting for a key")
end

local function find(name)
  return gameObject.find(name)
end

local function finish(message, sound, line)
  if ended then return end
  ended = true
  endTimer = 2.5
  local player = find("Player")
  if player then player:sendMessage("stop") end
  local text = gameObject.new()
  text:setName("EndText")
  text:setPos(-460, 300, 0)
  text:addComponent("text", message)
  audio.stop()
  audio.play(sound)
  print(line)
end

function onmessage(message)
  if not started then return end
  if message == "win" then finish("You found the way out.", "sounds/win.wav", "[game] won") end
  if message == "lose" then finish("It caught you.", "sounds/lose.wav", "[game] lost") end
end

local function statistics()
  local sorted = {}
  for i, v in ipairs(frameTimes) do sorted[i] = v end
  table.sort(sorted)
  local n = #sorted
  if n == 0 or playTime <= 0 then return end
  local median = sorted[math.max(1, math.floor(n * 0.5 + 0.5))]
  local p99 = sorted[math.max(1, math.ceil(n * 0.99))]
  print(string.format("[stats] frames=%d frame time median=%.2f ms p99=%.2f ms fixed steps per second=%.1f",
    n, median * 1000, p99 * 1000, fixedSteps / playTime))
end

-- Went-down flags belong to one fixed step, so key presses are read here, not in update.
function fixedupdate()
  fixedSteps = fixedSteps + 1
  if not started and keys.anyDown() then
    started = true
    fixedSteps = 0
    frameTimes = {}
    playTime = 0
    local player = find("Player")
    if player then
      player:addComponent("controls")
      player:sendMessage("play")
    end
    print("[game] started")
  end
end

function update()
  local dt = time.deltaTime()
  frameTimes[#frameTimes + 1] = dt
  playTime = playTime + dt
  if #frameTimes % 100 == 0 then statistics() end
  statusTimer = statusTimer - dt
  if started and statusTimer <= 0 then
    statusTimer = 0.5
    local player = find("Player")
    local head = find("Head")
    if player and head then
      local x, y, z = player:getWorldPos()
      local fx, fy, fz = head:forward()
      print(string.format("[player] t=%.2f pos=%.2f,%.2f look=%.2f,%.2f", time.seconds(), x, z, fx, fz))
    end
  end
  if ended then
    endTimer = endTimer - dt
    if endTimer <= 0 then
      statistics()
      print("[game] over")
      util.exitGame()
    end
  end
end
