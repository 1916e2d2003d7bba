---@meta
-- What the game's scripts give the client: the entry table that the module `main` returns, the
-- global functions and tables that the client calls by name, and the names it asks `GetLuaValue`
-- for. The client reads each answer as the result type given here: a table where a record is
-- asked for is read by field name, and an answer of another form is logged and read as none.
-- Declare a function here as the scripts define it, and an editor checks the two against each
-- other. Each table may hold more than the client reads. The numbered events that reach
-- `HandleEvent` are in events.lua.

--- The table that the module `main` returns. The client binds these of its functions when the
--- scripts start and clears them when they end; a function left out is simply not called.
---@class EntryTable
---@field [string] any what else the scripts keep in it
local EntryTable = {}

--- Once the scripts are loaded.
function EntryTable.Start() end

--- Before the scripts end: on quit, on the return to the login and before a content update.
---@param hotUpdate boolean true when the scripts restart for a content update
function EntryTable.End(hotUpdate) end

--- Every frame, with the unscaled frame time: it runs on while the game's time scale is 0.
---@param deltaTime number seconds
function EntryTable.Update(deltaTime) end

--- The text of a language key.
---@param key string
---@return string
function EntryTable.GetLanguage(key) end

--- The player's language, as a code ("en", "th", "zh_CN").
---@return string
function EntryTable.GetGameLanguage() end

--- One message of the game server, in the order of arrival.
---@param id integer the message's number, 0 to 65535
---@param body string its bytes; empty for a message without a body
function EntryTable.HandleMsg(id, body) end

--- A numbered event of the client (`Native.LuaEventKey`). Integers and floats come as arguments
--- of their own; a list of strings, of values or bytes comes as one argument. events.lua gives
--- each number's arguments (`ScriptEvent`).
---@param id integer
---@param ... any
function EntryTable.HandleEvent(id, ...) end

--- A value that compiled code asks for by name (`LuaValueName`). One function answers every
--- typed getter of the client; it reads the answer as an integer, a boolean, a number, a string,
--- a `Vector2`, a `Vector3`, a `Vector2Int` or a `Rect`, as the name's declaration below says.
---@param name LuaValueName|string
---@param args any[] the getter's arguments, as a list with its count in `n`
---@return any
function EntryTable.GetLuaValue(name, args) end

