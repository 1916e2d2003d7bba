// A frame of the home island on the null drawing backend: framed tiles, culled grass, two kinds
// of crops in view, a dotted route, a still shadow camera and HUD labels over the island that the
// late frame's home pass places. What the frame costs is counted: its draws and dispatches (3 for
// the terrain, 1 draw and 1 dispatch for the grass, 2 for each plant kind, 1 for the dots), the
// lists it rebuilds, the shadow placements, the labels the HUD pass moves and its allocations;
// its CPU time is measured, and the memory of its lists is reported. Nothing changes from frame
// to frame, so nothing is rebuilt, moved or allocated: the frame queue refills last frame's draws.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "engine/anim/template_instance.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/compute_shader.h"
#include "engine/gfx/device.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/io/stores.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "home/drawing/home_grass_draw_helper.h"
#include "home/drawing/home_plant_draw_helper.h"
#include "home/drawing/home_point_draw_helper.h"
#include "home/drawing/home_shadow_mananger.h"
#include "home/drawing/home_terrain_draw_helper.h"
#include "script/lua_manager.h"
#include "tests/assets/served_templates.h"
#include "tests/script/script_fixture.h"
#include "ui/fx/hud_manager.h"
#include "ui/fx/update_hud_screen_pos.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

// One value feeds both the fixed time step and the camera registry's tick, so the two advance
// together.
constexpr float kFrame = 1.0f / 30.0f;
// Tiles along each side of the square grid; Build keeps those inside an ellipse, 74 of the 144.
constexpr int kTiles = 12;
/// HUD labels over the island, as over its buildings and crops.
constexpr int kLabels = 24;

// The asset paths here must match the names that ServeContent registers. GetLuaValue compiles
// "return " plus the name, so a dotted name such as GlobalConfig.GetHomeViewArea resolves through
// the table; args.n keeps trailing nil arguments, and a name that yields nil gives no result.
constexpr const char* kMain = R"(
GlobalConfig = {
  GetHomeTerrainMaterialPath = function() return "bench/ground" end,
  GetTileFramePath1 = function() return "bench/corner" end,
  GetTileFramePath2 = function() return "bench/edge" end,
  GetGrassPrefabPath = function() return "bench/blade" end,
  GetGrassDataTextPathLod0 = function() return "bench/grass" end,
  GetGrassDataTextPathLod1 = function() return "bench/grass" end,
  GetGrassDataTextPathLod2 = function() return "bench/grass" end,
  GetHomeViewArea = function() return {{x = -10, y = -10}, {x = 44, y = 44}} end,
  GetHomeCameraFov = function() return {x = 10, y = 40, z = 34, w = 42} end,
  GetHomeRotationPlayerMode = function() return {{x = 10, y = 40}, {x = 30, y = 55}} end,
  GetHomeRotationGlocalModel = function() return {{x = 10, y = 45}, {x = 40, y = 60}} end,
  GetHomeHeightAreaGlobal = function() return {x = 10, y = 60} end,
  GetHomeHeightAreaPlayer = function() return {x = 10, y = 60} end,
}
return {
  HandleEvent = function() end,
  GetLuaValue = function(name, args)
    local f = load("return " .. name)()
    if f then return f(table.unpack(args or {}, 1, args and args.n or 0)) end
  end,
}
)";

// The body is empty because the null backend draws nothing: the bench needs the dispatch to be
// issued and counted, not its result.
constexpr const char* kKernel = R"(@compute Bench/HomeGrass
@kernel CSCulling
layout(local_size_x = 8, local_size_y = 8) in;
void main() {}
)";

// Registers a loader rather than an asset: each load wraps the same object in a new DataAsset, and
// the captured Ref keeps that object alive as long as the loader is registered.
template <class T>
void Serve(const std::string& path, velk::Ref<T> object) {
  velk::BuiltinResources::Register(path, [path, object]() -> velk::Ref<velk::Asset> {
    return velk::MakeRef<velk::DataAsset>(path, velk::ClassOf<T>(), object, "");
  });
}

