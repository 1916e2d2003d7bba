/*
 * Packs and unpacks byte buffers with zlib and liblzma, and handles zip archives through libzip
 * or, when building one in memory, by hand. The buffer calls cut out the requested slice and pass
 * it to a codec helper that returns a new buffer. The unzip overloads that write to disk come down
 * to ExtractArchive, which walks the entries in order, consults the callback, polls the stop flag
 * and reports the end through Finish. Decoder streams, archives and open entries sit in unique_ptr
 * guards, so a throw releases them. A damaged archive throws, while damaged data inside an entry
 * is logged and answered with a failure result.
 */
#include "core/compression/compression.h"

#include <lzma.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>

#include "core/io/replacing_file.h"
#include "core/logging/logger.h"
#include "engine/base/error.h"
#include "engine/io/file_io.h"

namespace fs = std::filesystem;

namespace {

using Bytes = Compression::Bytes;
using ByteSpan = Compression::ByteSpan;
using ZipEntry = Compression::ZipEntry;

constexpr size_t kInflateChunk = 4096;
constexpr size_t kExtractChunk = 1024;
// One properties byte, four bytes of dictionary size and eight bytes of uncompressed length; the
// length therefore starts at offset 5.
constexpr size_t kLzmaHeader = 13;

// Returns a view, not a copy, so the caller's buffer must outlive it. An empty slice at the very
// end is allowed.
ByteSpan Slice(ByteSpan buffer, int index, int length) {
  if (index < 0) throw velk::IndexError("index: ArgumentOutOfRange_NeedNonNegNum");
  if (length < 0) throw velk::IndexError("length: ArgumentOutOfRange_NeedNonNegNum");
  // The sum is taken in size_t because two large ints could overflow: 2000000000 + 2000000000 does
  // not fit an int.
  if (static_cast<size_t>(index) + static_cast<size_t>(length) > buffer.size()) {
    throw velk::ArgumentError("Argument_InvalidOffLen");
  }
  return buffer.subspan(static_cast<size_t>(index), static_cast<size_t>(length));
}

// The sign and size of windowBits select the wrapper: 15 writes a zlib stream, 31 a gzip stream
// and -15 bare deflate data, as zip entries need.
Bytes Deflate(ByteSpan input, int windowBits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw velk::IoError("deflate could not start");
  }
  // deflateBound gives the worst-case size, so a single Z_FINISH call can complete the stream.
  // With a smaller buffer deflate would return Z_OK, which counts as a failure below.
  Bytes out(deflateBound(&stream, input.size()) + 32);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const size_t written = stream.total_out;
  // The stream is released before the result is checked, so the throw below does not leak it;
  // total_out has to be read first.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw velk::IoError("deflate failed");
  out.resize(written);
  return out;
}

// Decodes one stream chunk by chunk, since the output size is not known beforehand. windowBits
// must name the same wrapper that Deflate was given. Bytes after the end of the stream are
// ignored.
Bytes Inflate(ByteSpan input, int windowBits) {
  z_stream stream{};
  if (inflateInit2(&stream, windowBits) != Z_OK) throw velk::IoError("inflate could not start");
  std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, inflateEnd);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  Bytes out;
  uint8_t chunk[kInflateChunk];
  for (;;) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    const int result = inflate(&stream, Z_NO_FLUSH);
    // Only what this call produced is appended, and that happens before the result is looked at,
    // because the final call can deliver data too. With avail_out at 1096, 4096 - 1096 = 3000
    // bytes are taken.
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (result == Z_STREAM_END) return out;
    // The output chunk is fresh on each round, so no progress with no input left means the stream
    // was cut short. Without this test the loop would never end on truncated data. Empty input
    // ends here as well.
    if (result == Z_BUF_ERROR && stream.avail_in == 0) {
      throw velk::IoError("compressed data ends before its stream does");
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      throw velk::IoError(std::string("damaged compressed data: ") +
                          (stream.msg ? stream.msg : "inflate error"));
    }
  }
}

