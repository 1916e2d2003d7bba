// The description of a state machine that an `Animator` runs: named parameters, and layers of
// states (a clip or a blend of clips) joined by transitions with conditions. Content (a data
// asset) shared by every animator that uses it; each animator keeps its own parameter values and
// current states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace velk {

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct VELK_REFLECT AnimatorControllerParameter {
  VELK_FIELD std::string name;
  VELK_FIELD AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  VELK_FIELD float defaultFloat = 0.0f;
  VELK_FIELD int defaultInt = 0;
  VELK_FIELD bool defaultBool = false;
};

/// `If` and `IfNot` test a bool or a trigger; the others compare a float or int with `threshold`.
enum class AnimatorConditionMode : int32_t {
  If = 1,
  IfNot = 2,
  Greater = 3,
  Less = 4,
  Equals = 6,
  NotEqual = 7,
};

struct VELK_REFLECT AnimatorCondition {
  VELK_FIELD AnimatorConditionMode mode = AnimatorConditionMode::If;
  VELK_FIELD std::string parameter;
  VELK_FIELD float threshold = 0.0f;
};

/// A way out of a state (or out of any state of the layer). It is taken when all conditions hold
/// and, with `hasExitTime`, once the state's normalised time reaches `exitTime` (its fraction in
/// every later loop); triggers that a taken transition tested are consumed. `duration` is in
/// seconds with `hasFixedDuration`, else a fraction of the source state's length; `offset` is the
/// destination's normalised start time.
struct VELK_REFLECT AnimatorStateTransition {
  VELK_FIELD std::string destinationState;
  VELK_FIELD std::vector<AnimatorCondition> conditions;
  VELK_FIELD bool hasExitTime = false;
  VELK_FIELD float exitTime = 1.0f;
  VELK_FIELD bool hasFixedDuration = true;
  VELK_FIELD float duration = 0.25f;
  VELK_FIELD float offset = 0.0f;
  /// For transitions from any state: whether one may restart the state it leads to.
  VELK_FIELD bool canTransitionToSelf = true;
};

/// Weights clips by one parameter (1D: thresholds) or two (2D: positions).
enum class BlendTreeType : int32_t {
  Simple1D = 0,
  SimpleDirectional2D = 1,
  FreeformDirectional2D = 2,
  FreeformCartesian2D = 3,
};

struct VELK_REFLECT ChildMotion {
  VELK_FIELD Ref<AnimationClip> clip;
  VELK_FIELD float threshold = 0.0f;
  VELK_FIELD Vector2 position;
  VELK_FIELD float timeScale = 1.0f;
};

struct VELK_REFLECT BlendTree {
  VELK_FIELD BlendTreeType blendType = BlendTreeType::Simple1D;
  VELK_FIELD std::string blendParameter;
  VELK_FIELD std::string blendParameterY;
  VELK_FIELD std::vector<ChildMotion> children;
};

struct VELK_REFLECT AnimatorState {
  VELK_FIELD std::string name;
  VELK_FIELD std::string tag;
  /// The clip, unless the state blends (`blendTree` has children).
  VELK_FIELD Ref<AnimationClip> motion;
  VELK_FIELD BlendTree blendTree;
  VELK_FIELD float speed = 1.0f;
  /// A float parameter that multiplies `speed`; none when empty.
  VELK_FIELD std::string speedParameter;
  VELK_FIELD float cycleOffset = 0.0f;
  VELK_FIELD std::vector<AnimatorStateTransition> transitions;
};

enum class AnimatorLayerBlendingMode : int32_t { Override = 0, Additive = 1 };

struct VELK_REFLECT AnimatorControllerLayer {
  VELK_FIELD std::string name;
  VELK_FIELD std::vector<AnimatorState> states;
  /// The state the layer starts in; the first state when empty.
  VELK_FIELD std::string defaultState;
  VELK_FIELD std::vector<AnimatorStateTransition> anyStateTransitions;
  /// The first layer always weighs 1.
  VELK_FIELD float defaultWeight = 1.0f;
  VELK_FIELD AnimatorLayerBlendingMode blendingMode = AnimatorLayerBlendingMode::Override;
  /// Paths below the animated root (and what lies below them) that the layer may drive; all
  /// when empty.
  VELK_FIELD std::vector<std::string> mask;
};

class VELK_REFLECT AnimatorController : public Object {
 public:
  AnimatorController() = default;
  static Ref<AnimatorController> Create(std::string name);

  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY void SetName(std::string name) { _name = std::move(name); }

  VELK_NATIVE std::vector<AnimatorControllerParameter>& Parameters() { return _parameters; }
  VELK_NATIVE const std::vector<AnimatorControllerParameter>& Parameters() const {
    return _parameters;
  }
  VELK_NATIVE std::vector<AnimatorControllerLayer>& Layers() { return _layers; }
  VELK_NATIVE const std::vector<AnimatorControllerLayer>& Layers() const { return _layers; }

  /// Adds a parameter; a name that exists already keeps its first definition.
  void AddParameter(const std::string& name, AnimatorControllerParameterType type);
  /// Adds a layer and returns its index.
  int AddLayer(const std::string& name);
  /// Adds a state that plays `clip` to a layer (made when missing) and returns it; the first
  /// state of a layer is its default.
  VELK_NATIVE AnimatorState& AddState(const std::string& name, AnimationClip* clip, int layer = 0);
  /// The state of that name in a layer, or null.
  VELK_NATIVE const AnimatorState* FindState(int layer, std::string_view name) const;
  VELK_NATIVE AnimatorState* FindState(int layer, std::string_view name);
  /// Every clip of every state, each once.
  std::vector<AnimationClip*> GetAnimationClips() const;

 private:
  VELK_FIELD std::string _name;
  VELK_FIELD std::vector<AnimatorControllerParameter> _parameters;
  VELK_FIELD std::vector<AnimatorControllerLayer> _layers;
};

}  // namespace velk