// The text is kept and parsed again on each load. The parse message stays in a local and is
// dropped, so a mistake in a template has to be looked for in what FromJson returns.
void ServePrefab(const std::string& path, const std::string& root) {
  const std::string json = R"({"format": "velk.prefab", "version": 1, "root": )" + root + "}";
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

// Uses two ids, the given one for the filter and the next for the renderer: Drawn(3, ...) takes 3
// and 4, which is why the plant template goes on with 5.
std::string Drawn(int id, const std::string& mesh, const std::string& material) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": "MeshFilter", "fields": {"_mesh":
      {"$asset": ")" +
         mesh + R"("}}}, {"id": )" + std::to_string(id + 1) +
         R"(, "type": "MeshRenderer", "fields": {"_materials": [{"$asset": ")" + material +
         R"("}]}})";
}

void ServePiece(const std::string& path, const std::string& mesh) {
  ServePrefab(path, R"({"id": 1, "name": "piece", "children": [{"id": 2, "name": "body",
      "components": [)" +
                        Drawn(3, mesh, "bench/material") + "]}]}");
}

/// A plant template with Born (18 frames from 0), Idle and Win clips.
std::string PlantTemplate() {
  std::string clips;
  // Entries are found by position, so types without frames still get one with a count of zero.
  // Type 13 becomes StartFrame 390 with FrameCount 30, type 1 StartFrame 30 with FrameCount 0.
  for (int type = 0; type <= 18; ++type) {
    const int count = (type == 0 || type == 13 || type == 16 || type == 18) ? 30 : 0;
    clips += (clips.empty() ? "" : ",") + std::string(R"({"StartFrame": )") +
             std::to_string(type * 30) + R"(, "FrameCount": )" + std::to_string(count) + "}";
  }
  return R"({"id": 1, "name": "plant", "children": [{"id": 2, "name": "BaseModel",
      "components": [)" +
         Drawn(3, "bench/plant_mesh", "bench/material") +
         R"(, {"id": 5, "type": "SpriteBakerAnimController", "fields": {"AnimFrameInfo": [)" +
         clips + R"(]}}], "children": [{"id": 6, "name": "Shadow", "components": [
          {"id": 7, "type": "MeshRenderer", "fields": {"_materials": [
            {"$asset": "bench/material"}]}}]}]}]})";
}

