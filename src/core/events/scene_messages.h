// Messages of the event bus about scenes.
#pragma once

#include "core/events/event_type.h"
#include "engine/reflect/macros.h"

/// Posted with `ControlAdditiveSceneCam`: show or hide the cameras of additive scenes.
class VELK_REFLECT AdditiveSceneCameraVisible : public IMessage {
 public:
  VELK_FIELD bool visible = false;
};
