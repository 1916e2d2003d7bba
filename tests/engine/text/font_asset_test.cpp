/*
 * Follows a font from file name to usable face: the name picks the asset kind, the file's bytes go
 * into a FontAsset, and Font::ForAsset opens them. Good bytes give the same face again on a second
 * call, while damaged bytes and a null asset give null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/media_assets.h"
#include "engine/text/font.h"

namespace velk::test {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontAssets, FontFilesAreAContentKindThatOpensAsAFace) {
  EXPECT_EQ(AssetKindOfFile("UIFontR.ttf"), AssetKind::Font);
  EXPECT_EQ(AssetKindOfFile("Noto.OTF"), AssetKind::Font);
  EXPECT_EQ(AssetKindName(AssetKind::Font), "font");
  // The name checks above need no font on disk, so they run even where the rest is skipped.
  if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "no DejaVu fonts installed";
  std::ifstream in(kFontFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto asset = MakeRef<FontAsset>("UIFontR", bytes);
  Font* font = Font::ForAsset(asset.Get());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->HasCharacter(U'A'));
  EXPECT_EQ(Font::ForAsset(asset.Get()), font) << "one face per asset";

  // Bytes that are no font give none, with the reason logged once.
  LogCapture log;
  auto damaged = MakeRef<FontAsset>("broken", std::string("not a font at all"));
  EXPECT_EQ(Font::ForAsset(damaged.Get()), nullptr);
  // The second attempt must fail without a second log entry.
  EXPECT_EQ(Font::ForAsset(damaged.Get()), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(Font::ForAsset(nullptr), nullptr);
}

}  // namespace
}  // namespace velk::test
