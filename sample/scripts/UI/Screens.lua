-- Which screen shows when: the login screen once the client hands the scripts control, the update
-- screen while new content is offered or downloaded, and the world's HUD once the game runs.
local Panels = require("UI/Panels")
local Rewards = require("Game/Rewards")
local Root = require("UI/Root")
local Start = require("Boot/Start")

local Screens = {}

local kUpdateSteps = { prompt = true, updating = true }

-- The client's start-up machine moved: 1 login, 2 the game.
function Screens.OnFsmState(state)
  if state == 1 then
    Panels.Open("Login")
  end
end

function Screens.Update()
  if kUpdateSteps[Start.step] and not Panels.IsOpen("Update") then
    Panels.Open("Update")
  elseif Start.step == "game" and Panels.IsOpen("Login") then
    Panels.Close("Update")
    Panels.Close("Login")
    Panels.Open("Hud")
  end
  Panels.Update()
end

-- A granted claim: the counter shows the new balance.
Rewards.claimed = function(id, coins, balance)
  -- TODO(ui/fx): the coins fly from the reward's row to the counter, which counts up as they land
  if Panels.IsOpen("Hud") then
    require("UI/HudPanel").SetShownCoins(balance)
  end
end

-- The scripts end (an update restarts them, or the client returns to the login): the screens go.
function Screens.End()
  Panels.CloseAll()
  Root.End()
end

return Screens
