/*
 * Feeds fixed hardware figures through a substitute device and checks what the memory, battery and
 * device reports make of them. The substitute is installed first, then the platform classes are
 * registered and the statistics helpers reset, so that their next queries reach it. Expected
 * values are worked out from the substitute's numbers, or as differences from a baseline where the
 * process may already hold resources. The profiler test uses a fixed frame step instead, so its
 * countdown is independent of real time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../core/temp_folder.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/device/device.h"
#include "engine/device/platform_bridge.h"
#include "engine/gfx/device.h"
#include "engine/gfx/texture.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/dev_overlay.h"
#include "shell/device/desktop_device_classes.h"
#include "shell/device/device_verify.h"
#include "shell/device/graphics_format_names.h"
#include "shell/device/memory_utils.h"
#include "shell/device/power_utils.h"
#include "shell/device/profiler_utils.h"

namespace {

// The figures are constants so that report lines can be compared literally. Only the battery is a
// public field, which a test changes while the device is installed.
class PhoneDevice : public velk::DesktopDevice {
 public:
  PhoneDevice() : velk::DesktopDevice(true) {}
  std::string OperatingSystem() const override { return "TestOS 9"; }
  int ProcessorCount() const override { return 8; }
  int64_t SystemMemoryMb() const override { return 5900; }
  // The five extra bytes show that the reports round down: 314572805 bytes appear as 300MB and as
  // 307200KB.
  int64_t ProcessMemoryBytes() const override { return 300 * 1048576 + 5; }
  std::string DeviceModel() const override { return "Model S"; }
  velk::DeviceType Type() const override { return velk::DeviceType::Handheld; }
  std::string ProcessorType() const override { return "Octa A55"; }
  int ProcessorFrequencyMhz() const override { return 2200; }
  std::string HardwareName() const override { return "qcom"; }
  std::string BoardName() const override { return "kona"; }
  std::string Brand() const override { return "Velk"; }
  velk::BatteryReport Battery() const override { return battery; }
  std::string UniqueIdentifier() const override { return "device-42"; }
  std::string SystemLocale() const override { return "de_DE"; }

  velk::BatteryReport battery;
};

struct DeviceStatisticsTest : ::testing::Test {
  void SetUp() override {
    auto made = std::make_unique<PhoneDevice>();
    // The device takes ownership on the next line, so this plain pointer is kept for changing the
    // battery later. It is valid only while the device stays installed.
    phone = made.get();
    velk::SetDevice(std::move(made));
    DesktopDeviceClasses::Register();
    MemoryUtils::SetImp(nullptr);
    Power::Reset();
  }
  void TearDown() override {
    MemoryUtils::SetImp(nullptr);
    Power::Reset();
    velk::SetDevice(nullptr);
    velk::ObjectHeap::FlushFrameEnd();
  }

  // getline yields no extra empty entry after a final line break, so the size of the result is the
  // number of lines in the report.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  PhoneDevice* phone = nullptr;
};

TEST_F(DeviceStatisticsTest, FiguresAndNamesComeThroughThePlatformClasses) {
  EXPECT_EQ(MemoryUtils::UsedTotalSize(), 300 * 1048576 + 5);
  EXPECT_EQ(MemoryUtils::SystemMemSize(), 5900);
  EXPECT_EQ(MemoryUtils::cpuModel(), "Octa A55");
  EXPECT_EQ(MemoryUtils::socHandware(), "qcom");
  EXPECT_EQ(MemoryUtils::socBoard(), "kona");
  EXPECT_EQ(MemoryUtils::deviceBrand(), "Velk");
  EXPECT_EQ(MemoryUtils::deviceModel(), "Model S");
  // Graphics memory follows the textures the process made.
  const int64_t before = MemoryUtils::GraphicsUsedSize();
  auto texture = velk::MakeRef<velk::Texture2D>(64, 64);
  // 64 by 64 pixels at 4 bytes each is 16384 bytes. Comparing the difference leaves out textures
  // that existed before.
  EXPECT_EQ(MemoryUtils::GraphicsUsedSize() - before, 64 * 64 * 4);

  // A class that is not there gives 0 and empty names.
  velk::PlatformBridge::Instance().UnregisterClass(MemoryAndroid::kMemInfoClass);
  velk::PlatformBridge::Instance().UnregisterClass(MemoryAndroid::kBuildClass);
  // The helper is reset after the classes are gone, so its next call has to look for them again.
  // The processor name still answers because it does not come from either removed class.
  MemoryUtils::SetImp(nullptr);
  EXPECT_EQ(MemoryUtils::UsedTotalSize(), 0);
  EXPECT_EQ(MemoryUtils::GraphicsUsedSize(), 0);
  EXPECT_EQ(MemoryUtils::socBoard(), "");
  EXPECT_EQ(MemoryUtils::cpuModel(), "Octa A55");
}

TEST_F(DeviceStatisticsTest, TheMemoryReportCountsTheLoadedResourcesByKind) {
  const auto before = Lines(MemoryUtils::GetMemoryInfo());
  // The lines are indexed up to 12 further down, so a report of another length must stop the test
  // here.
  ASSERT_EQ(before.size(), 13u);
  // The baseline is taken before the two textures are made, so other loaded textures do not upset
  // the counts.
  const MemInfo textures = MemoryUtils::GetUsedByType<velk::Texture2D>();
  auto a = velk::MakeRef<velk::Texture2D>(32, 32);
  auto b = velk::MakeRef<velk::Texture2D>(64, 32);
  const auto after = Lines(MemoryUtils::GetMemoryInfo());
  const std::vector<std::string> prefixes = {
      "Memory Used ", "Graphics Used ", "Texture ", "Readable Texture ", "RenderTexture ",
      "Mesh ",        "AnimationClip ", "Shader ",  "Material ",         "AudioClip ",
      "AssetBundle ", "Mono ",          "Lua "};
  for (size_t i = 0; i < prefixes.size(); ++i)
    EXPECT_TRUE(after[i].starts_with(prefixes[i])) << after[i];
  EXPECT_EQ(after[0], "Memory Used 300MB");
  // The new textures take 32*32*4 + 64*32*4 = 4096 + 8192 = 12288 bytes. They are added to the
  // baseline before the division, because rounding each part separately could lose a kilobyte.
  EXPECT_EQ(after[2], "Texture " + std::to_string(textures.totalNum + 2) + "/" +
                          std::to_string((textures.totalSize + 12288) / 1024) + "KB");
  EXPECT_EQ(after[3], "Readable Texture " + std::to_string(textures.totalNum + 2));
  EXPECT_EQ(after[12], "Lua 0KB");
}

TEST_F(DeviceStatisticsTest, BatteryFiguresFollowTheServiceAndItsBroadcast) {
  struct Case {
    float value;
    float milliamperes;
  };
  // The unit is judged by size: 9999 is taken as milliamperes already, while 10000 is taken as
  // microamperes and divided by 1000. A small negative current keeps its sign and value.
  for (const Case& c : {Case{9999.0f, 9999.0f}, Case{10000.0f, 10.0f}, Case{-500.0f, -500.0f}})
    EXPECT_FLOAT_EQ(Power::ToMA(c.value), c.milliamperes) << c.value;

  // This machine's answer without a battery: nothing to read.
  EXPECT_EQ(Power::capacity(), 0);
  EXPECT_FLOAT_EQ(Power::voltage(), 0.0f);
  EXPECT_EQ(Power::temperature(), 0);
  EXPECT_FLOAT_EQ(Power::electricity(), 0.0f);

  // A charge of 2000000 at 50 percent means 4000000 when full, reported as 4000 after division by
  // 1000. The current becomes 450 and 3850 millivolts become 3.85 volts, while the temperature
  // passes unchanged. The text below follows from these: 450 * 3.85 = 1732.5, cut to 1732, and
  // 4000 / 450 = 8.89 hours.
  phone->battery = {true, 2000000, 450000, 50, 3850, 312};
  Power::Reset();
  EXPECT_EQ(Power::capacity(), 4000);
  EXPECT_FLOAT_EQ(Power::voltage(), 3.85f);
  EXPECT_EQ(Power::temperature(), 312);
  EXPECT_FLOAT_EQ(Power::electricity(), 450.0f);
  EXPECT_EQ(PowerUtils::CurPowerState(),
            "<size=40>电池总容量4000毫安,电压3.85伏</size>"
            "<size=40>实时电流450毫安,实时功率1732,满电量能玩8.89小时</size>");
  // Read once: a later change of voltage is not seen; the current is read live.
  phone->battery.voltageMillivolts = 4000;
  // 300 lies below the 10000 limit, so it is passed on without division.
  phone->battery.currentNow = 300;
  EXPECT_FLOAT_EQ(Power::voltage(), 3.85f);
  EXPECT_FLOAT_EQ(Power::electricity(), 300.0f);
}

TEST_F(DeviceStatisticsTest, TheDeviceReportHasItsSectionsInOrder) {
  std::string builder;
  DeviceVerify::AppendTitle(builder, "CPU Info");
  // Two blanks and eight letters leave 60 of 70 columns, hence 30 signs on each side. The
  // 70-letter title below has no room left and gets only its blanks, not a negative padding.
  EXPECT_EQ(builder, std::string(30, '=') + " CPU Info " + std::string(30, '=') + "\n");
  builder.clear();
  DeviceVerify::AppendTitle(builder, std::string(70, 'x'));
  EXPECT_EQ(builder, " " + std::string(70, 'x') + " \n");

  const std::string report = DeviceVerify::GetDeviceInfoDetail();
  std::vector<std::string> titles;
  for (const std::string& line : Lines(report)) {
    // A title normally starts with an equals sign, but one too long for padding starts with a
    // blank. Lines mentioning a resolution can start the same way and are not section titles.
    if (line.starts_with("=") || line.starts_with(" ")) {
      if (line.find("Resolution") == std::string::npos) titles.push_back(line);
    }
  }
  const std::vector<std::string> expected = {"Device Info",
                                             "CPU Info",
                                             "Memory Info",
                                             "GPU Info",
                                             "Screen Info",
                                             "Sensor Info",
                                             "OS Info",
                                             "Graphics Info Basic",
                                             "Graphics Info Buffer/Shader",
                                             "Graphics Info Vertex Format",
                                             "Graphics Info Texture Format",
                                             "Graphics Info RenderTexture Format",
                                             "Graphics Info Either Format"};
  ASSERT_EQ(titles.size(), expected.size()) << report;
  // The blanks around the name make the match cover the whole title, so a longer title that merely
  // contains the expected words does not pass.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(titles[i].find(" " + expected[i] + " "), std::string::npos) << titles[i];
  // Several values are derived: "de_DE" gives German, the default battery gives 0 degrees, and the
  // graphics type is Null because no graphics device has been created.
  for (const char* line :
       {"deviceSupport:False\n", "deviceModel:Model S\n", "deviceType:Handheld\n",
        "processorName:Octa A55\n", "socHandware:qcom\n", "socBoard:kona\n", "processorCount:8\n",
        "systemMemorySize:5900MB\n", "currProcMemoryUsed:307200KB\n", "supportsVibration:True\n",
        "power temperature:0℃\n", "operatingSystem:TestOS 9\n", "deviceID:device-42\n",
        "language:German\n", "graphicsDeviceType:Null\n"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  // Without a graphics device no format is supported.
  EXPECT_EQ(report.find("Support TextureFormat:"), std::string::npos);

  // A member whose query throws is left out; the walk goes on.
  builder.clear();
  // The callback throws before it appends, so R8 leaves nothing behind while the other members add
  // one x each. The expected length therefore changes when the enumeration does.
  DeviceVerify::Append<velk::TextureFormat>(builder, [](std::string& b, velk::TextureFormat f) {
    if (f == velk::TextureFormat::R8) throw velk::StateError("no answer");
    b += "x";
  });
  EXPECT_EQ(builder, "xxxxxxxxx");
}

TEST_F(DeviceStatisticsTest, TheDeviceReportListsTheFormatsOfTheGraphicsDevice) {
  velk::GraphicsDeviceOptions options;
  options.backend = velk::GraphicsBackend::Null;
  // Held in a local so that the device exists while the report is built. Its type is still Null,
  // yet formats are now listed, unlike in the report made without a device.
  auto graphics = velk::GraphicsDevice::Create(options);
  const std::string report = DeviceVerify::GetGraphicsInfo();
  EXPECT_NE(report.find("Support TextureFormat:RGBA8\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Support VertexAttributeFormat:Float32 dim:4\n"), std::string::npos);
  EXPECT_NE(report.find("Support Either Format:RGBA8 / Sample\n"), std::string::npos);
  EXPECT_NE(report.find("graphicsDeviceType:Null\n"), std::string::npos);
}

// The clock and the folder are members, so they outlive TearDown, which has to take the clock out
// of the global time source before it is destroyed.
struct ProfilerTest : ::testing::Test {
  void SetUp() override {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(0.5f);
    velk::Stores::Configure(
        {folder.Path() + "/content", folder.Path() + "/data", folder.Path() + "/data/.temp"});
    std::filesystem::create_directories(folder.Path() + "/data");
  }
  void TearDown() override {
    // Also reached when the recording has already ended by itself, so ending twice must do no
    // harm. After an early ASSERT it stops a recording still running.
    ProfilerUtils::EndRecord();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  velk::ManualTimeSource clock;
  core_test::TempFolder folder;
};

TEST_F(ProfilerTest, ARecordingCountsDownFiveSecondsIntoItsLog) {
  ProfilerUtils::BeginRecord();
  ProfilerUtils::InternalBehaviour* recorder = ProfilerUtils::Recorder();
  ASSERT_NE(recorder, nullptr);
  EXPECT_TRUE(recorder->IsRecording());
  EXPECT_TRUE(recorder->FilePath().starts_with(folder.Path() + "/data/profiler_"));
  // Copied because the recorder no longer exists when the file is checked.
  const std::string path = recorder->FilePath();
  std::vector<std::string> shown;
  int frames = 0;
  // The limit of 20 frames keeps a recording that fails to end from looping forever.
  for (; frames < 20 && ProfilerUtils::Recorder(); ++frames) {
    ProfilerUtils::BeginRecord();  // ignored while recording
    velk::FrameLoop::Tick();
    // Fetched again after the tick, which may have ended the recording and removed the component;
    // the earlier pointer could be dangling.
    const auto* now = ProfilerUtils::Recorder();
    // Half-second steps leave 4.5, 4.0, 3.5 and so on, shown without the fraction, so each number
    // appears in up to two frames. Storing only changes reduces 4, 4, 3, 3 to 4, 3.
    if (now && (shown.empty() || shown.back() != now->DebugInfo()))
      shown.push_back(now->DebugInfo());
  }
  const std::string prefix = "<color=blue><size=40>开始记录Profiler日志";
  ASSERT_EQ(shown.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(shown[size_t(i)], prefix + std::to_string(4 - i) + "</size></color>");
  // Ten half-second frames make the five seconds that end the recording and the component.
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(ProfilerUtils::Recorder(), nullptr);
  ASSERT_TRUE(std::filesystem::exists(path + ".raw"));
  // The bound is 56 bytes, and a longer log passes as well. Existence is asserted first because
  // file_size throws on a missing file.
  EXPECT_GE(std::filesystem::file_size(path + ".raw"), 8u + 12u * 4u);
}

}  // namespace
