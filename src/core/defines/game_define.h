// The fixed numbers, names and paths that the client shares: frame rates and budgets, layer names,
// resource paths, the city build grid, world-map and UI constants, shadow masks, the actor message
// enumerations of the world map and the script key. Scripts see only `CacheImgPath`.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/defines/shadow_layers.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT GameDefine {
 public:
  // Timing and frame rates.
  VELK_NATIVE static constexpr int HIGH_FRAME_RATE = 60;
  VELK_NATIVE static constexpr int TARGET_FRAME_RATE = 30;
  VELK_NATIVE static constexpr float RELEASE_RES_CHECK_Interval = 3.0f;
  VELK_NATIVE static constexpr float BtnClickCD = 0.15f;
  VELK_NATIVE static constexpr float ToggleClickCD = 0.15f;
  VELK_NATIVE static constexpr float audioFadeDuraction = 2.0f;
  VELK_NATIVE static constexpr float LOOM_CHECK_DELAY = 0.3f;
  VELK_NATIVE static constexpr float ProcessEmtpyEventDelay = 0.1f;
  VELK_NATIVE static constexpr float MAX_CAMERA_CHANGE_DELTA = 2.0f;
  VELK_NATIVE static constexpr float Low_Battery_Warning = 0.4f;
  VELK_NATIVE static constexpr float Low_Battery_Tick_DeltaTime = 0.15f;
  VELK_NATIVE static constexpr float Idle_Low_Battery_Delay = 300.0f;
  VELK_NATIVE static constexpr float Drag_Delta_High_Frame = 150.0f;
  VELK_NATIVE static constexpr float Drag_Inertia_Low_Frame = 1.0f;

  VELK_NATIVE inline static float WaterSpwanDelayDelta = 0.8f;
  VELK_NATIVE inline static float MapUpdateViewDelayDelta = 0.2f;
  /// Milliseconds a game-server connect may take before it counts as timed out.
  VELK_NATIVE inline static int MAX_CONNETCT_TIME = 5000;
  VELK_NATIVE inline static float MAX_AUDIO_SOURCE_LIFE_TIME = 10.0f;
  VELK_NATIVE inline static float MAX_AUDIO_CLIP_LEFT_TIME = 10.0f;
  VELK_NATIVE inline static float MAX_EFFECT_LIFE_TIME = 10.0f;
  VELK_NATIVE inline static float MAX_TREEACTOR_LIFE_TIME = 10.0f;
  VELK_NATIVE inline static float CAMERA_FOLLOWSPEED = 60.0f;

  // Per-frame budgets and counts.
  VELK_NATIVE static constexpr int ProcessEmptyMaxEventsCountOnce = 20;
  VELK_NATIVE static constexpr int SpwanCountOneFrame = 5;
  VELK_NATIVE static constexpr int SpwanCountOneFrame_outView = 2;
  VELK_NATIVE static constexpr int ProcessActorBlockCount = 20;
  VELK_NATIVE static constexpr int ProcessArmCountOneFrame = 4;
  VELK_NATIVE static constexpr float PanelframeAwakeCount = 5.0f;
  VELK_NATIVE static constexpr int CastleframeCount = 5;
  VELK_NATIVE static constexpr int EmptySpawnPriorityInMap = 2;
  VELK_NATIVE static constexpr int MAX_PROCESS_CASLTE_COUNT_ONEFRAME = 5;
  VELK_NATIVE inline static int MAX_SKILL_EFFECT_AUDIO_COUNT = 1;
  VELK_NATIVE inline static int MapTreeManagerDefaultPreloadCount_Max = 10;
  VELK_NATIVE inline static int MapTreeManagerDefaultPreloadCount_Min = 5;

  // Layers and tags.
  VELK_NATIVE static constexpr const char* TERRIAN_LAYER = "TerrianLayer";
  VELK_NATIVE static constexpr const char* HOME_TERRIAN_LAYER = "HomeTerrianLayer";
  VELK_NATIVE static constexpr const char* INVISIBLE_LAYER = "InVisableLayer";
  VELK_NATIVE static constexpr const char* ACTOR_LAYER = "ActorLayer";
  VELK_NATIVE static constexpr const char* DEFAULT = "Default";
  VELK_NATIVE static constexpr const char* ShowUIModelLayer = "UIModelLayer";
  VELK_NATIVE static constexpr const char* MarkLayer = "marklayer";
  VELK_NATIVE static constexpr const char* CardLayer = "CardLayer";
  VELK_NATIVE static constexpr const char* PlantLayer = "PlantLayer";
  VELK_NATIVE static constexpr const char* HomeLayer = "HomeDefault";
  VELK_NATIVE static constexpr const char* TAG_NAME_NOT_BLOCK_DRAG = "NotBlockDrag";
  /// The layer number of "InVisableLayer", looked up once.
  VELK_NATIVE static int INT_INVISIBLE_LAYER();

  // Resource paths and names.
  VELK_NATIVE static constexpr const char* PREFAB_PATH = "models/prefabs/";
  VELK_NATIVE static constexpr const char* linePathResStr = "models/prefabs/linepath";
  VELK_NATIVE static constexpr const char* CITYBUILD_NODE = "models/prefabs/citybuild";
  VELK_NATIVE static constexpr const char* CASTLEARENAPLACE_PATH =
      "models/prefabs/castlearena_place";
  VELK_NATIVE static constexpr const char* CASTLEARENA_PATH = "models/prefabs/castleArena";
  VELK_NATIVE static constexpr const char* CITY_WALL_COLLIDER = "models/prefabs/chengqiangbox";
  VELK_NATIVE static constexpr const char* UnionMarkPathResStr = "models/prefabs/gfx_common_sign";
  VELK_NATIVE static constexpr const char* CITYBUILD_SELECTED_NODE =
      "models/prefabs/selected_Build";
  VELK_NATIVE static constexpr const char* UnionTerritoryTempBlock =
      "models/prefabs/gfx_common_territory";
  VELK_NATIVE static constexpr const char* Btn_ClickClipPath = "audio/btn_click";
  VELK_NATIVE static constexpr const char* Btn_disableClipPath = "audio/gray_btn";
  VELK_NATIVE static constexpr const char* Toggle_ClickClipPath = "audio/toggle_click";
  VELK_NATIVE static constexpr const char* sliderDragClipPath = "audio/sliding_bar";
  VELK_NATIVE static constexpr const char* DeviceInfoPath = "Devices";
  VELK_NATIVE static constexpr const char* DeviceInfoPathIOS = "DevicesIOS";
  VELK_NATIVE static constexpr const char* AdrenoGpuKey = "adreno";
  VELK_NATIVE static constexpr const char* MaliGpuKey_G = "mali-g";
  VELK_NATIVE static constexpr const char* MaliGpuKey_T = "mali-t";
  VELK_NATIVE static constexpr const char* AnimBakeShadowName = "Shadow";
  VELK_NATIVE static constexpr const char* PointShadowName = "SimpleShadow";
  VELK_NATIVE inline static std::string EffectPointName = "effects";
  VELK_NATIVE inline static std::string PrefabPostfix = ".prefab";
  VELK_NATIVE inline static std::string ResQualityPostfix_Low = "LOD1";
  VELK_NATIVE inline static std::string LodQuality_Lod2 = "LOD2";

  // Folders under the store folders.
  VELK_NATIVE static std::string BattleRecordPath();
  VELK_NATIVE static std::string GuideBattleRecordPath();
  /// The folder of downloaded pictures; the scripts may replace it until the next start.
  VELK_PROPERTY static const std::string& GetCacheImgPath();
  VELK_PROPERTY static void SetCacheImgPath(const std::string& path);

  // The city build grid.
  VELK_NATIVE static constexpr int CITY_BUILD_MAX_LENGTH = 55;
  VELK_NATIVE inline static int CITY_BUILD_SET_LENGTH = 55;
  VELK_NATIVE static constexpr int _CITY_BUILD_INGORE = 13;
  VELK_NATIVE static constexpr float CITY_PER_GRIDE_LENGTH = 0.0635f;
  VELK_NATIVE static constexpr float CITY_PER_GRIDE_HALF_LENGTH = 0.03175f;
  VELK_NATIVE static constexpr int CITY_GRIDE_LENGTH = 63;
  VELK_NATIVE static constexpr float City_Build_Y = 0.004f;
  VELK_NATIVE inline static velk::Vector3 CITY_OFFSET_View{0.0f, 0.0f, -0.03f};
  VELK_NATIVE inline static velk::Vector2 CityBuildingOffset{4.0f, 4.0f};
  VELK_NATIVE inline static velk::Color CITY_HIT_COLOR{2.0f, 0.2f, 0.0f, 0.0f};
  VELK_NATIVE inline static int NOWALK_BUILDING_TYPE = 53;

  // The world map.
  VELK_NATIVE static constexpr int BIG_WORLD_CELL_COUNT = 10;
  VELK_NATIVE static constexpr int BIG_WORLD_BASE_CELL_COUNT = 2;
  VELK_NATIVE inline static std::set<int> OriginBaseMapIds{0, 1, 10, 11};
  VELK_NATIVE inline static std::map<int, int> LodMapTex2DArrayDic{
      {0, 0}, {1, 1}, {10, 2}, {11, 3}};
  VELK_NATIVE inline static float StaticVTTerrainHeight = -0.01f;
  VELK_NATIVE inline static float WholeWorldTerrainHeight = -0.2f;
  VELK_NATIVE static constexpr float minFogHeight = 20.0f;
  /// Where idle pooled objects are parked.
  VELK_NATIVE inline static velk::Vector3 InvalidatePosition{-2000.0f, 0.0f, 2000.0f};
  VELK_NATIVE inline static float MAX_SCREEN_RATIO = 2.371f;
  VELK_NATIVE static constexpr float Default_ARM_BOX_SIZE = 3.0f;
  VELK_NATIVE inline static velk::Vector2 ArmPathRange{0.1f, 4.0f};
  VELK_NATIVE static constexpr float ARM_POINT_SHADOW_HEIGHT = 0.02f;
  VELK_NATIVE static constexpr float ARM_POINT_SHADOW_LERP_HEIGHT = 5.0f;

  // UI.
  VELK_NATIVE inline static velk::Vector2 UIGrayUV1{2.0f, 2.0f};
  VELK_NATIVE inline static velk::Color32 Color32White{255, 255, 255, 255};
  VELK_NATIVE inline static velk::Color32 Color32Black{0, 0, 0, 0};
  VELK_NATIVE inline static velk::Color32 Color32Gray{128, 128, 128, 255};
  VELK_NATIVE inline static velk::Vector2 halfOne{0.5f, 0.5f};
  VELK_NATIVE inline static velk::Vector2 UIParticleMaskOffset{500.0f, 500.0f};
  VELK_NATIVE inline static velk::Vector2 UIBigBgImageSize{1080.0f, 2520.0f};
  VELK_NATIVE static constexpr float edgeRatio = 0.1f;
  VELK_NATIVE static constexpr float _clickCityBias = 0.006f;

  // Rendering-layer masks of shadow casters and lights.
  VELK_NATIVE inline static uint32_t U_DYNAMIC_SHADOW_LAYERMASK = shadow_layers::kDynamicMask;
  VELK_NATIVE inline static uint32_t U_STATICK_SHADOW_LAYERMASK = shadow_layers::kStaticMask;
  VELK_NATIVE inline static int DYNAMIC_SHADOW_LAYERMASK = int(shadow_layers::kDynamicMask);
  VELK_NATIVE inline static int STATICK_SHADOW_LAYERMASK = int(shadow_layers::kStaticMask);
  VELK_NATIVE inline static int DEFALUT_SHADOW_LAYERMASK =
      int(shadow_layers::kDynamicMask | shadow_layers::kStaticMask);
  VELK_NATIVE inline static int CAST_SHADOW_OFF_LAYERMASK = 4;

  /// The 32-byte key of script bundles and stored patch manifests (a build setting).
  VELK_NATIVE static const std::vector<uint8_t>& luaKey();

  // Values computed from the screen.
  /// Tap tolerance on city buildings, in pixels, from the current screen width.
  VELK_NATIVE static float ClickCityBias();
  /// A tenth of the screen size, fixed at the first read.
  VELK_NATIVE static velk::Vector2 DragLegionEdgeLimit();
  /// The screen centre, fixed at the first read.
  VELK_NATIVE static velk::Vector2 ScreenCenter();
  VELK_NATIVE static int CITY_BUILD_INGORE();
  VELK_NATIVE static velk::Vector3 CITY_ROOT_OFFSET();
  /// Whether the point lies in the rectangle, both ends included, for either sign of its size.
  VELK_NATIVE static bool ContainEdges(const velk::RectInt& rect, velk::Vector2Int position);

  /// The screen size in pixels, installed by the application shell.
  using ScreenSizeSource = velk::Vector2Int (*)();
  VELK_NATIVE static void SetScreenSizeSource(ScreenSizeSource source);
  /// Forgets the values fixed at their first read (for a fresh start in tests and restarts).
  VELK_NATIVE static void ResetScreenValues();

  struct VELK_REFLECT EmptyActorData {
    VELK_FIELD std::string UserData;
    VELK_FIELD velk::Vector3 Position;
    VELK_FIELD bool IsShow = false;
  };
  struct EmptyActorMsg {
    EmptyActorData Data;
  };

  enum class MapMsg : int32_t {
    NONE = 0,
    VISIBLE_CASTLE = 1,
    TITLE_STATE = 2,
    SELECT_CASTLE = 3,
    ENABLE_CASTLE_COLLIDER = 4,
    COLLISIONVAILD = 5,
    SETBOXCOLLISIONSIZE = 6,
    SHOWPLACECOLLIDER = 7,
    SHOWARENACOLLIDER = 8,
    SELECT_SELF = 9,
    SELECT_SELF_Long = 10,
    SHOWREPLACEMODEL = 11,
    CITYBUILDVISIBLE = 12,
    REPLACEMODELSCALE = 13,
    Set_CanDelete = 14,
    CONTROLCASTLEEFFECT = 15,
    PLAYSKILLEFFECT = 16,
    MARK_COLOR = 17,
    CITY_FILTER_EFFECT_SHOW = 18,
  };
  enum class ArmRState : int32_t {
    NONE = 0,
    IDLE = 1,
    WALK = 2,
    IN_FIGHT = 3,
    FightMove = 4,
    IDLETrun = 5,
    IDLEALERT = 6,
  };
  enum class ArmState : int32_t {
    NONE = 0,
    PRE_IDLE = 1,
    IDLE = 2,
    PRE_WALK = 3,
    WALK = 4,
    PRE_FIGHT = 5,
    FIGHT = 6,
    Trun = 7,
    IDLEALERT = 8,
  };
  enum class FightEvent : int32_t { SET_ROTTARGET = 0, PLAY_EFFECT = 1, CHANGE_MAIN = 2 };
  enum class ArmMsg : int32_t {
    NONE = 0,
    UPDATE_BLOOD = 1,
    FIGHT_STATE_CHANGE = 2,
    FIGHT_MAIN_CHANGE = 3,
    FIGHT_Other_ENEMY = 4,
    CREATARM = 5,
    ARMFOGCHANGE = 6,
    ARMHUDFOGCHANGE = 7,
    SELECT_TARGET = 8,
    SELECT_SELF = 9,
    Tap_SELF = 10,
    SHOWARENACOLLIDER = 11,
    COLLISIONVAILD = 12,
    UPDATEARMDATA = 13,
    CHANGETODEATH = 14,
    CHANGEFOLLOWPOS = 15,
  };
  enum class CityBuildingMsg : int32_t {
    NONE = 0,
    RECHANGEUID = 1,
    BOXCOLLIDERVISIBLE = 2,
    BUILDLEVELUP = 3,
    CONTROLBUILDEFFECT = 4,
    PLAYBUILDSKILL = 5,
    LOADPLAYSKILL = 6,
    BEGINBUILDUPDATE = 7,
    RESETBUILDINGUPDATE = 8,
    BEGINBUILDUPDATECOLOR = 9,
    RESETBUILDINGUPDATECOLOR = 10,
    CONTROLBUILDLIGHT = 11,
    BUILDCASTSHADOW = 12,
    CHANGEBUILDINGSCALE = 13,
    CHANGEBUILDINGRORATE = 14,
    CHANGEBUILDINGSPACE = 15,
    BUILDCONNECTCHANGE = 16,
    ONCHANGEBUILDMODEL = 17,
    ONBUILDINGHIT = 18,
    GUIDEPLAYBUILDINGSKILL = 19,
    PRELOADHDMAINBUILDING = 20,
    VISIABLETRANS = 21,
    SETSHADERVALUE = 22,
    CHANGERENDERQUEUE = 23,
    STOPBUILDSKILLACTION = 24,
    SETPLAYTIMESIDLE = 25,
    BAKEPLAYANIMATION = 26,
    SETANIMSPEED = 27,
    SETENDANIMCALLBACK = 28,
    SETIDLEFLAG = 29,
  };
  enum class SkillMsg : int32_t { NONE = 0, USEBUFF = 1, USESKILL = 2 };
  enum class EndlessMsg : int32_t { DragValid = 0, StateChange = 1 };
  enum class EndlessState : int32_t { Select = 0, Normal = 1, Hide = 2 };
  enum class LodActorType : int32_t {
    None = 0,
    Castle = 1,
    MyArmy = 2,
    OtherArmy = 3,
    Monster = 4,
    Arm = 5,
    ArmScale = 6,
    MapTerrain = 7,
  };
};

class ConstDefine {
 public:
  static constexpr const char* LOG_UP_URL = "";
  /// What scales when a button or toggle is pressed.
  enum class TweenScaleTarget : int32_t { None = 0, All = 1, Target = 2 };
};

/// Buffer sizes of the game-server connection.
class NetDefine {
 public:
  /// Initial receive capacity of the frame decoder, and the largest frame it accepts.
  static constexpr int32_t ByteBufferSize = 524288;
  /// Size of the send cipher buffers: the largest ciphered packet body.
  static constexpr int32_t MaxSendSize = 32768;
  /// Growth factor of a parser buffer.
  static constexpr float RESIZESCALE = 1.5f;
};
