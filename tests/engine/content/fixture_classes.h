// Described classes for the content tests, with class tables written out as the generator would
// write them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/object.h"
#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace velk::test {

enum class Mood : int32_t { Calm = 0, Angry = 2 };

struct Waypoint {
  float x = 0.0f;
  float y = 0.0f;
  int32_t wait = 0;
  std::vector<Waypoint> branches;  // recursive records
};

/// A record of a polymorphic list, and a derived kind of it.
class Step : public Object {
 public:
  int32_t _weight = 1;
  Ref<Step> _next;  // owned: a chain of steps
};
class JumpStep : public Step {
 public:
  float _height = 0.5f;
};

class Settings : public Object {
 public:
  int32_t _count = 7;
  float _speed = 1.5f;
  bool _loop = false;
  std::string _title = "untitled";
  Mood _mood = Mood::Calm;
  std::vector<Waypoint> _path;
  std::map<std::string, int32_t> _limits;
  std::map<int32_t, std::string> _names;
  uint64_t _big = 0;
  double _ratio = 0.25;
  std::vector<uint8_t> _blob;
  Ref<TextAsset> _icon;
  std::vector<Ref<Step>> _steps;
  std::optional<Waypoint> _home;
  std::variant<std::monostate, float, std::string> _tag;
  int32_t _transient = 5;  // not serialised
};

/// A component with fields of every reference kind a template holds.
class Mover : public Component {
 public:
  float _speed = 2.0f;
  Mood _mood = Mood::Calm;
  Weak<Transform> _target;
  Weak<Mover> _buddy;
  Weak<SceneObject> _node;
  std::vector<Waypoint> _path;
  Ref<TextAsset> _icon;
  float speedAtCreate = -1.0f;  // not serialised: what OnCreate saw

 protected:
  void OnCreate() override { speedAtCreate = _speed; }
};

}  // namespace velk::test
