/*
 * Turns the world's rain on and off and fits its effects to the camera. Run switches the shader
 * keyword on, prepares everything through Init, starts the fade task and shows the screen effect;
 * StopfadeOut and Pause turn these off again, and Destroy frees what Init made so that a later Run
 * can rebuild it. The near state covers the camera's view at cloud height with a grid of pooled
 * rain units. Its asset loads in the background, so the grid waits until the asset has arrived and
 * the state has been entered, in whichever order.
 */
#include "world/scene/env/rain_manager.h"

#include <algorithm>
#include <cmath>

#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/anim/template_instance.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/shader.h"
#include "engine/lua/lua_convert.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/pipeline/post_process_manager.h"
#include "script/lua_manager.h"
#include "world/map/detail/lod_manager.h"

namespace {

constexpr const char* kRainyKeyword = "_RAINY";
constexpr const char* kRainyValue = "_Rainy";
constexpr const char* kScreenEffectPath = "Models/Prefabs/gfx_common_rain_screen";
constexpr const char* kRainEffectPath = "Models/Prefabs/gfx_common_rain";
// Colour, contrast and saturation for rain, the same for fine weather, and timeOFineToRainy: 3 + 2
// + 3 + 2 + 1 = 11.
constexpr size_t kWeatherParamCount = 11;
/// Detail levels from which the rain is at full strength and the near rain stops.
constexpr int kFullRainLod = 5;
constexpr size_t kUnitRoom = 50;

}  // namespace

RainManager::RainManager() = default;
RainManager::~RainManager() = default;

velk::SceneObject* RainManager::ScreenEffect() const { return rainScreenEffect.Get(); }

// A missing table or function leaves the current values. A function once found stays in
// _getWeatherParams and is used again when a later lookup fails.
void RainManager::ReadWeatherParams() {
  LuaManager* lua = LuaManager::TryInstance();
  if (velk::LuaRuntime* env = lua ? lua->Env() : nullptr) {
    velk::LuaValue config = env->Find("GlobalConfig");
    if (config.GetKind() == velk::LuaValue::Kind::Table) {
      velk::LuaValue found = config.AsTable().Get("GetWeatherParams");
      if (found.GetKind() == velk::LuaValue::Kind::Function) _getWeatherParams = found.AsFunction();
    }
  }
  if (!_getWeatherParams) return;
  std::vector<float> params;
  try {
    params = _getWeatherParams.Call<std::vector<float>>();
  } catch (const std::exception& error) {
    Logger::LogError(std::string("RainManager: GlobalConfig.GetWeatherParams failed: ") +
                     error.what());
    return;
  }
  if (params.size() < kWeatherParamCount) {
    // The values at construction stay.
    Logger::LogError("RainManager: GlobalConfig.GetWeatherParams gave " +
                     std::to_string(params.size()) + " numbers, 11 are needed");
    return;
  }
  // Assigned after the length check, so the fields change together or not at all; numbers past the
  // eleventh are ignored.
  RainyColor = velk::Color(params[0], params[1], params[2], 1.0f);
  RainyCoRntrastAndSaturation = velk::Vector2(params[3], params[4]);
  FineColor = velk::Color(params[5], params[6], params[7], 1.0f);
  FineContrastAndSaturation = velk::Vector2(params[8], params[9]);
  timeOFineToRainy = params[10];
}

// Runs once until Destroy clears bInit. The screen effect is optional: when it does not load, the
// states exist and bInit is already set, so the rain goes on without it and the next Run does not
// try the load again.
void RainManager::Init() {
  if (bInit) return;
  ReadWeatherParams();
  nearState = std::make_unique<RainInNear>();
  farState = std::make_unique<RainInFar>();
  bInit = true;
  assetref = velk::MakeRef<Velk::Res::AssetReference>(kScreenEffectPath, nullptr);
  Velk::Res::AssetOperationHandle* handle = assetref->LoadAssetSync();
  // The effect's asset is a prefab or a model; its copy is what the camera carries.
  velk::SceneObject* effect = handle ? velk::InstantiateTemplate(handle->AssetObject()) : nullptr;
  if (!effect) return;
  CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  effect->SetActive(false);
  if (camera) effect->GetTransform()->SetParent(camera->GetTransform(), false);
  effect->GetTransform()->SetLocalPosition(velk::Vector3::Zero());
  effect->GetTransform()->SetLocalRotation(velk::Quaternion::Identity());
  effect->GetTransform()->SetLocalScale(velk::Vector3::One());
  rainScreenEffect = effect;
}