--- The names the client asks `GetLuaValue` for; the typed getter decides what it reads back.
---@alias LuaValueName
---| "CheckNewGuideFinish"
---| "CheckPlayerPrefsAuto"
---| "FsmSystem.GetCurStateName"
---| "GetDefineAudioPath"
---| "GetGuideCameraViewAreaMax"
---| "GetGuideCameraViewAreaMin"
---| "GetIntGlobalOption"
---| "GetPlayerPos"
---| "GlobalConfig.EndlessMapCenter"
---| "GlobalConfig.EndlessMapWorldBound"
---| "GlobalConfig.EndlessMapWorldSize"
---| "GlobalConfig.GetAOIFireScale"
---| "GlobalConfig.GetAnalysisAverageFPSDelay"
---| "GlobalConfig.GetAoiMinSize"
---| "GlobalConfig.GetAudioSouceTileSize"
---| "GlobalConfig.GetBigWorldCameraMaxHeight"
---| "GlobalConfig.GetBigWorldCameraMinHeight"
---| "GlobalConfig.GetBigWorldCityHeight"
---| "GlobalConfig.GetBlockMatPath"
---| "GlobalConfig.GetBuilderOutAreaIndex"
---| "GlobalConfig.GetBuilderOutAreaSize"
---| "GlobalConfig.GetCameraMoveArea"
---| "GlobalConfig.GetCloudPath"
---| "GlobalConfig.GetDefShadowScale"
---| "GlobalConfig.GetDefaultCameraHeight"
---| "GlobalConfig.GetEndlessHeightArea"
---| "GlobalConfig.GetEnviromentAssetPath"
---| "GlobalConfig.GetGrassDataTextPathLod0"
---| "GlobalConfig.GetGrassDataTextPathLod1"
---| "GlobalConfig.GetGrassDataTextPathLod2"
---| "GlobalConfig.GetGrassPrefabPath"
---| "GlobalConfig.GetHideFov"
---| "GlobalConfig.GetHighTowerArea"
---| "GlobalConfig.GetHomeHeightAreaGlobal"
---| "GlobalConfig.GetHomeHeightAreaPlayer"
---| "GlobalConfig.GetHomeTerrainMaterialPath"
---| "GlobalConfig.GetLodDistance"
---| "GlobalConfig.GetLodScale"
---| "GlobalConfig.GetMarchMixer"
---| "GlobalConfig.GetMarchMixerGroupName"
---| "GlobalConfig.GetMaxMonoUsedSize"
---| "GlobalConfig.GetPreivewScale"
---| "GlobalConfig.GetPreloadFactor"
---| "GlobalConfig.GetPreviewMinSize"
---| "GlobalConfig.GetPreviewViewFireScale"
---| "GlobalConfig.GetPvpCameraHeightArea"
---| "GlobalConfig.GetReplaceModelCameraHeight"
---| "GlobalConfig.GetResLvScale"
---| "GlobalConfig.GetSeasonNum"
---| "GlobalConfig.GetShowResLvLod"
---| "GlobalConfig.GetSkillMixer"
---| "GlobalConfig.GetSkillMixerGroupName"
---| "GlobalConfig.GetSmallWorldCameraMaxHeight"
---| "GlobalConfig.GetSmallWorldCameraMinHeight"
---| "GlobalConfig.GetSmallWorldCameraMoveArea"
---| "GlobalConfig.GetSmallWorldReplaceModelCameraHeight"
---| "GlobalConfig.GetSmallWorldUpdateViewCheckInterval"
---| "GlobalConfig.GetTileFramePath1"
---| "GlobalConfig.GetTileFramePath2"
---| "GlobalConfig.GetUpdateViewCheckInterval"
---| "GlobalConfig.GetVolumeProfilePath"
---| "GlobalConfig.GetWarMixer"
---| "GlobalConfig.GetWorldBakeTexPath"
---| "GlobalConfig.GetWorldBoundaryResPath"
---| "GlobalConfig.GetZoomInScale"
---| "GlobalConfig.GetZoomOutScale"
---| "GlobalConfig.IsParticleBatchAvailable"
---| "GlobalConfig.LevelMapWorldBound"
---| "GlobalConfig.LevelMapWorldSize"
---| "GlobalConfig.WaterBoundarySwitchLod"
---| "QualityConfig.GetSpwanCountEveryFrame"
---| "ShootMazeData.GetInitialAbsorbItemRange"
---| "ShootPlayerData.CheckCurFirstEnter"

--- The game's tunables, called by name and through `GetLuaValue`.
---@class GlobalConfig
---@field [string] any what else the scripts keep in it
GlobalConfig = {}

--- Spring speed of the world camera at its lowest height.
---@return number
function GlobalConfig.CamBottomSpringSpeed() end

--- Centre of the endless land, in world units.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.EndlessMapCenter() end

--- How far the endless land's camera may move from the centre.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.EndlessMapWorldBound() end

--- Size of the endless land.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.EndlessMapWorldSize() end

--- Scale of the area of interest that shows fights.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetAOIFireScale() end

--- The world's battle effects by id, with their pool sizes.
---@return table<integer, table>
function GlobalConfig.GetAllEffectConfig() end

--- Seconds over which the frame-rate check averages before it reports.
--- Asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetAnalysisAverageFPSDelay() end

--- Smallest area of interest.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.GetAoiMinSize() end

--- Side of the tile that groups world sound sources.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetAudioSouceTileSize() end

--- Highest camera of the big world.
--- Called by name, and also asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetBigWorldCameraMaxHeight() end

--- Lowest camera of the big world.
--- Called by name, and also asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetBigWorldCameraMinHeight() end

--- Camera height below which the big world shows cities.
--- Called by name, and also asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetBigWorldCityHeight() end

