-- The crate's behaviour. A component script has its own Lua state; the engine calls the global
-- functions below by name ("start", "fixedupdate", "ontriggerenter", ...) and skips those a script
-- does not define. "parent" is the object this script is attached to.

local landings = 0   -- how often the crate came down into the zone
local resting = 0    -- seconds of game time the crate has spent in the zone since it landed
local inZone = false
local label          -- the "Label" object of the scene, found on first use

-- Once, when the component starts (the frame after it was added).
function start()
  print("[crate] ready")
end

-- Every fixed step, 120 times per simulated second whatever the frame rate: the place for
-- physics and for game time. time.fixedDelta() is the step's length in seconds.
function fixedupdate()
  if inZone then
    resting = resting + time.fixedDelta()
    -- After a second in the zone the crate is thrown up again. A force acts for one step:
    -- 1000 newtons for 1/120 s gives the crate (mass 1) about 8 m/s upwards.
    if resting > 1 then
      resting = 0
      parent:addForce(0, 1000, 0)
    end
  end
  -- Esc ends the game: keys are sampled once per fixed step, so read them here.
  if keys.down(keys.Escape) then
    util.exitGame()
  end
end

-- The crate's collider touched the zone's trigger collider: "other" is the zone's object.
function ontriggerenter(other)
  inZone = true
  resting = 0
  landings = landings + 1
  parent:playSound()
  label = label or gameObject.find("Label")
  label:setText("Landings: " .. landings .. ". Esc quits.")
  print("[crate] landed in the " .. other:getName() .. " (" .. landings .. ")")
end

function ontriggerexit(other)
  inZone = false
end
