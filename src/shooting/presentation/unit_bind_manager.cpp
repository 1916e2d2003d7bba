/*
 * Looks a bind point up by gathering the model's active points afresh on every call, so points
 * added or switched on since the last call are found too.
 */
#include "shooting/presentation/unit_bind_manager.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Velk::ShootingGame {

velk::Transform* UnitBindManager::GetBindPointByKey(ChaState* chaState, const std::string& key) {
  bindPoints.clear();
  for (UnitBindPoint* point : GetSceneObject()->GetComponentsInChildren<UnitBindPoint>(false))
    bindPoints.emplace_back(point);
  for (const auto& point : bindPoints)
    if (UnitBindPoint* live = point.Get(); live && live->key == key) return live->GetTransform();
  return GetTransform();
}

}  // namespace Velk::ShootingGame
