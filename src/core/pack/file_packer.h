// The pack file: a little-endian 32-bit header length, a UTF-8 JSON header that lists every file
// with its size and MD5 digest, then the file bodies back to back. The season content packages are
// pack files. The readers run on a pool task: they never throw, log through the main-thread queue
// and report failure as false. A truncated pack, a size that does not fit the file and a name that
// would leave the target folder are failures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class FilePacker {
 public:
  struct FileElement {
    std::string path;
    int32_t size = 0;
    std::string md5;
  };

  struct CacheFile {
    int32_t fileCount = 0;
    std::string parFolder;
    std::vector<FileElement> elements;
  };

  /// Writes the pack of every file under `souPath`. `packParentFolder` does not change the output:
  /// the header always records the folder's name. Errors throw `velk::IoError`.
  static void PackFiles(const std::string& souPath, const std::string& tarFile,
                        bool packParentFolder);
  /// Writes every file of the pack under `tarPath` (or `tarPath`/`parFolder` with `groupFile`),
  /// calling `progressCB` with the fraction done after each file.
  static bool UnPackFiles(const std::string& souFile, const std::string& tarPath,
                          const std::function<void(float)>& progressCB, bool groupFile);
  /// Writes the first file whose path ends with `fileName`; true also when none matches.
  static bool UnpackSingleFile(const std::string& souFile, const std::string& tarPath,
                               const std::string& fileName, bool groupFile);
  /// True when every body's MD5 equals its element's digest.
  static bool CheckFileIntegrality(const std::string& filePath);

  /// The header read from its JSON text; no value when it is not an object of the expected shape.
  static std::optional<CacheFile> ParseHeader(std::span<const uint8_t> json);
  static std::string WriteHeader(const CacheFile& header);
};
