-- The castles of the big world and their cities. The game server answers each view area that the
-- world module reports with the castles of that area; new ones are spawned with their buildings,
-- those that left the area go. Above the replacement height every castle shows its far model in place of
-- its city. The player's own castle can be upgraded building by building and moved by dragging it
-- in the placing mode; marks stand where the player sets them.
local rapidjson = require("rapidjson")
local Event = Native.LuaEventKey

local City = {
  enabled = true,   -- castles are shown (City.Enable switches them)
  -- uid -> { site = the server's record, logic = LCastle, buildings = uid -> LCityBuilding }
  castles = {},
  count = 0,        -- castles spawned and not deleted
  watching = false, -- the server has sent castles
  deleted = 0,      -- deletions the client has performed (CastleDelFromWorld)
  far = false,      -- the far models are shown
  answers = 0,      -- view answers received
  tapped = nil,     -- uid of the castle tapped last (ClickCastle)
  placing = nil,    -- uid of the castle in the placing mode
  placeValid = nil, -- the placing spot's validity as last reported (CASTLEOVERLARP)
  placeDrags = 0,   -- placing drag steps reported (CastleDrag)
  moved = nil,      -- the last move answer
  upgraded = nil,   -- the last upgrade answer
  refused = nil,    -- the last refusal's text
  loaded = {},      -- building uid -> whether its model loaded, once its load ended
  marks = {},       -- uid -> LMark
  markShown = {},   -- uid -> whether the mark shows (CastleStateChange)
}

local kViewCastles = 1111
local kUpgradeRequest = 1113
local kUpgradeAnswer = 1114
local kMoveRequest = 1115
local kMoveAnswer = 1116

local kBigWorldCamera = 1
local kCityScale = 3.4        -- a 4-unit city fills the 12-unit spot that the map clears
local kBlockRadius = 10       -- map decorations clear this far round a castle
-- The castle's pick sphere, before its scale: 4.8 units, inside the walls. The castle takes every
-- press whose ray meets the sphere, and its dome rises as high as it is wide: one that reached the
-- walls would take the presses on troops that stand by them, behind the castle most of all.
local kColliderSize = 1.4
local kCitySide = 55          -- cells of the main building, the castle itself
local kFarColour = "ffffff"
local kMarkUid = 900000
-- The ring under the castle tapped last: the player's own in gold, another player's in red (the
-- selection kinds of a friend's and of an attacked castle).
local kFriendCastle = 10
local kAttackCastle = 9
local kFriendRing = "models/prefabs/gfx_select_castle_friend"
local kAttackRing = "models/prefabs/gfx_select_castle_attack"

-- Models: the castle's own, by level and side, and the buildings', by kind and level.
local kModels = {}
local kKinds = { "house", "barracks", "farm", "tower" }
for level = 1, 3 do
  kModels[100 + level] = "models/city/castle_lv" .. level
  kModels[110 + level] = "models/city/castle_lv" .. level .. "_own"
  for kind, name in ipairs(kKinds) do
    kModels[190 + kind * 10 + level] = "models/city/" .. name .. "_lv" .. level
  end
end

-- The far models grow as the camera climbs; at this share of their size they still stand apart
-- on the screen from the highest camera, where the world's castles crowd the view.
local kFarScale = 0.7

local function FarModel(site)
  return "models/city/castle_far_lv" .. site.level .. (site.own and "_own" or "")
end

local function World()
  return Native.BigWorldManager.Instance
end

local function InBigWorld()
  return Native.CameraManager.Instance:GetCurCameraEnum() == kBigWorldCamera
end

local function Send(id, ...)
  local parts = {}
  for i = 1, select("#", ...) do
    parts[i] = string.format("%.17g", select(i, ...))
  end
  Native.NetManager.Instance:SendBytesMsg(id, table.concat(parts, " "))
end

-- The compiled half asks these by name.

-- A model's configuration: its asset, scale and turn; buildings stand at their full size. The
-- home's models have records of their own.
function GetModelCSharpInfo(modelId)
  local home = require("Game/Home").Model(modelId)
  if home then
    return home
  end
  local skin = kModels[modelId]
  if skin == nil then
    return nil
  end
  return { skin = skin, scale = 1, rotate = GlobalConfig.GetBuildRotation(), inCityScale = 1,
           area = {}, rolemodelid = 0, playidle = false }
end

-- Castles keep a circle of 6 (24 units across at the castle's scale) free round them, and a
-- castle being placed shows the same circle.
function GetPlaceCastleArenaConfig()
  return { { 101, 6, 6 } }
end

function GetCityLocationCollision(castleType, tabId)
  return nil
end

-- The server has the last word on a spot; the client only rules out what it sees.
function CheckIsVaildArean(position, collisionSize)
  return true
end

function GlobalConfig.GetCastleViewHalfSize(castleType)
  return 10
end

local function Forget(uid)
  if City.castles[uid] then
    City.castles[uid] = nil
    City.count = City.count - 1
  end
end

local SpawnBuildings

-- A far castle has no city to draw; its buildings are spawned when the camera comes down.
local function ShowFar(castle, show)
  local logic = castle.logic
  logic:SetReplaceModelVisible(FarModel(castle.site), kFarColour, show, kFarScale, 0)
  if not show then
    if not castle.built then
      SpawnBuildings(castle)
    end
    logic:SetCityBuildingVisible(true)
  end
end

function SpawnBuildings(castle)
  local builder = castle.logic:GetCityBuilder()
  if builder == nil then
    error("castle " .. castle.site.uid .. " has no city builder")
  end
  for i, record in ipairs(castle.site.buildings) do
    local building
    if i == 1 then
      building = builder:SpawnMainBuilding(kCitySide, record.uid, record.conf, record.model,
                                           Native.Vector2Int(record.size, record.size),
                                           false, false, false)
    else
      building = builder:SpawnBuilding(record.uid, record.conf, record.model,
                                       Native.Vector2Int(record.size, record.size), record.cell,
                                       record.kind, false, false, false)
    end
    castle.buildings[record.uid] = building
    castle.built = true
    City.loaded[record.uid] = nil
    building:AddModelLoadListener(function(hd, ok)
      City.loaded[record.uid] = ok
      if not ok then
        error("the model " .. record.model .. " of building " .. record.uid .. " did not load")
      end
    end)
  end
end

local function Spawn(site)
  local position = Native.Vector3(site.x, 0, site.z)
  local logic = World():SpawnCastle(site.uid, site.level, position, site.own, site.type, nil,
                                    kCityScale, 1, kBlockRadius)
  local castle = { site = site, logic = logic, buildings = {} }
  City.castles[site.uid] = castle
  City.count = City.count + 1
  logic:SetCastleBoxColliderSize(kColliderSize)
  if City.far then
    ShowFar(castle, true)
  else
    SpawnBuildings(castle)
  end
end

local function Hint(text, lasting)
  require("UI/HudPanel").Hint(text, lasting)
end

-- The castle bar of the HUD: moving the own castle once it is tapped, and while it moves.
local function Actions()
  local hud = require("UI/HudPanel")
  local tapped = City.tapped and City.castles[City.tapped]
  if City.placing then
    hud.CastleActions("Place here", "Cancel")
  elseif tapped and tapped.site.own then
    hud.CastleActions("Move castle")
  else
    hud.CastleActions(nil)
  end
end

local function Select(uid, own)
  City.tapped = uid
  if own then
    World():ShowSlelectEffect(uid, kFriendCastle, kFriendRing, 1)
  else
    World():ShowSlelectEffect(uid, kAttackCastle, kAttackRing, 1)
  end
  Actions()
end

local function Unselect()
  if City.tapped then
    City.tapped = nil
    World():CloseSlelectEffect()
    -- The hint described the castle that is no longer tapped.
    require("UI/HudPanel").ClearHint()
  end
  Actions()
end

local function Delete(uid)
  -- The ring hangs under the castle's drawn half, which goes back to its pool.
  if City.tapped == uid then
    Unselect()
  end
  Forget(uid)
  World():DeleteCastle(uid)
end

local function Decode(body)
  local ok, value = pcall(rapidjson.decode, body)
  if not ok or type(value) ~= "table" then
    error("the server sent a castle message that is not JSON: " .. tostring(value))
  end
  return value
end

local function OnViewCastles(answer)
  if not City.enabled then
    return
  end
  City.answers = City.answers + 1
  City.watching = true
  if not InBigWorld() then
    return
  end
  local listed = {}
  for _, site in ipairs(answer.castles or {}) do
    listed[site.uid] = true
    if City.castles[site.uid] == nil then
      Spawn(site)
    end
  end
  local area = answer.area
  for uid, castle in pairs(City.castles) do
    local site = castle.site
    local outside = area and (site.x < area[1] or site.z < area[2] or site.x > area[3] or
                              site.z > area[4])
    if not listed[uid] and outside and not site.own then
      Delete(uid)
    end
  end
end

local function OnUpgrade(answer)
  City.upgraded = answer
  if answer.error then
    City.refused = answer.error
    return
  end
  local castle = City.castles[answer.castle]
  local record = answer.building
  if castle == nil or record == nil then
    return
  end
  for i, known in ipairs(castle.site.buildings) do
    if known.uid == record.uid then
      castle.site.buildings[i] = record
      if i == 1 then
        castle.site.level = record.level
        if City.far then
          ShowFar(castle, true)
        end
      end
    end
  end
  if castle.built then
    City.loaded[record.uid] = nil
    castle.logic:GetCityBuilder():UpdateBuildingLevel(record.uid, record.conf, record.model)
  end
end

-- The castle stands where the server says; a new spot needs its city and its map block anew, so
-- the castle is spawned again there.
local function OnMove(answer)
  City.moved = answer
  local castle = City.castles[answer.castle]
  if castle == nil then
    return
  end
  castle.site.x = answer.x
  castle.site.z = answer.z
  Delete(answer.castle)
  Spawn(castle.site)
  Hint(answer.moved and "Your castle moved" or "That place is not free: your castle stays")
end

-- Shows the castles that the server sends from now on.
function City.Enable(on)
  City.enabled = on
end

-- player: the upgrade button of a building of the own castle.
function City.Upgrade(castleUid, buildingUid)
  City.upgraded = nil
  City.refused = nil
  Send(kUpgradeRequest, castleUid, buildingUid)
end

-- player: starts moving a castle; dragging it then moves it over the ground.
function City.BeginPlace(uid)
  local castle = City.castles[uid]
  if castle == nil then
    return false
  end
  City.placing = uid
  City.placeValid = nil
  City.placeDrags = 0
  -- The arms show their arenas, which the castle's may not overlap.
  Native.ArmManager.Instance:EnterArmyCollisionModel(true)
  castle.logic:PlaceCastle()
  castle.logic:EnableDragEvent(true)
  return true
end

-- Leaves the placing mode: the arms put their arenas away.
local function EndPlacing()
  if City.placing then
    City.placing = nil
    Native.ArmManager.Instance:EnterArmyCollisionModel(false)
  end
end

-- player: the confirm button of the placing mode: the server checks the spot.
function City.FinishPlace()
  local castle = City.placing and City.castles[City.placing]
  EndPlacing()
  if castle == nil then
    return
  end
  local logic = castle.logic
  logic.bPlacing = false
  logic:EnableDragEvent(false)
  local position = logic:GetCurPosition()
  City.moved = nil
  Send(kMoveRequest, castle.site.uid, position.x, position.z)
end

-- player: gives up moving: the castle goes back where the server has it, as it was.
function City.CancelPlace()
  local castle = City.placing and City.castles[City.placing]
  EndPlacing()
  if castle then
    Delete(castle.site.uid)
    Spawn(castle.site)
  end
  Actions()
end

-- player: the castle bar's buttons (1 the first, 2 the second).
function City.CastleAction(which)
  if City.placing then
    if which == 1 then
      City.FinishPlace()
      Hint("Asking for the new place...")
    else
      City.CancelPlace()
      Hint("Your castle stays")
    end
  elseif which == 1 and City.tapped and City.BeginPlace(City.tapped) then
    Hint("Drag your castle to its new place", true)
  end
  Actions()
end

-- player: a mark on the ground; colour as "#rrggbb".
function City.PlaceMark(x, z, colour)
  local uid = kMarkUid + #City.marks + 1
  local mark = World():SpawnMark(uid, 1, Native.Vector2(x, z), 1, false)
  City.marks[#City.marks + 1] = mark
  if colour then
    mark:ChangeColor(colour)
  end
  return uid
end

function City.Find(uid)
  return City.castles[uid]
end

local function Reset()
  City.tapped = nil
  City.loaded = {}
  City.castles = {}
  City.count = 0
  City.far = false
  City.marks = {}
  City.markShown = {}
end

-- The castles went with the world scene that held them: their logic halves are destroyed, or
-- back in a pool for another castle.
local function WorldEnded()
  local uid, castle = next(City.castles)
  if castle == nil then
    return false
  end
  local ok, id = pcall(function() return castle.logic.CastleId end)
  return not ok or id ~= uid
end

function City.Update()
  if not City.watching then
    return
  end
  if WorldEnded() then
    Reset()
  end
  if not InBigWorld() then
    return
  end
  local far = World():GetCurCamerHeight() >= GlobalConfig.GetReplaceModelCameraHeight()
  if far == City.far then
    return
  end
  City.far = far
  for _, castle in pairs(City.castles) do
    ShowFar(castle, far)
  end
end

function City.HandleMsg(id, body)
  if id == kViewCastles then
    OnViewCastles(Decode(body))
  elseif id == kUpgradeAnswer then
    OnUpgrade(Decode(body))
  elseif id == kMoveAnswer then
    OnMove(Decode(body))
  else
    return false
  end
  return true
end

-- Castles that entered or left the view: a list of uids, the entering ones before a 0.
local function OnViewChange(states)
  local entering = true
  for _, uid in ipairs(states or {}) do
    if uid == 0 then
      entering = false
    else
      local castle = City.castles[uid]
      if castle then
        castle.logic:SetCastleVisible(entering)
      end
    end
  end
end

-- Events whose arguments are not all integers arrive as one list.
local function List(args)
  if type(args[1]) == "table" then
    return args[1]
  end
  return args
end

function City.HandleEvent(id, args)
  if id == Event.CASTLEVISIBLE then
    local report = List(args)[1]
    OnViewChange(type(report) == "table" and report.states or nil)
  elseif id == Event.CastleDelFromWorld then
    City.deleted = City.deleted + 1
  elseif id == Event.ClickCastle then
    local own = args[2] == 1 or args[2] == true
    Select(args[3], own)
    require("UI/HudPanel").Hint(own and "Your castle: hold it, then drag to send your troops"
                                or "Another player's castle: drag your troops onto it to attack",
                                true)
  elseif id == Event.ClickTerrain then
    Unselect()
  elseif id == Event.CASTLEOVERLARP then
    City.placeValid = args[2] == 1 or args[2] == true
  elseif id == Event.CastleDrag then
    City.placeDrags = City.placeDrags + 1
  elseif id == Event.CastleStateChange then
    local list = List(args)
    City.markShown[list[1]] = list[3]
  end
end

return City
