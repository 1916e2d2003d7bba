/*
 * Tests the bundle format from end to end: BundleWriter packs entries into bytes, Bundle opens
 * them from memory or from a file, at once or through a request, and loads assets by name. Most
 * tests start from the same small bundle. They also cover who keeps loaded assets alive, when
 * requests count as done, and how damaged bytes are reported. The last test checks the image
 * codecs that texture entries rely on.
 */
#include "engine/content/bundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle_request.h"
#include "engine/content/bundle_writer.h"
#include "engine/content/texture_asset.h"

namespace velk {
namespace {

// Red and opaque green over half-transparent blue and fully transparent white. The four pixels
// differ, so swapped rows, columns or channels would show, and the white shows that colour
// survives an alpha of zero.
Image Checker() {
  Image image;
  image.width = 2;
  image.height = 2;
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0};
  return image;
}

// One entry for each of four asset kinds. Tests rely on the exact names, their order and the count
// of four, so a change here reaches most of them.
std::vector<std::byte> SmallBundle() {
  BundleWriter writer;
  EXPECT_TRUE(writer.Add("Config/Units.txt", AssetKind::Text, "id,hp\n1,40\n"));
  EXPECT_TRUE(writer.Add("ui/icons/Sword.png", AssetKind::Texture, EncodePng(Checker())));
  EXPECT_TRUE(writer.Add("shaders/unlit.glsl", AssetKind::Shader, "void main() {}"));
  // The length is given because the data starts with a zero byte, which would end a plain C string
  // at once.
  EXPECT_TRUE(writer.Add("blob", AssetKind::Bytes, std::string_view("\0\1\2", 3)));
  EXPECT_TRUE(writer.AddDependency("shared/Materials"));
  EXPECT_TRUE(writer.AddDependency("SHARED/materials"));  // a repeat, ignored
  EXPECT_TRUE(writer.AddDependency("shared/fonts"));
  return writer.Build();
}

// Declared first in a test, it is destroyed last, so the flush runs after the references declared
// below it have been released.
struct FrameEnd {
  ~FrameEnd() { ObjectHeap::FlushFrameEnd(); }
};

TEST(Bundle, RoundTripKeepsEntriesKindsAndDependencies) {
  FrameEnd frameEnd;
  Ref<Bundle> bundle = Bundle::OpenMemory(SmallBundle());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->AllAssetNames(),
            (std::vector<std::string>{"Config/Units.txt", "ui/icons/Sword.png",
                                      "shaders/unlit.glsl", "blob"}));
  // Dependencies keep the order they were added in, and a repeat in other case leaves the first
  // spelling.
  EXPECT_EQ(bundle->Dependencies(), (std::vector<std::string>{"shared/Materials", "shared/fonts"}));
  EXPECT_TRUE(bundle->SceneNames().empty());

  auto text = bundle->LoadAsset<TextAsset>("config/units.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetText(), "id,hp\n1,40\n");
  EXPECT_EQ(text->GetKind(), AssetKind::Text);
  EXPECT_EQ(bundle->LoadAsset("CONFIG/UNITS").Get(), text.Get());  // loaded once, shared

  // Backslashes match the forward slashes of the stored name, and the extension may be left out.
  auto texture = bundle->LoadAsset<TextureAsset>("ui\\icons\\sword");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetWidth(), 2u);
  EXPECT_EQ(texture->GetPixel(0, 0), 0xff0000ffu);
  // Column 0 of the second row is the blue pixel; its alpha of 128 is the 0x80 in the lowest byte.
  EXPECT_EQ(texture->GetPixel(0, 1), 0x0000ff80u);
  EXPECT_THROW(texture->GetPixel(2, 0), IndexError);

  auto shader = bundle->LoadAsset<ShaderAsset>("unlit");  // file name without extension
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->GetSource(), "void main() {}");
  // An entry of kind Bytes also loads as a TextAsset, with all three bytes kept past the leading
  // zero.
  auto blob = bundle->LoadAsset<TextAsset>("BLOB");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->Bytes().size(), 3u);
}

