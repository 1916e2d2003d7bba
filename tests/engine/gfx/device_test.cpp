/*
 * Exercises the graphics device directly: clears, buffer copies and mappings, and shader
 * compilation, with PNG files used to save and load what was drawn. The mapping check is one
 * helper run on both the GPU device and the null device, so the two must agree on it. Out-of-range
 * access and calls made in the wrong state are expected to throw.
 */
#include <cstring>
#include <filesystem>

#include "engine/base/error.h"
#include "engine/gfx/rgba_image.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

using DeviceTest = GpuTest;

TEST_F(DeviceTest, ClearColourReadsBackAndSurvivesPng) {
  _device->SetRenderTarget(0);
  _device->SetViewport({0, 0, kWidth, kHeight});
  _device->Clear(true, true, {1.0f, 0.5f, 0.0f, 1.0f}, 1.0f);
  _device->SetViewport({0, 0, 16, 16});
  _device->Clear(true, false, {0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
  RgbaImage screen = ReadScreen();
  // The green of 0.5 is 127.5 in 255 steps and reads back as 0x80.
  EXPECT_EQ(screen.Pixel(40, 40), 0xFF8000FFu);
  // The clear honours the viewport, whose origin is the bottom left.
  EXPECT_EQ(screen.Pixel(2, 2), 0x0000FFFFu);
  // Column 2 lies within the small viewport but row 40 is above its 16 rows, so the first clear
  // still shows.
  EXPECT_EQ(screen.Pixel(2, 40), 0xFF8000FFu);

  std::string path = SaveScreen("clear");
  RgbaImage loaded = LoadPng(path);
  ASSERT_EQ(loaded.width, kWidth);
  EXPECT_EQ(loaded.pixels, screen.pixels);
}

TEST_F(DeviceTest, BuffersRoundTripAndCopy) {
  uint32_t values[4] = {1, 2, 3, 4};
  GpuHandle a = _device->CreateBuffer(GpuBufferKind::Storage, sizeof(values), values);
  GpuHandle b = _device->CreateBuffer(GpuBufferKind::IndirectArguments, sizeof(values), nullptr);
  // Copies 8 bytes from byte 4 of the source, which are the values 2 and 3, to the start of the
  // other buffer.
  _device->CopyBuffer(a, 4, b, 0, 8);
  uint32_t out[2] = {};
  _device->ReadBuffer(b, 0, sizeof(out), out);
  EXPECT_EQ(out[0], 2u);
  EXPECT_EQ(out[1], 3u);
  // Bytes 8 to 24 run past the 16-byte buffer.
  EXPECT_THROW(_device->ReadBuffer(b, 8, 16, out), IndexError);
  _device->DestroyBuffer(a);
  _device->DestroyBuffer(b);
}

/// Writes the middle of a buffer of four values through a mapping and reads the whole back.
void WriteThroughAMapping(GraphicsDevice& device) {
  const uint32_t values[4] = {1, 2, 3, 4};
  GpuHandle buffer = device.CreateBuffer(GpuBufferKind::Vertex, sizeof(values), values);
  std::span<std::byte> room = device.MapBuffer(buffer, 4, 8);
  // Asserted before the copy, since a shorter range would be overrun by the 8 bytes written.
  ASSERT_EQ(room.size(), 8u);
  const uint32_t written[2] = {20, 30};
  std::memcpy(room.data(), written, sizeof(written));
  EXPECT_TRUE(device.UnmapBuffer(buffer));
  uint32_t out[4] = {};
  // Reads the whole buffer, to show that the values on both sides of the mapped range kept their
  // contents.
  device.ReadBuffer(buffer, 0, sizeof(out), out);
  EXPECT_EQ(out[0], 1u);
  EXPECT_EQ(out[1], 20u);
  EXPECT_EQ(out[2], 30u);
  EXPECT_EQ(out[3], 4u);
  EXPECT_THROW(device.MapBuffer(buffer, 8, 16), IndexError);
  device.DestroyBuffer(buffer);
}

TEST_F(DeviceTest, AMappedRangeIsWrittenInPlace) { WriteThroughAMapping(*_device); }

using NullBufferTest = NullDeviceTest;

TEST_F(NullBufferTest, AMappedRangeIsWrittenInPlaceAndNoDrawReadsItMeanwhile) {
  WriteThroughAMapping(*_device);
  GpuHandle buffer = _device->CreateBuffer(GpuBufferKind::Vertex, 64, nullptr);
  GpuVertexStream stream;
  stream.buffer = buffer;
  GpuDraw draw;
  draw.count = 3;
  draw.streams = {&stream, 1};
  _device->MapBuffer(buffer, 0, 64);
  // A buffer has one mapping at a time, even for a range inside the first.
  EXPECT_THROW(_device->MapBuffer(buffer, 0, 16), StateError);
  EXPECT_THROW(_device->Draw(draw), StateError);
  EXPECT_TRUE(_device->UnmapBuffer(buffer));
  EXPECT_THROW(_device->UnmapBuffer(buffer), StateError);
  _device->Draw(draw);
  // The same draw passes once the buffer is unmapped, and the refused one was not counted.
  EXPECT_EQ(_device->Stats().draws, 1u);
}

TEST_F(DeviceTest, BadShaderReportsTheDriverLog) {
  GpuProgramInfo info;
  std::string error;
  GpuProgramSource source{"#version 300 es\nvoid main() { nonsense; }", "#version 300 es\n", ""};
  // Zero stands for no program; the failure is reported through the error text and not thrown.
  EXPECT_EQ(_device->CreateProgram(source, info, error), 0u);
  EXPECT_FALSE(error.empty());
}

TEST(ImageTest, DamagedPngIsAnError) {
  // Begins as a PNG does and then turns to junk, with the remaining nine bytes zero.
  uint8_t junk[16] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_THROW(DecodePng(junk, sizeof(junk)), IoError);
  EXPECT_THROW(LoadPng("no-such-file.png"), IoError);
}

}  // namespace
}  // namespace velk::test
