/*
 * Checks how a device is graded into High, Middle or Low from its GPU name and memory, and how
 * that grade is stored and reused. The fixture swaps in a temporary preference store and registers
 * a small JSON device list, and a fake device supplies the memory size. A grade then runs from the
 * list and the fake device through CheckDeviceQuality into the preference under DeviceLevelKey,
 * where the getters read it back. The preference store, device and built-in text are process-wide,
 * so the store and list are set before grading, and the store and device are taken away
 * afterwards.
 */
#include "shell/device/device_verify.h"

#include <gtest/gtest.h>

#include "../core/temp_folder.h"
#include "core/defines/game_define.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"

namespace {

// Overrides the memory size alone, so a test can place a device on either side of a threshold
// whatever machine it runs on.
class MemoryDevice : public velk::DesktopDevice {
 public:
  explicit MemoryDevice(int64_t memoryMb) : velk::DesktopDevice(true), _memoryMb(memoryMb) {}
  int64_t SystemMemoryMb() const override { return _memoryMb; }

 private:
  int64_t _memoryMb;
};

// The Low threshold "4000x" is deliberately not a number, and the black list has no memory
// threshold at all. That leaves 8000 and 6000 as the usable limits.
constexpr const char* kDevices = R"({
  "HighDevice": {"DeviceList": [{"GpuName": "adreno640"}, {"GpuName": "mali-g76mp10"}],
                 "DeviceCommomData": {"MinMemory": "8000"}},
  "MiddleDevice": {"DeviceList": [{"GpuName": "adreno618"}],
                   "DeviceCommomData": {"MinMemory": "6000"}},
  "LowDevice": {"DeviceList": [{"GpuName": "adreno505"}],
                "DeviceCommomData": {"MinMemory": "4000x"}},
  "BlackDevice": {"DeviceList": [{"GpuName": "mali-400mp"}]}
})";

struct DeviceVerifyTest : ::testing::Test {
  void SetUp() override {
    UPlayerPrefs::UseStore(&store);
    velk::BuiltinResources::RegisterText(GameDefine::DeviceInfoPath, velk::AssetKind::Text,
                                         kDevices);
  }
  void TearDown() override {
    UPlayerPrefs::UseStore(nullptr);
    velk::SetDevice(nullptr);
  }
  // The true argument forces a new grade. Without it the second case in a table would just get
  // back the grade stored by the first.
  int32_t Grade(const std::string& gpu, int64_t memoryMb) {
    velk::SetDevice(std::make_unique<MemoryDevice>(memoryMb));
    return DeviceVerify::CheckDeviceQuality(gpu, true);
  }
  std::string Stored() { return UPlayerPrefs::GetString(DeviceVerify::DeviceLevelKey()); }

  core_test::TempFolder folder;
  velk::Preferences store{folder / "prefs.json"};
};

TEST_F(DeviceVerifyTest, GradesByNameFamilyMemoryAndFallback) {
  struct Case {
    const char* gpu;
    int64_t memoryMb;
    int32_t level;
    const char* stored;
  };
  // Names are tried before memory: adreno640 is High with 3000 MB although High asks for 8000. The
  // unknown powervr at 6500 misses 8000 but reaches 6000, hence Middle.
  const Case cases[] = {
      {"Adreno (TM) 640", 3000, 2, "High"},  // exact, after normalising
      {"Mali-400 MP", 3000, 0, "Low"},       // black-listed: stored as Low
      {"adreno61", 3000, 1, "Middle"},       // contained in a Middle entry
      {"adreno650", 3000, 2, "High"},        // newer than a High entry of its family
      {"adreno620", 1000, 1, "Middle"},      // newer than a Middle entry only
      {"powervr", 6500, 1, "Middle"},        // by memory; Low's threshold is no number
      {"powervr", 1499, 0, "Low"},           // nothing matches: little memory
      {"powervr", 1500, 2, "High"},          // nothing matches: enough memory
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Grade(c.gpu, c.memoryMb), c.level) << c.gpu << " " << c.memoryMb;
    EXPECT_EQ(Stored(), c.stored) << c.gpu << " " << c.memoryMb;
  }
}

TEST_F(DeviceVerifyTest, AStoredGradeIsKeptUnlessForcedAndABrokenListGradesNothing) {
  EXPECT_EQ(DeviceVerify::GetDefaultQualityLevel(), -1);
  EXPECT_EQ(DeviceVerify::GetDeviceLevel(), DeviceLevelEnum::Middle);
  EXPECT_EQ(Grade("adreno640", 3000), 2);
  // The name is on the Low list, yet the unforced call returns the stored 2. Forcing it on the
  // next line gives 0.
  EXPECT_EQ(DeviceVerify::CheckDeviceQuality("adreno505", false), 2);
  EXPECT_EQ(DeviceVerify::CheckDeviceQuality("adreno505", true), 0);

  // The stored grade has to go first, or the unforced check below would return it without needing
  // the broken list.
  UPlayerPrefs::DeleteAll();
  velk::BuiltinResources::RegisterText(GameDefine::DeviceInfoPath, velk::AssetKind::Text, "{");
  EXPECT_EQ(DeviceVerify::CheckDeviceQuality("adreno640", false), -1);
  EXPECT_FALSE(UPlayerPrefs::HasKey(DeviceVerify::DeviceLevelKey()));

  // A stored text that names no level reads like no grade: -1 as a number, Middle as the enum.
  UPlayerPrefs::SetString(DeviceVerify::DeviceLevelKey(), "Sideways");
  EXPECT_EQ(DeviceVerify::GetDefaultQualityLevel(), -1);
  EXPECT_EQ(DeviceVerify::GetDeviceLevel(), DeviceLevelEnum::Middle);
}

TEST_F(DeviceVerifyTest, MemCheckIsWholeGigabytesLessOneCappedAtOne) {
  // Division drops the remainder before one is taken off: 2047 / 1024 is 1, giving 0, while 16384
  // gives 16 - 1 = 15, capped to 1. Less than a gigabyte gives -1.
  const std::pair<int64_t, int32_t> cases[] = {
      {1023, -1}, {1024, 0}, {2047, 0}, {2048, 1}, {16384, 1}};
  for (const auto& [memoryMb, factor] : cases) {
    velk::SetDevice(std::make_unique<MemoryDevice>(memoryMb));
    EXPECT_EQ(DeviceVerify::MemCheck(), factor) << memoryMb;
  }
}

TEST(DeviceVerifyIdentifierTest, IdentifiersMatchExactlyAndMemoryByThreshold) {
  DeviceLevelIOS level;
  level.DeviceList = {"iPhone12,1", "iPhone13,2"};
  level.DeviceCommomData.MinMemory = "3000";
  EXPECT_TRUE(DeviceVerify::IsContainDeviceByIdentifier(level, "iPhone13,2"));
  // Neither a prefix nor a different letter case counts as a match, unlike the GPU names above,
  // which are normalised and may match in part.
  EXPECT_FALSE(DeviceVerify::IsContainDeviceByIdentifier(level, "iPhone13"));
  EXPECT_FALSE(DeviceVerify::IsContainDeviceByIdentifier(level, "iphone12,1"));

  velk::SetDevice(std::make_unique<MemoryDevice>(4096));
  EXPECT_TRUE(DeviceVerify::IsContainDeviceByMemory(level));
  level.DeviceCommomData.MinMemory = "";
  EXPECT_FALSE(DeviceVerify::IsContainDeviceByMemory(level));
  // This test runs without the fixture, so it has to remove its fake device itself.
  velk::SetDevice(nullptr);
}

}  // namespace
