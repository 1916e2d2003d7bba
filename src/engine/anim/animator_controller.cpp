/*
 * Builds a state machine's description and answers lookups in it. Parameters, layers and states
 * are appended to plain vectors; a layer is addressed by its position, a state by its layer and
 * name. Searches return pointers into those same vectors, so adding a state or a layer can leave
 * earlier pointers and references dangling.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>

namespace velk {

Ref<AnimatorController> AnimatorController::Create(std::string name) {
  auto controller = MakeRef<AnimatorController>();
  controller->SetName(std::move(name));
  return controller;
}

void AnimatorController::AddParameter(const std::string& name,
                                      AnimatorControllerParameterType type) {
  for (const AnimatorControllerParameter& parameter : _parameters) {
    if (parameter.name == name) return;
  }
  AnimatorControllerParameter parameter;
  parameter.name = name;
  parameter.type = type;
  _parameters.push_back(std::move(parameter));
}

int AnimatorController::AddLayer(const std::string& name) {
  AnimatorControllerLayer layer;
  layer.name = name;
  // Only the first layer starts at full weight; a later one stays at 0 until a weight is set.
  layer.defaultWeight = _layers.empty() ? 1.0f : 0.0f;
  _layers.push_back(std::move(layer));
  return int(_layers.size() - 1);
}

AnimatorState& AnimatorController::AddState(const std::string& name, AnimationClip* clip,
                                            int layer) {
  layer = std::max(layer, 0);
  // Fills the gap up to the wanted index: layer 2 of an empty controller makes `Base Layer`,
  // `Layer` and `Layer`.
  while (int(_layers.size()) <= layer)
    AddLayer(_layers.empty() ? "Base Layer" : "Layer");
  AnimatorState state;
  state.name = name;
  state.motion = Ref<AnimationClip>(clip);
  auto& states = _layers[layer].states;
  states.push_back(std::move(state));
  return states.back();
}

const AnimatorState* AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= int(_layers.size())) return nullptr;
  for (const AnimatorState& state : _layers[layer].states) {
    if (state.name == name) return &state;
  }
  return nullptr;
}

AnimatorState* AnimatorController::FindState(int layer, std::string_view name) {
  // Casting const away is allowed here, since this overload runs on a controller that is not
  // const.
  return const_cast<AnimatorState*>(std::as_const(*this).FindState(layer, name));
}

std::vector<AnimationClip*> AnimatorController::GetAnimationClips() const {
  std::vector<AnimationClip*> clips;
  auto add = [&](AnimationClip* clip) {
    // Null clips are dropped, so a state with only a blend tree adds just its children.
    if (clip && std::find(clips.begin(), clips.end(), clip) == clips.end()) clips.push_back(clip);
  };
  for (const AnimatorControllerLayer& layer : _layers) {
    for (const AnimatorState& state : layer.states) {
      add(state.motion.Get());
      for (const ChildMotion& child : state.blendTree.children)
        add(child.clip.Get());
    }
  }
  return clips;
}

}  // namespace velk
