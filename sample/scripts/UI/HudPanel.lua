-- The HUD over the world: the player's name and coins along the top with a line of hints under
-- them, and the buttons that open the other screens along the bottom. It leaves the middle of the
-- screen to the world.
local Panels = require("UI/Panels")
local Rewards = require("Game/Rewards")
local Session = require("Game/Session")
local Style = require("UI/Style")
local TroopLabels = require("UI/TroopLabels")
local Widgets = require("UI/Widgets")

local HudPanel = {}

local kCoin = "ui/coin"
local kButtons = {
  { "Chat", "Chat" },
  { "Ranking", "Ranking" },
  { "Rewards", "Reward" },
  { "Arena", "Arena" },
  { "Settings", "Settings" },
  { "Home", "Home" },
}

local view = {}

local kFirstHint = "Drag your troops onto the ground to march, onto raiders to fight"
local kTroopCard = "Drag to send troops"
-- How long news stays on the hint line, in seconds of game time.
local kNewsSeconds = 8

-- The HUD stands in the screen's safe area, clear of a notch.
function HudPanel.Build()
  local hud = Widgets.Node(require("UI/Root").Safe(), "hud", nil)
  -- The world's labels lie under the bars.
  TroopLabels.Start(Widgets.Node(hud, "labels", nil))

  local top = Widgets.Image(hud, "top bar", Style.card,
                            { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                              size = { 0, 140 } })
  view.top = top
  local topRect = top:GetTransform()
  view.name = Widgets.Text(topRect, "player", Session.Account(),
                           { min = { 0, 0 }, max = { 0.55, 1 }, size = { -48, 0 } },
                           { align = "left", size = 44 })
  local purse = Widgets.Image(topRect, "coins", Style.field,
                              { min = { 1, 0.5 }, pivot = { 1, 0.5 }, size = { 380, 96 },
                                pos = { -24, 0 } })
  local coin = Widgets.Node(purse:GetTransform(), "coin",
                            { min = { 0, 0.5 }, pivot = { 0, 0.5 }, size = { 76, 76 },
                              pos = { 10, 0 } })
  local picture = coin:GetSceneObject():AddComponent("Velk.UI.URawImage")
  picture:SetRaycastTarget(false)
  picture:SetTexture(kCoin, false)
  view.coin = coin
  view.coins = Widgets.Text(purse:GetTransform(), "amount", "",
                            { min = { 0, 0 }, max = { 1, 1 }, size = { -120, 0 },
                              pos = { 40, 0 } },
                            { align = "right", color = Style.accent, size = 44 })

  -- A line under the top bar says what the player can do and what the world just did.
  local hint = Widgets.Image(hud, "hint", Style.dim,
                             { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                               size = { 0, 72 }, pos = { 0, -140 } })
  hint:SetRaycastTarget(false)
  view.hint = Widgets.Text(hint:GetTransform(), "text", kFirstHint,
                           { min = { 0, 0 }, max = { 1, 1 }, size = { -48, 0 } },
                           { size = Style.smallSize, color = Style.text })

  -- Under the hint line, the player's troops as a card: dragged out onto the world, it hands the
  -- drag over to them, as if they had been pressed, and they march where it is let go. Hidden
  -- while the player has no troops in the world.
  local card = Widgets.Image(hud, "troop card", Style.accent,
                             { min = { 0, 1 }, pivot = { 0, 1 }, size = { 380, 84 },
                               pos = { 24, -236 } })
  Widgets.Text(card:GetTransform(), "caption", kTroopCard, nil,
               { size = Style.smallSize, color = Style.onAccent })
  view.troopCard = card:GetSceneObject()
  view.troopDrag = view.troopCard:AddComponent("ULegionDrag")
  view.troopCard:SetActive(false)

  -- Over the bottom bar, what the player can do with their own castle once it is tapped: move it,
  -- and while it moves, put it down or give up. Hidden until then.
  local castleBar = Widgets.Image(hud, "castle bar", Style.dim,
                                  { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                                    size = { 0, 120 }, pos = { 0, 170 } })
  view.castleBar = castleBar:GetSceneObject()
  view.castleButtons = {}
  for i = 1, 2 do
    local button, label = Widgets.Button(castleBar:GetTransform(), "castle action " .. i, "",
                                         function() require("Game/City").CastleAction(i) end,
                                         { min = { (i - 1) / 2, 0 }, max = { i / 2, 1 },
                                           size = { -32, -24 } })
    view.castleButtons[i] = { object = button:GetSceneObject(), label = label }
  end
  view.castleBar:SetActive(false)

  local bottom = Widgets.Image(hud, "bottom bar", Style.card,
                               { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                                 size = { 0, 170 } })
  view.buttons = {}
  view.labels = {}
  for i, entry in ipairs(kButtons) do
    local caption, panel = entry[1], entry[2]
    -- The arena is the shooting level, played in a scene of its own; the home button takes the
    -- player to the home island and, once there, back to the world.
    local press = function() Panels.Open(panel) end
    if panel == "Arena" then
      press = function() require("Game/Shoot/Shoot").Enter() end
    elseif panel == "Home" then
      press = function() require("Game/Home").Toggle() end
    end
    local button, label = Widgets.Button(bottom:GetTransform(), caption, caption, press,
                                         { min = { (i - 1) / #kButtons, 0 },
                                           max = { i / #kButtons, 1 }, size = { -24, -40 } })
    view.buttons[panel] = button
    view.labels[panel] = label
  end
  view.shownCoins = nil
  Rewards.Query()
  return hud
end

-- The coins the counter shows; the coin fly holds it back until its coins land.
function HudPanel.ShownCoins()
  return view.shownCoins
end

function HudPanel.SetShownCoins(coins)
  view.shownCoins = coins
  view.countingTo = nil
  view.coins:SetText(coins and tostring(coins) or "")
end

-- Counts the shown coins up to `coins`, a tenth of the way a frame.
function HudPanel.CountTo(coins)
  view.countingTo = coins
end

local function CountUp()
  local target, shown = view.countingTo, view.shownCoins or 0
  if target == nil then
    return
  end
  local step = math.max(1, math.ceil((target - shown) / 10))
  shown = math.min(target, shown + step)
  view.shownCoins = shown
  view.coins:SetText(tostring(shown))
  if shown == target then
    view.countingTo = nil
  end
end

-- The counter's coin picture: where flying coins land.
function HudPanel.CoinTarget()
  return view.coin
end

-- The bar along the top, for the scenario's check that it clears the notch.
function HudPanel.TopBar()
  return view.top
end

-- Shows `text` on the hint line while the HUD is open. News (what the world just did) gives way to
-- the standing hint after a few seconds; a `lasting` hint (what the player can do now, as with a
-- castle tapped) stays until another replaces it or `ClearHint` ends it.
function HudPanel.Hint(text, lasting)
  if view.hint then
    view.hint:SetText(text)
    view.hintUntil = not lasting and Game.time + kNewsSeconds or nil
  end
end

-- Back to the standing hint: what the player can do in the world with nothing selected; with
-- `shown`, only while the hint line still says that.
function HudPanel.ClearHint(shown)
  if shown == nil or HudPanel.ShownHint() == shown then
    HudPanel.Hint(kFirstHint, true)
  end
end

function HudPanel.StandingHint()
  return kFirstHint
end

-- The captions of the castle bar's buttons; none hides the bar, one caption shows one button.
function HudPanel.CastleActions(first, second)
  if not view.castleBar then
    return
  end
  view.castleBar:SetActive(first ~= nil)
  for i, caption in ipairs({ first or false, second or false }) do
    local button = view.castleButtons[i]
    button.object:SetActive(caption ~= false)
    if caption then
      button.label:SetText(caption)
    end
  end
end

-- What the hint line says, for the scenarios.
function HudPanel.ShownHint()
  return view.hint and view.hint.text
end

function HudPanel.Button(panel)
  return view.buttons and view.buttons[panel]
end

-- The home button says where it leads: home from the world, the world from home.
function HudPanel.SetHomeCaption(text)
  local label = view.labels and view.labels.Home
  if label then
    label:SetText(text)
  end
end

-- The troop card sends the player's own arm (the first by uid), when there is one.
local function UpdateTroopCard()
  if not view.troopCard then
    return
  end
  -- The card sends troops over the world's ground, which the home island hides.
  local own = not require("Game/Home").inside and require("Game/Troops").OwnArm() or nil
  view.troopCard:SetActive(own ~= nil)
  if own ~= nil and own ~= view.troopCardArm then
    view.troopDrag:SetLegionUid(own)
  end
  view.troopCardArm = own
end

-- The troop card, for the scenarios.
function HudPanel.TroopCard()
  return view.troopCard
end

function HudPanel.Update()
  if view.hintUntil and Game.time >= view.hintUntil then
    HudPanel.ClearHint()
  end
  if view.shownCoins == nil and Rewards.coins ~= nil then
    HudPanel.SetShownCoins(Rewards.coins)
  end
  CountUp()
  TroopLabels.Update()
  UpdateTroopCard()
end

function HudPanel.Closed()
  TroopLabels.Stop()
  view = {}
end

return HudPanel
