/*
 * Works out the quality level, applies it through the scripts' level functions, and passes
 * graphics settings on to the pipeline, shaders, textures and world hooks. Init picks the level
 * and starts the asset system but runs no level function; SwitchDefaultQuality does that later,
 * once scripts exist. Bloom, camera resolution, shadow map, shader LOD and soft shadows share one
 * pattern: Set stores the wish and applies it only while unlocked, Lock applies a forced value
 * without touching the wish, and CancelLock applies the stored wish. These locks are flags, not
 * counts, so one cancel ends several locks.
 */
#include "shell/quality/game_quality.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "assets/system/asset_system.h"
#include "assets/system/decrypt_services.h"
#include "common/effects/effect_player_hooks.h"
#include "core/defines/res_define.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/pool/pool_base.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/bundle.h"
#include "engine/content/data_asset.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_object.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "render/pipeline/change_render_pipline.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "render/pipeline/render_quality_hooks.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shell/boot/game_starter.h"
#include "shell/device/device_verify.h"
#include "shell/monitor/game_battery.h"
#include "shell/quality/dynamic_resolution.h"
#include "shell/world_hooks.h"

namespace {

constexpr const char* kSoftShadowExcludeKeyword = "_SHADOWS_SOFT_EXCLUDE";
constexpr const char* kCrossFadeKeyword = "_Blend_CROSSFADE_ON";
constexpr const char* kResourceRoot = "Assets/Works/Resources";
using VolumeCallback = velk::Delegate<void(velk::Volume*)>;

// The level functions of the scripts' quality configuration; a configuration without them only
// leaves the level set.
void CallQualityFunction(const char* name) {
  // A level may be set before the script environment exists; the call is then skipped, not queued,
  // so the level must be switched again later for its script settings to take effect.
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  const std::string_view path(name);
  // The table is checked before its member: for "QualityConfig.SetLowLevel" the part before the
  // dot, "QualityConfig", must be a table, and only then must the whole path be a function. Either
  // check failing returns before CallLuaFunc is reached.
  const velk::LuaValue table = lua->Env()->Find(path.substr(0, path.find('.')));
  if (table.GetKind() != velk::LuaValue::Kind::Table) return;
  if (lua->Env()->Find(path).GetKind() != velk::LuaValue::Kind::Function) return;
  lua->CallLuaFunc(name, {});
}

// The rendering features and the effect player read these settings through hooks that they
// declare; they are installed with this file, so that a question that makes the settings on first
// use still makes them.
[[maybe_unused]] const bool kQualityHooksInstalled = [] {
  RenderQualityHooks& render = RenderQuality();
  // The caller decides through make whether asking may create the settings. With false and no
  // instance yet, the answer is nullopt rather than a guessed level.
  render.qualityLevel = [](bool make) -> std::optional<int32_t> {
    const GameQuality* quality = make ? GameQuality::Instance() : GameQuality::TryInstance();
    if (!quality) return std::nullopt;
    return static_cast<int32_t>(quality->GetCurQualityLv());
  };
  render.setShaderLod = [](int32_t lod) { GameQuality::Instance()->SetShaderLod(lod); };
  render.defaultShadowMapResolution = [] { GameQuality::Instance()->DefualtShadowMapResolution(); };
  render.renderTextureSamples = [] { return GameQuality::RenderTextureAA; };
  // Asks existing settings only and never creates them. withMapCut adds the cut of the current map
  // LOD to the level's number, so a level numbered 3 with a cut of -1 gives 2. The sum is not
  // clamped, so it need not be a valid QualityLevel.
  EffectPlayer().deviceLevel = [](bool withMapCut) -> std::optional<int32_t> {
    const GameQuality* quality = GameQuality::TryInstance();
    if (!quality) return std::nullopt;
    int32_t level = static_cast<int32_t>(quality->GetCurQualityLv());
    if (withMapCut) level += quality->GetCutEffectLv();
    return level;
  };
  return true;
}();

}  // namespace

