// Name paths of objects in the scene hierarchy and the asynchronous copying of a template object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/delegate.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class UEngineTools {
 public:
  /// The names from `rootTrans` (or the top, when it is no ancestor) down to `trans`, joined by
  /// "/".
  static std::string GetFullPath(const velk::Transform* trans, const velk::Transform* rootTrans);
  static std::string GetFullPathInHierarchy(const velk::Transform* trans);
  /// Copies `obj` under `parent` in a later frame and then calls `loadCb` with the copies (none
  /// when the template or the parent is gone by then).
  static void InstantiateAsync(const velk::SceneObject& obj, velk::Transform* parent,
                               velk::Delegate<void(std::vector<velk::SceneObject*>)> loadCb);
};
