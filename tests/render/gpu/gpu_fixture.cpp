/*
 * Gives each GPU test a 64 x 64 device, an empty pipeline configuration and a clock it can
 * control, then takes them down in reverse dependency order. SetUp() installs the asset and the
 * clock in process-wide settings, so TearDown() has to clear them again for the next test. Between
 * the two, a test builds objects with the Make helpers and calls Frame(), which renders, flushes
 * destroyed objects and reads the screen. When no device can be created the test is skipped and
 * _device stays empty.
 */
#include "gpu/gpu_fixture.h"

#include <filesystem>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_manager.h"
#include "render/feature/k_render_featrue_manager.h"

// The GPU driver keeps allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // The leak sanitizer calls this hook by name when it is linked in. Each line holds one pattern,
  // and a leak whose call stack matches it is not reported.
  return "leak:_dri.so\nleak:libEGL_mesa\nleak:libLLVM\nleak:libglapi\nleak:libgallium\n";
}

namespace render_test {

void GpuRenderTest::SetUp() {
  velk::GraphicsDeviceOptions options;
  options.width = kSize;
  options.height = kSize;
  try {
    _device = velk::GraphicsDevice::Create(options);
  } catch (const velk::StateError& error) {
    // The skip macro returns from SetUp(), so nothing below runs without a device.
    GTEST_SKIP() << "no surfaceless EGL context: " << error.what();
  }
  velk::Time::SetSource(&_clock);
  // The pool is shared by the process, so it is emptied to keep an earlier test's textures from
  // being handed out here.
  velk::RenderTexture::ClearTemporaryPool();
  _asset = velk::MakeRef<velk::RenderPipelineAsset>();
  velk::GraphicsSettings::SetRenderPipeline(_asset.Get());
  velk::GraphicsSettings::SetQualityRenderPipeline(nullptr);
}

void GpuRenderTest::TearDown() {
  // TearDown() also runs after a skipped SetUp(), when there is no asset. Features are cleaned up
  // first, while the device and the texture pool still exist for what they give back.
  if (_asset) _asset->CleanupFeatures();
  if (KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance()) {
    kept->GetSceneObject()->Destroy();
  }
  velk::GraphicsSettings::SetRenderPipeline(nullptr);
  velk::GraphicsSettings::SetQualityRenderPipeline(nullptr);
  _asset.Reset();
  velk::SceneManager::Reset();
  // Objects queued for destruction go now, before the pool is emptied and the device is released,
  // because freeing GPU resources needs a live context.
  velk::ObjectHeap::FlushFrameEnd();
  velk::RenderTexture::ClearTemporaryPool();
  // The clock is a member of the fixture, so the global pointer to it must be dropped before the
  // fixture is destroyed.
  velk::Time::SetSource(nullptr);
  _device.reset();
}

velk::Camera* GpuRenderTest::MakeCamera(velk::Vector3 position, velk::Vector3 target,
                                        velk::Color background) {
  velk::SceneObject* object = velk::SceneObject::Create("Camera");
  object->SetTag("MainCamera");
  object->GetTransform()->SetPosition(position);
  // LookAt() works out the direction from the current position, so the position has to be set
  // first.
  object->GetTransform()->LookAt(target);
  velk::Camera* camera = object->AddComponent<velk::Camera>();
  camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(background);
  camera->SetNearClipPlane(0.1f);
  camera->SetFarClipPlane(200.0f);
  return camera;
}

velk::MeshRenderer* GpuRenderTest::MakeRenderer(velk::Mesh* mesh, velk::Material* material,
                                                velk::Vector3 position, velk::Vector3 scale) {
  velk::SceneObject* object = velk::SceneObject::Create("Renderer");
  object->GetTransform()->SetPosition(position);
  object->GetTransform()->SetLocalScale(scale);
  // Callers often pass a pointer taken from a temporary reference, so after the call the mesh and
  // the material live only through what these components hold.
  object->AddComponent<velk::MeshFilter>()->SetSharedMesh(mesh);
  velk::MeshRenderer* renderer = object->AddComponent<velk::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  return renderer;
}

velk::Ref<velk::Material> GpuRenderTest::Unlit(velk::Color color) {
  // Each call makes a new material, so setting a colour on one does not recolour objects made with
  // another.
  auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  material->SetColor("_Color", color);
  return material;
}

velk::RgbaImage GpuRenderTest::Frame() {
  velk::RenderPipeline::RenderFrame();
  velk::ObjectHeap::FlushFrameEnd();
  return velk::ReadScreen();
}

std::string GpuRenderTest::Save(const velk::RgbaImage& image, const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "velk-render";
  // An existing directory is not an error here, so repeated runs share one folder, and pictures
  // with the same name share a path.
  std::filesystem::create_directories(dir);
  std::string path = (dir / (name + ".png")).string();
  velk::SavePng(path, image);
  return path;
}

}  // namespace render_test