// Starts from the LOD already in force, so that cancelling a lock before any SetShaderLod call
// puts this value back instead of an arbitrary one.
GameQuality::GameQuality() : _curShaderLod(velk::Shader::GlobalMaximumLOD()) {}

void GameQuality::Init() {
  // The engine's loading defaults: reflection probes, billboards and the upload buffer have no
  // counterpart in this renderer, which uploads synchronously.
  PoolBase::capacity_factor = DeviceVerify::MemCheck();

  // A stored choice that is no level, or a device list that gives none, must not leave start-up
  // waiting for an asset system that never comes: both fall back to Normal.
  QualityLevel saved = QualityLevel::None;
  // A stored value that cannot be read as a level throws. The handler overwrites it with None, so
  // the next start does not fail on it again, and saved stays None, which sends the choice below
  // to DeviceQuality.
  try {
    saved = UPlayerPrefs::GetEnum(kCustomGameQualityKey, QualityLevel::None);
  } catch (const velk::Error& error) {
    velk::LogError("the stored quality level cannot be read ({}); taking {}", error.what(),
                   Velk::Text::EnumName(kFallbackLevel));
    UPlayerPrefs::SetEnum(kCustomGameQualityKey, QualityLevel::None);
  }
  // None means that the player has chosen nothing. A stored High gives High whatever the device;
  // with None stored and a device graded Low, the level is Low. The level is only recorded here,
  // not applied.
  _curQLevel = saved == QualityLevel::None ? DeviceQuality() : saved;

  // Without a starter the load mode falls back to the enum value 0.
  const GameStarter* starter = GameStarter::Instance();
  const auto mode = static_cast<Velk::Res::EAssetLoadMode>(starter ? starter->resMode : 0);
  SetAssetQuality(mode, ResDefine::ResQuality::Default_HD);
  // The asset system keeps this check, so it looks the settings up on each call instead of
  // capturing this, and does nothing when they are gone.
  Velk::Res::AssetSystem::SetMemoryCheck([] {
    if (GameQuality* quality = GameQuality::TryInstance()) quality->CheckMonoGCCollect();
  });
  AddVolumeRegisterCallBack();
}

void GameQuality::SetAssetQuality(Velk::Res::EAssetLoadMode resMode,
                                  ResDefine::ResQuality resQuality) {
  Velk::Res::AssetSystem::Initialize(kResourceRoot, resMode, resQuality,
                                     velk::MakeRef<AssetsDecrypter>().Get());
}

// Applies the level already held, which may be the player's saved choice and not the device's. As
// the level is unchanged, SwitchLevel leaves the saved settings alone.
void GameQuality::SwitchDefaultQuality() { SwitchLevel(_curQLevel); }

void GameQuality::SwitchLevel(QualityLevel level) {
  // Moving to another level drops both saved choices, the quality level and bloom. A caller that
  // wants the new level remembered has to store it through SetCustomSettings, which also makes it
  // current, so that a following switch to the same level does not clear it.
  if (level != _curQLevel) ClearAllLocalQualitySettings();
  GameBattery::Instance()->ExitLowBatteryMode();
  switch (level) {
    case QualityLevel::Low:
      SetLowLevel();
      break;
    case QualityLevel::Normal:
      SetNormalLevel();
      break;
    case QualityLevel::High:
      SetHighLevel();
      break;
    case QualityLevel::Ultimate:
      SetUltimateLevel();
      break;
    // None, or a number from SwitchLevelInt that matches no level, runs no level function and
    // leaves _curQLevel as it was; the change event below is still posted.
    default:
      break;
  }
  EventManager::Instance()->PostMessage(EEventType::GameQualityChangeEvent);
}

void GameQuality::SwitchLevelInt(int32_t level) { SwitchLevel(static_cast<QualityLevel>(level)); }

