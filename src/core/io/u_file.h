// The file utilities through which the native half and the scripts touch the device's files:
// create, read, write, copy, move, rename and delete files and folders, list folder trees, take a
// file's size and digest, turn a content path into its storage address, read a packaged file and
// upload a file as a multipart form. No state; callers pass full paths; any thread may call.
//
// Every write goes to a temporary file that is renamed over the old one, so a crash or a failed
// write never loses the old file. Expected absences are results (no value, "", 0, false); other
// file-system errors throw `velk::IoError`.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"

namespace velk {
struct HttpRequestSpec;
}  // namespace velk

enum class SearchOption : int32_t { TopDirectoryOnly = 0, AllDirectories = 1 };

class VELK_REFLECT UFile {
 public:
  using Bytes = std::vector<uint8_t>;
  /// Files with their sizes, in listing order: a folder's own files before its sub-folders'.
  using SizedFiles = std::vector<std::pair<std::string, int64_t>>;

  /// One file section of a multipart form, sent without a content-type line.
  struct CustomUploadFileSection {
    std::string _sectionName;
    Bytes _sectionData;
    std::string _fileName;

    const std::string& sectionName() const { return _sectionName; }
    const Bytes& sectionData() const { return _sectionData; }
    const std::string& fileName() const { return _fileName; }
    std::optional<std::string> contentType() const { return std::nullopt; }
  };

  /// One section of a multipart form body.
  struct FormSection {
    std::string name;
    std::string fileName;
    std::optional<std::string> contentType;
    Bytes data;
  };

  static std::string GetRegularPath(std::string path);
  static std::string AbsolutePathToAssetPath(const std::string& absolutePath);
  /// The storage address of a content path: its folder, then the stable 32-bit hash of the path
  /// without extension, then the extension.
  static std::string AssetName2AddressPath(const std::string& filePath);
  /// The stable string hash behind addresses, over the text's UTF-16 code units.
  VELK_NATIVE static int32_t StableStringHash(std::string_view text);

  static bool Exist(const std::string& filePath);
  static void CreateFile(const std::string& filePath, const Bytes& data);
  static void CreateFile(const std::string& filePath, const std::string& content);
  static void CreateFileDirectory(const std::string& filePath);
  static void DeleteFile(const std::string& filePath);
  static void ReFileName(const std::string& filePath, const std::string& newFilePath);
  /// The whole file; no value when missing. Readers never block writers here, so the sharing mode
  /// of other platforms has no counterpart.
  static std::optional<Bytes> ReadFile(const std::string& filePath);
  static std::optional<Bytes> ReadFile(const std::string& filePath, int32_t share) {
    return ReadFile(filePath);
  }
  static std::string ReadFileStr(const std::string& filePath);
  static std::optional<std::vector<std::string>> ReadAllFileLine(const std::string& filePath);
  /// Replaces the file; its folder must exist.
  static void WriteAllText(const std::string& filePath, const std::string& content);
  static void WriteAllBytes(const std::string& filePath, const Bytes& content);
  static void CopyFile(const std::string& sourcePath, const std::string& destPath, bool overwrite);
  /// As the three-argument form, but an existing destination without `overwrite` fails with
  /// "file exist at " and the path. `share` has no counterpart here (see `ReadFile`).
  static void CopyFile(const std::string& sourcePath, const std::string& destPath, bool overwrite,
                       int32_t share);
  static void MoveFile(const std::string& sourcePath, const std::string& destPath);
  static int64_t GetFileSize(const std::string& filePath);
  /// MD5 of the file as 32 lower-case hexadecimal digits; "" when missing or unreadable.
  static std::string FileMD5(const std::string& filePath);

  static void CopyDirectory(const std::string& sourcePath, const std::string& destPath);
  static void reNameDirectory(const std::string& sourcePath, const std::string& destPath);
  static void DeleteDirectory(const std::string& path);
  /// Empties the folder except its sub-folder named `exclude` (any letter case).
  static void DeleteDirectory(const std::string& path, const std::string& exclude);
  /// Deletes the files matching the wildcard pattern ("*", "?"); folders stay.
  static void DeleteDirctory(const std::string& path, const std::string& searchPattern,
                             SearchOption searchOption);
  static void ClearFolder(const std::string& directoryPath);
  /// The scripts' form: the list with every file under the folder appended that it lacks,
  /// skipping ".svn" folders, in path order.
  static std::vector<std::string> GetAllSubFiles(const std::string& directoryPath,
                                                 std::vector<std::string> files);
  /// Adds every file under the folder, skipping ".svn" folders.
  VELK_NATIVE static std::set<std::string>& GetAllSubFiles(const std::string& directoryPath,
                                                           std::set<std::string>& files);
  /// Adds every file under the folder with its size; a folder's own files first, each folder's
  /// entries in name order.
  VELK_NATIVE static SizedFiles& GetAllSubFiles(const std::string& directoryPath,
                                                SizedFiles& files);

  /// A file of the packaged folder; no value (and an error log) when it cannot be read.
  static std::optional<Bytes> GetTextForStreamingAssets(const std::string& path);

  /// Posts the file (form field "file") and the text fields as a multipart form; `callback` hears
  /// true on success, false on a connection or HTTP error. A missing file throws at once.
  static void UploadFile(const std::string& filePath, const std::string& fileName,
                         const std::string& uploadUrl,
                         const std::map<std::string, std::string>& fields,
                         velk::Delegate<void(bool)> callback);
  /// The multipart/form-data body of the sections under the boundary.
  VELK_NATIVE static Bytes BuildMultipartBody(std::span<const FormSection> sections,
                                              std::string_view boundary);

 private:
  /// Gives the prepared request its form body (none for no sections) and content type.
  static void CustomSetupUploadPost(velk::HttpRequestSpec& request,
                                    std::span<const FormSection> sections,
                                    std::string_view boundary);
};
