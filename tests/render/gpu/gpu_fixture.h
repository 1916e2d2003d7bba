// A surfaceless GPU device for the features' pixel tests (skipped with a message when EGL cannot
// start), a fresh pipeline configuration, and helpers that build a small scene and read the
// picture back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/scene/scene_object.h"

namespace render_test {

class GpuRenderTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override;
  void TearDown() override;

  /// A camera at `position` looking at `target`, clearing to `background`.
  velk::Camera* MakeCamera(velk::Vector3 position, velk::Vector3 target,
                           velk::Color background = velk::Color::Black());
  velk::MeshRenderer* MakeRenderer(velk::Mesh* mesh, velk::Material* material,
                                   velk::Vector3 position,
                                   velk::Vector3 scale = velk::Vector3::One());
  /// An unlit material of one colour.
  velk::Ref<velk::Material> Unlit(velk::Color color);
  /// Draws one frame and reads the screen back.
  velk::RgbaImage Frame();
  /// Writes the picture beside the other test pictures; returns its path.
  std::string Save(const velk::RgbaImage& image, const std::string& name);

  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::Ref<velk::RenderPipelineAsset> _asset;
  velk::ManualTimeSource _clock;
};

/// The colour channel of a pixel (0 red, 1 green, 2 blue, 3 alpha).
inline int Channel(const velk::RgbaImage& image, int x, int y, int channel) {
  return image.Channel(x, y, channel);
}

}  // namespace render_test
