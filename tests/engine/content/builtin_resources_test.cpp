/*
 * Exercises the process-wide registry of built-in resources: text or whole folders are registered
 * by path, then loaded by a name that ignores case and may omit the extension. Loaded assets are
 * shared until a sweep finds them unused. Because the registry outlives each test, the tests use
 * their own names or lower bounds on counts.
 */
#include "engine/content/builtin_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/content/texture_asset.h"

namespace velk {
namespace {

TEST(BuiltinResources, ShipTheWhiteTextureAndTakeRegistrationsByPathIgnoringCase) {
  auto white = BuiltinResources::Load<TextureAsset>("BuiltIn/Textures/White.png");
  ASSERT_TRUE(white);
  EXPECT_EQ(white->GetWidth(), 4u);
  EXPECT_EQ(white->GetPixel(3, 3), 0xffffffffu);
  EXPECT_EQ(BuiltinResources::Load(kWhiteTexturePath).Get(), white.Get());  // made once

  BuiltinResources::RegisterText("velk/unlit.glsl", AssetKind::Shader, "// first");
  EXPECT_TRUE(BuiltinResources::Contains(kDefaultShaderName));
  EXPECT_EQ(BuiltinResources::Load<ShaderAsset>("VELK/UNLIT")->GetSource(), "// first");
  // The path differs only in case, so this replaces the first registration, even though that one
  // has already been loaded.
  BuiltinResources::RegisterText("Velk/Unlit.glsl", AssetKind::Shader, "// second");
  EXPECT_EQ(BuiltinResources::Load<ShaderAsset>("velk/unlit")->GetSource(), "// second");
  EXPECT_FALSE(BuiltinResources::Load("velk/missing"));

  // The weak reference shows whether the sweep destroyed the texture; the strong one must go first
  // or it would keep the texture alive.
  Weak<TextureAsset> weak = white;
  white.Reset();
  EXPECT_GE(BuiltinResources::UnloadUnused(), 1u);
  EXPECT_FALSE(weak);
  auto again = BuiltinResources::Load<TextureAsset>(kWhiteTexturePath);  // made anew
  ASSERT_TRUE(again);
  ObjectHeap::FlushFrameEnd();
}

TEST(BuiltinResources, RegisterAFolderOfSourceFilesByTheirPaths) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("velk-builtin-" + std::to_string(::getpid()));
  fs::create_directories(folder / "UI");
  auto write = [&](const fs::path& name, std::string_view bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // folder is registered.
    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), std::ssize(bytes));
  };
  write("Devices.json", R"({"HighDevice": {}})");
  write("UI/Broken.prefab", "{ not a template");
  const Image red{2, 1, {255, 0, 0, 255, 255, 0, 0, 255}};
  const std::vector<std::byte> png = EncodePng(red);
  write("UI/Red.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));

  // Registering does not parse the files: the broken prefab counts among the three and fails only
  // when loaded. A missing folder gives 0 and no exception.
  EXPECT_EQ(BuiltinResources::RegisterFolder(folder.string()), 3u);
  EXPECT_EQ(BuiltinResources::RegisterFolder((folder / "missing").string()), 0u);
  auto devices = BuiltinResources::Load<TextAsset>("Devices");
  ASSERT_TRUE(devices);
  EXPECT_EQ(devices->GetText(), R"({"HighDevice": {}})");
  auto picture = BuiltinResources::Load<TextureAsset>("ui/red");
  ASSERT_TRUE(picture);
  // Pixels read as RGBA with red in the highest byte, so 255, 0, 0, 255 becomes 0xff0000ff.
  EXPECT_EQ(picture->GetPixel(1, 0), 0xff0000ffu);
  {
    LogCapture log;
    EXPECT_FALSE(BuiltinResources::Load("UI/Broken"));
    EXPECT_TRUE(log.Contains("built-in resource UI/Broken.prefab", LogLevel::Error));
  }
  EXPECT_EQ(AssetKindOfFile("a/b.PNG"), AssetKind::Texture);
  EXPECT_EQ(AssetKindOfFile("noextension"), AssetKind::Bytes);
  fs::remove_all(folder);
  ObjectHeap::FlushFrameEnd();
}

}  // namespace
}  // namespace velk
