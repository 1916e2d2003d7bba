// The ears of the scene: the output hears positional sources from the transform of the audio
// listener that was enabled last (and is still enabled). Owned by its scene object.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class VELK_REFLECT AudioListener : public Component {
 public:
  /// The listener that hears, or null when no listener is enabled.
  static AudioListener* Current();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace velk
