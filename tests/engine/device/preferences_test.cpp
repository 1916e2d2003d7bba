/*
 * Writes preferences to a file in a temporary folder and reads them back through a second
 * Preferences object, so each value checked that way comes from disk and not from memory. The
 * tests cover values of several kinds, files that are missing or damaged, and a save made to fail
 * on purpose.
 */
#include "engine/device/preferences.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../io/temp_folder.h"
#include "engine/base/log.h"
#include "engine/io/file_io.h"

namespace velk {
namespace {

TEST(Preferences, ValuesRoundTripThroughTheFileByKind) {
  TempFolder folder;
  std::string file = folder.Path("prefs.json");
  {
    Preferences prefs(file);
    prefs.SetInt("CanVibrate", 0);
    prefs.SetFloat("volume", 0.1f);
    // JSON has no number for infinity, so this value checks that the file can still carry it.
    prefs.SetFloat("odd", std::numeric_limits<float>::infinity());
    prefs.SetString("willLoginAccount", "tab\t\"quote\" \xe4\xb8\xad");
    prefs.SetString("kind", "text");
    prefs.SetInt("kind", 7);  // another kind replaces the value
    prefs.SetInt("gone", 1);
    prefs.DeleteKey("gone");
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.IsDirty());
  }
  Preferences prefs(file);
  EXPECT_EQ(prefs.GetInt("CanVibrate", 1), 0);
  // Compared exactly: writing 0.1f with too few digits would bring back a neighbouring float.
  EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
  EXPECT_TRUE(std::isinf(prefs.GetFloat("odd")));
  EXPECT_EQ(prefs.GetString("willLoginAccount"), "tab\t\"quote\" \xe4\xb8\xad");
  EXPECT_EQ(prefs.GetInt("kind"), 7);
  EXPECT_EQ(prefs.GetString("kind", "fallback"), "fallback");  // stored as another kind
  EXPECT_FALSE(prefs.HasKey("gone"));
  EXPECT_EQ(prefs.GetInt("missing", 42), 42);
}

TEST(Preferences, MissingOrDamagedFilesGiveDefaults) {
  TempFolder folder;
  {
    LogCapture log;
    Preferences prefs(folder.Path("none.json"));
    EXPECT_FALSE(prefs.HasKey("a"));
    // A missing file is an ordinary start and logs no warning, unlike the damaged ones below.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  }
  // The second text lacks its last two braces although "a" can be read in it: nothing is kept from
  // a file that breaks off.
  const char* damaged[] = {"", "{\"format\":1,\"values\":{\"a\":{\"int\":1}", "[1,2]",
                           "{\"format\":9,\"values\":{}}", "\xff\xfe garbage"};
  for (const char* text : damaged) {
    std::string file = folder.Path("damaged.json");
    WriteFileReplacing(file, std::string_view(text));
    LogCapture log;
    Preferences prefs(file);
    EXPECT_FALSE(prefs.HasKey("a")) << text;
    EXPECT_TRUE(log.Contains("damaged", LogLevel::Warning)) << text;
    prefs.SetInt("a", 2);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(file).GetInt("a"), 2);
  }
}

TEST(Preferences, AFailedSaveKeepsTheOldFileAndTheValues) {
  TempFolder folder;
  std::string file = folder.Path("prefs.json");
  Preferences prefs(file);
  prefs.SetInt("a", 1);
  ASSERT_TRUE(prefs.Save());
  prefs.SetInt("a", 2);
  LogCapture log;
  FileFaults::FailNth(1);
  EXPECT_FALSE(prefs.Save());
  FileFaults::Reset();
  // Still dirty, so the later Save has the value 2 to write.
  EXPECT_TRUE(prefs.IsDirty());
  EXPECT_EQ(prefs.GetInt("a"), 2);
  EXPECT_EQ(Preferences(file).GetInt("a"), 1);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(Preferences(file).GetInt("a"), 2);
}

}  // namespace
}  // namespace velk
