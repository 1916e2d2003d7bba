// The state animator: a component that runs an `AnimatorController` on its object and the objects
// below it. Parameters set from code or scripts choose transitions; states cross-fade; layers
// override or add; clip events of the states in force reach the object's components. Swapping the
// controller at run time starts it over with its default parameter values. The frame advances
// every enabled animator after `Update`; owned by its scene object.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

namespace detail {
struct AnimatorRuntime;
}  // namespace detail

/// What a layer plays now (or next, during a transition).
struct VELK_REFLECT AnimatorStateInfo {
  VELK_FIELD int fullPathHash = 0;
  VELK_FIELD int shortNameHash = 0;
  VELK_FIELD int tagHash = 0;
  /// Loops so far plus the fraction of the current one.
  VELK_FIELD float normalizedTime = 0.0f;
  /// Seconds of one loop at speed 1.
  VELK_FIELD float length = 0.0f;
  VELK_FIELD float speed = 1.0f;
  VELK_FIELD float speedMultiplier = 1.0f;
  VELK_FIELD bool loop = false;

  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

enum class AnimatorUpdateMode : int32_t { Normal = 0, UnscaledTime = 2 };

class VELK_REFLECT Animator : public Component {
 public:
  /// Start times that leave a state where it is (`Play`) or use the transition's own offset.
  static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

  Animator();
  ~Animator() override;

  /// The hash that every name-taking operation also accepts (names of states, tags, parameters).
  static int StringToHash(std::string_view name);

  VELK_PROPERTY AnimatorController* GetRuntimeAnimatorController() const;
  /// Starts over with `controller`: its default parameter values and every layer in its default
  /// state at time 0. Null leaves the objects where they are.
  VELK_PROPERTY void SetRuntimeAnimatorController(AnimatorController* controller);
  /// Multiplies every state's speed; 0 holds the pose (an animator posed by `Play` and `Advance`).
  VELK_PROPERTY float GetSpeed() const { return _speed; }
  VELK_PROPERTY void SetSpeed(float speed) { _speed = speed; }
  VELK_PROPERTY AnimatorUpdateMode GetUpdateMode() const { return _updateMode; }
  VELK_PROPERTY void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }
  /// Whether clip events are sent (on by default).
  VELK_PROPERTY bool GetFireEvents() const { return _fireEvents; }
  VELK_PROPERTY void SetFireEvents(bool fire) { _fireEvents = fire; }
  /// A controller is set and has at least one state.
  VELK_PROPERTY bool GetIsInitialized() const;

  /// Parameters by name or hash. Unknown names, and values of the wrong type, log a warning once
  /// per name and change nothing; getters then give 0 or false.
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  /// A trigger stays set until a transition consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  VELK_PROPERTY int GetParameterCount() const;
  /// Throws `IndexError` for a bad index.
  AnimatorControllerParameter GetParameter(int index) const;

  /// Moves a layer (-1: the first layer that has the state) into a state at once, at a normalised
  /// time (`kNoTime` or any negative time: the start, or where it is when it plays already). An
  /// unknown state logs a warning and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoTime);
  void Play(int stateHash, int layer = -1, float normalizedTime = kNoTime);
  void PlayInFixedTime(std::string_view stateName, int layer = -1, float fixedTime = kNoTime);
  /// Blends from what plays into a state over a fraction of the current state's length.
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = kNoTime);
  void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                            int layer = -1, float fixedTimeOffset = 0.0f);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The destination of the running transition; all zero when none runs.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  bool HasState(int layer, int stateHash) const;

  VELK_PROPERTY int GetLayerCount() const;
  std::string GetLayerName(int layer) const;
  /// -1 for an unknown name.
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  /// Finds the animated objects again (after the hierarchy changed) and starts over as a new
  /// controller does.
  void Rebind();
  /// Advances by `deltaTime` seconds (times the speed), takes transitions, fires events and poses
  /// the objects: what the frame does for every enabled animator.
  void Advance(float deltaTime);
  /// Every enabled animator on an active object, in the order enabled.
  VELK_NATIVE static std::vector<Animator*> ActiveAnimators();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  detail::AnimatorRuntime& Runtime() const;

  VELK_FIELD Ref<AnimatorController> _controller;
  VELK_FIELD float _speed = 1.0f;
  VELK_FIELD AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
  VELK_FIELD bool _fireEvents = true;
  mutable std::unique_ptr<detail::AnimatorRuntime> _runtime;
};

}  // namespace velk
