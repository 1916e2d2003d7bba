// The one log facade of the native half and the scripts. Every text goes first to the shell's file
// hook, then to the engine's log at the matching level. The formatting forms share one builder and
// are for the main thread; other threads use the one-argument `LogError`, which formats nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/composite_format.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT Logger {
 public:
  using FormatArg = Velk::Text::FormatArg;
  using FileHook = std::function<void(std::string_view)>;

  /// From now on the engine's log writes only errors; every text still reaches the file hook.
  static void InitLogger();
  /// The formatted text: `format` with its placeholders filled from `para`, or `format` untouched
  /// (braces included) when there are no arguments.
  static std::string SetLoggerSb(const std::string& format);
  VELK_NATIVE static std::string SetLoggerSb(const std::string& format,
                                             std::span<const FormatArg> para);
  /// The scripts' forms of the formatting operations take their arguments as an argument array:
  /// booleans, numbers and strings fill placeholders, nil fills nothing, and any other value is
  /// an argument error.
  static std::string SetLoggerSb(const std::string& format, const velk::LuaValueList& para);
  static void Log(const std::string& s, const velk::LuaValueList& p);
  static void LogWarning(const std::string& s, const velk::LuaValueList& p);
  static void LogError(const std::string& s, const velk::LuaValueList& para);
  static void Assert(bool condition, const std::string& s, const velk::LuaValueList& p);

  static void Log(const std::string& s);
  VELK_NATIVE static void Log(const std::string& s, std::span<const FormatArg> p);
  /// The object form: the local time and " -- " ahead of the value's text.
  VELK_NATIVE static void LogValue(const FormatArg& o);
  static void LogWarning(const std::string& s);
  VELK_NATIVE static void LogWarning(const std::string& s, std::span<const FormatArg> p);
  /// Safe from any thread.
  static void LogError(const std::string& s);
  VELK_NATIVE static void LogError(const std::string& s, std::span<const FormatArg> para);
  static void Assert(bool condition, const std::string& s);
  VELK_NATIVE static void Assert(bool condition, const std::string& s,
                                 std::span<const FormatArg> p);
  /// Logs `str` followed by the current call stack, one frame a line, at error level.
  static void LogStackTrace(const std::string& str);
  /// The heap in use, in whole mebibytes, followed by " mb".
  static std::string UseMemory();

  /// Installed by the shell: receives every text before the engine's log does.
  VELK_NATIVE static void SetFileHook(FileHook hook);
  VELK_NATIVE static std::string FormatMemory(uint64_t bytes);

  template <class... Args>
  VELK_NATIVE static void Logf(const std::string& s, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{Velk::Text::ToFormatArg(args)...};
    Log(s, std::span<const FormatArg>(list.data(), list.size()));
  }
  template <class... Args>
  VELK_NATIVE static void LogWarningf(const std::string& s, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{Velk::Text::ToFormatArg(args)...};
    LogWarning(s, std::span<const FormatArg>(list.data(), list.size()));
  }
  template <class... Args>
  VELK_NATIVE static void LogErrorf(const std::string& s, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{Velk::Text::ToFormatArg(args)...};
    LogError(s, std::span<const FormatArg>(list.data(), list.size()));
  }
};

/// Named stopwatches for ad-hoc measurement around a piece of code. Main thread only.
class GameProfiler {
 public:
  /// Starts (or restarts) the stopwatch of the key.
  static void BeginProfiler(const std::string& key);
  /// Stops the key's stopwatch and forgets it; the elapsed milliseconds, or -1 for an unknown key.
  static double EndProfiler(const std::string& key);
};

/// A scope marker with a tag; ending it does nothing.
class GameProfilerScope {
 public:
  explicit GameProfilerScope(std::string tag) : _tag(std::move(tag)) {}

 private:
  std::string _tag;
};
