-- Tunables that the client reads by name through GlobalConfig.<function>.
GlobalConfig = {}

local kSeasonCount = 1
local kMaxScriptMemoryMb = 0 -- 0: never collect on the client's asset release

function GlobalConfig.GetSeasonNum()
  return kSeasonCount
end

function GlobalConfig.GetMaxMonoUsedSize()
  return kMaxScriptMemoryMb
end

function GlobalConfig.GetServerAOILayer()
  return { 0, 1, 2 }
end

-- The world map: logic tiles of 4 units, blocks of 30 x 30 tiles, ten blocks a row (the map that
-- velk-mapgen generates has the same geometry).
local kLogicSize = 4
local kBlockSize = 120
local kBlocks = 10
local kSmallWorldSize = 160

function GlobalConfig.GetLogicSize()
  return kLogicSize
end

function GlobalConfig.GetWorldLogicSize()
  local tiles = kBlockSize * kBlocks / kLogicSize
  return { x = tiles, y = tiles }
end

function GlobalConfig.GetMapTileSize()
  return { x = kBlockSize, y = kBlockSize }
end

function GlobalConfig.GetClientMapCellCount()
  return { x = kBlocks, y = kBlocks }
end

function GlobalConfig.GetWorldFogSize()
  return { x = kBlockSize * kBlocks, y = kBlockSize * kBlocks }
end

function GlobalConfig.GetWorldFogLogicSize()
  local tiles = kBlockSize * kBlocks / kLogicSize
  return { x = tiles, y = tiles }
end

function GlobalConfig.GetClientMapBeginPos()
  return { x = 0, y = 0 }
end

function GlobalConfig.GetSmallWorldFogSize(mapId)
  return { x = kSmallWorldSize, y = kSmallWorldSize }
end

function GlobalConfig.GetSmallWorldBeginPos(mapId)
  return { x = 0, y = 0 }
end

function GlobalConfig.GetMapLoadAllByLod()
  return 4
end

function GlobalConfig.GetCastleRadius()
  return 8
end

function GlobalConfig.GetBuildRotation()
  return 0
end

function GlobalConfig.GetMinCameraFov()
  return 30
end

function GlobalConfig.GetMaxCameraFov()
  return 45
end

function GlobalConfig.GetBigWorldCameraMinHeight()
  return 20
end

function GlobalConfig.GetBigWorldCameraMaxHeight()
  return 380
end

function GlobalConfig.GetSmallWorldCameraMinHeight(mapId)
  return 20
end

function GlobalConfig.GetSmallWorldCameraMaxHeight(mapId)
  return 120
end

function GlobalConfig.GetBigWorldMinCameraRotationX()
  return 40
end

function GlobalConfig.GetBigWorldMaxCameraRotationX()
  return 60
end

function GlobalConfig.GetSmallWorldMinCameraRotationX()
  return 40
end

function GlobalConfig.GetSmallWorldMaxCameraRotationX()
  return 55
end

function GlobalConfig.GetEnterCameraHeight()
  return 60
end

function GlobalConfig.GetDefaultCameraHeight()
  return 60
end

-- Away from cities the camera comes no closer than this. The first view (60) stands above it, so
-- that a player can come closer from there as well as climb.
function GlobalConfig.GetOutWorldCityHeight()
  return 45
end

function GlobalConfig.GetBigWorldCityHeight()
  return 30
end

function GlobalConfig.MaxShrinkMagnifySpeed()
  return 4
end

function GlobalConfig.MinShrinkMagnifySpeed()
  return 1
end

function GlobalConfig.StaticShrinkMagnifySpeed()
  return 2
end

function GlobalConfig.CamBottomSpringSpeed()
  return 3
end

function GlobalConfig.GetExploreBuildPriorityTab()
  return {}
end

-- The far land's picture of the whole world, which velk-mapgen paints from the map's ground.
function GlobalConfig.GetWorldBakeTexPath()
  return "world/WorldBake"
end

function GlobalConfig.GetWorldBoundaryResPath()
  return ""
end

function GlobalConfig.WaterBoundarySwitchLod()
  return 3
end

function GlobalConfig.GetBlockMatPath()
  return ""
end

-- The common effects that the scripts show by id ({id, path, duration, loop, bind_point} by id);
-- the sample registers its paths at run time instead.
local kCommonEffects = {}

function GlobalConfig.GetAllEffectConfig()
  return kCommonEffects
end

