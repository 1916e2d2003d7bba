-- The side modes as the sample plays them in the big world: a level map with its treasure chests,
-- the endless land's field of blocks that the player's legions stand on, the door mode's walled
-- court with its path queries, the resource-level overlay, and the card mode's table with the
-- hero who plays his card timeline. The compiled half draws and answers; these scripts decide
-- what stands where and hear the modes' events. The guide's highlight of a control lives here too.
local Event = Native.LuaEventKey
local SideModes = {
  level = { loaded = nil, chests = {}, shown = 0, gone = 0 },
  endless = { blocks = {}, selected = nil, selections = 0 },
  door = { loaded = false },
  card = { touches = {}, timelines = 0, ready = false },
}

local kChestModel = "models/prefabs/level/chest"
local kDoorMap = "models/door/doormap"
local kDoorNav = "Asset/DoorNav"
local kCardTable = "models/card/table"
local kCardMap = "Asset/CardMapData1"
local kHeroModel = "models/hero"
-- The level's chests, by the user data of their empty actors.
local kChests = { ["7001"] = true, ["7002"] = true, ["7003"] = true }
-- Block spacing of the endless land, in world units.
local kBlockSpacing = 5
-- The hero's card timeline: the show skill of his skill players.
local kCardShowSkill = 2
-- The card game's scene type.
local kCardGame = 4

-- The loads' references, kept while their mode stands: a load whose reference is collected never
-- completes.
local references = {}

local function World()
  return Native.BigWorldManager.Instance
end

local function Load(path, done)
  references[#references + 1] = Native.ResManager.Instance:AsyncLoad(path, function(asset)
    if asset == nil then
      error("the side modes are missing " .. path)
    end
    done(asset)
  end)
end

-- The level map ------------------------------------------------------------------------------

function SideModes.LoadLevel(id, offset)
  SideModes.level.loaded = nil
  World():LoadLevel(id, offset, function(loaded)
    SideModes.level.loaded = loaded
  end)
end

function SideModes.UnloadLevel(id)
  World():UnLoadLevel(id)
  SideModes.level.loaded = nil
end

local function ShowChest(userData, position)
  SideModes.level.shown = SideModes.level.shown + 1
  Load(kChestModel, function(asset)
    -- The level may have gone before the chest's model came.
    if SideModes.level.chests[userData] ~= "loading" then
      return
    end
    local chest = asset:Instantiate(nil)
    chest:GetTransform():SetPosition(position)
    chest:GetTransform():SetLocalScale(Native.Vector3(1.6, 1.6, 1.6))
    SideModes.level.chests[userData] = chest
  end)
  SideModes.level.chests[userData] = "loading"
end

local function HideChest(userData)
  local chest = SideModes.level.chests[userData]
  SideModes.level.chests[userData] = nil
  SideModes.level.gone = SideModes.level.gone + 1
  if type(chest) ~= "string" and chest ~= nil then
    chest:Destroy()
  end
end

-- The endless land --------------------------------------------------------------------------

-- A field of `columns` x 2 blocks whose first row is the player's own, south of `corner`.
function SideModes.SpawnEndless(corner, columns)
  local world = World()
  local blocks = {}
  for row = 0, 1 do
    for column = 0, columns - 1 do
      local uid = 100 + row * 10 + column
      local position = Native.Vector3(corner.x + column * kBlockSpacing, 0,
                                      corner.z + row * kBlockSpacing)
      blocks[uid] = world:SpawnEndlessBlock(uid, row * columns + column, position, row == 0)
    end
  end
  SideModes.endless.blocks = blocks
  return blocks
end

-- The endless land is seen through a camera of its own, a copy of the world's camera that the
-- endless mode finds by its name and steers within the field's area of the configuration; the
-- world's camera rests meanwhile, and comes back where it was.
local kEndlessCamera = "editCityCamera"
-- The endless camera starts high, south of the field and looking north and down at its middle,
-- so that the whole field shows; its mode then sets its pitch and lens by its height.
local kEndlessPitch = 60
local kEndlessHeight = 76
local kEndlessBack = 44