--- Camera pitch at the highest camera of the big world, in degrees.
---@return number
function GlobalConfig.GetBigWorldMaxCameraRotationX() end

--- Camera pitch at the lowest camera of the big world, in degrees.
---@return number
function GlobalConfig.GetBigWorldMinCameraRotationX() end

--- Material of the map blocks' terrain.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetBlockMatPath() end

--- Yaw of city buildings, in degrees.
---@return number
function GlobalConfig.GetBuildRotation() end

--- Guide: index of the area outside the builder's reach.
--- Asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetBuilderOutAreaIndex() end

--- Guide: size of that area.
--- Asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetBuilderOutAreaSize() end

--- How far the camera of the current mode may move.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.GetCameraMoveArea() end

--- Radius of a castle.
---@return number
function GlobalConfig.GetCastleRadius() end

--- Half the side of the area in which a castle of that type is shown. Read from the GlobalConfig table when the castles start.
---@param castleType integer
---@return number
function GlobalConfig.GetCastleViewHalfSize(castleType) end

--- Where the big world's map begins.
---@return Vector2
function GlobalConfig.GetClientMapBeginPos() end

--- Cells of the big world's map.
---@return Vector2
function GlobalConfig.GetClientMapCellCount() end

--- The clouds' settings.
---@return CloudParams
function GlobalConfig.GetCloudParam() end

--- Resource path of the clouds.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetCloudPath() end

--- Default scale of the shadow area.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetDefShadowScale() end

--- Camera height of the world when it is entered.
--- Called by name, and also asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetDefaultCameraHeight() end

--- Lowest and highest camera of the endless land.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.GetEndlessHeightArea() end

--- Camera height when a city is entered.
---@return number
function GlobalConfig.GetEnterCameraHeight() end

--- Resource path of the day and night settings.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetEnviromentAssetPath() end

--- Load priority of each explored building kind.
---@return table<integer, integer>
function GlobalConfig.GetExploreBuildPriorityTab() end

--- Home grass data, detail level 0.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetGrassDataTextPathLod0() end

--- Home grass data, detail level 1.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetGrassDataTextPathLod1() end

--- Home grass data, detail level 2.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetGrassDataTextPathLod2() end

--- Resource path of the home grass.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetGrassPrefabPath() end

--- Field of view above which map marks hide.
--- Asked through `GetLuaValue`.
---@param mapId integer
---@return number
function GlobalConfig.GetHideFov(mapId) end

--- Area of the home in which the resource levels show at high detail.
--- Asked through `GetLuaValue`.
---@return Rect
function GlobalConfig.GetHighTowerArea() end

--- The home camera's fields of view.
---@return Vector4
function GlobalConfig.GetHomeCameraFov() end

--- Lowest and highest home camera seen from above.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.GetHomeHeightAreaGlobal() end

--- Lowest and highest home camera that follows the player.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.GetHomeHeightAreaPlayer() end

--- Home camera rotations seen from above.
---@return Vector3[]
function GlobalConfig.GetHomeRotationGlocalModel() end

--- Home camera rotations that follow the player.
---@return Vector3[]
function GlobalConfig.GetHomeRotationPlayerMode() end

--- Material of the home's ground.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetHomeTerrainMaterialPath() end

--- Corners of the area the home camera may show.
---@return Vector2[]
function GlobalConfig.GetHomeViewArea() end

--- Camera distance between two detail levels.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetLodDistance() end

--- Scale of the detail levels' heights.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetLodScale() end

--- Side of a logic cell of the world, in map units.
---@return integer
function GlobalConfig.GetLogicSize() end

--- Detail level up to which every map block loads.
---@return integer
function GlobalConfig.GetMapLoadAllByLod() end

--- Size of a map tile.
---@return Vector2
function GlobalConfig.GetMapTileSize() end

--- Mixer of marching sounds.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetMarchMixer() end

--- Mixer group of marching sounds.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetMarchMixerGroupName() end

--- Widest field of view of the world camera.
---@return number
function GlobalConfig.GetMaxCameraFov() end

--- Script memory in megabytes above which the client unloads unused assets and collects garbage.
--- Asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetMaxMonoUsedSize() end

