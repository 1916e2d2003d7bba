// A set of root objects that are loaded and unloaded together. Scenes are made by the scene
// manager from the builders registered under their names; once a scene is unloaded every
// reference to it tests as null.
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

class SceneObject;

namespace detail {
class SceneWorld;
}  // namespace detail

class VELK_REFLECT Scene : public Object {
 public:
  const std::string& GetName() const { return _name; }
  /// False while the scene is still loading.
  bool IsLoaded() const { return _loaded; }
  int RootCount() const;
  /// The live root objects, in order.
  std::vector<SceneObject*> GetRootObjects() const;

 private:
  friend class SceneObject;
  friend class Transform;
  friend class detail::SceneWorld;

  explicit Scene(std::string name);
  ~Scene() override;
  /// Destroys every root object (and so everything in the scene) now.
  void DestroyObjects();
  /// A scene ended while roots remain (a scene that kept refilling itself) leaves them to slots.
  void OnDestroy() override;
  /// Its roots, which it shows to the census of live objects (`Object::EnterHolder`).
  void ListHeld(HeldObjects& held) const override;
  /// Gives every live root of `roots`, which no scene shows to the census any more, a slot.
  static void LeaveToSlots(const std::vector<Ref<SceneObject>>& roots);

  std::string _name;
  bool _loaded = false;
  std::vector<Ref<SceneObject>> _roots;
};

}  // namespace velk
