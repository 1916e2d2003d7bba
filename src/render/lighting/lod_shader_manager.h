// Chooses the global maximum shader detail level of the world scenes from the world camera's
// height: three height bands (near, middle, far), each with a detail level per quality level, all
// supplied by the scripts' quality configuration. The level changes only when the camera leaves
// its band or the quality level changes; while the camera dives only the dive messages move it.
#pragma once

#include <array>
#include <cstdint>

#include "core/framework/manager_base.h"
#include "engine/reflect/macros.h"

class IMessage;

enum class VELK_REFLECT ShaderDistanceEnum : int32_t {
  None = -1,
  Near = 0,
  Middle = 1,
  Far = 2,
  Max = 3
};

class VELK_REFLECT LodShaderManager : public ModuleManager<LodShaderManager> {
 public:
  /// Detail levels of the three bands.
  struct VELK_REFLECT ShaderLodData {
    VELK_FIELD int32_t Far = 0;
    VELK_FIELD int32_t Middle = 0;
    VELK_FIELD int32_t Near = 0;
  };
  /// A camera-height band, `Min` inclusive, `Max` exclusive.
  struct VELK_REFLECT ShaderDistanceData {
    VELK_FIELD float Min = 0.0f;
    VELK_FIELD float Max = 0.0f;
  };

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Takes the quality levels' detail levels and the bands from the scripts, once.
  void Init();
  void UpdateShaderLodByHeight(float height);
  void UpdateQualityShaderLodData();
  void SetShaderLod(ShaderDistanceEnum sde);
  void UpdateShaderLod(int32_t shaderLod);
  void OnDiveLod(IMessage* message);
  void OnGameQualityChange(IMessage* message);

  ShaderDistanceEnum GetCurrentBand() const { return _lastSDE; }
  VELK_NATIVE const ShaderLodData& CurrentLodData() const { return _curQualityShaderLodData; }

 private:
  friend class ManagerBase<LodShaderManager>;
  LodShaderManager() = default;
  void Listen(bool listen);

  ShaderLodData _UltimateLodData;
  ShaderLodData _HighLodData;
  ShaderLodData _NormalLodData;
  ShaderLodData _LowLodData;
  ShaderLodData _curQualityShaderLodData;
  std::array<ShaderDistanceData, 3> _shaderRunTime{};
  ShaderDistanceEnum _lastSDE = ShaderDistanceEnum::Near;
  ShaderDistanceData _lastSDD;
  float _lastCamHeight = 0.0f;
  bool _isCameraDive = false;
  bool _isInit = false;
};