--- Narrowest field of view of the world camera.
---@return number
function GlobalConfig.GetMinCameraFov() end

--- Camera height at which a city is left for the world.
---@return number
function GlobalConfig.GetOutWorldCityHeight() end

--- Scale of the preview area.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetPreivewScale() end

--- Weight from which map decorations are preloaded in full.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetPreloadFactor() end

--- Smallest preview area.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetPreviewMinSize() end

--- Scale of the preview area that shows fights.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetPreviewViewFireScale() end

--- Lowest and highest camera of the arena.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.GetPvpCameraHeightArea() end

--- Camera height from which the big world shows stand-in models.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetReplaceModelCameraHeight() end

--- Scale of the home's resource level labels.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetResLvScale() end

--- Number of seasons of the world map.
--- Called by name, and also asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetSeasonNum() end

--- Detail level from which the home shows resource levels.
--- Asked through `GetLuaValue`.
---@return integer
function GlobalConfig.GetShowResLvLod() end

--- Mixer of skill sounds.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetSkillMixer() end

--- Mixer group of skill sounds.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetSkillMixerGroupName() end

--- Where the small world's map begins.
---@param mapId integer
---@return Vector2
function GlobalConfig.GetSmallWorldBeginPos(mapId) end

--- Highest camera of a small world.
--- Called by name, and also asked through `GetLuaValue`.
---@param mapId integer
---@return number
function GlobalConfig.GetSmallWorldCameraMaxHeight(mapId) end

--- Lowest camera of a small world.
--- Called by name, and also asked through `GetLuaValue`.
---@param mapId integer
---@return number
function GlobalConfig.GetSmallWorldCameraMinHeight(mapId) end

--- Area in which the camera of a small world may move.
--- Asked through `GetLuaValue`.
---@param mapId integer
---@return Rect
function GlobalConfig.GetSmallWorldCameraMoveArea(mapId) end

--- Size of a small world's fog.
---@param mapId integer
---@return Vector2
function GlobalConfig.GetSmallWorldFogSize(mapId) end

--- Texture scale of a small world's fog.
---@param mapId integer
---@return number
function GlobalConfig.GetSmallWorldFogUVScale(mapId) end

--- Camera pitch at the highest camera of a small world, in degrees.
---@return number
function GlobalConfig.GetSmallWorldMaxCameraRotationX() end

--- Camera pitch at the lowest camera of a small world, in degrees.
---@return number
function GlobalConfig.GetSmallWorldMinCameraRotationX() end

--- Camera height from which a small world shows stand-in models.
--- Asked through `GetLuaValue`.
---@param mapId integer
---@return number
function GlobalConfig.GetSmallWorldReplaceModelCameraHeight(mapId) end

--- Seconds between two checks of a small world's view.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetSmallWorldUpdateViewCheckInterval() end

--- Camera heights that bound the layers of the server's area of interest.
---@return integer[]
function GlobalConfig.GetServerAOILayer() end

--- Home tile frame: corners.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetTileFramePath1() end

--- Home tile frame: half edges.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetTileFramePath2() end

--- Seconds a footprint of that kind takes to fade.
---@param trackType integer
---@return number
function GlobalConfig.GetTrackDelay(trackType) end

--- Resource path of the footprints of that kind.
---@param trackType integer
---@return string
function GlobalConfig.GetTrackResPath(trackType) end

--- Scale of the footprints of that kind.
---@param trackType integer
---@return number
function GlobalConfig.GetTrackScale(trackType) end

--- Seconds between two footprints of a soldier kind.
---@param soldierType integer
---@return number
function GlobalConfig.GetTrackSwapnDelay(soldierType) end

--- The kind of footprint a soldier kind leaves.
---@param soldierType integer
---@return integer
function GlobalConfig.GetTrackTypeBySoldierType(soldierType) end

--- Seconds between two checks of the big world's view.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetUpdateViewCheckInterval() end

--- Post-processing profile of a render pipeline.
--- Asked through `GetLuaValue`.
---@param pipelineName string
---@return string
function GlobalConfig.GetVolumeProfilePath(pipelineName) end