function SideModes.EnterEndless()
  if SideModes.endless.camera ~= nil then
    return
  end
  local world = World()
  local original = world:GetCurMainCamera():GetSceneObject()
  local camera = Native.SceneObject.Instantiate(original, nil, true)
  camera:SetName(kEndlessCamera)
  local centre = GlobalConfig.EndlessMapCenter()
  local transform = camera:GetTransform()
  transform:SetPosition(Native.Vector3(centre.x, kEndlessHeight, centre.y - kEndlessBack))
  transform:SetEulerAngles(Native.Vector3(kEndlessPitch, 0, 0))
  SideModes.endless.camera = camera
  world:ChangeEndlessModel(true, true)
end

function SideModes.LeaveEndless()
  local camera = SideModes.endless.camera
  if camera == nil then
    return
  end
  World():ChangeEndlessModel(false, true)
  camera:Destroy()
  SideModes.endless.camera = nil
end

function SideModes.ClearEndless()
  local world = World()
  for uid in pairs(SideModes.endless.blocks) do
    world:DelEndlessBlock(uid)
  end
  SideModes.endless.blocks = {}
  SideModes.endless.selected = nil
end

-- The door mode ------------------------------------------------------------------------------

function SideModes.OpenDoor(x, z)
  local door = Native.DoorGameManager.Instance
  door:Start()
  door:InitDoorGame(x, z, -1)
  SideModes.door.loaded = false
  door:LoadScene(kDoorMap, kDoorNav, function()
    SideModes.door.loaded = true
  end)
end

function SideModes.CloseDoor()
  Native.DoorGameManager.Instance:ExitDoorGame()
  SideModes.door.loaded = false
end

-- The card mode ------------------------------------------------------------------------------

-- The card map names the card stage and holds its camera's stops and the places of both teams;
-- the stage brings its camera, light, table with its card places (the blocks the touches find),
-- the hero and his foe, whose models come from the hero's bundle. The camera takes the map's
-- battle stop and the two stand on their teams' first places.
function SideModes.OpenCard()
  if SideModes.card.stage ~= nil then
    return
  end
  Load(kCardMap, function(mapAsset)
    local map = mapAsset.Value
    SideModes.card.map = map
    Load(map.sceneResName, function(stageAsset)
      local stage = stageAsset:Instantiate(nil)
      SideModes.card.stage = stage
      local root = stage:GetTransform()
      local lens = root:Find("Main Camera")
      lens:SetPosition(map.cameraPos)
      lens:SetEulerAngles(map.cameraAngle)
      lens:GetSceneObject():GetComponent("Camera"):SetFieldOfView(map.cameraFov)
      local hero = root:Find("Hero")
      local foe = root:Find("Foe")
      hero:SetPosition(map.attackPos[1])
      foe:SetPosition(map.defendPos[1])
      hero:LookAt(hero:GetPosition() + map.attackDir)
      foe:LookAt(foe:GetPosition() - map.attackDir)
      Load(kCardTable, function(tableAsset)
        tableAsset:Instantiate(root:Find("Table"))
      end)
      Load(kHeroModel, function(modelAsset)
        modelAsset:Instantiate(foe)
      end)
      Load(kHeroModel, function(modelAsset)
        local model = modelAsset:Instantiate(hero)
        local manager = hero:GetSceneObject():GetComponent("CardModelSkillActionMgr")
        for _, player in ipairs(manager.skillPlayers) do
          player.animation = model:GetComponent("Animation")
        end
        SideModes.card.manager = manager
        SideModes.card.ready = true
      end)
      World():ChangeSceneManager(kCardGame)
    end)
  end)
end

-- The hero plays his card timeline; `slowed` runs it at a quarter speed, darkened.
function SideModes.PlayCard(slowed)
  local manager = SideModes.card.manager
  manager:SetRunSpeed(slowed and 0.25 or 1)
  manager:PlayCardSkill(kCardShowSkill, function()
    SideModes.card.timelines = SideModes.card.timelines + 1
  end, nil, nil)
