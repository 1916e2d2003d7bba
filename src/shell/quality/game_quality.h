// The current quality level and the graphics switches that the rest of the client consults. At boot
// `Init` sets the engine's loading defaults, works out the level (the player's saved choice, else
// the device grade) and initialises the asset system; once the scripts run, the login state applies
// the level through the scripts' quality configuration. Every switch that a screen or mode may
// force for a while is a stored wish plus a lock, so that the player's setting comes back when the
// lock goes. A lazily created singleton; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/system/asset_reference.h"
#include "core/defines/res_define.h"
#include "core/framework/manager_base.h"
#include "core/text/enum_names.h"
#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"
#include "shell/device/device_level.h"

namespace velk {
class Volume;
}

namespace Velk::Res {
enum class EAssetLoadMode : int32_t;
}  // namespace Velk::Res

class VELK_REFLECT GameQuality : public ManagerBase<GameQuality> {
 public:
  /// Which saved custom setting.
  enum class VELK_REFLECT GameCustomEnum : int32_t { None = 0, GameQuality = 1, Bloom = 2 };
  /// A saved three-way switch.
  enum class VELK_REFLECT SwitchEnum : int32_t { None = 0, On = 1, Off = 2 };
  /// How troops cast shadows.
  enum class VELK_REFLECT EShadowStyle : int32_t {
    None = 0,
    Point = 1,
    AnimBake = 2,
    ShadowMap = 3
  };

  VELK_NATIVE static constexpr const char* kCustomGameQualityKey = "CUSTOM_GAME_QUALITY";
  VELK_NATIVE static constexpr const char* kCustomBloomKey = "CUSTOM_BLOOM";
  /// The level taken when neither a saved choice nor the device list gives one.
  VELK_NATIVE static constexpr QualityLevel kFallbackLevel = QualityLevel::Normal;

  /// The anti-aliasing samples of the temporary render textures that the render utility makes.
  static inline int32_t RenderTextureAA = 2;

  /// Called after the cross-fade switch changes.
  velk::Delegate<void()> OnBakeAnimCrossFadeChange;
  bool cutEffectLvEnable = false;
  std::vector<int32_t> cutEffectLOD = std::vector<int32_t>(10, 0);
  int32_t globalBaseMipmapLevel = 0;

  // Level and lifecycle.
  void Init();
  /// Starts the asset system on the resource root with a new decrypter.
  VELK_NATIVE void SetAssetQuality(Velk::Res::EAssetLoadMode resMode,
                                   ResDefine::ResQuality resQuality);
  void SwitchDefaultQuality();
  void SwitchLevel(QualityLevel level);
  void SwitchLevelInt(int32_t level);
  void SetLowLevel();
  void SetNormalLevel();
  void SetHighLevel();
  void SetUltimateLevel();
  int32_t GetDefaultQuality();
  void SetDefaultQuality();
  VELK_PROPERTY QualityLevel GetCurQualityLv() const { return _curQLevel; }

  // Saved custom settings.
  /// The saved `SwitchEnum` (Bloom) or `QualityLevel` (GameQuality) as its number; nothing else.
  std::optional<int32_t> GetCustomSettings(GameCustomEnum which);
  void SetCustomSettings(GameCustomEnum which, int32_t value);
  void SetCustomSettingsInt(GameCustomEnum which, int32_t value) {
    SetCustomSettings(which, value);
  }
  void ClearAllLocalQualitySettings();
  bool IsBloomCustom();

  // Switches with a lock.
  void SetBloomEnable(bool enable);
  void LockSetBloom(bool enable);
  void CancelLockSetBloom();
  VELK_PROPERTY bool GetIsBloomEnable() const;
  bool IsLockBloomDisable() const;

  void SetSceneCameraResolution(float scale);
  void LockSceneCameraResolution(float scale, bool isGlobal);
  void CancelLockSceneCameraResolution(bool isGlobal);
  float GetCurGlobalCameraResolution() const;

  void SetShadowMapResolution(int32_t resolution);
  void SetShadowMapReolustionHigh() { SetShadowMapResolution(2048); }
  void SetShadowMapReolustionNormal() { SetShadowMapResolution(1024); }
  void DefualtShadowMapResolution();
  void LockShadowMapResolution(int32_t resolution);
  void CancelLockShadowMapResolution();
  int32_t GetCurMainLightShadowmapResolution() const;

  void SetShaderLod(int32_t lod);
  void LockShaderLod(int32_t lod);
  void CancelLockShaderLod();
  int32_t GetCurShaderLod() const;

  void SetTrackAvailable(bool available);
  void LockTrackAvailable(bool available);
  void CancelLockTrackAvailable();
  VELK_PROPERTY bool GetIsTrackAvailable() const {
    return _isLockTrack ? _isLockTrackAvailable : _isTrackAvailable;
  }

