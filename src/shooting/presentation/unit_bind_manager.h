// Named attach points on a shooting model ("Gun", "Muzzle2", "Body", "Part", "Separation" and the
// keys configuration records name) for effects, muzzles and turrets. `UnitBindPoint` marks one;
// `UnitBindManager`, on the character's root, finds them. Both are components of the model.
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::ShootingGame {

class ChaState;

class VELK_REFLECT UnitBindPoint : public velk::Component {
 public:
  VELK_FIELD std::string key;
};

class VELK_REFLECT UnitBindManager : public velk::Component {
 public:
  /// The first active bind point at or below the manager whose key is `key` (exact), else the
  /// manager's own transform. `chaState` is not used.
  velk::Transform* GetBindPointByKey(ChaState* chaState, const std::string& key);

 private:
  std::vector<velk::Weak<UnitBindPoint>> bindPoints;
};

}  // namespace Velk::ShootingGame
