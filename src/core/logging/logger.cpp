/*
 * Turns a format string and its arguments into one text, passes it to the installed file hook and
 * then to the engine's log. Calls with Lua values convert them through `ScriptArgs` and join the
 * span forms, which build their text in a single static string. The hook is guarded by a mutex,
 * while that string and the stopwatch map at the end have no lock. Stopwatches work in pairs:
 * `BeginProfiler` stores a start time under a key and `EndProfiler` consumes it.
 */
#include "core/logging/logger.h"

#include <execinfo.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/heap.h"
#include "engine/base/log.h"

namespace {

// The mutex guards `hook`, which one thread may replace while another is logging.
struct HookState {
  std::mutex mutex;
  Logger::FileHook hook;
};

// Created on the first call, so a text logged during static initialisation already finds a usable
// mutex and an empty hook.
HookState& Hook() {
  static HookState state;
  return state;
}

// Copies the hook under the lock and calls it after the lock is released. The mutex is not
// recursive, so a hook that logs or calls `SetFileHook` itself would deadlock if it ran inside the
// lock. With no hook installed the text is skipped here.
void ToFile(std::string_view text) {
  Logger::FileHook hook;
  {
    std::lock_guard lock(Hook().mutex);
    hook = Hook().hook;
  }
  if (hook) hook(text);
}

// Script values as format arguments; the strings stay owned by `values`.
std::vector<Logger::FormatArg> ScriptArgs(const velk::LuaValueList& values) {
  std::vector<Logger::FormatArg> args;
  args.reserve(values.size());
  for (const velk::LuaValue& value : values) {
    switch (value.GetKind()) {
      case velk::LuaValue::Kind::Nil:
        // Nil still takes a slot, so that in the arguments (nil, 5) the 5 stays at index 1.
        args.emplace_back();
        break;
      case velk::LuaValue::Kind::Boolean:
        args.emplace_back(value.AsBool());
        break;
      case velk::LuaValue::Kind::Integer:
        args.emplace_back(value.AsInteger());
        break;
      case velk::LuaValue::Kind::Number:
        args.emplace_back(value.AsNumber());
        break;
      case velk::LuaValue::Kind::String:
        args.emplace_back(std::string_view(value.AsString()));
        break;
      default:
        // Conversion happens before formatting, so an unsupported value throws with nothing
        // logged.
        throw velk::ArgumentError("a log argument must be a boolean, a number or a string, not " +
                                  std::string(value.KindName()));
    }
  }
  return args;
}

std::string& Builder() {
  static std::string _loggerSb;
  return _loggerSb;
}

}  // namespace

void Logger::SetFileHook(FileHook hook) {
  std::lock_guard lock(Hook().mutex);
  Hook().hook = std::move(hook);
}

void Logger::InitLogger() { velk::SetMinLogLevel(velk::LogLevel::Error); }

std::string Logger::SetLoggerSb(const std::string& format, std::span<const FormatArg> para) {
  // Clearing first drops the previous text; returning by value gives the caller a copy that the
  // next call cannot change.
  std::string& sb = Builder();
  sb.clear();
  if (para.empty()) {
    sb += format;
  } else {
    Velk::Text::AppendCompositeFormat(sb, format, para);
  }
  return sb;
}

namespace {
// The declared span type makes the forms without arguments pick the span overloads.
constexpr std::span<const Logger::FormatArg> kNoArgs;
}  // namespace

std::string Logger::SetLoggerSb(const std::string& format) { return SetLoggerSb(format, kNoArgs); }

std::string Logger::SetLoggerSb(const std::string& format, const velk::LuaValueList& para) {
  return SetLoggerSb(format, ScriptArgs(para));
}

void Logger::Log(const std::string& s, const velk::LuaValueList& p) { Log(s, ScriptArgs(p)); }

void Logger::LogWarning(const std::string& s, const velk::LuaValueList& p) {
  LogWarning(s, ScriptArgs(p));
}

void Logger::LogError(const std::string& s, const velk::LuaValueList& para) {
  LogError(s, ScriptArgs(para));
}

