/*
 * Turns text settings into JSON and back through a data asset, applies them, and compares the
 * default font's fallback list before, during and after. Applying puts the found fonts in front of
 * the built-in ones, and releasing restores the list.
 */
#include "engine/text/text_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "engine/text/font.h"

namespace velk::test {
namespace {

std::vector<std::string> FallbackNames(const Font& font) {
  std::vector<std::string> names;
  for (const Ref<Font>& fallback : font.Fallbacks())
    names.push_back(fallback->GetName());
  return names;
}

TEST(TextSettingsTest, SettingsFromContentPutTheirFontsAheadOfTheBuiltInFallbacks) {
  Font* font = Font::Default();
  if (!font || !Font::Find("DejaVuSerif")) GTEST_SKIP() << "no DejaVu fonts installed";
  // Must be read before Apply, since both later comparisons build on the untouched list.
  const std::vector<std::string> builtin = FallbackNames(*font);

  // The settings come as a data asset, as content carries them.
  auto made = MakeRef<TextSettings>();
  // The second name cannot be found: it is left out of the list and reported as a warning.
  made->fallbackFonts = {"DejaVuSerif", "NoSuchFont"};
  std::string error;
  Ref<DataAsset> asset = DataAsset::FromJson("TextSettings", DataAsset::ToJson(*made), error);
  ASSERT_TRUE(asset) << error;
  auto* settings = asset->ValueAs<TextSettings>();
  ASSERT_NE(settings, nullptr);

  LogCapture log;
  TextSettings::Apply(settings);
  EXPECT_EQ(TextSettings::Current(), settings);
  EXPECT_TRUE(log.Contains("NoSuchFont", LogLevel::Warning));
  std::vector<std::string> expected = {Font::Find("DejaVuSerif")->GetName()};
  expected.insert(expected.end(), builtin.begin(), builtin.end());
  EXPECT_EQ(FallbackNames(*font), expected);
  // Applying again replaces, never stacks.
  TextSettings::Apply(settings);
  EXPECT_EQ(FallbackNames(*font), expected);

  // The default font is shared, so without this step the added fallback would remain for later
  // tests.
  TextSettings::Release();
  EXPECT_EQ(TextSettings::Current(), nullptr);
  EXPECT_EQ(FallbackNames(*font), builtin);
}

}  // namespace
}  // namespace velk::test
