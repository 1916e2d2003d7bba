#include "core/io/u_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/crypto/crypt.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "engine/base/error.h"
#include "engine/base/text.h"
#include "engine/io/file_io.h"
#include "engine/io/http.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const std::error_code& error) {
  throw velk::IoError(what + ": " + error.message());
}

[[noreturn]] void NotFound(const std::string& path) {
  throw velk::IoError("Could not find file '" + path + "'");
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

void RemoveFile(const fs::path& path) {
  std::error_code error;
  if (!fs::remove(path, error) && error) Fail("cannot delete " + path.string(), error);
}

void RemoveTree(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) Fail("cannot delete " + path.string(), error);
}

std::string ParentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

void RequireParent(const std::string& path) {
  const std::string parent = ParentOf(path);
  if (!parent.empty() && !IsFolder(parent)) {
    throw velk::IoError("Could not find a part of the path '" + path + "'");
  }
}

// Folder entries in name order, so that listings do not depend on the file system.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) Fail("cannot list " + folder.string(), error);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string RandomBoundary() {
  static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, 61);
  std::string boundary;
  for (int i = 0; i < 40; ++i)
    boundary += kChars[pick(device)];
  return boundary;
}

void CopyReplacing(const std::string& sourcePath, const std::string& destPath) {
  std::optional<velk::Bytes> data = velk::ReadFileBytes(sourcePath);
  if (!data) NotFound(sourcePath);
  velk::WriteFileReplacing(destPath, *data);
}

}  // namespace

std::string UFile::GetRegularPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string UFile::AbsolutePathToAssetPath(const std::string& absolutePath) {
  const std::string regular = GetRegularPath(absolutePath);
  const size_t at = regular.find("Assets");
  return at == std::string::npos ? regular : regular.substr(at);
}

