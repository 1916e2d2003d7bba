/*
 * Builds the module stack of a world scene and runs its loading, with bigWorld selecting the parts
 * that only the big map has. RegisterFirstModules comes first; LoadWorld then adds the map and
 * detail modules, initialises the managers and ends in a preload whose completion calls back into
 * the scene. Registration order also fixes teardown, because the scene manager ends its modules in
 * reverse. The text helpers turn script arguments into values the scenes can parse.
 */
#include "world/scene/managers/world_load_steps.h"

#include <cmath>
#include <cstdio>

#include "assets/patch/dlc_downloader_manager.h"
#include "battle/audio/effect_audio_manager.h"
#include "battle/effects/effect_mngr.h"
#include "battle/modelskill/role_head_anim_manager.h"
#include "battle/skills/skill_config_manager.h"
#include "battle/skills/skill_manager.h"
#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "core/framework/game.h"
#include "core/pool/scene_object_manager.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/threading/thread_task_master.h"
#include "core/time/game_time_manager.h"
#include "engine/base/error.h"
#include "render/lighting/lod_shader_manager.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "ui/fx/hud_manager.h"
#include "ui/kit/dynamic_atlas.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/fight/fight_manager.h"
#include "world/actors/mark/mark_manager.h"
#include "world/map/area/map_area_color_manager.h"
#include "world/map/area/map_area_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/detail/lod_adapter_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/vt/map_vt_terrain_manager.h"
#include "world/scene/control/camera_script.h"
#include "world/scene/env/big_world_environment_manager.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/input/big_world_input_manager.h"
#include "world/scene/managers/world_scene_manager_base.h"
#include "world/troops/arm/actor_select_effect_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/line_path_manager.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/effect/arm_effect_manager.h"
#include "world/troops/soldier/soldier_manager.h"