void GameQuality::SetLowLevel() {
  // Set before the script call, as in the three methods below, so that script code asking for the
  // current level during the call already sees the new one.
  _curQLevel = QualityLevel::Low;
  CallQualityFunction("QualityConfig.SetLowLevel");
}

void GameQuality::SetNormalLevel() {
  _curQLevel = QualityLevel::Normal;
  CallQualityFunction("QualityConfig.SetNormalLevel");
}

void GameQuality::SetHighLevel() {
  _curQLevel = QualityLevel::High;
  CallQualityFunction("QualityConfig.SetHighLevel");
}

void GameQuality::SetUltimateLevel() {
  _curQLevel = QualityLevel::Ultimate;
  CallQualityFunction("QualityConfig.SetUltimateLevel");
}

int32_t GameQuality::GetDefaultQuality() { return DeviceVerify::GetDefaultQualityLevel(); }

void GameQuality::SetDefaultQuality() {
  // Has to be explicit: _curQLevel is assigned before SwitchLevel, which then sees no change of
  // level and would keep the saved choices.
  ClearAllLocalQualitySettings();
  _curQLevel = DeviceQuality();
  SwitchLevel(_curQLevel);
}

QualityLevel GameQuality::DeviceQuality() {
  // None is the only result replaced here, so callers get a level they can switch to instead of
  // one that SwitchLevel would ignore.
  const auto level = static_cast<QualityLevel>(DeviceVerify::CheckDeviceQuality("", false));
  if (level != QualityLevel::None) return level;
  velk::LogError("the device list gives no quality level for this device; taking {}",
                 Velk::Text::EnumName(kFallbackLevel));
  return kFallbackLevel;
}

// A result of 0 means that the setting exists but holds no choice; nullopt means that the question
// names no saved setting.
std::optional<int32_t> GameQuality::GetCustomSettings(GameCustomEnum which) {
  switch (which) {
    case GameCustomEnum::Bloom:
      return static_cast<int32_t>(UPlayerPrefs::GetEnum(kCustomBloomKey, SwitchEnum::None));
    case GameCustomEnum::GameQuality:
      return static_cast<int32_t>(UPlayerPrefs::GetEnum(kCustomGameQualityKey, QualityLevel::None));
    default:
      return std::nullopt;
  }
}

void GameQuality::SetCustomSettings(GameCustomEnum which, int32_t value) {
  if (which == GameCustomEnum::Bloom) {
    // The number is checked before anything is stored, so an unknown one throws and leaves both
    // the saved choice and the current bloom as they were. SetBloomEnable respects a lock: the
    // choice is saved at once but shows only when the lock ends.
    const auto choice = Velk::Text::EnumFromValue<SwitchEnum>(value);
    if (!choice) throw velk::ArgumentError("no bloom setting " + std::to_string(value));
    UPlayerPrefs::SetEnum(kCustomBloomKey, *choice);
    SetBloomEnable(*choice == SwitchEnum::On);
  } else if (which == GameCustomEnum::GameQuality) {
    const auto level = Velk::Text::EnumFromValue<QualityLevel>(value);
    if (!level) throw velk::ArgumentError("no quality level " + std::to_string(value));
    // The order matters: clearing writes None under the quality key, so the new level has to be
    // stored after it. A changed level also wipes the saved bloom choice. No level function runs
    // here; the caller still has to switch to the level to apply it.
    if (*level != _curQLevel) {
      ClearAllLocalQualitySettings();
      _curQLevel = *level;
    }
    UPlayerPrefs::SetEnum(kCustomGameQualityKey, *level);
  }
}

void GameQuality::ClearAllLocalQualitySettings() {
  UPlayerPrefs::SetEnum(kCustomGameQualityKey, QualityLevel::None);
  UPlayerPrefs::SetEnum(kCustomBloomKey, SwitchEnum::None);
}

bool GameQuality::IsBloomCustom() {
  return UPlayerPrefs::GetEnum(kCustomBloomKey, SwitchEnum::None) != SwitchEnum::None;
}

// Bloom.

