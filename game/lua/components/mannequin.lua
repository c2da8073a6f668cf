-- A mannequin's voice and touch: it scrapes while it moves and catches the player on contact.

local lastX, lastZ
local loud = false
local reportTimer = 0

function oncollisionenter(other)
  if other:getName() == "Player" then
    local game = gameObject.find("Game")
    if game then game:sendMessage("lose") end
  end
end

function update()
  local x, y, z = parent:getWorldPos()
  if lastX then
    local moved = math.abs(x - lastX) + math.abs(z - lastZ) > 0.002
    if moved and not loud then
      parent:playSound()
      loud = true
    elseif not moved and loud then
      parent:stopSound(0.2)
      loud = false
    end
  end
  lastX, lastZ = x, z
  reportTimer = reportTimer - time.deltaTime()
  if reportTimer <= 0 then
    reportTimer = 0.5
    print(string.format("[mannequin] %s t=%.2f pos=%.2f,%.2f %s", parent:getName(), time.seconds(), x, z,
      loud and "moving" or "still"))
  end
end
