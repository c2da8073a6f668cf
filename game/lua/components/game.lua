-- The game's rules and screens. States: "title" (the start screen; the hunt waits for a key),
-- "playing", "paused" (Esc or the window lost the focus; a click goes on), "caught" (the moment a
-- mannequin catches the player, below) and "ended" (won or lost; R plays again, Esc quits). With a
-- gamepad, start begins, pauses and goes on, and on the end screen start plays again and back quits.
--
-- While nothing may move (title, paused, caught, ended) the time scale is 0: physics, and with it
-- the player and the mannequins, stand still. While playing the pointer is hidden and held in the
-- window; on every other screen it is free.
--
-- The caught moment: the game is lost at the touch ("[game] lost" is printed then), but before the
-- end screen the player's controls stop, the view turns to the mannequin that caught it (0.4 s),
-- the flashlight comes on and a sting plays; the end text follows `caughtSteps` fixed steps after
-- the touch. It is counted in fixed steps, which run at 120 per second of game time whatever the
-- frame rate (the time scale, 0 here, does not slow them).
--
-- Console lines: "[game] waiting for a key", "[game] started", "[game] won", "[game] lost",
-- "[game] over" (quitting), "[stats] ..." (frame times and the render scale), and every 6 fixed steps a report for
-- players that steer by the console (the autopilot):
--   [pilot] step=<fixed steps> state=<state> pos=<x>,<z> look=<fx>,<fz> mannequins=<x>,<z>;<x>,<z>
-- pos is the player's position on the floor plane, look the horizontal part of the view direction,
-- mannequins the positions of the level's mannequins in the order of level.mannequins; and once,
-- at the start, "[pilot] exit=<x>,<z>": where the exit is.

local level = dofile("lua/level.lua")

local state = "title"
local screen = {}        -- the objects of the texts on screen
local steps = 0          -- fixed steps since this script started
local reportedAt = -1000
local reportedState
local rebuildDue = false
local frameTimes = {}
local playSteps = 0
local playTime = 0
local caughtSteps = 120  -- 1 s from the touch to the end text: the turn, then a held look
local caughtFor = 0      -- fixed steps since the touch

local function find(name)
  return gameObject.find(name)
end

local function clearScreen()
  for _, o in ipairs(screen) do o:delete() end
  screen = {}
end