void GameQuality::ApplyBloom(bool enable) { RenderPipeLineManager::Instance()->SetBloom(enable); }

void GameQuality::SetBloomEnable(bool enable) {
  _isBloomEnable = enable;
  // While locked, only the wish changes. With bloom wished on and locked off,
  // SetBloomEnable(false) changes nothing on screen, and a later CancelLockSetBloom applies off,
  // the latest wish, not the on from before the lock.
  if (!_isLockBloom) ApplyBloom(enable);
}

void GameQuality::LockSetBloom(bool enable) {
  _isLockBloom = true;
  ApplyBloom(enable);
  // The same event announces locking and unlocking, so a script listener has to ask for the state;
  // it is sent after the bloom is applied, so the answer is current.
  if (LuaEventManager* lua = LuaEventManager::TryInstance())
    lua->SendEventToLua(LuaEventKey::OnLockBloom);
}

void GameQuality::CancelLockSetBloom() {
  _isLockBloom = false;
  ApplyBloom(_isBloomEnable);
  if (LuaEventManager* lua = LuaEventManager::TryInstance())
    lua->SendEventToLua(LuaEventKey::OnLockBloom);
}

bool GameQuality::GetIsBloomEnable() const {
  // Reads what the pipeline has in force, which under a lock is the forced value and can differ
  // from _isBloomEnable.
  return RenderPipeLineManager::Instance()->IsBloomEnable();
}

// True only when a lock is what holds bloom off; bloom that is off by the player's own setting
// gives false.
bool GameQuality::IsLockBloomDisable() const { return _isLockBloom && !GetIsBloomEnable(); }

// Scene-camera resolution.

void GameQuality::ApplySceneCameraResolution(float scale) {
  Velk::Quality::DynamicResolution::Instance()->SetGlobalResolutionScale(scale);
}

void GameQuality::SetSceneCameraResolution(float scale) {
  // The wish starts at 1, so a first call with 1 does nothing. The comparison is with the last
  // wish, not with the scale in force, so under a lock a repeated wish is also ignored.
  if (scale == _lastResolutionScale) return;
  _lastResolutionScale = scale;
  if (!_isLockResolution) ApplySceneCameraResolution(scale);
}

void GameQuality::LockSceneCameraResolution(float scale, bool isGlobal) {
  _isLockResolution = true;
  // The pipeline's force flag is raised only for a global lock, and only a cancel that also passes
  // isGlobal true lowers it, so the two calls have to be given the same value.
  if (isGlobal) RenderPipeLineManager::Instance()->SetForceGlobalResolution(true);
  ApplySceneCameraResolution(scale);
}

void GameQuality::CancelLockSceneCameraResolution(bool isGlobal) {
  _isLockResolution = false;
  if (isGlobal) RenderPipeLineManager::Instance()->SetForceGlobalResolution(false);
  ApplySceneCameraResolution(_lastResolutionScale);
}

// Gives the factor in force, not the wish. Since full size is the upper bound, a wish of 1.5 is
// stored as 1.5 but reads back here as 1. With no current pipeline the answer is 1.
float GameQuality::GetCurGlobalCameraResolution() const {
  const velk::RenderPipelineAsset* pipeline = velk::GraphicsSettings::Current();
  return pipeline ? pipeline->renderScale : 1.0f;
}

// Shadow map resolution.

void GameQuality::ApplyShadowMapResolution(int32_t resolution) {
  RenderPipeLineManager::Instance()->SetShadowMapResolution(resolution);
}

void GameQuality::SetShadowMapResolution(int32_t resolution) {
  _mainLightShadowMapResolution = resolution;
  if (!_isLockShadowMapResolution) ApplyShadowMapResolution(resolution);
}

void GameQuality::DefualtShadowMapResolution() {
  // Puts the stored wish back after other code has changed the pipeline's resolution, but leaves a
  // forced resolution in place.
  if (!_isLockShadowMapResolution) ApplyShadowMapResolution(_mainLightShadowMapResolution);
}

