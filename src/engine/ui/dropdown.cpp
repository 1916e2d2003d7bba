/*
 * Shows the chosen option in a caption and builds a temporary list for choosing another. A left
 * click or a submit leads to Show, which puts a blocker and then a copy of the template on the
 * topmost canvas and fills the list with a copied item per option. Turning an item on goes through
 * OnSelectItem to Set and then Hide; the blocker, disabling and destruction go straight to Hide. A
 * live reference in _list marks the list as open. Options are read while the list is built, so
 * adding some later leaves an open list unchanged.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"

namespace velk {

namespace {

/// Child indices from `root` down to `target`; empty when `target` is not below `root`.
std::vector<int> PathBelow(const Transform* root, const Transform* target) {
  std::vector<int> path;
  for (const Transform* at = target; at && at != root; at = at->GetParent()) {
    // The top of the hierarchy was reached without meeting `root`. A target equal to `root` gives
    // an empty path too, so the caller must tell the two apart. The third child of root's first
    // child gives {0, 2}.
    if (!at->GetParent()) return {};
    path.push_back(at->GetSiblingIndex());
  }
  std::reverse(path.begin(), path.end());
  return path;
}

Transform* Follow(Transform* root, const std::vector<int>& path) {
  Transform* at = root;
  for (int index : path) {
    if (!at || index >= at->ChildCount()) return nullptr;
    at = at->GetChild(index);
  }
  return at;
}

// Finds the object at the same child path in `copy`, so the children on the way down must have the
// same order in both trees. An empty path is accepted just for a part on `original` itself.
template <class T>
T* Counterpart(const SceneObject& original, const Component* part, SceneObject& copy) {
  if (!part) return nullptr;
  const std::vector<int> path = PathBelow(original.GetTransform(), part->GetTransform());
  if (path.empty() && part->GetSceneObject() != &original) return nullptr;
  Transform* found = Follow(copy.GetTransform(), path);
  return found ? found->GetSceneObject()->GetComponent<T>() : nullptr;
}

Canvas* RootCanvasOf(const Component& component) {
  Canvas* top = nullptr;
  for (const Transform* at = component.GetTransform(); at; at = at->GetParent()) {
    if (Canvas* canvas = at->GetSceneObject()->GetComponent<Canvas>()) top = canvas;
  }
  return top;
}

}  // namespace

Dropdown::Dropdown() = default;
Dropdown::~Dropdown() = default;

RectTransform* Dropdown::GetTemplate() const { return _template.Get(); }
void Dropdown::SetTemplate(RectTransform* list) { _template = Weak<RectTransform>(list); }
TextLabel* Dropdown::GetCaptionText() const { return _captionText.Get(); }
void Dropdown::SetCaptionText(TextLabel* label) {
  _captionText = Weak<TextLabel>(label);
  RefreshShownValue();
}
Image* Dropdown::GetCaptionImage() const { return _captionImage.Get(); }
void Dropdown::SetCaptionImage(Image* image) {
  _captionImage = Weak<Image>(image);
  RefreshShownValue();
}
TextLabel* Dropdown::GetItemText() const { return _itemText.Get(); }
void Dropdown::SetItemText(TextLabel* label) { _itemText = Weak<TextLabel>(label); }
Image* Dropdown::GetItemImage() const { return _itemImage.Get(); }
void Dropdown::SetItemImage(Image* image) { _itemImage = Weak<Image>(image); }

void Dropdown::AddOptions(const std::vector<DropdownOption>& options) {
  _options.insert(_options.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    _options.push_back({text, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  _options.clear();
  _value = 0;
  RefreshShownValue();
}

void Dropdown::Set(int value, bool sendCallback) {
  // With 3 options, 7 becomes 2; with none, the result is 0. An unchanged value then returns
  // early, with no refresh and no event.
  value = std::clamp(value, 0, std::max(OptionCount() - 1, 0));
  if (value == _value) return;
  _value = value;
  RefreshShownValue();
  if (sendCallback) _onValueChanged.Invoke(_value);
}

void Dropdown::RefreshShownValue() {
  // Without a matching option, as after ClearOptions, the caption text is emptied and the image
  // switched off.
  const DropdownOption* shown =
      _value >= 0 && _value < OptionCount() ? &_options[size_t(_value)] : nullptr;
  if (TextLabel* caption = _captionText.Get()) caption->SetText(shown ? shown->text : "");
  if (Image* image = _captionImage.Get()) {
    Sprite* sprite = shown ? shown->image.Get() : nullptr;
    image->SetSprite(sprite);
    image->SetEnabled(sprite != nullptr);
  }
}

bool Dropdown::IsExpanded() const { return _list.Get() != nullptr; }

std::vector<Toggle*> Dropdown::ShownItems() const {
  std::vector<Toggle*> items;
  for (const Weak<Toggle>& item : _items) {
    if (Toggle* toggle = item.Get()) items.push_back(toggle);
  }
  return items;
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }

void Dropdown::Show() {
  if (!IsActive() || !IsInteractable() || IsExpanded()) return;
  RectTransform* templateRect = _template.Get();
  Canvas* canvas = RootCanvasOf(*this);
  if (!templateRect || !canvas) {
    LogError("Dropdown {} has no {}", GetSceneObject()->GetName(),
             templateRect ? "canvas above it" : "list template");
    return;
  }
  SceneObject& templateObject = *templateRect->GetSceneObject();
  // `true` includes inactive objects, which matters because the template is kept inactive.
  auto* templateItem = templateObject.GetComponentInChildren<Toggle>(true);
  if (!templateItem) {
    LogError("The list template of dropdown {} has no item toggle", GetSceneObject()->GetName());
    return;
  }

  // Made before the list, which then moves to the last place and so lies above the blocker and
  // gets the taps on its items.
  SceneObject* blocker = CreateBlocker(*canvas);
  _blocker = Weak<SceneObject>(blocker);
  SceneObject* list = CreateDropdownList(templateObject);
  if (!list) return;
  _list = Weak<SceneObject>(list);
  list->SetName("Dropdown List");
  // The list goes to the canvas's top, where it draws over the rest and takes the taps first.
  list->GetTransform()->SetParent(canvas->GetTransform(), true);
  list->GetTransform()->SetAsLastSibling();
  list->SetActive(true);

  auto* itemTemplate = Counterpart<Toggle>(templateObject, templateItem, *list);
  if (!itemTemplate) return;
  SceneObject& itemObject = *itemTemplate->GetSceneObject();
  auto* itemRect = dynamic_cast<RectTransform*>(itemObject.GetTransform());
  auto* content = dynamic_cast<RectTransform*>(itemObject.GetTransform()->GetParent());
  if (!itemRect || !content) return;
  // The list's own copy of the item is the pattern for the items below and stays hidden itself.
  itemObject.SetActive(false);
  const float itemHeight = itemRect->GetRect().height;
  const Vector2 first = itemRect->GetAnchoredPosition();

  _items.clear();
  for (int i = 0; i < OptionCount(); ++i) {
    SceneObject* item = CreateItem(itemObject, *content);
    if (!item) continue;
    item->SetName("Item " + std::to_string(i) + ": " + _options[size_t(i)].text);
    if (auto* rect = dynamic_cast<RectTransform*>(item->GetTransform())) {
      // Items stack downwards from the pattern's position: with height 30 and a first y of -5,
      // item 2 lies at -5 - 60 = -65.
      rect->SetAnchoredPosition({first.x, first.y - itemHeight * float(i)});
    }
    item->SetActive(true);
    // Two steps: from the template to the list's copy, then from the pattern item to this one. The
    // second gives null for a label outside the item. New items must come after the pattern among
    // the content's children, or the first path would lead to another object.
    if (auto* label = Counterpart<TextLabel>(templateObject, _itemText.Get(), *list)) {
      if (auto* own = Counterpart<TextLabel>(itemObject, label, *item)) {
        own->SetText(_options[size_t(i)].text);
      }
    }
    if (auto* image = Counterpart<Image>(templateObject, _itemImage.Get(), *list)) {
      if (auto* own = Counterpart<Image>(itemObject, image, *item)) {
        own->SetSprite(_options[size_t(i)].image.Get());
        own->SetEnabled(_options[size_t(i)].image.Get() != nullptr);
      }
    }
    auto* toggle = item->GetComponent<Toggle>();
    if (!toggle) continue;
    // Set silently and before the listener is added, so marking the current option does not count
    // as a choice and close the list.
    toggle->SetIsOnWithoutNotify(i == _value);
    toggle->GetOnValueChanged().AddListener(Delegate<void(bool)>::Closure(this, [this, i](bool on) {
      if (on) OnSelectItem(i);
    }));
    _items.emplace_back(toggle);
  }
  // The content holds exactly the items.
  const float extra = content->GetRect().height - itemHeight;
  // Whatever height the content has beyond one item is kept as a margin: content 38 high with
  // items of 30 leaves 8, so 5 options give 8 + 150 = 158.
  content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                     extra + itemHeight * float(OptionCount()));
}

void Dropdown::OnSelectItem(int index) {
  // Change handlers run before the list closes, so IsExpanded can still be true inside them.
  Set(index, true);
  Hide();
}

void Dropdown::Hide() {
  _items.clear();
  if (SceneObject* list = _list.Get()) DestroyDropdownList(*list);
  if (SceneObject* blocker = _blocker.Get()) DestroyBlocker(*blocker);
  // Dropping the references makes IsExpanded false at once, and a repeated call, such as OnDestroy
  // after OnDisable, finds nothing to destroy.
  _list = {};
  _blocker = {};
}

SceneObject* Dropdown::CreateDropdownList(SceneObject& templateObject) {
  // Placed beside the template at first, so its anchors apply to the same parent; Show then moves
  // it to the canvas.
  return SceneObject::Instantiate(templateObject, templateObject.GetTransform()->GetParent());
}

void Dropdown::DestroyDropdownList(SceneObject& list) { list.Destroy(); }

SceneObject* Dropdown::CreateItem(SceneObject& itemTemplate, RectTransform& parent) {
  return SceneObject::Instantiate(itemTemplate, &parent);
}

SceneObject* Dropdown::CreateBlocker(Canvas& rootCanvas) {
  SceneObject* blocker = RectTransform::CreateObject("Blocker", rootCanvas.GetTransform());
  auto* rect = static_cast<RectTransform*>(blocker->GetTransform());
  rect->SetAnchorMin({0.0f, 0.0f});
  rect->SetAnchorMax({1.0f, 1.0f});
  rect->SetSizeDelta({0.0f, 0.0f});
  rect->SetAnchoredPosition({0.0f, 0.0f});
  rect->SetAsLastSibling();
  auto* image = blocker->AddComponent<Image>();
  image->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
  auto* button = blocker->AddComponent<Button>();
  button->GetOnClick().AddListener(Delegate<void()>::Closure(this, [this] { Hide(); }));
  return blocker;
}

void Dropdown::DestroyBlocker(SceneObject& blocker) { blocker.Destroy(); }

void Dropdown::OnDisable() {
  // The list and the blocker hang below the canvas rather than this control, so they would not go
  // away with it, and the blocker's button holds a closure over `this`.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::OnDestroy() {
  Hide();
  Selectable::OnDestroy();
}

}  // namespace velk
