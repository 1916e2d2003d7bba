/*
 * Writes a folder into one pack file and reads packs back for unpacking, single extraction and
 * checking. `PackFiles` sizes and hashes every file first, because the header stands ahead of the
 * bodies, and then streams the contents. The reading functions share `PackReader`: the header is
 * read once, then the bodies are read or skipped strictly in header order, since no offsets are
 * stored. Problems inside the reader are thrown, and the public reading functions turn them into a
 * queued log line and false.
 */
#include "core/pack/file_packer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/crypto/crypt.h"
#include "core/io/replacing_file.h"
#include "core/io/u_file.h"
#include "core/logging/logger.h"
#include "core/text/u_string.h"
#include "core/threading/loom.h"
#include "engine/base/error.h"
#include "engine/io/file_io.h"

namespace {

// Bodies are copied in pieces of at most 1 MiB, so memory use does not grow with the size of a
// file.
constexpr size_t kChunk = 1 << 20;
// The largest value of the signed 32-bit `size` field in the header.
constexpr int64_t kMaxPackableSize = 0x7fffffff;

// Readers run on a pool task; their log lines go through the main-thread queue.
void QueueError(std::string text) {
  // The lambda owns the text, because the caller's string may be gone when the main thread runs
  // it.
  Loom::QueueOnMainThread([text = std::move(text)] { Logger::LogError(text); });
}

struct FileCloser {
  // `unique_ptr` does not call its deleter for a null pointer, so a failed open never reaches
  // `fclose`.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Sequential reader over one pack. `_position` follows the file's own read position and advances
// only after a complete read or seek, and the bounds checks compare it with `_length`, taken once
// at opening.
class PackReader {
 public:
  explicit PackReader(const std::string& path) : _path(path) {
    // The fault injector counts the pack reader's opens and reads, so that tests can fail each.
    if (!velk::FileFaults::Hit()) _file.reset(std::fopen(path.c_str(), "rb"));
    if (!_file) throw velk::IoError("Could not find file '" + path + "'");
    std::error_code error;
    _length = static_cast<int64_t>(std::filesystem::file_size(path, error));
    // The overload with an error code does not throw for a failed size query, so the failure is
    // turned into the `IoError` used for the other file errors here.
    if (error) throw velk::IoError("cannot read the size of " + path);
  }

  int64_t Length() const { return _length; }
  int64_t Position() const { return _position; }

  /// Reads the header; sizes are checked against the file before anything is allocated.
  FilePacker::CacheFile ReadHeader() {
    uint8_t prefix[4];
    ReadExactly(prefix);
    // Assembled byte by byte, so the result does not depend on the machine's byte order: 10 02 00
    // 00 in hex gives 0x210, or 528.
    const int32_t length =
        static_cast<int32_t>(uint32_t(prefix[0]) | (uint32_t(prefix[1]) << 8) |
                             (uint32_t(prefix[2]) << 16) | (uint32_t(prefix[3]) << 24));
    // A prefix with the top bit set turns negative and is refused. The 4 prefix bytes are already
    // used, so a 100-byte file can hold a header of at most 96 bytes.
    if (length < 0 || length > _length - 4) {
      throw velk::IoError("pack header length " + std::to_string(length) + " does not fit " +
                          _path + " of " + std::to_string(_length) + " bytes");
    }
    std::vector<uint8_t> json(static_cast<size_t>(length));
    ReadExactly(json);
    std::optional<FilePacker::CacheFile> header = FilePacker::ParseHeader(json);
    if (!header) throw velk::FormatError("pack header of " + _path + " is not a pack header");
    for (const FilePacker::FileElement& element : header->elements) {
      // `ReadBody` and `Skip` rely on this check: a negative size would pass their bounds tests
      // and move the position backwards.
      if (element.size < 0) {
        throw velk::FormatError("pack element " + element.path + " has a negative size");
      }
    }
    return *std::move(header);
  }

