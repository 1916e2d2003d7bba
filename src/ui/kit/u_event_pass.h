// Forwards the pointer events its object receives to another object, so that a control and the
// object behind it both react. A component of the panel that holds it.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"

namespace velk {
class Transform;
}

namespace Velk::UI {

class VELK_REFLECT UEventPass : public velk::Component,
                                public velk::PointerClickHandler,
                                public velk::PointerDownHandler,
                                public velk::PointerUpHandler {
 public:
  /// A submit, then the click.
  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;

  /// The receiver; the parent when none is set at start.
  VELK_FIELD velk::Weak<velk::Transform> passTo;

 protected:
  void Start() override;

 private:
  template <class Handler, class F>
  void Pass(F&& call);

  /// Set while events are passed on, so that passes that lead back here stop.
  bool _passing = false;
};

}  // namespace Velk::UI