-- How two sides of a world skill stand to each other, as a fight colour (0 green, 1 red, 2 white,
-- 3 blue): the sample has no alliances, so every skill is an enemy's.
function GetSkillRelation(uid, targetUid)
  return 1
end

-- The world camera's view areas: the preview reaches twice the view, the detail area three times,
-- the area of interest and the preview fire their reports at half a view's move.
local kWorldSize = kBlockSize * kBlocks

function GlobalConfig.GetPreivewScale()
  return 2
end

function GlobalConfig.GetLodScale()
  return 3
end

function GlobalConfig.GetAOIFireScale()
  return 0.5
end

function GlobalConfig.GetPreviewViewFireScale()
  return 0.5
end

function GlobalConfig.GetPreviewMinSize()
  return 10
end

function GlobalConfig.GetAoiMinSize()
  return { x = 10, y = 10 }
end

function GlobalConfig.GetDefShadowScale()
  return 2
end

function GlobalConfig.GetUpdateViewCheckInterval()
  return 0.1
end

function GlobalConfig.GetSmallWorldUpdateViewCheckInterval()
  return 0.1
end

function GlobalConfig.GetZoomInScale()
  return 1
end

function GlobalConfig.GetZoomOutScale()
  return 1
end

function GlobalConfig.GetCameraMoveArea()
  return { x = kWorldSize, y = kWorldSize }
end

function GlobalConfig.GetSmallWorldCameraMoveArea(mapId)
  return { x = 0, y = 0, width = kSmallWorldSize, height = kSmallWorldSize }
end

-- Castles and decorations swap to their far models above these heights.
function GlobalConfig.GetReplaceModelCameraHeight()
  return 200
end

function GlobalConfig.GetSmallWorldReplaceModelCameraHeight()
  return 100
end

function GlobalConfig.GetHideFov(mapId)
  return 5
end

function GlobalConfig.GetCloudPath()
  return "world/cloud"
end

-- Clouds drift under the camera from the middle band up: a few at a time, each fading in and out
-- over its cycle; a climb or dive of 60 units brings a new batch.
local kCloudParams = {
  CloudLod = 2,
  CloudMaxLod = 4,
  ChangeDelay = 14,
  MoveSpeed = 0.05,
  CloudMinDistance = 70,
  CloudMaxDistance = 140,
  ScaleFrom = 1,
  ScaleTo = 1.35,
  CloudTilling = 0.5,
  MaxCloudCount = 6,
  AlphaFrom = 0,
  AlphaTo = 0.85,
  SpwanDelta = 60,
  CloudMaxHeightDistance = 180,
  AlphaUPPoint = 0.3,
  AlphaDownPoint = 0.75,
  ScaleChangePoint = 0.6,
}

function GlobalConfig.GetCloudParam()
  return kCloudParams
end

-- The lighting of day and night (velk-mapgen writes it with the map).
function GlobalConfig.GetEnviromentAssetPath()
  return "world/Environment"
end

-- World sounds: the tile edge of the sound-source grid and the mixer of the war, march and skill
-- sounds (art/make_battle.py), with the groups of the marches and the skills.
local kWorldMixer = "mixer/world"

function GlobalConfig.GetAudioSouceTileSize()
  return 40
end

function GlobalConfig.GetWarMixer()
  return kWorldMixer
end

function GlobalConfig.GetMarchMixer()
  return kWorldMixer
end

function GlobalConfig.GetMarchMixerGroupName()
  return "March"
end

function GlobalConfig.GetSkillMixer()
  return kWorldMixer
end

function GlobalConfig.GetSkillMixerGroupName()
  return "Skill"
end

-- Map decorations: kinds whose preload weight reaches this factor preload ten, others five.
function GlobalConfig.GetPreloadFactor()
  return 0.8
end

-- The height step between a decoration's model levels when they follow the camera's height.
function GlobalConfig.GetLodDistance()
  return 60
end

-- The game's numbered options; the sample keeps the defaults except the heights between which a
-- tap selects troops quickly.
local kIntListOptions = { fast_select_lod = { 60, 200 } }

-- The object every world sound plays from (art/make_battle.py).
function GetDefineAudioPath()
  return "models/prefabs/worldsound"
end

-- Footprints: soldiers on foot and riders leave one kind of print (track type 1), every 0.4 s of
-- their walk, which fades over 3 s.
local kHumanTrack = 1
local kFlyingSoldier = 14

function GlobalConfig.GetTrackTypeBySoldierType(soldierType)
  if soldierType == kFlyingSoldier then
    return 0
  end
  return kHumanTrack