void Logger::Assert(bool condition, const std::string& s, const velk::LuaValueList& p) {
  // The condition is tested before the conversion, so a passing assert neither builds arguments
  // nor throws on an unsupported one.
  if (!condition) Assert(condition, s, ScriptArgs(p));
}

void Logger::Log(const std::string& s) { Log(s, kNoArgs); }

void Logger::LogWarning(const std::string& s) { LogWarning(s, kNoArgs); }

void Logger::Assert(bool condition, const std::string& s) { Assert(condition, s, kNoArgs); }

void Logger::Log(const std::string& s, std::span<const FormatArg> p) {
  const std::string text = SetLoggerSb(s, p);
  ToFile(text);
  velk::Log(velk::LogLevel::Info, text);
}

void Logger::LogValue(const FormatArg& o) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the second: 1700000000123 ms gives 123, printed in three
  // digits after the stamp.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  const std::string text =
      fmt::format("[{}:{:03}] -- {}", stamp, millis, Velk::Text::ArgToString(o));
  ToFile(text);
  velk::Log(velk::LogLevel::Info, text);
}

void Logger::LogWarning(const std::string& s, std::span<const FormatArg> p) {
  const std::string text = SetLoggerSb(s, p);
  ToFile(text);
  velk::Log(velk::LogLevel::Warning, text);
}

void Logger::LogError(const std::string& s) {
  // Bypasses `Builder()`; formatting here would bring the unlocked string into calls from other
  // threads.
  ToFile(s);
  velk::Log(velk::LogLevel::Error, s);
}

void Logger::LogError(const std::string& s, std::span<const FormatArg> para) {
  const std::string text = SetLoggerSb(s, para);
  ToFile(text);
  velk::Log(velk::LogLevel::Error, text);
}

void Logger::Assert(bool condition, const std::string& s, std::span<const FormatArg> p) {
  if (condition) return;
  const std::string text = "Assert failed! Message:\n" + SetLoggerSb(s, p);
  ToFile(text);
  LogError(text);
}

void Logger::LogStackTrace(const std::string& str) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  std::string text = str + "\r\n";
  // Frame 0 is this function itself, so the listing starts with its caller.
  for (int i = 1; i < count; ++i) {
    std::string_view line = symbols ? symbols[i] : "?";
    // "binary(symbol+offset) [address]": the binary stands where the source file would.
    const size_t open = line.find('(');
    std::string_view file = line.substr(0, open);
    std::string_view method = open == std::string_view::npos ? "" : line.substr(open + 1);
    method = method.substr(0, method.find(')'));
    if (size_t slash = file.rfind('/'); slash != std::string_view::npos) {
      file = file.substr(slash + 1);
    }
    text += fmt::format("{} {}\r\n", file, method);
  }
  // `backtrace_symbols` returns one allocated block, so a single free releases all the lines; a
  // null result is fine too.
  free(symbols);
  LogError(text);
}

// Integer division drops the fraction: 5767168 bytes, which is 5.5 mebibytes, gives "5 mb".
std::string Logger::FormatMemory(uint64_t bytes) { return std::to_string(bytes / 1048576) + " mb"; }

std::string Logger::UseMemory() { return FormatMemory(velk::HeapBytesInUse()); }

namespace {
std::unordered_map<std::string, std::chrono::steady_clock::time_point>& Samplers() {
  static std::unordered_map<std::string, std::chrono::steady_clock::time_point> _samplers;
  return _samplers;
}
}  // namespace

void GameProfiler::BeginProfiler(const std::string& key) {
  // The steady clock is unaffected by changes of the system time.
  Samplers()[key] = std::chrono::steady_clock::now();
}

double GameProfiler::EndProfiler(const std::string& key) {
  auto found = Samplers().find(key);
  if (found == Samplers().end()) return -1;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - found->second)
          .count();
  // Erased only after the start time has been read; a second call for the same key then returns
  // -1.
  Samplers().erase(found);
  return ms;
}
