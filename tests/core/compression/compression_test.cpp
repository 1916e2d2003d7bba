/*
 * Exercises the compression helpers through round trips, fixed fixtures and deliberately damaged
 * data, then through zip archives read and written on disk and in memory. Stream tests pass bytes
 * through Compress and Uncompress, while archive tests unpack into a TempFolder and read the
 * results back. A Recorder passed as the callback notes what UnzipFile and UnzipBytes report, so
 * both the files and the notifications can be checked. The failure tests pin down which form
 * throws and which returns false or an empty optional, a difference callers depend on. The last
 * test hands an archive to external programs when they are installed.
 */
#include "core/compression/compression.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../temp_folder.h"
#include "engine/base/error.h"
#include "engine/base/log.h"

namespace {

using Bytes = Compression::Bytes;
using Algorithm = Compression::Algorithm;
using core_test::TempFolder;

// Binary mode keeps the archive bytes unchanged. A file that can't be opened yields an empty
// vector rather than an error, so a wrong data path shows up only in the assertions of the calling
// test.
Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(VELK_CORE_TEST_DATA) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Keeps every notification in arrival order. Returning false from OnPreUnzip vetoes the entry
// named by skip, and finished is a list rather than a flag so that repeated OnFinished calls
// become visible.
struct Recorder : Compression::UnzipCallback {
  bool OnPreUnzip(const Compression::ZipEntry& entry) override {
    seen.push_back(entry.Name);
    return entry.Name != skip;
  }
  void OnPostUnzip(const Compression::ZipEntry& entry) override { written.push_back(entry.Name); }
  void OnFinished(bool result) override { finished.push_back(result); }
  std::string skip;
  std::vector<std::string> seen, written;
  std::vector<bool> finished;
};

TEST(Compression, EveryAlgorithmRoundTrips) {
  Bytes big(100000);
  // A repeatable pattern with a period of 251 bytes: i = 1 gives 7919 % 251 = 138 and i = 2 gives
  // 25. Being deterministic, a failure can be reproduced.
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<uint8_t>((i * 7919) % 251);
  for (const Bytes& input : {Bytes{}, ToBytes("a"), big}) {
    for (Algorithm algorithm : {Algorithm::GZIP, Algorithm::LZMA, Algorithm::ZLIB}) {
      const Bytes packed = Compression::Compress(input, algorithm);
      EXPECT_EQ(Compression::Uncompress(packed, algorithm), input)
          << static_cast<int>(algorithm) << " size " << input.size();
    }
  }
  const Bytes lzma = Compression::Compress(ToBytes("hello"), Algorithm::LZMA);
  ASSERT_GE(lzma.size(), 13u);
  // The LZMA header holds one properties byte, four dictionary bytes and then the unpacked size as
  // eight little-endian bytes, so the five letters of "hello" appear as 5 at offset 5.
  EXPECT_EQ(Bytes(lzma.begin() + 5, lzma.begin() + 13), (Bytes{5, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes zlib = Compression::Compress(ToBytes("hello"), Algorithm::ZLIB);
  EXPECT_EQ(zlib[0], 0x78);  // a zlib header, not a gzip one
  // With no algorithm given, the output must carry the gzip magic bytes, which fixes GZIP as the
  // default.
  const Bytes gzip = Compression::Compress(ToBytes("hello"));
  EXPECT_EQ(gzip[0], 0x1f);
  EXPECT_EQ(gzip[1], 0x8b);
}

TEST(Compression, ReadsWhatOtherProgramsWrote) {
  EXPECT_EQ(Compression::Uncompress(Fixture("hello.gz")), ToBytes("gzip me please\n"));
  EXPECT_EQ(Compression::Uncompress(Fixture("hello.lzma"), Algorithm::LZMA),
            ToBytes("lzma alone container\n"));
}

TEST(Compression, SlicesAndUnknownAlgorithms) {
  const Bytes buffer = ToBytes("0123456789");
  // The two numbers are offset and length: starting at 2 and taking 3 bytes of "0123456789" packs
  // "234".
  EXPECT_EQ(Compression::Uncompress(Compression::Compress(buffer, 2, 3, Algorithm::ZLIB),
                                    Algorithm::ZLIB),
            ToBytes("234"));
  // An algorithm value outside the enum returns the whole input unchanged. The slice is ignored
  // too, so all ten bytes come back and not just "234".
  EXPECT_EQ(Compression::Compress(buffer, 2, 3, static_cast<Algorithm>(7)), buffer);
  try {
    // Offset 2 plus length 10 reaches 12, past the 8 bytes available. This raises ArgumentError,
    // whereas negative numbers below raise IndexError.
    Compression::Compress(Bytes(8), 2, 10);
    FAIL();
  } catch (const velk::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Argument_InvalidOffLen");
  }
  try {
    Compression::Compress(buffer, -1, -1);
    FAIL();
  } catch (const velk::IndexError& error) {
    EXPECT_STREQ(error.what(), "index: ArgumentOutOfRange_NeedNonNegNum");
  }
  EXPECT_THROW(Compression::Uncompress(buffer, 0, -1), velk::IndexError);
}

TEST(Compression, DamagedAndTruncatedInputIsRejected) {
  Bytes text(5000);
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<uint8_t>((i * i * 31) % 253);
  for (Algorithm algorithm : {Algorithm::GZIP, Algorithm::LZMA, Algorithm::ZLIB}) {
    SCOPED_TRACE(static_cast<int>(algorithm));
    const Bytes packed = Compression::Compress(text, algorithm);
    // Each cut loses part of the payload (for gzip and zlib, the last cut loses the checksum).
    const size_t last = algorithm == Algorithm::LZMA ? packed.size() * 3 / 4 : packed.size() - 1;
    // The cuts hit different stages: no input at all, a partial header, and the payload. An LZMA
    // header takes 13 bytes, so a cut at 12 leaves it one byte short.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{12}, packed.size() / 2, last}) {
      const Bytes shorter(packed.begin(), packed.begin() + static_cast<long>(cut));
      EXPECT_THROW(Compression::Uncompress(shorter, algorithm), velk::IoError) << "cut " << cut;
    }
  }
  // Sizes in an LZMA header are checked before anything is allocated.
  Bytes huge = Compression::Compress(ToBytes("x"), Algorithm::LZMA);
  // Fills the size field at offsets 5 to 12. With 0x7f in the top byte it reads
  // 0x7fffffffffffffff, the largest positive signed 64-bit number, so a mere sign check would not
  // catch it.
  for (int i = 0; i < 8; ++i)
    huge[5 + i] = i == 7 ? 0x7f : 0xff;
  EXPECT_THROW(Compression::Uncompress(huge, Algorithm::LZMA), velk::IoError);
  Bytes longer = Compression::Compress(ToBytes("xyz"), Algorithm::LZMA);
  longer[5] = 200;  // announces more than the stream holds
  EXPECT_THROW(Compression::Uncompress(longer, Algorithm::LZMA), velk::IoError);
  Bytes dictionary = Compression::Compress(ToBytes("xyz"), Algorithm::LZMA);
  dictionary[4] = 0xff;  // a 4 GiB dictionary
  EXPECT_THROW(Compression::Uncompress(dictionary, Algorithm::LZMA), velk::IoError);
  Bytes flipped = Compression::Compress(text, Algorithm::ZLIB);
  // XOR with a nonzero value is certain to change the byte. Even if the altered stream still
  // decodes, the zlib checksum at the end no longer fits.
  flipped[flipped.size() / 2] ^= 0x55;
  EXPECT_THROW(Compression::Uncompress(flipped, Algorithm::ZLIB), velk::IoError);
}

TEST(Compression, ExtractsAPasswordArchiveWithUtf8Names) {
  TempFolder dir;
  Recorder recorder;
  recorder.skip = "docs/big.txt";
  const std::atomic<bool> stop{false};
  const Bytes zip = Fixture("password.zip");
  ASSERT_TRUE(Compression::UnzipFile(zip, dir / "out", stop, "s3cret", &recorder));
  EXPECT_EQ(dir.Read("out/docs/readme.txt"), "hello zip\n");
  // The literal is split because a hex escape swallows all hex digits after it; unsplit, the "e"
  // of "es" would become part of \xa9.
  EXPECT_EQ(dir.Read("out/donn\xc3\xa9"
                     "es/\xc3\xa9.txt"),
            "accent\n");
  EXPECT_FALSE(dir.Has("out/docs/big.txt"));
  // OnPostUnzip must fire only for entries actually written, so the vetoed docs/big.txt is missing
  // here.
  EXPECT_EQ(recorder.written, (std::vector<std::string>{"docs/readme.txt",
                                                        "donn\xc3\xa9"
                                                        "es/\xc3\xa9.txt"}));
  EXPECT_EQ(recorder.finished, std::vector<bool>{true});

  // A wrong password makes the in-memory form throw, while the path form below logs an error,
  // returns false and reports OnFinished(false). The capture has to exist before that second call
  // to see its log line.
  EXPECT_THROW(Compression::UnzipFile(zip, dir / "bad", stop, "wrong", nullptr), velk::IoError);
  velk::LogCapture capture;
  Recorder fromFile;
  EXPECT_FALSE(Compression::UnzipFile(std::string(VELK_CORE_TEST_DATA) + "/password.zip", dir / "f",
                                      stop, "wrong", &fromFile));
  EXPECT_TRUE(capture.Contains("[ZipUtility.UnzipFile]: ", velk::LogLevel::Error));
  EXPECT_EQ(fromFile.finished, std::vector<bool>{false});

  std::istringstream stream(std::string(zip.begin(), zip.end()));
  EXPECT_TRUE(Compression::UnzipFile(stream, dir / "s", stop, "s3cret", nullptr));
  // Without a callback nothing is vetoed, so the entry skipped earlier is extracted this time.
  EXPECT_EQ(dir.Read("s/docs/big.txt"), std::string(5000, 'x'));
}

TEST(Compression, NamesThatLeaveTheOutputFolderAreRefused) {
  TempFolder dir;
  const std::atomic<bool> stop{false};
  for (const char* name : {"escape.zip", "sibling.zip"}) {
    SCOPED_TRACE(name);
    try {
      Compression::UnzipFile(Fixture(name), dir / "out", stop, "", nullptr);
      FAIL();
    } catch (const velk::IoError& error) {
      // Only the start of the message is compared, which leaves the text after it free to vary.
      EXPECT_TRUE(std::string(error.what()).starts_with("unzip file path invalid "));
    }
  }
  EXPECT_FALSE(dir.Has("evil.txt"));
  // "outx" begins with the same letters as the output folder "out", so a path check that compares
  // bare prefixes without a separator would let it through.
  EXPECT_FALSE(dir.Has("outx"));
}

TEST(Compression, StopFlagAndEmptyInputs) {
  TempFolder dir;
  // The flag is already set before the call, so the extraction is cancelled rather than failed:
  // the result is false and no exception is thrown.
  const std::atomic<bool> stop{true};
  Recorder recorder;
  EXPECT_FALSE(Compression::UnzipFile(Fixture("dirfirst.zip"), dir / "out", stop, "", &recorder));
  EXPECT_EQ(recorder.finished,
            (std::vector<bool>{false, false}));  // the in-memory form tells twice
  EXPECT_FALSE(dir.Has("out/second.txt"));
  Recorder empty;
  EXPECT_FALSE(Compression::UnzipFile(Bytes{}, dir / "out", "", &empty));
  EXPECT_FALSE(Compression::UnzipBytes(Bytes{}, "", &empty).has_value());
  // One false comes from UnzipFile and one from UnzipBytes. Empty input is an ordinary negative
  // result, unlike nonempty bytes that are no archive, which throw.
  EXPECT_EQ(empty.finished, (std::vector<bool>{false, false}));
}

TEST(Compression, UnzipBytesTakesTheFirstFile) {
  const std::optional<Bytes> first = Compression::UnzipBytes(Fixture("dirfirst.zip"), "", nullptr);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, ToBytes("first file"));
  // An archive without a single file gives an empty optional, not an empty byte vector, so callers
  // can tell it from a file of length zero.
  EXPECT_FALSE(Compression::UnzipBytes(Fixture("onlydirs.zip"), "", nullptr).has_value());
  const std::optional<Bytes> secret =
      Compression::UnzipBytes(Fixture("password.zip"), "s3cret", nullptr);
  ASSERT_TRUE(secret.has_value());
  EXPECT_EQ(*secret, ToBytes("hello zip\n"));
  EXPECT_THROW(Compression::UnzipBytes(ToBytes("not a zip archive at all"), "", nullptr),
               velk::IoError);
}

TEST(Compression, WrittenArchivesReadBack) {
  TempFolder dir;
  dir.Write("in/a.txt", "alpha");
  dir.Write("in/sub/b.txt", "beta");
  // A missing input is passed over without failing the rest. Entries keep only the file name, so
  // in/sub/b.txt comes back as x/b.txt.
  Compression::ZipFile(dir / "out/pack.zip",
                       {dir / "in/a.txt", dir / "in/missing.txt", dir / "in/sub/b.txt"});
  const std::atomic<bool> stop{false};
  std::ifstream in(dir / "out/pack.zip", std::ios::binary);
  const Bytes zip(std::istreambuf_iterator<char>(in), {});
  ASSERT_TRUE(Compression::UnzipFile(zip, dir / "x", stop, "", nullptr));
  EXPECT_EQ(dir.Read("x/a.txt"), "alpha");
  EXPECT_EQ(dir.Read("x/b.txt"), "beta");
}

}  // namespace

/// The program's path on PATH, or empty.
static std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // getenv returns null when PATH is unset, and a stream can't be built from a null pointer.
  std::stringstream dirs(path ? path : "");
  // Directories are tried in PATH order and the first executable match wins: "/usr/bin:/bin" tries
  // /usr/bin/unzip before /bin/unzip.
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

TEST(Compression, PasswordArchivesOpenInOtherPrograms) {
  TempFolder dir;
  Bytes big(70000);
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<uint8_t>((i * 31) % 253);
  const Bytes zip = Compression::ZipBytes(
      {{"PatchManifest.json", ToBytes("{\"ResourceVersion\":3}")}, {"dir/big.bin", big}},
      "dev-pass");
  const std::optional<Bytes> first = Compression::UnzipBytes(zip, "dev-pass", nullptr);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, ToBytes("{\"ResourceVersion\":3}"));
  // The classic scheme checks a password by one byte, so one wrong password in 256 passes that
  // check and is caught only as damaged data; either way nothing is read.
  try {
    velk::LogCapture logs;
    EXPECT_FALSE(Compression::UnzipBytes(zip, "wrong-pw", nullptr).has_value());
  } catch (const std::exception&) {
  }
  const Bytes plain = Compression::ZipBytes({{"a.txt", ToBytes("open")}}, "");
  EXPECT_EQ(Compression::UnzipBytes(plain, "", nullptr), ToBytes("open"));