void GameQuality::LockShadowMapResolution(int32_t resolution) {
  _isLockShadowMapResolution = true;
  ApplyShadowMapResolution(resolution);
}

void GameQuality::CancelLockShadowMapResolution() {
  _isLockShadowMapResolution = false;
  ApplyShadowMapResolution(_mainLightShadowMapResolution);
}

int32_t GameQuality::GetCurMainLightShadowmapResolution() const {
  return RenderPipeLineManager::Instance()->CurRenderPipelineMainLightShadowmapResolution();
}

// Shader level of detail.

void GameQuality::ApplyShaderLod(int32_t lod) { velk::Shader::SetGlobalMaximumLOD(lod); }

void GameQuality::SetShaderLod(int32_t lod) {
  // Repeating a wish costs nothing, and is compared with the stored wish rather than the global
  // LOD. Under a lock the new wish is kept for CancelLockShaderLod.
  if (lod == _curShaderLod) return;
  _curShaderLod = lod;
  if (!_isLockShaderLod) ApplyShaderLod(lod);
}

void GameQuality::LockShaderLod(int32_t lod) {
  _isLockShaderLod = true;
  ApplyShaderLod(lod);
}

void GameQuality::CancelLockShaderLod() {
  _isLockShaderLod = false;
  ApplyShaderLod(_curShaderLod);
}

int32_t GameQuality::GetCurShaderLod() const { return velk::Shader::GlobalMaximumLOD(); }

// March tracks.

void GameQuality::SetTrackAvailable(bool available) { _isTrackAvailable = available; }

// Nothing is pushed anywhere for tracks: readers ask GetIsTrackAvailable, which picks the locked
// value while _isLockTrack is set and the wish otherwise. SetTrackAvailable under a lock therefore
// shows only after the cancel.
void GameQuality::LockTrackAvailable(bool available) {
  _isLockTrack = true;
  _isLockTrackAvailable = available;
}

void GameQuality::CancelLockTrackAvailable() {
  _isLockTrack = false;
  _isLockTrackAvailable = _isTrackAvailable;
}

// Soft shadows: the keyword excludes them, so it is on when they are off.

void GameQuality::ApplySoftShadowMap(bool enable) {
  // Every change of soft shadows passes through this inversion: enable true turns the keyword off,
  // and enable false turns it on.
  SetShaderGlobalKey(kSoftShadowExcludeKeyword, !enable);
}

void GameQuality::SetSoftShadowMap(bool enable) {
  _isSoftShadowMapEnable = enable;
  if (!_isLockSoftShadowMap) ApplySoftShadowMap(enable);
}

void GameQuality::LockSoftShadowMap(bool enable) {
  _isLockSoftShadowMap = true;
  ApplySoftShadowMap(enable);
}

void GameQuality::CancelLockSoftShadowMap() {
  _isLockSoftShadowMap = false;
  ApplySoftShadowMap(_isSoftShadowMapEnable);
}

bool GameQuality::IsSoftShadowEnable() const {
  // Reads the global keyword, so it reports what is in force, including a locked value, rather
  // than the stored wish.
  return !velk::Shader::IsKeywordEnabled(kSoftShadowExcludeKeyword);
}

// Point shadows, brightness, world effects.

void GameQuality::LockPointShadow() {
  // There is no wish to restore here, just the flag and an event. The flag changes before the
  // event is posted, so listeners that read GetIsLockPointShadow see the new state; the cancel
  // follows the same order.
  _isLockPointShadow = true;
  EventManager::Instance()->PostMessage(EEventType::LockPointShadowEvent);
}

void GameQuality::CancelLockPointShadow() {
  _isLockPointShadow = false;
  EventManager::Instance()->PostMessage(EEventType::CancelLockPointShadowEvent);
}

void GameQuality::LockScreenBrightness(float scale) {
  _lastSreenBrightness = GameUtility::GetScreenBrightness();
  // Scales the brightness read just before: 0.8 with a scale of 0.5 sets 0.4.
  GameUtility::SetScreenBrightness(_lastSreenBrightness * scale);
}

