-- The world's troops as the game server orders them: the arms around the view when the player
-- enters the world (by the player's castle: a view that opened elsewhere follows them), the
-- marches the server sends (drawn along their lines), and the battles, whose steps (the fight,
-- volleys, the skill, the fall and the end) come with server times and are shown when they come
-- due. The player's foes are arms (the archers led by a hero) and a castle.
-- Dragging the player's arm onto the ground, an enemy arm or the city asks the server for the
-- march; so does a long drag from the player's castle, which sends the player's own troops.
local Event = Native.LuaEventKey
local Troops = {
  arms = {},        -- uid -> {group, mine, soldiers, marching}
  city = nil,       -- {uid, x, z}
  steps = {},       -- battle steps not shown yet, by time
  shown = {},       -- kinds of the steps shown so far, in order
  orders = 0,       -- march orders sent
  refusals = {},    -- why the server refused orders
  dragged = nil,    -- the last place a dragged arm was reported over: {uid, x, z, target}
  marches = {},     -- uid -> the last march: {begin, total, target = {x, z}}
  longPress = nil,  -- the press on the player's castle that may become a long drag: {uid, at}
  lines = {},       -- uid -> server time at which the own march drawn for it ends
  entered = nil,    -- the view centre sent on entering the world: {x, z}
  aimed = nil,      -- the uid that a drag would attack, ringed while the finger is over it
  foes = {},        -- uid -> the uid it fights, while the fight lasts
  waiting = false,  -- the troops are asked for again once the re-entered world stands
}

local kEnterWorld = 1201
local kWorldTroops = 1202
local kMarchOrder = 1203
local kMarch = 1204
local kBattle = 1205
local kOrderRefused = 1206

-- A press held this long on the player's castle becomes a long drag.
local kLongPressSeconds = 0.4

local kMarchLine = 2     -- line type of an own march
local kPreviewLine = 1   -- line type of the preview from a dragged arm to where it would go
local kArrow = 1
local kLineHeight = 0.2
local kPreviewWidth = 2  -- the preview is drawn twice as wide as a march
local kAttackState = 3   -- the arm's all-out strike (PlayArmyAnmi: 1 idle, 2 hit, 3 attack)
local kNoArea = 0        -- a skill shown at the two sides of its fight, not on an area
local kCastleShots = 15  -- the effect id of a castle that fights back (its bolts)
local kAttackArm = 4     -- the ring kinds (select effect types) of an attacked arm and castle
local kAttackCastle = 9
local kAttackRing = "models/prefabs/gfx_select_castle_attack"
local kFighting = "Your troops are fighting"

-- Server time: the server's clock when it last told it, moved on by the real time since (as the
-- marching arms move on, whatever the frame rate or the game's time scale).
local clock = { server = nil, real = 0 }

local function Now()
  return Native.Time.RealtimeSinceStartupAsDouble()
end

function Troops.ServerTime()
  if not clock.server then
    return Now() * 1000
  end
  return clock.server + (Now() - clock.real) * 1000
end

local function Sync(serverTime)
  if type(serverTime) == "number" then
    clock.server = serverTime
    clock.real = Now()
  end
end

local function Json()
  return require("rapidjson")
end

local function Send(id, record)
  Native.NetManager.Instance:SendBytesMsg(id, Json().encode(record))
end

local function World()
  return Native.BigWorldManager.Instance
end

-- What the world just did, on the HUD's hint line.
local function Hint(text, lasting)
  require("UI/HudPanel").Hint(text, lasting)
end

-- Asks for the troops around the world's view once the player is in the world.
function Troops.Enter()
  local center = World():GetCameraViewPortCenter()
  Troops.arms = {}
  Troops.steps = {}
  Troops.shown = {}
  Troops.lines = {}
  Troops.foes = {}
  Troops.entered = { x = center.x, z = center.y }
  Send(kEnterWorld, Troops.entered)
end

-- Asks for the troops again once the big world entered anew (back from the arena) stands: the
-- world's arms went with the world that was left.
function Troops.EnterOnceReady()
  Troops.waiting = true
end

-- The player's own arm in the world (the first by uid), or nil.
function Troops.OwnArm()
  local first
  for armUid, arm in pairs(Troops.arms) do
    if arm.mine and (first == nil or armUid < first) then
      first = armUid
    end
  end
  return first
end

-- The arm that an order of `uid` sends: the arm itself, or for a drag from the player's castle
-- the player's own arm.
local function Sender(uid)
  if Troops.arms[uid] then
    return uid
  end
  return Troops.OwnArm()
end

-- The arm whose preview line shows, while the player drags it (or from the castle).
local previewed = nil

-- The player's own arm or castle: an order onto it is no attack.
local function IsOwn(uid)
  local arm = Troops.arms[uid]
  if arm then
    return arm.mine
  end
  local castle = require("Game/City").Find(uid)
  return castle ~= nil and castle.site.own == true
end

-- What a drag would attack, ringed while the finger is over it: {uid, kind}.
local aimed = nil

local function Aim(target)
  local uid = target ~= nil and target > 0 and not IsOwn(target) and target or nil
  if aimed and aimed.uid == uid then
    return
  end
  if aimed then
    World():ShowSlelectEffect(-1, aimed.kind, "", 1)
    aimed = nil
  end
  if uid then
    -- An arm's ring is small under its soldiers: its tag lights up too.
    local kind = Troops.arms[uid] and kAttackArm or kAttackCastle
    World():ShowSlelectEffect(uid, kind, kAttackRing, 1)
    aimed = { uid = uid, kind = kind }
  end
  require("UI/TroopLabels").Aim(uid)
  Troops.aimed = uid
end

local function Preview(uid, x, z, target)
  local sender = Sender(uid)
  if sender == nil or not World():IsExistArmy(sender) then
    return
  end
  local from = World():GetArmyPos(sender)
  World():DrawPath(sender, { Native.Vector2(from.x, from.y), Native.Vector2(x, z) }, kLineHeight,
                   kPreviewLine, kArrow, kPreviewWidth, 0, false, 0)
  previewed = sender
  Aim(target)
end

local function EndPreview()
  if previewed then
    World():ClearPath(previewed, kPreviewLine)
    previewed = nil
  end
  Aim(nil)
end


function Troops.Order(uid, x, z, target)
  local sender = Sender(uid)
  if sender == nil then
    Hint("You have no troops to send")
    return
  end
  Troops.orders = Troops.orders + 1
  Send(kMarchOrder, { uid = sender, x = x, z = z, target = target or 0 })
  local attack = target ~= nil and target ~= 0 and not IsOwn(target)
  Hint(attack and "Your troops march to attack" or "Your troops march")
end

local function Spawn(arm)
  local position = Native.Vector3(arm.x, 0, arm.z)
  World():SpwanArmy(arm.uid, arm.group, arm.type, position, arm.mine, Native.Vector2(0, 1), false,
                    {}, 0)
  Troops.arms[arm.uid] = { group = arm.group, mine = arm.mine, soldiers = arm.soldiers }
end

-- The view follows the troops when the server gathered them this far from the view it was told.
local kViewSlack = 1

local function OnWorldTroops(troops)
  Sync(troops.serverTime)
  -- The server gathers the troops by the player's castle; a view that opened away from it (the
  -- castle moved since, and the world opened where it used to stand) goes there too.
  local view, sent = troops.view, Troops.entered
  if type(view) == "table" and type(view.x) == "number" and type(view.z) == "number" and sent
     and (math.abs(view.x - sent.x) > kViewSlack or math.abs(view.z - sent.z) > kViewSlack) then
    World():MoveCameraToWorldPos(Native.Vector3(view.x, 0, view.z), nil, nil, false)
  end
  for _, arm in ipairs(troops.arms or {}) do
    Spawn(arm)
  end
  Troops.city = troops.city
