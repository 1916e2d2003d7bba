-- The heroes' skills in the sample's shooting level: the captain walks up towards the wall and a
-- pack of raiders comes at him. A drag off the mine button slows the world; the circle is red
-- behind the wall and cyan on open ground, and on release the captain throws the mine, which the
-- raiders set off; its button then cools down. The tower button's footprint is red over the
-- standing tower and green beside it, where the tower is placed. A drag that comes back onto its
-- button is cancelled and the time scale is back. The aimed shot's line picks a raider and the shot
-- hits it, a tap on the rally button lights the captain up with his buff at once, without slowing
-- the world, and the dash's arrow points the way the captain then runs.
drive.startGame()
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
drive.frames(30)
local Shoot = Game.shoot
-- The raiders this scenario lets in last long enough to be seen through every step.
require("Game/Shoot/Config/init").Row("attrs", 2100).hp = 2000
Shoot.Enter()
drive.wait(function() return Shoot.state == "playing" end, 900)
drive.frames(30)

local Shooting = Native.Velk.ShootingGame
local V3 = Native.Vector3
local Widgets = require("UI/Widgets")
local Hud = require("Game/Shoot/Hud")
local level = Shooting.ShootGameManager.Instance
local release = Shooting.ShootSkillReleaseManager.Instance
local characters = Shooting.CharacterManager.Instance
local player = level.MainPlayer
local camera = level:GetShootMainCamera()
local kMine, kDash, kSnipe, kRally, kTower = 1, 2, 3, 4, 5
-- Just beyond the stone wall across the arena, as seen from the south.
local kBehindWall = V3(1, 0, -5)

local function ScreenOf(position)
  local at = camera:WorldToScreenPoint(position)
  return at.x, at.y
end

local function ButtonAt(index)
  return Widgets.ScreenCenter(Hud.Controls().skills[index].back)
end

local function Distance(a, b)
  return math.sqrt((a.x - b.x) ^ 2 + (a.z - b.z) ^ 2)
end