  {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before another program opens it.
    std::ofstream(dir / "pw.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  }
  bool checked = false;
  struct Tool {
    std::string program;
    std::vector<std::string> args;
  };
  // The programs create only the last folder of their output path.
  dir.Write("out/.keep", "");
  const std::string out = dir / "out";
  const Tool tools[] = {
      {"unzip", {"-q", "-P", "dev-pass", "-d", out + "/unzip", dir / "pw.zip"}},
      {"7z", {"x", "-y", "-pdev-pass", "-o" + out + "/7z", dir / "pw.zip"}},
  };
  for (const Tool& tool : tools) {
    const std::string program = FindProgram(tool.program);
    if (program.empty()) {
      std::fprintf(stderr, "skipped: %s is not installed\n", tool.program.c_str());
      continue;
    }
    std::string command = program;
    // Quoting keeps a path with spaces together as one shell argument.
    for (const std::string& arg : tool.args)
      command += " '" + arg + "'";
    command += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string folder = tool.program == "unzip" ? "out/unzip" : "out/7z";
    EXPECT_EQ(dir.Read(folder + "/PatchManifest.json"), "{\"ResourceVersion\":3}");
    const std::string read = dir.Read(folder + "/dir/big.bin");
    EXPECT_EQ(Bytes(read.begin(), read.end()), big);
    // Set only after a tool has really unpacked the archive, so the test counts as skipped when
    // none was found but runs fully with just one.
    checked = true;
  }
  if (!checked) GTEST_SKIP() << "neither unzip nor 7z is installed";
}
