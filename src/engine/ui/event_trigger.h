// Listeners for the UI events that reach its object, set up from code rather than by deriving a
// component: each entry names an event kind and holds its listeners, called in the order the
// entries were added. It takes pointer enter, exit, down, up and click, and select, deselect and
// submit; drags and scrolls pass on to the controls that own them. Owned by its scene object.
#pragma once

#include <vector>

#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_event.h"

namespace velk {

enum class VELK_REFLECT EventTriggerType : uint8_t {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  Select,
  Deselect,
  Submit,
};

class VELK_REFLECT EventTrigger : public UIBehaviour,
                                  public PointerEnterHandler,
                                  public PointerExitHandler,
                                  public PointerDownHandler,
                                  public PointerUpHandler,
                                  public PointerClickHandler,
                                  public SelectHandler,
                                  public DeselectHandler,
                                  public SubmitHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UIEvent<BaseEventData*> callback;
  };

  /// A new entry for the event kind; its event takes the listeners.
  VELK_NATIVE UIEvent<BaseEventData*>& AddEntry(EventTriggerType type);
  /// Entries in the order added.
  VELK_NATIVE const std::vector<Entry>& Triggers() const { return _triggers; }
  int EntryCount() const { return static_cast<int>(_triggers.size()); }
  void ClearEntries() { _triggers.clear(); }

  VELK_NATIVE void OnPointerEnter(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerExit(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerClick(PointerEventData& eventData) override;
  VELK_NATIVE void OnSelect(BaseEventData& eventData) override;
  VELK_NATIVE void OnDeselect(BaseEventData& eventData) override;
  VELK_NATIVE void OnSubmit(BaseEventData& eventData) override;

 private:
  void Execute(EventTriggerType type, BaseEventData& eventData);

  std::vector<Entry> _triggers;
};

}  // namespace velk
