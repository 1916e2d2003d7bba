// Three switches for developers' scene gizmos; nothing in the game reads them.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT DebugGizmos : public velk::Component {
 public:
  VELK_FIELD bool IsCameraGizmos = true;
  VELK_FIELD bool IsAOICache = false;
  VELK_FIELD bool IsDebugAudioSource = false;
};
