// Devices for the renderer's tests: a surfaceless GPU context (skipped with a message when EGL
// cannot start) and the null backend.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/device.h"

namespace velk::test {

class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Writes the current screen to a PNG under the test's temporary folder; returns its path.
  std::string SaveScreen(const std::string& name);

  std::unique_ptr<GraphicsDevice> _device;
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;
};

class NullDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<GraphicsDevice> _device;
};

}  // namespace velk::test