// Produces the .lzma container: the 13-byte header followed by the compressed data. Its length
// field is patched at the end, once the encoder has finished.
Bytes LzmaCompress(ByteSpan input) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) throw velk::IoError("LZMA could not start");
  std::unique_ptr<lzma_stream, decltype(&lzma_end)> guard(&stream, lzma_end);
  // A first guess with room for the header and for input that does not shrink: 1000 bytes get 1000
  // + 500 + 1024 = 2524. The loop doubles it if that is not enough.
  Bytes out(input.size() + input.size() / 2 + 1024);
  stream.next_in = input.data();
  stream.avail_in = input.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  for (;;) {
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    if (result == LZMA_STREAM_END) break;
    if (result != LZMA_OK) throw velk::IoError("LZMA compression failed");
    if (stream.avail_out == 0) {
      const size_t used = out.size();
      // resize may move the buffer, so next_out has to be pointed into the new storage, right
      // behind the bytes already written.
      out.resize(used * 2);
      stream.next_out = out.data() + used;
      stream.avail_out = out.size() - used;
    }
  }
  out.resize(stream.total_out);
  // The container carries the known length, not the "unknown" marker the encoder writes.
  const uint64_t length = input.size();
  // Little-endian, least significant byte first: a length of 300 (0x012C) puts 0x2C in out[5],
  // 0x01 in out[6] and zero in the other six.
  for (int i = 0; i < 8; ++i)
    out[5 + i] = static_cast<uint8_t>(length >> (8 * i));
  return out;
}

// Accepts a header with a real length or with the "unknown" marker. A real length must match the
// output exactly; with the marker the end is found by the decoder and only kMaxLzmaOutput bounds
// the output.
Bytes LzmaUncompress(ByteSpan input) {
  if (input.size() < kLzmaHeader) throw velk::IoError("LZMA data shorter than its header");
  uint64_t raw = 0;
  for (int i = 0; i < 8; ++i)
    raw |= static_cast<uint64_t>(input[5 + i]) << (8 * i);
  const auto size = static_cast<int64_t>(raw);
  // Eight 0xFF bytes read as -1 and mean that the length is unknown; other negative values are
  // rejected below.
  const bool unknownSize = size == -1;
  if (!unknownSize && (size < 0 || size > Compression::kMaxLzmaOutput)) {
    throw velk::IoError("LZMA header announces an impossible size " + std::to_string(size));
  }
  lzma_stream stream = LZMA_STREAM_INIT;
  // The decoder needs memory for the dictionary size named in the header; the limit makes it
  // answer LZMA_MEMLIMIT_ERROR instead of allocating more.
  const lzma_ret start = lzma_alone_decoder(&stream, Compression::kLzmaMemoryLimit);
  if (start != LZMA_OK) throw velk::IoError("LZMA could not start");
  std::unique_ptr<lzma_stream, decltype(&lzma_end)> guard(&stream, lzma_end);

  // Output grows with what the data really yields, never straight to the announced size.
  const size_t limit =
      unknownSize ? static_cast<size_t>(Compression::kMaxLzmaOutput) : static_cast<size_t>(size);
  // Starts at four times the input, at least 4096 and at most the limit. With 1000 input bytes and
  // an announced 20000 the buffer goes 4096, 8192, 16384, 20000.
  Bytes out(std::min<size_t>(limit, std::max<size_t>(4096, input.size() * 4)));
  stream.next_in = input.data();
  stream.avail_in = input.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  for (;;) {
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    if (result == LZMA_STREAM_END) break;
    if (result == LZMA_MEMLIMIT_ERROR) throw velk::IoError("LZMA dictionary too large");
    if (result == LZMA_OK && stream.avail_out == 0) {
      const size_t used = out.size();
      if (used >= limit) {
        // A full buffer at the announced size is a complete result, even if the decoder has not
        // yet reported the end of its stream. With an unknown length it means that the data
        // exceeds the cap.
        if (!unknownSize) break;
        throw velk::IoError("LZMA data decodes beyond the size limit");
      }
      out.resize(std::min(limit, used * 2));
      stream.next_out = out.data() + used;
      stream.avail_out = out.size() - used;
      continue;
    }
    // LZMA_FINISH promises that no more input follows, so a decoder that can no longer advance has
    // run out of data.
    if (result == LZMA_BUF_ERROR) throw velk::IoError("LZMA data is truncated");
    if (result != LZMA_OK) throw velk::IoError("LZMA data is damaged");
  }
  // Catches a stream that ends before it has yielded the announced number of bytes.
  if (!unknownSize && stream.total_out != static_cast<uint64_t>(size)) {
    throw velk::IoError("LZMA data yields " + std::to_string(stream.total_out) + " bytes, not " +
                        std::to_string(size));
  }
  out.resize(stream.total_out);
  return out;
}

