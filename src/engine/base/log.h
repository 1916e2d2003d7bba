// The engine's log: levels, installable sinks and a capture for tests. Thread-safe; sinks run on
// the thread that logs.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace velk {

enum class LogLevel : uint8_t { Debug, Info, Warning, Error };

using LogSinkFn = std::function<void(LogLevel, std::string_view)>;

/// Writes one message to every sink at or above the minimum level. With no sink installed the
/// message goes to standard error.
void Log(LogLevel level, std::string_view message);
/// Installs a sink; returns its id for `RemoveLogSink`.
int AddLogSink(LogSinkFn sink);
void RemoveLogSink(int id);
/// Installs a listener: it sees every message that passes the minimum level, like a sink, but
/// leaves the default output to standard error as it is. Returns its id for `RemoveLogListener`.
int AddLogListener(LogSinkFn listener);
void RemoveLogListener(int id);
void SetMinLogLevel(LogLevel level);
LogLevel MinLogLevel();
/// Messages logged at `Error` since the process started (for the drive's "unexpected error" check).
uint64_t ErrorCount();
std::string_view LogLevelName(LogLevel level);

template <class... Args>
void LogDebug(fmt::format_string<Args...> format, Args&&... args) {
  if (MinLogLevel() > LogLevel::Debug) return;
  Log(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
  Log(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
  Log(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
  Log(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

/// Collects what is logged while it lives; the default sink stays quiet meanwhile.
class LogCapture {
 public:
  struct Entry {
    LogLevel level;
    std::string message;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// A copy of what was caught so far.
  std::vector<Entry> Entries() const;
  /// True when some entry at `level` or above contains `text`.
  bool Contains(std::string_view text, LogLevel level = LogLevel::Debug) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  int _sink = 0;
  mutable std::mutex _mutex;
  std::vector<Entry> _entries;
};

}  // namespace velk
