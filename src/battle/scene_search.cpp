/*
 * Breadth-first search for a scene node by name, in which NameMatches compares each node without
 * its clone marks and FindChild walks the tree.
 */
#include "battle/scene_search.h"

#include <deque>
#include <string>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace battle {

namespace {

constexpr std::string_view kCloneMark = "(Clone)";

bool NameMatches(const velk::Transform& node, std::string_view name) {
  std::string own = node.GetSceneObject()->GetName();
  // Searching again from the start removes repeated marks too: "Arrow(Clone)(Clone)" compares as
  // "Arrow".
  for (size_t at = own.find(kCloneMark); at != std::string::npos; at = own.find(kCloneMark))
    own.erase(at, kCloneMark.size());
  return own == name;
}

}  // namespace

velk::Transform* FindChild(std::string_view name, velk::Transform* root) {
  if (!root) return nullptr;
  // The front is taken and children go to the back, so nearer levels are tested first.
  std::deque<velk::Transform*> open{root};
  while (!open.empty()) {
    velk::Transform* node = open.front();
    open.pop_front();
    if (NameMatches(*node, name)) return node;
    for (int i = 0; i < node->ChildCount(); ++i)
      open.push_back(node->GetChild(i));
  }
  return nullptr;
}

}  // namespace battle