end

function SideModes.CloseCard()
  if SideModes.card.stage ~= nil then
    SideModes.card.stage:Destroy()
  end
  SideModes.card.stage = nil
  SideModes.card.manager = nil
  SideModes.card.map = nil
  SideModes.card.ready = false
end

-- The guide's highlight ----------------------------------------------------------------------

-- A full-screen panel that dims everything but `widget` and takes every touch but those on it:
-- the guide's mask lets through only the touches on its child "target", placed over the widget.
function SideModes.ShowGuide(widget)
  SideModes.HideGuide()
  local Widgets = require("UI/Widgets")
  local root = require("UI/Root").Get()
  local screen = root:GetTransform():GetRect()
  local rect = widget:GetTransform()
  local area = rect:GetRect()
  local low = rect:TransformPoint(Native.Vector3(area.x, area.y, 0))
  local high = rect:TransformPoint(Native.Vector3(area.x + area.width, area.y + area.height, 0))
  local origin = root:GetTransform():TransformPoint(Native.Vector3(screen.x, screen.y, 0))
  local far = root:GetTransform():TransformPoint(Native.Vector3(screen.x + screen.width,
                                                                screen.y + screen.height, 0))
  local function share(value, from, to)
    return (value - from) / (to - from)
  end
  local x0, x1 = share(low.x, origin.x, far.x), share(high.x, origin.x, far.x)
  local y0, y1 = share(low.y, origin.y, far.y), share(high.y, origin.y, far.y)
  local panel = Widgets.Node(root:GetTransform(), "guide", nil)
  local shade = Native.Color(0.02, 0.03, 0.08, 0.62)
  for _, part in ipairs({ { { 0, 0 }, { x0, 1 } }, { { x1, 0 }, { 1, 1 } },
                          { { x0, 0 }, { x1, y0 } }, { { x0, y1 }, { x1, 1 } } }) do
    Widgets.Image(panel, "shade", shade, { min = part[1], max = part[2] }, "plain")
      :SetRaycastTarget(false)
  end
  local target = Widgets.Node(panel, "target", { min = { x0, y0 }, max = { x1, y1 } })
  local glow = Native.Color(1, 0.82, 0.25, 1)
  for _, bar in ipairs({ { { 0, 0 }, { 1, 0 }, { 12, 6 } }, { { 0, 1 }, { 1, 1 }, { 12, 6 } },
                         { { 0, 0 }, { 0, 1 }, { 6, 12 } }, { { 1, 0 }, { 1, 1 }, { 6, 12 } } }) do
    Widgets.Image(target, "glow", glow, { min = bar[1], max = bar[2], size = bar[3] }, "plain")
      :SetRaycastTarget(false)
  end
  panel:GetSceneObject():AddComponent("GuideMask")
  SideModes.guide = panel:GetSceneObject()
end

function SideModes.HideGuide()
  if SideModes.guide ~= nil then
    SideModes.guide:Destroy()
  end
  SideModes.guide = nil
end

-- Events -------------------------------------------------------------------------------------

function SideModes.HandleEvent(id, args)
  local list = args
  if type(args[1]) == "table" then
    list = args[1]
  end
  if id == Event.EmptyActorSpwan and kChests[list[1]] then
    ShowChest(list[1], list[2])
  elseif id == Event.EmptyActorDelete and kChests[list[1]] then
    HideChest(list[1])
  elseif id == Event.OnSelectEndlessBlockLegion then
    SideModes.endless.selections = SideModes.endless.selections + 1
    SideModes.endless.selected = list[1] and list[2] or nil
  elseif id == Event.CardBeginTouch or id == Event.CardDragingTouch or
         id == Event.CardReleaseTouch then
    local touches = SideModes.card.touches
    touches[#touches + 1] = { id = id, ground = list[1], block = list[2] }
  end
end

return SideModes