// --- zip ---------------------------------------------------------------------------------------

struct ZipCloser {
  // zip_discard frees the archive without writing changes, so leaving a function through a throw
  // never saves a half-built archive.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

std::string ZipError(zip_error_t* error) { return zip_error_strerror(error); }

// Opens the bytes in place: the source neither copies nor frees them, so they must stay valid
// until the returned archive is gone.
ZipArchive OpenFromMemory(ByteSpan bytes, const std::string& password) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    const std::string text = ZipError(&error);
    zip_error_fini(&error);
    throw velk::IoError("zip archive cannot be read: " + text);
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    // The archive takes over the source only when opening succeeds; on failure it still belongs to
    // this function and must be freed here.
    zip_source_free(source);
    const std::string text = ZipError(&error);
    zip_error_fini(&error);
    throw velk::IoError("zip archive is damaged: " + text);
  }
  zip_error_fini(&error);
  // The default password applies to the encrypted entries opened later from this archive; an empty
  // string leaves none set.
  if (!password.empty()) zip_set_default_password(archive, password.c_str());
  return ZipArchive(archive);
}

// Reads what the archive's directory says about an entry without opening it. A field that libzip
// does not mark valid becomes an empty name or a size of 0.
ZipEntry EntryAt(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, ZIP_FL_ENC_GUESS, &stat) != 0) {
    throw velk::IoError(std::string("zip entry cannot be read: ") + zip_strerror(archive));
  }
  ZipEntry entry;
  entry.Name = (stat.valid & ZIP_STAT_NAME) && stat.name ? stat.name : "";
  // Zip marks a folder by a trailing slash: "res/" is a directory, "res/a.txt" a file.
  entry.IsDirectory = !entry.Name.empty() && entry.Name.back() == '/';
  entry.Size = (stat.valid & ZIP_STAT_SIZE) ? static_cast<int64_t>(stat.size) : 0;
  entry.CompressedSize =
      (stat.valid & ZIP_STAT_COMP_SIZE) ? static_cast<int64_t>(stat.comp_size) : 0;
  return entry;
}

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipEntryFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

ZipEntryFile OpenEntry(zip_t* archive, zip_uint64_t index) {
  // The library loses memory when it fails to open an entry of an encryption it does not know,
  // so such entries are refused before it tries.
  zip_stat_t stat;
  zip_stat_init(&stat);
  // If the stat itself fails the test is passed over, and zip_fopen_index below reports the error.
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
      stat.encryption_method != ZIP_EM_NONE &&
      !zip_encryption_method_supported(stat.encryption_method, 0)) {
    throw velk::IoError("zip entry cannot be opened: Encryption method not supported");
  }
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file)
    throw velk::IoError(std::string("zip entry cannot be opened: ") + zip_strerror(archive));
  return ZipEntryFile(file);
}

// Sends the closing notice and hands the result back, so that an exit can notify and return in one
// statement. A null callback is allowed.
bool Finish(Compression::UnzipCallback* cb, bool result) {
  if (cb) cb->OnFinished(result);
  return result;
}

