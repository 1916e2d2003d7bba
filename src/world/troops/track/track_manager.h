// Footprints of marching soldiers. Every print of one track type lives in one `TrackJob`: lists of
// matrices, ages and alphas; a data-parallel job fades the prints from alpha 1 to 0 over the
// type's fade time, faded prints are removed every 5 s, and all prints of the type are drawn in one
// instanced draw with a per-instance alpha array. `TrackManager` owns the jobs, asks the scripts
// for the per-type and per-kind settings, and follows the quality switch for tracks. The arm
// manager drives it: start, tick, update (the draw) and destroy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/troops/soldier/soldier.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace velk {
class Material;
class MaterialPropertyBlock;
class Mesh;
}  // namespace velk

/// `LogicJob` fades and draws the prints; `Prim` leaves both off.
enum class VELK_REFLECT JobRunType : int32_t { Prim = 0, LogicJob = 1 };

/// The prints of one track type.
class VELK_REFLECT TrackJob : public velk::Object {
 public:
  static constexpr int32_t InitalCount = 20;
  static constexpr float CheckDelay = 5.0f;
  static constexpr int32_t MAX_COUNT = 1024;
  VELK_NATIVE inline static float GlobalScale = 1.0f;
  VELK_NATIVE inline static JobRunType JobRType = JobRunType::LogicJob;

  /// The fade job's view of the prints.
  struct TrackJobTransit {
    float Delay = 1.0f;
    float DeltaTime = 0.0f;
    float* LastDeltaTime = nullptr;
    float* LerpRet = nullptr;
    void Execute(size_t index) const;
  };

  explicit TrackJob(TrackType type);
  ~TrackJob() override;

  void Spwan(velk::Vector3 position, velk::Quaternion rotation);
  void Tick(float deltaTime);
  void Update() { Draw(); }
  void Draw();
  void Clear();
  /// Ends the job: its lists, mesh, block and material load are given up.
  void Destroy();

  VELK_PROPERTY float GetDelay() const { return _delay; }
  VELK_PROPERTY void SetDelay(float value) { _delay = value; }
  VELK_NATIVE TrackType TrackT() const { return _trackT; }
  VELK_NATIVE int32_t TotalCount() const { return _totalCount; }
  VELK_NATIVE int32_t LastDrawCount() const { return _lastDrawCount; }
  VELK_NATIVE float Scale() const { return _scale; }
  VELK_NATIVE bool HasLists() const { return _hasLists; }
  VELK_NATIVE velk::Material* FootMaterial() const;
  VELK_NATIVE const std::vector<float>& Alphas() const { return _lerpRet; }
  VELK_NATIVE const std::vector<velk::Matrix4x4>& Matrices() const { return _matrix; }

 private:
  void OnMaterialLoaded(velk::Object* asset);

  TrackType _trackT = TrackType::None;
  int32_t _totalCount = 0;
  velk::Ref<velk::Material> _footMat;
  bool _isDestroyed = false;
  velk::Ref<Velk::Res::AssetReference> _ar;
  bool _hasLists = false;
  std::vector<velk::Matrix4x4> _matrix;
  std::vector<float> _lastDeltaTime;
  std::vector<float> _lerpRet;
  velk::Ref<velk::MaterialPropertyBlock> _matBlock;
  float _delay = 1.0f;
  float _lastCheckTime = 0.0f;
  velk::Ref<velk::Mesh> _footPrintMesh;
  std::vector<velk::Matrix4x4> _drawMatrix;
  int32_t _lastDrawCount = 0;
  float _scale = 1.0f;
  float _globalScale = 1.0f;
  /// The prints changed since the draw array was last filled.
  bool _dirty = false;
};

class VELK_REFLECT TrackManager : public ManagerBase<TrackManager> {
 public:
  using IsTrackAvailable = velk::Delegate<bool(int32_t trackType)>;

  ~TrackManager() override;

  void Start();
  void OnGameQualityChange();
  void SpwanTrack(TrackType type, velk::Vector3 position, velk::Quaternion rotation);
  TrackType GetTrackTypeBySoldierType(int32_t soldierType);
  float GetSpwanTrackDelay(int32_t soldierType);
  void Tick(float deltaTime) override;
  void Update() override;
  void Destroy() override;
  void ClearAll();
  void ChangeGlobalScale(float scale) { TrackJob::GlobalScale = scale; }

  VELK_NATIVE bool IsStarted() const { return _isStart; }
  /// The job of a type, or null before its first print.
  VELK_NATIVE TrackJob* Job(TrackType type) const;

 private:
  friend class ManagerBase<TrackManager>;
  TrackManager() = default;

  std::map<int32_t, velk::Ref<TrackJob>> _trackDic;
  std::unordered_map<int32_t, float> _spwanTrackDic;
  std::unordered_map<int32_t, TrackType> _soldierTrackTypeDic;
  bool _isStart = false;
  IsTrackAvailable _IsTrackAvailableFun;
};
