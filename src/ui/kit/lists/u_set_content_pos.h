// Pins a vertical list's content to its end once the content has grown taller than the view: a
// refill that should show the end registers the view, and the next late frame on which the
// content is taller sets the position once. A component of the content object.
#pragma once

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {
class RectTransform;
}  // namespace velk

class VELK_REFLECT USetContentPos : public velk::UIBehaviour {
 public:
  /// Pins the content to its end against `trans` as soon as the content is taller.
  void Register(velk::RectTransform* trans) { m_RectTrans = trans; }
  VELK_NATIVE bool IsWaiting() const { return m_RectTrans.Get() != nullptr; }
  VELK_NATIVE void InternalRush();

 protected:
  void OnCreate() override;
  void LateUpdate() override { InternalRush(); }

 private:
  velk::Weak<velk::RectTransform> m_RectTrans;
  velk::Weak<velk::RectTransform> m_selfRect;
  velk::Vector2 m_contentPos;
};
