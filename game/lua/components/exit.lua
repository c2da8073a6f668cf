-- The exit: reaching it wins the game.

function ontriggerenter(other)
  if other:getName() == "Player" then
    local game = gameObject.find("Game")
    if game then game:sendMessage("win") end
  end
end