--- Mixer of battle sounds.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetWarMixer() end

--- Baked texture of the whole world.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetWorldBakeTexPath() end

--- Resource path of the world's boundary.
--- Asked through `GetLuaValue`.
---@return string
function GlobalConfig.GetWorldBoundaryResPath() end

--- Size of the war fog in logic cells.
---@return Vector2
function GlobalConfig.GetWorldFogLogicSize() end

--- Size of the war fog.
---@return Vector2
function GlobalConfig.GetWorldFogSize() end

--- Size of the world in logic cells.
---@return Vector2
function GlobalConfig.GetWorldLogicSize() end

--- Zoom step towards the ground.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetZoomInScale() end

--- Zoom step away from the ground.
--- Asked through `GetLuaValue`.
---@return number
function GlobalConfig.GetZoomOutScale() end

--- Whether world particles are drawn in batches.
--- Asked through `GetLuaValue`.
---@return boolean
function GlobalConfig.IsParticleBatchAvailable() end

--- Whether footprints of that kind are drawn. Read from the GlobalConfig table when the footprints start.
---@param trackType integer
---@return boolean
function GlobalConfig.IsTrackAvailable(trackType) end

--- How far the level map's camera may move.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.LevelMapWorldBound() end

--- Size of the level map.
--- Asked through `GetLuaValue`.
---@return Vector2
function GlobalConfig.LevelMapWorldSize() end

--- Fastest zoom of the world camera.
---@return number
function GlobalConfig.MaxShrinkMagnifySpeed() end

--- Slowest zoom of the world camera.
---@return number
function GlobalConfig.MinShrinkMagnifySpeed() end

--- Effects of each soldier kind.
---@return table<integer, table>
function GlobalConfig.SoldierTypeEffect() end

--- Zoom speed of the world camera without inertia.
---@return number
function GlobalConfig.StaticShrinkMagnifySpeed() end

--- Detail level at which the water boundary switches.
--- Asked through `GetLuaValue`.
---@return integer
function GlobalConfig.WaterBoundarySwitchLod() end

--- Settings per quality level; the client also reads its entry `ShootSceneShaderLod` (integer).
---@class QualityConfig
---@field [string] any what else the scripts keep in it
---@field ShootSceneShaderLod? integer shader level of the shooting scenes
QualityConfig = {}

--- Told which renderers of a detail level stop receiving shadows.
---@param shadowOp integer
---@param lodId integer
function QualityConfig.DisableReceiveShadow(shadowOp, lodId) end

--- Most battle effects at a quality level.
---@param level integer
---@return integer
function QualityConfig.GetEffectCountByLevel(level) end

--- Frame rate below which a device of that grade counts as overloaded.
---@param deviceLevel integer
---@return number
function QualityConfig.GetGameFpsOverloadValue(deviceLevel) end

--- Most soldiers of one role shown at once. Read from the QualityConfig table.
---@param roleId integer
---@return integer
function QualityConfig.GetSordierMaxCount(roleId) end

--- Idle soldier bodies kept per kind. Read from the QualityConfig table.
---@return integer[]
function QualityConfig.GetSoldierRecoverMaxCount() end

--- Objects instantiated per frame.
--- Asked through `GetLuaValue`.
---@return integer
function QualityConfig.GetSpwanCountEveryFrame() end

--- Texture streaming settings: budget and levels.
---@return integer[]
function QualityConfig.GetTextureStreamingSetting() end

--- Battle effects started per second at a quality level.
---@param level integer
---@return number
function QualityConfig.GetWorldEffectTotalFreq(level) end

--- The quality level became high.
function QualityConfig.SetHighLevel() end

--- The quality level became low.
function QualityConfig.SetLowLevel() end

--- The quality level became normal.
function QualityConfig.SetNormalLevel() end

--- The quality level became the highest.
function QualityConfig.SetUltimateLevel() end

--- The troops switched to or from their simple drawing.
---@param simple boolean
function QualityConfig.SimpleModeConfig(simple) end

