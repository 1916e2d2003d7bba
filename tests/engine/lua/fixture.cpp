/*
 * Gives small, predictable results, so that the returned value alone can show which overload,
 * override or conversion ran. Most state sits in `Unit`: `Step` and the level accessors share
 * `_level`, `TryFind` and `Fold` read `path`, and `Watch` stores what `Watching` and `Report` read
 * later. `Soldier` changes results through the virtual `Step` and `Guard`.
 */
#include "fixture.h"

#include "engine/base/error.h"

namespace Probe {

Point::Point(float x, float y, float z) : x(x), y(y), z(z) {}

Point Point::operator+(const Point& other) const { return {x + other.x, y + other.y, z + other.z}; }

Point Point::operator-() const { return {-x, -y, -z}; }

bool Point::operator==(const Point& other) const {
  return x == other.x && y == other.y && z == other.z;
}

float Point::Dot(const Point& other) const { return x * other.x + y * other.y + z * other.z; }

Point Point::Up() { return {0, 1, 0}; }

// Both constructors raise this and nothing here lowers it, so it counts units made, not units
// alive.
int32_t Unit::created = 0;

Unit::Unit() { ++created; }

Unit::Unit(std::string name) : name(std::move(name)) { ++created; }

// Returns the new level. Levels start at 1, so `Step(4)` on a fresh unit gives 5.
int32_t Unit::Step(int32_t by) {
  _level += by;
  return _level;
}

int64_t Unit::Twice(int64_t value) { return value * 2; }

int32_t Unit::Add(int32_t a) { return _level + a; }

int32_t Unit::Add(int32_t a, int32_t b) { return a + b; }

std::string Unit::Add(const std::string& text) { return name + text; }

// On failure `value` keeps what the caller put there. With path {4, 5}, key 1 gives 5, while keys
// 2 and -1 give false.
bool Unit::TryFind(int32_t key, int32_t& value) {
  if (key < 0 || static_cast<size_t>(key) >= path.size()) return false;
  value = path[static_cast<size_t>(key)];
  return true;
}

void Unit::Swap(int32_t& a, int32_t& b) { std::swap(a, b); }

std::vector<uint8_t> Unit::Echo(const std::vector<uint8_t>& bytes) { return bytes; }

int32_t Unit::Sum(const std::vector<int32_t>& values) {
  int32_t sum = 0;
  for (int32_t value : values)
    sum += value;
  return sum;
}

// Keys are visited in ascending order, so among equal values the largest key wins: {1: 10, 2: 10}
// becomes {10: 2}.
std::map<int64_t, int32_t> Unit::Invert(const std::map<int32_t, int64_t>& values) {
  std::map<int64_t, int32_t> inverted;
  for (const auto& [key, value] : values)
    inverted[value] = key;
  return inverted;
}

void Unit::Configure(const Settings& settings) { _settings = settings; }

Settings Unit::Current() const { return _settings; }

Point Unit::Move(const Point& by) {
  position = position + by;
  return position;
}

Unit* Unit::Partner() const { return _partner.Get(); }

void Unit::Link(Unit* other) { _partner = other; }

// The unequal weights expose swapped arguments: `Mix(1, 5)` is 4, `Mix(5, 1)` is 2.
double Unit::Mix(double a, double b) { return a * 0.25 + b * 0.75; }

int32_t Unit::Scaled(int32_t value, int32_t factor) { return value * factor; }

std::optional<int32_t> Unit::Maybe(bool give) {
  if (!give) return std::nullopt;
  return 7;
}

std::string Unit::Describe(const std::variant<std::monostate, int64_t, std::string>& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return "int " + std::to_string(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return "text " + *text;
  return "none";
}

int32_t Unit::CountSet(
    const std::vector<std::variant<std::monostate, int64_t, std::string>>& values) {
  int32_t set = 0;
  for (const auto& value : values)
    set += value.index() != 0 ? 1 : 0;
  // Packs both counts into one number: {unset, 5, "a"} gives 203. The two stay readable apart only
  // below 100 values.
  return set * 100 + static_cast<int32_t>(values.size());
}

std::string Unit::Kinds(const velk::LuaValueList& values) {
  std::string kinds;
  for (const velk::LuaValue& value : values)
    kinds += (kinds.empty() ? "" : ",") + std::string(value.KindName());
  return kinds;
}

velk::LuaValueList Unit::Reversed(const velk::LuaValueList& values) {
  return velk::LuaValueList(values.rbegin(), values.rend());
}

std::vector<Unit*> Unit::Trio(Unit* other) { return {this, nullptr, other}; }

// The cast goes sideways to the object base, which gives the weak handle something to track. It
// yields null for a null watcher or one that is no `velk::Object`, and `Watching` then reports
// nobody.
void Unit::Watch(IWatcher* watcher) {
  _watcher = watcher;
  _watcherLife = dynamic_cast<velk::Object*>(watcher);
}

// The raw pointer is not cleared when its object dies, so the weak handle decides whether it may
// be handed out.
IWatcher* Unit::Watching() const { return _watcherLife.Get() ? _watcher : nullptr; }

int32_t Unit::Report(int32_t value) {
  IWatcher* watcher = Watching();
  if (!watcher) throw velk::NullReferenceError("no watcher");
  return ReportTo(*watcher, value);
}

velk::OrderedMap<int32_t, std::string> Unit::CopyTags() const { return tags; }

void Unit::ReplaceTags(const velk::OrderedMap<int32_t, std::string>& replacement) {
  tags = replacement;
}

int32_t Unit::ReportTo(IWatcher& other, int32_t value) {
  // `Seen` comes first so that the total already includes `value`.
  other.Seen(value);
  return other.Total();
}

const char* Unit::Title() const { return "unit"; }

// Reaches the override through virtual dispatch: `Hit(9)` gives 4 on a plain unit and 9 on a
// soldier.
int32_t Unit::Hit(int32_t damage) { return Guard(damage); }

int32_t Unit::Guard(int32_t damage) { return damage / 2; }

int32_t Unit::Fold(const velk::Delegate<int32_t(int32_t)>& handler) {
  int32_t sum = 0;
  for (int32_t step : path)
    sum += handler(step);
  return sum;
}

void Unit::Listen(velk::Delegate<void(const std::string&)> listener) {
  _listener = std::move(listener);
}

velk::Delegate<void(const std::string&)> Unit::Listener() const { return _listener; }

void Unit::Notify(const std::string& text) { _listener(text); }

void Unit::Shout(int32_t value) { onShout(value); }

velk::Delegate<int32_t(int32_t)> Unit::doubler;

int32_t Unit::GetLevel() const { return _level; }

void Unit::SetLevel(int32_t level) { _level = level; }

Unit* Unit::Instance() {
  static velk::Ref<Unit> instance = velk::MakeRef<Unit>("the one");
  // Makes a new unit if the handle has become null since the first call.
  if (!instance) instance = velk::MakeRef<Unit>("the one");
  return instance.Get();
}

Soldier::Soldier() { name = "soldier"; }

// Scales, then lets the base update the level: `Step(2)` on a fresh soldier gives 21.
int32_t Soldier::Step(int32_t by) { return Unit::Step(by * 10); }

int32_t Soldier::Guard(int32_t damage) { return damage; }

}  // namespace Probe