void GameQuality::CancelLockScreenBrightness() { GameUtility::SetScreenBrightness(-1); }

void GameQuality::LockWorldEffectLv(int32_t count, float freq) {
  // The hook may be unset, in which case the request is dropped and not kept for later.
  if (const auto& lock = WorldHooks().lockWorldEffectLv) lock(count, freq);
}

void GameQuality::CancelLockWorldEffectLv() {
  if (const auto& cancel = WorldHooks().cancelLockWorldEffectLv) cancel();
}

int32_t GameQuality::GetCurEffectLvCount() const {
  const auto& count = WorldHooks().worldEffectLvCount;
  // -1 stands for no answer, as the world has installed no such hook; the two getters below do the
  // same.
  return count ? count() : -1;
}

float GameQuality::GetCurEffectLvFreq() const {
  const auto& freq = WorldHooks().worldEffectLvFreq;
  return freq ? freq() : -1.0f;
}

int32_t GameQuality::GetCurEffectLv() const {
  const auto& level = WorldHooks().worldEffectLv;
  return level ? level() : -1;
}

// Plain switches.

void GameQuality::SetShadowStyle(EShadowStyle style) {
  // An unchanged style posts no event. The new one is stored first, so that a listener reading
  // GetShadowStyle during the event gets it.
  if (style == _shadowStyle) return;
  _shadowStyle = style;
  EventManager::Instance()->PostMessage(EEventType::ArmShadowStyleChange);
}

void GameQuality::SetAnimCrossFade(bool enable) {
  if (enable == _isAnimCrossFade) return;
  _isAnimCrossFade = enable;
  // The shader keyword is switched before the delegate runs, so its handlers find both the flag
  // and the shaders already in the new state.
  SetShaderGlobalKey(kCrossFadeKeyword, enable);
  if (OnBakeAnimCrossFadeChange) OnBakeAnimCrossFadeChange();
}

void GameQuality::EnableCameraShake(bool enable) {
  ShellWorldHooks& world = WorldHooks();
  // The wish is written to the shared hooks as well as passed to the setter, so it is not lost
  // when no setter is installed yet.
  world.shakeCamera = enable;
  if (world.setShakeCamera) world.setShakeCamera(enable);
}

void GameQuality::SetQualityAnisoFilter(bool enable) {
  // Texture quality is set as one whole value, so it is read first and written back with a single
  // field changed; otherwise the mipmap limit would be reset.
  velk::TextureQuality quality = velk::GraphicsDevice::GetTextureQuality();
  quality.anisotropicFiltering = enable;
  velk::GraphicsDevice::SetTextureQuality(quality);
}

void GameQuality::SetShadow(bool enable) {
  RenderPipeLineManager::Instance()->SetShadow(enable);
  if (WorldHooks().refreshShadowPass) WorldHooks().refreshShadowPass();
}

void GameQuality::SetAddtionLight(int32_t mode) {
  RenderPipeLineManager::Instance()->SetAddtionalLight(mode);
}

void GameQuality::SetHDR(bool enable) { RenderPipeLineManager::Instance()->SetHDR(enable); }

void GameQuality::SetSRPBatcher(bool enable) {
  RenderPipeLineManager::Instance()->SetPipelineBatcher(enable);
}

void GameQuality::SetAA(bool enable) { RenderPipeLineManager::Instance()->SetAA(enable); }

void GameQuality::SetAA(int32_t level) { RenderPipeLineManager::Instance()->SetAA(level); }

void GameQuality::DisableReceiveShadows(bool disable) {
  RenderPipeLineManager::Instance()->DisablePipelineReceiveShadows(disable);
}

void GameQuality::SetDepthTexture(bool enable) {
  RenderPipeLineManager::Instance()->SetDepth(enable);
}

