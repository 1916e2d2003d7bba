/*
 * Checks the file helper against real files in a temporary folder: address hashing, reading,
 * writing, copying, folder work and uploads. Three outcomes are kept apart throughout: an empty
 * result for a missing file, a silent no-op, and an IoError. One test makes the nth file operation
 * fail, for rising n, to show that an interrupted write leaves the old file as it was. The upload
 * test needs a Loom on the current thread and pumps it by hand until the callback has run.
 */
#include "core/io/u_file.h"

#include <gtest/gtest.h>

#include <thread>

#include "../temp_folder.h"
#include "core/crypto/crypt.h"
#include "core/threading/loom.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/io/file_io.h"

namespace {

using core_test::TempFolder;

// The hash covers the whole path without its extension, and the folder and extension are then put
// back around it. So "abc" and "abc.txt" share 1099313834, while "ui/abc.txt" hashes "ui/abc" and
// becomes "ui/1689670243.txt".
TEST(UFile, StorageAddressesUseTheStableHash) {
  struct Case {
    const char* path;
    const char* address;
  };
  const Case cases[] = {
      {"abc.txt", "1099313834.txt"}, {"ui/abc.txt", "ui/1689670243.txt"},
      {"abc", "1099313834"},         {"/x.txt", "/x"},
      {"ui/abc", "ui/1689670243"},
  };
  for (const Case& c : cases) {
    // The expected value is worked out here, not read from the table: the slash is part of the
    // hashed text "/x" but does not appear in the address.
    if (std::string(c.path) == "/x.txt") {
      // The only slash is the first character: no folder part.
      EXPECT_EQ(UFile::AssetName2AddressPath(c.path),
                std::to_string(UFile::StableStringHash("/x")) + ".txt");
      continue;
    }
    EXPECT_EQ(UFile::AssetName2AddressPath(c.path), c.address) << c.path;
  }
  // Fixed values pin the hash itself, since every address above is built from it.
  EXPECT_EQ(UFile::StableStringHash(""), 371857150);
  EXPECT_EQ(UFile::StableStringHash("a"), 372029373);
  EXPECT_EQ(UFile::GetRegularPath("a\\b/c"), "a/b/c");
  // Everything before the Assets folder is cut off, and backslashes become slashes.
  EXPECT_EQ(UFile::AbsolutePathToAssetPath("C:\\p\\Assets\\x.png"), "Assets/x.png");
}

TEST(UFile, MissingFilesAreResultsNotErrors) {
  TempFolder dir;
  const std::string missing = dir / "none.txt";
  EXPECT_FALSE(UFile::Exist(missing));
  EXPECT_EQ(UFile::ReadFileStr(missing), "");
  EXPECT_FALSE(UFile::ReadFile(missing).has_value());
  EXPECT_FALSE(UFile::ReadAllFileLine(missing).has_value());
  EXPECT_EQ(UFile::GetFileSize(missing), 0);
  EXPECT_EQ(UFile::FileMD5(missing), "");
  // These three calls have no expectation of their own: on a missing path they must do nothing,
  // and an exception would fail the test.
  UFile::DeleteFile(missing);
  UFile::ReFileName(missing, dir / "other.txt");
  UFile::DeleteDirectory(dir / "nofolder");
  // Copying and moving do need their source, so here a missing file is an error.
  EXPECT_THROW(UFile::CopyFile(missing, dir / "x", true), velk::IoError);
  EXPECT_THROW(UFile::MoveFile(missing, dir / "x"), velk::IoError);
}

TEST(UFile, WritesReadsCopiesAndMoves) {
  TempFolder dir;
  // CreateFile makes the missing folders on the way; WriteAllText, further down, throws when the
  // folder is not there.
  UFile::CreateFile(dir / "deep/er/a.txt", std::string("line1\r\nline2\n"));
  EXPECT_EQ(dir.Read("deep/er/a.txt"), "line1\r\nline2\n");
  // Both "\r\n" and "\n" end a line, and the final line break adds no empty third line.
  EXPECT_EQ(*UFile::ReadAllFileLine(dir / "deep/er/a.txt"),
            (std::vector<std::string>{"line1", "line2"}));
  // 7 bytes for "line1\r\n" and 6 for "line2\n": the line breaks are stored unconverted.
  EXPECT_EQ(UFile::GetFileSize(dir / "deep/er/a.txt"), 13);
  EXPECT_EQ(UFile::FileMD5(dir / "deep/er/a.txt"), Crypt::StringMD5("line1\r\nline2\n"));
  EXPECT_THROW(UFile::WriteAllText(dir / "nofolder/b.txt", "x"), velk::IoError);
  UFile::WriteAllText(dir / "b.txt", "bee");

  dir.Write("dest.txt", "keep me");
  try {
    UFile::CopyFile(dir / "b.txt", dir / "dest.txt", false, 0);
    // Reached only if the copy went through although the target exists and overwriting is off.
    FAIL();
  } catch (const velk::IoError& error) {
    EXPECT_EQ(std::string(error.what()), "file exist at " + (dir / "dest.txt"));
  }
  EXPECT_EQ(dir.Read("dest.txt"), "keep me");
  EXPECT_THROW(UFile::CopyFile(dir / "b.txt", dir / "dest.txt", false), velk::IoError);
  UFile::CopyFile(dir / "b.txt", dir / "dest.txt", true, 0);
  EXPECT_EQ(dir.Read("dest.txt"), "bee");
  // The folder "sub" does not exist yet; copying creates it, as the move below does for "moved".
  UFile::CopyFile(dir / "b.txt", dir / "sub/copy.txt", false);
  EXPECT_EQ(dir.Read("sub/copy.txt"), "bee");

  UFile::MoveFile(dir / "sub/copy.txt", dir / "moved/here.txt");
  EXPECT_FALSE(dir.Has("sub/copy.txt"));
  EXPECT_EQ(dir.Read("moved/here.txt"), "bee");
  UFile::ReFileName(dir / "moved/here.txt", dir / "dest.txt");
  EXPECT_EQ(dir.Read("dest.txt"), "bee");
}

TEST(UFile, AFailedWriteAtAnyStepKeepsTheOldFile) {
  TempFolder dir;
  using Write = std::function<void()>;
  // Each writer is a closure on the same target f.txt, so one loop can put all four through the
  // same failures.
  const std::pair<const char*, Write> writes[] = {
      {"CreateFile", [&] { UFile::CreateFile(dir / "f.txt", std::string("new content")); }},
      {"WriteAllText", [&] { UFile::WriteAllText(dir / "f.txt", "new content"); }},
      {"WriteAllBytes",
       [&] {
         UFile::WriteAllBytes(dir / "f.txt", UFile::Bytes{'n', 'e', 'w'});
       }},
      {"CopyFile", [&] { UFile::CopyFile(dir / "src.txt", dir / "f.txt", true); }},
  };
  // Stays in the folder for every writer, so together with f.txt the expected file count is 2, and
  // a third file would be a leftover.
  dir.Write("src.txt", "new content");
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    bool succeeded = false;
    int failures = 0;
    // Run n fails at its nth file operation, so n moves through the write step by step. The first
    // n past the last step lets the write succeed and ends the loop; the bound of 50 stops a
    // writer that never gets there.
    for (int n = 1; n < 50 && !succeeded; ++n) {
      // Restored for every run, so that the check after a failure cannot pass or fail because of
      // an earlier run.
      dir.Write("f.txt", "old content");
      velk::FileFaults::FailNth(n);
      try {
        write();
        succeeded = true;
      } catch (const velk::IoError&) {
        ++failures;
        EXPECT_EQ(dir.Read("f.txt"), "old content") << "failure at step " << n;
        EXPECT_EQ(dir.CountIn(), 2u) << "a temporary file was left at step " << n;
      }
      velk::FileFaults::Reset();
    }
    EXPECT_TRUE(succeeded);
    // Guards the test itself: if the faults never reached the writer, the first run would succeed
    // and nothing would have been checked.
    EXPECT_GT(failures, 2);
    // Compared with the old text because the new one differs: WriteAllBytes writes "new", the
    // others "new content".
    EXPECT_NE(dir.Read("f.txt"), "old content");
  }
}

