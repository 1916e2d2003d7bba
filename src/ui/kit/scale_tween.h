// The press animation of buttons and toggles: a uniform scale tween of a transform, owned by the
// transform so that it ends with it.
#pragma once

#include "engine/tween/ease.h"

namespace velk {
class Transform;
class Tween;
}  // namespace velk

namespace Velk::UI {

velk::Tween* ScaleTween(velk::Transform* target, float scale, float duration, velk::Ease ease);

}  // namespace Velk::UI
