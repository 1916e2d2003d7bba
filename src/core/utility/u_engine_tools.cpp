/*
 * Builds name paths by climbing parent links, and wraps the engine's single-copy callback into one
 * that takes a list.
 */
#include "core/utility/u_engine_tools.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

std::string NameOf(const velk::Transform* node) { return node->GetSceneObject()->GetName(); }

}  // namespace

std::string UEngineTools::GetFullPath(const velk::Transform* trans,
                                      const velk::Transform* rootTrans) {
  std::string path = NameOf(trans);
  // Climbs until the root or the top has been added, so both ends are in the path. For A/B/C with
  // `trans` C, root B gives "B/C" and a null root gives "A/B/C".
  for (const velk::Transform* node = trans; node->GetParent() && node != rootTrans;) {
    node = node->GetParent();
    path = NameOf(node) + "/" + path;
  }
  return path;
}

std::string UEngineTools::GetFullPathInHierarchy(const velk::Transform* trans) {
  return GetFullPath(trans, nullptr);
}

void UEngineTools::InstantiateAsync(const velk::SceneObject& obj, velk::Transform* parent,
                                    velk::Delegate<void(std::vector<velk::SceneObject*>)> loadCb) {
  velk::SceneObject::InstantiateAsync(
      obj, parent,
      velk::Delegate<void(velk::SceneObject*)>::Closure(
          nullptr, [loadCb = std::move(loadCb)](velk::SceneObject* copy) {
            std::vector<velk::SceneObject*> created;
            // A null copy leaves the list empty, yet `loadCb` still runs.
            if (copy) created.push_back(copy);
            loadCb(created);
          }));
}
