-- A mannequin's voice and touch: it scrapes while it moves, creaks when it takes a new pose, and
-- catches the player on contact.

local lastX, lastZ
local loud = false

function oncollisionenter(other)
  if other:getName() == "Player" then
    local game = gameObject.find("Game")
    if game then game:sendMessage("lose") end
  end
end

-- Called by the mannequin component when it wakes in a new pose. The creak comes from the
-- mannequin's "Voice" child; nothing sounds while the hunt waits (time scale 0).
function onposechange()
  if time.gettimescale() <= 0 then return end
  local voice = parent:getChildren()[0]
  if voice then voice:playSound() end
end

function update()
  local x, _, z = parent:getWorldPos()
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
end
