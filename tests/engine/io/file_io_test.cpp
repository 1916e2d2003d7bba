/*
 * Checks whole-file reading and replacing, the mapping of names into a folder, and the choice of
 * the store folders. The file tests work in a TempFolder and count directory entries after a
 * write, because a leftover temporary file would show up as a second entry.
 */
#include "engine/io/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/error.h"
#include "engine/io/stores.h"
#include "temp_folder.h"

namespace velk {
namespace {

TEST(FileIo, MissingFilesGiveNoValueAndFoldersThrow) {
  TempFolder folder;
  EXPECT_FALSE(ReadFileBytes(folder.Path("missing.bin")).has_value());
  EXPECT_FALSE(ReadFileText(folder.Path("no/such/dir/file.txt")).has_value());
  EXPECT_THROW(ReadFileBytes(folder.Path()), IoError);
}

TEST(FileIo, ReplacingCreatesFoldersAndLeavesNoTemporaryFile) {
  TempFolder folder;
  std::string path = folder.Path("a/b/c.txt");
  WriteFileReplacing(path, std::string_view("first"));
  WriteFileReplacing(path, std::string_view("second"));
  EXPECT_EQ(ReadFileText(path), "second");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path("a/b")))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

// Fails each primitive operation of a replacing write in turn: every failure must throw, keep the
// old file whole and leave no temporary file; past the last operation the write succeeds.
TEST(FileIo, AFailedWriteAtAnyStepKeepsTheOldFile) {
  TempFolder folder;
  std::string path = folder.Path("save.dat");
  const std::string old = "the old content";
  WriteFileReplacing(path, std::string_view(old));
  std::string fresh(300 * 1024, 'x');  // several write chunks

  int failures = 0;
  // The loop has no end condition of its own: n moves the fault one operation further each round,
  // until it lies past the last one, the write goes through and the break is reached.
  for (int n = 1;; ++n) {
    FileFaults::FailNth(n);
    bool threw = false;
    try {
      WriteFileReplacing(path, std::string_view(fresh));
    } catch (const IoError&) {
      threw = true;
    }
    // Disarmed before the checks, so that a fault still pending cannot strike the read below
    // instead of the write.
    FileFaults::Reset();
    if (!threw) break;
    ++failures;
    ASSERT_EQ(ReadFileText(path), old) << "failure at operation " << n;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      ++entries;
    ASSERT_EQ(entries, 1u) << "a temporary file stayed after failure " << n;
    // Bounds the loop in case the write goes on failing however late the fault is set.
    ASSERT_LT(n, 100);
  }
  EXPECT_GE(failures, 8);  // create, five writes, flush, close, rename
  EXPECT_EQ(ReadFileText(path), fresh);
}

TEST(FileIo, ResolveInsideKeepsNamesInTheirFolder) {
  struct Case {
    const char* name;
    const char* expected;  // null: refused
  };
  // What counts is where the whole name ends up: "sub/x/../../a.txt" goes two down and two up and
  // stays inside, while "sub/../../a.txt" goes one down and two up and is refused. Names that come
  // out as the folder itself, such as "sub/..", are refused too, but "..a.txt" is an ordinary file
  // name.
  const Case cases[] = {
      {"a.txt", "/base/a.txt"},
      {"sub/a.txt", "/base/sub/a.txt"},
      {"sub\\a.txt", "/base/sub/a.txt"},
      {"./sub//a.txt", "/base/sub/a.txt"},
      {"sub/../a.txt", "/base/a.txt"},
      {"sub/x/../../a.txt", "/base/a.txt"},
      {"..", nullptr},
      {"../a.txt", nullptr},
      {"sub/../../a.txt", nullptr},
      {"..\\a.txt", nullptr},
      {"/etc/passwd", nullptr},
      {"\\share\\a", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"sub/..", nullptr},
      {"..a.txt", "/base/..a.txt"},
  };
  for (const Case& c : cases) {
    auto got = ResolveInside("/base/", c.name);
    if (c.expected) {
      EXPECT_EQ(got, std::optional<std::string>(c.expected)) << c.name;
    } else {
      EXPECT_FALSE(got.has_value()) << c.name << " gave " << got.value_or("");
    }
  }
  // The explicit length 3 keeps the zero byte in the name; built from the bare literal, the view
  // would end after "a".
  EXPECT_FALSE(ResolveInside("/base", std::string_view("a\0b", 3)).has_value());
}

TEST(Stores, ArgumentsChooseTheFolders) {
  auto folders = Stores::FromArguments({"velk-client", "--content", "pack\\", "--data", "/d/"});
  EXPECT_EQ(folders.packaged, "pack\\");
  EXPECT_EQ(folders.persistent, "/d");
  EXPECT_EQ(folders.temporary, "/d/.temp");

  TempFolder folder;
  // Both kinds of trailing separator are given here, and Configure must drop either one.
  folders.packaged = folder.Path("pack\\");
  folders.persistent = folder.Path("data/");
  folders.temporary = folder.Path("data/.temp");
  Stores::Configure(folders);
  EXPECT_EQ(Stores::PackagedFolder(), folder.Path("pack"));
  EXPECT_EQ(Stores::PersistentFolder(), folder.Path("data"));
  // Nothing in the test makes this folder, so Configure has to create it.
  EXPECT_TRUE(std::filesystem::is_directory(Stores::TemporaryFolder()));
}

}  // namespace
}  // namespace velk
