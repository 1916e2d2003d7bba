// The content build on a small source folder, read back with the client's own readers: bundles
// at the prefix offset with their CRC, deciphered scripts and season packages.
#include "content_build.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/patch/patch_manifest.h"
#include "core/build_settings.h"
#include "core/compression/compression.h"
#include "core/crypto/crypt.h"
#include "core/io/u_file.h"
#include "core/pack/file_packer.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/content/bundle.h"

namespace fs = std::filesystem;

namespace {

// Builds a small source tree in a temporary folder and reads the result back as a client would,
// through bundles, manifests and packages. The constructor writes sources that build without
// errors; a test changes files with Write, runs Build with a version number and looks up the
// returned elements by path. Source and output folders stay the same within a test, so a later
// build meets what an earlier one published, and the versioning checks rest on that.
class ContentBuildTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X characters in place, so it needs the writable buffer of `pattern`. The
  // sources make four bundles: one for each of the two scripts, one for start and one for proto.
  // The video is copied as it is and is no bundle.
  ContentBuildTest() {
    std::string pattern = (fs::temp_directory_path() / "velk-content-XXXXXX").string();
    _root = mkdtemp(pattern.data());
    Write("src/scripts/main.lua", "return { Start = function() end }\n");
    Write("src/scripts/Framework/Release.lua", "return 1\n");
    Write("src/bundles/start/start.scene",
          R"({"format": "velk.scene", "version": 1, "roots": []})");
    Write("src/bundles/start/notes.txt", "hello");
    Write("src/packaged/CG/intro.mp4", "not really a video");
    Write("src/proto/messages.proto",
          "syntax = \"proto3\";\npackage t;\nmessage A { int32 x = 1; }\n");
  }
  // Takes the error code form of remove_all, since an exception leaving a destructor would end the
  // whole test run.
  ~ContentBuildTest() override {
    std::error_code error;
    fs::remove_all(_root, error);
  }

  // Replaces a file that is already there, which is how the tests make a new version of a source.
  // The stream is a temporary, so the text is written out and the file closed before the next
  // statement, and a Build right after sees it.
  void Write(const std::string& name, const std::string& text) const {
    const fs::path file = _root / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  std::vector<ContentElement> Build(int32_t version) const {
    ContentBuildOptions options;
    options.sourceDir = (_root / "src").string();
    options.outDir = (_root / "out").string();
    options.version = version;
    return ContentBuild(options).Run();
  }

  // The result points into `elements`, so that list must live as long as the reference is used. A
  // missing path throws and ends the test with the path in the message, instead of leaving a null
  // to check at each call.
  static const ContentElement& Find(const std::vector<ContentElement>& elements,
                                    const std::string& path) {
    for (const auto& element : elements) {
      if (element.path == path) return element;
    }
    throw std::runtime_error("no element " + path);
  }

  // Uses the offset from the build settings and the checksum the build reported, so a bundle opens
  // only if both agree with the file on disk.
  velk::Ref<velk::Bundle> Open(const ContentElement& element) const {
    return velk::Bundle::OpenFile((_root / "out/app" / element.addr).string(),
                                  Velk::BuildSettings::kBundleOffset, element.crc);
  }

  // Null when the app folder holds no manifest. This one is read straight from its file, while a
  // season's manifest on the server has to be unzipped with the password first.
  velk::Ref<Velk::Res::Patch::PatchManifest> Manifest() const {
    const auto bytes = UFile::ReadFile((_root / "out/app/PatchManifest.bytes").string());
    if (!bytes) return nullptr;
    return Velk::Res::Patch::PatchManifest::Deserialize(std::span<const uint8_t>(*bytes), false);
  }

  fs::path _root;
};

// Scripts are stored as encrypted bytes inside a text asset, so the length is taken from the text
// and not from a terminating zero, which could turn up anywhere in the data. A missing entry gives
// a marker text, so the comparison fails with something readable.
std::string Decipher(const velk::Ref<velk::Bundle>& bundle, std::string_view entry) {
  auto asset = bundle->LoadAsset<velk::TextAsset>(entry);
  if (!asset) return "<missing>";
  const auto* data = reinterpret_cast<const uint8_t*>(asset->GetText().data());
  const Crypt::Bytes plain = Crypt::AESDecrypt(std::span(data, asset->GetText().size()),
                                               Crypt::FromHex(Velk::BuildSettings::kScriptKeyHex));
  return Crypt::ToString(plain);
}

TEST_F(ContentBuildTest, FirstVersionIsReadableByTheClient) {
  const auto elements = Build(1);
  ASSERT_EQ(elements.size(), 4u);

  // Bundle paths are in lower case, folder included, while the entry inside keeps the case of the
  // source: Framework/Release.lua becomes the entry Release in luabyte/framework/release.
  auto release = Open(Find(elements, "luabyte/framework/release"));
  ASSERT_TRUE(release);
  EXPECT_EQ(Decipher(release, "Release"), "return 1\n");
  auto main = Open(Find(elements, "luabyte/main"));
  ASSERT_TRUE(main);
  EXPECT_EQ(Decipher(main, "main"), "return { Start = function() end }\n");

  auto start = Open(Find(elements, "start"));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->SceneNames(), std::vector<std::string>{"start.scene"});
  // Entries are found without their extension, while the scene is listed apart under its full file
  // name.
  EXPECT_TRUE(start->Contains("notes"));
  auto proto = Open(Find(elements, "proto"));
  ASSERT_TRUE(proto);
  // The .proto source is compiled, so the bundle holds a .pb entry instead of the text.
  EXPECT_TRUE(proto->Contains("messages.pb"));