// The steps share one tree and build on each other, so their order matters: "copy" is made,
// thinned out, replaced and cleared in turn.
TEST(UFile, FolderOperations) {
  TempFolder dir;
  dir.Write("root/a.txt", "a");
  dir.Write("root/b.log", "b");
  dir.Write("root/Keep/k.txt", "k");
  dir.Write("root/drop/d.txt", "d");
  dir.Write("root/drop/.svn/s.txt", "s");

  std::set<std::string> set;
  UFile::GetAllSubFiles(dir / "root", set);
  // Five files were written, but this overload leaves out the one below .svn; the sized overload
  // that follows lists all five.
  EXPECT_EQ(set.size(), 4u);
  EXPECT_FALSE(set.contains(dir / "root/drop/.svn/s.txt"));
  UFile::SizedFiles sized;
  UFile::GetAllSubFiles(dir / "root", sized);
  ASSERT_EQ(sized.size(), 5u);
  // A folder's own files come before those of its sub-folders. The second member of a pair is the
  // size in bytes.
  EXPECT_EQ(sized[0].first, dir / "root/a.txt");
  EXPECT_EQ(sized[1].first, dir / "root/b.log");
  EXPECT_EQ(sized[0].second, 1);

  UFile::CopyDirectory(dir / "root", dir / "copy");
  EXPECT_EQ(dir.Read("copy/drop/d.txt"), "d");

  // With TopDirectoryOnly the pattern reaches copy/a.txt but not copy/drop/d.txt, which the
  // AllDirectories call then removes. Folders stay.
  UFile::DeleteDirctory(dir / "copy", "*.txt", SearchOption::TopDirectoryOnly);
  EXPECT_FALSE(dir.Has("copy/a.txt"));
  EXPECT_TRUE(dir.Has("copy/b.log"));
  EXPECT_TRUE(dir.Has("copy/drop/d.txt"));
  UFile::DeleteDirctory(dir / "copy", "?.txt", SearchOption::AllDirectories);
  EXPECT_FALSE(dir.Has("copy/drop/d.txt"));
  EXPECT_TRUE(dir.Has("copy/drop"));

  // The second argument names what to spare, and case does not matter: "keep" saves the folder
  // "Keep" with its contents.
  UFile::DeleteDirectory(dir / "root", "keep");
  EXPECT_TRUE(dir.Has("root/Keep/k.txt"));
  EXPECT_FALSE(dir.Has("root/drop"));
  EXPECT_FALSE(dir.Has("root/a.txt"));

  dir.Write("moving/x.txt", "x");
  // The target already exists and is replaced, not merged, so its b.log is gone afterwards.
  UFile::reNameDirectory(dir / "moving", dir / "copy");
  EXPECT_EQ(dir.Read("copy/x.txt"), "x");
  EXPECT_FALSE(dir.Has("copy/b.log"));

  velk::LogCapture capture;
  UFile::ClearFolder(dir / "copy");
  // The call logs the folder at Error level even though the clearing succeeds.
  EXPECT_TRUE(capture.Contains("ClearFolder:" + (dir / "copy"), velk::LogLevel::Error));
  EXPECT_EQ(dir.CountIn("copy"), 0u);
}

