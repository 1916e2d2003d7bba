// Byte compression with gzip, zlib or LZMA ("alone" container), extraction of zip archives
// (optionally under the classic zip password) into a folder or into memory, and writing of zip
// archives. Entry names are UTF-8; an entry that would land outside the output folder is refused.
// No shared state: any thread may call, and another thread may stop an extraction through its flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Compression {
 public:
  using Bytes = std::vector<uint8_t>;
  using ByteSpan = std::span<const uint8_t>;

  enum class Algorithm : int32_t { GZIP = 0, LZMA = 1, ZLIB = 2 };

  /// Largest output that an LZMA header may announce; larger sizes are refused before anything is
  /// allocated.
  static constexpr int64_t kMaxLzmaOutput = int64_t{1} << 30;
  /// Largest dictionary the LZMA decoder may allocate.
  static constexpr uint64_t kLzmaMemoryLimit = uint64_t{256} << 20;

  /// One entry of an archive, as the extraction callbacks see it.
  struct ZipEntry {
    std::string Name;
    bool IsDirectory = false;
    int64_t Size = 0;
    int64_t CompressedSize = 0;
  };

  /// Observes an extraction.
  class UnzipCallback {
   public:
    virtual ~UnzipCallback() = default;
    /// Asked before each named entry; false skips it.
    virtual bool OnPreUnzip(const ZipEntry& entry) { return true; }
    /// Told after a file entry was written completely.
    virtual void OnPostUnzip(const ZipEntry& entry) {}
    /// Told when the extraction ends.
    virtual void OnFinished(bool result) {}
  };

  static Bytes Compress(ByteSpan buffer, Algorithm algorithm = Algorithm::GZIP);
  /// Compresses `buffer[index, index + length)`. A negative index or length is a
  /// `velk::IndexError`, a slice past the end a `velk::ArgumentError`; an unknown algorithm returns
  /// the whole buffer.
  static Bytes Compress(ByteSpan buffer, int index, int length,
                        Algorithm algorithm = Algorithm::GZIP);
  static Bytes Uncompress(ByteSpan buffer, Algorithm algorithm = Algorithm::GZIP);
  /// Decompresses a slice; damaged or truncated input throws `velk::IoError`.
  static Bytes Uncompress(ByteSpan buffer, int index, int length,
                          Algorithm algorithm = Algorithm::GZIP);

  /// Extracts the archive file; every error becomes a log line and false.
  static bool UnzipFile(const std::string& filePathName, const std::string& outputPath,
                        const std::atomic<bool>& stopNow, const std::string& password,
                        UnzipCallback* unzipCallback);
  /// Extracts an archive held in memory; damaged archives, wrong passwords and refused names throw.
  static bool UnzipFile(ByteSpan fileBytes, const std::string& outputPath,
                        const std::atomic<bool>& stopNow, const std::string& password,
                        UnzipCallback* unzipCallback);
  /// Extracts an archive read from the stream (which is read whole first).
  static bool UnzipFile(std::istream& inputStream, const std::string& outputPath,
                        const std::atomic<bool>& stopNow, const std::string& password,
                        UnzipCallback* unzipCallback);
  static bool UnzipFile(ByteSpan bytes, const std::string& outputPath, const std::string& password,
                        UnzipCallback* cb);
  /// The content of the first file entry; no value for an empty input or an archive without files.
  static std::optional<Bytes> UnzipBytes(ByteSpan inBytes, const std::string& password,
                                         UnzipCallback* cb);

  /// One file of an archive to write.
  struct ZipSource {
    std::string Name;
    Bytes Content;
  };
  /// An archive of the entries, deflated and, with a password, enciphered with the classic zip
  /// scheme (what the content server's manifest archives use). Names are stored as UTF-8.
  static Bytes ZipBytes(const std::vector<ZipSource>& entries, const std::string& password);

  /// Writes a new archive of the files, each entry named by the file's name alone. Missing files
  /// are reported on the console and skipped.
  static void ZipFile(const std::string& zipFileName, const std::vector<std::string>& filesToZip);
};