// Returns false when stopped or when an entry's data or output file fails, and true after the last
// entry. Files committed before a failure stay on disk. Errors thrown outside the inner try leave
// without an OnFinished notice from here.
bool ExtractArchive(zip_t* archive, const std::string& outputPath, const std::atomic<bool>& stopNow,
                    Compression::UnzipCallback* cb) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (stopNow.load()) return Finish(cb, false);
    const ZipEntry entry = EntryAt(archive, static_cast<zip_uint64_t>(i));
    if (entry.Name.empty()) continue;
    // The callback decides before the path is resolved, so an entry it declines is skipped even if
    // its name would be refused below.
    if (cb && !cb->OnPreUnzip(entry)) continue;
    const std::optional<std::string> target = velk::ResolveInside(outputPath, entry.Name);
    if (!target) {
      const std::string joined = outputPath + "/" + entry.Name;
      throw velk::IoError("unzip file path invalid " + joined + " " +
                          fs::path(joined).lexically_normal().string());
    }
    if (entry.IsDirectory) {
      velk::CreateFolders(*target);
      continue;
    }
    // A wrong password or a damaged entry header reaches the caller; write errors are logged.
    ZipEntryFile file = OpenEntry(archive, static_cast<zip_uint64_t>(i));
    try {
      Velk::IO::ReplacingFile out(*target);
      uint8_t chunk[kExtractChunk];
      for (;;) {
        // Polled for each chunk of up to 1024 bytes, so a stop takes effect in the middle of a
        // large entry too.
        if (stopNow.load()) return Finish(cb, false);
        const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
        if (got < 0) {
          throw velk::IoError(std::string("zip entry data is damaged: ") +
                              zip_file_strerror(file.get()));
        }
        if (got == 0) break;
        out.Write(std::span<const uint8_t>(chunk, static_cast<size_t>(got)));
      }
      // Reached only after zip_fread has reported the end of the entry; a stop or an error leaves
      // the block with the file uncommitted.
      out.Commit();
    } catch (const velk::Error& error) {
      Logger::LogError(std::string("[Compression.UnzipFile]: ") + error.what());
      return Finish(cb, false);
    }
    // Sent for extracted files only: directories, skipped entries and failures never get this far.
    if (cb) cb->OnPostUnzip(entry);
  }
  return Finish(cb, true);
}

}  // namespace

Bytes Compression::Compress(ByteSpan buffer, Algorithm algorithm) {
  return Compress(buffer, 0, static_cast<int>(buffer.size()), algorithm);
}

Bytes Compression::Compress(ByteSpan buffer, int index, int length, Algorithm algorithm) {
  const ByteSpan slice = Slice(buffer, index, length);
  switch (algorithm) {
    case Algorithm::ZLIB:
      return Deflate(slice, 15);
    case Algorithm::LZMA:
      return LzmaCompress(slice);
    case Algorithm::GZIP:
      // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its
      // own.
      return Deflate(slice, 16 + 15);
  }
  return Bytes(buffer.begin(), buffer.end());
}

Bytes Compression::Uncompress(ByteSpan buffer, Algorithm algorithm) {
  return Uncompress(buffer, 0, static_cast<int>(buffer.size()), algorithm);
}

// The format is not detected from the data, so the caller must name the algorithm that was used to
// compress it.
Bytes Compression::Uncompress(ByteSpan buffer, int index, int length, Algorithm algorithm) {
  const ByteSpan slice = Slice(buffer, index, length);
  switch (algorithm) {
    case Algorithm::ZLIB:
      return Inflate(slice, 15);
    case Algorithm::LZMA:
      return LzmaUncompress(slice);
    case Algorithm::GZIP:
      return Inflate(slice, 16 + 15);
  }
  return Bytes(buffer.begin(), buffer.end());
}

namespace {

// The stream form's work over bytes already read: one notice at the end.
bool ExtractBytes(ByteSpan bytes, const std::string& outputPath, const std::atomic<bool>& stopNow,
                  const std::string& password, Compression::UnzipCallback* cb) {
  // The output folder is made before the archive is opened, so it exists even when opening then
  // throws.
  velk::CreateFolders(outputPath);
  ZipArchive archive = OpenFromMemory(bytes, password);
  return ExtractArchive(archive.get(), outputPath, stopNow, cb);
}

}  // namespace

