// The skill button of a shooting level's user interface: from the player's touches it tells a tap,
// a drag out of the button and a long press apart, starts or cancels the aiming of
// `ShootSkillReleaseManager` accordingly, releases tap-only skills at once and fires a long-press
// event that the scripts listen to. A component of the button; the scripts bind it to a button
// index.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"

namespace Velk::ShootingGame {

class BaseSkillObj;

class VELK_REFLECT UShootSkillDrag : public velk::Component,
                                     public velk::PointerDownHandler,
                                     public velk::PointerUpHandler,
                                     public velk::PointerClickHandler,
                                     public velk::BeginDragHandler,
                                     public velk::DragHandler,
                                     public velk::EndDragHandler {
 public:
  using LongPressListener = velk::Delegate<void(bool pressed)>;
  using LongPressEvent = velk::MulticastDelegate<void(bool pressed)>;

  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

  /// The aim that this button started has ended.
  void OnCancelSkill();
  /// Binds the button to a skill button index; -1 for none.
  void SetSkillData(int32_t skillIndex);
  void AddLongPressListener(LongPressListener listener);
  void RemoveLongPressListener(LongPressListener listener);
  void SetLongPressTime(float seconds) { longPressTime = seconds; }

  VELK_PROPERTY int32_t GetSkillIndex() const { return _skillIndex; }
  VELK_PROPERTY float GetLongPressTime() const { return longPressTime; }
  VELK_PROPERTY int32_t GetLongPressListenEventCount() const { return longPressListenEventCount; }
  /// Fired with true when a long press begins and with false when it ends.
  VELK_NATIVE LongPressEvent& onLongPress() { return m_onLongPress; }

 protected:
  void Update() override;

 private:
  /// The screen point lies inside the button, seen by the user-interface camera.
  bool Contains(const velk::PointerEventData& eventData) const;
  void EndLongPress();
  /// Pays the power cost of a skill released at once.
  static void PayCost(BaseSkillObj& skill);

  int32_t _skillIndex = -1;
  velk::Weak<BaseSkillObj> _skillDataObj;
  bool _bDragSkill = false;
  bool _bClickSkill = false;
  bool _bInRange = false;
  float longPressTime = 0.5f;
  LongPressEvent m_onLongPress;
  int32_t longPressListenEventCount = 0;
  bool isPress = false;
  float pressStartTime = 0.0f;
  bool isSendPressMsg = false;
  float lastSendTime = 0.0f;
};

}  // namespace Velk::ShootingGame