  void SetSoftShadowMap(bool enable);
  void LockSoftShadowMap(bool enable);
  void CancelLockSoftShadowMap();
  bool IsSoftShadowEnable() const;

  void LockPointShadow();
  void CancelLockPointShadow();
  VELK_PROPERTY bool GetIsLockPointShadow() const { return _isLockPointShadow; }

  void LockScreenBrightness(float scale);
  void CancelLockScreenBrightness();

  void LockWorldEffectLv(int32_t count, float freq);
  void CancelLockWorldEffectLv();
  int32_t GetCurEffectLvCount() const;
  float GetCurEffectLvFreq() const;
  int32_t GetCurEffectLv() const;

  // Plain switches.
  void SetShadowStyle(EShadowStyle style);
  VELK_PROPERTY EShadowStyle GetShadowStyle() const { return _shadowStyle; }
  void SetAnimCrossFade(bool enable);
  VELK_PROPERTY bool GetIsAnimCrossFade() const { return _isAnimCrossFade; }
  void SetUIBlur(bool enable) { _isUIBlur = enable; }
  VELK_PROPERTY bool GetISUICanBlur() const { return _isUIBlur; }
  void SetRainEffectEnable(bool enable) { _isRainEffectEnable = enable; }
  VELK_PROPERTY bool GetIsRainEffectEnable() const { return _isRainEffectEnable; }
  void EnableCameraShake(bool enable);
  void SetQualityAnisoFilter(bool enable);
  void SetShadow(bool enable);
  void SetAddtionLight(int32_t mode);
  void SetHDR(bool enable);
  void SetSRPBatcher(bool enable);
  void SetAA(bool enable);
  void SetAA(int32_t level);
  void DisableReceiveShadows(bool disable);
  void SetRenderTextureAA(int32_t level);
  void SetCutEffectLOD(int32_t enable, const std::vector<int32_t>& lod);
  int32_t GetCutEffectLv() const;
  void SetGlobalBaseMipmapLevel(int32_t level);
  int32_t GetGlobalBaseMipmapLevel() const { return globalBaseMipmapLevel; }
  void SetTextureStreamingSetting();
  void OpenBakeRoad(int32_t ok, int32_t size, int32_t bakeShadow);
  void OpenBakeBigWorldLand(int32_t ok, int32_t size, int32_t bakeShadow);
  void ConfigBigWorldDynamicShadowPass(bool dynamicPass);
  void SetSoftMaskOptimize(bool enable);
  void SetShaderGlobalKey(const std::string& keyword, bool enable);
  void CheckMonoGCCollect();
  void AddVolumeRegisterCallBack();
  /// Loads the profile that the scripts name for the volume's pipeline and makes it the volume's.
  void OnVolumeRegisterCallBack(velk::Volume* volume);

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<GameQuality>;
  GameQuality();

  /// The device grade's level; Normal, logged, when the device list gives none.
  QualityLevel DeviceQuality();
  void SetDepthTexture(bool enable);
  void ApplyBloom(bool enable);
  void ApplySceneCameraResolution(float scale);
  void ApplyShadowMapResolution(int32_t resolution);
  void ApplyShaderLod(int32_t lod);
  void ApplySoftShadowMap(bool enable);

  QualityLevel _curQLevel = QualityLevel::Normal;
  int32_t _mainLightShadowMapResolution = 0;
  bool _isLockShadowMapResolution = false;
  bool _isBloomEnable = true;
  bool _isRainEffectEnable = true;
  bool _isTrackAvailable = true;
  bool _isLockTrackAvailable = true;
  bool _isLockTrack = false;
  float _lastResolutionScale = 1;
  bool _isLockResolution = false;
  bool _isLockBloom = false;
  int32_t _curShaderLod;
  bool _isLockShaderLod = false;
  float _lastSreenBrightness = 1;
  bool _isLockPointShadow = false;
  bool _isLockSoftShadowMap = false;
  bool _isSoftShadowMapEnable = false;
  int32_t _maxMonoUsedSize = 0;
  EShadowStyle _shadowStyle = EShadowStyle::None;
  velk::Ref<Velk::Res::AssetReference> _volumeProfileRef;
  bool _isAnimCrossFade = false;
  bool _isUIBlur = true;
};

template <>
struct EnumNames<GameQuality::SwitchEnum> {
  static constexpr std::string_view kType = "SwitchEnum";
  static constexpr std::pair<GameQuality::SwitchEnum, std::string_view> kMembers[] = {
      {GameQuality::SwitchEnum::None, "None"},
      {GameQuality::SwitchEnum::On, "On"},
      {GameQuality::SwitchEnum::Off, "Off"},
  };
};