TEST(Bundle, NameLookupIgnoresCaseAndExtensionAndPrefersFullNames) {
  FrameEnd frameEnd;
  LogCapture log;
  BundleWriter writer;
  EXPECT_TRUE(writer.Add("a/b.txt", AssetKind::Text, "b.txt"));
  EXPECT_TRUE(writer.Add("a/B", AssetKind::Text, "b"));
  EXPECT_TRUE(writer.Add("c/b.txt", AssetKind::Text, "other"));
  // Ignoring case this is a/b.txt again, so the writer refuses it, whereas a/B above lacks the
  // extension and is a name of its own. Refused entries do not spoil the bundle.
  EXPECT_FALSE(writer.Add("A/B.TXT", AssetKind::Text, "dup"));
  EXPECT_FALSE(writer.Add("", AssetKind::Text, "empty"));
  Ref<Bundle> bundle = Bundle::OpenMemory(writer.Build());
  ASSERT_TRUE(bundle);
  struct Case {
    const char* name;
    const char* expected;  // null: not found
  };
  // A name without a folder may match the file name of an entry in any folder, but a name with a
  // folder must match the whole path, so d/b.txt finds nothing. An extension that is given must
  // match too, which rules out b.png.
  for (const Case& c : std::initializer_list<Case>{{"a/b.txt", "a/b.txt"},
                                                   {"A/B.TXT", "a/b.txt"},
                                                   {"a/b", "a/B"},        // the full name wins
                                                   {"B.txt", "a/b.txt"},  // first in order
                                                   {"c/B", "c/b.txt"},
                                                   {"b.png", nullptr},
                                                   {"d/b.txt", nullptr}}) {
    const BundleEntry* entry = bundle->FindEntry(c.name);
    // A dash means not found, so both sides compare as text and a mismatch prints readable names.
    EXPECT_EQ(entry ? entry->name : "-", c.expected ? c.expected : "-") << c.name;
  }
  EXPECT_FALSE(bundle->LoadAsset("missing"));
  // A name that is not there is the caller's question, not damage: a warning.
  EXPECT_TRUE(log.Contains("no asset \"missing\"", LogLevel::Warning));
  EXPECT_FALSE(log.Contains("no asset", LogLevel::Error));
}

TEST(Bundle, OpensFromFileAtOffsetWithCrcAndAsynchronously) {
  FrameEnd frameEnd;
  std::string path = testing::TempDir() + "/bundle_test_offset.bundle";
  BundleWriter writer;
  writer.Add("Hello.txt", AssetKind::Text, "hello");
  // The bundle starts at byte 37, as it would inside a larger file, so the reader must add the
  // offset and cannot count on alignment.
  std::vector<std::byte> prefix(37, std::byte{0x5a});
  uint32_t crc = 0;
  ASSERT_TRUE(writer.WriteFile(path, prefix, &crc));
  // The checksum covers the bundle alone, not the prefix. The comparison also needs Build to give
  // the same bytes each time.
  EXPECT_EQ(crc, BundleCrc32(writer.Build()));

  Ref<Bundle> bundle = Bundle::OpenFile(path, prefix.size(), crc);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->Name(), "bundle_test_offset.bundle");
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("hello")->GetText(), "hello");

  LogCapture log;
  // Flipping the lowest bit makes a checksum that cannot match, so the intact file must be
  // refused.
  EXPECT_FALSE(Bundle::OpenFile(path, prefix.size(), crc ^ 1));
  EXPECT_TRUE(log.Contains("differs from the expected", LogLevel::Error));
  EXPECT_FALSE(Bundle::OpenFile(path, 0));  // the prefix is no bundle
  // The offset, 1048576, lies far past the end of this small file.
  EXPECT_FALSE(Bundle::OpenFile(path, 1 << 20));
  EXPECT_FALSE(Bundle::OpenFile(path + ".missing"));

  Ref<BundleRequest> request = Bundle::OpenFileAsync(path, prefix.size(), crc);
  Ref<Bundle> opened = request->Wait();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Progress(), 1.0f);
  Ref<AssetRequest> load = opened->LoadAssetAsync("HELLO.TXT");
  Ref<Asset> asset = load->Wait();
  ASSERT_TRUE(asset);
  // Loading by the asset's own name gives the same object, so both ways of loading share one set
  // of loaded assets.
  EXPECT_EQ(opened->LoadAsset(asset->GetName()).Get(), asset.Get());
  EXPECT_TRUE(opened->LoadAssetAsync("hello")->IsDone());  // loaded already

  // A failed request must still become done, or code that polls it would wait forever.
  Ref<BundleRequest> bad = Bundle::OpenFileAsync(path, prefix.size(), crc + 1);
  EXPECT_FALSE(bad->Wait());
  EXPECT_TRUE(bad->IsDone());
  Ref<BundleRequest> fromMemory = Bundle::OpenMemoryAsync(writer.Build(), crc, "held");
  Ref<Bundle> held = fromMemory->Wait();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->Name(), "held");
  EXPECT_EQ(fromMemory->GetBundle(), held);
  std::filesystem::remove(path);
}

