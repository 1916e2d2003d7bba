/*
 * Checks how typed values are turned into stored preferences and read back, and when they reach
 * the disk. The fixture points the static UPlayerPrefs at a store in a temporary folder, and
 * Reloaded opens the same file a second time, so a test can tell a value held in memory from one
 * already saved. TearDown detaches the store before the fixture's members are destroyed, as the
 * static class would otherwise keep a dangling pointer.
 */
#include "core/prefs/u_player_prefs.h"

#include <gtest/gtest.h>

#include <clocale>

#include "../temp_folder.h"
#include "engine/device/preferences.h"

namespace {

enum class QualityLevel { None = -1, Low = 0, Normal = 1, High = 2, Ultimate = 3, Max = 4 };

}  // namespace

// A specialization has to stand in a namespace that encloses the primary template, so the unnamed
// namespace is closed before it and opened again after it.
template <>
struct EnumNames<QualityLevel> {
  static constexpr std::string_view kType = "QualityLevel";
  static constexpr std::pair<QualityLevel, std::string_view> kMembers[] = {
      {QualityLevel::None, "None"},         {QualityLevel::Low, "Low"},
      {QualityLevel::Normal, "Normal"},     {QualityLevel::High, "High"},
      {QualityLevel::Ultimate, "Ultimate"}, {QualityLevel::Max, "Max"}};
};

namespace {

struct UPlayerPrefsTest : ::testing::Test {
  void SetUp() override { UPlayerPrefs::UseStore(&store); }
  void TearDown() override { UPlayerPrefs::UseStore(nullptr); }
  velk::Preferences Reloaded() const { return velk::Preferences(folder / "prefs.json"); }
  // Must be declared before the store: members are built in this order, and the store's path comes
  // from the folder. Destruction runs in reverse, so the folder goes last.
  core_test::TempFolder folder;
  velk::Preferences store{folder / "prefs.json"};
};

TEST_F(UPlayerPrefsTest, ListsUseTheInvariantFormWhateverTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  // German number format writes 0.5 as "0,5", which would clash with the comma between list items.
  // If the locale is not installed, setlocale changes nothing and the checks run under the old
  // one.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  UPlayerPrefs::SetFloatList("StartLogoOffset", {0.5f, 1.25f, -3.0f});
  EXPECT_EQ(UPlayerPrefs::GetString("StartLogoOffset"), "0.5,1.25,-3");
  EXPECT_EQ(UPlayerPrefs::GetList<float>("StartLogoOffset"), (std::vector<float>{0.5f, 1.25f, -3}));
  std::setlocale(LC_NUMERIC, old.c_str());

  UPlayerPrefs::SetLongList("l", {9000000000, -1});
  EXPECT_EQ(UPlayerPrefs::GetLuaLongTable("l"), (std::vector<int64_t>{9000000000, -1}));
  UPlayerPrefs::SetIntList("i", {3, 1, 2});
  EXPECT_EQ(UPlayerPrefs::GetLuaIntTable("i"), (std::vector<int32_t>{3, 1, 2}));
  UPlayerPrefs::SetIntList("empty", {});
  // An empty list is stored as an empty string under an existing key, so the default "unset" is
  // not returned.
  EXPECT_EQ(UPlayerPrefs::GetString("empty", "unset"), "");
  EXPECT_TRUE(UPlayerPrefs::GetList<int32_t>("empty").empty());
  EXPECT_TRUE(UPlayerPrefs::GetList<int32_t>("absent").empty());
  // An empty item is an error here, whereas UStringConvert::StringToValueList skips it.
  UPlayerPrefs::SetString("holes", "1,,2");
  EXPECT_THROW(UPlayerPrefs::GetList<int32_t>("holes"), velk::FormatError);
  UPlayerPrefs::SetString("words", "1,x");
  EXPECT_THROW(UPlayerPrefs::GetList<int32_t>("words"), velk::FormatError);
}

TEST_F(UPlayerPrefsTest, SettersSaveAtOnceExceptTheUnsavedForms) {
  UPlayerPrefs::SetInt("CanVibrate", 1);
  UPlayerPrefs::SetBool("b", true);
  EXPECT_EQ(Reloaded().GetInt("CanVibrate"), 1);
  EXPECT_EQ(Reloaded().GetInt("b"), 1);
  UPlayerPrefs::PlayerSetEnum("CUSTOM_GAME_QUALITY", QualityLevel::High);
  EXPECT_EQ(UPlayerPrefs::PlayerGetEnum("CUSTOM_GAME_QUALITY", QualityLevel::None),
            QualityLevel::High);
  // PlayerSetEnum changes the value in memory only; the file gets it with Save.
  EXPECT_FALSE(Reloaded().HasKey("CUSTOM_GAME_QUALITY"));
  UPlayerPrefs::Save();
  EXPECT_EQ(Reloaded().GetString("CUSTOM_GAME_QUALITY"), "High");
}

TEST_F(UPlayerPrefsTest, BooleansAndEnumerations) {
  UPlayerPrefs::SetInt("two", 2);
  EXPECT_TRUE(UPlayerPrefs::GetBool("two", false));
  EXPECT_TRUE(UPlayerPrefs::GetBool("missing", true));
  EXPECT_FALSE(UPlayerPrefs::GetBool("missing", false));

  EXPECT_EQ(UPlayerPrefs::GetEnum("q", QualityLevel::Normal), QualityLevel::Normal);
  UPlayerPrefs::SetEnum("q", QualityLevel::Ultimate);
  EXPECT_EQ(UPlayerPrefs::GetString("q"), "Ultimate");
  EXPECT_EQ(UPlayerPrefs::GetEnum("q", QualityLevel::None), QualityLevel::Ultimate);
  // Member names are matched by exact case, so "ultimate" does not find Ultimate.
  UPlayerPrefs::SetString("q", "ultimate");
  EXPECT_THROW(UPlayerPrefs::GetEnum("q", QualityLevel::None), velk::ArgumentError);
  UPlayerPrefs::SetEnum("q", static_cast<QualityLevel>(9));  // no member: stored as its number
  EXPECT_THROW(UPlayerPrefs::GetEnum("q", QualityLevel::None), velk::ArgumentError);

  QualityLevel level = QualityLevel::Low;
  // A missing key returns false and leaves the output argument as it was.
  EXPECT_FALSE(UPlayerPrefs::TryGetInt2Enum("n", level));
  EXPECT_EQ(level, QualityLevel::Low);
  UPlayerPrefs::SetInt("n", 4);
  EXPECT_TRUE(UPlayerPrefs::TryGetInt2Enum("n", level));
  EXPECT_EQ(level, QualityLevel::Max);

  UPlayerPrefs::SetResQuality("res", ResDefine::ResQuality::Low2);
  EXPECT_EQ(UPlayerPrefs::GetString("res"), "Low2");
  EXPECT_EQ(UPlayerPrefs::GetResQuality("res", ResDefine::ResQuality::None),
            ResDefine::ResQuality::Low2);

  UPlayerPrefs::ClearAll();
  EXPECT_EQ(UPlayerPrefs::GetEnum("CUSTOM_GAME_QUALITY", QualityLevel::None), QualityLevel::None);
  EXPECT_FALSE(Reloaded().HasKey("two"));
}

}  // namespace