  /// Hands the next `size` bytes to `sink` in chunks; a pack that ends early throws.
  template <class Sink>
  void ReadBody(const FilePacker::FileElement& element, Sink&& sink) {
    // Checked before the first chunk, so `sink` gets nothing from a body that cannot fit. The sum
    // is 64-bit and cannot overflow from a 32-bit size.
    if (_position + element.size > _length) {
      throw velk::IoError("pack " + _path + " is truncated inside " + element.path);
    }
    int64_t left = element.size;
    // The buffer may be larger than this body needs, as it is kept between elements; each read
    // therefore takes a span of exactly `want` bytes. A body of 2.5 MiB arrives as 1, 1 and 0.5
    // MiB, and an empty one never calls `sink`.
    std::vector<uint8_t>& chunk = Chunk(static_cast<size_t>(std::min<int64_t>(left, kChunk)));
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(left, kChunk));
      ReadExactly(std::span(chunk.data(), want));
      sink(std::span<const uint8_t>(chunk.data(), want));
      left -= static_cast<int64_t>(want);
    }
  }

  void Skip(int64_t size) {
    // `fseek` can move past the end of a file without an error, so the limit has to be tested
    // here.
    if (_position + size > _length) throw velk::IoError("pack " + _path + " is truncated");
    if (std::fseek(_file.get(), static_cast<long>(size), SEEK_CUR) != 0) {
      throw velk::IoError("cannot seek in " + _path);
    }
    _position += size;
  }

 private:
  std::vector<uint8_t>& Chunk(size_t size) {
    if (_chunk.size() < size) _chunk.resize(size);
    return _chunk;
  }

  void ReadExactly(std::span<uint8_t> out) {
    // An empty request succeeds without touching the file or counting as a read for the fault
    // injector.
    if (out.empty()) return;
    if (velk::FileFaults::Hit() ||
        std::fread(out.data(), 1, out.size(), _file.get()) != out.size()) {
      throw velk::IoError("pack " + _path + " ends early");
    }
    _position += static_cast<int64_t>(out.size());
  }

  std::string _path;
  File _file;
  int64_t _length = 0;
  int64_t _position = 0;
  std::vector<uint8_t> _chunk;
};

/// The folder the elements go to, or no value when `parFolder` would leave `tarPath`.
std::optional<std::string> TargetFolder(const std::string& tarPath,
                                        const FilePacker::CacheFile& header, bool groupFile) {
  std::string folder = UFile::GetRegularPath(tarPath);
  // Without grouping, the folder name stored in the pack is ignored.
  if (!groupFile) return folder;
  return velk::ResolveInside(folder, header.parFolder);
}

/// Writes one element's body through a temporary file, so that a failure keeps the old file.
bool WriteElement(PackReader& reader, const std::string& folder,
                  const FilePacker::FileElement& element) {
  // The path comes from the pack's own header, so it is resolved against the folder before any
  // file is opened for it.
  const std::optional<std::string> target = velk::ResolveInside(folder, element.path);
  if (!target) {
    QueueError("pack element path leaves its folder: " + element.path);
    return false;
  }
  Velk::IO::ReplacingFile out(*target);
  // An exception from here skips `Commit` and is handled by the public function's catch. A failed
  // commit is caught below instead, so that its log line can name the target.
  reader.ReadBody(element, [&out](std::span<const uint8_t> bytes) { out.Write(bytes); });
  try {
    out.Commit();
  } catch (const velk::IoError& error) {
    QueueError("change old file name fail " + *target + " (" + error.what() + ")");
    return false;
  }
  return true;
}

}  // namespace

