// The sample's march line shader as the line actors use it: the preview that a drag draws
// (`_pathLineCompare` 0) shows over whatever stands in front of it, a march line stays behind.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/device.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"

namespace {

constexpr int kSize = 32;

class MarchLineShaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::GraphicsDeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    try {
      _device = velk::GraphicsDevice::Create(options);
    } catch (const velk::StateError&) {
      GTEST_SKIP() << "no GPU context";
    }
    std::ifstream file("../../../sample/resources/Shaders/MarchLine.shader");
    ASSERT_TRUE(file) << "the sample's march line shader";
    std::stringstream source;
    source << file.rdbuf();
    _shader = velk::Shader::Parse(source.str(), "MarchLine.shader");
  }
  void TearDown() override {
    _shader.Reset();
    _device.reset();
  }

  /// The colour in the middle of the screen after a red wall in front of a line of `compare`.
  uint32_t LineBehindAWall(float compare) {
    auto wall = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
    wall->SetMainColor(velk::Color::Red());
    // One dash over the whole line (no repeat, no scrolling), so that its middle is drawn.
    auto line = velk::Mesh::CreateQuad(1.5f);
    const std::vector<velk::Color> colours(size_t(line->VertexCount()), velk::Color(1, 1, 0, 0));
    line->SetColors(colours);
    auto material = velk::MakeRef<velk::Material>(_shader.Get());
    material->SetFloat("_pathLineCompare", compare);
    auto buffer = velk::CommandBufferPool::Get("march line");
    buffer->ClearRenderTarget(true, true, velk::Color::Black());
    buffer->SetViewProjectionMatrices(velk::Matrix4x4::Identity(), velk::Matrix4x4::Identity());
    buffer->DrawMesh(velk::Mesh::CreateQuad(1.0f).Get(), velk::Matrix4x4::Translate({0, 0, -0.5f}),
                     wall.Get());
    buffer->DrawMesh(line.Get(), velk::Matrix4x4::Translate({0, 0, 0.5f}), material.Get());
    velk::DrawContext::Get().SetRenderTarget(nullptr);
    velk::Graphics::ExecuteCommandBuffer(buffer.Get());
    velk::CommandBufferPool::Release(buffer.Get());
    return velk::ReadScreen().Pixel(kSize / 2, kSize / 2);
  }

  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::Ref<velk::Shader> _shader;
};

TEST_F(MarchLineShaderTest, ThePreviewShowsOverWhatStandsInFrontAndAMarchLineStaysBehind) {
  const uint32_t preview = LineBehindAWall(0.0f);
  EXPECT_NE(preview, 0xFF0000FFu) << "the wall hides the preview";
  EXPECT_GT((preview >> 24) & 0xFF, 0xC0u) << std::hex << preview;
  EXPECT_GT((preview >> 16) & 0xFF, 0xC0u) << std::hex << preview;
  EXPECT_EQ(LineBehindAWall(4.0f), 0xFF0000FFu) << "a march line keeps the depth test";
}

}  // namespace
