/*
 * Runs a map block as a plain `LActor` and projects its position onto the ground plane.
 */
#include "world/map/block/l_map.h"

LMap::LMap() = default;

LMap::LMap(int id) : LActor(id) {}

void LMap::Start() { LActor::Start(); }

velk::Vector2 MapBody::Position() const {
  if (LMap* map = _logicMap.Get()) {
    const velk::Vector3 position = map->GetCurPosition();
    _position = {position.x, position.z};
  }
  return _position;
}
