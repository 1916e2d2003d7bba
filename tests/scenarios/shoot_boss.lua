-- The shooting level's monster and boss skills, played in the arena: a warlord steps up to the
-- captain and casts his three skills in turn (a fan of orbs, a widening ring of orbs, a rain of
-- strikes each a second after its red mark), an acid mother lobs acid that leaves poison pools,
-- and bombers run at the captain and blow themselves up. Everyone is kept on their feet so that
-- every skill gets its turn, and so are the monsters: the bombers die only by their own blast.
local Widgets = require("UI/Widgets")
local Game = Game
local Shooting = Native.Velk.ShootingGame

local kWarlord, kAcidMother, kBomber = 513, 511, 512
local kFan, kRing, kStrikes, kAcid, kBlast = 910301, 910401, 910201, 910101, 900301

local function Level()
  return Shooting.ShootGameManager.Instance
end

local function Player()
  return Level():GetPlayer()
end

local function Hp(character)
  return character.resource.hp
end

-- A character of the sample's rows, made in play `ahead` units in front of the captain and facing
-- him.
local function SpawnAhead(configId, ahead, side)
  local at = Player().transform:GetPosition()
  local position = Native.Vector3(at.x + (side or 0), 0, at.z + ahead)
  return Shooting.CharacterManager.Instance:CreateCharacter(configId, 1, position, 180, 1, 0, 0,
                                                              true, nil)
end

-- The ids of the skills running now.
local function RunningIds()
  local ids = {}
  for _, skill in ipairs(Shooting.ShootSkillManager.Instance.runningSkillList) do
    ids[skill.SkillInfo.id] = true
  end
  return ids
end

-- Tops up the hit points of the living characters of a side; the loss since the last top-up.
local function TopUp(characters)
  local loss = 0
  for _, character in ipairs(characters) do
    if not Native.isnull(character) and not character.IsDead then
      local full = character.Property.HPLimit
      loss = loss + (full - Hp(character))
      character:ForceChangeHP(full)
    end
  end
  return loss
end

-- Frames pass until `predicate` holds, everyone's hit points topped up each frame so that the
-- fight goes on (our side's loss is counted).
local lost = 0
local function Endure(predicate, limit, what)
  local frames = 0
  while not predicate() do
    local registry = Shooting.CharacterManager.Instance
    lost = lost + TopUp(registry.ourChars)
    TopUp(registry.enemysChars)
    drive.frames(1)
    frames = frames + 1
    assert(frames <= limit, "waited " .. limit .. " frames for " .. what)
  end
end

local function EndureFrames(count)
  local frames = 0
  Endure(function()
    frames = frames + 1
    return frames > count
  end, count + 1, "time")
end

local function Running(id)
  return function() return RunningIds()[id] == true end
end

-- Into the arena from the world's Arena button.
drive.startGame()
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
require("UI/Panels").Open("Hud")
drive.frames(30)
drive.tap(Widgets.ScreenCenter(require("UI/HudPanel").Button("Arena")))
drive.wait(function() return Game.shoot.state == "playing" end, 900)
drive.frames(20)

-- The warlord steps up and casts his skills, each in its turn, and each costs our side.
local warlord = SpawnAhead(kWarlord, 7)
drive.wait(function() return warlord:IsBorn() end, 120)
lost = 0
Endure(Running(kFan), 600, "the fan")
EndureFrames(40)
drive.screenshot("1-fan.png")
-- His figure flings the fan from its off hand and whirls for the ring (skill clips 4 and 5),
-- as the captain's lunges back and lands in his dash.
for _, figure in ipairs({ warlord, Player() }) do
  local baker = figure.transform:GetSceneObject():GetComponentInChildren("SpriteBakerAnimController",
                                                                           true)
  assert(baker:GetFrameCount(4) > 0 and baker:GetFrameCount(5) > 0,
         "the figure has the clips of skills 4 and 5")
end
EndureFrames(60)
assert(lost > 0, "the fan hurt our side")
Endure(Running(kRing), 900, "the ring")
EndureFrames(50)
drive.screenshot("2-ring.png")
Endure(Running(kStrikes), 1200, "the strikes")
EndureFrames(75)
drive.screenshot("3-strikes.png")
local beforeStrikes = lost
EndureFrames(60)
assert(lost > beforeStrikes, "the strikes land")
warlord:Kill(false, true)
Endure(function() return not RunningIds()[kStrikes] end, 60, "the strikes to end with the warlord")

-- The acid mother lobs acid; its pools slow and poison whoever stands in them.
local mother = SpawnAhead(kAcidMother, 8, 2)
Endure(Running(kAcid), 600, "the acid")
EndureFrames(75)
drive.screenshot("4-acid.png")
mother:Kill(false, true)

-- Bombers run at the captain and blow themselves up.
local bombers = { SpawnAhead(kBomber, 9, -2), SpawnAhead(kBomber, 10, 2) }
Endure(Running(kBlast), 600, "a bomber to swell")
EndureFrames(20)
drive.screenshot("5-bomber-swells.png")
local beforeBlast = lost
Endure(function() return bombers[1].IsDead or bombers[2].IsDead end, 120, "a bomber to blow up")
EndureFrames(4)
drive.screenshot("6-bomber-blows-up.png")
assert(lost > beforeBlast, "the blast hurt our side")
