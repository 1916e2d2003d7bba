// Sinks a shooting corpse into the ground during its last second. Placed on models in the level's
// authoring data; runs on its own every physics step.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace Velk::ShootingGame {

class ChaState;

class VELK_REFLECT UnitRemover : public velk::Component {
 public:
  VELK_FIELD velk::Weak<ChaState> chaState;
  /// Seconds left; the sinking runs while at most 1 is left.
  VELK_FIELD float duration = 1.0f;

 protected:
  void FixedUpdate() override;
};

}  // namespace Velk::ShootingGame