TEST(UFile, MultipartBodyFollowsTheFormLayout) {
  // The first section has no file name and so gets no filename attribute; the second has one. Each
  // body is followed by a line break and the next boundary, and the last boundary ends in two more
  // dashes.
  const UFile::FormSection sections[] = {
      {"uid", "", std::nullopt, {'4', '2'}},
      {"file", "log.txt", std::nullopt, {'a', 'b'}},
  };
  const UFile::Bytes body = UFile::BuildMultipartBody(sections, "BOUND");
  EXPECT_EQ(std::string(body.begin(), body.end()),
            "--BOUND\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n42"
            "\r\n--BOUND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.txt\""
            "\r\n\r\nab\r\n--BOUND--\r\n");
  // Without sections there is no closing boundary either, just no bytes.
  EXPECT_TRUE(UFile::BuildMultipartBody({}, "BOUND").empty());
}

TEST(UFile, AnUploadThatCannotConnectReportsFailure) {
  TempFolder folder;
  const std::string file = folder / "log.txt";
  folder.Write("log.txt", "log");
  velk::LogCapture log;
  Loom::Initialize();
  // Optional, so that a callback that never ran differs from one that reported false.
  std::optional<bool> result;
  // Port 1 on loopback: nothing listens, so the connect is refused at once.
  UFile::UploadFile(file, "log.txt", "http://127.0.0.1:1/upload", {{"uid", "42"}},
                    velk::Delegate<void(bool)>::Closure(nullptr, [&](bool ok) { result = ok; }));
  // The callback is delivered while the Loom is updated, so the test plays the frame loop. With a
  // sleep of at least 1 ms per frame it waits five seconds or more before giving up.
  for (int frame = 0; frame < 5000 && !result; ++frame) {
    Loom::Current()->Update(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Loom::DestroyCurrent();
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_TRUE(log.Contains("Upload failed: ", velk::LogLevel::Error));
}

}  // namespace