--- The scripts' screen states.
---@class FsmSystem
---@field [string] any what else the scripts keep in it
FsmSystem = {}

--- Name of the scripts' current screen state ("FsmLoading" while loading).
--- Asked through `GetLuaValue`.
---@return string
function FsmSystem.GetCurStateName() end

--- The global table `Game`, whose functions the client calls by name; the sample makes its entry
--- table this global.
---@class Game : EntryTable
---@field [string] any what else the scripts keep in it
Game = {}

--- The client's start-up reached the login (1) or the game (2).
---@param state integer
function Game.ChangeFsmState(state) end

--- Leave the game for the login, after a switch of account or a script bundle that would not load; a result other than nil means the scripts took over the return to the login.
---@param reLogin boolean
---@return any
function Game.LeaveGame(reLogin) end

--- The login is reached: settle the player's language.
function Game.SetLanguageType() end

--- Constants of the game.
---@class GameConstant
---@field [string] any what else the scripts keep in it
GameConstant = {}

--- The server of an account, for the connection's header.
---@param account integer
---@return integer
function GameConstant.GetServerID(account) end

--- Told of the connection's state.
---@class NetSystem
---@field [string] any what else the scripts keep in it
NetSystem = {}

--- The network's reachability changed: 0 none, 1 mobile data, 2 local network.
---@param reachability integer
function NetSystem.OnNoticeNetReachChange(reachability) end

--- The game server connection changed state (`ENetworkState`).
---@param state integer
function NetSystem.OnNoticeNetState(state) end

--- The shooting game's reports.
---@class ShootData
---@field [string] any what else the scripts keep in it
ShootData = {}

--- A shooting level's map event reached a node; seconds of level time.
---@param levelId integer
---@param eventId integer
---@param nodeId integer
---@param seconds integer
function ShootData.DceShootClientReportLog(levelId, eventId, nodeId, seconds) end

--- The maze run's data.
---@class ShootMazeData
---@field [string] any what else the scripts keep in it
ShootMazeData = {}

--- Range within which a maze hero picks items up.
--- Asked through `GetLuaValue`.
---@return number
function ShootMazeData.GetInitialAbsorbItemRange() end

--- The player's shooting progress.
---@class ShootPlayerData
---@field [string] any what else the scripts keep in it
ShootPlayerData = {}

--- Whether the player enters the current shooting level for the first time.
--- Asked through `GetLuaValue`.
---@return boolean
function ShootPlayerData.CheckCurFirstEnter() end

--- The scripts' screens.
---@class UIManager
---@field [string] any what else the scripts keep in it
UIManager = {}

--- Whether a panel's blurred background may be kept; false captures it afresh.
---@param panelName string
---@return boolean
function UIManager.IsPanelNeedCacheCapture(panelName) end

--- The numbers of the roguelike upgrades, one function per upgrade.
---@class ShootRogueBuffConfig
---@field [string] any what else the scripts keep in it
ShootRogueBuffConfig = {}

--- The numbers of roguelike upgrade 300101 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300101Config(level) end

--- The numbers of roguelike upgrade 300201 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300201Config(level) end

--- The numbers of roguelike upgrade 300301 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300301Config(level) end

--- The numbers of roguelike upgrade 300401 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300401Config(level) end

--- The numbers of roguelike upgrade 300501 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300501Config(level) end

--- The numbers of roguelike upgrade 300601 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300601Config(level) end

--- The numbers of roguelike upgrade 300701 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300701Config(level) end

--- The numbers of roguelike upgrade 300801 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300801Config(level) end

--- The numbers of roguelike upgrade 300901 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff300901Config(level) end

--- The numbers of roguelike upgrade 301101 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301101Config(level) end

--- The numbers of roguelike upgrade 301201 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301201Config(level) end

--- The numbers of roguelike upgrade 301301 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301301Config(level) end

--- The numbers of roguelike upgrade 301401 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301401Config(level) end

--- The numbers of roguelike upgrade 301501 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301501Config(level) end

--- The numbers of roguelike upgrade 301601 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301601Config(level) end

