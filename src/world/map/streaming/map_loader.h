// A scene component that names a map block; its load does nothing and nothing in the client uses
// it. Kept so that scenes that carry it still load.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT MapLoader : public velk::Component {
 public:
  void LoadMap() {}

  VELK_FIELD int32_t MapId = 0;
};
