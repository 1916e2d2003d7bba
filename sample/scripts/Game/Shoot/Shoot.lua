-- The sample's shooting level as the scripts play it: entering it from the world and leaving it
-- again, the level record handed to the level runtime, the answers to what the runtime asks the
-- scripts by name, the notices it sends (10001 with its sub-codes), the map events' screen work
-- (10000), reloads, the roguelike level-ups, the power points that the runtime leaves to the
-- scripts, and the keyboard's steering and firing.
local Config = require("Game/Shoot/Config/init")
local Hud = require("Game/Shoot/Hud")
local Offer = require("Game/Shoot/RoguelikeOffer")

local Shoot = {
  state = "out",       -- "out", "loading", "playing", "lost", "won"
  entries = 0,         -- levels loaded since the game started
  power = 0,           -- the power points the skills spend
  autoPreferred = false,
  levelUps = 0,        -- level-ups settled
  kills = 0,           -- kills reported in this level
  notices = {},        -- count of each 10001 sub-code in this level
  screens = {},        -- count of each 10000 sub-code in this level
  reports = {},        -- progress points the level's events reported
  fail = nil,          -- {cause, wait} of the last defeat
  tips = {},           -- work waiting for a moment of the scripts' clock
}

local Native = Native
local Game = Native.Velk.ShootingGame
local kShootScene = 3
local kStage = "shoot/stage"
local kLevelId = 101
local kEvent = Native.LuaEventKey

-- 10001 sub-codes.
local kWeaponChange, kBulletChange, kTaskChange, kStopAddBullet, kAddBullet = 1, 2, 3, 4, 5
local kHpChange, kGameFail, kHpRecover, kPauseChange, kExpUpdate, kKills = 6, 9, 10, 14, 18, 22
-- 10000 sub-codes that the scripts answer; the others need nothing of them.
local kTalk, kBubble, kOpenPanel, kProgressBar, kStartTask, kTaskProgress = 1, 2, 3, 4, 5, 6
local kGetWeapon, kSuccess, kMapTips, kPanelShow, kClickArea, kGetItem = 11, 12, 14, 15, 16, 17
local kWeaponInfo, kMonsterInfo, kAutoBattle, kBossInfo, kCloseBoss = 18, 19, 20, 21, 22
local kEnterCollider, kReport = 26, 27
-- Maze events the roguelike manager queues.
local kLevelUpReady, kChestPicked = 1, 2
-- The supply crate's item, and the hit points it gives back.
local kSupplies, kSuppliesHeal = 12, 600
-- Seconds a tip stays before its node completes.
local kTipSeconds = 2.0
-- Seconds the captain has to beat the Brute King; the level is lost when they run out.
local kTimeLimit = 300
Shoot.timeLimit = kTimeLimit

-- The level as its record: the map object, the exported assets of its authoring scene, the heroes
-- (the captain, who plays, and the scout who follows), their weapons and the skills that the
-- configuration's "heroSkills" rows give each hero.
function Shoot.Record()
  local heroes = { 20, 21 }
  local skills = {}
  for i, hero in ipairs(heroes) do
    skills[i] = Config.Row("heroSkills", hero) or {}
  end
  return {
    id = kLevelId, auto = true, scenePath = "shoot/arena", maxTime = kTimeLimit, power = 50,
    mapInfoConfigPath = "shoot/levels/arena_map",
    mapEventConfigPath = "shoot/levels/arena_events",
    navmeshDataPath = "shoot/levels/arena_nav",
    boxcolliderPath = "shoot/levels/arena_collider",
    secenVoicePath = "audio/shoot_wind", sceneMusicPath = "audio/shoot_music",
    difficultyParam = 1.0, useWeaponsIdList = { 1001 }, heroIdList = heroes,
    heroLevelList = { 1, 1 }, heroSkillIdList = skills, enablePhysics = false,
    shootWinTimes = 0,
  }
end

local function Level()
  return Game.ShootGameManager.Instance
end

local function Input()
  return Game.InputManager.Instance
end

-- The stage (the camera rig and the sun) stands while the player is in the level; its load's
-- reference is kept with it.
local stageReference
local function MakeStage(done)
  stageReference = Native.ResManager.Instance:AsyncLoad(kStage, function(asset)
    if asset == nil then
      error("the shooting stage is missing " .. kStage)
    end
    Shoot.stage = asset:Instantiate(nil)
    done()
  end)
end

local function RemoveStage()
  if Shoot.stage ~= nil and not Native.isnull(Shoot.stage) then
    Shoot.stage:Destroy()
  end
  Shoot.stage = nil
  if stageReference ~= nil then
    stageReference:Release()
    stageReference = nil
  end