-- A line of text centred across the screen, `dy` pixels below the middle; size 50 or 24. A text
-- is placed by its object's local position, so a parent is given before the position is set.
local function centred(text, size, dy, under)
  local o = gameObject.new()
  o:setName("ScreenText")
  if under then o:setParent(under) end
  local width, height, left, top = util.textSize(text, size)
  local sw, sh = util.screenSize()
  o:setPos(-(sw / 2 - left - width / 2), sh / 2 - top - height / 2 + dy, 0)
  if size == 24 then o:setText(text) else o:addComponent("text", text) end
  screen[#screen + 1] = o
  return o
end

local function holdPointer(hold)
  mouse.setLock(hold)
  mouse.setGrab(hold)
end

local function statistics()
  local sorted = {}
  for i, v in ipairs(frameTimes) do sorted[i] = v end
  table.sort(sorted)
  local n = #sorted
  if n == 0 or playTime <= 0 then return end
  local median = sorted[math.max(1, math.floor(n * 0.5 + 0.5))]
  local p99 = sorted[math.max(1, math.ceil(n * 0.99))]
  print(string.format("[stats] frames=%d frame time median=%.2f ms p99=%.2f ms fixed steps per second=%.1f render scale=%.2f",
    n, median * 1000, p99 * 1000, playSteps / playTime, util.renderScale()))
end

local function titleScreen()
  -- The start screen is the object "StartS": the player's controls remove it when they start.
  local title = centred("They move when you look away.", 50, -30)
  title:setName("StartS")
  centred("WASD walk, mouse look, F flashlight. Press any key.", 24, 40, title)
  screen = {}
end

local function begin()
  state = "playing"
  -- The hunt starts from a standstill: a mannequin that woke and froze again while the start
  -- screen was up may still carry the speed of its one hunting frame.
  for _, name in ipairs(level.mannequins) do
    local m = find(name)
    if m then m:setForce(0, 0, 0) end
  end
  time.settimescale(1)
  holdPointer(true)
  frameTimes, playSteps, playTime = {}, 0, 0
  local player = find("Player")
  if player then
    player:addComponent("controls")
    player:sendMessage("play")
  end
  print("[game] started")
end

local function pause()
  state = "paused"
  time.settimescale(0)
  holdPointer(false)
  local player = find("Player")
  if player then player:sendMessage("stop") end
  centred("Paused", 50, -30)
  centred("Click into the window to go on.", 24, 40)
end

local function resume()
  clearScreen()
  state = "playing"
  time.settimescale(1)
  holdPointer(true)
  local player = find("Player")
  if player then player:sendMessage("play") end
end

local function endScreen(message, sound)
  state = "ended"
  holdPointer(false)
  centred(message, 50, -30)
  centred("R: play again      Esc: quit", 24, 40)
  audio.play(sound)
end

local function finish(message, sound, line)
  if state ~= "playing" then return end
  time.settimescale(0)
  local player = find("Player")
  if player then player:sendMessage("stop") end
  audio.stop()
  endScreen(message, sound)
  print(line)
  statistics()
end

-- The mannequin that touched the player: the nearest one (their colliders touch).
local function catcher(player)
  local px, _, pz = player:getWorldPos()
  local nearest, distance
  for _, name in ipairs(level.mannequins) do
    local m = find(name)
    if m then
      local x, _, z = m:getWorldPos()
      local d = (x - px) ^ 2 + (z - pz) ^ 2
      if not distance or d < distance then nearest, distance = m, d end
    end
  end
  return nearest
end

local function caught()
  if state ~= "playing" then return end
  state = "caught"
  caughtFor = 0
  -- Everything stands still (the mannequin does not come closer) and the keys and the mouse no
  -- longer steer.
  time.settimescale(0)
  local player = find("Player")
  local mannequin = player and catcher(player)
  if player then player:sendMessage("stop") end
  if player and mannequin then
    -- Seven tenths of the way up its pose (the chest of a standing one, 1.8 tall): the view then
    -- holds it from the head down to the knees, also in a crouching or crawling pose, whose top
    -- may be lower than a standing one's chest.
    local x, y, z = mannequin:getWorldPos()
    local aim = y + 0.35
    local _, low, _, _, high = mannequin:getBounds()
    if low then aim = low + 0.7 * (high - low) end
    player:sendMessage(string.format("face %.3f %.3f %.3f", x, aim, z))
  end
  -- The flashlight comes on. This close, the torch's head reaches into the mannequin, so its light
  -- leaves from the hand instead (the torch's back end) and falls on the mannequin's front.
  local beam = find("Beam")
  if beam then
    if not beam:isActive() then beam:setActive(true) end
    beam:setPos(0, 0, -0.4)
  end
  audio.stop()
  audio.play("sounds/caught.wav")
  print("[game] lost")
  statistics()
end

local function restart()
  clearScreen()
  -- Everything but this object goes; the level is built again once it is gone.
  gameObject.deleteAll()
  rebuildDue = true
  state = "rebuilding"
end

function start()
  parent:setKeepOnSoftDestroy(true)
  time.settimescale(0)
  audio.stream("sounds/ambient_drone.wav")
  titleScreen()
  print(string.format("[pilot] exit=%.2f,%.2f", level.exit.x, level.exit.z))
  print("[game] waiting for a key")
end

function onmessage(message)
  if message == "win" then finish("You found the way out.", "sounds/win.wav", "[game] won") end
  if message == "lose" then caught() end
end

-- Whether the gamepad button went down on the first connected pad.
local function padDown(button)
  local pad = gamepad.first()
  return pad ~= nil and gamepad.down(pad, button)
end

-- Went-down flags belong to one fixed step, so keys and buttons are read here, not in update.
function fixedupdate()
  steps = steps + 1
  if state == "playing" then playSteps = playSteps + 1 end
  if state == "title" then
    if keys.anyDown() or padDown("start") then begin() end
  elseif state == "playing" then
    if keys.down(keys.Escape) or padDown("start") or not util.hasFocus() then pause() end
  elseif state == "paused" then
    if util.hasFocus() and (mouse.buttonDown(0) or padDown("start")) then resume() end
  elseif state == "caught" then
    -- Keys and buttons are ignored, and the moment plays on when the window loses the focus:
    -- nothing moves but the view, and the end screen that follows frees the pointer anyway.
    caughtFor = caughtFor + 1
    if caughtFor >= caughtSteps then endScreen("It caught you.", "sounds/lose.wav") end
  elseif state == "ended" then
    if keys.down(keys.R) or padDown("start") then
      restart()
    elseif keys.down(keys.Escape) or padDown("back") then
      state = "over"
      print("[game] over")
      util.exitGame()
    end
  end
end

local function report()
  local player, head = find("Player"), find("Head")
  if not player or not head then return end
  local x, _, z = player:getWorldPos()
  local fx, _, fz = head:forward()
  local length = math.sqrt(fx * fx + fz * fz)
  if length > 0 then fx, fz = fx / length, fz / length end
  local places = {}
  for _, name in ipairs(level.mannequins) do
    local m = find(name)
    if m then
      local mx, _, mz = m:getWorldPos()
      places[#places + 1] = string.format("%.2f,%.2f", mx, mz)
    end
  end
  print(string.format("[pilot] step=%d state=%s pos=%.2f,%.2f look=%.3f,%.3f mannequins=%s",
    steps, state, x, z, fx, fz, table.concat(places, ";")))
end

function update()
  if rebuildDue then
    -- The frame after the restart: the old level has been deleted.
    rebuildDue = false
    level.build()
    audio.stream("sounds/ambient_drone.wav")
    state = "starting"
    return
  end
  if state == "starting" then
    -- The rebuilt level's objects have joined the scene: play at once.
    begin()
  end
  if state == "playing" then
    local dt = time.deltaTime()
    frameTimes[#frameTimes + 1] = dt
    playTime = playTime + dt
    if #frameTimes % 100 == 0 then statistics() end
  end
  if steps - reportedAt >= 6 or state ~= reportedState then
    reportedAt, reportedState = steps, state
    report()
  end
end
