/*
 * Brings up a graphics device before each test and takes scene and device down after it, for a GPU
 * context or the null backend. Where no GPU context can be made, the GPU tests are skipped instead
 * of failing.
 */
#include "gfx_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/gfx/rgba_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

// The GPU driver keeps allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // One pattern a line; LeakSanitizer calls this hook by its fixed name.
  return "leak:_dri.so\nleak:libEGL_mesa\nleak:libLLVM\nleak:libglapi\nleak:libgallium\n";
}

namespace velk::test {

void GpuTest::SetUp() {
  GraphicsDeviceOptions options;
  options.width = kWidth;
  options.height = kHeight;
  try {
    _device = GraphicsDevice::Create(options);
  } catch (const StateError& error) {
    GTEST_SKIP() << "no surfaceless EGL context: " << error.what();
  }
}

void GpuTest::TearDown() {
  // Scene objects go first and the flush frees them while the device still exists, since they may
  // hold GPU resources.
  SceneManager::Reset();
  ObjectHeap::FlushFrameEnd();
  _device.reset();
}

std::string GpuTest::SaveScreen(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "velk-gfx";
  std::filesystem::create_directories(dir);
  std::string path = (dir / (name + ".png")).string();
  SavePng(path, ReadScreen());
  return path;
}

void NullDeviceTest::SetUp() {
  GraphicsDeviceOptions options;
  options.backend = GraphicsBackend::Null;
  options.width = 64;
  options.height = 64;
  _device = GraphicsDevice::Create(options);
}

void NullDeviceTest::TearDown() {
  SceneManager::Reset();
  ObjectHeap::FlushFrameEnd();
  _device.reset();
}

}  // namespace velk::test