int32_t UFile::StableStringHash(std::string_view text) {
  const std::u16string units = velk::Utf8ToUtf16(text);
  uint32_t h1 = 5381;
  uint32_t h2 = 5381;
  for (size_t i = 0; i < units.size(); i += 2) {
    if (units[i] == 0) break;
    h1 = (h1 * 33) ^ units[i];
    if (i + 1 >= units.size() || units[i + 1] == 0) break;
    h2 = (h2 * 33) ^ units[i + 1];
  }
  return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

std::string UFile::AssetName2AddressPath(const std::string& filePath) {
  const size_t slash = filePath.rfind('/');
  const size_t dot = filePath.rfind('.');
  const std::string stem = dot == std::string::npos ? filePath : filePath.substr(0, dot);
  const size_t segment = slash == std::string::npos ? 0 : slash + 1;
  const size_t extDot = filePath.find_last_of('.');
  std::string ext;
  if (extDot != std::string::npos && extDot >= segment) ext = filePath.substr(extDot);
  const std::string hash = std::to_string(StableStringHash(stem));
  if (slash != std::string::npos && slash >= 1) return filePath.substr(0, slash) + "/" + hash + ext;
  return hash + ext;
}

bool UFile::Exist(const std::string& filePath) { return IsFile(filePath); }

void UFile::CreateFile(const std::string& filePath, const Bytes& data) {
  velk::WriteFileReplacing(filePath, std::span<const uint8_t>(data));
}

void UFile::CreateFile(const std::string& filePath, const std::string& content) {
  velk::WriteFileReplacing(filePath, std::string_view(content));
}

void UFile::CreateFileDirectory(const std::string& filePath) {
  const std::string parent = ParentOf(filePath);
  if (!parent.empty() && !IsFolder(parent)) velk::CreateFolders(parent);
}

void UFile::DeleteFile(const std::string& filePath) {
  if (IsFile(filePath)) RemoveFile(filePath);
}

void UFile::ReFileName(const std::string& filePath, const std::string& newFilePath) {
  if (!IsFile(filePath)) return;
  MoveFile(filePath, newFilePath);
}

std::optional<UFile::Bytes> UFile::ReadFile(const std::string& filePath) {
  if (!IsFile(filePath)) return std::nullopt;
  return velk::ReadFileBytes(filePath);
}

std::string UFile::ReadFileStr(const std::string& filePath) {
  if (!IsFile(filePath)) return {};
  return velk::ReadFileText(filePath).value_or(std::string());
}

std::optional<std::vector<std::string>> UFile::ReadAllFileLine(const std::string& filePath) {
  if (!IsFile(filePath)) return std::nullopt;
  std::optional<std::string> text = velk::ReadFileText(filePath);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

void UFile::WriteAllText(const std::string& filePath, const std::string& content) {
  RequireParent(filePath);
  velk::WriteFileReplacing(filePath, std::string_view(content));
}

void UFile::WriteAllBytes(const std::string& filePath, const Bytes& content) {
  RequireParent(filePath);
  velk::WriteFileReplacing(filePath, std::span<const uint8_t>(content));
}

void UFile::CopyFile(const std::string& sourcePath, const std::string& destPath, bool overwrite) {
  if (!IsFile(sourcePath)) NotFound(sourcePath);
  CreateFileDirectory(destPath);
  if (!overwrite && fs::exists(destPath)) {
    throw velk::IoError("The file '" + destPath + "' already exists.");
  }
  CopyReplacing(sourcePath, destPath);
}

void UFile::CopyFile(const std::string& sourcePath, const std::string& destPath, bool overwrite,
                     int32_t) {
  if (!IsFile(sourcePath)) NotFound(sourcePath);
  if (fs::exists(destPath) && !overwrite) throw velk::IoError("file exist at " + destPath);
  CreateFileDirectory(destPath);
  // The destination is replaced by the rename at the end, never deleted ahead of the copy.
  CopyReplacing(sourcePath, destPath);
}

void UFile::MoveFile(const std::string& sourcePath, const std::string& destPath) {
  if (!IsFile(sourcePath)) NotFound(sourcePath);
  CreateFileDirectory(destPath);
  std::error_code error;
  fs::rename(sourcePath, destPath, error);
  if (!error) return;
  if (error != std::errc::cross_device_link) Fail("cannot move " + sourcePath, error);
  CopyReplacing(sourcePath, destPath);
  RemoveFile(sourcePath);
}

int64_t UFile::GetFileSize(const std::string& filePath) {
  std::error_code error;
  const auto size = fs::file_size(filePath, error);
  return error ? 0 : static_cast<int64_t>(size);
}

std::string UFile::FileMD5(const std::string& filePath) {
  std::ifstream stream(filePath, std::ios::binary);
  if (!stream || !IsFile(filePath)) return {};
  try {
    return Crypt::StreamMD5(stream);
  } catch (const velk::Error&) {
    return {};
  }
}

void UFile::CopyDirectory(const std::string& sourcePath, const std::string& destPath) {
  const std::string source = GetRegularPath(sourcePath);
  if (!IsFolder(destPath)) velk::CreateFolders(destPath);
  std::set<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.insert(GetRegularPath(it->path().string()));
  }
  if (error) Fail("cannot list " + source, error);
  for (const std::string& file : files) {
    std::string target = file;
    target.replace(target.find(source), source.size(), destPath);
    CopyFile(file, target, true);
  }
}

void UFile::reNameDirectory(const std::string& sourcePath, const std::string& destPath) {
  const std::string source = GetRegularPath(sourcePath);
  if (!IsFolder(source)) return;
  if (fs::exists(destPath)) RemoveTree(destPath);
  std::error_code error;
  fs::rename(source, destPath, error);
  if (error)
    throw velk::IoError("move of " + source + " to " + destPath + " failed: " + error.message());
}

void UFile::DeleteDirectory(const std::string& path) {
  const std::string folder = GetRegularPath(path);
  if (IsFolder(folder)) RemoveTree(folder);
}

void UFile::DeleteDirectory(const std::string& path, const std::string& exclude) {
  const std::string folder = GetRegularPath(path);
  if (!IsFolder(folder)) return;
  const std::vector<fs::directory_entry> entries = Entries(folder);
  for (const auto& entry : entries) {
    if (!entry.is_directory() || EqualsIgnoringCase(entry.path().filename().string(), exclude)) {
      continue;
    }
    try {
      RemoveTree(entry.path());
    } catch (const velk::IoError& error) {
      Logger::LogError("删除文件夹失败: " + GetRegularPath(entry.path().string()) + "，原因：" +
                       error.what());
    }
  }
  for (const auto& entry : entries) {
    if (entry.is_directory()) continue;
    try {
      RemoveFile(entry.path());
    } catch (const velk::IoError& error) {
      Logger::LogError("删除文件失败: " + GetRegularPath(entry.path().string()) + "，原因：" +
                       error.what());
    }
  }
}

void UFile::DeleteDirctory(const std::string& path, const std::string& searchPattern,
                           SearchOption searchOption) {
  const std::string folder = GetRegularPath(path);
  if (!IsFolder(folder)) return;
  std::vector<fs::path> matches;
  std::error_code error;
  auto consider = [&](const fs::directory_entry& entry) {
    if (entry.is_regular_file() && WildcardMatch(searchPattern, entry.path().filename().string())) {
      matches.push_back(entry.path());
    }
  };
  if (searchOption == SearchOption::AllDirectories) {
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      consider(*it);
    }
  } else {
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      consider(*it);
    }
  }
  if (error) Fail("cannot list " + folder, error);
  for (const fs::path& file : matches)
    RemoveFile(file);
}

void UFile::ClearFolder(const std::string& directoryPath) {
  Logger::LogError("ClearFolder:" + directoryPath);
  if (!IsFolder(directoryPath)) return;
  for (const auto& entry : Entries(directoryPath)) {
    if (entry.is_directory()) {
      RemoveTree(entry.path());
    } else {
      RemoveFile(entry.path());
    }
  }
}