void GameQuality::SetRenderTextureAA(int32_t level) {
  (void)level;
  RenderTextureAA = 2;
}

void GameQuality::SetCutEffectLOD(int32_t enable, const std::vector<int32_t>& lod) {
  cutEffectLOD = lod;
  cutEffectLvEnable = enable > 0;
}

int32_t GameQuality::GetCutEffectLv() const {
  if (!cutEffectLvEnable) return 0;
  // A missing hook counts as -1, and an index outside the table gives no cut. With the table {0,
  // 1, 2}, map LOD 1 gives 1, while LOD 3 and LOD -1 give 0.
  const int32_t id = WorldHooks().currentLodId ? WorldHooks().currentLodId() : -1;
  if (id < 0 || id >= static_cast<int32_t>(cutEffectLOD.size())) return 0;
  return cutEffectLOD[static_cast<size_t>(id)];
}

void GameQuality::SetGlobalBaseMipmapLevel(int32_t level) {
  globalBaseMipmapLevel = level;
  // Read, change and write back, so that the anisotropic filtering chosen in SetQualityAnisoFilter
  // survives.
  velk::TextureQuality quality = velk::GraphicsDevice::GetTextureQuality();
  quality.mipmapLimit = level;
  velk::GraphicsDevice::SetTextureQuality(quality);
}

void GameQuality::SetTextureStreamingSetting() {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua) return;
  const auto list =
      lua->CallLuaFunc<std::vector<int32_t>>("QualityConfig.GetTextureStreamingSetting", {});
  // The scripts have to give all four numbers, although only the third is used: {1, 2, 1, 512}
  // sets a mipmap limit of 1, and a list of three throws before anything changes.
  if (list.size() < 4) {
    throw velk::ArgumentError("QualityConfig.GetTextureStreamingSetting gives " +
                              std::to_string(list.size()) + " numbers, not 4");
  }
  // This renderer loads every mip level: streaming on/off, the reduction and the budget have
  // nothing to steer; the mipmap limit is kept.
  SetGlobalBaseMipmapLevel(list[2]);
}

void GameQuality::OpenBakeRoad(int32_t ok, int32_t size, int32_t bakeShadow) {
  ShellWorldHooks& world = WorldHooks();
  if (world.changeCityRoadBake) {
    world.changeCityRoadBake(ok == 1, bakeShadow == 1, size);
  } else {
    // The road baker may not have installed its hook yet, so the request is left in the hooks for
    // it. Only one is held, and a later call replaces it. Only an ok or bakeShadow of exactly 1
    // counts as on.
    world.pendingCityRoadBake = ShellWorldHooks::CityRoadBake{ok == 1, bakeShadow == 1, size};
  }
}

void GameQuality::OpenBakeBigWorldLand(int32_t ok, int32_t size, int32_t bakeShadow) {
  KBigWorldLandBakeRenderFeature::ConfigEnable(ok == 1);
  (void)size;
  (void)bakeShadow;
}

void GameQuality::ConfigBigWorldDynamicShadowPass(bool dynamicPass) {
  auto* shadow = Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params();
  shadow->SetConfigDynamicPass(dynamicPass);
  shadow->immediately = true;
}

void GameQuality::SetSoftMaskOptimize(bool enable) {
  // The UI kit has no soft (alpha-graded) mask: its masks clip hard, by rectangle or stencil, and
  // have nothing to trade for speed. The scripts' quality tables still call this.
  (void)enable;
}

void GameQuality::SetShaderGlobalKey(const std::string& keyword, bool enable) {
  if (enable) {
    velk::Shader::EnableKeyword(keyword);
  } else {
    velk::Shader::DisableKeyword(keyword);
  }
}

