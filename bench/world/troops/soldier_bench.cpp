// Marching and fighting soldiers with their baked bodies, drawn on the null backend: every arm
// walks a long server path, half of them fight a neighbour, and each soldier is a renderer of its
// own with its animation values in a property block. Ten times the soldiers may cost twelve times
// as much, a steady frame allocates nothing, and the renderer instances the bodies that share a
// mesh and a material, so the frame takes few draw calls. The crowd rows take the same frame from
// 1,000 to 32,000 soldiers, timed in the thread's CPU time, which another process's load on the
// machine does not stretch.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <unordered_map>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "core/time/game_time_manager.h"
#include "engine/base/clock.h"
#include "engine/base/heap.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/json_fields.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "script/lua_manager.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"
#include "world/troops/effect/arm_effect_manager.h"
#include "world/troops/soldier/soldier_manager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kSoldiersPerArm = 27;
constexpr int kColumns = 25;
constexpr float kSpacing = 12.0f;

/// Roles 11 to 13 walk on foot, 14 flies, 15 is a vehicle whose upper part turns on its own.
struct Role {
  int32_t id;
  int32_t soldierType;
  bool split;
};
constexpr Role kRoles[] = {
    {11, 1, false}, {12, 1, false}, {13, 1, false}, {14, 2, false}, {15, 3, true}};

constexpr const char* kScripts = R"(
QualityConfig = {
  GetSordierMaxCount = function(id) return 100000 end,
  GetSoldierRecoverMaxCount = function() return {5, 5, 5} end,
}
GlobalConfig = {
  GetRoleResPath = function(id) return {path = "bench/soldier" .. id} end,
}
function IsOpenSoldierReceive() return false end
return { HandleEvent = function(id, ...) end }
)";

std::vector<AnimationFrameInfo> Clips() {
  std::vector<AnimationFrameInfo> clips;
  for (int i = 0; i < static_cast<int>(AnimType::AnimEnd); ++i)
    clips.emplace_back(static_cast<AnimType>(i), i * 40, i * 40 + 29, 30, 1.0f);
  return clips;
}

/// The shared mesh and materials, found by the templates through {"$asset": path}.
struct SharedAssets {
  velk::Ref<velk::Mesh> mesh;
  std::unordered_map<std::string, velk::Ref<velk::Object>> byPath;
};

SharedAssets& Shared() {
  static SharedAssets shared;
  return shared;
}