std::set<std::string>& UFile::GetAllSubFiles(const std::string& directoryPath,
                                             std::set<std::string>& files) {
  for (const auto& entry : Entries(directoryPath)) {
    if (entry.is_directory()) {
      if (entry.path().filename() != ".svn") GetAllSubFiles(entry.path().string(), files);
    } else if (entry.is_regular_file()) {
      files.insert(GetRegularPath(entry.path().string()));
    }
  }
  return files;
}

std::vector<std::string> UFile::GetAllSubFiles(const std::string& directoryPath,
                                               std::vector<std::string> files) {
  std::set<std::string> found;
  GetAllSubFiles(directoryPath, found);
  const std::set<std::string> known(files.begin(), files.end());
  for (const std::string& path : found) {
    if (!known.contains(path)) files.push_back(path);
  }
  return files;
}

UFile::SizedFiles& UFile::GetAllSubFiles(const std::string& directoryPath, SizedFiles& files) {
  const std::vector<fs::directory_entry> entries = Entries(directoryPath);
  for (const auto& entry : entries) {
    if (entry.is_regular_file()) {
      files.emplace_back(GetRegularPath(entry.path().string()),
                         static_cast<int64_t>(entry.file_size()));
    }
  }
  for (const auto& entry : entries) {
    if (entry.is_directory()) GetAllSubFiles(entry.path().string(), files);
  }
  return files;
}

std::optional<UFile::Bytes> UFile::GetTextForStreamingAssets(const std::string& path) {
  // The packaged folder is an ordinary folder on this platform, so the read is direct.
  std::optional<Bytes> bytes;
  try {
    bytes = velk::ReadFileBytes(path);
  } catch (const velk::IoError&) {
  }
  if (!bytes) {
    Logger::LogError("error while reading files : " + path);
    return std::nullopt;
  }
  Logger::Log("File content :  " + std::string(bytes->begin(), bytes->end()));
  return bytes;
}

UFile::Bytes UFile::BuildMultipartBody(std::span<const FormSection> sections,
                                       std::string_view boundary) {
  Bytes body;
  if (sections.empty()) return body;
  auto append = [&body](std::string_view text) {
    body.insert(body.end(), text.begin(), text.end());
  };
  for (size_t i = 0; i < sections.size(); ++i) {
    const FormSection& section = sections[i];
    if (i > 0) append("\r\n");
    append("--");
    append(boundary);
    append("\r\n");
    append("Content-Disposition: form-data");
    if (!section.name.empty()) {
      append("; name=\"");
      append(section.name);
      append("\"");
    }
    if (!section.fileName.empty()) {
      append("; filename=\"");
      append(section.fileName);
      append("\"");
    }
    append("\r\n");
    if (section.contentType) {
      append("Content-Type: ");
      append(*section.contentType);
      append("\r\n");
    }
    append("\r\n");
    body.insert(body.end(), section.data.begin(), section.data.end());
  }
  append("\r\n--");
  append(boundary);
  append("--\r\n");
  return body;
}

namespace {

/// Advances the upload once a frame through the main-thread queue until it ends, then reports.
void PollUpload(std::shared_ptr<velk::HttpRequest> request, velk::Delegate<void(bool)> callback) {
  velk::HttpClient::Instance().Poll();
  if (!request->IsDone()) {
    Loom::QueueOnMainThread([request = std::move(request), callback = std::move(callback)] {
      PollUpload(request, callback);
    });
    return;
  }
  bool succeeded = request->Succeeded();
  if (succeeded) {
    Logger::Log("Upload successful");
  } else {
    Logger::LogError("Upload failed: " + request->ErrorText() + " " + request->BodyText());
  }
  callback(succeeded);
}

}  // namespace

void UFile::UploadFile(const std::string& filePath, const std::string& fileName,
                       const std::string& uploadUrl,
                       const std::map<std::string, std::string>& fields,
                       velk::Delegate<void(bool)> callback) {
  std::vector<FormSection> sections;
  for (const auto& [key, value] : fields) {
    sections.push_back({key, {}, std::nullopt, Bytes(value.begin(), value.end())});
  }
  CustomUploadFileSection file{"file", {}, fileName};
  std::optional<Bytes> data = ReadFile(filePath);
  if (!data) NotFound(filePath);
  file._sectionData = std::move(*data);
  sections.push_back(
      {file.sectionName(), file.fileName(), file.contentType(), std::move(file._sectionData)});

  const std::string boundary = RandomBoundary();
  velk::HttpRequestSpec spec;
  spec.method = velk::HttpMethod::Post;
  spec.url = uploadUrl;
  CustomSetupUploadPost(spec, sections, boundary);
  PollUpload(velk::HttpClient::Instance().Start(std::move(spec)), std::move(callback));
}

void UFile::CustomSetupUploadPost(velk::HttpRequestSpec& request,
                                  std::span<const FormSection> sections,
                                  std::string_view boundary) {
  request.body = BuildMultipartBody(sections, boundary);
  request.contentType = "multipart/form-data; boundary=" + std::string(boundary);
}
