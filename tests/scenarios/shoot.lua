-- The sample's shooting level, played from the world and back: the stick steers while the fire
-- button fires, a reload, the briefing's dialogue whose close lets the raiders in, raiders that
-- find their way round the middle wall, the scout and the tower fighting beside the captain, the
-- raiders' orbs flying in and levelling him up, the kill task done and the gate open, a pause
-- that stops the clock of the time left, a death, a replay from the saved progress that skips the
-- briefing, the boss beaten on automatic battle, and the way back to the world with what the
-- level made gone again.
local Widgets = require("UI/Widgets")
local Game = Game
local Shooting = Native.Velk.ShootingGame
local AssetSystem = Native.Velk.Res.AssetSystem

local function TapOn(widget)
  drive.tap(Widgets.ScreenCenter(widget))
end

local function Level()
  return Shooting.ShootGameManager.Instance
end

local function Player()
  return Level():GetPlayer()
end

local function PlayerPosition()
  return Player().transform:GetPosition()
end

-- Frames pass until `predicate` holds, each frame running `step` first.
local function WaitWhile(step, predicate, limit)
  local frames = 0
  while not predicate() do
    step()
    drive.frames(1)
    frames = frames + 1
    assert(frames <= limit, "waited " .. limit .. " frames")
  end
end

