/*
 * Checks the text reports on the device, the graphics capabilities and the memory held by live
 * assets. A fake device with fixed facts makes the summary predictable to the letter, first
 * without a graphics device and then with a null one. The memory tests parse the report lines back
 * into numbers and compare them before and after creating assets of known size. Destroyed objects
 * linger until the heap is flushed at the end of a frame, so the fixture flushes after each test.
 */
#include "shell/device/game_system_info.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "assets/system/asset_system.h"
#include "core/text/enum_names.h"
#include "engine/anim/animation_clip.h"
#include "engine/content/media_assets.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"

namespace {

// Each override returns a value that can be recognised in the summary, so a fact printed under the
// wrong label shows up.
class FactDevice : public velk::DesktopDevice {
 public:
  FactDevice() : velk::DesktopDevice(true) {}
  std::string OperatingSystem() const override { return "TestOS 1.2"; }
  int ProcessorCount() const override { return 6; }
  int64_t SystemMemoryMb() const override { return 3800; }
  std::string DeviceModel() const override { return "Board X1"; }
  std::string DeviceName() const override { return "bench"; }
  velk::DeviceType Type() const override { return velk::DeviceType::Handheld; }
  float BatteryLevel() const override { return 0.75f; }
  std::string ProcessorType() const override { return "Core 9"; }
  int ProcessorFrequencyMhz() const override { return 2400; }
};

struct GameSystemInfoTest : ::testing::Test {
  void SetUp() override { velk::SetDevice(std::make_unique<FactDevice>()); }
  void TearDown() override {
    velk::SetDevice(nullptr);
    velk::ObjectHeap::FlushFrameEnd();
  }
};

// The leading line break puts a blank line between sections, since the section before already ends
// with one.
std::string Header(const char* name) {
  return std::string("\n") + name + ":-------------------------------\n";
}

// Read at run time rather than written out, because the resource quality is shared state that
// other tests may have changed.
std::string ResQualityName() { return Velk::Text::EnumName(Velk::Res::AssetSystem::ResQuality()); }

TEST_F(GameSystemInfoTest, SummaryWithoutGraphicsDeviceWritesEveryFactInOrder) {
  // The expected text holds only without a graphics device: numbers are then 0, names empty and
  // flags False. Stopping here gives a clearer failure than a long text mismatch.
  ASSERT_EQ(velk::GraphicsDevice::Current(), nullptr);
  const std::string expected =
      Header("Device Info") +
      "BatteryLevel:0.75\nDeviceModel:Board X1\nDeviceType:Handheld\nDeviceName:bench\n"
      "SystemMemorySize:3800\n" +
      Header("Graphics Info") +
      "GraphicsDeviceID:0\nGraphicsDeviceName:\nGraphicsDeviceType:Null\n"
      "GraphicsDeviceVendor:\nGraphicsDeviceVendorID:0\nGraphicsDeviceVersion:\n"
      "GraphicsMemorySize:0\nGraphicsMultiThreaded:False\nGraphicsShaderLevel:0\n"
      "GraphicsUVStartsAtTop:False\nMaxTextureSize:0\n" +
      Header("OperatSystem Info") + "OperatingSystem:TestOS 1.2\n" + Header("Processor Info") +
      "ProcessorCount:6\nProcessorFrequency:2400\nProcessorType:Core 9\n" + Header("Feature Info") +
      "SupportedRenderTargetCount:0\nSupports2DArrayTextures:False\n"
      "Supports32bitsIndexBuffer:False\nSupportsAsyncGPUReadback:False\n"
      "SupportsAsyncCompute:False\nSupportsComputeShaders:False\n"
      "SupportsGeometryShaders:False\nSupportsInstancing:False\nSupportsMipStreaming:False\n"
      "SupportsMotionVectors:False\nSupportsMultisampledTextures:0\nResQuality:" +
      ResQualityName() + "\nSupportsShadows:False\n";
  EXPECT_EQ(GameSystemInfo::GetNormalSystemInfo(), expected);
  EXPECT_EQ(GameSystemInfo::GetImportSystemInfo(), "");
}

TEST_F(GameSystemInfoTest, SummaryReadsTheGraphicsDevicesCapabilities) {
  velk::GraphicsDeviceOptions options;
  options.backend = velk::GraphicsBackend::Null;
  // The device must stay in this variable for the whole test, since the summary reads whichever
  // graphics device is current.
  auto graphics = velk::GraphicsDevice::Create(options);
  const velk::GpuCapabilities& caps = graphics->Capabilities();
  const std::string text = GameSystemInfo::GetNormalSystemInfo();
  // Each line is looked for separately, with numbers taken from the device itself, so the test
  // does not depend on particular limits. The last entry spans two lines and so fixes their order
  // as well.
  for (const std::string& line :
       {std::string("GraphicsDeviceType:Null\n"),
        "MaxTextureSize:" + std::to_string(caps.maxTextureSize) + "\n",
        "GraphicsShaderLevel:" + std::to_string(caps.shaderLevel) + "\n",
        std::string("SupportsInstancing:") + (caps.instancing ? "True" : "False") + "\n",
        "SupportsMultisampledTextures:" + std::to_string(caps.maxSamples) + "\n",
        std::string("SupportedRenderTargetCount:1\nSupports2DArrayTextures:True\n")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  }
  // The battery's "none" value when the device reports no charge.
  velk::SetDevice(std::make_unique<velk::DesktopDevice>(true));
  // Compares two truths: the line with -1 must appear exactly when the device reports -1. This
  // holds on machines with a battery and on those without.
  EXPECT_EQ(velk::CurrentDevice().BatteryLevel() == -1.0f,
            GameSystemInfo::GetNormalSystemInfo().find("BatteryLevel:-1\n") != std::string::npos);
}

struct MemoryLine {
  float megabytes = 0;
  int count = 0;
};

// Reads one report line, such as a line break followed by "MeshTotalMemory:1.5M (3)", into 1.5 and
// 3. The number may carry an exponent, as small sizes can be printed that way.
MemoryLine Parse(const std::string& line, const std::string& type) {
  static const std::regex kLine(R"(\n(\w+)TotalMemory:([0-9.e+-]+)M \(([0-9]+)\))");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(line, match, kLine)) << line;
  // A failed match has already been recorded as a test failure; returning zeros avoids converting
  // empty groups to numbers, which would throw.
  if (match.empty()) return {};
  EXPECT_EQ(match[1].str(), type);
  return {std::stof(match[2].str()), std::stoi(match[3].str())};
}

// Other tests of the process may hold assets of their own, so each check counts what it adds.
TEST_F(GameSystemInfoTest, MemoryLinesCountTheLiveObjectsOfEachType) {
  // These first readings are the baseline that is subtracted further down.
  const MemoryLine textures0 = Parse(GameSystemInfo::GetSystemInfo<velk::Texture>(), "Texture");
  const MemoryLine meshes0 = Parse(GameSystemInfo::GetSystemInfo<velk::Mesh>(), "Mesh");
  const MemoryLine sounds0 = Parse(GameSystemInfo::GetSystemInfo<velk::AudioClip>(), "AudioClip");

  // 2 MB of RGBA8 and half a megabyte more of R8: 2.5 MB in all, a destroyed one left out.
  auto big = velk::MakeRef<velk::Texture2D>(1024, 512);
  auto small = velk::MakeRef<velk::Texture2D>(1024, 512, velk::TextureFormat::R8);
  auto gone = velk::MakeRef<velk::Texture2D>(2048, 2048);
  gone->Destroy();
  auto cube = velk::Mesh::CreateCube();
  velk::SoundData sound;
  sound.channels = 1;
  sound.frequency = 8000;
  // The 1024 * 1024 samples are expected to report as 2 MB, which is two bytes each.
  sound.samples.assign(1024 * 1024, 0);
  auto clip = velk::MakeRef<velk::AudioClip>("tone", std::move(sound));

  const MemoryLine textures = Parse(GameSystemInfo::GetSystemInfo<velk::Texture>(), "Texture");
  EXPECT_EQ(textures.count - textures0.count, 2);
  EXPECT_NEAR(textures.megabytes - textures0.megabytes, 2.5f, 1e-3f);
  const MemoryLine meshes = Parse(GameSystemInfo::GetSystemInfo<velk::Mesh>(), "Mesh");
  EXPECT_EQ(meshes.count - meshes0.count, 1);
  // The cube's exact size is left open; the report just has to grow.
  EXPECT_GT(meshes.megabytes, meshes0.megabytes);
  const MemoryLine sounds = Parse(GameSystemInfo::GetSystemInfo<velk::AudioClip>(), "AudioClip");
  EXPECT_EQ(sounds.count - sounds0.count, 1);
  EXPECT_NEAR(sounds.megabytes - sounds0.megabytes, 2.0f, 1e-3f);
}

TEST_F(GameSystemInfoTest, TypeWithoutLiveObjectsGivesZeroAndZero) {
  // The first flush clears clips left by earlier tests, and the second removes the one destroyed
  // here. The inner block matters because it lets go of the last reference before that second
  // flush.
  velk::ObjectHeap::FlushFrameEnd();
  {
    auto clip = velk::AnimationClip::Create("walk");
    clip->Destroy();
  }
  velk::ObjectHeap::FlushFrameEnd();
  // The total is compared as a whole, so a clip still alive anywhere in the process would fail
  // this test. Zero is printed plainly as 0, without decimals.
  EXPECT_EQ(GameSystemInfo::GetSystemInfo<velk::AnimationClip>(),
            "\nAnimationClipTotalMemory:0M (0)");
}

TEST_F(GameSystemInfoTest, MemorySummaryWrapsTheFourLinesInASizeTag) {
  const std::string text = GameSystemInfo::GetSystemMemoryInfo();
  // The sizes and counts are left open, while the order of the four types is fixed. Each line
  // brings its own leading break, so one follows the opening tag and none stands before the
  // closing one.
  static const std::regex kSummary(
      R"(<size=40>\nTextureTotalMemory:\S+M \(\d+\)\nMeshTotalMemory:\S+M \(\d+\))"
      R"(\nAnimationClipTotalMemory:\S+M \(\d+\)\nAudioClipTotalMemory:\S+M \(\d+\)</size>)");
  EXPECT_TRUE(std::regex_match(text, kSummary)) << text;
}

}  // namespace
