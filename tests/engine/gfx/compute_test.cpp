/*
 * Runs a compute shader that appends cells to a buffer, then draws the listed cells with one
 * indirect call and checks them on the screen. The counter must be reset before the dispatch, and
 * the count copied into the arguments before the draw. A separate test feeds malformed source to
 * the parser.
 */
#include "engine/base/error.h"
#include "engine/gfx/compute_shader.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/rgba_image.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

using ComputeTest = GpuTest;

// A mask of 16 x 8 cells culled on the GPU into an append list, its count copied into the draw
// arguments, and one indirect draw of a quad per listed cell: the CPU never sees the list.
TEST_F(ComputeTest, AppendCountAndIndirectDrawOfTheCulledCells) {
  ShaderLibrary::AddSearchPath(VELK_GFX_TEST_DATA);
  ComputeShader* culling = ComputeShader::Find("cull_cells");
  ASSERT_NE(culling, nullptr);
  int kernel = culling->FindKernel("CSCulling");
  ASSERT_EQ(kernel, 0);
  EXPECT_EQ(culling->GetKernelThreadGroupSizes(kernel), (std::array<int, 3>{8, 8, 1}));

  auto mask = MakeRef<Texture2D>(16, 8);
  mask->SetFilterMode(FilterMode::Point);
  int marked = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Marks 43 of the 128 cells: six in each of rows 0, 3 and 6, and five in each of the other
      // five rows.
      bool on = (x + y) % 3 == 0;
      marked += on ? 1 : 0;
      mask->SetPixel(x, y, on ? Color::White() : Color::Black());
    }
  }
  // Room for all 16 x 8 cells, at 8 bytes each, should every one be listed.
  auto cells = MakeRef<GraphicsBuffer>(GraphicsBuffer::Append, 128, 8);
  auto quad = Mesh::CreateQuad(1.0f);
  // The second entry is the instance count. It starts at 128, so a count that was never copied
  // would differ from the 43 expected.
  uint32_t args[5] = {quad->GetIndexCount(0), 128, quad->GetIndexStart(0), quad->GetBaseVertex(0),
                      0};
  auto arguments = MakeRef<GraphicsBuffer>(GraphicsBuffer::IndirectArguments, 5, 4);
  arguments->SetData(std::span<const uint32_t>(args));

  cells->SetCounterValue(0);
  culling->SetTexture(kernel, "cellMask", mask.Get());
  culling->SetVector("textureSize", {16, 8, 0, 0});
  culling->SetBuffer(kernel, "cells", cells.Get());
  // Two groups by one, of 8 x 8 threads each, give one thread per cell.
  culling->Dispatch(kernel, 16 / 8, 8 / 8, 1);
  // The offset is in bytes: 4 is args[1], the instance count.
  GraphicsBuffer::CopyCount(cells.Get(), arguments.Get(), 4);
  EXPECT_EQ(cells->GetCounterValue(), static_cast<uint32_t>(marked));
  EXPECT_EQ(arguments->GetDataAs<uint32_t>()[1], static_cast<uint32_t>(marked));

  auto material = MakeRef<Material>(Shader::Find("Test/CellQuad"));
  material->SetBuffer("cells", cells.Get());
  material->SetVector("gridSize", {16, 8, 0, 0});
  auto& context = DrawContext::Get();
  context.SetRenderTarget(nullptr);
  context.Clear(true, true, Color::Black());
  // Reset after the clear, so that the count below covers the indirect draw alone.
  _device->ResetStats();
  ASSERT_TRUE(context.DrawMeshIndirect(quad.Get(), 0, material.Get(), 0, arguments.Get(), 0));
  EXPECT_EQ(_device->Stats().draws, 1u);
  RgbaImage screen = ReadScreen();
  SaveScreen("indirect_cells");
  // Each cell is 4 x 8 pixels of the 64 x 64 screen.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool on = (x + y) % 3 == 0;
      uint32_t expected = on ? 0xFFFF00FFu : 0x000000FFu;
      // Samples the middle of each cell, away from its edges: cell (3, 0) is marked and is read at
      // pixel (14, 4).
      ASSERT_EQ(screen.Pixel(x * 4 + 2, y * 8 + 4), expected) << x << "," << y;
    }
  }
}

TEST(ComputeShaderTest, BadSourceIsAFormatError) {
  // The first source has no @compute line, the second an unknown directive.
  EXPECT_THROW(ComputeShader::Parse("@kernel\nvoid main() {}\n"), FormatError);
  EXPECT_THROW(ComputeShader::Parse("@compute X\n@bogus\n"), FormatError);
}

}  // namespace
}  // namespace velk::test
