/*
 * Tests the manifest on its own, then the bundle manager that chooses between packaged and sandbox
 * copies by it. The first tests cover lookups by path and variant and the round trip through the
 * ciphered and plain forms. The later ones fill the manager's season tables directly or let Init
 * read them from disk, then ask for each path whether the sandbox copy is used. Remote manifests
 * take effect only once UpdateLocalPatchManifest moves them into the local table.
 */
#include "assets/patch/patch_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_loader.h"
#include "assets/system/asset_path_helper.h"
#include "assets_fixture.h"
#include "engine/base/error.h"
#include "engine/scene/frame_loop.h"

namespace assets_test {
namespace {

using Velk::Res::AssetBundleManager;
using Velk::Res::Patch::PatchElement;
using Velk::Res::Patch::PatchHelper;
using Velk::Res::Patch::PatchManifest;

// Digest, size 10, dependency "dep/a" and crc 7 are fixed, so the round-trip and dependency tests
// can compare against known values.
PatchElement Element(std::string path, std::string variant, int32_t version = 1, bool dlc = false) {
  return PatchElement(std::move(path), "d41d8cd98f00b204e9800998ecf8427e", 10, version, {"dep/a"},
                      std::move(variant), 7, dlc, {});
}

velk::Ref<PatchManifest> Manifest(std::vector<PatchElement> elements, int32_t version = 3) {
  auto manifest = velk::MakeRef<PatchManifest>();
  manifest->ResourceVersion = version;
  manifest->ElementList = std::move(elements);
  // Lookups go through tables made from ElementList, so this has to follow the assignment.
  manifest->BuildTables();
  return manifest;
}

TEST(PatchManifest, VariantRecordsAndLookups) {
  // "a" has the default variant in second place, "b" lacks it, and "c" has a single record; each
  // takes a different path through the lookup.
  auto manifest = Manifest({Element("a", "hd"), Element("a", "qz"), Element("a", "ld"),
                            Element("b", "hd"), Element("b", "ld"), Element("c", "hd")});
  PatchElement found;
  EXPECT_EQ(manifest->Find("a")->vn, "qz");  // the default variant wins
  EXPECT_EQ(manifest->Find("b")->vn, "hd");  // else the first record
  ASSERT_TRUE(manifest->TryGetValue("a", "ld", found));
  EXPECT_EQ(found.vn, "ld");
  EXPECT_FALSE(manifest->TryGetValue("a", "xx", found));  // no fall-back among variants
  // With a single record the requested variant does not matter, whereas "a" above, with three,
  // refuses an unknown one.
  ASSERT_TRUE(manifest->TryGetValue("c", "anything", found));
  EXPECT_EQ(found.vn, "hd");
  EXPECT_EQ(found.addr, Element("c", "hd").addr);
  EXPECT_FALSE(manifest->TryGetValue("d", "qz", found));
  EXPECT_EQ(manifest->GetDirectDependencies("c"), std::vector<std::string>{"dep/a"});
  // An unknown path gives an empty list, not an error.
  EXPECT_TRUE(manifest->GetDirectDependencies("d").empty());
  // The transitive query is refused even for a path that is listed.
  EXPECT_THROW(manifest->GetAllDependencies("a"), velk::StateError);
}

TEST(PatchManifest, CipheredRoundTripAndRefusals) {
  auto manifest = Manifest({Element("ui/main", "qz", 12, true), Element("x", "qz")}, 41);
  // Set after the tables were built, which is enough here because ToBytes writes from ElementList.
  manifest->ElementList[0].dlc = {"ui/extra"};
  // The flag chooses the form: false gives the ciphered bytes, true the plain JSON. Reading must
  // pass the same flag.
  const std::vector<uint8_t> ciphered = manifest->ToBytes(false);
  auto back = PatchManifest::Deserialize(std::span<const uint8_t>(ciphered), false);
  EXPECT_EQ(back->ResourceVersion, 41);
  ASSERT_EQ(back->ElementList.size(), 2u);
  const PatchElement& first = back->ElementList[0];
  EXPECT_EQ(first.path, "ui/main");
  EXPECT_EQ(first.addr, manifest->ElementList[0].addr);
  EXPECT_EQ(first.md5, "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(first.size, 10);
  EXPECT_EQ(first.ver, 12);
  EXPECT_EQ(first.crc, 7u);
  EXPECT_TRUE(first.isDlc);
  EXPECT_EQ(first.dlc, std::vector<std::string>{"ui/extra"});
  // Deserialize builds the lookup tables itself, so Find works without a call to BuildTables.
  EXPECT_EQ(back->Find("x")->path, "x");

  const std::vector<uint8_t> plain = manifest->ToBytes(true);
  // The document is indented, one member a line, its keys in record order.
  const std::string text(plain.begin(), plain.end());
  const std::string keys[] = {"\"ResourceVersion\": 41",
                              "\"ElementList\": [",
                              "\"path\": \"ui/main\"",
                              "\"addr\":",
                              "\"md5\":",
                              "\"size\": 10",
                              "\"ver\": 12",
                              "\"vn\": \"qz\"",
                              "\"crc\": 7",
                              "\"dep\": [",
                              "\"isDlc\": true",
                              "\"dlc\": ["};
  size_t at = 0;
  for (const std::string& key : keys) {
    // Each search starts at the previous match, so a key that appears only earlier in the document
    // is not found and the order is checked as well.
    const size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
    // Looks at the first character of the line holding the key. Without any line break before it,
    // rfind gives npos, and npos + 1 wraps to 0, so the document's first character is tested
    // instead.
    EXPECT_EQ(text[text.rfind('\n', found) + 1], ' ') << key << " is not indented";
    at = found;
  }
  EXPECT_EQ(PatchManifest::Deserialize(std::span<const uint8_t>(plain), true)->ElementList.size(),
            2u);
  // A wrong flag is reported in both directions instead of giving a garbled manifest.
  EXPECT_THROW(PatchManifest::Deserialize(std::span<const uint8_t>(ciphered), true),
               velk::FormatError);
  EXPECT_THROW(PatchManifest::Deserialize(std::span<const uint8_t>(plain), false),
               velk::FormatError);
  // ElementList is required, while a missing ResourceVersion is accepted, as the next case shows.
  EXPECT_THROW(PatchManifest::Deserialize(std::string("{\"ResourceVersion\": 1}"), true),
               velk::FormatError);
  auto empty = PatchManifest::Deserialize(std::string("{\"ElementList\": []}"), true);
  EXPECT_TRUE(empty->Elements.empty());
}

class BundleManagerTest : public AssetsFixture {};

TEST_F(BundleManagerTest, TheSandboxCopyWinsForNewerOrDownloadableRecords) {
  _packaged->ElementList = {Element("same", "qz", 12), Element("older", "qz", 10),
                            Element("dlc", "qz", 1, true), Element("packed", "qz", 1)};
  // The fixture's packaged manifest had its list replaced, so its tables must be rebuilt before
  // any lookup.
  _packaged->BuildTables();
  AssetBundleManager* bundles = Bundles();
  // With only the packaged manifest as season 0, a record is read from the sandbox only when it is
  // downloadable content.
  EXPECT_FALSE(bundles->CheckPatchInLocalPath("older"));
  EXPECT_TRUE(bundles->CheckPatchInLocalPath("dlc"));
  // Fails only if "dlc" counts as existing while no local record for it can be found.
  EXPECT_FALSE(bundles->CheckAssetExist("dlc") && !bundles->GetLocalPathElementInfo("dlc"));

  // Against the packaged versions, "same" is 12 to 12 and stays packaged, "older" is 12 to 10 and
  // moves to the sandbox, and "season" has no packaged record at all.
  bundles->localPatchManifest.Set("s1",
                                  Manifest({Element("same", "qz", 12), Element("older", "qz", 12),
                                            Element("season", "qz", 2)}));
  // Season 0 was the packaged manifest itself; with it gone, "packed" is in no local season and
  // does not count as a sandbox record.
  bundles->localPatchManifest.Remove("s0");
  EXPECT_FALSE(bundles->CheckPatchInLocalPath("same"));
  EXPECT_TRUE(bundles->CheckPatchInLocalPath("older"));
  EXPECT_TRUE(bundles->CheckPatchInLocalPath("season"));
  EXPECT_TRUE(bundles->CheckAssetExist("season"));
  EXPECT_FALSE(bundles->CheckPatchInLocalPath("packed"));

  // The remote "s1" replaces the local one as a whole, not record by record, so "season"
  // disappears after the update. "s2" is new and is simply added.
  bundles->remotePatchManifest.Set("s1", Manifest({Element("newer", "qz", 20)}));
  bundles->remotePatchManifest.Set("s2", Manifest({Element("two", "qz", 20)}));
  bundles->UpdateLocalPatchManifest();
  EXPECT_TRUE(bundles->remotePatchManifest.Empty());
  EXPECT_TRUE(bundles->CheckPatchInLocalPath("newer"));
  EXPECT_TRUE(bundles->CheckPatchInLocalPath("two"));
  EXPECT_FALSE(bundles->CheckPatchInLocalPath("season"));
}

TEST_F(BundleManagerTest, InitReadsTheSeasonsOnDiskAndKeepsNoneThatTheWipeRemoved) {
  // The packaged manifest has version 5 and lists "base" at 1; the sandbox's season 1 lists it at
  // 9, so the sandbox copy should win.
  PatchManifest::Serialize(_root + "/packaged/PatchManifest.bytes",
                           Manifest({Element("base", "qz", 1)}, 5).Get(), false);
  std::filesystem::create_directories(Velk::Res::AssetPathHelper::SandboxFolder());
  PatchManifest::Serialize(PatchHelper::SandboxPatchManifestFilePath(1),
                           Manifest({Element("base", "qz", 9)}, 9).Get(), false);
  // A folder and a file that does not parse lie beside the good manifest; neither may stop Init
  // from finishing.
  std::filesystem::create_directories(Velk::Res::AssetPathHelper::SandboxFolder() + "/junk");
  { std::ofstream(PatchHelper::SandboxPatchManifestFilePath(2)) << "not a manifest"; }
  std::vector<int32_t> tags;
  Velk::Res::Patch::PatchManager::SetVersionStore({
      .resourceVersion = [] { return 7; },
      .seasonVersions =
          [] {
            return std::vector<int32_t>{1, 1, 1};
          },
      .tagAppVersion = [&tags](int32_t version) { tags.push_back(version); },
  });
  AssetBundleManager* bundles = Bundles();
  // Init may need later frames to finish, so frames are ticked until bInit is set, ten at most.
  auto readAll = [&] {
    bundles->Init({});
    for (int frame = 0; frame < 10 && !bundles->bInit; ++frame) {
      velk::FrameLoop::Tick();
    }
    return bundles->bInit;
  };
  ASSERT_TRUE(readAll());
  // The app's version comes from the packaged manifest, not from the store's 7 or the season's 9.
  EXPECT_EQ(bundles->GetAppResourceVersion(), 5);
  EXPECT_TRUE(bundles->localPatchManifest.Contains("s1"));
  EXPECT_FALSE(bundles->localPatchManifest.Contains("s2"));  // unreadable, skipped
  EXPECT_TRUE(bundles->localPatchManifest.Contains("s0"));   // the packaged one
  EXPECT_TRUE(bundles->CheckPatchInLocalPath("base"));
  // Crash reports carry the device's content version, again once an update is taken over.
  EXPECT_EQ(tags, std::vector<int32_t>{7});
  // No remote manifest is waiting, yet the version is tagged again, so the tag does not depend on
  // new content.
  bundles->UpdateLocalPatchManifest();
  EXPECT_EQ(tags, (std::vector<int32_t>{7, 7}));

  PatchHelper::ClearSandbox();
  EXPECT_FALSE(std::filesystem::exists(Velk::Res::AssetPathHelper::SandboxFolder()));
  PatchHelper::ClearSandbox();  // nothing to wipe is fine
  // Reading again must drop the season held in memory from before the wipe, leaving "base" to its
  // packaged copy.
  ASSERT_TRUE(readAll());
  EXPECT_FALSE(bundles->localPatchManifest.Contains("s1"));
  EXPECT_FALSE(bundles->CheckPatchInLocalPath("base"));
  // The tagging callback refers to the local vector, so the store is emptied before the test
  // returns.
  Velk::Res::Patch::PatchManager::SetVersionStore({});
}

TEST_F(BundleManagerTest, AddressesThatLeaveTheirFolderGiveNoPath) {
  EXPECT_EQ(PatchHelper::MakeSandboxCacheFilePath("../../escape.qz"), "");
  EXPECT_EQ(PatchHelper::MakeSandboxCacheFilePath("/etc/passwd"), "");
  // Goes into "a" and then up twice, ending one level above the root. Only where the whole path
  // ends up shows this, since it does not begin with "..".
  EXPECT_EQ(Velk::Res::AssetPathHelper::MakeStreamingLoadPath("a/../../b"), "");
  EXPECT_NE(PatchHelper::MakeSandboxCacheFilePath("ui/123.qz"), "");

  UseBundleMode();
  // The path is ordinary and only addr leaves the folder. The loader is still created, but with an
  // empty local path.
  PatchElement hostile = Element("evil", "qz");
  hostile.addr = "../../outside.qz";
  _packaged->ElementList = {hostile};
  _packaged->BuildTables();
  auto* loader = Velk::Res::AssetSystem::CreateLoader("evil", false);
  EXPECT_TRUE(loader->diskAssetInfo->LocalPath().empty());
}

}  // namespace
}  // namespace assets_test
