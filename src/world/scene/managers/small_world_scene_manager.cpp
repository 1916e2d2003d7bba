/*
 * Brings up a small map in steps driven by messages and callbacks: the map id starts the
 * configuration load, whose callback registers the modules and loads the world. Three completions
 * each set a flag and call CheckInitLoaded, so whichever comes last sends the ready event. OnExit
 * sets _exited, and from then on the load callbacks return without touching modules or shader
 * state.
 */
#include "world/scene/managers/small_world_scene_manager.h"

#include <charconv>
#include <exception>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "battle/skills/skill_config_manager.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "engine/base/error.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "script/lua_data_interface.h"
#include "shell/settings/game_settings.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/scene/managers/world_load_steps.h"
#include "world/troops/arm/arm_config_manager.h"

namespace {

constexpr int32_t kMapIdMsg = 0;
constexpr int32_t kFogTextureMsg = 2;

int32_t ParseMapId(const velk::LuaValue& value) {
  std::string text = world_load::TextOf(value);
  int32_t id = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, id);
  // from_chars stops at the first foreign character, so ptr must reach the end: "12a" stops after
  // the 2 and throws, as do empty text and a value outside int32_t. A script number 7.0 arrives as
  // "7" and passes.
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw velk::FormatError("small world map id is not a decimal integer: \"" + text + "\"");
  }
  return id;
}

}  // namespace

SmallWorldSceneManager::SmallWorldSceneManager()
    : OnMapConfigLoadedAction(this, &SmallWorldSceneManager::OnConfigLoaded) {}

SmallWorldSceneManager::~SmallWorldSceneManager() { ReleaseFogTexture(); }

void SmallWorldSceneManager::OnEnter() { _isFirstLoadWorld = true; }

void SmallWorldSceneManager::ReceiveMsg(int32_t message, const velk::LuaValueList& ps) {
  if (message == kMapIdMsg) {
    Init(ParseMapId(world_load::FirstArg(ps, message)));
  } else if (message == MapManager::kMapLoadedSceneMsg) {
    // One message is taken per entry; a false argument uses up that chance too.
    if (!_isFirstLoadWorld) return;
    _isInitalMapLoaded = world_load::FirstArg(ps, message).AsBool();
    CheckInitLoaded();
    _isFirstLoadWorld = false;
  } else if (message == kFogTextureMsg) {
    SetFogShadowTexture(world_load::TextOf(world_load::FirstArg(ps, message)));
  }
}

void SmallWorldSceneManager::Init(int32_t mapId) {
  _mapId = mapId;
  MapConfigManager::Instance()->Init(OnMapConfigLoadedAction, WorldEnum::SmallWorld, mapId);
  CameraManager::Instance()->LoadCamera(CamEnum::SmallWorld);
}

void SmallWorldSceneManager::OnConfigLoaded() {
  if (_exited) return;
  try {
    MapManager::Instance()->SetSmallWorld(_mapId);
    LeftFirstLoad();
    // The preload may finish after this manager is gone, so the callback holds it weakly and then
    // does nothing.
    world_load::LoadWorld(*this, false, [self = velk::Weak<SmallWorldSceneManager>(this)] {
      if (SmallWorldSceneManager* manager = self.Get()) manager->OnStartActorsLoaded();
    });
  } catch (const std::exception& e) {
    Logger::LogError(std::string("SmallWorldSceneManager.OnConfigLoaded exception:") + e.what());
  }
}

void SmallWorldSceneManager::LeftFirstLoad() {
  ArmConfigManager::Instance()->Init(
      ArmConfigManager::LoadedCallback(this, &SmallWorldSceneManager::OnArmConfigLoaded));
  SkillConfigManager::Instance()->Init();
  world_load::RegisterFirstModules(*this, false);
  GameSettings::EnableDynamicFrameRate(true);
}

void SmallWorldSceneManager::OnArmConfigLoaded() {
  if (_exited) return;
  _isArmConfigLoaded = true;
  CheckInitLoaded();
}

void SmallWorldSceneManager::OnStartActorsLoaded() {
  if (_exited) return;
  _isMapConfigLoaded = true;
  CheckInitLoaded();
}

void SmallWorldSceneManager::CheckInitLoaded() {
  if (_exited) return;
  world_load::CheckReady(_isInitalMapLoaded, _isArmConfigLoaded, _isMapConfigLoaded);
}

void SmallWorldSceneManager::SetFogShadowTexture(const std::string& path) {
  ReleaseFogTexture();
  _ar = ResManager::Instance()->AsyncLoadAsset(
      path, ResManager::LoadCallback(this, &SmallWorldSceneManager::OnFogTextureLoaded));
}

void SmallWorldSceneManager::OnFogTextureLoaded(velk::Object* asset) {
  if (_exited) return;
  // A null asset leaves the global texture as it was, while the keyword and UV scale are still
  // set.
  if (asset) velk::Shader::SetGlobalTexture("_FogMaskTex", dynamic_cast<velk::Texture*>(asset));
  velk::Shader::EnableKeyword("_MASK_ON");
  velk::Shader::SetGlobalFloat(
      "_UVScale", LuaDataInterface::CallGlobalLuaFunction<float>("GetSmallWorldFogUVScale",
                                                                 {velk::LuaValue(_mapId)}));
}

void SmallWorldSceneManager::ReleaseFogTexture() {
  // Resetting _ar makes repeated calls harmless: the destructor calls this again after OnExit has
  // released the texture.
  if (!_ar) return;
  _ar->Release();
  _ar.Reset();
}

void SmallWorldSceneManager::OnExit() {
  // Set first, so that a completion arriving during the teardown below already finds the scene
  // closed.
  _exited = true;
  if (CameraManager* cameras = CameraManager::TryInstance()) {
    cameras->DeleteCamera(CamEnum::SmallWorld);
  }
  // Modules end before the singletons are dropped, so their ending code still finds the
  // configuration managers in place.
  UnRegisterAllModule();
  world_load::DropSceneSingletons();
  ReleaseFogTexture();
}
