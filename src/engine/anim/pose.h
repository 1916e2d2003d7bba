// What both players share: the values that clips drive on the objects below an animated root,
// found once per clip, and the weighted mix of the clips in force, layer over layer, written back
// once a frame. Values that no clip in force drives this frame keep what they have.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {

class AnimationClip;
struct AnimationEvent;
struct ClassInfo;
struct FieldInfo;
struct MethodInfo;
struct PropertyInfo;

namespace detail {

enum class TargetKind : uint8_t { Position, Rotation, Euler, Scale, Active, Material, Member };

/// One driven value: a transform channel group, an active flag, a material value or a member
/// of a component. Up to four floats.
struct PoseTarget {
  TargetKind kind = TargetKind::Position;
  Weak<SceneObject> object;
  Weak<Component> component;
  std::string name;
  /// The component of a member or material value (-1: the whole value of up to four floats).
  int member = -1;
  /// How many floats the value has.
  int width = 1;
  const PropertyInfo* property = nullptr;
  const FieldInfo* field = nullptr;
  /// A getter and setter pair ("GetAlpha", "SetAlpha") when the class has no such property.
  const MethodInfo* getter = nullptr;
  const MethodInfo* setter = nullptr;
  /// The class that declares the member, for the pointer adjustment.
  const ClassInfo* owner = nullptr;
  /// The path below the root, for layer masks.
  std::string path;
  std::array<float, 4> rest{};
  std::array<float, 4> value{};
  std::array<float, 4> layerSum{};
  float layerWeight = 0.0f;
  bool touched = false;
  bool touchedInLayer = false;
};

/// A clip's curves, each tied to a target float.
struct ClipBinding {
  const AnimationClip* clip = nullptr;
  uint64_t version = 0;
  /// A target the clip drives and the curve of each of its channels (-1: the rest value).
  struct Target {
    int target;
    std::array<int, 4> curves{-1, -1, -1, -1};
  };
  std::vector<Target> targets;
};

class PoseMixer {
 public:
  void SetRoot(SceneObject* root);
  SceneObject* Root() const { return _root.Get(); }
  /// Forgets every binding and target (the hierarchy changed).
  void Reset();

  ClipBinding& Bind(const AnimationClip& clip);

  /// One frame: layers bottom to top, each a weighted sum of clips.
  void Begin();
  void BeginLayer();
  /// Adds a clip at `clipTime` with `weight`; `mask` limits it to targets below those paths.
  void Add(const AnimationClip& clip, float clipTime, float weight,
           const std::vector<std::string>* mask = nullptr);
  /// Mixes the layer over what lies below it with `weight` (capped by the sum of its clips'
  /// weights), overriding or adding to the rest pose.
  void EndLayer(float weight, bool additive = false);
  /// Writes every target touched this frame.
  void Commit();

 private:
  int TargetFor(TargetKind kind, SceneObject& object, Component* component, const std::string& name,
                int width, const std::string& path);
  void ReadRest(PoseTarget& target);
  void Write(PoseTarget& target);

  Weak<SceneObject> _root;
  std::vector<PoseTarget> _targets;
  std::unordered_map<const AnimationClip*, ClipBinding> _bindings;
};

/// Calls `event.functionName` on every component of `object` that has such a method taking
/// nothing, the event, or one float, int or string. Logs a warning once per name when nothing
/// receives it.
void SendAnimationEvent(SceneObject& object, const AnimationEvent& event);

/// Fires the events of `clip` that lie in the clip time from `from` to `to` (unwrapped state
/// time, `to` >= `from`): `includeStart` also fires those exactly at `from`. Looping clips fire
/// each event once per loop passed.
void FireEvents(SceneObject& object, const AnimationClip& clip, float from, float to, bool looping,
                bool includeStart);

}  // namespace detail
}  // namespace velk
