#include "world/map/block/l_map.h"

LMap::LMap() = default;

LMap::LMap(int id) : LActor(id) {}

void LMap::Start() { LActor::Start(); }
