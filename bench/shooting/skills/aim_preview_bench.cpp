// What aiming a tower costs: rebuilding the placement grid over the ground that the shooting
// stage's camera sees from its follow offset (an upright phone's screen, a floor larger than the
// view, two towers standing in it), and whether an aim leaves new objects behind: the previews are
// made once per level, when it starts, and aims only move, colour and show them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "bench/common/ratio.h"
#include "common/camera/camera_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"
#include "tests/script/script_fixture.h"

namespace {

using namespace Velk::ShootingGame;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kTowerSkill = 10601;
constexpr int kTowerConfig = 301;
constexpr const char* kTowerModel = "Models/bench/tower";
constexpr int kRepetitions = 3;
constexpr double kRepetitionSeconds = 0.2;
/// Half the side of the walkable floor: larger than the camera's view of it.
constexpr float kHalfFloor = 40.0f;

constexpr const char* kMain = R"(
function GetSkillCSharpInfo(id)
  return {id = id, skillType = 4, releaseType = 1, param1 = 301, releaseParam1 = 2,
          releaseParam2 = 2}
end
function GetRoleBaseHeroCSharpInfo(id)
  return {id = id, chaType = 3, camp = 1, modelPath = 'Models/bench/tower'}
end
return { HandleEvent = function() end }
)";

void ServeTemplate(const std::string& path, const std::string& root) {
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": ")" + path + R"(")" +
      root + "}}";
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

/// A shooting level as far as aiming a tower needs it: the floor, the camera at its follow
/// offset, a hero with the tower button and two standing towers.
struct AimLevel {
  AimLevel() {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(kFrame);
    // A null drawing device of an upright phone's size: the camera's pixels and the screen's.
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = 540;
    options.height = 960;
    device = velk::GraphicsDevice::Create(options);
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    ServeTemplate(kTowerModel, "");
    ServeTemplate("Models/Prefabs/shoot_selected",
                  R"(, "children": [{"id": 2, "name": "ruler", "components": [)"
                  R"({"id": 3, "type": "MeshFilter"}, {"id": 4, "type": "MeshRenderer"}]}])");
    const std::vector<velk::Vector3> corners{{-kHalfFloor, 0, -kHalfFloor},
                                             {-kHalfFloor, 0, kHalfFloor},
                                             {kHalfFloor, 0, kHalfFloor},
                                             {kHalfFloor, 0, -kHalfFloor}};
    const std::vector<int> triangles{0, 1, 2, 0, 2, 3};
    navMesh = velk::NavMeshData::Bake(corners, triangles, velk::NavMeshBuildSettings{});
    velk::NavMesh::AddNavMeshData(navMesh.Get());
    // The shooting stage's camera: its rig at the follow offset, the lens pitched 50 degrees down
    // with a field of view of 60 and a far plane of 150, on a phone held upright.
    velk::SceneObject* rig = velk::SceneObject::Create("CameraParent");
    rig->GetTransform()->SetPosition(
        {0.0f, ShootCameraManager::kOffsetHeight, ShootCameraManager::kOffsetBack});
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    lens->GetTransform()->SetLocalRotation(velk::Quaternion::Euler(50.0f, 0.0f, 0.0f));
    velk::Camera* camera = lens->AddComponent<velk::Camera>();
    camera->SetFieldOfView(60.0f);
    camera->SetNearClipPlane(0.3f);
    camera->SetFarClipPlane(150.0f);
    CameraManager::Instance()->LoadCamera(CamEnum::Shoot);
    ShootCameraManager::Instance();
    hero = Character(2, {0.0f, 0.0f, -2.0f});
    for (const velk::Vector3& at :
         {velk::Vector3(3.0f, 0.0f, 2.0f), velk::Vector3(-4.0f, 0.0f, 5.0f)}) {
      ChaState* tower = Character(3, at);
      tower->characterInfo.towerWidth = 2;
      tower->characterInfo.towerHeight = 2;
      CharacterManager::Instance()->ourChars.push_back(velk::Ref<ChaState>(tower));
    }
    ShootSkillManager::Instance()->AddActiveSkill(hero, kTowerSkill);
    ShootSkillManager::Instance()->GetActiveSkillDataByIndex(0)->CD = 0.0f;
    release = ShootSkillReleaseManager::Instance();
    release->Start();
    release->EnterLevel();
    for (int i = 0; i < 4; ++i)
      ResManager::Instance()->LateUpdate(0.0f);
  }
  ~AimLevel() {
    release->End();
    ShootSkillManager::Instance()->DestroySelf();
    if (auto* cameras = ShootCameraManager::TryInstance()) cameras->OnDestroy();
    // The next level makes its camera afresh.
    if (auto* cameras = CameraManager::TryInstance()) cameras->End();
    if (auto* registry = CharacterManager::TryInstance()) registry->DestroySelf();
    characters.clear();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* lua = LuaManager::TryInstance()) lua->End();
    velk::NavMesh::RemoveAllNavMeshData();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    device.reset();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  ChaState* Character(int32_t chaType, velk::Vector3 at) {
    CharacterInfo info;
    info.id = chaType == 3 ? kTowerConfig : 20;
    info.chaType = chaType;
    info.camp = 1;
    info.bodyRadius = 0.5f;
    auto prop = velk::MakeRef<PropertyInfo>();
    prop->hp = 1000;
    auto character = velk::MakeRef<ChaState>();
    character->chaId = int32_t(characters.size()) + 1;
    character->Init(info, prop.Get(), true);
    velk::SceneObject* body = velk::SceneObject::Create("body");
    body->GetTransform()->SetPosition(at);
    character->transform = body->GetTransform();
    characters.push_back(character);
    return character.Get();
  }

  velk::ManualTimeSource clock;
  std::unique_ptr<velk::GraphicsDevice> device;
  ScriptsInMemory scripts;
  velk::Ref<velk::NavMeshData> navMesh;
  std::vector<velk::Ref<ChaState>> characters;
  ChaState* hero = nullptr;
  ShootSkillReleaseManager* release = nullptr;
};

void BM_PlacementGridRebuild(benchmark::State& state) {
  AimLevel level;
  level.release->SetGridMeshVisible(true);
  for (auto _ : state)
    level.release->SetGridMeshVisible(true);
  state.counters["cells"] = double(level.release->GetGridXSize() * level.release->GetGridYSize());
  // Seconds of the whole loop over a thousandth of the rebuilds: milliseconds per rebuild.
  state.counters["ms/rebuild"] = benchmark::Counter(
      1e-3 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlacementGridRebuild)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_TowerAim(benchmark::State& state) {
  AimLevel level;
  auto aim = [&] {
    level.release->StartReleaseSkillById(nullptr, 0, 0);
    level.release->SkillPutTowerChangeColor(true);
    level.release->CancelSkill();
    velk::ObjectHeap::FlushFrameEnd();
  };
  aim();
  const size_t before = velk::ObjectHeap::LiveCount();
  int64_t aims = 0;
  for (auto _ : state) {
    aim();
    ++aims;
  }
  const double left = double(velk::ObjectHeap::LiveCount()) - double(before);
  state.counters["objects left per aim"] = left / double(aims > 0 ? aims : 1);
}
BENCHMARK(BM_TowerAim)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_COUNT("rebuilding the tower placement grid, ms",
           velk::bench::RepeatedName("BM_PlacementGridRebuild", kRepetitionSeconds, kRepetitions),
           "ms/rebuild", 1.0);
VELK_COUNT("an aim makes no preview objects (they are made once per level)",
           velk::bench::RepeatedName("BM_TowerAim", kRepetitionSeconds, kRepetitions),
           "objects left per aim", 0.0);