// Empty bytes or an empty output path give a false result with one notice. Exceptions from a
// damaged archive or a refused path pass through to the caller.
bool Compression::UnzipFile(ByteSpan fileBytes, const std::string& outputPath,
                            const std::atomic<bool>& stopNow, const std::string& password,
                            UnzipCallback* unzipCallback) {
  if (fileBytes.empty() || outputPath.empty()) return Finish(unzipCallback, false);
  if (ExtractBytes(fileBytes, outputPath, stopNow, password, unzipCallback)) return true;
  // Callers of the in-memory form hear of a failure a second time, as they always have.
  return Finish(unzipCallback, false);
}

bool Compression::UnzipFile(std::istream& inputStream, const std::string& outputPath,
                            const std::atomic<bool>& stopNow, const std::string& password,
                            UnzipCallback* unzipCallback) {
  if (!inputStream || outputPath.empty()) return Finish(unzipCallback, false);
  // The whole stream is read into memory first, from its current position; the buffer stays alive
  // until extraction has returned.
  const Bytes bytes((std::istreambuf_iterator<char>(inputStream)),
                    std::istreambuf_iterator<char>());
  if (inputStream.bad()) throw velk::IoError("zip stream cannot be read");
  return ExtractBytes(ByteSpan(bytes), outputPath, stopNow, password, unzipCallback);
}

// Unlike the other overloads, this one catches velk::Error: a missing file or a damaged archive is
// logged and becomes one failure notice with a false result.
bool Compression::UnzipFile(const std::string& filePathName, const std::string& outputPath,
                            const std::atomic<bool>& stopNow, const std::string& password,
                            UnzipCallback* unzipCallback) {
  if (filePathName.empty() || outputPath.empty()) return Finish(unzipCallback, false);
  try {
    std::optional<velk::Bytes> bytes = velk::ReadFileBytes(filePathName);
    if (!bytes) throw velk::IoError("Could not find file '" + filePathName + "'");
    return ExtractBytes(ByteSpan(*bytes), outputPath, stopNow, password, unzipCallback);
  } catch (const velk::Error& error) {
    Logger::LogError(std::string("[ZipUtility.UnzipFile]: ") + error.what());
    return Finish(unzipCallback, false);
  }
}

bool Compression::UnzipFile(ByteSpan bytes, const std::string& outputPath,
                            const std::string& password, UnzipCallback* cb) {
  // A stop flag that stays false; it only has to live as long as this call.
  const std::atomic<bool> never{false};
  return UnzipFile(bytes, outputPath, never, password, cb);
}

// Returns the content of the first entry that is a named file and ignores the ones after it. Empty
// input, damaged entry data and an archive without files give nullopt, whereas an archive that
// cannot be opened throws.
std::optional<Bytes> Compression::UnzipBytes(ByteSpan inBytes, const std::string& password,
                                             UnzipCallback* cb) {
  if (inBytes.empty()) {
    if (cb) cb->OnFinished(false);
    return std::nullopt;
  }
  ZipArchive archive = OpenFromMemory(inBytes, password);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const ZipEntry entry = EntryAt(archive.get(), static_cast<zip_uint64_t>(i));
    if (entry.Name.empty() || entry.IsDirectory) continue;
    ZipEntryFile file = OpenEntry(archive.get(), static_cast<zip_uint64_t>(i));
    Bytes out;
    uint8_t chunk[kExtractChunk];
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
      if (got < 0) {
        Logger::LogError(std::string("[Compression.UnzipFile]: zip entry data is damaged: ") +
                         zip_file_strerror(file.get()));
        return std::nullopt;
      }
      // A first read of 0 bytes returns an empty buffer, so an empty file differs from nullopt.
      if (got == 0) return out;
      out.insert(out.end(), chunk, chunk + got);
    }
  }
  return std::nullopt;
}