void RainManager::ApplyLook(bool rainy) {
  velk::Shader::SetGlobalFloat(kRainyValue, rainy ? 1.0f : 0.0f);
  const velk::Vector2 grading = rainy ? RainyCoRntrastAndSaturation : FineContrastAndSaturation;
  // Without the manager there is no volume to grade: it is made when the world's camera starts.
  if (PostProcessManager* post = PostProcessManager::TryInstance()) {
    post->SetColorAdjustmentsColorFilter(rainy ? RainyColor : FineColor);
    post->SetColorAdjustmentsConstrast(grading.x);
    post->SetColorAdjustmentsSaturation(grading.y);
  }
  SetColorLutStatic(true);
}

void RainManager::ShowScreenEffect(bool visible) {
  if (velk::SceneObject* effect = rainScreenEffect.Get()) effect->SetActive(visible);
}

void RainManager::StopFade() {
  if (rainyTask && rainyTask->Running()) rainyTask->Stop();
}

// The new task replaces the handle in rainyTask, so callers run StopFade first; afterwards the old
// task could not be stopped from here.
void RainManager::StartFade(bool reverse) {
  rainyTask = TaskManager::CreateTask(PlayRainy(
      reverse, timeOFineToRainy, FineColor, RainyColor, FineContrastAndSaturation.x,
      RainyCoRntrastAndSaturation.x, FineContrastAndSaturation.y, RainyCoRntrastAndSaturation.y));
}

void RainManager::Run() {
  velk::Shader::EnableKeyword(kRainyKeyword);
  // Comes before StartFade, which copies the colours and grading values into the task as it is
  // created.
  Init();
  pausePlayRainy = false;
  lastRainState = nullptr;
  PostProcessManager::Instance()->SetRain(false);
  StopFade();
  StartFade(false);
  ShowScreenEffect(true);
}

void RainManager::StopfadeOut(bool fadeOut) {
  pausePlayRainy = false;
  velk::Shader::DisableKeyword(kRainyKeyword);
  StopFade();
  if (fadeOut) {
    StartFade(true);
  } else {
    ApplyLook(false);
  }
  if (lastRainState) lastRainState->Exit(*this);
  ShowScreenEffect(false);
}

// Unlike StopfadeOut, this leaves a running fade task alone.
void RainManager::Pause() {
  pausePlayRainy = true;
  ApplyLook(false);
  velk::Shader::DisableKeyword(kRainyKeyword);
  if (lastRainState) lastRainState->Exit(*this);
  ShowScreenEffect(false);
}

void RainManager::Resume() {
  if (rainyTask && rainyTask->Running()) {
    pausePlayRainy = true;
    return;
  }
  velk::Shader::EnableKeyword(kRainyKeyword);
  StopFade();
  ApplyLook(true);
}

velk::Routine RainManager::PlayRainy(bool, float, velk::Color, velk::Color, float, float, float,
                                     float) {
  co_return;
}

void RainManager::SetColorLutStatic(bool) {
  CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras || !cameras->GetBigWorldCamera()) return;
  Velk::Rendering::KColorGradingLutFeature::K_Params()->immediately = true;
}

