// Classes that the binding tests drive from scripts: one of every shape that scripts can meet.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/macros.h"

namespace Probe {

enum class VELK_REFLECT EColor { Red = 1, Green = 2, Blue = 4 };

/// A value type: crosses as a copy.
struct VELK_REFLECT Point {
  float x = 0;
  float y = 0;
  float z = 0;

  Point() = default;
  Point(float x, float y, float z);
  Point operator+(const Point& other) const;
  Point operator-() const;
  bool operator==(const Point& other) const;
  float Dot(const Point& other) const;
  static Point Up();

  friend Point operator*(Point p, float s) { return {p.x * s, p.y * s, p.z * s}; }
  friend Point operator*(float s, Point p) { return p * s; }
};

/// A record that scripts give as a table.
struct VELK_REFLECT Settings {
  std::string name;
  int32_t level = 0;
  std::vector<int32_t> ids;
  bool enabled = false;
};

/// An interface: scripts hand over any object that implements it.
class VELK_REFLECT IWatcher {
 public:
  virtual ~IWatcher() = default;
  virtual void Seen(int32_t value) = 0;
  virtual int32_t Total() = 0;
};

class VELK_REFLECT Unit : public velk::Object {
 public:
  enum class EState { Idle, Moving = 5, Dead };
  static constexpr int32_t kMaxLevel = 99;
  /// Units made since the process started; scripts may reset it.
  static int32_t created;

  Unit();
  explicit Unit(std::string name);

  virtual int32_t Step(int32_t by);
  static int64_t Twice(int64_t value);
  int32_t Add(int32_t a);
  int32_t Add(int32_t a, int32_t b);
  std::string Add(const std::string& text);
  bool TryFind(int32_t key, int32_t& value);
  void Swap(VELK_REF int32_t& a, VELK_REF int32_t& b);
  std::vector<uint8_t> Echo(const std::vector<uint8_t>& bytes);
  int32_t Sum(const std::vector<int32_t>& values);
  std::map<int64_t, int32_t> Invert(const std::map<int32_t, int64_t>& values);
  void Configure(const Settings& settings);
  Settings Current() const;
  Point Move(const Point& by);
  Unit* Partner() const;
  void Link(Unit* other);
  double Mix(double a, double b);
  int32_t Scaled(int32_t value, int32_t factor = 2);
  std::optional<int32_t> Maybe(bool give);
  std::string Describe(const std::variant<std::monostate, int64_t, std::string>& value);
  /// How many of an argument array's values are set, and how many it has.
  int32_t CountSet(const std::vector<std::variant<std::monostate, int64_t, std::string>>& values);
  /// The kinds of an argument array of any script values, in order and joined by commas.
  std::string Kinds(const velk::LuaValueList& values);
  /// The same values, last first.
  velk::LuaValueList Reversed(const velk::LuaValueList& values);
  /// This unit, nobody and `other`.
  std::vector<Unit*> Trio(Unit* other);
  /// A name for messages; patches may give their own.
  const char* Title() const;
  /// Takes a hit through the protected `Guard`.
  int32_t Hit(int32_t damage);
  /// Adds up what `handler` gives for each step of the path.
  int32_t Fold(const velk::Delegate<int32_t(int32_t)>& handler);
  void Listen(velk::Delegate<void(const std::string&)> listener);
  velk::Delegate<void(const std::string&)> Listener() const;
  void Notify(const std::string& text);
  /// Tells the listeners of `onShout`.
  void Shout(int32_t value);
  /// Keeps a watcher while its object lives and tells it every later `Report`.
  void Watch(IWatcher* watcher);
  IWatcher* Watching() const;
  /// Tells the watcher kept, or `other`, and gives its total.
  int32_t Report(int32_t value);
  int32_t ReportTo(IWatcher& other, int32_t value);
  /// A copy of the tags, and all tags replaced.
  velk::OrderedMap<int32_t, std::string> CopyTags() const;
  void ReplaceTags(const velk::OrderedMap<int32_t, std::string>& replacement);

  /// A callback that scripts may set and native code calls.
  static velk::Delegate<int32_t(int32_t)> doubler;

  VELK_PROPERTY int32_t GetLevel() const;
  VELK_PROPERTY void SetLevel(int32_t level);
  /// The unit that scripts reach without making one.
  VELK_PROPERTY static Unit* Instance();

  EState state = EState::Idle;
  std::string name;
  Point position;
  std::vector<int32_t> path;
  /// An event that scripts listen to.
  velk::MulticastDelegate<void(int32_t)> onShout;
  /// Containers that scripts see live, in their own order.
  velk::OrderedMap<int32_t, std::string> tags;
  std::deque<int32_t> queue;

 protected:
  virtual int32_t Guard(int32_t damage);

 private:
  int32_t _level = 1;
  Settings _settings;
  velk::Weak<Unit> _partner;
  velk::Delegate<void(const std::string&)> _listener;
  IWatcher* _watcher = nullptr;
  velk::Weak<velk::Object> _watcherLife;
};

class VELK_REFLECT Soldier : public Unit {
 public:
  Soldier();

  int32_t Step(int32_t by) override;

 protected:
  /// Soldiers take the whole hit.
  int32_t Guard(int32_t damage) override;
};

/// Implements the watcher without being marked: the marked class below inherits it.
class WatcherBase : public IWatcher {
 public:
  void Seen(int32_t value) override { _total += value; }
  int32_t Total() override { return _total; }

 private:
  int32_t _total = 0;
};

/// Declares none of the watcher's methods: scripts reach them through the interface.
class VELK_REFLECT Watcher : public velk::Object, public WatcherBase {};

}  // namespace Probe