local function Raiders()
  local found = {}
  for _, enemy in ipairs(characters.enemysChars) do
    if not enemy.IsDead and enemy.characterInfo.id == 501 then found[#found + 1] = enemy end
  end
  return found
end

local function Towers()
  local count = 0
  for _, mate in ipairs(characters.ourChars) do
    if not mate.IsDead and mate.characterInfo.chaType == 3 then count = count + 1 end
  end
  return count
end

local function Running(skillId)
  for _, skill in ipairs(Shooting.ShootSkillManager.Instance.runningSkillList) do
    if skill.SkillInfo.id == skillId then return true end
  end
  return false
end

-- A finger down on a skill button that leaves it and comes to rest over `position`.
local function DragOff(index, position)
  local bx, by = ButtonAt(index)
  drive.touchDown(bx, by)
  drive.frames(2)
  drive.touchMove(bx - 60, by + 60)
  drive.frames(2)
  local x, y = ScreenOf(position)
  drive.touchMove(x, y)
  drive.frames(3)
  return x, y
end

local function MoveTo(position)
  local x, y = ScreenOf(position)
  drive.touchMove(x, y)
  drive.frames(3)
  return x, y
end

-- Up towards the wall, short of the briefing's ground; a pack of raiders is let in before it.
Native.Input.InjectKeyHeld(Native.KeyCode.W, true)
drive.wait(function() return player:Position().z > -16.5 end, 300)
Native.Input.InjectKeyHeld(Native.KeyCode.W, false)
drive.frames(10)
for _, at in ipairs({ V3(0, 0, -10.5), V3(-1.5, 0, -11.5), V3(1.5, 0, -11.5) }) do
  characters:CreateCharacter(501, 1, at, 180, 1, 0, 0, true, nil)
end
drive.wait(function() return #Raiders() >= 3 end, 300)
drive.frames(20)
drive.screenshot("1-raiders-come.png")

-- The mine: behind the wall the circle is red, on open ground cyan, and the world runs slow.
local buttonReady = level:GetActiveSkillDataByIndex(kMine - 1)
assert(buttonReady ~= nil and buttonReady.CD <= 0, "the mine button is ready")
DragOff(kMine, kBehindWall)
assert(release.IsBulletTime, "aiming slows the world")
assert(math.abs(level:GetTimeScale() - 0.025) < 1e-4, "bullet time runs at 0.025")
assert(not release.PutValid, "a circle behind the wall cannot be thrown")
drive.screenshot("2-mine-behind-wall.png")

-- Where the raiders will pass: between the captain and the nearest of them.
local nearest
drive.touchMove(ButtonAt(kMine))
drive.frames(1)
drive.touchUp(ButtonAt(kMine))
drive.wait(function()
  local here = player:Position()
  for _, raider in ipairs(Raiders()) do
    if Distance(raider:Position(), here) < 9 then
      nearest = raider
      return true
    end
  end
  return false
end, 900)
assert(math.abs(level:GetTimeScale() - 1) < 1e-4, "a drag back onto its button cancels the aim")
local here = player:Position()
local there = nearest:Position()
local reach = math.min(4, Distance(here, there) - 1.5)
local dx, dz = there.x - here.x, there.z - here.z
local length = math.sqrt(dx * dx + dz * dz)
local spot = V3(here.x + dx / length * reach, 0, here.z + dz / length * reach)
DragOff(kMine, kBehindWall)
local x, y = MoveTo(spot)
assert(release.PutValid, "a circle on open ground can be thrown")
drive.screenshot("3-mine-open-ground.png")

local before = {}
for _, raider in ipairs(Raiders()) do before[raider.chaId] = raider.resource.hp end
drive.touchUp(x, y)
drive.frames(2)
assert(math.abs(level:GetTimeScale() - 1) < 1e-4, "the release ends bullet time")
assert(Running(100101), "the captain throws the mine")
drive.frames(12)
drive.screenshot("4-mine-thrown.png")
drive.wait(function() return not Running(100101) end, 900)
drive.frames(6)
drive.screenshot("5-mine-bursts.png")
local hurt = 0
for _, raider in ipairs(characters.enemysChars) do
  local was = before[raider.chaId]
  if was ~= nil and (raider.IsDead or raider.resource.hp <= was - 100) then hurt = hurt + 1 end
end
assert(hurt >= 1, "the raiders that set the mine off lost health")
local cooling = level:GetActiveSkillDataByIndex(kMine - 1)
assert(cooling.CD > 0, "the mine button cools down")
drive.screenshot("6-mine-cooling.png")

-- The tower: over to the standing one, where a footprint is red, then green beside it, and placed
-- there.
Native.Input.InjectKeyHeld(Native.KeyCode.D, true)
drive.wait(function() return player:Position().x > 2.5 end, 300)
Native.Input.InjectKeyHeld(Native.KeyCode.D, false)
drive.frames(10)
local towers = Towers()
DragOff(kTower, V3(4, 0, -16))
assert(not release.PutValid, "a tower cannot stand on another")
drive.screenshot("7-tower-over-tower.png")
local bx, by = MoveTo(V3(1.5, 0, -18.5))
assert(release.PutValid, "a tower may stand on open ground")
drive.screenshot("8-tower-beside.png")
drive.touchUp(bx, by)
drive.wait(function() return Towers() == towers + 1 end, 300)
drive.frames(20)
drive.screenshot("9-tower-placed.png")

-- A drag that comes back onto its button: cancelled, and the world runs at full speed again.
DragOff(kSnipe, V3(0, 0, -9))
assert(math.abs(level:GetTimeScale() - 0.025) < 1e-4, "aiming the snipe slows the world")
drive.touchMove(ButtonAt(kSnipe))
drive.frames(1)
drive.touchUp(ButtonAt(kSnipe))
drive.frames(2)
assert(math.abs(level:GetTimeScale() - 1) < 1e-4, "the cancelled drag puts the time scale back")
assert(level:GetActiveSkillDataByIndex(kSnipe - 1).CD <= 0, "a cancelled skill keeps its button ready")
drive.screenshot("10-cancelled.png")

-- The aimed shot: the line from the captain reaches the raider under the finger, which is marked,
-- and on release the shot hits it.
Shoot.power = 100
local mark = Raiders()[1]
assert(mark ~= nil, "a raider is left to aim at")
local markHp = mark.resource.hp
DragOff(kSnipe, mark:Position())
local sx, sy = MoveTo(mark:Position())
assert(release.PressActor ~= nil and release.PutValid, "the finger over a raider picks it")
drive.screenshot("11-snipe-aim.png")
drive.touchUp(sx, sy)
drive.frames(2)
assert(Running(102701), "the captain takes the shot")
drive.wait(function() return not Running(102701) end, 300)
assert(mark.IsDead or mark.resource.hp < markHp, "the shot hit the marked raider")

-- The rally: a tap, no aim, no slow world; the captain glows with his buff.
assert(player:GetBuffObj(771101) == nil, "no rally yet")
local rally = level:GetActiveSkillDataByIndex(kRally - 1)
drive.wait(function() return rally:MeetConditions() end, 300)
drive.tap(ButtonAt(kRally))
drive.frames(3)
assert(math.abs(level:GetTimeScale() - 1) < 1e-4, "a tap skill never slows the world")
assert(player:GetBuffObj(771101) ~= nil, "the rally buff is on the captain")
drive.frames(10)
drive.screenshot("12-rally-buff.png")

-- The dash: the arrow points along the drag, and the captain runs that way and back.
local from = player:Position()
local ahead = V3(from.x + 6, 0, from.z)
DragOff(kDash, ahead)
local ax, ay = MoveTo(ahead)
assert(release.IsBulletTime and release.PutValid, "a direction can always be aimed")
drive.screenshot("13-dash-aim.png")
drive.touchUp(ax, ay)
drive.frames(16)
assert(Running(100501), "the captain dashes")
drive.screenshot("14-dash.png")
drive.wait(function() return not Running(100501) end, 300)