/// A body template of a role whose renderer shares the role's material and the one mesh.
void AddBody(const Role& role) {
  const std::string path = "bench/soldier" + std::to_string(role.id);
  const std::string materialPath = path + ".mat";
  auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/AnimSampler/AnimSampler"));
  material->SetName(materialPath);
  if (role.split) material->EnableKeyword("_UPDOWN_ANIM_ON");
  Shared().byPath[materialPath] = material;
  velk::SceneObject* root = velk::SceneObject::Create("Soldier");
  velk::SceneObject* body = velk::SceneObject::Create("Body", root->GetTransform());
  body->AddComponent<velk::MeshFilter>();
  body->AddComponent<velk::MeshRenderer>();
  body->AddComponent<SpriteBakerAnimController>()->AnimFrameInfo = Clips();
  root->AddComponent<BakeRoleController>();
  std::string json = velk::PrefabAsset::ToJson(*root);
  root->Destroy();
  json = std::regex_replace(json, std::regex(R"("_mesh":\s*null)"),
                            R"("_mesh": {"$asset": "bench/body.mesh"})");
  json = std::regex_replace(json, std::regex(R"("_materials":\s*\[\s*\])"),
                            R"("_materials": [{"$asset": ")" + materialPath + R"("}])");
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

/// The move dust that marching arms show.
void AddDust() {
  velk::SceneObject* root = velk::SceneObject::Create("Dust");
  const std::string json = velk::PrefabAsset::ToJson(*root);
  root->Destroy();
  const std::string path = ArmEffectManager::Instance()->armMovePath;
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

void IndexFormations() {
  auto config = velk::MakeRef<FormationNewConfig>();
  int32_t groupId = 1;
  for (const Role& role : kRoles) {
    auto formation = velk::MakeRef<FormationNewData>();
    formation->ID = 100 + role.id;
    for (int stand = 0; stand < 9; ++stand)
      formation->PositionParams.push_back(
          {6160 + stand, {role.id, role.soldierType, 0.0f, 0, 1.0f}, {}, 0});
    config->_formationData.push_back(formation);
    auto group = velk::MakeRef<FormationGroupData>();
    group->ID = groupId++;
    group->pointList = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    group->formatDataID = {formation->ID, formation->ID, formation->ID};
    config->_formationGroupData.push_back(group);
  }
  ArmConfigManager::Instance()->IndexFormationConfig(config.Get());
}

class SoldierWorld {
 public:
  explicit SoldierWorld(int soldiers) : _arms((soldiers + kSoldiersPerArm - 1) / kSoldiersPerArm) {
    velk::Time::SetSource(&_clock);
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = 1280;
    options.height = 720;
    _device = velk::GraphicsDevice::Create(options);
    velk::GraphicsSettings::SetRenderPipeline(velk::MakeRef<velk::RenderPipelineAsset>().Get());
    velk::ShaderLibrary::AddSearchPath(VELK_SAMPLE_SHADERS);
    Shared().mesh = velk::Mesh::CreateCube();
    velk::SetAssetResolver([](std::string_view path) -> velk::Ref<velk::Object> {
      if (path == "bench/body.mesh") return velk::Ref<velk::Object>(Shared().mesh.Get());
      auto found = Shared().byPath.find(std::string(path));
      if (found != Shared().byPath.end()) return found->second;
      return velk::Ref<velk::Object>(velk::BuiltinResources::Load(path).Get());
    });
    LuaManager::SetScriptSource({
        .isReady = [] { return true; },
        .isBundleMode = [] { return false; },
        .loadLua = [](const std::string& name,
                      const std::string&) -> std::optional<std::vector<uint8_t>> {
          const std::string text = name == "main.lua" ? kScripts : "";
          return std::vector<uint8_t>(text.begin(), text.end());
        },
        .loadBuiltinText = [](const std::string&) -> std::optional<std::vector<uint8_t>> {
          return std::nullopt;
        },
    });
    LuaManager::Instance()->Start();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    for (const Role& role : kRoles)
      AddBody(role);
    AddDust();
    GameTimeManager::SetScriptHooks(
        []() -> std::optional<GameTimeManager::Handlers> {
          return GameTimeManager::Handlers{[] { return 0.0; },
                                           [](const std::string&) { return std::string(); },
                                           [] { return 0.0; }};
        },
        [] { return true; });
    GameTimeManager::Instance()->Init();
    IndexFormations();
    const float side = float(kColumns) * kSpacing;
    velk::SceneObject* eye = velk::SceneObject::Create("Camera");
    eye->GetTransform()->SetPosition({side * 0.5f, 600.0f, side * 0.5f});
    eye->GetTransform()->SetRotation(velk::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    _camera = eye->AddComponent<velk::Camera>();
    _camera->SetFarClipPlane(5000.0f);
    _camera->SetFieldOfView(60.0f);
    SoldierManager::Instance()->Start();
    Velk::Anim::AnimQueueManager::Instance()->Start();
    ArmEffectManager::Instance()->Start();
    FightManager::Instance()->Start();
    ArmManager::Instance()->Start();
    _memoryBefore = velk::HeapBytesInUse();
    Spawn();
  }

  ~SoldierWorld() {
    ArmManager::Instance()->OnDestroy();
    ArmEffectManager::Instance()->End();
    FightManager::Instance()->End();
    SoldierManager::Instance()->End();
    Velk::Anim::AnimQueueManager::Instance()->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    ArmConfigManager::Instance()->Destroy();
    GameTimeManager::Instance()->OnDestroy();
    GameTimeManager::SetScriptHooks(nullptr, nullptr);
    LuaManager::Instance()->End();
    LuaManager::SetScriptSource({});
    Velk::Res::AssetSystem::ResetForTests();
    velk::TweenManager::KillAll();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::SetAssetResolver(nullptr);
    Shared().byPath.clear();
    Shared().mesh.Reset();
    _device.reset();
    velk::Time::SetSource(nullptr);
  }

  /// One frame of the game's troops, without drawing.
  void Tick() {
    _clock.Advance(kFrame);
    velk::Time::BeginFrame();
    for (int i = 0; i < 2; ++i)
      ResManager::Instance()->LateUpdate(kFrame);
    SoldierManager::Instance()->Tick(kFrame);
    ArmManager* arms = ArmManager::Instance();
    arms->Tick(kFrame);
    FightManager::Instance()->Tick(kFrame);
    Velk::Anim::AnimQueueManager::Instance()->Tick(kFrame);
    ArmEffectManager::Instance()->Tick(kFrame);
    arms->Update();
    FightManager::Instance()->Update();
    velk::TweenManager::Update(kFrame, kFrame);
    // The frame's end, as the frame loop ends it: objects let go during the frame (finished fades
    // and their callbacks, spent load handles) are freed now, so that the bytes of a soldier count
    // what the crowd holds rather than what waits for a frame's end that never comes.
    velk::ObjectHeap::FlushFrameEnd();
  }
  /// The draw calls of one frame.
  uint64_t Draw() {
    _device->ResetStats();
    velk::RenderPipeline::RenderFrame();
    return _device->Stats().draws;
  }

  int Soldiers() const {
    int shown = 0;
    SoldierManager* soldiers = SoldierManager::Instance();
    for (const Role& role : kRoles) {
      if (const SoldierCounter* counter = soldiers->Counter(role.id)) shown += counter->useCount;
    }
    return shown;
  }
  double BytesPerSoldier() const {
    return double(velk::HeapBytesInUse() - _memoryBefore) / double(std::max(Soldiers(), 1));
  }

 private:
  void Spawn() {
    ArmManager* manager = ArmManager::Instance();
    const int kinds = int(std::size(kRoles));
    for (int i = 0; i < _arms; ++i) {
      const velk::Vector3 at{float(i % kColumns) * kSpacing, 0.0f, float(i / kColumns) * kSpacing};
      manager->SpwanArmByForamt(i + 1, at, ArmType::HUMEN, 1 + i % kinds, i % 2 == 0, {0.0f, 1.0f},
                                false);
    }
    for (int i = 0; i * 4 < _arms + 4; ++i)
      Tick();
    for (int i = 0; i < _arms; ++i) {
      const float x = float(i % kColumns) * kSpacing;
      const float z = float(i / kColumns) * kSpacing;
      manager->MoveArmy(i + 1, {{x, z}, {x, z + 10000.0f}}, 1.0f, 0.0, 1.0e7);
    }
    // Every fourth arm fights its neighbour; the others march.
    for (int i = 0; i + 1 < _arms; i += 4)
      FightManager::Instance()->SpawnFight(i + 1, true, i + 2, true);
    // Bodies load twelve a tick, then their fades and the view checks settle.
    for (int i = 0; i * SoldierManager::SpwanCountEveryFrame < _arms * kSoldiersPerArm + 120; ++i)
      Tick();
    for (int i = 0; i < 60; ++i)
      Tick();
  }

  int _arms;
  velk::ManualTimeSource _clock;
  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::Camera* _camera = nullptr;
  uint64_t _memoryBefore = 0;
};

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

void RunSoldiers(benchmark::State& state) {
  SoldierWorld world(int(state.range(0)));
  for (auto _ : state) {
    world.Tick();
    world.Draw();
  }
  uint64_t draws = 0;
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < 10; ++i)
    world.Tick();
  const uint64_t tickAllocs = bench_alloc::Count() - before;
  const uint64_t drawBefore = bench_alloc::Count();
  for (int i = 0; i < 10; ++i)
    draws = world.Draw();
  const uint64_t drawAllocs = bench_alloc::Count() - drawBefore;
  // The steady frame, both halves timed apart.
  double tickMs = 0.0;
  double drawMs = 0.0;
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    world.Tick();
    const auto ticked = std::chrono::steady_clock::now();
    world.Draw();
    tickMs += std::chrono::duration<double, std::milli>(ticked - start).count() / 10.0;
    drawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ticked)
                  .count() /
              10.0;
  }
  state.counters["soldiers"] = double(world.Soldiers());
  state.counters["draws"] = double(draws);
  state.counters["allocs/tick"] = double(tickAllocs) / 10.0;
  state.counters["allocs/draw"] = double(drawAllocs) / 10.0;
  state.counters["tick ms"] = tickMs;
  state.counters["draw ms"] = drawMs;
  state.counters["frame ms"] = tickMs + drawMs;
  const double shown = double(std::max(world.Soldiers(), 1));
  state.counters["tick us/soldier"] = tickMs * 1000.0 / shown;
  state.counters["frame us/soldier"] = (tickMs + drawMs) * 1000.0 / shown;
  state.counters["bytes/soldier"] = world.BytesPerSoldier();
}

