/*
 * Keeps weak references to the enabled virtual cameras, picks the live one afresh on each call to
 * Live, and lets a brain copy its pose and field of view onto the Camera of the brain's own
 * object.
 */
#include "engine/gfx/virtual_camera.h"

#include <algorithm>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

std::vector<Weak<VirtualCamera>>& Enabled() {
  static std::vector<Weak<VirtualCamera>> enabled;
  return enabled;
}

uint64_t gEnableCount = 0;

}  // namespace

void VirtualCamera::OnEnable() {
  _enabledOrder = ++gEnableCount;
  Enabled().emplace_back(this);
}

void VirtualCamera::OnDisable() {
  // Also sweeps out entries whose camera no longer exists.
  std::erase_if(Enabled(), [this](const Weak<VirtualCamera>& v) { return !v || v.Get() == this; });
}

VirtualCamera* VirtualCamera::Live() {
  VirtualCamera* best = nullptr;
  for (const Weak<VirtualCamera>& weak : Enabled()) {
    VirtualCamera* candidate = weak.Get();
    if (!candidate || !candidate->IsActiveAndEnabled()) continue;
    // With priorities 10, 20 and 20, enabled in that order, the third wins on its larger
    // _enabledOrder.
    if (!best || candidate->_priority > best->_priority ||
        (candidate->_priority == best->_priority &&
         candidate->_enabledOrder > best->_enabledOrder)) {
      best = candidate;
    }
  }
  return best;
}

void CameraBrain::ManualUpdate() {
  Camera* camera = GetComponent<Camera>();
  VirtualCamera* live = VirtualCamera::Live();
  // Stored before the early return, so it becomes null when no camera is live.
  _active = live;
  if (!camera || !live) return;
  const Transform* pose = live->GetTransform();
  camera->GetTransform()->SetPositionAndRotation(pose->GetPosition(), pose->GetRotation());
  camera->SetFieldOfView(live->GetFieldOfView());
}

void CameraBrain::LateUpdate() {
  if (updateEveryFrame) ManualUpdate();
}

}  // namespace velk