// Sets the rain strength for the detail level and tells whether the near rain may run. Level 3
// gives 3 / 5 = 0.6 and true, level 5 gives 1 and false, and level 7 is held at 1. Without a
// current level it counts as 0.
bool RainManager::CheckRainState() {
  const LodManager* lods = LodManager::TryInstance();
  const LodData* level = lods ? lods->GetCurLod() : nullptr;
  const int lodId = level ? level->Id : 0;
  // The divisor repeats kFullRainLod; the two must change together, or full strength and the end
  // of the near rain drift apart.
  PostProcessManager::Instance()->SetRainIndensity(
      std::min(static_cast<float>(lodId) / 5.0f, 1.0f));
  return lodId < kFullRainLod;
}

// Builds an orthographic projection as wide and high as the camera's view at its far plane. With a
// 90 degree field of view, a far plane at 100 and an aspect of 2, h is 200, m11 is 0.01 and m00 is
// 0.005. The call also resets the camera's own projection matrix.
velk::Matrix4x4 RainManager::CaculateNearPlaneDimensions(velk::Camera* camera) {
  if (!camera) return velk::Matrix4x4();
  const float farBefore = camera->GetFarClipPlane();
  const float h = 2.0f * std::tan(camera->GetFieldOfView() * 0.5f * velk::kDeg2Rad) * farBefore;
  camera->ResetProjectionMatrix();
  const float farClip = camera->GetFarClipPlane();
  const float nearClip = camera->GetNearClipPlane();
  const float aspect = camera->GetAspect();
  velk::Matrix4x4 m = velk::Matrix4x4::Zero();
  // A flat view or a camera without depth has no such box; the zero matrix says so.
  if (h == 0.0f || aspect == 0.0f || farClip == nearClip) return m;
  m.m00 = 2.0f / (aspect * h);
  m.m11 = 2.0f / h;
  // These two map depth to -1..1 along negative z. Near 1 and far 3 give -1 and -2, so z = -1
  // becomes -1 and z = -3 becomes 1.
  m.m22 = -2.0f / (farClip - nearClip);
  m.m23 = -(farClip + nearClip) / (farClip - nearClip);
  m.m33 = 1.0f;
  return m;
}

void RainManager::Destroy() {
  velk::Shader::DisableKeyword(kRainyKeyword);
  if (assetref) assetref->Release();
  assetref.Reset();
  if (velk::SceneObject* effect = rainScreenEffect.Get()) effect->Destroy();
  rainScreenEffect.Reset();
  // Has to run before the state is freed, as the near state's scene objects are destroyed there
  // and not in its destructor.
  if (nearState) nearState->OnDistroy();
  if (farState) farState->OnDistroy();
  bInit = false;
  lastRainState = nullptr;
  nearState.reset();
  farState.reset();
}

RainManager::RainInNear::RainInNear() : farClip(velk::Vector3::Up(), velk::Vector3(0, 3, 0)) {
  rainUnits.reserve(kUnitRoom);
  velk::SceneObject* made = velk::SceneObject::Create("RainRoot");
  made->KeepAcrossSceneLoads();
  rGo = made;
  root = made->GetTransform();
  farClip = velk::Plane(velk::Vector3::Up(), velk::Vector3(0.0f, cloudH, 0.0f));
  // The callback holds a bare `this`, so the state must outlive a load that can still report back.
  assetRef = velk::MakeRef<Velk::Res::AssetReference>(
      kRainEffectPath,
      Velk::Res::AssetReference::Completion::Closure(
          made, [this](Velk::Res::AssetOperationHandle* handle) { OnLoaded(handle); }));
  assetRef->LoadAssetAsync();
}

RainManager::RainInNear::~RainInNear() = default;

void RainManager::RainInNear::OnLoaded(Velk::Res::AssetOperationHandle* handle) {
  // The units are copied from one copy of the template, which goes once they have theirs.
  velk::SceneObject* loaded = handle ? velk::InstantiateTemplate(handle->AssetObject()) : nullptr;
  // A failed load leaves loadFinished false, and Enter and Tick then make no rain.
  if (!loaded) return;
  loaded->SetActive(false);
  UseRainEffect(*loaded);
  loaded->Destroy();
}