// Packs files from disk into a new archive. Missing paths and paths that are not regular files are
// reported on stdout and skipped; other failures throw and leave an existing archive as it was.
void Compression::ZipFile(const std::string& zipFileName,
                          const std::vector<std::string>& filesToZip) {
  const std::string parent = fs::path(zipFileName).parent_path().string();
  if (!parent.empty()) velk::CreateFolders(parent);
  int errorCode = 0;
  // The archive is written to a temporary file and renamed over the old one when it is closed.
  zip_t* raw = zip_open(zipFileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
  if (!raw) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const std::string text = ZipError(&error);
    zip_error_fini(&error);
    throw velk::IoError("cannot write " + zipFileName + ": " + text);
  }
  ZipArchive archive(raw);
  for (const std::string& path : filesToZip) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
      std::fputs(("文件不存在: " + path + "\n").c_str(), stdout);
      continue;
    }
    // Only names the file: libzip reads the content during zip_close, so the file must still exist
    // then. The -1 takes it up to its end.
    zip_source_t* source = zip_source_file(archive.get(), path.c_str(), 0, -1);
    if (!source) throw velk::IoError("cannot read " + path + ": " + zip_strerror(archive.get()));
    // Folders are dropped, so "a/x.txt" is stored as "x.txt". A second file of the same name makes
    // zip_file_add fail, as overwriting is not requested.
    const std::string name = fs::path(path).filename().string();
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A successful add passes the source to the archive; after a failed one it is still owned
      // here.
      zip_source_free(source);
      throw velk::IoError("cannot add " + path + ": " + zip_strerror(archive.get()));
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index), info.st_mtime, 0);
    }
  }
  // The compression and writing happen here. If that fails the archive is still allocated and the
  // guard discards it; after success the guard must let go, or it would free the archive twice.
  if (zip_close(archive.get()) != 0) {
    throw velk::IoError("cannot write " + zipFileName + ": " + zip_strerror(archive.get()));
  }
  (void)archive.release();  // zip_close has freed it
}

namespace {

/// The classic zip cipher: three keys stirred by every plain byte.
class ZipCipher {
 public:
  // Stirs in the password byte by byte, so the keys depend on it before any data is encrypted.
  explicit ZipCipher(const std::string& password) {
    for (char c : password)
      Stir(static_cast<uint8_t>(c));
  }
  uint8_t Encrypt(uint8_t plain) {
    // The keystream byte comes from the low 16 bits of the third key. If they are 0x7890, temp is
    // 0x7892, the product ends in 0xABD6 and the byte is 0xAB. The product of two 16-bit values
    // fits in 32 bits.
    const uint32_t temp = (_keys[2] & 0xffff) | 2;
    const auto cipher = static_cast<uint8_t>(plain ^ ((temp * (temp ^ 1)) >> 8));
    // The keys advance with the plain byte, after the keystream byte was taken. A reader recovers
    // the plain byte first and then stirs it in the same way, so the order must not change.
    Stir(plain);
    return cipher;
  }

