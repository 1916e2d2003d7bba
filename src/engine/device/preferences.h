// The persistent key-value preferences of the player: integer, float and string values under string
// keys, kept in memory and written to one file by an explicit `Save`. A key holds one value of one
// kind; setting another kind replaces it. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace velk {

class Preferences {
 public:
  /// The process's preferences, loaded on first use from "prefs.json" in the persistent folder.
  static Preferences& Instance();
  /// The process's preferences when they were loaded (for teardown).
  static Preferences* TryInstance();

  /// Preferences kept in `file`, loaded at once. A missing file gives no values; a damaged one
  /// gives no values and a warning in the log, and is replaced at the next `Save`.
  explicit Preferences(std::string file);

  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  /// The stored value, or `fallback` when the key is missing or holds another kind.
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Writes every value to the file through replace-and-rename, so that a crash keeps either the
  /// old file or the new one. Returns false (and logs the error) when the write failed; the values
  /// stay in memory. Does nothing when nothing changed since the last load or save.
  bool Save();
  /// True when values changed since the last load or save.
  bool IsDirty() const { return _dirty; }
  const std::string& File() const { return _file; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Load();

  std::string _file;
  std::map<std::string, Value, std::less<>> _values;
  bool _dirty = false;
};

}  // namespace velk