void RainManager::RainInNear::UseRainEffect(const velk::SceneObject& loaded) {
  velk::SceneObject* effect = velk::SceneObject::Instantiate(loaded, root.Get());
  effect->SetActive(false);
  rainEffect = effect;
  // Each unit goes back before the next is taken: the warm-up leaves one idle unit.
  for (int i = 0; i < cachedMaxCount; ++i) {
    RainUnit unit = Create(velk::Vector3::Zero(), 0, 0);
    DeleteRainUnit(unit);
  }
  // Must precede AfterEnter, which returns while it is false. If Enter came during the load, the
  // grid is filled here.
  loadFinished = true;
  AfterEnter();
}

// Reuses the unit that has been idle longest, and copies rainEffect when the pool is empty or the
// pooled effect is gone. If the original is gone too, the unit still gets its place, without an
// effect.
RainManager::RainInNear::RainUnit RainManager::RainInNear::Create(velk::Vector3 pos, int, int) {
  RainUnit unit;
  if (!rainUnitPool.empty()) {
    unit = rainUnitPool.front();
    rainUnitPool.pop_front();
  }
  velk::SceneObject* effect = unit.effect.Get();
  if (!effect) {
    velk::SceneObject* original = rainEffect.Get();
    effect = original ? velk::SceneObject::Instantiate(*original, root.Get()) : nullptr;
    unit.effect = effect;
  }
  if (effect) {
    effect->SetActive(true);
    effect->GetTransform()->SetPosition(pos);
  }
  unit.center = pos;
  unit.rect =
      velk::Rect(pos.x - unitSize.x * 0.5f, pos.y - unitSize.y * 0.5f, unitSize.x, unitSize.y);
  return unit;
}

// Puts a copy of the unit into the pool. The caller must drop its own entry, or one effect would
// be active and idle at once and could be handed out twice.
void RainManager::RainInNear::DeleteRainUnit(RainUnit& unit) {
  if (velk::SceneObject* effect = unit.effect.Get()) effect->SetActive(false);
  rainUnitPool.push_back(unit);
}

// Casts rays through two opposite screen corners onto the plane at cloud height; the view port's y
// is world z. Hits at x, z of (-10, -4) and (30, 16) give the centre (10, 6) and the size (40,
// 20). Without a camera, or when a ray misses, the last view port stays.
void RainManager::RainInNear::Calc_ViewPort() {
  CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (!camera) return;
  float toLow = 0.0f;
  float toHigh = 0.0f;
  const velk::Ray low = camera->ViewportPointToRay({0.0f, 0.0f, 0.0f});
  const velk::Ray high = camera->ViewportPointToRay({1.0f, 1.0f, 0.0f});
  if (!farClip.Raycast(low, toLow) || !farClip.Raycast(high, toHigh)) return;
  const velk::Vector3 a = low.GetPoint(toLow);
  const velk::Vector3 b = high.GetPoint(toHigh);
  curViewPort.SetCenter({(a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f});
  curViewPort.SetSize({b.x - a.x, b.z - a.z});
}

void RainManager::RainInNear::Enter(RainManager&) {
  bEnter = true;
  AfterEnter();
}

void RainManager::RainInNear::AfterEnter() {
  if (!loadFinished || !bEnter) return;
  Calc_ViewPort();
  const velk::Vector2 centre = curViewPort.GetCenter();
  worldPos = velk::Vector3(centre.x, 0.0f, centre.y);
  if (velk::Transform* transform = root.Get()) transform->SetPosition(velk::Vector3::Zero());
  // Set before ReFill, because Grid works from lastViewPort.
  lastViewPort = curViewPort;
  ReFill();
}

// The old units go back first, so that Fill can reuse them and copies new ones just when the grid
// has grown.
void RainManager::RainInNear::ReFill() {
  for (size_t i = rainUnits.size(); i-- > 0;)
    DeleteRainUnit(rainUnits[i]);
  rainUnits.clear();
  Fill();
}

// Two extra cells leave a margin on both sides. A view 25 wide with units 10 wide gives floor(2.5)
// + 2 = 4 columns, 40 in all, so 7.5 extra on each side. Both unit sizes must be above zero, which
// callers check.
void RainManager::RainInNear::Grid(int& columns, int& rows, float& x0, float& z0) const {
  const velk::Vector2 size = lastViewPort.GetSize();
  const velk::Vector2 centre = lastViewPort.GetCenter();
  columns = int(std::floor(size.x / unitSize.x)) + 2;
  rows = int(std::floor(size.y / unitSize.y)) + 2;
  x0 = centre.x - float(columns) * unitSize.x * 0.5f;
  z0 = centre.y - float(rows) * unitSize.y * 0.5f;
}

void RainManager::RainInNear::Fill() {
  if (unitSize.x <= 0.0f || unitSize.y <= 0.0f) return;
  int columns = 0;
  int rows = 0;
  float x0 = 0.0f;
  float z0 = 0.0f;
  Grid(columns, rows, x0, z0);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // The added half puts each unit in the middle of its cell: x0 = -20 and a width of 10 give
      // -15, -5, 5 and 15.
      const velk::Vector3 at(x0 + (float(j) + 0.5f) * unitSize.x, cloudH,
                             z0 + (float(i) + 0.5f) * unitSize.y);
      rainUnits.push_back(Create(at, i, j));
    }
  }
  lastRange = velk::Rect(x0, z0, float(columns) * unitSize.x, float(rows) * unitSize.y);
}