end

local function ResetLevelState()
  Shoot.kills = 0
  Shoot.notices = {}
  Shoot.screens = {}
  Shoot.reports = {}
  Shoot.reloadUntil = nil
  Shoot.fail = nil
  Shoot.tips = {}
  Shoot.mainId = nil
  Offer.Reset()
end

-- The layer the boss is drawn on while its introduction hides the rest of the level: named in a
-- layer the engine and the game leave free, once.
local kBossLayer = "ShootBoss"
local kFirstFreeLayer = 17
local function NameBossLayer()
  local Layers = Native.Layers
  if Layers.NameToLayer(kBossLayer) >= 0 then return end
  for layer = 31, kFirstFreeLayer, -1 do
    if Layers.LayerToName(layer) == "" then
      Layers.SetLayerName(layer, kBossLayer)
      return
    end
  end
end

-- Loads the level into a fresh level manager; the scene must be the shooting scene.
local function Load()
  NameBossLayer()
  ResetLevelState()
  Shoot.state = "loading"
  Shoot.entries = Shoot.entries + 1
  Hud.Open(Shoot)
  Level():LoadMapInfo(Shoot.Record())
end

-- From the world: the world's scene goes, the shooting scene comes with its stage, and the level
-- loads.
function Shoot.Enter()
  if Shoot.state ~= "out" then return end
  Shoot.state = "loading"
  local World = require("Game/World")
  World.Leave()
  require("Game/Troops").Leave()
  World.SetStageShown(false)
  require("UI/Panels").Close("Hud")
  MakeStage(function()
    Native.BigWorldManager.Instance:ChangeSceneManager(kShootScene)
    Load()
  end)
end

-- Plays the level again from the progress it saved.
function Shoot.Replay()
  if Shoot.state == "out" then return end
  Hud.Close()
  Level():EndLevel()
  Load()
end

-- Back to the world: the level ends, the shooting scene goes and the world opens again.
function Shoot.Leave()
  if Shoot.state == "out" then return end
  Hud.Close()
  Level():EndLevel()
  Native.BigWorldManager.Instance:ExitSceneManager()
  RemoveStage()
  ResetLevelState()
  Shoot.state = "out"
  -- The world's own music again, in place of the level's.
  Native.AudioManager.Instance:PlayMusic("audio/bgm_loop", true, nil)
  local World = require("Game/World")
  World.SetStageShown(true)
  World.EnterBigWorld()
  require("Game/Troops").EnterOnceReady()
  require("UI/Panels").Open("Hud")
end

function Shoot.Pause()
  if Shoot.state ~= "playing" then return end
  local level = Level()
  if level.IsPause then
    level:ResumeLevel()
  else
    level:PauseLevel()
  end
end

function Shoot.ToggleAutoBattle()
  if Shoot.state ~= "playing" then return end
  Level():ChangeAutoBattle()
  Shoot.autoPreferred = Level():GetAutoBattleType() == 1
  Hud.Auto()
end

-- Reloads the current weapon now: the runtime answers how long it takes, and the scripts' timer
-- finishes it, as it does a reload that the runtime starts itself (10001 sub-code 5).
function Shoot.Reload()
  if Shoot.state ~= "playing" or Shoot.reloadUntil ~= nil then return end
  local seconds = Level():StartFillingBullets()
  if seconds > 0 then
    Shoot.reloadUntil = (Shoot.clock or 0) + seconds
    Hud.Reload(seconds)
  end
end

-- The power points: the runtime's setters do nothing unless the scripts patch them, and the
-- level's skills spend what the scripts keep.
local function PatchPower()
  local Power = Game.ShootPowerManager
  local function Clamp(manager, points)
    return math.max(0, math.min(manager.MaxPowerPoint, math.floor(points)))
  end
  Native.patch(Power, "SetPowerPoint", function(self, point)
    Shoot.power = Clamp(self, point)
  end)
  Native.patch(Power, "ChangePowerPoint", function(self, point)
    Shoot.power = Clamp(self, Shoot.power + point)
  end)
  Native.patch(Power, "GetPowerPoint", function(self)
    return Shoot.power
  end)
end

-- The functions that the runtime calls by name.
function CheckPlayerPrefsAuto()
  return Shoot.autoPreferred
end

function ShootMazeCheckPlayerResurrection()
  return false
end

function CheckIsShowDialog()
  return Hud.DialogueOpen()
end

function GotoNextDialog()
  Hud.NextDialogue()
end