--- The numbers of roguelike upgrade 301701 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301701Config(level) end

--- The numbers of roguelike upgrade 301801 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301801Config(level) end

--- The numbers of roguelike upgrade 301901 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff301901Config(level) end

--- The numbers of roguelike upgrade 302001 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302001Config(level) end

--- The numbers of roguelike upgrade 302101 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302101Config(level) end

--- The numbers of roguelike upgrade 302201 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302201Config(level) end

--- The numbers of roguelike upgrade 302301 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302301Config(level) end

--- The numbers of roguelike upgrade 302401 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302401Config(level) end

--- The numbers of roguelike upgrade 302501 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302501Config(level) end

--- The numbers of roguelike upgrade 302601 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302601Config(level) end

--- The numbers of roguelike upgrade 302701 at a level, read by position.
---@param level integer
---@return number[]
function ShootRogueBuffConfig.GetShootRoguelikeBuff302701Config(level) end

--- The health bar of a shooting character.
---@param chaId integer
---@return SceneObject|nil
function CShapeGetHpTrs(chaId) end

--- Scales of troop models by detail level.
---@return number[]
function CaculateArmScale() end

--- The doodle pad finished a wish.
function CallLuaWishing() end

--- Whether a shooting dialogue shows, which holds the AI back. Optional.
---@return boolean
function CheckIsShowDialog() end

--- Whether a castle may be placed there.
---@param position Vector3
---@param size number
---@return boolean
function CheckIsVaildArean(position, size) end

--- Whether the new player guide is finished.
--- Asked through `GetLuaValue`.
---@return boolean
function CheckNewGuideFinish() end

--- Whether the player left automatic battle on.
--- Asked through `GetLuaValue`.
---@return boolean
function CheckPlayerPrefsAuto() end

--- Special drops of a maze level.
---@return Velk.ShootingGame.DropInfo[][]|nil
function CheckSpecialDrop() end

--- Take the confusion notice away.
function CloseBuffConfusion() end

--- The damage formula: the amount of one hit or heal.
---@param damage Velk.ShootingGame.DamageInfo
---@param asHeal boolean
---@return integer
function DamageValue(damage, asHeal) end

--- Detail levels at which troop formations change.
---@return number[]
function FormationLodLevel() end

--- Detail levels at which troop models change.
---@return number[]
function GetArmLodChangeLevel() end

--- Resource path of the stand-in troop model.
---@return string
function GetArmLodChangeModel() end

--- Time a troop's turn hides its soldiers.
---@return number
function GetArmTurnHildTime() end

--- Time a troop's turn shows its soldiers again.
---@return number
function GetArmTurnShowTime() end

--- Reach of a fight's attacker.
---@param uid integer
---@return number
function GetAttackSize(uid) end

--- An attribute set of the shooting game.
---@param propId integer
---@return Velk.ShootingGame.PropertyInfo|nil
function GetAttrCSharpInfo(propId) end

--- Longest pause between two monster roars, in seconds.
---@return number
function GetAudioRoarIntervalMax() end

--- Shortest pause between two monster roars, in seconds.
---@return number
function GetAudioRoarIntervalMin() end

--- A buff of the shooting game.
---@param buffId integer
---@return Velk.ShootingGame.BuffInfo|nil
function GetBuffCSharpInfo(buffId) end

--- The collision of a castle: its size in cells and its resource path.
---@param castleType integer
---@param tabId integer
---@return {[1]: integer, [2]: string}|nil
function GetCityLocationCollision(castleType, tabId) end

--- Resource path of the world's sound sources.
--- Asked through `GetLuaValue`.
---@return string
function GetDefineAudioPath() end

--- A drop list of the shooting game.
---@param dropId integer
---@return Velk.ShootingGame.DropInfo[]|nil
function GetDropCSharpInfo(dropId) end

--- An effect of the shooting game.
---@param effectId integer
---@return Velk.ShootingGame.EffectInfo|nil
function GetEffectCSharpInfo(effectId) end

--- Guide: upper corner of the camera's area.
--- Asked through `GetLuaValue`.
---@return Vector2
function GetGuideCameraViewAreaMax() end