end

function GlobalConfig.GetTrackSwapnDelay(soldierType)
  return 0.4
end

function GlobalConfig.GetTrackResPath(trackType)
  return "models/prefabs/footprint"
end

function GlobalConfig.GetTrackScale(trackType)
  return 0.5
end

function GlobalConfig.GetTrackDelay(trackType)
  return 3
end

function GetIntGlobalOption(name)
  return 0
end

function GetIntListGlobalOption(name)
  return kIntListOptions[name] or {}
end

-- The soldier models by role id: the bundles that velk-content bakes from the sample's soldiers.
local kRolePaths = { [11] = "soldiers/footman", [12] = "soldiers/archer", [13] = "soldiers/rider",
                     [14] = "soldiers/hero" }

function GlobalConfig.GetRoleResPath(id)
  return { path = kRolePaths[id] or kRolePaths[11] }
end

-- The post-processing profile to load for a volume under the named pipeline; empty keeps the
-- volume's own. The world camera's volume carries its profile (a neutral colour adjustment that
-- the weather and the scripts turn) with it.
function GlobalConfig.GetVolumeProfilePath(pipelineName)
  return ""
end

-- The builder's out-area square of the new-player guide: its corner cell on the city building
-- grid (55 cells a row) and its edge in cells.
function GlobalConfig.GetBuilderOutAreaIndex()
  return 112
end

function GlobalConfig.GetBuilderOutAreaSize()
  return 3
end

-- The home island: its ground material and the two pieces of its border, the grass tuft and the
-- grass data textures of its three detail levels (bundles that art/make_home.py writes).
function GlobalConfig.GetHomeTerrainMaterialPath()
  return "home/ground"
end

function GlobalConfig.GetTileFramePath1()
  return "home/tileframe1"
end

function GlobalConfig.GetTileFramePath2()
  return "home/tileframe2"
end

function GlobalConfig.GetGrassPrefabPath()
  return "home/grass"
end

function GlobalConfig.GetGrassDataTextPathLod0()
  return "home/grassdata0"
end

function GlobalConfig.GetGrassDataTextPathLod1()
  return "home/grassdata1"
end

function GlobalConfig.GetGrassDataTextPathLod2()
  return "home/grassdata2"
end

-- The home camera may look over the island and a little of the sea round it (a corner and a
-- size on the ground), with its field of view and pitch from low to high and its height ranges.
function GlobalConfig.GetHomeViewArea()
  return { { x = -6, y = -12 }, { x = 36, y = 42 } }
end

function GlobalConfig.GetHomeCameraFov()
  return { x = 10, y = 40, z = 34, w = 42 }
end

function GlobalConfig.GetHomeRotationPlayerMode()
  return { { x = 10, y = 40 }, { x = 30, y = 55 } }
end

function GlobalConfig.GetHomeRotationGlocalModel()
  return { { x = 10, y = 45 }, { x = 40, y = 60 } }
end

function GlobalConfig.GetHomeHeightAreaGlobal()
  return { x = 12, y = 60 }
end

function GlobalConfig.GetHomeHeightAreaPlayer()
  return { x = 12, y = 60 }
end

-- The resource-level overlay: it spans the whole world map, marks the high-level resource area
-- in its middle, and shows while the camera is no higher than detail level 3.
function GlobalConfig.GetResLvScale()
  return kBlockSize * kBlocks
end

function GlobalConfig.GetHighTowerArea()
  local side = kBlockSize * 2
  local corner = (kBlockSize * kBlocks - side) / 2
  return { x = corner, y = corner, width = side, height = side }
end

function GlobalConfig.GetShowResLvLod()
  return 3
end

-- The extent of a level map on x and z.
function GlobalConfig.LevelMapWorldSize()
  return { x = 64, y = 64 }
end

-- The endless land's field lies on the meadow by the lake south of the capital, its middle here:
-- its camera keeps its view within a square of 60 units about it, less a rim of 10, from 20 to
-- 80 units up.
function GlobalConfig.EndlessMapCenter()
  return { x = 623.5, y = 564.5 }
end

function GlobalConfig.EndlessMapWorldSize()
  return { x = 60, y = 60 }
end

function GlobalConfig.EndlessMapWorldBound()
  return { x = 10, y = 10 }
end

function GlobalConfig.GetEndlessHeightArea()
  return { x = 20, y = 80 }
end

return GlobalConfig