function GetStageIsPass()
  return false
end

function GetShootMazeBuffCount()
  return 0
end

function showHintTip(key)
  Hud.Tip(key == "shoot_tower_red" and "A tower cannot stand there" or key)
end

function CShapeGetHpTrs(chaId)
  return Hud.BarOf(chaId)
end

-- The confusion notice, which the sample does not show.
function ShowBuffConfusion()
end

function CloseBuffConfusion()
end

ShootMazeData = ShootMazeData or {}
-- Orbs fly to the captain from across the field he fights over.
function ShootMazeData.GetInitialAbsorbItemRange()
  return 14
end

ShootPlayerData = ShootPlayerData or {}
-- The first visit of the level in this game; a replay or a later visit is not.
function ShootPlayerData.CheckCurFirstEnter()
  return Shoot.entries == 1
end

ShootData = ShootData or {}
function ShootData.DceShootClientReportLog(levelId, eventId, nodeId, seconds)
  Shoot.reports[#Shoot.reports + 1] = { levelId, eventId, nodeId, seconds }
end

-- The screen work of the map events: most nodes complete when the player has seen them.
local function Complete(node)
  if node ~= nil and not Native.isnull(node) then
    node.isComplete = true
  end
end

local function Later(seconds, work)
  Shoot.tips[#Shoot.tips + 1] = { at = (Shoot.clock or 0) + seconds, work = work }
end

local screenHandlers = {
  [kTalk] = function(node, list)
    Hud.Dialogue(list[3], function() Complete(node) end)
  end,
  [kBubble] = function(node, list)
    Hud.Tip(Hud.LineOf(list[3]))
    Later(kTipSeconds, function() Complete(node) end)
  end,
  [kMapTips] = function(node, list)
    Hud.Tip(list[3])
    Later(kTipSeconds, function() Complete(node) end)
  end,
  [kStartTask] = function() Hud.Task() end,
  [kTaskProgress] = function() Hud.Task() end,
  [kGetWeapon] = function(node, list)
    local weapon = Config.Row("weapons", list[3])
    Hud.Tip("Picked up: " .. (weapon and weapon.name or "a weapon"))
    Hud.Weapon()
  end,
  [kGetItem] = function(node, list)
    -- The supply crate's find dresses the captain's wounds.
    local player = Level():GetPlayer()
    if list[3] == kSupplies and player ~= nil and not player.IsDead then
      Game.DamageManager.Instance:DoDamage(nil, nil, player, kSuppliesHeal, 0, 0, true)
      Hud.Tip("Supplies: +" .. kSuppliesHeal .. " health")
    end
    Complete(node)
  end,
  [kMonsterInfo] = function(node, list)
    Hud.Tip(list[3])
    Later(kTipSeconds, function() Complete(node) end)
  end,
  [kWeaponInfo] = function(node) Later(kTipSeconds, function() Complete(node) end) end,
  [kOpenPanel] = function(node) Complete(node) end,
  [kPanelShow] = function(node) Complete(node) end,
  [kProgressBar] = function(node) Later(kTipSeconds, function() Complete(node) end) end,
  [kClickArea] = function(node) Complete(node) end,
  [kEnterCollider] = function(node) Complete(node) end,
  [kReport] = function(node, list)
    Shoot.reports[#Shoot.reports + 1] = { list[3] }
    Complete(node)
  end,
  [kSuccess] = function()
    Shoot.state = "won"
    Hud.End(true)
  end,
  [kBossInfo] = function(_, list) Hud.BossCard(list) end,
  [kCloseBoss] = function() Hud.BossCard(nil) end,
  [kAutoBattle] = function() Hud.Auto() end,
}

local function OnScreen(list)
  local sub = list[1]
  Shoot.screens[sub] = (Shoot.screens[sub] or 0) + 1
  local handler = screenHandlers[sub]
  if handler then
    handler(list[2], list)
  end
end

local noticeHandlers = {
  [kWeaponChange] = function() Hud.Weapon() end,
  [kBulletChange] = function() Hud.Weapon() end,
  [kTaskChange] = function() Hud.Task() end,
  [kAddBullet] = function(list)
    Shoot.reloadUntil = (Shoot.clock or 0) + list[2]
    Hud.Reload(list[2])
  end,
  [kStopAddBullet] = function()
    Shoot.reloadUntil = nil
    Hud.Reload(nil)
  end,
  [kHpChange] = function(list)
    Hud.Bar(list[2], list[3], list[4], list[5], list[6], list[7], list[8])
  end,
  [kHpRecover] = function(list) Hud.HideBar(list[2]) end,
  [kGameFail] = function(list)
    Shoot.state = "lost"
    Shoot.fail = { cause = math.floor(list[2]), wait = list[3] }
    Later(list[3], function() Hud.End(false, Shoot.fail.cause) end)
  end,
  [kPauseChange] = function() Hud.Paused(Level().IsPause) end,
  [kExpUpdate] = function(list) Hud.Experience(math.floor(list[2]), list[3]) end,
  [kKills] = function(list) Shoot.kills = Shoot.kills + list[2] end,
}

local function OnNotice(list)
  local sub = math.floor(list[1])
  Shoot.notices[sub] = (Shoot.notices[sub] or 0) + 1
  local handler = noticeHandlers[sub]
  if handler then
    handler(list)
  end
end

function Shoot.HandleEvent(id, args)
  local list = args
  if type(args[1]) == "table" then
    list = args[1]
  end
  if id == kEvent.ShootInitEvent then
    Shoot.state = "playing"
    Hud.Ready()
    Input():DoStart()
    Level():StartShootEvent()
  elseif id == kEvent.ShootingShowEvent then
    OnNotice(list)
  elseif id == kEvent.ShootingGameEvent then
    OnScreen(list)
  end
end

-- Level-ups wait for the scripts: the sample offers upgrades and settles the level-up once one
-- is taken.
local function SettleMazeEvents()
  local roguelike = Game.ShootRoguelikeManager.Instance
  local queue = roguelike.shootMazeEventList
  if #queue == 0 then return end
  local events = {}
  for i = 1, #queue do
    events[i] = queue[i]
  end
  roguelike.shootMazeEventList = {}
  for _, event in ipairs(events) do
    if event == kLevelUpReady then
      Offer.Open(Shoot.clock or 0, function(_, text)
        Shoot.levelUps = Shoot.levelUps + 1
        Hud.Tip(text)
      end)
    elseif event == kChestPicked then
      Hud.Tip("A chest!")
    end
  end
end

-- Steering with WASD or the arrows and firing with the space bar, as the stick and the fire button
-- would.
local Key = Native.KeyCode
local Held = Native.Input.GetKey
local function Keyboard()
  local input = Input()
  local stick = input.inputMove
  if stick ~= nil and not Native.isnull(stick) then
    local x, z = 0, 0
    if Held(Key.A) or Held(Key.LeftArrow) then x = x - 1 end
    if Held(Key.D) or Held(Key.RightArrow) then x = x + 1 end
    if Held(Key.W) or Held(Key.UpArrow) then z = z + 1 end
    if Held(Key.S) or Held(Key.DownArrow) then z = z - 1 end
    if x ~= 0 or z ~= 0 then
      stick.isFingerDown = true
      stick.directionXZ = Native.Vector3(x, 0, z)
      Shoot.keySteering = true
    elseif Shoot.keySteering then
      stick.isFingerDown = false
      stick.directionXZ = Native.Vector3(0, 0, 0)
      Shoot.keySteering = false
    end
  end
  local firing = Held(Key.Space)
  if firing and not Shoot.keyFiring then
    input:OnActivateAttack(0)
  elseif not firing and Shoot.keyFiring then
    input:OnCancelAttack(0)
  end
  Shoot.keyFiring = firing
  if Native.Input.GetKeyDown(Key.R) then Shoot.Reload() end
  if Native.Input.GetKeyDown(Key.E) then input:OnActivateLightSaberAttack(0) end
  if Native.Input.GetKeyDown(Key.Q) then Shoot.ToggleAutoBattle() end
end

function Shoot.Update(deltaTime)
  if Shoot.state == "out" then return end
  Shoot.clock = (Shoot.clock or 0) + deltaTime
  if Shoot.reloadUntil and Shoot.clock >= Shoot.reloadUntil then
    Shoot.reloadUntil = nil
    Level():FinishFillingBullets()
    Hud.Reload(nil)
    Hud.Weapon()
  end
  local due = {}
  for i = #Shoot.tips, 1, -1 do
    if Shoot.clock >= Shoot.tips[i].at then
      due[#due + 1] = table.remove(Shoot.tips, i).work
    end
  end
  for i = #due, 1, -1 do
    due[i]()
  end
  if Shoot.state == "playing" then
    SettleMazeEvents()
    Keyboard()
    if Native.Input.GetKeyDown(Key.Escape) then Shoot.Pause() end
  end
  Offer.Update(Shoot.clock, Shoot.state == "playing")
  Hud.Update(Shoot.clock)
end

PatchPower()

return Shoot
