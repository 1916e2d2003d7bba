/*
 * Start and Destroy go through the virtual Enable and Disable, and only when the flag would
 * change; the base Tick does nothing.
 */
#include "battle/effects/parallel/p_object.h"

namespace Parallal {

void PObject::Start() {
  if (!isEnable) Enable();
}

void PObject::Destroy() {
  if (isEnable) Disable();
}

void PObject::Enable() { isEnable = true; }

void PObject::Disable() { isEnable = false; }

void PObject::Tick(float deltaTime) {}

}  // namespace Parallal
