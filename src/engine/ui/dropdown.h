// A control that shows the chosen option and, when tapped, a list of every option built from a
// hidden template: one item (a toggle with a label and an optional image) per option, over a
// blocker that closes the list when the tap lands elsewhere. The list, its items and the blocker
// are made and destroyed through virtual hooks, so that a subclass can pool or dress them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace velk {

class Canvas;
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class TextLabel;
class Toggle;

struct VELK_REFLECT DropdownOption {
  VELK_FIELD std::string text;
  Ref<Sprite> image;
};

class VELK_REFLECT Dropdown : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  Dropdown();
  ~Dropdown() override;

  /// The template of the list: an inactive rectangle holding a toggle (the item) with the item
  /// label and image below it.
  RectTransform* GetTemplate() const;
  void SetTemplate(RectTransform* list);
  TextLabel* GetCaptionText() const;
  void SetCaptionText(TextLabel* label);
  Image* GetCaptionImage() const;
  void SetCaptionImage(Image* image);
  TextLabel* GetItemText() const;
  void SetItemText(TextLabel* label);
  Image* GetItemImage() const;
  void SetItemImage(Image* image);

  VELK_NATIVE const std::vector<DropdownOption>& GetOptions() const { return _options; }
  VELK_NATIVE void AddOptions(const std::vector<DropdownOption>& options);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  int OptionCount() const { return static_cast<int>(_options.size()); }

  /// The chosen option's index; setting clamps to the options and raises the change event when
  /// the value moved.
  int GetValue() const { return _value; }
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  /// Shows the chosen option in the caption.
  void RefreshShownValue();
  VELK_NATIVE UIEvent<int>& GetOnValueChanged() { return _onValueChanged; }

  /// Opens the list (nothing when it is open or the control is not interactable).
  void Show();
  /// Closes the list.
  void Hide();
  bool IsExpanded() const;
  /// The open list's item toggles, in option order (empty when closed).
  VELK_NATIVE std::vector<Toggle*> ShownItems() const;

  VELK_NATIVE void OnPointerClick(PointerEventData& eventData) override;
  VELK_NATIVE void OnSubmit(BaseEventData& eventData) override;

 protected:
  /// Makes the list from the template; the default copies it.
  virtual SceneObject* CreateDropdownList(SceneObject& templateObject);
  virtual void DestroyDropdownList(SceneObject& list);
  /// Makes one item below `parent` from the item template; the default copies it.
  virtual SceneObject* CreateItem(SceneObject& itemTemplate, RectTransform& parent);
  virtual void DestroyItem(SceneObject& item) {}
  /// Makes the full-screen object behind the list that closes it when tapped.
  virtual SceneObject* CreateBlocker(Canvas& rootCanvas);
  virtual void DestroyBlocker(SceneObject& blocker);
  virtual void Set(int value, bool sendCallback);
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnSelectItem(int index);

  VELK_FIELD Weak<RectTransform> _template;
  VELK_FIELD Weak<TextLabel> _captionText;
  VELK_FIELD Weak<Image> _captionImage;
  VELK_FIELD Weak<TextLabel> _itemText;
  VELK_FIELD Weak<Image> _itemImage;
  VELK_FIELD int _value = 0;
  std::vector<DropdownOption> _options;
  UIEvent<int> _onValueChanged;
  Weak<SceneObject> _list;
  Weak<SceneObject> _blocker;
  std::vector<Weak<Toggle>> _items;
};

}  // namespace velk
