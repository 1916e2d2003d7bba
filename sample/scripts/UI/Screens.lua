-- Which screen shows when: the login screen once the client hands the scripts control, the update
-- screen while new content is offered or downloaded; a start from the login screen's button goes
-- into the world, which the HUD and the troops join once it stands (when the content carries the
-- world's map).
local Panels = require("UI/Panels")
local Rewards = require("Game/Rewards")
local Root = require("UI/Root")
local Start = require("Boot/Start")
local World = require("Game/World")

local Screens = {}

local kUpdateSteps = { prompt = true, updating = true }
-- The big world's map configuration of the current season: present when the content carries
-- the world ("Asset/s01_MapActor" in season 1).
function Screens.HasWorld()
  local season = string.format("s%02d_", GlobalConfig.GetSeasonNum())
  return Native.Velk.Res.AssetSystem.CheckAssetExist("Asset/" .. season .. "MapActor")
end

-- The client's start-up machine moved: 1 login, 2 the game.
function Screens.OnFsmState(state)
  if state == 1 then
    Panels.Open("Login")
  end
end

function Screens.Update()
  if kUpdateSteps[Start.step] and not Panels.IsOpen("Update") then
    Panels.Open("Update")
  elseif Start.step == "game" and Panels.IsOpen("Login") and not Screens.enteringWorld then
    Panels.Close("Update")
    -- A start from elsewhere (a scenario's) leaves the game's screens to whoever started.
    local byPlayer = require("UI/LoginPanel").startedByPlayer
    if byPlayer and Screens.HasWorld() then
      -- The login screen says that the world is on its way until it stands.
      Screens.enteringWorld = true
      World.EnterBigWorld()
    else
      Panels.Close("Login")
      if byPlayer then
        Panels.Open("Hud")
      end
    end
  end
  -- Once the world stands, the HUD opens over it and the server tells which troops are in it.
  if Screens.enteringWorld and World.ready then
    Screens.enteringWorld = false
    Panels.Close("Login")
    Panels.Open("Hud")
    require("Game/Troops").Enter()
  end
  Panels.Update()
end

-- A granted claim: the coins fly from the reward's row to the reward panel's counter (the HUD's
-- lies under the panel), which counts up to the new balance as they land, and the HUD's with it.
Rewards.claimed = function(id, coins, balance)
  if not Panels.IsOpen("Hud") then
    return
  end
  local Hud = require("UI/HudPanel")
  local RewardPanel = require("UI/RewardPanel")
  local from = Panels.IsOpen("Reward") and RewardPanel.CoinOf(id)
  if not from then
    Hud.SetShownCoins(balance)
    return
  end
  require("UI/CoinFly").Play(from, RewardPanel.CoinTarget(), function() Hud.CountTo(balance) end,
                             function() Hud.SetShownCoins(balance) end)
end

-- The scripts end (an update restarts them, or the client returns to the login): the screens go.
function Screens.End()
  Panels.CloseAll()
  Root.End()
end

return Screens