local function Enemies()
  local list = {}
  for _, character in ipairs(Shooting.CharacterManager.Instance.enemysChars) do
    if not Native.isnull(character) and not character.IsDead then
      list[#list + 1] = character
    end
  end
  return list
end

-- The world first, as the player sees it before the arena, with its troops.
drive.startGame()
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
require("UI/Panels").Open("Hud")
Game.troops.Enter()
drive.wait(function() return next(Game.troops.arms) ~= nil end, 300)
-- The world streams what its view needs for a while after it stands; it is measured once it has
-- settled, and again at the same view after the level.
drive.frames(60)
drive.wait(function() return AssetSystem.IsAllLoaderDone() end, 600)
drive.frames(240)
local before = { objects = drive.stats().objects, references = AssetSystem.GetReferenceCount(),
                 census = drive.census() }
local Shoot = Game.shoot

-- Into the arena from the world's Arena button.
TapOn(require("UI/HudPanel").Button("Arena"))
drive.wait(function() return Shoot.state == "playing" end, 900)
assert(Native.BigWorldManager.Instance:IsInShootModel(), "the shooting scene is entered")
drive.frames(20)
drive.screenshot("1-arena.png")
local Hud = require("Game/Shoot/Hud")
local controls = Hud.Controls()

-- The stick pushed up while the fire button is held: the captain walks north and fires at once.
local start = PlayerPosition()
local ammo = Level():GetBulletNumByIsCur(true)
local sx, sy = Widgets.ScreenCenter(controls.stick)
local fx, fy = Widgets.ScreenCenter(controls.fire)
drive.touchDown(sx, sy, 1)
drive.touchDown(fx, fy, 2)
for i = 1, 8 do
  drive.touchMove(sx, sy + i * 12, 1)
  drive.frames(1)
end
drive.frames(25)
drive.screenshot("2-steer-and-fire.png")
drive.touchUp(fx, fy, 2)
drive.touchUp(sx, sy + 96, 1)
drive.frames(2)
local walked = PlayerPosition()
assert(walked.z > start.z + 1.5, string.format("the captain walked north: %.2f to %.2f", start.z,
                                               walked.z))
assert(Level():GetBulletNumByIsCur(true) < ammo, "the rifle fired while the captain walked")

-- R reloads: the scripts time the reload and finish it when its time has passed.
drive.frames(30)
Native.Input.InjectKey(Native.KeyCode.R)
drive.wait(function() return Shoot.reloadUntil ~= nil end, 30)
drive.wait(function() return Shoot.reloadUntil == nil end, 120)
assert(Level():GetBulletNumByIsCur(true) == 12, "the reload filled the magazine")

-- The briefing's flag: its dialogue opens; closing it lets the raiders in.
Native.Input.InjectKeyHeld(Native.KeyCode.W, true)
drive.wait(function() return Hud.DialogueOpen() end, 240)
Native.Input.InjectKeyHeld(Native.KeyCode.W, false)
drive.frames(10)
drive.screenshot("3-briefing.png")
while Hud.DialogueOpen() do
  TapOn(Hud.ContinueButton())
  drive.frames(5)
end
drive.wait(function() return #Enemies() > 0 end, 120)
-- Back from the wall, to meet them in the open.
Native.Input.InjectKeyHeld(Native.KeyCode.S, true)
drive.frames(24)
Native.Input.InjectKeyHeld(Native.KeyCode.S, false)

-- The raiders come round the ends of the middle wall: the wall stands between them and the captain,
-- and one of them passes it at its end.
local rounded = false
local towerFired = false
local shells = 0
WaitWhile(function()
  for _, bullet in ipairs(Shooting.BulletManager.Instance:GetAllBulletObj()) do
    if bullet.bulletInfo.id == 3 then towerFired = true end
  end
  for _, enemy in ipairs(Enemies()) do
    local at = enemy.transform:GetPosition()
    if at.z < -7 then rounded = true end
  end
end, function() return rounded end, 600)
drive.screenshot("4-round-the-wall.png")

-- The captain holds his ground and fires; the scout and the tower fight beside him until the
-- raiders are beaten, their orbs fly in, he levels up and the kill task is done.
Native.Input.InjectKeyHeld(Native.KeyCode.Space, true)
local shotAt = false
WaitWhile(function()
  for _, bullet in ipairs(Shooting.BulletManager.Instance:GetAllBulletObj()) do
    if bullet.bulletInfo.id == 3 then towerFired = true end
  end
  -- The fight in the picture once a raider has closed in.
  if not shotAt then
    local me = PlayerPosition()
    for _, enemy in ipairs(Enemies()) do
      local at = enemy.transform:GetPosition()
      if (at.x - me.x) ^ 2 + (at.z - me.z) ^ 2 < 36 then
        shotAt = true
        drive.screenshot("5-fight.png")
        break
      end
    end
  end
end, function() return Shooting.ShootTaskManager.Instance:TaskIsComplete(1) end, 2400)
Native.Input.InjectKeyHeld(Native.KeyCode.Space, false)
assert(towerFired, "the tower fired its shells")
assert((Shoot.notices[5] or 0) > 0, "an empty magazine reloaded by itself, timed by the scripts")
local scout = 0
for _, verify in ipairs(Level():GetLevelDamageInfo()) do
  if verify.heroid == 21 then scout = verify.totalDamage end
end
assert(scout > 0, "the scout hurt the raiders")
drive.wait(function() return Shoot.levelUps > 0 end, 300)
drive.frames(30)
drive.screenshot("6-gate-open.png")

-- A pause stops the level's clock; a resume starts it again.
Shoot.Pause()
drive.frames(2)
local paused = Level().LevelTime
drive.frames(30)
assert(Level().IsPause and Level().LevelTime == paused, "the paused level's clock stands")
drive.screenshot("7-paused.png")
local shown = Hud.SecondsLeft()
assert(shown == math.ceil(Shoot.timeLimit - paused),
       string.format("the clock shows %s seconds left at %.1f s", tostring(shown), paused))
Shoot.Pause()
drive.frames(10)
assert(Level().LevelTime > paused, "the resumed level's clock runs")

-- The captain falls: the level is lost (10001 sub-code 9) and the defeat card shows.
Level():KillMainPlayer(true)
drive.wait(function() return Shoot.fail ~= nil end, 60)
assert(Shoot.fail.cause == 1, "the captain's death lost the level")
drive.wait(function() return Hud.EndCard() ~= nil end, 120)
drive.frames(10)
drive.screenshot("8-defeated.png")

-- Try again: the level comes back from its saved progress, past the gate, without the briefing.
Shoot.Replay()
drive.wait(function() return Shoot.state == "playing" end, 900)
drive.frames(30)
local replayed = PlayerPosition()
assert(replayed.z > 0, string.format("the replay starts at the saved place: z %.2f", replayed.z))
assert((Shoot.screens[1] or 0) == 0, "the finished briefing is skipped")
drive.screenshot("9-replay.png")

-- Through the gate to the supply crate: the attack button offers to open it, and opening it heals.
Native.Input.InjectKeyHeld(Native.KeyCode.W, true)
drive.wait(function() return PlayerPosition().z > 7.2 end, 90)
Native.Input.InjectKeyHeld(Native.KeyCode.W, false)
Native.Input.InjectKeyHeld(Native.KeyCode.D, true)
drive.wait(function() return Level():GetActiveEvent() == 3 end, 120)
Native.Input.InjectKeyHeld(Native.KeyCode.D, false)
drive.frames(5)
drive.screenshot("10-crate-offered.png")
Native.Input.InjectKey(Native.KeyCode.Space)
Native.Input.InjectKeyHeld(Native.KeyCode.Space, true)
drive.frames(2)
Native.Input.InjectKeyHeld(Native.KeyCode.Space, false)
drive.wait(function() return (Shoot.screens[17] or 0) > 0 end, 60)

-- Automatic battle: the captain walks north on his own, the boss steps out and falls.
Shoot.ToggleAutoBattle()
assert(Level():GetAutoBattleType() == 1, "automatic battle is on")
local introduced = false
WaitWhile(function()
  if not introduced and (Shoot.screens[21] or 0) > 0 then
    introduced = true
    drive.frames(20)
    drive.screenshot("11-boss.png")
  end
end, function() return Shoot.state == "won" end, 4800)
drive.wait(function() return Hud.EndCard() ~= nil end, 60)
drive.frames(20)
drive.screenshot("12-victory.png")

-- Back to the world: what the level made is gone again, and the world's troops are back.
Shoot.Leave()
drive.wait(function() return Game.world.ready end, 900)
drive.wait(function() return next(Game.troops.arms) ~= nil end, 300)
for uid in pairs(Game.troops.arms) do
  assert(Native.BigWorldManager.Instance:IsExistArmy(uid), "the troops stand in the world again")
end
drive.frames(60)
drive.wait(function() return AssetSystem.IsAllLoaderDone() end, 600)
drive.frames(240)
drive.screenshot("13-world-again.png")
-- The scripts' handles of the level's objects go with their next collection; the game's log of
-- the events it heard holds the level's event nodes until it is emptied.
Game.events = {}
collectgarbage("collect")
collectgarbage("collect")
drive.frames(2)
assert(not Native.BigWorldManager.Instance:IsInShootModel(), "the shooting scene is left")
local after = { objects = drive.stats().objects, references = AssetSystem.GetReferenceCount(),
                census = drive.census() }
print(string.format("shoot: objects %d -> %d, asset references %d -> %d", before.objects,
                    after.objects, before.references, after.references))
-- The game's audio manager keeps every mixer it has opened and every clip it has played through
-- its own sources, each with its asset, for the program.
local kept = 0
for _, class in ipairs({ "AssetMixer", "AssetAudio" }) do
  kept = kept + (after.census[class] or 0) - (before.census[class] or 0)
end
assert(after.references <= before.references + kept,
       "every asset reference of the level is let go")
-- Nothing of the level is left: its managers, characters (those in pools too) with their
-- attributes and weapons, bullets, effects, pickups, map objects and events.
local kLevelClasses = { "ShootGameManager", "CharacterManager", "ChaState", "PropertyInfo",
                        "ChaResource", "WeaponObj", "WeaponInfo", "BulletObj", "BulletLauncher",
                        "EffectEntity", "ShootPower", "MapInfo", "MapDynamicUnit",
                        "MapDynamicView", "MapEventObj", "MapEventNode", "DamageInfo" }
for _, class in ipairs(kLevelClasses) do
  local name = "Velk::ShootingGame::" .. class
  local count = after.census[name] or 0
  assert(count <= (before.census[name] or 0), string.format("%d %s are left", count, class))
end
