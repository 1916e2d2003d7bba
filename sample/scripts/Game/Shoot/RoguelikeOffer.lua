-- The roguelike level-up of the sample's shooting level. When the runtime has a level-up ready,
-- a strip at the top of the screen offers the next three upgrades of the run's order (see
-- Config/RoguelikeRows); the player taps one, or the first is taken when none is tapped within a
-- few seconds. The captain gets the upgrade, then the level goes up. The fight goes on meanwhile,
-- and a run meets every roguelike family in its first nine level-ups.
local Root = require("UI/Root")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local Offer = {
  shown = nil,     -- the ids on offer while the strip is open
  taken = {},      -- the ids taken in this level, in order
  buttons = {},    -- the strip's buttons, one for each id on offer
}

local Native = Native
local Game = Native.Velk.ShootingGame

-- Seconds before the first upgrade on offer is taken for the player.
local kWaitSeconds = 5
local kButtonWidth = 300

local strip
local openedAt = 0
local offers = 0
local onTaken

local function Roguelike()
  return Game.ShootRoguelikeManager.Instance
end

local function Level()
  return Roguelike().CurrLevel
end

-- What the captain holds of an upgrade's family: "new", or the level a further pick reaches.
local function Caption(id)
  local name = RoguelikeUpgradeName(id)
  local player = Game.ShootGameManager.Instance:GetPlayer()
  local held = player ~= nil and player:GetBuffObj(id) or nil
  if held == nil then return name .. "\nnew" end
  if held.stack >= held.buffInfo.maxStack then return name .. "\nat its best" end
  return name .. "\nlevel " .. (held.stack + 1)
end

function Offer.Close()
  if strip ~= nil and not Native.isnull(strip) then strip:GetSceneObject():Destroy() end
  strip = nil
  Offer.shown = nil
  Offer.buttons = {}
end

-- A level-up is ready: the next three upgrades go on offer. `clock` is the scripts' level clock;
-- `taken(id, text)` runs once the upgrade is on the captain and the level has gone up.
function Offer.Open(clock, taken)
  Offer.Close()
  onTaken = taken
  offers = offers + 1
  Offer.shown = ShootRoguelikeOffer(offers)
  openedAt = clock
  strip = Widgets.Image(Root.Safe(), "roguelike offer", Style.card,
                        { min = { 0.5, 1 }, pivot = { 0.5, 1 }, size = { 3 * kButtonWidth + 80, 250 },
                          pos = { 0, -360 } })
  local rect = strip:GetTransform()
  Widgets.Text(rect, "title", "Level up! Pick an upgrade",
               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 }, size = { -40, 60 },
                 pos = { 0, -10 } }, { size = Style.buttonSize, color = Style.accent })
  for i, id in ipairs(Offer.shown) do
    Offer.buttons[i] = Widgets.Button(rect, "pick " .. i, Caption(id), function() Offer.Take(i) end,
                                      { min = { 0, 0 }, pivot = { 0, 0 },
                                        size = { kButtonWidth, 150 },
                                        pos = { 20 + (i - 1) * (kButtonWidth + 20), 20 } })
  end
end

-- Takes upgrade `index` of the offer: the captain gets it and the level goes up.
function Offer.Take(index)
  local shown = Offer.shown
  if shown == nil or shown[index] == nil then return nil end
  local id = shown[index]
  Offer.Close()
  local roguelike = Roguelike()
  roguelike:AddBuff(id)
  roguelike:LevelUp()
  Offer.taken[#Offer.taken + 1] = id
  if onTaken ~= nil then onTaken(id, "Level " .. Level() .. ": " .. RoguelikeUpgradeName(id)) end
  return id
end

-- Every frame: a level that is no longer played takes its offer away; an offer left too long
-- takes its first upgrade.
function Offer.Update(clock, playing)
  if Offer.shown == nil then return end
  if not playing then
    Offer.Close()
  elseif clock - openedAt >= kWaitSeconds then
    Offer.Take(1)
  end
end

-- A new level starts with nothing offered or taken.
function Offer.Reset()
  Offer.Close()
  Offer.taken = {}
  offers = 0
end

return Offer