 private:
  // zlib's crc32 inverts the value on entry and on exit, while the cipher needs the bare register
  // step; the two extra inversions cancel that.
  static uint32_t Crc(uint32_t crc, uint8_t byte) {
    return ~static_cast<uint32_t>(crc32(~crc, &byte, 1));
  }
  // Each key feeds the next within the same call, so the three updates have to run in this order.
  void Stir(uint8_t byte) {
    _keys[0] = Crc(_keys[0], byte);
    _keys[1] = (_keys[1] + (_keys[0] & 0xff)) * 134775813u + 1;
    _keys[2] = Crc(_keys[2], static_cast<uint8_t>(_keys[1] >> 24));
  }
  uint32_t _keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

constexpr uint16_t kZipVersion = 20;
constexpr uint16_t kFlagEncrypted = 1;
constexpr uint16_t kFlagUtf8 = 1 << 11;
constexpr uint16_t kMethodDeflate = 8;
constexpr size_t kCipherHeader = 12;

// Zip stores its numbers little-endian. Higher bits of the value are dropped, so callers check
// ranges beforehand.
void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// The low half goes first: 0x04034b50 becomes the bytes 50 4B 03 04.
void Put32(Bytes& out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

}  // namespace

// Builds the archive in one pass: each entry goes into the output while its directory record
// collects in a second buffer, appended at the end. Without entries the result is just the 22-byte
// end record.
Bytes Compression::ZipBytes(const std::vector<ZipSource>& entries, const std::string& password) {
  if (entries.size() > 0xffff) throw velk::ArgumentError("too many zip entries");
  Bytes out;
  Bytes directory;
  const bool encrypt = !password.empty();
  // Bit 11 declares the names to be UTF-8, so callers must pass them that way. With a password the
  // value is 0x0801, without one 0x0800.
  const uint16_t flags = static_cast<uint16_t>(kFlagUtf8 | (encrypt ? kFlagEncrypted : 0));
  for (const ZipSource& entry : entries) {
    if (entry.Name.empty() || entry.Name.size() > 0xffff) {
      throw velk::ArgumentError("a zip entry needs a name of 1 to 65535 bytes");
    }
    // Taken over the original content, before compression and encryption, because a reader checks
    // it against the unpacked result.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, entry.Content.data(), static_cast<uInt>(entry.Content.size())));
    Bytes data = Deflate(entry.Content, -MAX_WBITS);
    if (encrypt) {
      // A new cipher for each entry: the keys change with every byte, and a reader starts each
      // entry from the password alone.
      ZipCipher cipher(password);
      uint8_t header[kCipherHeader];
      if (RAND_bytes(header, static_cast<int>(kCipherHeader)) != 1) {
        throw velk::IoError("no random bytes for the zip cipher");
      }
      // The last header byte lets a reader check the password against the CRC.
      header[kCipherHeader - 1] = static_cast<uint8_t>(crc >> 24);
      Bytes ciphered;
      ciphered.reserve(kCipherHeader + data.size());
      for (uint8_t byte : header)
        ciphered.push_back(cipher.Encrypt(byte));
      for (uint8_t byte : data)
        ciphered.push_back(cipher.Encrypt(byte));
      // From here on data includes the 12 header bytes, and the compressed size written below must
      // count them: 88 deflated bytes are recorded as 100.
      data = std::move(ciphered);
    }
    // Sizes and offset are stored in 32-bit fields, so they are checked before the narrowing casts
    // below.
    if (entry.Content.size() > 0xffffffffu || data.size() > 0xffffffffu ||
        out.size() > 0xffffffffu) {
      throw velk::ArgumentError("zip entries above 4 GiB are not supported");
    }
    // Taken before the local header is written, as the directory must point at the header's first
    // byte. After an entry with a one-byte name and 10 data bytes the next offset is 30 + 1 + 10 =
    // 41.
    const auto offset = static_cast<uint32_t>(out.size());
    // These 26 bytes are identical in the local header and the directory record; sharing the code
    // keeps the two in agreement.
    auto common = [&](Bytes& record) {
      Put16(record, kZipVersion);
      Put16(record, flags);
      Put16(record, kMethodDeflate);
      Put16(record, 0);     // time
      Put16(record, 0x21);  // 1980-01-01
      Put32(record, crc);
      Put32(record, static_cast<uint32_t>(data.size()));
      Put32(record, static_cast<uint32_t>(entry.Content.size()));
      Put16(record, static_cast<uint32_t>(entry.Name.size()));
      Put16(record, 0);  // extra field
    };
    Put32(out, 0x04034b50);
    common(out);
    out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    out.insert(out.end(), data.begin(), data.end());

    Put32(directory, 0x02014b50);
    // The directory record has one more version field, for the writer, ahead of the shared ones.
    Put16(directory, kZipVersion);
    common(directory);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory.insert(directory.end(), entry.Name.begin(), entry.Name.end());
  }
  // Taken before the directory is appended, because the end record stores where it begins.
  const auto directoryOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The entry count is written twice, once for this disk and once for the whole archive; both are
  // equal in a single-part archive.
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, directoryOffset);
  Put16(out, 0);
  return out;
}
