/*
 * Tests the patch manager on hand-built manifests and a version store that lives in the fixture. A
 * test sets the device's state by assigning the fixture's fields and by putting manifests into the
 * bundle manager's local and remote tables under keys such as "s0". It then asks the manager to
 * compare versions, list downloads, save or check content. What the manager saves comes back
 * through the store's callback into the same fields, while manifests and cached bundles are real
 * files in the sandbox.
 */
#include "assets/patch/patch_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets_fixture.h"
#include "core/crypto/crypt.h"
#include "core/io/u_file.h"
#include "engine/base/error.h"

namespace assets_test {
namespace {

using Velk::Res::Patch::ContentVersionStore;
using Velk::Res::Patch::PatchElement;
using Velk::Res::Patch::PatchHelper;
using Velk::Res::Patch::PatchManager;
using Velk::Res::Patch::PatchManifest;

PatchElement Element(const std::string& path, int32_t ver, const std::string& vn = "qz",
                     bool dlc = false, std::vector<std::string> members = {}) {
  // The digest is left empty and the size is a fixed 10, so an element passes an integrity check
  // only after Cache has filled in both.
  return PatchElement(path, "", 10, ver, {}, vn, 0, dlc, std::move(members));
}

velk::Ref<PatchManifest> Manifest(std::vector<PatchElement> elements, int32_t version) {
  auto manifest = velk::MakeRef<PatchManifest>();
  manifest->ResourceVersion = version;
  manifest->ElementList = std::move(elements);
  // The lookup tables are derived from ElementList, so they are built once the list is in place.
  manifest->BuildTables();
  return manifest;
}

class PatchManagerTest : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    // The callbacks capture this fixture, so the store must not outlive it; TearDown replaces it
    // with an empty one.
    PatchManager::SetVersionStore({
        .resourceVersion = [this] { return _resourceVersion; },
        .seasonVersions = [this] { return _seasons; },
        .save =
            [this](int32_t resource, std::vector<int32_t> seasons) {
              _resourceVersion = resource;
              _seasons = std::move(seasons);
              ++_saves;
            },
    });
  }
  // Undoes SetUp in reverse: the store goes first because its callbacks point into this object,
  // then the manager if one was made, and the base fixture last.
  void TearDown() override {
    PatchManager::SetVersionStore({});
    if (auto* manager = PatchManager::TryInstance()) manager->Dispose();
    AssetsFixture::TearDown();
  }
  /// Writes `content` as the cached file of `element` and records its digest and size.
  void Cache(PatchElement& element, const std::string& content) {
    // The file name comes from addr, so addr must be final before this call. The element is
    // changed in place, so copies taken earlier, for instance into a manifest, keep the old digest
    // and size.
    const std::string file = PatchHelper::MakeSandboxCacheFilePath(element.addr);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the content is on disk
    // before anything checks it.
    std::ofstream(file, std::ios::binary) << content;
    element.md5 = Crypt::StringMD5(content);
    element.size = static_cast<int64_t>(content.size());
  }

  int32_t _resourceVersion = 0;
  std::vector<int32_t> _seasons;
  int _saves = 0;
};

TEST_F(PatchManagerTest, VersionsCompareAsDecimalTexts) {
  struct Case {
    std::vector<int32_t> local;
    std::vector<std::string> list;
    std::string season;
    bool same;
  };
  // Entries from season 0 up to the named one must match: {13, 5} against "12", "5" fails for "s1"
  // on entry 0, while "s0" ignores the "5" and "9" the device lacks. Texts are not parsed, so
  // "012" differs from 12.
  const Case cases[] = {
      {{12, 5}, {"12", "5"}, "s1", true},   {{12, 4}, {"12", "5"}, "s1", false},
      {{13, 5}, {"12", "5"}, "s1", false},  {{12}, {"12", "5", "9"}, "s0", true},
      {{12, 5}, {"012", "5"}, "s1", false}, {{12, 5}, {"12", "5\n"}, "s1", false},
  };
  for (const Case& c : cases) {
    _seasons = c.local;
    EXPECT_EQ(PatchManager::Instance()->CompareResVersion(c.list, c.season), c.same)
        << c.season << " " << c.list.back();
  }
  _seasons = {12, 5};
  // A season beyond either list is an error, not a mismatch: first both lists lack entry 2, then
  // only the device does. A season without a number throws too.
  EXPECT_THROW(PatchManager::Instance()->CompareResVersion({"12", "5"}, "s2"), velk::Error);
  EXPECT_THROW(PatchManager::Instance()->CompareResVersion({"12", "5", "1"}, "s2"), velk::Error);
  EXPECT_THROW(PatchManager::Instance()->CompareResVersion({"12", "5"}, "sx"), velk::Error);
}

