-- A roguelike run in the sample's shooting level, before the briefing lets the raiders in: the
-- captain picks the blades, which circle him, then the range upgrade, and the orbit widens; then
-- the run's further offers, until every roguelike family is on him at once.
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

-- The run's offers, three a level-up, until every family is held.
for levelUp = 1, 9 do
  for _, id in ipairs(ShootRoguelikeOffer(levelUp)) do
    if Player():GetBuffObj(id) == nil then roguelike:AddBuff(id) end
  end
  drive.frames(10)
end
for family = 300100, 302700, 100 do
  assert(Player():GetBuffObj(family + 1) ~= nil, "family " .. family .. " is on the captain")
end
drive.frames(60)
drive.screenshot("3-every-family.png")
