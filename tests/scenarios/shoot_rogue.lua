-- A roguelike run in the sample's shooting level, before the briefing lets the raiders in: the
-- captain picks the blades, which circle him, then the range upgrade, and the orbit widens; then
-- level-ups offer their upgrades and he takes them, until every roguelike family has been offered
-- and all are on him at once.
local Shooting = Native.Velk.ShootingGame

local function Player()
  return Shooting.ShootGameManager.Instance:GetPlayer()
end

drive.startGame()
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
drive.frames(30)
local Shoot = Game.shoot
Shoot.Enter()
drive.wait(function() return Shoot.state == "playing" end, 900)
drive.frames(20)

local roguelike = Shooting.ShootRoguelikeManager.Instance
roguelike:AddBuff(300101)
drive.frames(40)
local blades = Player():GetBuffObj(300101)
assert(blades ~= nil, "the blades are on the captain")
local narrow = blades._radius
drive.screenshot("1-blades.png")

roguelike:AddBuff(302601)
drive.frames(40)
local wide = blades._radius
assert(wide > narrow * 1.2, string.format("the orbit widens: %.2f to %.2f", narrow, wide))
drive.screenshot("2-wider-orbit.png")

-- Nine level-ups, each earned with experience: the strip offers three upgrades and the captain
-- takes one by a tap, a family he lacks where one is on offer. Between them the offers meet every
-- family.
local Widgets = require("UI/Widgets")
local Offer = require("Game/Shoot/RoguelikeOffer")
local offered = {}
for levelUp = 1, 9 do
  local settled = Shoot.levelUps
  local level = roguelike.CurrLevel
  roguelike:AddExp(roguelike:GetLevelInfo(level).exp - roguelike.CurrExp)
  drive.wait(function() return Offer.shown ~= nil end, 60)
  assert(#Offer.shown == 3, "three upgrades on offer")
  local pick = 1
  for i, id in ipairs(Offer.shown) do
    offered[id // 100 * 100] = true
    if Player():GetBuffObj(id) == nil and Player():GetBuffObj(Offer.shown[pick]) ~= nil then
      pick = i
    end
  end
  local id = Offer.shown[pick]
  if levelUp == 1 then drive.screenshot("3-offer.png") end
  drive.tap(Widgets.ScreenCenter(Offer.buttons[pick]))
  drive.wait(function() return Shoot.levelUps > settled end, 30)
  assert(Offer.shown == nil, "the strip closes once an upgrade is taken")
  assert(roguelike.CurrLevel == level + 1, "the level goes up with the pick")
  assert(Player():GetBuffObj(id) ~= nil, "the tapped upgrade is on the captain")
  drive.frames(10)
end
for family = 300100, 302700, 100 do
  assert(offered[family], "family " .. family .. " was offered")
end

-- An offer nobody answers takes its first upgrade after a while.
local settled = Shoot.levelUps
roguelike:AddExp(roguelike:GetLevelInfo(roguelike.CurrLevel).exp - roguelike.CurrExp)
drive.wait(function() return Offer.shown ~= nil end, 60)
local first = Offer.shown[1]
drive.wait(function() return Shoot.levelUps > settled end, 200)
assert(Offer.taken[#Offer.taken] == first, "the first upgrade is taken for a player who waits")

-- The families not yet taken, straight from the roguelike manager, so that all work at once.
for family = 300100, 302700, 100 do
  if Player():GetBuffObj(family + 1) == nil then roguelike:AddBuff(family + 1) end
end
-- A buff counts as held once it has started, in the captain's next step.
drive.frames(2)
for family = 300100, 302700, 100 do
  assert(Player():GetBuffObj(family + 1) ~= nil, "family " .. family .. " is on the captain")
end
drive.frames(60)
drive.screenshot("4-every-family.png")