  auto manifest = Manifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->ResourceVersion, 1);
  // Equal counts together with a hit for each element below show that the manifest has no records
  // beyond those the build returned.
  ASSERT_EQ(manifest->ElementList.size(), elements.size());
  for (const auto& element : elements) {
    const auto* record = manifest->Find(element.path);
    ASSERT_TRUE(record) << element.path;
    EXPECT_EQ(record->addr, element.addr);
    // The hash is worked out anew from the file on disk, so it proves that the manifest describes
    // what was really written.
    EXPECT_EQ(record->md5, UFile::FileMD5((_root / "out/app" / element.addr).string()));
    EXPECT_EQ(record->crc, element.crc);
    EXPECT_EQ(record->ver, 1);
  }

  const std::string package = (_root / "out/server/Android/1/0/s0/1/Default_HD.zip").string();
  EXPECT_TRUE(FilePacker::CheckFileIntegrality(package));
  const std::string unpacked = (_root / "unpacked").string();
  ASSERT_TRUE(FilePacker::UnPackFiles(package, unpacked, nullptr, false));
  for (const auto& element : elements) {
    // With no earlier version to compare with, a first build marks its elements as changed and the
    // package carries them all.
    EXPECT_TRUE(element.changed) << element.path;
    EXPECT_TRUE(fs::exists(fs::path(unpacked) / element.addr)) << element.addr;
  }
  for (auto& bundle : {release, main, start, proto})
    bundle->Unload(true);
  EXPECT_EQ(UFile::ReadFileStr((_root / "out/app/CG/intro.mp4").string()), "not really a video")
      << "packaged files ship as they are";
}