void RainManager::RainInNear::Remove() {
  if (unitSize.x <= 0.0f || unitSize.y <= 0.0f) return;
  int columns = 0;
  int rows = 0;
  float x0 = 0.0f;
  float z0 = 0.0f;
  Grid(columns, rows, x0, z0);
  const float x1 = x0 + float(columns) * unitSize.x;
  const float z1 = z0 + float(rows) * unitSize.y;
  for (size_t i = rainUnits.size(); i-- > 0;) {
    const velk::Vector3 c = rainUnits[i].center;
    if (c.x > x1 || c.x < x0 || c.z > z1 || c.z < z0) {
      DeleteRainUnit(rainUnits[i]);
      rainUnits.erase(rainUnits.begin() + std::ptrdiff_t(i));
    }
  }
}

void RainManager::RainInNear::Tick(RainManager&, float) {
  if (!loadFinished || !bEnter) return;
  Calc_ViewPort();
  // Lengths are compared squared. Units of 10 by 10 give a limit of 200, so a move of 14 (196)
  // keeps the grid and one of 15 (225) rebuilds it.
  const float limit = unitSize.SqrMagnitude();
  const float moved = (curViewPort.GetCenter() - lastViewPort.GetCenter()).SqrMagnitude();
  const float grown = (curViewPort.GetSize() - lastViewPort.GetSize()).SqrMagnitude();
  if (moved <= limit && grown <= limit) return;
  // Updated just on a rebuild, so that small moves add up until they pass the limit.
  lastViewPort = curViewPort;
  ReFill();
}

void RainManager::RainInNear::Exit(RainManager&) {
  if (!loadFinished) return;
  for (size_t i = rainUnits.size(); i-- > 0;)
    DeleteRainUnit(rainUnits[i]);
  rainUnits.clear();
}

void RainManager::RainInNear::OnDistroy() {
  if (assetRef) assetRef->Release();
  assetRef.Reset();
  // The active units join the idle ones, so that the loop over the pool destroys both.
  for (size_t i = rainUnits.size(); i-- > 0;)
    DeleteRainUnit(rainUnits[i]);
  rainUnits.clear();
  for (RainUnit& unit : rainUnitPool) {
    if (velk::SceneObject* effect = unit.effect.Get()) effect->Destroy();
  }
  rainUnitPool.clear();
  if (velk::SceneObject* effect = rainEffect.Get()) effect->Destroy();
  if (velk::SceneObject* made = rGo.Get()) made->Destroy();
}