// Each crowd is measured in several short repetitions, each on a world of its own, taken in
// turns with the other crowd's (the program declares it in the march bench): on a shared
// machine a process's speed can change by half from one second to the next, so two crowds
// measured a few seconds apart met different machines.
constexpr int kRepetitions = 5;
constexpr double kRepetitionSeconds = 0.1;

std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
}

void BM_Soldiers1000(benchmark::State& state) { RunSoldiers(state); }
BENCHMARK(BM_Soldiers1000)
    ->Arg(1000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

void BM_Soldiers10000(benchmark::State& state) { RunSoldiers(state); }
BENCHMARK(BM_Soldiers10000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

/// One steady frame, a tick and a draw: kept out of line, so that an instruction count of the
/// program (callgrind's `--toggle-collect=*SteadyFrame*`) can take the steady frames alone.
[[gnu::noinline]] uint64_t SteadyFrame(SoldierWorld& world) {
  world.Tick();
  return world.Draw();
}

/// The steady frame of a crowd in the thread's CPU time: the median of some frames, each of a tick
/// and a draw, so that a frame that met a busy core does not decide.
void RunCrowd(benchmark::State& state) {
  SoldierWorld world(int(state.range(0)));
  for (auto _ : state)
    SteadyFrame(world);
  constexpr int kFrames = 31;
  std::array<double, kFrames> tickMs{};
  std::array<double, kFrames> frameMs{};
  for (int i = 0; i < kFrames; ++i) {
    const double start = ThreadCpuMs();
    world.Tick();
    const double ticked = ThreadCpuMs();
    world.Draw();
    tickMs[i] = ticked - start;
    frameMs[i] = ThreadCpuMs() - start;
  }
  const auto median = [](std::array<double, kFrames>& values) {
    std::nth_element(values.begin(), values.begin() + kFrames / 2, values.end());
    return values[kFrames / 2];
  };
  uint64_t draws = 0;
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < 10; ++i)
    draws = SteadyFrame(world);
  // Read before the counters below, whose first writes allocate.
  const uint64_t allocs = bench_alloc::Count() - before;
  const double shown = double(std::max(world.Soldiers(), 1));
  const double frame = median(frameMs);
  state.counters["soldiers"] = double(world.Soldiers());
  state.counters["draws"] = double(draws);
  state.counters["allocs/frame"] = double(allocs) / 10.0;
  state.counters["cpu tick ms"] = median(tickMs);
  state.counters["cpu frame ms"] = frame;
  state.counters["cpu frame us/soldier"] = frame * 1000.0 / shown;
  state.counters["bytes/soldier"] = world.BytesPerSoldier();
}

// Each size takes three repetitions in turns with the others; a 32,000 crowd takes some seconds
// to spawn and settle.
constexpr int kCrowdRepetitions = 3;

void BM_Crowd(benchmark::State& state) { RunCrowd(state); }
BENCHMARK(BM_Crowd)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32000)
    ->Repetitions(kCrowdRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

std::string Crowd(const char* size) {
  return velk::bench::RepeatedName((std::string("BM_Crowd/") + size).c_str(), kRepetitionSeconds,
                                   kCrowdRepetitions);
}

}  // namespace