TEST_F(ContentBuildTest, SecondVersionPackagesOnlyWhatChanged) {
  Build(1);
  Write("src/scripts/Framework/Release.lua", "return 2\n");
  const auto elements = Build(2);

  const ContentElement& release = Find(elements, "luabyte/framework/release");
  EXPECT_TRUE(release.changed);
  EXPECT_FALSE(Find(elements, "luabyte/main").changed);
  EXPECT_FALSE(Find(elements, "start").changed);

  const std::string unpacked = (_root / "unpacked").string();
  ASSERT_TRUE(FilePacker::UnPackFiles(
      (_root / "out/server/Android/1/0/s0/2/Default_HD.zip").string(), unpacked, nullptr, false));
  EXPECT_TRUE(fs::exists(fs::path(unpacked) / release.addr));
  // A client updating from version 1 already has this bundle, so the package must leave it out.
  EXPECT_FALSE(fs::exists(fs::path(unpacked) / Find(elements, "start").addr));
  // The first version's package is still served to clients that have not updated.
  EXPECT_TRUE(fs::exists(_root / "out/server/Android/1/0/s0/1/Default_HD.zip"));
  // Building the same version again leaves its update as it was.
  EXPECT_TRUE(Find(Build(2), "luabyte/framework/release").changed);
  // `changed` still compares with version 1. Measured against the previous build of version 2,
  // nothing would count as changed and the update would come out empty.
  EXPECT_FALSE(Find(Build(2), "start").changed);

  auto manifest = Manifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->ResourceVersion, 2);
  // `ver` is the version in which a bundle last changed, not the one being built: the edited
  // script moves to 2 and start stays at 1.
  EXPECT_EQ(manifest->Find("luabyte/framework/release")->ver, 2);
  EXPECT_EQ(manifest->Find("start")->ver, 1);
  EXPECT_EQ(manifest->Find("luabyte/framework/release")->md5, release.md5);

  // The same number with other content is refused: clients that hold it would keep the old.
  Write("src/scripts/Framework/Release.lua", "return 3\n");
  try {
    // Has to throw; the failure after it is reached only if the build goes through. An exception
    // of another type is not caught below and fails the test as well.
    Build(2);
    ADD_FAILURE() << "version 2 was rebuilt with other content";
  } catch (const ContentError& error) {
    EXPECT_NE(std::string(error.what()).find("version 2 is already published"), std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("Release.lua changed"), std::string::npos)
        << error.what();
  }
  // Puts back the published content, so that the refusal below comes from the version number and
  // not from the edited script.
  Write("src/scripts/Framework/Release.lua", "return 2\n");

  // Building an earlier version over a later one is refused, naming the manifest.
  try {
    Build(1);
    ADD_FAILURE() << "an earlier version was built over a later one";
  } catch (const ContentError& error) {
    EXPECT_NE(std::string(error.what()).find("PatchManifest.bytes"), std::string::npos);
  }

  // `release` comes from the first build of version 2. That its file still opens with the old
  // checksum and holds the old text shows that the refused builds did not touch what was
  // published.
  auto bundle = Open(release);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(Decipher(bundle, "Release"), "return 2\n");
  bundle->Unload(true);
}

TEST_F(ContentBuildTest, SeasonsDownloadableContentAndDependencies) {
  Write("src/bundles/common/shared.txt", "shared");
  // Names the bundle with a capital letter, although its folder is in lower case. The manifest is
  // expected to list it as common, so names are matched without regard to case.
  Write("src/bundles/start/bundle.json", R"({"dependencies": ["Common"]})");
  Write("src/dlc/hero/hero.txt", "hero");
  Write("src/dlc/hero/bundle.json", R"({"members": ["dlc/hero_skin"]})");
  Write("src/dlc/hero_skin/skin.txt", "skin");
  Write("src/seasons/2/snow/snow.txt", "snow");
  Write("src/bundles/asset/mapdata3/MapData3.asset",
        R"({"format": "velk.data", "version": 1, "type": "Velk.Res.MaterialData"})");
  Write("src/seasons/2/asset/s02_mapglobal/s02_MapGlobal.bytes", "bits");
  Build(1);
  Write("src/seasons/2/snow/snow.txt", "more snow");
  // Version 2 is left out on purpose: numbers need only rise, and the changed bundle gets 3, the
  // number of this build.
  const auto elements = Build(3);
  const fs::path root = _root / "out/server/Android/1/0";

  std::ifstream versions(root / "ver/3_GameVersion.txt");
  // One number for each of the seasons 0 to 2. Season 1 has no source folder but is counted all
  // the same, and its manifest below exists with an empty list.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(versions), {}), "3,3,3");

  // The remote manifest of a season is its plain document in an archive under the password.
  auto remote = [&](const std::string& season) {
    const auto archive = UFile::ReadFile((root / season / "3/PatchManifest.bytes").string());
    EXPECT_TRUE(archive.has_value());
    const auto json = Compression::UnzipBytes(*archive, Velk::BuildSettings::kZipPassword, nullptr);
    EXPECT_TRUE(json.has_value());
    return Velk::Res::Patch::PatchManifest::Deserialize(std::span<const uint8_t>(*json), true);
  };
  auto s0 = remote("s0");
  EXPECT_EQ(s0->Find("start")->dep, std::vector<std::string>{"common"});
  ASSERT_TRUE(s0->Find("dlc/hero"));
  EXPECT_TRUE(s0->Find("dlc/hero")->isDlc);
  EXPECT_EQ(s0->Find("dlc/hero")->dlc, std::vector<std::string>{"dlc/hero_skin"});
  // A season's bundles are listed only in its own manifest, so snow shows up in s2 and is absent
  // from s0.
  EXPECT_FALSE(s0->Find("snow"));
  auto s2 = remote("s2");
  ASSERT_TRUE(s2->Find("snow"));
  EXPECT_EQ(s2->Find("snow")->ver, 3);
  EXPECT_TRUE(remote("s1")->ElementList.empty());
  // A folder of folders groups bundles under its name.
  EXPECT_TRUE(s0->Find("asset/mapdata3"));
  EXPECT_FALSE(s0->Find("asset"));
  EXPECT_TRUE(s2->Find("asset/s02_mapglobal"));

  // Downloadable content is served file by file and never packaged.
  const ContentElement& hero = Find(elements, "dlc/hero");
  EXPECT_TRUE(fs::exists(root / "DLC/1/DLC" / hero.addr));
  // The app must not ship downloadable content either, so the bundle is on the server alone.
  EXPECT_FALSE(fs::exists(_root / "out/app" / hero.addr));
  EXPECT_TRUE(fs::exists(root / "s2/3/Default_HD.zip"));
  EXPECT_FALSE(fs::exists(root / "s0/3/Default_HD.zip"));  // nothing of season 0 changed
  EXPECT_EQ(Manifest()->Find("snow"), nullptr);
  const std::string config = UFile::ReadFileStr((_root / "out/app/gameconfig.txt").string());
  // Season 0 stands at 3 because its content ships with the app. The other two stand at 0, which
  // fits the app's manifest having no snow, although the server offers them at 3.
  EXPECT_NE(config.find("\"SeasonVersion\":[3,0,0]"), std::string::npos) << config;
}