namespace world_load {

namespace {

constexpr int kBigWorldPoolCount = 100;
constexpr int kSmallWorldPoolCount = 200;

/// A module of the home base, when the home has installed it.
void RegisterHomeModule(WorldSceneManagerBase& manager, const std::function<IModuel*()>& module) {
  // Nulls are stopped here because RegisterModule hands its argument to the host before testing
  // it.
  if (!module) return;
  if (IModuel* made = module()) manager.RegisterModule(made);
}

}  // namespace

// UnRegisterAllModule ends this table from the bottom up: a module placed higher outlives those
// below it, and the modules that LoadWorld adds later end before all of these.
void RegisterFirstModules(WorldSceneManagerBase& manager, bool bigWorld) {
  manager.RegisterModule(ThreadTaskMaster::Instance());
  // The camera registry only marks the position here; the input manager alone is started and
  // listed by this call.
  manager.RegisterModuleInsert(BigWorldInputManager::Instance(), CameraManager::Instance());
  manager.RegisterModule(BuildingManager::Instance());
  manager.RegisterModule(CastleManager::Instance());
  manager.RegisterModule(SoldierManager::Instance());
  manager.RegisterModule(ArmManager::Instance());
  manager.RegisterModule(FightManager::Instance());
  manager.RegisterModule(LinePathManager::Instance());
  manager.RegisterModule(SkillManager::Instance());
  manager.RegisterModule(ShadowMananger::Instance());
  manager.RegisterModule(EffectMngr::Instance());
  manager.RegisterModule(Velk::Anim::AnimQueueManager::Instance());
  manager.RegisterModule(MapTreeManager::Instance());
  if (bigWorld) manager.RegisterModule(BigWorldEnvironmentManager::Instance());
  manager.RegisterModule(MarkManager::Instance());
  manager.RegisterModule(Velk::UI::HudManager::Instance());
  manager.RegisterModule(ArmEffectManager::Instance());
  RegisterHomeModule(manager, HomeHooks().guideModule);
  manager.RegisterModule(ActorSelectEffectManager::Instance());
  RegisterHomeModule(manager, HomeHooks().resLevelEffectModule);
  manager.RegisterModule(EffectAudioManager::Instance());
  manager.RegisterModule(RoleHeadAnimManager::Instance());
  manager.RegisterModule(ActionSequenceManager::Instance());
  if (bigWorld) RegisterHomeModule(manager, HomeHooks().homeBuildingModule);
  RegisterHomeModule(manager, HomeHooks().doorGameModule);
  if (bigWorld) {
    manager.RegisterModule(MapAreaManager::Instance());
    manager.RegisterModule(MapAreaColorManager::Instance());
  }
}

void LoadWorld(WorldSceneManagerBase& manager, bool bigWorld,
               const std::function<void()>& preloaded) {
  velk::Vector2 playerPos = camera_script::Vector2Of("GetPlayerPos");
  SceneObjectManager::Instance()->Preload(bigWorld ? kBigWorldPoolCount : kSmallWorldPoolCount);
  manager.RegisterModule(LodManager::Instance());
  manager.RegisterModule(MapManager::Instance());
  // The big world sets its mode once MapManager is registered and running; the small world has
  // already set its own through SetSmallWorld before LoadWorld.
  if (bigWorld) MapManager::Instance()->SetBigWorldMode();
  CameraManager* cameras = CameraManager::Instance();
  // The script's position is flat, and its y becomes the world z: (120, 45) moves the camera to
  // (120, 0, 45).
  cameras->MoveBigWorldCamera(velk::Vector3(playerPos.x, 0, playerPos.y), true);
  // The camera registry outlives the scene: it is registered with the host, not listed.
  Game::Instance()->RegisterModuleAndRun(cameras);
  manager.RegisterModule(LodAdapterManager::Instance());
  manager.RegisterModule(Velk::Res::Patch::DLCDownloaderManager::Instance());
  manager.RegisterModule(LodShaderManager::Instance());
  ArmManager::Instance()->Init();
  // RenderPipeLineManager, GameTimeManager and MapVTTerrainManager are initialised here without
  // being listed, so ending the modules does not end them; DropSceneSingletons does.
  RenderPipeLineManager::Instance()->Init();
  if (bigWorld) BigWorldEnvironmentManager::Instance()->Init();
  GameTimeManager::Instance()->Init();
  BigWorldManager::Instance()->EnterScenceSetShader(false, "_PosWSOffset");
  MapVTTerrainManager::Instance()->Init();
  // The closure keeps its own copy of preloaded, since the caller's function object may be gone
  // when the load ends. It is called without a test, so callers must pass a non-empty function.
  MapTreeManager::Instance()->PreLoadActors(
      velk::Delegate<void()>::Closure(MapTreeManager::Instance(), [preloaded] { preloaded(); }));
}

void DropSceneSingletons() {
  DropIfMade<RenderPipeLineManager>();
  DropIfMade<GameTimeManager>();
  DropIfMade<MapConfigManager>();
  DropIfMade<ArmConfigManager>();
  DropIfMade<SkillConfigManager>();
  DropIfMade<MapVTTerrainManager>();
  GFrame::DynamicAtlasMgr::Instance()->OnDestroy();
}

void CheckReady(bool initalMapLoaded, bool armConfigLoaded, bool mapConfigLoaded) {
  // The completions may come in any order, and two out of three send nothing. No record is kept of
  // an event already sent, so another call with all three true sends it again.
  if (!initalMapLoaded || !armConfigLoaded || !mapConfigLoaded) return;
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::InitAllMapLoaded);
}

std::string TextOf(const velk::LuaValue& value) {
  switch (value.GetKind()) {
    case velk::LuaValue::Kind::String:
      return value.AsString();
    case velk::LuaValue::Kind::Integer:
      return std::to_string(value.AsInteger());
    case velk::LuaValue::Kind::Number: {
      double n = value.AsNumber();
      // Whole numbers below 1e15 in size print without fraction or exponent, so 42.0 gives "42",
      // which an integer parse accepts. The bound also keeps the cast to int64_t in range.
      if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15) {
        return std::to_string(static_cast<int64_t>(n));
      }
      char text[32];
      // Seventeen significant digits identify a double exactly: 0.1 becomes "0.10000000000000001".
      // The longest result, with sign and exponent, fits in the 32 bytes.
      std::snprintf(text, sizeof text, "%.17g", n);
      return text;
    }
    case velk::LuaValue::Kind::Boolean:
      return value.AsBool() ? "True" : "False";
    case velk::LuaValue::Kind::Nil:
      return "";
    default:
      // Other kinds yield their kind name instead of throwing, which leaves the rejection to
      // whoever parses the text.
      return std::string(value.KindName());
  }
}

const velk::LuaValue& FirstArg(const velk::LuaValueList& ps, int32_t message) {
  if (ps.empty()) {
    throw velk::ArgumentError("scene message " + std::to_string(message) + " needs an argument");
  }
  // The result refers into ps and must not be kept beyond the life of that list.
  return ps.front();
}

}  // namespace world_load
