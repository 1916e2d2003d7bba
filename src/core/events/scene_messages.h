// Messages of the event bus about scenes.
#pragma once

#include "core/events/event_type.h"

/// Posted with `ControlAdditiveSceneCam`: show or hide the cameras of additive scenes.
class AdditiveSceneCameraVisible : public IMessage {
 public:
  bool visible = false;
};
