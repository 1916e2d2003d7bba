-- The rewards: what the server offers, each with its coins and a claim button that greys once the
-- reward is claimed. The panel covers the HUD, so it shows the player's coins itself, at its foot:
-- a granted claim sends its coins there, and the count goes up as they land.
local Panels = require("UI/Panels")
local Rewards = require("Game/Rewards")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local RewardPanel = {}

local kRowHeight = 170
local kCoin = "ui/coin"

local view = {}

local function Close()
  Panels.Close("Reward")
end

-- player: a claim button.
function RewardPanel.ClaimAt(index)
  local reward = Rewards.list and Rewards.list[index]
  if reward and not reward.claimed then
    view.claiming = reward.id
    Rewards.Claim(reward.id)
  end
end

local function BuildRow(parent, index)
  local top = -(index - 1) * (kRowHeight + 16)
  local back = Widgets.Image(parent, "reward " .. index, Style.row,
                             { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                               size = { 0, kRowHeight }, pos = { 0, top } })
  local rect = back:GetTransform()
  local row = {}
  row.back = back
  row.title = Widgets.Text(rect, "title", "",
                           { min = { 0, 0.5 }, max = { 0.62, 1 }, size = { -48, 0 },
                             pos = { 0, -8 } },
                           { align = "left", autoSize = true, minSize = 26 })
  local coin = Widgets.Node(rect, "coin",
                            { min = { 0, 0.25 }, pivot = { 0, 0.5 }, size = { 56, 56 },
                              pos = { 24, 0 } })
  local picture = coin:GetSceneObject():AddComponent("Velk.UI.URawImage")
  picture:SetRaycastTarget(false)
  picture:SetTexture(kCoin, false)
  row.coin = coin
  row.amount = Widgets.Text(rect, "amount", "",
                            { min = { 0, 0 }, max = { 0.62, 0.5 }, size = { -120, 0 },
                              pos = { 60, 8 } },
                            { align = "left", color = Style.accent, size = 36 })
  row.button, row.caption = Widgets.Button(rect, "claim", "Claim",
                                           function() RewardPanel.ClaimAt(index) end,
                                           { min = { 1, 0.5 }, pivot = { 1, 0.5 },
                                             size = { 300, 110 }, pos = { -24, 0 } },
                                           Style.good)
  return row
end

function RewardPanel.Build(root)
  local panel, card = Widgets.Card(root, "reward", { min = { 0.5, 0.5 }, size = { 980, 1160 } })
  Widgets.TitleBar(card, "Rewards", Close)
  view.rows = {}
  view.body = Widgets.Node(card, "rewards",
                           { min = { 0, 0 }, max = { 1, 1 }, size = { -48, -300 },
                             pos = { 0, -40 } })
  view.status = Widgets.Text(card, "status", "",
                             { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                               size = { -48, 70 }, pos = { 0, 30 } },
                             { size = 30, color = Style.faint })
  local purse = Widgets.Image(card, "coins", Style.field,
                              { min = { 0.5, 0 }, pivot = { 0.5, 0 }, size = { 380, 96 },
                                pos = { 0, 110 } })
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
  view.shownCoins = nil
  view.version = nil
  Rewards.Query()
  return panel
end

local function Refresh()
  local list = Rewards.list or {}
  for index, reward in ipairs(list) do
    local row = view.rows[index] or BuildRow(view.body, index)
    view.rows[index] = row
    row.title:SetText(reward.title)
    row.amount:SetText(string.format("+%d", reward.coins))
    row.caption:SetText(reward.claimed and "Claimed" or "Claim")
    row.button:SetGray(reward.claimed == true, false)
  end
  view.status:SetText(Rewards.refusal and ("The server said: " .. Rewards.refusal) or "")
end

function RewardPanel.Update()
  -- The HUD's count, which holds back until the flying coins land.
  local coins = require("UI/HudPanel").ShownCoins()
  if coins ~= view.shownCoins then
    view.shownCoins = coins
    view.coins:SetText(coins and tostring(coins) or "")
  end
  if Rewards.list and view.version ~= Rewards.version then
    view.version = Rewards.version
    Refresh()
  end
end

-- Where the coins of the reward `id` fly from: its row's coin picture.
function RewardPanel.CoinOf(id)
  for index, reward in ipairs(Rewards.list or {}) do
    if reward.id == id and view.rows and view.rows[index] then
      return view.rows[index].coin
    end
  end
  return nil
end

-- Where the coins of a claim land: the panel's own counter.
function RewardPanel.CoinTarget()
  return view.coin
end

-- The count the panel's counter shows.
function RewardPanel.ShownCoins()
  return view.coins and tonumber(view.coins:GetText())
end

-- The claim button of row `index`, for the scenario's taps.
function RewardPanel.ButtonAt(index)
  local row = view.rows and view.rows[index]
  return row and row.button
end

function RewardPanel.Closed()
  view = {}
end

return RewardPanel