TEST_F(ContentBuildTest, ErrorsNameTheFileAtFault) {
  struct Case {
    const char* file;
    const char* text;
    // A piece of the message that has to name the culprit. For NOTES.txt it is the older
    // start/notes.txt, whose name differs only in case; for the broken script it also holds the
    // line, 1.
    const char* named;
  };
  const Case cases[] = {
      {"src/bundles/start/NOTES.txt", "twice", "start/notes.txt"},
      {"src/proto/broken.proto", "message {", "proto"},
      {"src/scripts/Game/Broken.lua", "local x = = 1", "Game/Broken.lua:1:"},
      {"src/bundles/start/bundle.json", R"({"dependencies": ["nowhere"]})",
       "bundles/start/bundle.json: depends on the unknown bundle nowhere"},
      {"src/bundles/start/bundle.json", R"({"members": ["proto"]})",
       "bundles/start/bundle.json: member proto"},
      {"src/seasons/zero/x/a.txt", "a", "numbered from 1"},
  };
  for (const auto& c : cases) {
    Write(c.file, c.text);
    velk::LogCapture logs;
    try {
      Build(1);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const ContentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    // Leaves the next case with its own fault only. Two cases share bundle.json, and the first
    // one's unknown dependency would otherwise hide nothing less than the cause being tested.
    fs::remove(_root / c.file);
  }
}

// A document that does not fit its classes stops the build, named with the path inside it.
TEST_F(ContentBuildTest, DocumentsMustFitTheirClasses) {
  // Puts one component under a single root node, so the errors below speak of
  // roots[0].components[0]: a prefab's one root is reported as the first of a list, as in a scene.
  const auto prefab = [](const std::string& component) {
    return R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "components": [)" +
           component + "]}}";
  };
  const auto light = [&](const std::string& fields) {
    return prefab(R"({"id": 2, "type": "Light", "fields": )" + fields + "}");
  };
  // The type is a parameter as well, so that one case can misspell it while the rest of the
  // document stays right.
  const auto material = [](const std::string& type, const std::string& fields) {
    return R"({"format": "velk.data", "version": 1, "type": ")" + type + R"(", "fields": )" +
           fields + "}";
  };
  const std::string kMaterial = "Velk.Res.MaterialData";
  // The same documents, fitting, build.
  Write("src/bundles/start/lamp.prefab",
        light(R"({"intensity": 2, "color": {"r": 1, "g": 0.5}, "type": 2})"));
  Write("src/resources/Materials/plain.asset",
        material(kMaterial, R"({"Shader": "Unlit", "Floats": {"_Gloss": 0.5}, "RenderQueue": 3})"));
  // Shows that the helpers themselves produce valid documents, so a refusal below is due to the
  // one thing a case changes. The lamp's colour gives only r and g: members may be left out, but
  // unknown ones are refused.
  EXPECT_NO_THROW(Build(1));

  struct Case {
    const char* file;
    std::string text;
    // Holds the path inside the document as well as the reason, so an error reported at the wrong
    // place fails the case. The number 300 is refused for a field that takes 2 in the lamp above.
    const char* message;
  };
  const Case cases[] = {
      {"src/bundles/start/lamp.prefab", prefab(R"({"id": 2, "type": "Lamp"})"),
       "lamp.prefab: roots[0].components[0]: unknown component type \"Lamp\""},
      {"src/bundles/start/lamp.prefab", light(R"({"intensty": 2})"),
       "lamp.prefab: roots[0].components[0].fields.intensty: Light has no stored field "
       "\"intensty\""},
      {"src/bundles/start/lamp.prefab", light(R"({"intensity": "bright"})"),
       "lamp.prefab: roots[0].components[0].fields.intensity: wants a number"},
      {"src/bundles/start/lamp.prefab", light(R"({"color": {"r": 1, "gren": 0}})"),
       "lamp.prefab: roots[0].components[0].fields.color.gren: Color has no stored field"},
      {"src/bundles/start/lamp.prefab", light(R"({"type": 300})"),
       "lamp.prefab: roots[0].components[0].fields.type: 300 does not fit"},
      // A class that is no component, and a node's own transform, would fail only at load.
      {"src/bundles/start/lamp.prefab", prefab(R"({"id": 2, "type": "Velk.Res.MaterialData"})"),
       "lamp.prefab: roots[0].components[0]: Velk.Res.MaterialData cannot be added as a component"},
      {"src/bundles/start/lamp.prefab", prefab(R"({"id": 2, "type": "Transform"})"),
       "lamp.prefab: roots[0].components[0]: Transform cannot be added as a component"},
      // A misspelt member of a node or component would drop what it holds.
      {"src/bundles/start/lamp.prefab",
       R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "childs": []}})",
       "lamp.prefab: roots[0].childs: \"childs\" is not a member of a node"},
      {"src/bundles/start/lamp.prefab", prefab(R"({"id": 2, "type": "Light", "field": {}})"),
       "lamp.prefab: roots[0].components[0].field: \"field\" is not a member of a component"},
      {"src/bundles/start/start.scene",
       R"({"format": "velk.scene", "version": 1, "roots": [{"id": 1, "children": [{"id": 2,
           "components": [{"id": 3, "type": "Light", "fields": {"range": true}}]}]}]})",
       "start.scene: roots[0].children[0].components[0].fields.range: wants a number"},
      {"src/resources/Materials/plain.asset", material("Velk.Res.MaterialDta", "{}"),
       "plain.asset: type: unknown type \"Velk.Res.MaterialDta\""},
      {"src/resources/Materials/plain.asset", material(kMaterial, R"({"Shadr": "Unlit"})"),
       "plain.asset: fields.Shadr: Velk.Res.MaterialData has no stored field \"Shadr\""},
      {"src/resources/Materials/plain.asset", material(kMaterial, R"({"RenderQueue": "high"})"),
       "plain.asset: fields.RenderQueue: wants an integer"},
      {"src/resources/Materials/plain.asset", material(kMaterial, R"({"Floats": {"_Gloss": []}})"),
       "plain.asset: fields.Floats._Gloss: wants a number"},
      {"src/resources/Materials/plain.asset", material(kMaterial, R"({"Keywords": "FOG"})"),
       "plain.asset: fields.Keywords: wants an array"},
  };
  for (const auto& c : cases) {
    // Read before the case overwrites the file and written back at the end of the round, so that
    // just one document is wrong at a time.
    const std::string kept = UFile::ReadFileStr((_root / c.file).string());
    Write(c.file, c.text);
    try {
      // Version 1 was published with the fitting documents, and building it again with other
      // content would be refused for that reason alone. The next number lets the document check be
      // the one that stops the build.
      Build(2);
      ADD_FAILURE() << c.message << ": was accepted";
    } catch (const ContentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    Write(c.file, kept);
  }
}

}  // namespace
