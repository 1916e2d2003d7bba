/*
 * Turns footprint requests into fading instanced quads, with one job per track type. A request
 * passes the quality switch and the script filter in the manager, then reaches the type's job,
 * which is made on first need. A tick ages the prints, sweeps out faded ones and copies matrices
 * for drawing; the update draws them. A job's matrices, ages and alphas are parallel lists, so one
 * index names the same print in all three. The manager works only between `Start` and `Destroy`.
 */
#include "world/troops/track/track_manager.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/utility/game_utility.h"
#include "engine/anim/model_asset.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/jobs/parallel.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "script/lua_manager.h"
#include "shell/quality/game_quality.h"

namespace {

constexpr size_t kFadeBatch = 32;
// One below `MAX_COUNT`, so a full list still passes the `< MAX_COUNT` test in `TrackJob::Tick`
// and fits the draw array.
constexpr int32_t kMaxPrints = 1023;

/// The first result of a script function of one integer argument, or none when the scripts are
/// not up, the call failed or it gave nothing.
std::optional<velk::LuaValue> Ask(const char* name, int32_t arg) {
  LuaManager* scripts = LuaManager::TryInstance();
  if (!scripts || !scripts->LuaEnvExist()) return std::nullopt;
  auto results = scripts->CallLuaFunc(name, {velk::LuaValue(arg)});
  if (!results || results->empty() || results->front().IsNil()) return std::nullopt;
  return results->front();
}

// Integers and floating-point numbers both pass. Another kind is logged, while NaN and infinity
// are dropped silently, so the callers' `value_or` defaults cover them.
std::optional<double> AskNumber(const char* name, int32_t arg) {
  const std::optional<velk::LuaValue> value = Ask(name, arg);
  if (!value) return std::nullopt;
  const auto kind = value->GetKind();
  if (kind != velk::LuaValue::Kind::Integer && kind != velk::LuaValue::Kind::Number) {
    velk::LogError("TrackManager: {}({}) gave a {}, not a number", name, arg, value->KindName());
    return std::nullopt;
  }
  const double number = value->ToNumber();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::string AskString(const char* name, int32_t arg) {
  const std::optional<velk::LuaValue> value = Ask(name, arg);
  if (!value) return {};
  if (value->GetKind() != velk::LuaValue::Kind::String) {
    velk::LogError("TrackManager: {}({}) gave a {}, not a path", name, arg, value->KindName());
    return {};
  }
  return value->AsString();
}

bool TracksAvailable() {
  const GameQuality* quality = GameQuality::TryInstance();
  return quality && quality->GetIsTrackAvailable();
}

}  // namespace

// Touches only the entries of its own index, so prints can be processed in any order without
// locks. With a delay of 2 s, a print aged 0.5 s gets alpha 0.75; from 2 s on it gets exactly 0,
// which marks it for the sweep in `Tick`.
void TrackJob::TrackJobTransit::Execute(size_t index) const {
  const float age = LastDeltaTime[index] + DeltaTime;
  LastDeltaTime[index] = age;
  LerpRet[index] = age >= Delay ? 0.0f : 1.0f - age / Delay;
}

TrackJob::TrackJob(TrackType type) : _trackT(type) {
  _drawMatrix.resize(MAX_COUNT);
  const int32_t key = static_cast<int32_t>(type);
  const std::string path = AskString("GlobalConfig.GetTrackResPath", key);
  // Without a path the job never gets its lists: `Spwan` and `Tick` then return early, and the
  // type leaves no prints.
  if (path.empty()) return;
  // The load may end after the job is gone; the weak handle then turns the callback into a no-op.
  velk::Weak<TrackJob> self(this);
  _ar = ResManager::Instance()->AsyncLoadAsset(
      path, ResManager::LoadCallback::Closure(this, [self](velk::Object* asset) {
        if (TrackJob* job = self.Get()) job->OnMaterialLoaded(asset);
      }));
  _scale = float(AskNumber("GlobalConfig.GetTrackScale", key).value_or(1.0));
  const double delay = AskNumber("GlobalConfig.GetTrackDelay", key).value_or(1.0);
  // A fade time of zero or less would divide by zero: such prints vanish at once.
  _delay = delay > 0.0 ? float(delay) : 0.0f;
  _totalCount = 0;
  _footPrintMesh = GameUtility::CreateQuadeMesh(1.0f, false);
  _matBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
  _matrix.reserve(InitalCount);
  _lastDeltaTime.reserve(InitalCount);
  _lerpRet.reserve(InitalCount);
  _hasLists = true;
}

TrackJob::~TrackJob() = default;

velk::Material* TrackJob::FootMaterial() const { return _footMat.Get(); }

void TrackJob::OnMaterialLoaded(velk::Object* asset) {
  // A load that ends after `Destroy` must not give the job a material again. `Destroy` may already
  // have released the reference, hence the null check.
  if (_isDestroyed) {
    if (_ar) _ar->Release();
    _ar.Reset();
    return;
  }
  // A print's material comes as a data asset, as the material itself, or as the first material
  // of a model (the form in which content authors materials).
  auto* material = velk::Cast<velk::Material>(asset);
  if (auto* data = velk::Cast<velk::DataAsset>(asset)) material = data->ValueAs<velk::Material>();
  if (auto* model = velk::Cast<velk::ModelAsset>(asset); model && model->GetMaterialCount() > 0)
    material = model->GetMaterial(0);
  if (!material && asset)
    velk::LogError("TrackJob: the print asset of type {} is no material",
                   static_cast<int32_t>(_trackT));
  _footMat = velk::Ref<velk::Material>(material);
}

// The three lists grow together. A request beyond the cap is dropped, and faded prints count
// towards the cap until the sweep removes them.
void TrackJob::Spwan(velk::Vector3 position, velk::Quaternion rotation) {
  if (!_hasLists || _totalCount >= kMaxPrints) return;
  ++_totalCount;
  _matrix.push_back(velk::Matrix4x4::TRS(position, rotation, {_scale, _scale, _scale}));
  _lastDeltaTime.push_back(0.0f);
  _lerpRet.push_back(1.0f);
  _dirty = true;
}

void TrackJob::Tick(float deltaTime) {
  if (JobRType != JobRunType::LogicJob || !_hasLists || _totalCount == 0) return;
  _lastCheckTime += deltaTime;
  // A fade time of zero or less fades at once: every age reaches it, so nothing divides by it.
  const TrackJobTransit transit{_delay, deltaTime, _lastDeltaTime.data(), _lerpRet.data()};
  velk::ParallelFor(size_t(_totalCount), kFadeBatch, [&transit](size_t i) { transit.Execute(i); });
  const int32_t drawnBefore = _drawMatrix.empty() ? 0 : _lastDrawCount;
  if (_lastCheckTime >= CheckDelay) {
    _lastCheckTime = 0.0f;
    // Runs from the back, so the last print, which fills the gap, has already been checked and
    // kept. With prints 0 to 4, of which 1 and 3 are faded, 4 moves to slot 3, then to slot 1,
    // which leaves 0, 4, 2.
    for (int32_t i = _totalCount - 1; i >= 0; --i) {
      if (_lerpRet[size_t(i)] > 0.0f) continue;
      const size_t last = size_t(_totalCount - 1);
      _matrix[size_t(i)] = _matrix[last];
      _lastDeltaTime[size_t(i)] = _lastDeltaTime[last];
      _lerpRet[size_t(i)] = _lerpRet[last];
      _matrix.pop_back();
      _lastDeltaTime.pop_back();
      _lerpRet.pop_back();
      --_totalCount;
      _dirty = true;
    }
  }
  // Any change of the prints, an addition or a removal, refreshes the draw array: comparing the
  // counts alone misses a frame that removes as many as it adds.
  const bool changed = _totalCount != drawnBefore || _dirty;
  // The sweep reorders alphas and matrices alike, so the copy must follow in the same tick, or
  // `Draw` would pair alphas with the wrong matrices. An emptied list needs no copy, as `Draw`
  // returns at a count of zero.
  if (changed && _totalCount >= 1 && _totalCount < MAX_COUNT && !_drawMatrix.empty()) {
    std::copy_n(_matrix.begin(), _totalCount, _drawMatrix.begin());
    _lastDrawCount = _totalCount;
  }
  _dirty = false;
}

void TrackJob::Draw() {
  // The material arrives by an asynchronous load, so prints may age and even fade before the first
  // draw.
  if (JobRType != JobRunType::LogicJob || !_footPrintMesh || !_footMat || !_matBlock) return;
  const size_t alphas = _lerpRet.size();
  if (alphas < 1 || alphas > size_t(kMaxPrints) || _totalCount <= 0) return;
  _matBlock->Clear();
  _matBlock->SetFloatArray("_AlphaScale", _lerpRet);
  velk::Graphics::DrawMeshInstanced(
      _footPrintMesh.Get(), 0, _footMat.Get(),
      std::span<const velk::Matrix4x4>(_drawMatrix.data(), size_t(_totalCount)), _matBlock.Get());
}

void TrackJob::Clear() {
  _totalCount = 0;
  _lastDrawCount = 0;
  _matrix.clear();
  _lastDeltaTime.clear();
  _lerpRet.clear();
}

void TrackJob::Destroy() {
  _isDestroyed = true;
  _matBlock.Reset();
  if (_ar) _ar->Release();
  _ar.Reset();
  _drawMatrix.clear();
  _drawMatrix.shrink_to_fit();
  _lastDrawCount = 0;
  _matrix = {};
  _lastDeltaTime = {};
  _lerpRet = {};
  _hasLists = false;
  _totalCount = 0;
  _footPrintMesh.Reset();
  velk::Object::Destroy();
}

TrackManager::~TrackManager() = default;

TrackJob* TrackManager::Job(TrackType type) const {
  auto found = _trackDic.find(static_cast<int32_t>(type));
  return found == _trackDic.end() ? nullptr : found->second.Get();
}

// Does nothing while tracks are off, so `_isStart` stays false; `OnGameQualityChange` calls it
// again once they are on.
void TrackManager::Start() {
  if (!TracksAvailable()) return;
  _spwanTrackDic.clear();
  _soldierTrackTypeDic.clear();
  _trackDic.clear();
  // Stays empty when the scripts are not up or define no such function; `SpwanTrack` then skips
  // that filter.
  _IsTrackAvailableFun = nullptr;
  LuaManager* scripts = LuaManager::TryInstance();
  if (scripts && scripts->LuaEnvExist()) {
    const velk::LuaValue config = scripts->Env()->Find("GlobalConfig");
    if (config.GetKind() == velk::LuaValue::Kind::Table) {
      const velk::LuaValue function = config.AsTable().Get("IsTrackAvailable");
      if (function.GetKind() == velk::LuaValue::Kind::Function)
        _IsTrackAvailableFun = velk::MakeLuaDelegate<bool(int32_t)>(function.AsFunction());
    }
  }
  _isStart = true;
}

void TrackManager::OnGameQualityChange() {
  const bool available = TracksAvailable();
  if (!available && _isStart) {
    Destroy();
  } else if (available && !_isStart) {
    Start();
  }
  // Spawn delays are asked anew after any quality change, the cached track types only after a
  // restart.
  _spwanTrackDic.clear();
}

void TrackManager::SpwanTrack(TrackType type, velk::Vector3 position, velk::Quaternion rotation) {
  if (!_isStart || !TracksAvailable()) return;
  const int32_t key = static_cast<int32_t>(type);
  if (_IsTrackAvailableFun) {
    // A failing script costs this one print instead of passing the exception on to the caller.
    try {
      if (!_IsTrackAvailableFun(key)) return;
    } catch (const std::exception& error) {
      velk::LogError("TrackManager: GlobalConfig.IsTrackAvailable({}) failed: {}", key,
                     error.what());
      return;
    }
  }
  // A job that found no print path stays in the map too, so the scripts are not asked again at
  // every print.
  velk::Ref<TrackJob>& job = _trackDic[key];
  if (!job) job = velk::MakeRef<TrackJob>(type);
  job->Spwan(position, rotation);
}

// Caches the answer, failures included: a soldier type whose call failed stays at `None` until
// `Start` or `Destroy` clears the map.
TrackType TrackManager::GetTrackTypeBySoldierType(int32_t soldierType) {
  if (!_isStart) return TrackType::None;
  auto found = _soldierTrackTypeDic.find(soldierType);
  if (found != _soldierTrackTypeDic.end()) return found->second;
  const std::optional<velk::LuaValue> value =
      Ask("GlobalConfig.GetTrackTypeBySoldierType", soldierType);
  TrackType type = TrackType::None;
  if (value && value->GetKind() == velk::LuaValue::Kind::Integer) {
    // Negative answers become 0, which is `None`. Numbers without a name in the enum, such as 9,
    // are kept and work as keys.
    type = static_cast<TrackType>(int32_t(std::clamp<int64_t>(value->AsInteger(), 0, INT32_MAX)));
  } else if (value) {
    velk::LogError("TrackManager: GetTrackTypeBySoldierType({}) gave a {}, not an integer",
                   soldierType, value->KindName());
  }
  _soldierTrackTypeDic[soldierType] = type;
  return type;
}

float TrackManager::GetSpwanTrackDelay(int32_t soldierType) {
  if (!_isStart) return 0.0f;
  auto found = _spwanTrackDic.find(soldierType);
  if (found != _spwanTrackDic.end()) return found->second;
  // A failed or missing answer is cached as 0 as well, until a quality change, `Start` or
  // `Destroy` clears the map.
  const float delay =
      float(AskNumber("GlobalConfig.GetTrackSwapnDelay", soldierType).value_or(0.0));
  _spwanTrackDic[soldierType] = delay;
  return delay;
}

void TrackManager::Tick(float deltaTime) {
  if (!_isStart) return;
  for (auto& [type, job] : _trackDic)
    job->Tick(deltaTime);
  ManagerBase::Tick(deltaTime);
}

void TrackManager::Update() {
  if (!_isStart) return;
  for (auto& [type, job] : _trackDic)
    job->Update();
  ManagerBase::Update();
}

void TrackManager::Destroy() {
  if (!_isStart) return;
  _isStart = false;
  // Ends the jobs explicitly: one that is still referenced elsewhere would otherwise live on with
  // its lists and its load.
  for (auto& [type, job] : _trackDic)
    job->Destroy();
  _trackDic.clear();
  _spwanTrackDic.clear();
  _soldierTrackTypeDic.clear();
  _IsTrackAvailableFun = nullptr;
  ManagerBase::Destroy();
}

// Removes the prints but keeps the jobs, so the settings and material of a type need not be
// fetched again.
void TrackManager::ClearAll() {
  if (!_isStart) return;
  for (auto& [type, job] : _trackDic)
    job->Clear();
}
