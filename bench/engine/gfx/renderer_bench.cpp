// Many renderers of a few meshes, each with a property block of its own, drawn by the pipeline
// on the null backend, as a crowd of soldiers or trees is: the pipeline must instance the
// renderers that share a mesh and a material, ten times the renderers may cost at most twelve
// times as much, and a steady frame (every renderer moved, then drawn) allocates nothing. Lit
// and under a shadowing sun, the coloured crowd must instance in its shadow pass too. Renderers
// of two materials each (castles and buildings) are no crowd's members: the cull visits each one
// where it lies, and they scale the same way.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using namespace velk;

constexpr int kMeshes = 4;
constexpr int kColumns = 100;
constexpr float kSpacing = 2.0f;

/// How the crowd is lit: unlit, or by the lit shader under a sun that casts shadows.
enum class Lighting { Unlit, Shadowed };
/// One material a renderer (the renderers join crowds), or two (each renderer stands alone).
enum class Materials { One, Two };

class Crowd {
 public:
  Crowd(int renderers, Lighting lighting, Materials materials) {
    GraphicsDeviceOptions options;
    options.backend = GraphicsBackend::Null;
    options.width = 1280;
    options.height = 720;
    _device = GraphicsDevice::Create(options);
    GraphicsSettings::SetRenderPipeline(MakeRef<RenderPipelineAsset>().Get());
    _meshes = {Mesh::CreateCube(1.0f), Mesh::CreateCube(0.5f), Mesh::CreateQuad(1.0f),
               Mesh::CreatePlane(1.0f)};
    const bool shadowed = lighting == Lighting::Shadowed;
    _material = MakeRef<Material>(Shader::Find(shadowed ? "Velk/Lit" : "Velk/Unlit"));
    _second = MakeRef<Material>(Shader::Find(shadowed ? "Velk/Lit" : "Velk/Unlit"));
    Material* const both[] = {_material.Get(), _second.Get()};
    const float side = float(kColumns) * kSpacing;
    SceneObject* eye = SceneObject::Create("Camera");
    eye->GetTransform()->SetPosition({side * 0.5f, 400.0f, side * 0.5f});
    eye->GetTransform()->SetRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
    auto* camera = eye->AddComponent<Camera>();
    camera->SetFarClipPlane(2000.0f);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    if (shadowed) {
      // Every figure lies within the shadow distance, so every one casts.
      GraphicsSettings::Current()->shadowDistance = 1000.0f;
      SceneObject* sun = SceneObject::Create("Sun");
      sun->GetTransform()->SetForward(Vector3(0.3f, -1.0f, 0.2f).Normalized());
      sun->AddComponent<Light>()->shadows = LightShadows::Hard;
    }
    MaterialPropertyBlock block;
    const int color = PropertyToID("_Color");
    for (int i = 0; i < renderers; ++i) {
      SceneObject* object = SceneObject::Create("Figure");
      Transform* transform = object->GetTransform();
      transform->SetPosition(
          {float(i % kColumns) * kSpacing, 0.0f, float(i / kColumns) * kSpacing});
      object->AddComponent<MeshFilter>()->SetSharedMesh(_meshes[i % kMeshes].Get());
      auto* renderer = object->AddComponent<MeshRenderer>();
      if (materials == Materials::Two) {
        renderer->SetSharedMaterials(both);
      } else {
        renderer->SetSharedMaterial(_material.Get());
      }
      block.SetColor(color, Color(float(i % 7) / 7.0f, float(i % 11) / 11.0f, 1.0f, 1.0f));
      renderer->SetPropertyBlock(&block);
      _figures.push_back(transform);
    }
    // The first frames fill the pipeline's kept lists and the instance buffer.
    for (int i = 0; i < 3; ++i)
      Frame();
  }

  ~Crowd() {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    _meshes.clear();
    _material.Reset();
    _second.Reset();
    _device.reset();
  }

  /// Every figure steps forward, then the frame is drawn; returns the frame's draw calls.
  uint64_t Frame() {
    _step = -_step;
    for (Transform* figure : _figures) {
      const Vector3 at = figure->GetLocalPosition();
      figure->SetLocalPosition({at.x, at.y, at.z + _step});
    }
    _device->ResetStats();
    RenderPipeline::RenderFrame();
    return _device->Stats().draws;
  }

 private:
  std::unique_ptr<GraphicsDevice> _device;
  std::vector<Ref<Mesh>> _meshes;
  Ref<Material> _material;
  Ref<Material> _second;
  std::vector<Transform*> _figures;
  float _step = 0.01f;
};

void RunCrowd(benchmark::State& state, Lighting lighting = Lighting::Unlit,
              Materials materials = Materials::One) {
  Crowd crowd(int(state.range(0)), lighting, materials);
  uint64_t draws = 0;
  for (auto _ : state)
    draws = crowd.Frame();
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < 10; ++i)
    crowd.Frame();
  const uint64_t allocations = bench_alloc::Count() - before;
  state.counters["draws"] = double(draws);
  state.counters["allocs/frame"] = double(allocations) / 10.0;
  state.counters["drawn"] = double(RenderPipeline::LastStats().drawnRenderers);
}

// The two cases of the ratio are each measured in several short repetitions, taken in turns
// with each other's: on a shared machine a process's speed can change by half from one second
// to the next, and the two crowds measured a few seconds apart then met different machines.
constexpr int kRepetitions = 8;
constexpr double kRepetitionSeconds = 0.1;

/// The name that Google Benchmark gives a case measured so.
std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
}

void BM_Renderers1000(benchmark::State& state) { RunCrowd(state); }
BENCHMARK(BM_Renderers1000)
    ->Arg(1000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

void BM_Renderers10000(benchmark::State& state) { RunCrowd(state); }
BENCHMARK(BM_Renderers10000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

void BM_ShadowedRenderers10000(benchmark::State& state) { RunCrowd(state, Lighting::Shadowed); }
BENCHMARK(BM_ShadowedRenderers10000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainRenderers1000(benchmark::State& state) {
  RunCrowd(state, Lighting::Unlit, Materials::Two);
}
BENCHMARK(BM_PlainRenderers1000)
    ->Arg(1000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

void BM_PlainRenderers10000(benchmark::State& state) {
  RunCrowd(state, Lighting::Unlit, Materials::Two);
}
BENCHMARK(BM_PlainRenderers10000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("renderer frame, 10,000 renderers vs 1,000", Repeated("BM_Renderers10000/10000"),
           Repeated("BM_Renderers1000/1000"), 12.0);
VELK_COUNT("draw calls, 10,000 renderers of 4 meshes", Repeated("BM_Renderers10000/10000"), "draws",
           100);
VELK_COUNT("allocations a steady renderer frame (10,000)", Repeated("BM_Renderers10000/10000"),
           "allocs/frame", 0);
VELK_COUNT("draw calls, 10,000 coloured renderers with shadows", "BM_ShadowedRenderers10000/10000",
           "draws", 100);
VELK_RATIO("renderer frame, 10,000 two-material renderers vs 1,000",
           Repeated("BM_PlainRenderers10000/10000"), Repeated("BM_PlainRenderers1000/1000"), 12.0);
VELK_COUNT("allocations a steady two-material renderer frame (10,000)",
           Repeated("BM_PlainRenderers10000/10000"), "allocs/frame", 0);