--- Guide: lower corner of the camera's area.
--- Asked through `GetLuaValue`.
---@return Vector2
function GetGuideCameraViewAreaMin() end

--- HUD scale by camera height band.
---@return {camera_low: integer, camera_high: integer, scale_init: number, scale_end: number}[]
function GetHeightScale() end

--- A numbered global option ("lod_city_switch").
--- Asked through `GetLuaValue`.
---@param name string
---@return number
function GetIntGlobalOption(name) end

--- A global option that is a list of integers.
---@param name string
---@return integer[]
function GetIntListGlobalOption(name) end

--- A building or home model's record.
---@param modelId integer
---@return ModelConfInfo|nil
function GetModelCSharpInfo(modelId) end

--- Arena rows of castle placing, by castle type.
---@return table<integer, integer[]>
function GetPlaceCastleArenaConfig() end

--- Arena rows of monster placing.
---@return table<integer, integer[]>
function GetPlaceMonsterArenaConfig() end

--- Where the player's city stands.
--- Asked through `GetLuaValue`.
---@return Vector2
function GetPlayerPos() end

--- The roguelike levels of the shooting game.
---@return Velk.ShootingGame.RoguelikeLevel[]
function GetRoguelikeNewLevelCSharpInfo() end

--- A shooting character's configuration, with its model path.
---@param chaId integer
---@return Velk.ShootingGame.CharacterInfo|nil
function GetRoleBaseHeroCSharpInfo(chaId) end

--- Most live instances of one shooting effect.
---@return integer
function GetShootEachEffectMaxCount() end

--- An item of the shooting game.
---@param itemId integer
---@return Velk.ShootingGame.ShootItem|nil
function GetShootItemCSharpInfo(itemId) end

--- Maze buffs offered at once (2 or 3 is asked).
---@param kind integer
---@return integer
function GetShootMazeBuffCount(kind) end

--- A skill of the shooting game.
---@param skillId integer
---@return Velk.ShootingGame.SkillInfo|nil
function GetSkillCSharpInfo(skillId) end

--- How a world skill's caster and target stand to each other.
---@param casterUid integer
---@param targetUid integer
---@return integer
function GetSkillRelation(casterUid, targetUid) end

--- Whether the current stage was passed before.
---@return boolean
function GetStageIsPass() end

--- A task of the shooting game.
---@param taskId integer
---@return Velk.ShootingGame.ShootTaskInfo
function GetTaskCSharpInfo(taskId) end

--- A weapon of the shooting game.
---@param weaponId integer
---@return Velk.ShootingGame.WeaponInfo|nil
function GetWeaponCSharpInfo(weaponId) end

--- Move the shooting dialogue on. Optional.
function GotoNextDialog() end

--- Whether a troop or castle may be dragged.
---@param uid integer
---@param isArm boolean
---@return boolean
function IsCanDrag(uid, isArm) end

--- Whether idle soldier bodies are kept for reuse.
---@return boolean
function IsOpenSoldierReceive() end

--- Whether the maze offers the fallen player a resurrection. Optional.
---@return boolean
function ShootMazeCheckPlayerResurrection() end

--- Show the confusion notice.
function ShowBuffConfusion() end

--- Show the hint of a language key ("bantotransfercastle", "shoot_tower_red").
---@param key string
function showHintTip(key) end

--- Class names whose bindings the scripts drop when they start, so that scripts reach those
--- classes by their tables' lookup instead. Read once, before `Start`; a name that names no class
--- ends the start.
---@type string[]|nil
blackWrapTypeStrs = nil

--- Set to true by the client once the entry table is bound: method patching (`Native.patch`) is
--- available.
---@type boolean
HotFixEnable = true

--- Number of load priorities of explored buildings, read with `GetExploreBuildPriorityTab`.
---@type integer
explore_buildConfig_Len = 0

-- The client also requires two modules by name: "framework/Release" right after it binds the
-- entry table, and "Utility/ThaiWords", a list of strings (the Thai words, one an entry), when it
-- sets up Thai line breaking.