TEST(Bundle, RequestsSetToFinishNextFrameEndAtTheFirstLookAfterTheirFrame) {
  FrameEnd frameEnd;
  SetRequestsFinishNextFrame(true);
  // The setting is global to the process. Resetting it in a destructor also covers an ASSERT that
  // leaves the test early, which would otherwise change how later tests run.
  struct Off {
    ~Off() { SetRequestsFinishNextFrame(false); }
  } off;
  Ref<BundleRequest> open = Bundle::OpenMemoryAsync(SmallBundle(), 0, "settled");
  // However soon the worker is done, the request is not, until a later frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(open->IsDone());
  EXPECT_FALSE(open->GetBundle());
  // Starting a new frame is enough for the finished work to show; nothing here calls Wait.
  Time::BeginFrame();
  ASSERT_TRUE(open->IsDone());
  Ref<Bundle> bundle = open->GetBundle();
  ASSERT_TRUE(bundle);

  Ref<AssetRequest> load = bundle->LoadAssetAsync("config/units");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(load->IsDone());
  Time::BeginFrame();
  ASSERT_TRUE(load->IsDone());
  ASSERT_TRUE(load->GetAsset());
  EXPECT_EQ(load->GetAsset().Get(), bundle->LoadAsset("config/units").Get());
  // Waiting still finishes a request in its own frame.
  Ref<AssetRequest> waited = bundle->LoadAssetAsync("unlit");
  EXPECT_TRUE(waited->Wait());
  EXPECT_TRUE(waited->IsDone());
}

TEST(Bundle, UnloadWithOrWithoutObjectsAndSweepUnused) {
  FrameEnd frameEnd;
  Ref<Bundle> bundle = Bundle::OpenMemory(SmallBundle());
  ASSERT_TRUE(bundle);
  Ref<Asset> kept = bundle->LoadAsset("blob");
  Ref<Asset> loose = bundle->LoadAsset("unlit");
  Weak<Asset> looseWeak = loose;
  loose.Reset();
  BuiltinResources::UnloadUnused();  // what other tests left
  // Exactly one: blob is still held, unlit has just been released, and the other two entries were
  // never loaded.
  EXPECT_EQ(Bundle::UnloadUnusedAssets(), 1u);
  EXPECT_FALSE(looseWeak);
  EXPECT_TRUE(kept);
  EXPECT_EQ(bundle->LoadedAssets(), std::vector<Ref<Asset>>{kept});

  // With false, the bundle closes but assets in use survive. Later loads give nothing and log an
  // error, and the asynchronous one returns a request without an asset rather than null.
  bundle->Unload(false);
  EXPECT_FALSE(bundle->IsLoaded());
  EXPECT_TRUE(kept);  // lives on with its user
  LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("blob"));
  EXPECT_FALSE(bundle->LoadAssetAsync("blob")->GetAsset());
  EXPECT_TRUE(log.Contains("unloaded", LogLevel::Error));

  Ref<Bundle> second = Bundle::OpenMemory(SmallBundle());
  Ref<Asset> text = second->LoadAsset("config/units");
  // Still pending when the bundle is unloaded; waiting on it must return empty rather than hang.
  Ref<AssetRequest> pending = second->LoadAssetAsync("shaders/unlit.glsl");
  second->Unload(true);
  // The reference was never reset, so it reads as false because its object was destroyed, not
  // because it was let go.
  EXPECT_FALSE(text);  // destroyed with the bundle
  EXPECT_FALSE(pending->Wait());
  auto open = Bundle::AllLoaded();
  EXPECT_EQ(std::count(open.begin(), open.end(), second), 0);
}

