/*
 * Checks the pack format from both ends: packs written by the packer, and packs built by hand with
 * damaged or odd headers. A pack is a four-byte length, a JSON header of that length, and then the
 * file bodies end to end in header order. Reading reports trouble as false, not as an exception.
 * Unpacking works file by file: a failure may leave earlier files new and later ones old, but no
 * file half written.
 */
#include "core/pack/file_packer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../temp_folder.h"
#include "core/crypto/crypt.h"
#include "engine/io/file_io.h"

namespace {

using core_test::TempFolder;

struct Body {
  std::string path;
  std::string content;
  std::string md5;  // empty: the right digest
};

// A pack built by hand, so that tests can give it any header.
std::string MakePack(const std::vector<Body>& bodies, const std::string& parFolder = "src",
                     int fileCount = -1) {
  // A negative fileCount means the real number of bodies; any other value goes into the header as
  // it is.
  FilePacker::CacheFile header;
  header.fileCount = fileCount < 0 ? static_cast<int>(bodies.size()) : fileCount;
  header.parFolder = parFolder;
  std::string data;
  for (const Body& body : bodies) {
    // The header holds sizes but no offsets: a body begins where the sizes before it add up to.
    // Bodies "one" and "two" give the data "onetwo" with sizes 3 and 3.
    header.elements.push_back({body.path, static_cast<int32_t>(body.content.size()),
                               body.md5.empty() ? Crypt::StringMD5(body.content) : body.md5});
    data += body.content;
  }
  const std::string json = FilePacker::WriteHeader(header);
  // The length is stored low byte first: a header of 300 bytes (0x012C) starts the pack with 2C 01
  // 00 00.
  const uint32_t n = static_cast<uint32_t>(json.size());
  std::string pack = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
  return pack + json + data;
}

TEST(FilePacker, PacksAndUnpacksAFolderTree) {
  TempFolder dir;
  dir.Write("src/a.txt", "alpha");
  dir.Write("src/empty.bin", "");
  dir.Write("src/sub/b.txt", "beta");
  dir.Write("src/sub/deeper/c.txt", "gamma");
  FilePacker::PackFiles(dir / "src", dir / "out/src.zip", true);
  ASSERT_TRUE(FilePacker::CheckFileIntegrality(dir / "out/src.zip"));

  std::vector<float> progress;
  ASSERT_TRUE(FilePacker::UnPackFiles(
      dir / "out/src.zip", dir / "flat", [&](float p) { progress.push_back(p); }, false));
  // Progress is reported once per file, as files done divided by all files, and the empty file
  // counts too.
  EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(dir.Read("flat/a.txt"), "alpha");
  EXPECT_TRUE(dir.Has("flat/empty.bin"));
  EXPECT_EQ(dir.Read("flat/sub/deeper/c.txt"), "gamma");
  // With the last argument true the files go below the folder name from the header, hence
  // "grouped/src".
  ASSERT_TRUE(FilePacker::UnPackFiles(dir / "out/src.zip", dir / "grouped", nullptr, true));
  EXPECT_EQ(dir.Read("grouped/src/sub/b.txt"), "beta");

  // The header lists a folder's own files before its sub-folders', with empty-body digests.
  const std::string pack = dir.Read("out/src.zip");
  EXPECT_NE(pack.find("\"fileCount\":4,\"parFolder\":\"src\",\"elements\":[{\"path\":\"a.txt\""),
            std::string::npos);
  EXPECT_NE(pack.find(Crypt::StringMD5("")), std::string::npos);
}

TEST(FilePacker, AnEmptyFolderPacksToAnEmptyList) {
  TempFolder dir;
  // Made directly, since writing a file would leave the folder not empty.
  std::filesystem::create_directories(dir / "none");
  FilePacker::PackFiles(dir / "none", dir / "none.pack", false);
  EXPECT_NE(dir.Read("none.pack").find("{\"fileCount\":0,\"parFolder\":\"none\",\"elements\":[]}"),
            std::string::npos);
  EXPECT_TRUE(FilePacker::CheckFileIntegrality(dir / "none.pack"));
  // A pack without files unpacks successfully and creates nothing named after its folder.
  EXPECT_TRUE(FilePacker::UnPackFiles(dir / "none.pack", dir / "t", nullptr, false));
  EXPECT_FALSE(dir.Has("t/none"));
}

TEST(FilePacker, DigestMismatchesFailTheCheck) {
  TempFolder dir;
  dir.Write("good.pack", MakePack({{"a", "one"}, {"b", "two"}}));
  EXPECT_TRUE(FilePacker::CheckFileIntegrality(dir / "good.pack"));
  std::string changed = dir.Read("good.pack");
  // Flips the lowest bit of the last body byte, turning "two" into "twn". All sizes still fit, so
  // only the digest can show the change.
  changed.back() ^= 1;
  dir.Write("changed.pack", changed);
  EXPECT_FALSE(FilePacker::CheckFileIntegrality(dir / "changed.pack"));
  // The same digest in capitals is refused: the comparison is case-sensitive.
  std::string upper = Crypt::StringMD5("one");
  for (char& c : upper)
    c = static_cast<char>(std::toupper(c));
  dir.Write("upper.pack", MakePack({{"a", "one", upper}}));
  EXPECT_FALSE(FilePacker::CheckFileIntegrality(dir / "upper.pack"));
  EXPECT_FALSE(FilePacker::CheckFileIntegrality(dir / "missing.pack"));
}

TEST(FilePacker, EveryTruncationFailsAndKeepsOldFiles) {
  TempFolder dir;
  const std::string pack = MakePack({{"a.txt", "first body"}, {"sub/b.txt", "second body"}});
  // Tries every shorter length, so the cut falls in the length field, the header and both bodies
  // in turn.
  for (size_t cut = 0; cut < pack.size(); ++cut) {
    SCOPED_TRACE(cut);
    dir.Write("cut.pack", pack.substr(0, cut));
    // Both targets are reset for each cut, because a cut in the second body lets the first file be
    // replaced.
    dir.Write("t/a.txt", "old a");
    dir.Write("t/sub/b.txt", "old b");
    EXPECT_FALSE(FilePacker::CheckFileIntegrality(dir / "cut.pack"));
    EXPECT_FALSE(FilePacker::UnPackFiles(dir / "cut.pack", dir / "t", nullptr, false));
    EXPECT_FALSE(FilePacker::UnpackSingleFile(dir / "cut.pack", dir / "t", "b.txt", false));
    const std::string a = dir.Read("t/a.txt");
    EXPECT_TRUE(a == "old a" || a == "first body") << a;
    // The second body is last in the pack and always lacks at least one byte, so its old file must
    // survive every cut.
    EXPECT_EQ(dir.Read("t/sub/b.txt"), "old b");
    EXPECT_EQ(dir.CountIn("t"), 2u);
  }
}

TEST(FilePacker, AFailedWriteAtAnyStepLeavesEveryFileWholeOldOrNew) {
  TempFolder dir;
  const std::vector<Body> bodies = {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"c.txt", ""}};
  dir.Write("p.pack", MakePack(bodies));
  int failures = 0;
  bool succeeded = false;
  // Fails the nth file operation of a full unpack, with n rising until a run gets through.
  for (int n = 1; n < 100 && !succeeded; ++n) {
    SCOPED_TRACE(n);
    dir.Write("t/a.txt", "old a");
    dir.Write("t/sub/b.txt", "old b");
    dir.Write("t/c.txt", "old c");
    velk::FileFaults::FailNth(n);
    succeeded = FilePacker::UnPackFiles(dir / "p.pack", dir / "t", nullptr, false);
    velk::FileFaults::Reset();
    if (!succeeded) ++failures;
    for (const char* name : {"a", "sub/b", "c"}) {
      const std::string content = dir.Read("t/" + std::string(name) + ".txt");
      // The file name without its folder: "sub/b" gives "b". For "a" rfind returns npos, and npos
      // + 1 wraps to 0, so the whole name is kept.
      const std::string base = std::string(name).substr(std::string(name).rfind('/') + 1);
      // Either text is fine after a failure, a mixture is not. The new c.txt is empty, so for that
      // file an empty read is the new content.
      EXPECT_TRUE(content == "old " + base || content == (base == "c" ? "" : "new " + base))
          << name << ": " << content;
    }
    // The counts would show a temporary file left beside the targets.
    EXPECT_EQ(dir.CountIn("t"), 3u);
    EXPECT_EQ(dir.CountIn("t/sub"), 1u);
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(failures, 5);
  EXPECT_EQ(dir.Read("t/a.txt"), "new a");
}

TEST(FilePacker, MalformedHeadersAreRejected) {
  TempFolder dir;
  // The strings are built with explicit lengths because the length field contains zero bytes, at
  // which a plain literal would end.
  const std::string cases[] = {
      std::string("\xff\xff\xff\xff{}", 6),       // negative length
      std::string("\x00\x00\x00\x7f{}", 6),       // longer than the file
      std::string("\x04\x00\x00\x00[12]", 8),     // not an object
      std::string("\x05\x00\x00\x00{\"a\":", 9),  // malformed JSON
      MakePack({{"a", "x"}}).replace(4, 13, "{\"fileCount\":\"1\""),
  };
  for (const std::string& pack : cases) {
    dir.Write("bad.pack", pack);
    EXPECT_FALSE(FilePacker::CheckFileIntegrality(dir / "bad.pack"));
    EXPECT_FALSE(FilePacker::UnPackFiles(dir / "bad.pack", dir / "t", nullptr, false));
  }
  // Well-formed JSON whose only element claims a size of -5, so the size itself has to be checked
  // and not just the syntax.
  const std::string negative =
      "{\"fileCount\":1,\"parFolder\":\"p\",\"elements\":[{\"path\":\"a\",\"size\":-5,\"md5\":\"\"}"
      "]}";
  const uint32_t n = static_cast<uint32_t>(negative.size());
  dir.Write("neg.pack",
            std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + negative);
  EXPECT_FALSE(FilePacker::UnPackFiles(dir / "neg.pack", dir / "t", nullptr, false));
}

TEST(FilePacker, NamesThatLeaveTheTargetAreRefused) {
  TempFolder dir;
  // "../tx/sib.txt" is the subtle one: the sibling folder "tx" begins with the target's name "t",
  // so comparing the paths as plain text prefixes would take it for a place inside the target.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"../evil.txt", false}, {"../tx/sib.txt", false}, {"/abs.txt", false}, {"", false}};
  for (const auto& [path, group] : cases) {
    SCOPED_TRACE(path);
    dir.Write("bad.pack", MakePack({{"ok.txt", "fine"}, {path, "evil"}}));
    EXPECT_FALSE(FilePacker::UnPackFiles(dir / "bad.pack", dir / "t", nullptr, group));
    EXPECT_TRUE(dir.Has("t/ok.txt"));  // written before the refused one
  }
  // Here the element is harmless, but the folder name in the header climbs out of the target. It
  // comes into play only when grouping is on.
  dir.Write("up.pack", MakePack({{"x.txt", "x"}}, "../up"));
  EXPECT_FALSE(FilePacker::UnPackFiles(dir / "up.pack", dir / "t", nullptr, true));
  // Nothing may appear beside the target folder, whatever the return values were.
  EXPECT_FALSE(dir.Has("up"));
  EXPECT_FALSE(dir.Has("evil.txt"));
  EXPECT_FALSE(dir.Has("tx"));
}

TEST(FilePacker, UnpackingOneFileSkipsTheOthers) {
  TempFolder dir;
  dir.Write("p.pack", MakePack({{"a.txt", "aaa"}, {"b.txt", "bbb"}, {"dir/c.txt", "ccc"}}));
  dir.Write("t/dir/c.txt", "old");
  // The file is matched by its bare name, yet it is written to its own place below the target,
  // "dir/c.txt".
  EXPECT_TRUE(FilePacker::UnpackSingleFile(dir / "p.pack", dir / "t", "c.txt", false));
  EXPECT_EQ(dir.Read("t/dir/c.txt"), "ccc");
  EXPECT_FALSE(dir.Has("t/a.txt"));
  // A name that matches nothing is still a success; only an unreadable pack, as below, gives
  // false.
  EXPECT_TRUE(FilePacker::UnpackSingleFile(dir / "p.pack", dir / "t", "nothing", false));
  EXPECT_EQ(dir.CountIn("t"), 1u);
  EXPECT_FALSE(FilePacker::UnpackSingleFile(dir / "nopack", dir / "t", "c.txt", false));
}

}  // namespace