/// The home island and what it asks of a frame.
class HomeIsland {
 public:
  // Sets up the process-wide state first (time, screen size, stores, device, pipeline, scripts),
  // then the content, and last the scene that uses all of it. The benchmark library may call the
  // benchmark function several times to settle its iteration count, so whatever is set here has to
  // be undone by the destructor.
  HomeIsland() {
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(kFrame);
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(720, 1280); });
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velk-home-bench-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters, so it needs the string's own writable
    // buffer.
    _root = mkdtemp(pattern.data());
    std::filesystem::create_directories(_root + "/packaged");
    velk::Stores::Configure({_root + "/packaged", _root + "/data", _root + "/data/.temp"});
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    _device = velk::GraphicsDevice::Create(options);
    _pipeline = velk::MakeRef<velk::RenderPipelineAsset>();
    velk::GraphicsSettings::SetRenderPipeline(_pipeline.Get());

    // The scripts have to be in place before Start, which runs the host on them.
    _scripts.Add("main.lua", kMain);
    _scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    ServeContent();
    Build();
  }
  // Goes from users to what they use: the HUD and the world let go before the scene is emptied,
  // the cameras and resources follow, and the flush runs while the device still exists.
  // TryInstance with its null check avoids creating a manager merely to shut it down.
  ~HomeIsland() {
    if (auto* hud = Velk::UI::HudManager::TryInstance()) hud->Dispose();
    if (auto* world = BigWorldManager::TryInstance()) world->Dispose();
    velk::SceneManager::Reset();
    if (auto* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    velk::ObjectHeap::FlushFrameEnd();
    velk::GraphicsSettings::SetRenderPipeline(nullptr);
    _device.reset();
    GameDefine::SetScreenSizeSource(nullptr);
    velk::Time::SetFixedStep(0.0f);
    // The source is a member of this object, so the global pointer to it must be cleared before
    // the member dies.
    velk::Time::SetSource(nullptr);
    // With an error code remove_all reports failure instead of throwing, and an exception leaving
    // a destructor would end the process.
    std::error_code error;
    std::filesystem::remove_all(_root, error);
  }

  /// One frame: the camera registry's step (the home view's rectangle) and the scene's; the
  /// draws it queued stay until the next.
  void Frame() {
    // What the pipeline does at the end of a drawn frame; the null backend draws none.
    velk::RecycleFrameDraws();
    // Runs before the first snapshot, so allocations of the camera step show in "allocs/frame" but
    // not in the scene's own figure.
    CameraManager::Instance()->Tick(kFrame);
    const uint64_t before = bench_alloc::Count();
    velk::FrameLoop::Tick();
    sceneAllocations += bench_alloc::Count() - before;
    // The home's late-frame HUD pass, as the HUD manager runs it while the player is at home.
    const uint64_t beforeHud = bench_alloc::Count();
    // The change count is global and keeps running, so only the difference across the pass belongs
    // to the HUD.
    const uint64_t changesBefore = velk::Transform::ChangeCount();
    Velk::UI::HudManager::Instance()->PlaceHomeTrackers();
    hudAllocations += bench_alloc::Count() - beforeHud;
    hudTransformChanges += velk::Transform::ChangeCount() - changesBefore;
    // Compares after the pass has been measured, so this bookkeeping stays out of the HUD figures.
    // A label counts once a frame, whether its position, its scale or both changed.
    for (size_t i = 0; i < _labels.size(); ++i) {
      const velk::RectTransform* label = _labels[i];
      const velk::Vector2 at = label->GetAnchoredPosition();
      const velk::Vector3 size = label->GetLocalScale();
      if (at != _placed[i] || size != _sizes[i]) ++labelMoves;
      _placed[i] = at;
      _sizes[i] = size;
    }
  }
  /// Allocations in the scene's step alone (the home's drawing and the draws it queues).
  uint64_t sceneAllocations = 0;
  /// Allocations of the HUD pass, and the labels it moved.
  uint64_t hudAllocations = 0;
  // Like the other totals it is never reset and already includes the warm-up frames of Build, so a
  // reader must subtract an earlier value.
  int labelMoves = 0;
  /// Transform writes of the HUD pass.
  uint64_t hudTransformChanges = 0;
  // Holds the draws of the latest Frame, since each Frame recycles the queue before filling it.
  size_t Draws() const { return velk::FrameDraws().size(); }
  // A running total of the device, unlike Draws; one frame's share is the difference around it.
  uint64_t Dispatches() const { return _device->Stats().dispatches; }
  int ListBuilds() const { return _terrain->ListBuilds() + _plants->ListBuilds(); }
  int Placements() const { return HomeShadowMananger::Instance()->PlacementCount(); }
  /// The bytes that the drawing's per-frame lists hold.
  size_t ListBytes() const {
    // Vectors count by capacity, not size, so memory that a list reserved and no longer fills is
    // included.
    size_t bytes = 0;
    const auto matrices = [](const std::vector<velk::Matrix4x4>& list) {
      return list.capacity() * sizeof(velk::Matrix4x4);
    };
    bytes += matrices(_terrain->TileDrawData().uploadMatrixs);
    bytes += matrices(_terrain->CornerDrawData().uploadMatrixs);
    bytes += matrices(_terrain->HalfEdgeDrawData().uploadMatrixs);
    // The same two types that "bench/plants_object" declares; the result of DrawDataOf is used
    // without a null check, so a type added here must be declared there too.
    for (int type : {1, 2}) {
      const PlantDrawData* data = _plants->DrawDataOf(type);
      bytes += matrices(data->uploadMatrixs) + matrices(data->matrixs);
      bytes += 5 * data->uploadFrameCounts.capacity() * sizeof(float);
    }
    bytes += matrices(_dots->Matrices());
    bytes += size_t(_grass->VisibleBuffer()->Count()) * HomeGrassDrawHelper::kInstanceStride;
    return bytes;
  }

 private:
  void ServeContent() {
    // The destructor leaves the registrations in place, so a later island in the same process
    // reuses them instead of registering the paths again.
    if (served) return;
    served = true;
    Serve("bench/material", velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")));
    Serve("bench/ground", velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")));
    Serve("bench/quad", velk::Mesh::CreateQuad(1.0f));
    Serve("bench/plant_mesh", velk::Mesh::CreateQuad(0.5f));
    ServePiece("bench/corner", "bench/quad");
    ServePiece("bench/edge", "bench/quad");
    ServePiece("bench/blade", "bench/quad");
    Serve("bench/culling", velk::ComputeShader::Parse(kKernel));
    auto grass = velk::MakeRef<velk::Texture2D>(64, 64);
    // Diagonal stripes: two pixels of three are red. Pixel (1, 1) has sum 2 and is red, pixel (1,
    // 2) has sum 3 and is black.
    for (int j = 0; j < 64; ++j) {
      for (int i = 0; i < 64; ++i)
        grass->SetPixel(i, j, (i + j) % 3 ? velk::Color(1, 0, 0, 1) : velk::Color(0, 0, 0, 1));
    }
    Serve("bench/grass", grass);
    ServePrefab("bench/plant", PlantTemplate());
    ServePrefab("bench/grass_object", R"({"id": 1, "name": "grass", "components": [{"id": 2,
        "type": "HomeGrassDrawHelper", "fields": {"CShader": {"$asset": "bench/culling"},
        "MaxCount": 8192}}]})");
    // Both types share one template but are separate entries, so each keeps draw data and draws of
    // its own.
    ServePrefab("bench/plants_object", R"({"id": 1, "name": "plants", "components": [{"id": 2,
        "type": "HomePlantDrawHelper", "fields": {"plantResList": [
          {"plantType": 1, "plantGO": {"$asset": "bench/plant"}},
          {"plantType": 2, "plantGO": {"$asset": "bench/plant"}}]}}]})");
  }

  // The cameras must exist before LoadCamera and the shadow manager's Init, and the drawing
  // helpers before their data is set. The last step runs frames until the scene has settled, so a
  // finished island is ready to be measured.
  void Build() {
    velk::SceneObject::Create("HomeRoot");
    velk::SceneObject* parent = velk::SceneObject::Create("HomeCameraParent");
    velk::SceneObject* lens = velk::SceneObject::Create("HomeMainCamera", parent->GetTransform());
    // From 46 up, a pitch of 58 degrees meets the ground about 46 / tan 58 = 28.7 further along z,
    // near (12, 10.7). The tiles centre on about (12, 11), so the island fills the middle of the
    // view.
    lens->GetTransform()->SetPosition({12.0f, 46.0f, -18.0f});
    lens->GetTransform()->SetRotation(velk::Quaternion::Euler(58.0f, 0.0f, 0.0f));
    velk::Camera* camera = lens->AddComponent<velk::Camera>();
    camera->SetFieldOfView(50.0f);
    camera->SetFarClipPlane(220.0f);
    // Takes its name from the manager's own constant, so the two cannot drift apart.
    velk::SceneObject::Create(HomeShadowMananger::kProxyCameraName)
        ->AddComponent<velk::Camera>()
        ->SetOrthographic(true);
    CameraManager::Instance()->LoadCamera(CamEnum::Home);
    HomeShadowMananger::Instance()->Init(camera);

    _terrain = velk::SceneObject::Create("terrain")->AddComponent<HomeTerrainDrawHelper>();
    _terrain->SetTileMaskSize(24.0f, 24.0f, 2.0f, 0.0f, 0.0f);
    std::vector<velk::Vector3> tiles;
    for (int j = 0; j < kTiles; ++j) {
      for (int i = 0; i < kTiles; ++i) {
        // Scales the offset from the grid's middle so that the ellipse's rim lies at 1. Tile (5,
        // 5) gives u = -0.1 and v = 0 and is kept at (11, 0, 11); tile (0, 0) gives about -1.1 and
        // -1.09 and is dropped. The stepped outline leaves both edges and corners to frame.
        const float u = (float(i) - 5.5f) / 5.0f;
        const float v = (float(j) - 5.0f) / 4.6f;
        if (u * u + v * v <= 1.0f)
          tiles.emplace_back(2.0f * float(i) + 1.0f, 0.0f, 2.0f * j + 1.0f);
      }
    }
    _terrain->SetTileData(tiles);

    // The temporary Ref lives to the end of the full statement, so the template stays alive while
    // it is instantiated.
    _grass = velk::InstantiateTemplate(velk::BuiltinResources::Load("bench/grass_object").Get())
                 ->GetComponent<HomeGrassDrawHelper>();
    // 24 is the grid's extent, twelve tiles of two units; a change of kTiles has to be carried
    // over here, to the tile mask and to the plants' rectangle.
    _grass->SetHomeConfig(0.0f, 0.0f, 24.0f, 24.0f, 2.0f, 2.0f);
    _plants = velk::InstantiateTemplate(velk::BuiltinResources::Load("bench/plants_object").Get())
                  ->GetComponent<HomePlantDrawHelper>();
    _dots = velk::SceneObject::Create("dots")->AddComponent<HomePointDrawHelper>();
    _dots->SetParamData(velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")).Get(),
                        0.45f, 1.0f);
    // Called for its effect, with the result unused. The route has three legs of 8, 5 and 10
    // units.
    _dots->GetDrawPoints({{2, 0, 9}, {10, 0, 9}, {10, 0, 14}, {20, 0, 14}});
    // Gives the loads that the helpers asked for several rounds to finish before plants are added.
    for (int i = 0; i < 4; ++i)
      velk::test::PumpLoads();

    for (int type : {1, 2}) {
      std::vector<PlantInfo> plants;
      std::vector<int32_t> keys;
      for (int k = 0; k < 12; ++k) {
        // Four columns and three rows for each type, with type * 4 keeping the two fields apart:
        // type 1 covers z 10 to 12, type 2 covers 14 to 16. For type 1, k = 7 lands at (7, 11).
        // The second value differs from plant to plant, from 0 to 330.
        plants.push_back({3, float(k * 30), 4.0f + float(k % 4), 6.0f + float(k / 4) + type * 4});
        keys.push_back(k);
      }
      _plants->SetPlantInfo(type, plants, {{0, 0}, {24, 24}});
      _plants->UpdatePlantInfo(type, keys, plants);
    }
    // The result is unused; the call makes sure that the world manager exists before the HUD is
    // set up.
    BigWorldManager::Instance();
    auto* hud = Velk::UI::HudManager::Instance();
    hud->SetScaleFactory(nullptr, 1.0f, 1.0f);
    for (int i = 0; i < kLabels; ++i) {
      velk::SceneObject* object = velk::RectTransform::CreateObject("label");
      auto* label = static_cast<velk::RectTransform*>(object->GetTransform());
      auto* tracker = object->AddComponent<Velk::UI::UpdateHUDScreenPos>();
      // Six labels a row, 4 apart in x and 5 in z, all at height 2: label 23 stands at (22, 2,
      // 17).
      tracker->InitTrackPos(
          nullptr, label,
          velk::Vector3(2.0f + float(i % 6) * 4.0f, 2.0f, 2.0f + float(i / 6) * 5.0f));
      hud->AddUpdateHUDScreenPos(tracker);
      _labels.push_back(label);
    }
    // Both lists must be as long as _labels before the first Frame, which indexes them without a
    // check. The zero values make labels count as moved during the warm-up, and the benchmark
    // subtracts that.
    _placed.assign(_labels.size(), velk::Vector2());
    _sizes.assign(_labels.size(), velk::Vector3());
    // Past the Win clips, into the looping ones: from here on nothing changes.
    for (int i = 0; i < 40; ++i)
      Frame();
  }

  velk::ManualTimeSource _clock;
  std::string _root;
  std::unique_ptr<velk::GraphicsDevice> _device;
  // GraphicsSettings is given the bare pointer, so this Ref keeps the asset alive until the
  // destructor clears the setting.
  velk::Ref<velk::RenderPipelineAsset> _pipeline;
  ScriptsInMemory _scripts;
  // The helpers and labels belong to the scene; these pointers are valid until SceneManager::Reset
  // in the destructor.
  HomeTerrainDrawHelper* _terrain = nullptr;
  HomeGrassDrawHelper* _grass = nullptr;
  HomePlantDrawHelper* _plants = nullptr;
  HomePointDrawHelper* _dots = nullptr;
  std::vector<velk::RectTransform*> _labels;
  std::vector<velk::Vector2> _placed;
  std::vector<velk::Vector3> _sizes;
  // Shared by all islands because the registry it guards is shared too.
  static inline bool served = false;
};