VELK_RATIO("soldier frame, 10,000 soldiers vs 1,000", Repeated("BM_Soldiers10000/10000"),
           Repeated("BM_Soldiers1000/1000"), 12.0);
VELK_COUNT("draw calls, 10,000 soldiers", Repeated("BM_Soldiers10000/10000"), "draws", 200);
VELK_COUNT("allocations a steady troop tick (10,000)", Repeated("BM_Soldiers10000/10000"),
           "allocs/tick", 0);
VELK_COUNT("allocations a steady soldier draw (10,000)", Repeated("BM_Soldiers10000/10000"),
           "allocs/draw", 0);
VELK_COUNT("frame of 10,000 soldiers (tick and draw), ms", Repeated("BM_Soldiers10000/10000"),
           "frame ms", 8);
VELK_RATIO("crowd frame, 32,000 soldiers vs 1,000", Crowd("32000"), Crowd("1000"), 35.0);
VELK_COUNT("crowd frame of 32,000 soldiers (tick and draw), CPU ms", Crowd("32000"), "cpu frame ms",
           4);
VELK_COUNT("crowd draw calls, 32,000 soldiers", Crowd("32000"), "draws", 199);
VELK_COUNT("crowd allocations a steady frame (32,000)", Crowd("32000"), "allocs/frame", 0);
VELK_COUNT("bytes a soldier, 10,000 soldiers", Crowd("10000"), "bytes/soldier", 2048);
