#include "engine/scene/scene.h"

#include "engine/base/object_census.h"
#include "engine/scene/scene_object.h"

namespace velk {

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() { LeaveToSlots(_roots); }

void Scene::OnDestroy() {
  LeaveToSlots(_roots);
  Object::OnDestroy();
}

void Scene::ListHeld(HeldObjects& held) const {
  for (const Ref<SceneObject>& root : _roots)
    held.Add(root.Raw());
}

void Scene::LeaveToSlots(const std::vector<Ref<SceneObject>>& roots) {
  for (const Ref<SceneObject>& root : roots) {
    if (root) root->LeaveHolder();
  }
}

int Scene::RootCount() const {
  int count = 0;
  for (const Ref<SceneObject>& root : _roots)
    count += root ? 1 : 0;
  return count;
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> roots;
  roots.reserve(_roots.size());
  for (const Ref<SceneObject>& root : _roots) {
    if (SceneObject* object = root.Get()) roots.push_back(object);
  }
  return roots;
}

void Scene::DestroyObjects() {
  // Taken out first, so that each root need not find itself in the list; roots made by the
  // callbacks on the way go in the next round, and a scene that keeps refilling itself stops.
  constexpr int kMaxRounds = 16;
  for (int round = 0; round < kMaxRounds && !_roots.empty(); ++round) {
    std::vector<Ref<SceneObject>> roots;
    roots.swap(_roots);
    LeaveToSlots(roots);
    for (const Ref<SceneObject>& root : roots) {
      if (SceneObject* object = root.Get()) object->Destroy();
    }
  }
}

}  // namespace velk
