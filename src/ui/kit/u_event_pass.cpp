/*
 * Hands a click, press or release on to the object of `passTo`. The handlers wrap their call in a
 * lambda and go through `Pass`, which runs it on the receiver under the re-entry flag. Without a
 * living receiver the event simply ends here.
 */
#include "ui/kit/u_event_pass.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Velk::UI {

void UEventPass::Start() {
  if (!passTo) passTo = GetTransform()->GetParent();
}

template <class Handler, class F>
void UEventPass::Pass(F&& call) {
  velk::Transform* target = passTo.Get();
  if (!target) return;
  if (_passing) {
    velk::LogError("Event pass {}: events passed on come back to it", GetName());
    return;
  }
  // Cleared on both ways out: a flag left set by a throwing handler would turn every later event
  // into the error above.
  _passing = true;
  try {
    velk::execute_events::Execute<Handler>(target->GetSceneObject(), call);
  } catch (...) {
    _passing = false;
    throw;
  }
  _passing = false;
}

void UEventPass::OnPointerClick(velk::PointerEventData& eventData) {
  Pass<velk::SubmitHandler>([&](velk::SubmitHandler& h) { h.OnSubmit(eventData); });
  Pass<velk::PointerClickHandler>(
      [&](velk::PointerClickHandler& h) { h.OnPointerClick(eventData); });
}

void UEventPass::OnPointerDown(velk::PointerEventData& eventData) {
  Pass<velk::PointerDownHandler>([&](velk::PointerDownHandler& h) { h.OnPointerDown(eventData); });
}

void UEventPass::OnPointerUp(velk::PointerEventData& eventData) {
  Pass<velk::PointerUpHandler>([&](velk::PointerUpHandler& h) { h.OnPointerUp(eventData); });
}

}  // namespace Velk::UI
