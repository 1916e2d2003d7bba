/*
 * Runs the state machine of an animator controller on one object: parameters choose transitions,
 * layers play and cross-fade states, and the mixed result poses the objects. The controller is the
 * shared description; what changes during play lives in an `AnimatorRuntime`, which `Runtime`
 * builds on first use and again after a controller change. Public calls turn names into hashes and
 * read or change that runtime. `Advance` steps all layers first, then mixes them in order, commits
 * the pose and finally fires the events collected on the way. Parameters, layers and states are
 * matched to the controller by index, so the runtime must belong to the controller it is used
 * with.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/anim_frame.h"
#include "engine/anim/pose.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/math/vector2.h"
#include "engine/scene/scene_object.h"

namespace velk {
namespace detail {

// The current value of one parameter. `type` decides which member counts: `number` for floats,
// `integer` for ints, `flag` for bools and triggers.
struct ParameterValue {
  AnimatorControllerParameterType type;
  float number = 0.0f;
  int integer = 0;
  bool flag = false;
};

// One playthrough of a state, held by index into the layer's states; -1 means nothing plays, and
// the helpers below then do nothing.
struct StatePlay {
  int state = -1;
  /// Loops so far plus the fraction of the current one.
  float normalizedTime = 0.0f;
  // The time before the latest advance. Together with `normalizedTime` it bounds the stretch just
  // played, from which exit times and events are found.
  float lastNormalizedTime = 0.0f;
  // Set when a play begins, so that an event lying exactly on the starting time is included in its
  // first stretch.
  bool fireFromStart = true;
};

// `next.state >= 0` is the one sign that a transition is running; `current` is then the state
// being left. Elapsed time and duration are in seconds.
struct LayerRuntime {
  StatePlay current;
  StatePlay next;
  float transitionElapsed = 0.0f;
  float transitionDuration = 0.0f;
  float weight = 1.0f;
};

// `parameters` and `layers` run parallel to the controller's lists. Holding the controller by
// `Ref` keeps it alive and lets `Runtime` notice that another one was assigned.
struct AnimatorRuntime {
  Ref<AnimatorController> controller;
  std::vector<ParameterValue> parameters;
  std::vector<LayerRuntime> layers;
  PoseMixer mixer;
  std::set<std::string> warned;
};

}  // namespace detail

namespace {

using detail::AnimatorRuntime;
using detail::LayerRuntime;
using detail::ParameterValue;
using detail::StatePlay;

detail::ActiveList<Animator>& Animators() {
  static detail::ActiveList<Animator> list;
  return list;
}

float Fraction(float value) { return value - std::floor(value); }

/// Weights of the children of a blend at a parameter point; they sum to 1.
std::vector<float> BlendWeights(const BlendTree& tree, float x, float y) {
  const auto& children = tree.children;
  std::vector<float> weights(children.size(), 0.0f);
  if (children.empty()) return weights;
  if (children.size() == 1) {
    weights[0] = 1.0f;
    return weights;
  }
  if (tree.blendType == BlendTreeType::Simple1D) {
    // Sorts indices instead of children, because the weights must come back in the order of
    // `tree.children`, whatever the order of the thresholds.
    std::vector<size_t> order(children.size());
    for (size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return children[a].threshold < children[b].threshold;
    });
    if (x <= children[order.front()].threshold) {
      weights[order.front()] = 1.0f;
      return weights;
    }
    if (x >= children[order.back()].threshold) {
      weights[order.back()] = 1.0f;
      return weights;
    }
    for (size_t i = 0; i + 1 < order.size(); ++i) {
      float low = children[order[i]].threshold;
      float high = children[order[i + 1]].threshold;
      if (x >= low && x <= high) {
        // Only the two neighbours of `x` get weight. With thresholds 0, 2 and 6 and `x` = 3, `t`
        // is (3 - 2) / (6 - 2) = 0.25, so the weights are 0, 0.75 and 0.25.
        float t = high > low ? (x - low) / (high - low) : 0.0f;
        weights[order[i]] = 1.0f - t;
        weights[order[i + 1]] = t;
        return weights;
      }
    }
    return weights;
  }
  // Two parameters: gradient bands in the plane of the children's positions. Each child's
  // influence falls linearly toward every other child; a point on a child gives it all.
  Vector2 point(x, y);
  float total = 0.0f;
  for (size_t i = 0; i < children.size(); ++i) {
    Vector2 pi = children[i].position;
    float weight = 1.0f;
    for (size_t j = 0; j < children.size() && weight > 0.0f; ++j) {
      if (i == j) continue;
      // `h` is 1 at child i, 0 at child j and linear along the line between them; the smallest `h`
      // over the other children is the influence. With children at (0,0) and (4,0) and the point
      // (1,0), the first gets 1 - 4/16 = 0.75 and the second 1 - 12/16 = 0.25.
      Vector2 edge = children[j].position - pi;
      float lengthSquared = Vector2::Dot(edge, edge);
      // Children at the same position have no direction between them and would divide by zero.
      // Skipping the pair gives both the same influence, which they share after the division by
      // `total`.
      if (lengthSquared <= 0.0f) continue;
      float h = 1.0f - Vector2::Dot(point - pi, edge) / lengthSquared;
      weight = std::min(weight, std::clamp(h, 0.0f, 1.0f));
    }
    weights[i] = weight;
    total += weight;
  }
  if (total <= 0.0f) {
    // Outside every band: the nearest child.
    size_t nearest = 0;
    float best = INFINITY;
    for (size_t i = 0; i < children.size(); ++i) {
      Vector2 d = children[i].position - point;
      if (float distance = Vector2::Dot(d, d); distance < best) {
        best = distance;
        nearest = i;
      }
    }
    weights[nearest] = 1.0f;
    return weights;
  }
  // With three or more children the influences need not add up to 1, so they are scaled here.
  for (float& weight : weights)
    weight /= total;
  return weights;
}

}  // namespace

// Accepts both the bare state name and the layer-qualified one, such as "Run" or "Base.Run" for a
// state in a layer named "Base".
bool AnimatorStateInfo::IsName(std::string_view name) const {
  int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
  return Animator::StringToHash(tag) == tagHash;
}

// Defined here, where `AnimatorRuntime` is a complete type, because destroying `_runtime` needs
// its definition.
Animator::Animator() = default;
Animator::~Animator() = default;

// The 32-bit FNV-1a hash of the bytes. The cast to `uint8_t` keeps characters above 127 from being
// sign-extended, and the arithmetic is unsigned so that overflow wraps. The result may be
// negative, so a negative id is as valid as any other.
int Animator::StringToHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= uint8_t(c);
    hash *= 16777619u;
  }
  return int32_t(hash);
}

AnimatorController* Animator::GetRuntimeAnimatorController() const { return _controller.Get(); }

void Animator::SetRuntimeAnimatorController(AnimatorController* controller) {
  _controller = Ref<AnimatorController>(controller);
  // Dropped even when the same controller is assigned again: parameters, layer weights and playing
  // states all return to their defaults at the next use.
  _runtime.reset();
}

// Called from the const getters too, so a mere query can build the runtime. The reference it
// returns is good until the runtime is reset or rebuilt; do not keep it across anything that may
// change the controller.
detail::AnimatorRuntime& Animator::Runtime() const {
  AnimatorController* controller = _controller.Get();
  if (_runtime && _runtime->controller.Get() == controller) return *_runtime;
  auto runtime = std::make_unique<AnimatorRuntime>();
  runtime->controller = Ref<AnimatorController>(controller);
  runtime->mixer.SetRoot(GetSceneObject());
  if (controller) {
    for (const AnimatorControllerParameter& parameter : controller->Parameters()) {
      runtime->parameters.push_back(
          {parameter.type, parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool});
    }
    const auto& layers = controller->Layers();
    for (size_t i = 0; i < layers.size(); ++i) {
      LayerRuntime layer;
      // The first layer is the base and starts at full weight, whatever default weight the
      // controller gives it.
      layer.weight = i == 0 ? 1.0f : layers[i].defaultWeight;
      // Without a named default the first state starts. A default name that matches no state logs
      // a warning and falls back to the first state as well.
      int start = 0;
      if (!layers[i].defaultState.empty()) {
        start = -1;
        for (size_t s = 0; s < layers[i].states.size(); ++s) {
          if (layers[i].states[s].name == layers[i].defaultState) start = int(s);
        }
        if (start < 0) {
          LogWarning("{}: layer {} has no default state \"{}\"", GetName(), layers[i].name,
                     layers[i].defaultState);
          start = 0;
        }
      }
      // A layer without states keeps -1 and plays nothing, but it still gets an entry, so that
      // layer indices stay equal to the controller's.
      if (!layers[i].states.empty()) layer.current.state = start;
      runtime->layers.push_back(layer);
    }
  }
  _runtime = std::move(runtime);
  return *_runtime;
}

bool Animator::GetIsInitialized() const {
  for (const LayerRuntime& layer : Runtime().layers) {
    if (layer.current.state >= 0) return true;
  }
  return false;
}

namespace {

struct ParameterLookup {
  ParameterValue* value = nullptr;
  const AnimatorControllerParameter* description = nullptr;
};

// Searches by hashing the name of each parameter in turn, so the first match wins. The loop is
// bounded by both lists: a parameter added to the controller after the runtime was built has no
// value here and is not found.
ParameterLookup FindParameter(AnimatorRuntime& runtime, int id) {
  AnimatorController* controller = runtime.controller.Get();
  if (!controller) return {};
  auto& parameters = controller->Parameters();
  for (size_t i = 0; i < parameters.size() && i < runtime.parameters.size(); ++i) {
    if (Animator::StringToHash(parameters[i].name) == id) {
      return {&runtime.parameters[i], &parameters[i]};
    }
  }
  return {};
}

/// The parameter of `id` when it has one of the `types`; warns once per id otherwise.
ParameterValue* Typed(const Animator& animator, AnimatorRuntime& runtime, int id,
                      std::initializer_list<AnimatorControllerParameterType> types,
                      const char* what) {
  ParameterLookup found = FindParameter(runtime, id);
  bool fits =
      found.value && std::find(types.begin(), types.end(), found.value->type) != types.end();
  if (fits) return found.value;
  // The key joins the id and the wanted type, so asking for one id as a float and as an int can
  // warn once for each. The set lives in the runtime, so a rebuild allows the warnings again.
  std::string key = fmt::format("{}:{}", id, what);
  if (runtime.warned.insert(key).second) {
    if (found.value) {
      LogWarning("{}: parameter \"{}\" is not a {}", animator.GetName(), found.description->name,
                 what);
    } else {
      LogWarning("{}: no {} parameter with hash {}", animator.GetName(), what, id);
    }
  }
  return nullptr;
}

}  // namespace

void Animator::SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
void Animator::SetFloat(int id, float value) {
  if (auto* p = Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Float}, "float")) {
    p->number = value;
  }
}
float Animator::GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
float Animator::GetFloat(int id) const {
  auto* p = Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Float}, "float");
  return p ? p->number : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  SetInteger(StringToHash(name), value);
}
void Animator::SetInteger(int id, int value) {
  if (auto* p = Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Int}, "int")) {
    p->integer = value;
  }
}
int Animator::GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
int Animator::GetInteger(int id) const {
  auto* p = Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Int}, "int");
  return p ? p->integer : 0;
}
void Animator::SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
void Animator::SetBool(int id, bool value) {
  if (auto* p = Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Bool}, "bool")) {
    p->flag = value;
  }
}
bool Animator::GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
bool Animator::GetBool(int id) const {
  // Triggers can be read as bools, though `SetBool` refuses them. Reading one does not consume it.
  auto* p = Typed(*this, Runtime(), id,
                  {AnimatorControllerParameterType::Bool, AnimatorControllerParameterType::Trigger},
                  "bool");
  return p ? p->flag : false;
}
void Animator::SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
void Animator::SetTrigger(int id) {
  if (auto* p =
          Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Trigger}, "trigger")) {
    // The trigger stays set until a transition that tests it is taken or `ResetTrigger` clears it,
    // so it can be raised before any state is ready to react.
    p->flag = true;
  }
}
void Animator::ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
void Animator::ResetTrigger(int id) {
  if (auto* p =
          Typed(*this, Runtime(), id, {AnimatorControllerParameterType::Trigger}, "trigger")) {
    p->flag = false;
  }
}

int Animator::GetParameterCount() const {
  AnimatorController* controller = _controller.Get();
  return controller ? int(controller->Parameters().size()) : 0;
}

// Returns the controller's description, whose defaults are not this animator's current values;
// those come from `GetFloat`, `GetInteger` and `GetBool`.
AnimatorControllerParameter Animator::GetParameter(int index) const {
  AnimatorController* controller = _controller.Get();
  int count = controller ? int(controller->Parameters().size()) : 0;
  CheckIndex(index, size_t(count), "parameter");
  return controller->Parameters()[size_t(index)];
}

namespace {

// Turns every bad index into null, including the -1 of an idle layer, so callers test the pointer
// instead of ranges. The pointer refers into the controller's own list.
const AnimatorState* StateAt(const AnimatorRuntime& runtime, int layer, int state) {
  AnimatorController* controller = runtime.controller.Get();
  if (!controller || layer < 0 || layer >= int(controller->Layers().size())) return nullptr;
  const auto& states = controller->Layers()[layer].states;
  return state >= 0 && state < int(states.size()) ? &states[state] : nullptr;
}

int FindStateIndex(const AnimatorRuntime& runtime, int layer, int hash) {
  AnimatorController* controller = runtime.controller.Get();
  if (!controller || layer < 0 || layer >= int(controller->Layers().size())) return -1;
  const AnimatorControllerLayer& description = controller->Layers()[layer];
  for (size_t s = 0; s < description.states.size(); ++s) {
    const std::string& name = description.states[s].name;
    if (Animator::StringToHash(name) == hash ||
        Animator::StringToHash(description.name + "." + name) == hash) {
      return int(s);
    }
  }
  return -1;
}

// Reads any type as a number: ints are converted, and bools and triggers give 1 or 0. An empty or
// unknown name gives 0 without a warning. The cast only satisfies `FindParameter`; nothing is
// written.
float ParameterFloat(const AnimatorRuntime& runtime, const std::string& name) {
  if (name.empty()) return 0.0f;
  ParameterLookup found =
      FindParameter(const_cast<AnimatorRuntime&>(runtime), Animator::StringToHash(name));
  if (!found.value) return 0.0f;
  switch (found.value->type) {
    case AnimatorControllerParameterType::Float:
      return found.value->number;
    case AnimatorControllerParameterType::Int:
      return float(found.value->integer);
    default:
      return found.value->flag ? 1.0f : 0.0f;
  }
}

/// Seconds of one loop of a state at speed 1: its clip's, or the weighted one of its blend.
float StateLength(const AnimatorRuntime& runtime, const AnimatorState& state) {
  const BlendTree& tree = state.blendTree;
  if (tree.children.empty()) return state.motion ? state.motion->GetLength() : 0.0f;
  // Depends on the current parameters, so the length of a blend can change from frame to frame.
  // Weights 0.75 and 0.25 over clips of 1 and 4 seconds, the second at time scale 2, give 0.75 * 1
  // + 0.25 * 4 / 2 = 1.25 seconds.
  std::vector<float> weights = BlendWeights(tree, ParameterFloat(runtime, tree.blendParameter),
                                            ParameterFloat(runtime, tree.blendParameterY));
  float length = 0.0f;
  for (size_t i = 0; i < weights.size(); ++i) {
    const ChildMotion& child = tree.children[i];
    // A time scale of 0 counts as 1, which avoids a division by zero, and a negative one counts by
    // its size.
    float scale = child.timeScale != 0.0f ? std::fabs(child.timeScale) : 1.0f;
    if (child.clip) length += weights[i] * child.clip->GetLength() / scale;
  }
  return length;
}

// A blend tree loops or stops as a whole, and its first child decides; an empty first slot makes
// it a state that does not loop.
bool StateLoops(const AnimatorState& state) {
  if (state.blendTree.children.empty()) return state.motion && state.motion->IsLooping();
  const Ref<AnimationClip>& first = state.blendTree.children.front().clip;
  return first && first->IsLooping();
}

float StateSpeed(const AnimatorRuntime& runtime, const AnimatorState& state) {
  float speed = state.speed;
  // The parameter multiplies the state's own speed. A name that matches no parameter reads as 0
  // and so holds the state still.
  if (!state.speedParameter.empty()) speed *= ParameterFloat(runtime, state.speedParameter);
  return speed;
}

/// Where in a clip of `length` seconds a state at `normalizedTime` is.
float ClipTimeAt(float normalizedTime, float length, bool loops) {
  // With a 4 second clip, time 2.25 gives second 1 when looping and second 4, the held end, when
  // not.
  float fraction = loops ? Fraction(normalizedTime) : std::clamp(normalizedTime, 0.0f, 1.0f);
  return fraction * length;
}

/// What a layer's playing state tells of itself, but for its speed multiplier; the defaults when
/// the layer plays none.
AnimatorStateInfo DescribeState(const AnimatorRuntime& runtime, int layer, const StatePlay& play) {
  AnimatorStateInfo info;
  const AnimatorState* state = StateAt(runtime, layer, play.state);
  if (!state) return info;
  const std::string& layerName = runtime.controller->Layers()[layer].name;
  info.shortNameHash = Animator::StringToHash(state->name);
  info.fullPathHash = Animator::StringToHash(layerName + "." + state->name);
  info.tagHash = Animator::StringToHash(state->tag);
  info.normalizedTime = play.normalizedTime;
  info.length = StateLength(runtime, *state);
  info.speed = state->speed;
  info.loop = StateLoops(*state);
  return info;
}

bool ConditionHolds(const AnimatorRuntime& runtime, const AnimatorCondition& condition) {
  ParameterLookup found = FindParameter(const_cast<AnimatorRuntime&>(runtime),
                                        Animator::StringToHash(condition.parameter));
  // An unknown parameter fails the condition in every mode, `IfNot` and `NotEqual` included.
  if (!found.value) return false;
  const ParameterValue& value = *found.value;
  float number =
      value.type == AnimatorControllerParameterType::Float ? value.number : float(value.integer);
  switch (condition.mode) {
    case AnimatorConditionMode::If:
      return value.flag;
    case AnimatorConditionMode::IfNot:
      return !value.flag;
    case AnimatorConditionMode::Greater:
      return number > condition.threshold;
    case AnimatorConditionMode::Less:
      return number < condition.threshold;
    case AnimatorConditionMode::Equals:
      // Equality is for ints alone; floats fail both this test and `NotEqual`. The threshold is
      // stored as a float and rounded to the nearest int, so 2.6 compares as 3.
      return value.type == AnimatorControllerParameterType::Int &&
             value.integer == int(std::lround(condition.threshold));
    case AnimatorConditionMode::NotEqual:
      return value.type == AnimatorControllerParameterType::Int &&
             value.integer != int(std::lround(condition.threshold));
  }
  return false;
}

bool ExitTimeReached(const AnimatorStateTransition& transition, const StatePlay& play, bool loops) {
  if (!transition.hasExitTime) return true;
  float exit = transition.exitTime;
  float before = play.lastNormalizedTime;
  float now = play.normalizedTime;
  // A state that does not loop, or an exit time of 1 or more, is compared with the total time
  // played, so an exit at 3 means after three loops.
  if (exit >= 1.0f || !loops) return now >= exit;
  // Below 1 the exit time comes round once every loop.
  float crossing = std::floor(before - exit) + 1.0f + exit;
  return crossing <= now || (play.fireFromStart && now >= exit);
}

void ConsumeTriggers(AnimatorRuntime& runtime, const AnimatorStateTransition& transition) {
  for (const AnimatorCondition& condition : transition.conditions) {
    ParameterLookup found = FindParameter(runtime, Animator::StringToHash(condition.parameter));
    if (found.value && found.value->type == AnimatorControllerParameterType::Trigger) {
      found.value->flag = false;
    }
  }
}

}  // namespace

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  AnimatorRuntime& runtime = Runtime();
  // A negative layer searches them all, and the first layer that has the state takes it; the
  // others are left alone.
  int first = layer >= 0 ? layer : 0;
  int last = layer >= 0 ? layer : int(runtime.layers.size()) - 1;
  for (int l = first; l <= last && l < int(runtime.layers.size()); ++l) {
    int state = FindStateIndex(runtime, l, stateHash);
    if (state < 0) continue;
    LayerRuntime& target = runtime.layers[l];
    // Must be worked out before `next` is cleared below, since a state that is being faded out
    // does not count as already playing.
    bool same = target.current.state == state && target.next.state < 0;
    target.next = {};
    target.transitionElapsed = target.transitionDuration = 0.0f;
    if (normalizedTime < 0.0f) {
      // A negative time means none was given: a state already playing carries on, so repeated
      // calls do not restart it, while another state starts at 0. A time of 0 or more restarts the
      // state there.
      if (!same) target.current = {state, 0.0f, 0.0f, true};
    } else {
      target.current = {state, normalizedTime, normalizedTime, true};
    }
    return;
  }
  LogWarning("{}: no state with hash {} in layer {}", GetName(), stateHash, layer);
}

void Animator::PlayInFixedTime(std::string_view stateName, int layer, float fixedTime) {
  AnimatorRuntime& runtime = Runtime();
  if (fixedTime == kNoTime) {
    Play(stateName, layer, kNoTime);
    return;
  }
  int hash = StringToHash(stateName);
  int first = layer >= 0 ? layer : 0;
  for (int l = first; l < int(runtime.layers.size()); ++l) {
    if (const AnimatorState* state = StateAt(runtime, l, FindStateIndex(runtime, l, hash))) {
      float length = StateLength(runtime, *state);
      // Seconds become a share of the state's length at speed 1: 0.5 seconds into a 2 second state
      // is 0.25. A state of no length starts at 0.
      Play(hash, l, length > 0.0f ? fixedTime / length : 0.0f);
      return;
    }
    if (layer >= 0) break;
  }
  LogWarning("{}: no state \"{}\" in layer {}", GetName(), stateName, layer);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  AnimatorRuntime& runtime = Runtime();
  int hash = StringToHash(stateName);
  int first = layer >= 0 ? layer : 0;
  for (int l = first; l < int(runtime.layers.size()); ++l) {
    int state = FindStateIndex(runtime, l, hash);
    if (state >= 0) {
      const AnimatorState* current = StateAt(runtime, l, runtime.layers[l].current.state);
      // The duration is a share of the current state's length and the offset a share of the next
      // one's. A duration of 0.25 from a 2 second state lasts 0.5 seconds; an offset of 0.5 into a
      // 4 second state becomes 2 seconds, which the call below divides by that length again.
      float length = current ? StateLength(runtime, *current) : 0.0f;
      float offset = normalizedTimeOffset == kNoTime ? 0.0f : normalizedTimeOffset;
      const AnimatorState* next = StateAt(runtime, l, state);
      float nextLength = next ? StateLength(runtime, *next) : 0.0f;
      CrossFadeInFixedTime(stateName, normalizedTransitionDuration * length, l,
                           offset * nextLength);
      return;
    }
    if (layer >= 0) break;
  }
  LogWarning("{}: no state \"{}\" to fade to", GetName(), stateName);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                                    int layer, float fixedTimeOffset) {
  AnimatorRuntime& runtime = Runtime();
  int hash = StringToHash(stateName);
  int first = layer >= 0 ? layer : 0;
  for (int l = first; l < int(runtime.layers.size()); ++l) {
    int state = FindStateIndex(runtime, l, hash);
    if (state < 0) {
      if (layer >= 0) break;
      continue;
    }
    LayerRuntime& target = runtime.layers[l];
    const AnimatorState* next = StateAt(runtime, l, state);
    float length = StateLength(runtime, *next);
    float start = length > 0.0f ? fixedTimeOffset / length : 0.0f;
    // With no time to fade, or nothing to fade from, the state is switched at once and any running
    // transition is dropped.
    if (fixedTransitionDuration <= 0.0f || target.current.state < 0) {
      target.current = {state, start, start, true};
      target.next = {};
      return;
    }
    // Replaces the target of a transition already running: the earlier `next` is dropped, and the
    // new fade begins from `current` with its elapsed time at 0.
    target.next = {state, start, start, true};
    target.transitionElapsed = 0.0f;
    target.transitionDuration = fixedTransitionDuration;
    return;
  }
  LogWarning("{}: no state \"{}\" to fade to", GetName(), stateName);
}

// During a transition this still describes the state being left; the incoming one is reported by
// `GetNextAnimatorStateInfo` until the transition ends and it becomes current.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorRuntime& runtime = Runtime();
  if (layer < 0 || layer >= int(runtime.layers.size())) {
    LogWarning("{}: no layer {}", GetName(), layer);
    return {};
  }
  const StatePlay& play = runtime.layers[layer].current;
  AnimatorStateInfo info = DescribeState(runtime, layer, play);
  const AnimatorState* state = StateAt(runtime, layer, play.state);
  if (state && !state->speedParameter.empty()) {
    info.speedMultiplier = ParameterFloat(runtime, state->speedParameter);
  }
  return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  AnimatorRuntime& runtime = Runtime();
  if (layer < 0 || layer >= int(runtime.layers.size())) return {};
  return DescribeState(runtime, layer, runtime.layers[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  AnimatorRuntime& runtime = Runtime();
  return layer >= 0 && layer < int(runtime.layers.size()) && runtime.layers[layer].next.state >= 0;
}

bool Animator::HasState(int layer, int stateHash) const {
  return FindStateIndex(Runtime(), layer, stateHash) >= 0;
}

int Animator::GetLayerCount() const { return int(Runtime().layers.size()); }

std::string Animator::GetLayerName(int layer) const {
  AnimatorController* controller = _controller.Get();
  if (!controller || layer < 0 || layer >= int(controller->Layers().size())) return {};
  return controller->Layers()[layer].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
  AnimatorController* controller = _controller.Get();
  if (!controller) return -1;
  const auto& layers = controller->Layers();
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].name == name) return int(i);
  }
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  AnimatorRuntime& runtime = Runtime();
  return layer >= 0 && layer < int(runtime.layers.size()) ? runtime.layers[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  AnimatorRuntime& runtime = Runtime();
  // The base layer is refused because `Advance` mixes it at full weight anyway.
  if (layer <= 0 || layer >= int(runtime.layers.size())) return;
  runtime.layers[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// The next use builds a fresh runtime, so parameter values, layer weights and playing states
// return to the controller's defaults.
void Animator::Rebind() { _runtime.reset(); }

namespace {

/// A stretch of a clip that a state played this frame, whose events fire after the pose is set.
struct PassedClip {
  Ref<AnimationClip> clip;
  float from;
  float to;
  bool loops;
  bool includeStart;
};

/// Moves a state's normalised time on by `step` seconds.
void AdvancePlay(const AnimatorRuntime& runtime, int layer, StatePlay& play, float step) {
  const AnimatorState* state = StateAt(runtime, layer, play.state);
  if (!state) return;
  float length = StateLength(runtime, *state);
  // Recorded before the time moves, and also for a state without length, so the stretch just
  // played is right in both cases.
  play.lastNormalizedTime = play.normalizedTime;
  if (length > 0.0f) {
    // The time is not wrapped here; exit times and events need the whole loops. A step of 0.1
    // seconds at speed 2 in a 0.5 second state adds 0.4.
    play.normalizedTime += step * StateSpeed(runtime, *state) / length;
  } else if (step != 0.0f) {
    // A state without length counts as played through after any step, so exit times up to 1 can
    // still be reached instead of holding the layer forever.
    play.normalizedTime = 1.0f;
  }
}

/// Starts `transition` out of the layer's current state when its conditions hold; whether it did.
bool TryTransition(AnimatorRuntime& runtime, int index, const AnimatorStateTransition& transition,
                   bool fromAny) {
  LayerRuntime& layer = runtime.layers[size_t(index)];
  const AnimatorState* current = StateAt(runtime, index, layer.current.state);
  const bool loops = current && StateLoops(*current);
  int destination =
      FindStateIndex(runtime, index, Animator::StringToHash(transition.destinationState));
  if (destination < 0) return false;
  // Without this check a lasting condition on a transition from any state would restart its own
  // destination again and again.
  if (fromAny && destination == layer.current.state && !transition.canTransitionToSelf) {
    return false;
  }
  if (!fromAny && !ExitTimeReached(transition, layer.current, loops)) return false;
  // A transition with neither conditions nor an exit time has nothing to start it and is never
  // taken.
  if (transition.conditions.empty() && !transition.hasExitTime) return false;
  // All conditions must hold. Triggers are cleared only after the last one has passed, so an
  // attempt that fails halfway leaves them set for a later try.
  for (const AnimatorCondition& condition : transition.conditions) {
    if (!ConditionHolds(runtime, condition)) return false;
  }
  ConsumeTriggers(runtime, transition);
  float length = current ? StateLength(runtime, *current) : 0.0f;
  // Unless it is fixed in seconds, the duration is a share of the state being left: 0.25 of a 2
  // second state is 0.5 seconds.
  float duration = transition.hasFixedDuration ? transition.duration : transition.duration * length;
  StatePlay next{destination, transition.offset, transition.offset, true};
  if (duration <= 0.0f) {
    layer.current = next;
  } else {
    layer.next = next;
    layer.transitionElapsed = 0.0f;
    layer.transitionDuration = duration;
  }
  return true;
}

/// Advances a layer's states and its running transition, then, when none runs, takes the first
/// transition whose conditions hold: those from any state first, then the current state's own.
void StepLayer(AnimatorRuntime& runtime, const AnimatorControllerLayer& description, int index,
               float step) {
  LayerRuntime& layer = runtime.layers[size_t(index)];
  // Both states move during a transition, so the incoming one is already under way when it takes
  // over. With no transition running the second call does nothing.
  AdvancePlay(runtime, index, layer.current, step);
  AdvancePlay(runtime, index, layer.next, step);
  if (layer.next.state >= 0) {
    // Counts the size of the step, so a transition also completes when the animator runs
    // backwards. The speeds of the states themselves play no part in it.
    layer.transitionElapsed += std::fabs(step);
    if (layer.transitionElapsed >= layer.transitionDuration) {
      // The incoming play moves over whole, times included, so it continues without a jump.
      layer.current = layer.next;
      layer.next = {};
      layer.transitionElapsed = layer.transitionDuration = 0.0f;
    }
  }
  // A running transition is not interrupted by others; triggers raised meanwhile stay set. If it
  // ended just above, the new current state may start another in the same step. At most one
  // transition is taken per step.
  if (layer.next.state >= 0 || layer.current.state < 0) return;
  for (const AnimatorStateTransition& transition : description.anyStateTransitions) {
    if (TryTransition(runtime, index, transition, true)) return;
  }
  const AnimatorState* current = StateAt(runtime, index, layer.current.state);
  if (!current) return;
  for (const AnimatorStateTransition& transition : current->transitions) {
    if (TryTransition(runtime, index, transition, false)) return;
  }
}

/// The stretch of its clip that a state played, for its events: in a blend only the clip with
/// the most weight sends them.
void CollectEvents(const AnimatorRuntime& runtime, int layer, const StatePlay& play,
                   std::vector<PassedClip>& passed) {
  const AnimatorState* state = StateAt(runtime, layer, play.state);
  if (!state) return;
  const AnimationClip* clip = state->motion.Get();
  if (!state->blendTree.children.empty()) {
    std::vector<float> weights =
        BlendWeights(state->blendTree, ParameterFloat(runtime, state->blendTree.blendParameter),
                     ParameterFloat(runtime, state->blendTree.blendParameterY));
    // On equal weights the first child wins. The list cannot be empty here, since the tree has
    // children.
    size_t best = std::max_element(weights.begin(), weights.end()) - weights.begin();
    clip = state->blendTree.children[best].clip.Get();
  }
  if (!clip || clip->GetEvents().empty()) return;
  const float clipLength = clip->GetLength();
  // Ordered by size, because the time may have run backwards. The bounds stay unwrapped: from 0.9
  // to 1.1 in a 2 second clip is 1.8 to 2.2, and the loop flag goes along for whoever fires the
  // events.
  float from = std::min(play.lastNormalizedTime, play.normalizedTime) * clipLength;
  float to = std::max(play.lastNormalizedTime, play.normalizedTime) * clipLength;
  passed.push_back({Ref<AnimationClip>(const_cast<AnimationClip*>(clip)), from, to,
                    StateLoops(*state), play.fireFromStart});
}

/// Adds a state's pose (its clip, or its blend tree's clips by their weights) to the layer.
void MixPlay(AnimatorRuntime& runtime, const AnimatorControllerLayer& description, int layer,
             const StatePlay& play, float weight) {
  const AnimatorState* state = StateAt(runtime, layer, play.state);
  if (!state) return;
  bool loops = StateLoops(*state);
  if (state->blendTree.children.empty()) {
    if (state->motion) {
      float length = state->motion->GetLength();
      runtime.mixer.Add(*state->motion, ClipTimeAt(play.normalizedTime, length, loops), weight,
                        &description.mask);
    }
    return;
  }
  std::vector<float> weights =
      BlendWeights(state->blendTree, ParameterFloat(runtime, state->blendTree.blendParameter),
                   ParameterFloat(runtime, state->blendTree.blendParameterY));
  for (size_t c = 0; c < weights.size(); ++c) {
    const ChildMotion& child = state->blendTree.children[c];
    if (!child.clip || weights[c] <= 0.0f) continue;
    // All children are sampled at the same share of their own length, which keeps clips of
    // different lengths in step: at 0.5 a 1 second clip is at 0.5 and a 0.6 second clip at 0.3.
    // Their weights are scaled by the state's share in the transition.
    float length = child.clip->GetLength();
    runtime.mixer.Add(*child.clip, ClipTimeAt(play.normalizedTime, length, loops),
                      weight * weights[c], &description.mask);
  }
}

}  // namespace

void Animator::Advance(float deltaTime) {
  AnimatorRuntime& runtime = Runtime();
  AnimatorController* controller = runtime.controller.Get();
  SceneObject* root = GetSceneObject();
  if (!controller || !root) return;
  runtime.mixer.SetRoot(root);
  const float step = deltaTime * _speed;
  // Every layer moves and picks its transitions before any pose is mixed. A trigger consumed by an
  // earlier layer is therefore already cleared when a later one tests it.
  for (size_t l = 0; l < runtime.layers.size(); ++l)
    StepLayer(runtime, controller->Layers()[l], int(l), step);

  std::vector<PassedClip> passed;
  runtime.mixer.Begin();
  for (size_t l = 0; l < runtime.layers.size(); ++l) {
    LayerRuntime& layer = runtime.layers[l];
    const AnimatorControllerLayer& description = controller->Layers()[l];
    const int index = int(l);
    // The share of the incoming state. After 0.1 seconds of a 0.4 second transition it is 0.25, so
    // the current state is mixed at 0.75; without a transition the current state has it all.
    const float fraction =
        layer.next.state >= 0 && layer.transitionDuration > 0.0f
            ? std::clamp(layer.transitionElapsed / layer.transitionDuration, 0.0f, 1.0f)
            : 0.0f;
    runtime.mixer.BeginLayer();
    for (const auto& [play, weight] :
         {std::pair{&layer.current, 1.0f - fraction}, std::pair{&layer.next, fraction}}) {
      // Skips the empty `next` of a layer without a transition, and gathers no events from a state
      // that adds nothing to the pose.
      if (weight <= 0.0f) continue;
      MixPlay(runtime, description, index, *play, weight);
      if (_fireEvents) CollectEvents(runtime, index, *play, passed);
    }
    runtime.mixer.EndLayer(l == 0 ? 1.0f : layer.weight,
                           description.blendingMode == AnimatorLayerBlendingMode::Additive);
    layer.current.fireFromStart = false;
    layer.next.fireFromStart = false;
  }
  runtime.mixer.Commit();

  // Handlers may call back into this animator and even reset its runtime, so from here on the loop
  // uses the collected list and not `runtime`. It stops as soon as a handler has destroyed the
  // object or this component.
  for (const PassedClip& entry : passed) {
    if (!root->IsAlive() || !IsAlive()) break;
    detail::FireEvents(*root, *entry.clip, entry.from, entry.to, entry.loops, entry.includeStart);
  }
}

std::vector<Animator*> Animator::ActiveAnimators() { return Animators().Live(); }

void Animator::OnEnable() {
  // Requests the per-frame update before joining the list of active animators.
  detail::InstallAnimationFrame();
  Animators().Add(this);
}

void Animator::OnDisable() { Animators().Remove(this); }

void Animator::OnDestroy() {
  // Leaves the list here as well as in `OnDisable`, so that a destroyed animator is not listed.
  // Resetting the runtime releases its hold on the controller.
  Animators().Remove(this);
  _runtime.reset();
}

}  // namespace velk
