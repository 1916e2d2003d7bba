// Whole-file reads and crash-safe writes, and the one check that keeps a caller's name inside the
// folder it was meant for. Stateless apart from the fault injector of the tests; any thread may
// call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

using Bytes = std::vector<uint8_t>;

/// The file's bytes; no value when no file exists at the path. Other failures (a folder at the
/// path, no permission, a read error) throw `IoError`.
std::optional<Bytes> ReadFileBytes(const std::string& path);
/// `ReadFileBytes` as text (the bytes unchanged, UTF-8 by convention).
std::optional<std::string> ReadFileText(const std::string& path);

/// Replaces the file at `path` with `data` so that a crash or a failed write never loses the old
/// file: the data goes to a temporary file in the same folder, which is flushed to the disk and
/// then renamed over the old one. Creates missing parent folders. Throws `IoError` on failure,
/// leaving the old file as it was and no temporary file behind.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> data);
void WriteFileReplacing(const std::string& path, std::string_view text);

/// Creates the folder and its missing ancestors. Throws `IoError` on failure.
void CreateFolders(const std::string& folder);

/// The path of `name` inside `folder`, or no value when `name` would leave the folder: an empty
/// name, an absolute name, a NUL byte, or ".." steps that climb above the folder. Backslashes count
/// as separators, "." steps and doubled separators are dropped. The check is lexical: it does not
/// follow links. Every caller that builds a path from outside input (scripts, servers, content
/// manifests, archives) goes through here.
std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name);

/// Counts the primitive file operations (open, write, flush, close, rename) of this module and can
/// make the Nth one fail, so that tests can walk every failure point of a write.
class FileFaults {
 public:
  /// The next `n`th operation from now (1 = the very next) fails; 0 disarms.
  static void FailNth(int n);
  static void Reset();
  /// Operations counted since the last `FailNth` or `Reset`.
  static int Count();
  /// Counts one primitive file operation of a writer outside this module (a streaming writer of
  /// its own); true when that operation must fail.
  static bool Hit();
};

}  // namespace velk
