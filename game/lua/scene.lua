-- The scene: the building (lua/level.lua) and the game's rules (components/game.lua), which shows
-- the start screen and can build the level again when the player plays another round.

function start()
end

function init()
  local level = dofile("lua/level.lua")
  level.build()
  local game = gameObject.new()
  game:setName("Game")
  game:addComponent("lua", "game.lua")
end
