/*
 * Hands each message that passes the minimum level to the registered listeners and then to the
 * sinks, or to stderr when there is no sink. One mutex guards both lists, while the level and the
 * error count are atomics read without it. A `LogCapture` is itself a sink for as long as it
 * lives, storing messages under a mutex of its own.
 */
#include "engine/base/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace velk {
namespace {

struct Sinks {
  std::mutex mutex;
  std::vector<std::pair<int, LogSinkFn>> list;
  std::vector<std::pair<int, LogSinkFn>> listeners;
  int nextId = 1;
  // Number of live captures; above zero, an empty sink list no longer means stderr.
  int quiet = 0;
};

// Never destroyed, so that destructors of static objects can still log at exit.
Sinks& TheSinks() {
  static Sinks* sinks = new Sinks;
  return *sinks;
}

std::atomic<LogLevel> gMinLevel{LogLevel::Info};
std::atomic<uint64_t> gErrors{0};

}  // namespace

// `Log` prints the name with `%s` through `data()`, so every result must stay a null-terminated
// literal.
std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log(LogLevel level, std::string_view message) {
  // Counted before the level test, so errors add up even when the minimum level drops them.
  if (level == LogLevel::Error) gErrors.fetch_add(1, std::memory_order_relaxed);
  if (level < gMinLevel.load(std::memory_order_relaxed)) return;
  Sinks& sinks = TheSinks();
  std::vector<LogSinkFn> targets;
  std::vector<LogSinkFn> listeners;
  bool quiet;
  {
    // The targets are copied under the lock and called after it is released, so a sink may itself
    // log, or add and remove sinks, without a deadlock.
    std::lock_guard lock(sinks.mutex);
    targets.reserve(sinks.list.size());
    for (auto& [id, sink] : sinks.list)
      targets.push_back(sink);
    for (auto& [id, listener] : sinks.listeners)
      listeners.push_back(listener);
    quiet = sinks.quiet > 0;
  }
  for (auto& listener : listeners)
    listener(level, message);
  // Listeners do not count here: with listeners alone the message still goes to stderr.
  if (targets.empty() && !quiet) {
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level).data(), int(message.size()),
                 message.data());
    return;
  }
  for (auto& sink : targets)
    sink(level, message);
}

int AddLogSink(LogSinkFn sink) {
  Sinks& sinks = TheSinks();
  std::lock_guard lock(sinks.mutex);
  int id = sinks.nextId++;
  sinks.list.emplace_back(id, std::move(sink));
  return id;
}

void RemoveLogSink(int id) {
  Sinks& sinks = TheSinks();
  std::lock_guard lock(sinks.mutex);
  std::erase_if(sinks.list, [id](const auto& entry) { return entry.first == id; });
}

int AddLogListener(LogSinkFn listener) {
  Sinks& sinks = TheSinks();
  std::lock_guard lock(sinks.mutex);
  // Sinks and listeners draw from one counter, so an id is never in both lists and removing it
  // from the wrong one does nothing.
  int id = sinks.nextId++;
  sinks.listeners.emplace_back(id, std::move(listener));
  return id;
}

void RemoveLogListener(int id) {
  Sinks& sinks = TheSinks();
  std::lock_guard lock(sinks.mutex);
  std::erase_if(sinks.listeners, [id](const auto& entry) { return entry.first == id; });
}

void SetMinLogLevel(LogLevel level) { gMinLevel.store(level, std::memory_order_relaxed); }
LogLevel MinLogLevel() { return gMinLevel.load(std::memory_order_relaxed); }
uint64_t ErrorCount() { return gErrors.load(std::memory_order_relaxed); }

LogCapture::LogCapture() {
  // The sink holds `this`, so the capture must stay at its address until its destructor runs.
  _sink = AddLogSink([this](LogLevel level, std::string_view message) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::string(message)});
  });
  Sinks& sinks = TheSinks();
  std::lock_guard lock(sinks.mutex);
  ++sinks.quiet;
}

LogCapture::~LogCapture() {
  // The sink goes before the quiet count drops, so a message logged between the two steps does not
  // reach stderr.
  RemoveLogSink(_sink);
  Sinks& sinks = TheSinks();
  std::lock_guard lock(sinks.mutex);
  --sinks.quiet;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
  std::lock_guard lock(_mutex);
  return _entries;
}

void LogCapture::Clear() {
  std::lock_guard lock(_mutex);
  _entries.clear();
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  std::lock_guard lock(_mutex);
  for (const auto& entry : _entries) {
    // Takes the given level and those above it, whereas `Count` wants the exact level.
    if (entry.level >= level && entry.message.find(text) != std::string::npos) return true;
  }
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(_mutex);
  size_t count = 0;
  for (const auto& entry : _entries)
    count += entry.level == level;
  return count;
}

}  // namespace velk