// Times whole frames first. The counters come from further frames after the loop, when the timer
// has stopped, so reading them adds nothing to the measured time.
void BM_HomeFrame(benchmark::State& state) {
  HomeIsland island;
  for (auto _ : state)
    island.Frame();

  // Taken right before a single frame, so the difference below is that frame's dispatches.
  const uint64_t dispatches = island.Dispatches();
  island.Frame();
  state.counters["draws/frame"] = double(island.Draws());
  state.counters["dispatches/frame"] = double(island.Dispatches() - dispatches);
  const int builds = island.ListBuilds();
  const int placements = island.Placements();
  // Read after the counters above are stored, since adding a name to the counter map allocates.
  const uint64_t allocations = bench_alloc::Count();
  const uint64_t sceneAllocations = island.sceneAllocations;
  const uint64_t hudAllocations = island.hudAllocations;
  const int labelMoves = island.labelMoves;
  const uint64_t hudChanges = island.hudTransformChanges;
  constexpr int kFrames = 100;
  for (int i = 0; i < kFrames; ++i)
    island.Frame();
  // Must stay the first counter stored after the loop. The right side is evaluated before the map
  // gains its entry, so neither this entry nor the later ones enter the count. The scene and HUD
  // totals are kept by the island and are not affected by the order.
  state.counters["allocs/frame"] = double(bench_alloc::Count() - allocations) / kFrames;
  state.counters["scene allocs/frame"] =
      double(island.sceneAllocations - sceneAllocations) / kFrames;
  state.counters["list builds/frame"] = double(island.ListBuilds() - builds) / kFrames;
  state.counters["shadow placements/frame"] = double(island.Placements() - placements) / kFrames;
  state.counters["HUD allocs/frame"] = double(island.hudAllocations - hudAllocations) / kFrames;
  state.counters["HUD labels moved/frame"] = double(island.labelMoves - labelMoves) / kFrames;
  state.counters["HUD writes/frame"] = double(island.hudTransformChanges - hudChanges) / kFrames;
  // Reported without a limit: no VELK_COUNT below names it, nor "scene allocs/frame".
  state.counters["list kB"] = double(island.ListBytes()) / 1024.0;
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// 3 terrain draws, 1 grass draw, 2 for each of the two plant kinds and 1 for the dots.
VELK_COUNT("draws of a home frame", "BM_HomeFrame", "draws/frame", 9);
// The counter names in these lines have to match the keys in BM_HomeFrame letter for letter.
VELK_COUNT("compute dispatches of a home frame", "BM_HomeFrame", "dispatches/frame", 1);
// Covers the terrain and the plants together, as ListBuilds adds both.
VELK_COUNT("lists rebuilt by an unchanged home frame", "BM_HomeFrame", "list builds/frame", 0);
VELK_COUNT("shadow placements with a still camera", "BM_HomeFrame", "shadow placements/frame", 0);
// Spans the whole of Frame, so it also catches allocations outside the scene step and the HUD
// pass, such as those of the camera tick.
VELK_COUNT("allocations of an unchanged home frame", "BM_HomeFrame", "allocs/frame", 0);
VELK_COUNT("HUD labels moved with a still camera", "BM_HomeFrame", "HUD labels moved/frame", 0);
VELK_COUNT("HUD pass allocations with still labels", "BM_HomeFrame", "HUD allocs/frame", 0);
// Differs from the moved labels, which compare end values: this counts the changes recorded during
// the pass on any transform. A label moved and put back within one pass would show only here.
VELK_COUNT("HUD transform writes with still labels", "BM_HomeFrame", "HUD writes/frame", 0);