TEST_F(PatchManagerTest, DownloadListTakesWhatIsNewerAndNoDownloadableContent) {
  // Records are compared one by one, by path and variant. The local manifest's own version 9 is
  // above the remote 7, yet "a" is still fetched because its record went from 5 to 7.
  Bundles()->localPatchManifest.Set("s0", Manifest({Element("a", 5), Element("b", 9),
                                                    Element("v", 3, "qz"), Element("v", 3, "hd")},
                                                   9));
  Bundles()->remotePatchManifest.Set(
      "s0", Manifest({Element("a", 7), Element("b", 8), Element("c", 7),
                      Element("d", 7, "qz", true), Element("v", 7, "sd"), Element("v", 3, "hd")},
                     7));
  // The device has no season 3 and the remote one is empty; the season still gets a key, with an
  // empty list.
  Bundles()->remotePatchManifest.Set("s3", Manifest({}, 4));
  const auto list = PatchManager::Instance()->GetAutoPatchDownloadList();
  ASSERT_EQ(list.Keys(), (std::vector<std::string>{"s0", "s3"}));
  std::vector<std::string> fetched;
  for (const PatchElement& element : list.At("s0"))
    fetched.push_back(element.path + "." + element.vn);
  // "a" is newer, "b" is older than the device's, "c" is new, "d" is downloadable content, and
  // the variant "sd" is one the device does not list.
  EXPECT_EQ(fetched, (std::vector<std::string>{"a.qz", "c.qz", "v.sd"}));
  EXPECT_EQ(list.At("s0")[0].addr, Element("a", 7).addr);
  EXPECT_TRUE(list.At("s3").empty());
}

TEST_F(PatchManagerTest, SavingWritesEverySeasonAndGrowsTheVersionList) {
  _seasons = {10};
  Bundles()->localPatchManifest.Set("s0", Manifest({Element("a", 11)}, 11));
  Bundles()->localPatchManifest.Set("s3", Manifest({Element("b", 4)}, 4));
  PatchManager::Instance()->SaveRemotePatchManifest(57);
  // Entry 0 goes from 10 to 11, and season 3 stretches the list to four entries, with 0 for
  // seasons 1 and 2, which have no manifest.
  EXPECT_EQ(_seasons, (std::vector<int32_t>{11, 0, 0, 4}));
  EXPECT_EQ(_resourceVersion, 57);
  EXPECT_EQ(_saves, 1);
  EXPECT_TRUE(PatchHelper::CheckSandboxPatchManifestFileExist(0));
  EXPECT_TRUE(PatchHelper::CheckSandboxPatchManifestFileExist(3));
  const auto bytes = UFile::ReadFile(PatchHelper::SandboxPatchManifestFilePath(3));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(PatchManifest::Deserialize(std::span<const uint8_t>(*bytes), false)->ResourceVersion,
            4);
}

TEST_F(PatchManagerTest, IntegrityChecksAndDownloadableContentLists) {
  PatchManager* manager = PatchManager::Instance();
  // The three members cover one listed downloadable record, one name in no manifest and one
  // ordinary record.
  PatchElement cached = Element("dlc/hero", 3, "qz", true, {"dlc/hero_tex", "dlc/none", "plain"});
  PatchElement texture = Element("dlc/hero_tex", 3, "qz", true);
  PatchElement plain = Element("plain", 3);
  Cache(cached, "hero bundle");
  texture.md5 = Crypt::StringMD5("texture");
  // Cache has already run, so the manifest's copy of the cached element carries the real digest
  // and size.
  Bundles()->localPatchManifest.Set("s0", Manifest({cached, texture, plain}, 3));

  EXPECT_TRUE(manager->CheckContentIntegrity(cached));
  EXPECT_FALSE(manager->CheckContentIntegrity(texture));  // not cached
  PatchElement damaged = cached;
  // Only the digest changes; addr and size still fit the file, so the outcome depends on the check
  // level alone.
  damaged.md5 = Crypt::StringMD5("something else");
  EXPECT_FALSE(manager->CheckContentIntegrity(damaged));
  manager->SetCheckLevel(ResDefine::ECheckLevel::CheckSize);
  EXPECT_TRUE(manager->CheckContentIntegrity(damaged));  // same size
  manager->SetCheckLevel(ResDefine::ECheckLevel::CheckMD5);
  // One failing element fails the whole list, while an empty list passes.
  EXPECT_FALSE(manager->CheckContentIntegrity({cached, texture}));
  EXPECT_TRUE(manager->CheckContentIntegrity(std::vector<PatchElement>{}));
  PatchElement escaping = cached;
  escaping.addr = "../../../etc/passwd";
  EXPECT_FALSE(manager->CheckContentIntegrity(escaping));

  // The label's own element is cached, its member texture is not; "plain" is no downloadable
  // content and "dlc/none" is in no manifest.
  const auto list = manager->GetDLCPatchDownloadList("DLC/Hero");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, "dlc/hero_tex");
  EXPECT_TRUE(manager->GetDLCPatchDownloadList("plain").empty());
}

}  // namespace
}  // namespace assets_test