// Missing members keep their defaults. Null counts as missing for `parFolder`, `elements`, `path`
// and `md5`, but a null `fileCount` or `size` is not an integer and rejects the header.
std::optional<FilePacker::CacheFile> FilePacker::ParseHeader(std::span<const uint8_t> json) {
  rapidjson::Document document;
  // Parsing stops after the first complete value, so bytes that follow the object within the
  // header are ignored. The length is passed because the data has no terminating zero.
  document.Parse<rapidjson::kParseStopWhenDoneFlag>(reinterpret_cast<const char*>(json.data()),
                                                    json.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  CacheFile header;
  if (auto it = document.FindMember("fileCount"); it != document.MemberEnd()) {
    if (!it->value.IsInt()) return std::nullopt;
    header.fileCount = it->value.GetInt();
  }
  if (auto it = document.FindMember("parFolder"); it != document.MemberEnd()) {
    if (it->value.IsString()) {
      header.parFolder.assign(it->value.GetString(), it->value.GetStringLength());
    } else if (!it->value.IsNull()) {
      return std::nullopt;
    }
  }
  if (auto it = document.FindMember("elements"); it != document.MemberEnd()) {
    if (!it->value.IsArray()) return it->value.IsNull() ? std::optional(header) : std::nullopt;
    for (const auto& item : it->value.GetArray()) {
      if (!item.IsObject()) return std::nullopt;
      FileElement element;
      for (const char* name : {"path", "md5"}) {
        auto member = item.FindMember(name);
        if (member == item.MemberEnd() || member->value.IsNull()) continue;
        if (!member->value.IsString()) return std::nullopt;
        // The first letter tells the two names apart; another name in the list would need its own
        // case here.
        std::string& field = name[0] == 'p' ? element.path : element.md5;
        field.assign(member->value.GetString(), member->value.GetStringLength());
      }
      if (auto size = item.FindMember("size"); size != item.MemberEnd()) {
        // `IsInt` refuses numbers outside 32 bits, such as 2147483648. Negative sizes pass here
        // and are refused by `ReadHeader`.
        if (!size->value.IsInt()) return std::nullopt;
        element.size = size->value.GetInt();
      }
      header.elements.push_back(std::move(element));
    }
  }
  return header;
}

std::string FilePacker::WriteHeader(const CacheFile& header) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("fileCount");
  writer.Int(header.fileCount);
  writer.Key("parFolder");
  writer.String(header.parFolder.c_str(),
                static_cast<rapidjson::SizeType>(header.parFolder.size()));
  writer.Key("elements");
  writer.StartArray();
  // The order written here must be the order of the bodies, as it is the only record of where each
  // one starts.
  for (const FileElement& element : header.elements) {
    writer.StartObject();
    writer.Key("path");
    writer.String(element.path.c_str(), static_cast<rapidjson::SizeType>(element.path.size()));
    writer.Key("size");
    writer.Int(element.size);
    writer.Key("md5");
    writer.String(element.md5.c_str(), static_cast<rapidjson::SizeType>(element.md5.size()));
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void FilePacker::PackFiles(const std::string& souPath, const std::string& tarFile, bool) {
  const std::string source = UFile::GetRegularPath(souPath);
  UFile::CreateFileDirectory(tarFile);
  CacheFile header;
  header.parFolder = UString::Substring(source, "/", false, false);
  UFile::SizedFiles files;
  UFile::GetAllSubFiles(source, files);
  header.fileCount = static_cast<int32_t>(files.size());
  for (const auto& [file, size] : files) {
    // Tested before the cast to 32 bits below, which would otherwise change the size.
    if (size > kMaxPackableSize) throw velk::IoError("file too large to pack: " + file);
    const std::string md5 = UFile::FileMD5(file);
    if (md5.empty()) throw velk::IoError("cannot read " + file);
    // The extra 1 drops the slash after the folder: with the source "/data/season", the file
    // "/data/season/ui/a.png" is stored as "ui/a.png". This needs a source without a trailing
    // slash.
    header.elements.push_back({file.substr(source.size() + 1), static_cast<int32_t>(size), md5});
  }
  const std::string json = WriteHeader(header);
  // Opened only once the header is complete, so an unreadable or oversized file is reported before
  // any output is started.
  Velk::IO::ReplacingFile out(tarFile);
  const uint32_t length = static_cast<uint32_t>(json.size());
  // Lowest byte first, the inverse of the assembly in `ReadHeader`.
  const uint8_t prefix[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                             uint8_t(length >> 24)};
  out.Write(prefix);
  out.Write(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
  std::vector<uint8_t> chunk(kChunk);
  for (size_t i = 0; i < files.size(); ++i) {
    File in(std::fopen(files[i].first.c_str(), "rb"));
    if (!in) throw velk::IoError("cannot read " + files[i].first);
    // Copies exactly the size recorded in the header. A file that has since become shorter throws,
    // because a short body would shift every later one.
    int64_t left = files[i].second;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(left, kChunk));
      if (std::fread(chunk.data(), 1, want, in.get()) != want) {
        throw velk::IoError(files[i].first + " changed while it was packed");
      }
      out.Write(std::span<const uint8_t>(chunk.data(), want));
      left -= static_cast<int64_t>(want);
    }
  }
  out.Commit();
}

bool FilePacker::UnPackFiles(const std::string& souFile, const std::string& tarPath,
                             const std::function<void(float)>& progressCB, bool groupFile) {
  try {
    PackReader reader(souFile);
    const CacheFile header = reader.ReadHeader();
    const std::optional<std::string> folder = TargetFolder(tarPath, header, groupFile);
    if (!folder) {
      QueueError("pack folder name leaves its folder: " + header.parFolder);
      return false;
    }
    // A header without a positive `fileCount` falls back to the number of elements, so the
    // division below never sees zero. With 4 files the callback gets 0.25, 0.5, 0.75 and 1.
    const size_t total =
        header.fileCount > 0 ? static_cast<size_t>(header.fileCount) : header.elements.size();
    size_t k = 1;
    for (const FileElement& element : header.elements) {
      // Stops at the first failure; files already committed stay in place.
      if (!WriteElement(reader, *folder, element)) return false;
      if (progressCB) progressCB(static_cast<float>(k) / static_cast<float>(total));
      ++k;
    }
    return true;
  } catch (const std::exception& error) {
    // Also reached by a standard exception thrown from `progressCB`.
    QueueError(error.what());
    return false;
  }
}

bool FilePacker::UnpackSingleFile(const std::string& souFile, const std::string& tarPath,
                                  const std::string& fileName, bool groupFile) {
  try {
    // A missing pack returns false without a log line, whereas the reader's constructor would
    // throw and be logged.
    if (!UFile::Exist(souFile)) return false;
    PackReader reader(souFile);
    const CacheFile header = reader.ReadHeader();
    for (const FileElement& element : header.elements) {
      // Compares only the end of the path, so "a.png" also matches "ui/data.png"; the first match
      // in header order wins.
      if (UString::EndWithStr(element.path, fileName)) {
        const std::optional<std::string> folder = TargetFolder(tarPath, header, groupFile);
        if (!folder) {
          QueueError("pack folder name leaves its folder: " + header.parFolder);
          return false;
        }
        return WriteElement(reader, *folder, element);
      }
      // Returns quietly for a body that runs past the end; the same test in `Skip` would throw and
      // queue an error.
      if (reader.Position() + element.size > reader.Length()) return false;
      reader.Skip(element.size);
    }
    return true;
  } catch (const std::exception& error) {
    QueueError(error.what());
    return false;
  }
}

bool FilePacker::CheckFileIntegrality(const std::string& filePath) {
  try {
    PackReader reader(filePath);
    const CacheFile header = reader.ReadHeader();
    // One stream serves all the bodies, which relies on `FinalHex` leaving it ready for a new
    // digest.
    Md5Stream md5;
    for (const FileElement& element : header.elements) {
      reader.ReadBody(element, [&md5](std::span<const uint8_t> bytes) { md5.Update(bytes); });
      // The comparison is exact, including letter case, and an element without a digest fails it.
      // A mismatch returns false without a log line, unlike an unreadable pack.
      if (md5.FinalHex() != element.md5) return false;
    }
    return true;
  } catch (const std::exception& error) {
    QueueError(error.what());
    return false;
  }
}