// Every truncation fails to open; every flipped byte either fails to open or fails the load of
// the entry it lies in. Nothing crashes, and each failure says why.
TEST(Bundle, TruncatedOrFlippedBytesFailCleanly) {
  FrameEnd frameEnd;
  const std::vector<std::byte> good = SmallBundle();
  LogCapture log;
  // The loop stops one byte short of the full size, since the whole bundle does open.
  for (size_t length = 0; length < good.size(); ++length) {
    std::span<const std::byte> cut(good.data(), length);
    EXPECT_FALSE(Bundle::OpenMemory(cut)) << "length " << length;
  }
  // One error for each length, including zero: no cut is silent and none is reported twice.
  EXPECT_EQ(log.Count(LogLevel::Error), good.size());

  for (size_t at = 0; at < good.size(); ++at) {
    // Flips the lowest bit, the highest bit, and all eight bits of the byte.
    for (uint8_t mask : {0x01, 0x80, 0xff}) {
      std::vector<std::byte> bad = good;
      bad[at] ^= std::byte{mask};
      // Cleared each round, so the count below belongs to this byte and mask alone.
      log.Clear();
      Ref<Bundle> bundle = Bundle::OpenMemory(std::move(bad));
      if (bundle) {
        // The intact bundle loads four assets, so fewer than four means the damaged entry was left
        // out.
        EXPECT_LT(bundle->LoadAllAssets().size(), 4u) << "byte " << at;
        bundle->Unload(true);
      }
      EXPECT_GE(log.Count(LogLevel::Error), 1u) << "byte " << at;
    }
  }
}

TEST(Image, PngAndJpegRoundTripAndDamageIsRefused) {
  Image image = Checker();
  std::string error;
  auto png = DecodeImage(EncodePng(image), error);
  ASSERT_TRUE(png) << error;
  // PNG is lossless, so the pixels must match exactly, colours under zero alpha included.
  EXPECT_EQ(png->rgba, image.rgba);

  Image grey{16, 8, std::vector<uint8_t>(16 * 8 * 4, 200)};
  auto jpeg = DecodeImage(EncodeJpeg(grey), error);
  ASSERT_TRUE(jpeg) << error;
  EXPECT_EQ(jpeg->width, 16u);
  EXPECT_EQ(jpeg->height, 8u);
  // JPEG is lossy, so the grey may be off by up to 3. It stores no alpha, so the 200 put in comes
  // back as 255.
  EXPECT_NEAR(jpeg->rgba[0], 200, 3);
  EXPECT_EQ(jpeg->rgba[3], 255);

  for (std::vector<std::byte> bytes : {EncodePng(image), EncodeJpeg(grey)}) {
    // Half a file still has a valid start; the decoder must refuse it rather than return a partly
    // filled image.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(DecodeImage(bytes, error));
    EXPECT_FALSE(error.empty());
  }
  std::byte text[] = {std::byte{'G'}, std::byte{'I'}, std::byte{'F'}};
  EXPECT_FALSE(DecodeImage(text, error));
  // An image without pixels encodes to no bytes.
  EXPECT_TRUE(EncodePng(Image{}).empty());
}

}  // namespace
}  // namespace velk