void GameQuality::CheckMonoGCCollect() {
  LuaManager* lua = LuaManager::TryInstance();
  // The limit is fetched from the scripts while it is 0 and then kept for the life of the
  // settings. If they give 0, the next check asks again; a negative limit is kept and turns the
  // check off.
  if (_maxMonoUsedSize == 0 && lua)
    _maxMonoUsedSize = lua->CallLuaIntFunc("GlobalConfig.GetMaxMonoUsedSize", {});
  if (_maxMonoUsedSize <= 0 || !lua) return;
  // The managed heap of this client is the script state's.
  const int64_t bytes = lua->Env() ? lua->Env()->MemoryKilobytes() * 1024 : 0;
  // The limit is in units of 1048576 bytes and is widened before multiplying, since a limit of
  // 2048 would already overflow 32 bits. With a limit of 200 the threshold is 209715200 bytes, and
  // a heap of exactly that size is left alone.
  if (bytes <= static_cast<int64_t>(_maxMonoUsedSize) * 1048576) return;
  Logger::LogError("mono内存：" + std::to_string(bytes) + " 触发主动GC");
  velk::Bundle::UnloadUnusedAssets();
  lua->Collect();
}

void GameQuality::AddVolumeRegisterCallBack() {
  // A second boot (after the return to login) initialises again; one registration is enough.
  const VolumeCallback callback(this, &GameQuality::OnVolumeRegisterCallBack);
  auto& registered = velk::VolumeManager::Instance()->OnVolumeRegistered();
  // Contains finds the earlier registration because a delegate built from the same object and
  // method compares equal; Destroy relies on the same equality to remove it.
  if (!registered.Contains(callback)) registered += callback;
}

void GameQuality::OnVolumeRegisterCallBack(velk::Volume* volume) {
  if (!volume) return;
  const std::string_view defaultPath = ResDefine::PipelineAssetPath;
  // Takes what follows the last slash, so "Pipes/High" gives "High". Without a slash, rfind gives
  // npos, and adding 1 wraps to 0, which keeps the whole string.
  std::string pipelineName(defaultPath.substr(defaultPath.rfind('/') + 1));
  velk::SceneObject* owner = volume->GetSceneObject();
  const auto* change = owner ? owner->GetComponent<ChangeRenderPipline>() : nullptr;
  // A volume whose object carries its own target pipeline is looked up under that pipeline's name
  // instead of the default.
  if (change && change->targetAsset) pipelineName = change->targetAsset->GetName();
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  const std::string path =
      lua->CallLuaStringFunc("GlobalConfig.GetVolumeProfilePath", {velk::LuaValue(pipelineName)});
  // No path means no profile for this pipeline: the volume keeps what it has, and the reference
  // held from an earlier load is not released.
  if (path.empty()) return;
  // One profile is held at a time, whichever volume it served.
  if (_volumeProfileRef) _volumeProfileRef->Release();
  // Loading finishes later, and the volume may be destroyed by then. The callback holds it weakly
  // and gives up when it is gone.
  const velk::Weak<velk::Volume> target(volume);
  _volumeProfileRef = ResManager::Instance()->AsyncLoadAsset(
      path, ResManager::LoadCallback::Closure(volume, [target](velk::Object* loaded) {
        velk::Volume* owner = target.Get();
        if (!owner) return;
        velk::VolumeProfile* profile = nullptr;
        // The profile may arrive wrapped in a data asset or as the object itself. If neither
        // yields one, the volume's present profile stays.
        if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) {
          profile = asset->ValueAs<velk::VolumeProfile>();
        } else {
          profile = velk::Cast<velk::VolumeProfile>(loaded);
        }
        if (profile) owner->SetProfile(profile);
      }));
}

void GameQuality::Destroy() {
  // Gives up the loaded profile, then clears the reference so that nothing releases it twice. The
  // volume callback is removed as well, since it points at this object and must not outlive it.
  if (_volumeProfileRef) _volumeProfileRef->Release();
  _volumeProfileRef.Reset();
  if (velk::VolumeManager* volumes = velk::VolumeManager::Instance()) {
    volumes->OnVolumeRegistered() -= VolumeCallback(this, &GameQuality::OnVolumeRegisterCallBack);
  }
}
