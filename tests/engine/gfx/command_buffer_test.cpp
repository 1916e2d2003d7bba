/*
 * Records commands into buffers, runs them through Graphics or a camera's events, and judges the
 * result by pixels read back. Recording only queues the work, so what is bound or coloured at
 * execution decides the picture. Pixels are packed as RGBA with red in the highest byte, so
 * 0x00FF00FF is opaque green.
 */
#include "engine/gfx/command_buffer.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/scene/scene_object.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

using CommandBufferTest = GpuTest;

TEST_F(CommandBufferTest, RecordsTargetsDrawsAndBlitsAndRunsThemLater) {
  auto unlit = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  unlit->SetMainColor(Color::Red());
  auto quad = Mesh::CreateQuad(1.0f);
  int scratch = PropertyToID("_Scratch");
  auto buffer = CommandBufferPool::Get("bake");
  buffer->GetTemporaryRT(scratch, 16, 16, 24);
  buffer->SetRenderTarget(scratch);
  buffer->ClearRenderTarget(true, true, Color::Blue());
  // With identity matrices the unit quad covers -0.5 to 0.5 of clip space, the middle half of the
  // target each way. After the blit, screen pixel (32, 32) therefore shows the quad and (2, 2) the
  // blue clear.
  buffer->SetViewProjectionMatrices(Matrix4x4::Identity(), Matrix4x4::Identity());
  buffer->DrawMesh(quad.Get(), Matrix4x4::Identity(), unlit.Get());
  buffer->Blit(scratch, RenderTargetIdentifier::CameraTarget());
  buffer->ReleaseTemporaryRT(scratch);
  // One command for each call since Get, the release of the scratch target included.
  EXPECT_EQ(buffer->Count(), 7);
  // Changing the material after recording shows in the draw: the buffer holds references.
  unlit->SetMainColor(Color::Green());
  DrawContext::Get().SetRenderTarget(nullptr);
  Graphics::ExecuteCommandBuffer(buffer.Get());
  RgbaImage screen = ReadScreen();
  EXPECT_EQ(screen.Pixel(32, 32), 0x00FF00FFu);
  EXPECT_EQ(screen.Pixel(2, 2), 0x0000FFFFu);
  CommandBufferPool::Release(buffer.Get());
  EXPECT_EQ(buffer->Count(), 0);
  // The reference held here keeps the released buffer alive, so the comparison is with the same
  // object and not with a new one at its address.
  EXPECT_EQ(CommandBufferPool::Get("again"), buffer) << "the pool hands it out again";
}

TEST_F(CommandBufferTest, TheScreenCanBeCopiedOut) {
  if (!_device) return;
  auto& draw = DrawContext::Get();
  draw.SetRenderTarget(nullptr);
  draw.Clear(true, true, Color::Red());
  auto copy = MakeRef<RenderTexture>(16, 16, 0);
  auto buffer = CommandBufferPool::Get("capture");
  buffer->Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier(copy.Get()));
  Graphics::ExecuteCommandBuffer(buffer.Get());
  EXPECT_EQ(copy->ReadPixels().Pixel(8, 8), 0xFF0000FFu) << "scaled down from the screen";
  // Through a material, by way of a copy.
  auto unlit = MakeRef<Material>(Shader::Find("Hidden/Velk/Blit"));
  // Drops the first blit, so the next run holds just the one with the material.
  buffer->Clear();
  draw.SetRenderTarget(nullptr);
  // The copy still holds red from the first blit; a green screen shows whether the second one
  // really wrote to it.
  draw.Clear(true, true, Color::Green());
  buffer->Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier(copy.Get()),
               unlit.Get(), 0);
  Graphics::ExecuteCommandBuffer(buffer.Get());
  EXPECT_EQ(copy->ReadPixels().Pixel(8, 8), 0x00FF00FFu);
  CommandBufferPool::Release(buffer.Get());
}

TEST_F(CommandBufferTest, CameraBufferAfterEverythingRunsLastAndAFailingCommandIsLogged) {
  SceneObject* object = SceneObject::Create("Camera");
  object->GetTransform()->SetPosition({0, 0, -5});
  Camera* camera = object->AddComponent<Camera>();
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Color::Blue());
  auto clear = MakeRef<CommandBuffer>("clear camera");
  clear->ClearRenderTarget(true, true, Color::Black());
  camera->AddCommandBuffer(CameraEvent::AfterEverything, clear.Get());
  auto broken = MakeRef<CommandBuffer>("broken");
  // No GetTemporaryRT was recorded for this name, so the command fails when it runs. The error is
  // logged and the frame still goes on to its end.
  broken->SetRenderTarget(PropertyToID("_NeverMade"));
  camera->AddCommandBuffer(CameraEvent::BeforeRendering, broken.Get());
  LogCapture log;
  RenderPipeline::RenderFrame();
  // Black comes from the buffer at AfterEverything: had it run before the camera's own clear, the
  // blue background would show here.
  EXPECT_EQ(ReadScreen().Pixel(10, 10), 0x000000FFu);
  EXPECT_TRUE(log.Contains("_NeverMade", LogLevel::Error));
  camera->RemoveCommandBuffer(CameraEvent::AfterEverything, clear.Get());
  RenderPipeline::RenderFrame();
  // With that buffer removed, the background colour is left on the screen.
  EXPECT_EQ(ReadScreen().Pixel(10, 10), 0x0000FFFFu);
}

}  // namespace
}  // namespace velk::test