end

local function OnMarch(march)
  Sync(march.serverTime)
  local points = {}
  for i, point in ipairs(march.points or {}) do
    points[i] = Native.Vector2(point[1], point[2])
  end
  if #points == 0 then
    return
  end
  local world = World()
  world:MoveArmy(march.uid, points, march.speed, march.begin, march.total)
  local arm = Troops.arms[march.uid]
  if arm and arm.mine then
    world:DrawPath(march.uid, points, kLineHeight, kMarchLine, kArrow, 1, march.speed, true, 0)
    Troops.lines[march.uid] = march.begin + march.total
  end
  local last = points[#points]
  Troops.marches[march.uid] = { begin = march.begin, total = march.total,
                                target = { x = last.x, z = last.y } }
end

local stepsQueued = 0

-- Steps that fall due together (the last volleys and the fall) are shown in the server's order:
-- the sort is not stable, so each step keeps its place in the queue as the second key.
local function OnBattle(battle)
  for _, step in ipairs(battle.steps or {}) do
    step.enemyIsArm = battle.enemyIsArm
    stepsQueued = stepsQueued + 1
    step.queued = stepsQueued
    Troops.steps[#Troops.steps + 1] = step
  end
  table.sort(Troops.steps, function(a, b)
    if a.at ~= b.at then
      return a.at < b.at
    end
    return a.queued < b.queued
  end)
end

local function Show(step)
  local world = World()
  local arm = Troops.arms[step.uid]
  if step.kind == "fight" then
    if arm and arm.mine then
      Hint(kFighting, true)
    end
    world:SpwanFight(step.uid, true, step.other, step.enemyIsArm)
    Troops.foes[step.uid] = step.other
    if step.enemyIsArm then
      world:SpwanFight(step.other, true, step.uid, true)
      Troops.foes[step.other] = step.uid
    else
      -- The castle fights back from its main building.
      world:SpwanFight(step.other, false, step.uid, true)
      local fights = Native.FightManager.Instance
      fights:SetCityEffectData(step.other, { { hangName = "", turnName = "", turnAxis = "",
                                               targetUid = 0 } })
      fights:PlayCityEffect(step.other, true, kCastleShots, step.other)
    end
  elseif step.kind == "volley" then
    if arm then
      local lost = arm.soldiers - step.soldiers
      arm.soldiers = step.soldiers
      world:UpdateArm(step.uid, arm.group, step.soldiers, lost, {}, 0, {}, {}, {})
    end
  elseif step.kind == "skill" then
    -- The caster's soldiers strike all at once and the skill (its id rides in the step) bursts
    -- on the enemy.
    world:PlayArmyAnmi(step.uid, kAttackState)
    world:UpdateSkill(step.uid, step.soldiers, kNoArea, {})
  elseif step.kind == "fall" then
    Hint(arm and arm.mine and "Your troops fell" or "The enemy fell")
    world:DeleteFight(step.uid)
    world:DeleteArmy(step.uid, false)
    Troops.arms[step.uid] = nil
    Troops.foes[step.uid] = nil
  elseif step.kind == "end" then
    world:DeleteFight(step.uid)
    Troops.foes[step.uid] = nil
    if arm and arm.mine then
      require("UI/HudPanel").ClearHint(kFighting)
    end
    if not step.enemyIsArm then
      world:DeleteFight(step.other)
      -- A castle does not fall: the fight at its walls just ends, and the hint says so.
      if arm and arm.mine then
        Hint("The fight at the castle is over")
      end
    end
    world:ClearPath(step.uid, kMarchLine)
    Troops.lines[step.uid] = nil
  end
  Troops.shown[#Troops.shown + 1] = step.kind
end

function Troops.Update()
  local world = require("Game/World")
  if Troops.waiting and world.ready and world.scene == "big" then
    Troops.waiting = false
    Troops.Enter()
  end
  -- The client asks whether a press on the player's castle has lasted: held still that long, it
  -- becomes a long drag.
  local press = Troops.longPress
  if press and Now() - press.at >= kLongPressSeconds then
    Troops.longPress = nil
    if Native.UInput.Instance.curTouchCount > 0 then
      World():SetLongResult(press.uid, true)
      Hint("Drag to where your troops should go, onto raiders to fight", true)
    end
  end
  local now = Troops.ServerTime()
  -- An arm that has arrived has no way left to show.
  for uid, due in pairs(Troops.lines) do
    if due <= now then
      World():ClearPath(uid, kMarchLine)
      Troops.lines[uid] = nil
    end
  end
  while Troops.steps[1] and Troops.steps[1].at <= now do
    local step = table.remove(Troops.steps, 1)
    -- A step for an arm that is gone (the world was left, or the arm fell) shows nothing. A fallen
    -- arm stays in the world until the end of the frame, and a volley would draw it again.
    if Troops.arms[step.uid] and World():IsExistArmy(step.uid) then
      Show(step)
    end
  end
end

-- The player leaves the world: what was still to come of its battles is dropped with it.
function Troops.Leave()
  Troops.lines = {}
  Troops.arms = {}
  Troops.steps = {}
  Troops.dragged = nil
  Troops.longPress = nil
  previewed = nil
end

function Troops.HandleMsg(id, body)
  local handlers = {
    [kWorldTroops] = OnWorldTroops,
    [kMarch] = OnMarch,
    [kBattle] = OnBattle,
    [kOrderRefused] = function(refusal)
      Troops.refusals[#Troops.refusals + 1] = refusal.why
      Hint("The march was refused: " .. tostring(refusal.why))
    end,
  }
  local handler = handlers[id]
  if not handler then
    return false
  end
  local ok, record = pcall(Json().decode, body)
  if not ok or type(record) ~= "table" then
    error("troop message " .. id .. " is no JSON record")
  end
  handler(record)
  return true
end

-- How far from a castle's centre the soldiers that attack it aim (the client asks by this global
-- name): the castle's radius.
function GetAttackSize(uid)
  return GlobalConfig.GetCastleRadius()
end

-- The detail bands of the world (from the ground up) from which arms of players, of others and
-- monsters are no longer drawn and their skills no longer shown: the sample's world has five
-- bands, and arms go from the fourth (a camera above 140).
function GetArmLodChangeLevel()
  return { 3, 3, 3 }
end

-- The arenas of arms while a castle is placed (the client asks by this global name): rows of the
-- arm kind and the arena's size in 4-unit steps. Every arm of the sample is of kind 0, and its
-- arena of 12 units across takes in its formation with a little room.
function GetPlaceMonsterArenaConfig()
  return { { 0, 3 } }
end

-- Only the player's own arms and castle may be dragged (the client asks by this global name).
function IsCanDrag(uid, isArm)
  if not isArm then
    local castle = require("Game/City").Find(uid)
    return castle ~= nil and castle.site.own == true
  end
  local arm = Troops.arms[uid]
  return arm ~= nil and arm.mine
end

-- While the player drags an arm the client reports where it would go (coordinates in thousandths,
-- with the uid of an arm or castle under the finger); the touch's end sends the order. A tap that
-- ends on the ground, an arm or a castle orders at once.
function Troops.HandleEvent(id, args)
  if #args == 1 and type(args[1]) == "table" then
    args = args[1]
  end
  if id == Event.LongPressCastle then
    -- Sent with 1 when a press on a castle that may be dragged from begins, with 0 when it ends
    -- or moves off before it has lasted.
    local pressed = args[2] == 1 or args[2] == true
    Troops.longPress = pressed and { uid = args[1], at = Now() } or nil
  elseif id == Event.DragLegionToPos then
    Troops.dragged = { uid = args[1], x = args[2] / 1000, z = args[3] / 1000, target = args[4] }
    Preview(Troops.dragged.uid, Troops.dragged.x, Troops.dragged.z, Troops.dragged.target)
  elseif id == Event.CancelDragLegion then
    Troops.dragged = nil
    EndPreview()
  elseif id == Event.SwitchEmptyTag and Troops.dragged and Native.UInput.Instance.isRelease then
    local dragged = Troops.dragged
    Troops.dragged = nil
    EndPreview()
    Troops.Order(dragged.uid, dragged.x, dragged.z, dragged.target)
  elseif id == Event.ReleaseOnTerrain then
    Troops.Order(args[1], args[2] / 1000, args[3] / 1000, 0)
  elseif id == Event.ReleaseOnArmy then
    -- As for a castle, the server is told where the arm stands.
    local at = World():IsExistArmy(args[2]) and World():GetArmyPos(args[2])
    Troops.Order(args[1], at and at.x or 0, at and at.y or 0, args[2])
  elseif id == Event.ReleaseOnCastle then
    -- The server is told where the castle stands: the player's own is gone home to, another's
    -- attacked, wherever it is.
    local castle = require("Game/City").Find(args[2])
    if castle then
      Troops.Order(args[1], castle.site.x, castle.site.z, args[2])
    end
  end
end

return Troops
