/*
 * Fits an object's own rectangle to a measured one and passes button clicks on to the scripts.
 * `Update` compares the measured size with the last one recorded and resizes only on a difference.
 * `FitterSize` skips that comparison: it rebuilds the measured layout and applies the result
 * within the call. A missing rectangle on either side leaves the size alone.
 */
#include "ui/kit/u_size_fitters.h"

#include <string>
#include <vector>

#include "core/logging/logger.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "ui/kit/u_button.h"

namespace Velk::UI {
namespace {

// Squared, so differences under 0.00001 units count as rounding noise and cause no resize.
constexpr float kChangedSq = 1e-10f;

velk::Vector2 SizeOf(const velk::RectTransform* rect) {
  if (!rect) return {};
  const velk::Rect r = rect->GetRect();
  return {r.width, r.height};
}

bool Changed(velk::Vector2 a, velk::Vector2 b) { return (a - b).SqrMagnitude() >= kChangedSq; }

}  // namespace

void URectSizeFitter::OnCreate() {
  _rectTrans = dynamic_cast<velk::RectTransform*>(GetTransform());
  // Starting from zero makes the first measured size that isn't empty count as a change.
  _lastSize = {};
}

void URectSizeFitter::Update() {
  if (!FitterRect) return;
  const velk::Vector2 size = SizeOf(FitterRect.Get());
  if (Changed(size, _lastSize)) Apply(size);
}

void URectSizeFitter::Apply(velk::Vector2 size) {
  // Recorded for forced fits too, so the next `Update` does not repeat them.
  _lastSize = size;
  velk::RectTransform* own = _rectTrans.Get();
  if (!own) return;
  const velk::Vector2 current = own->GetSizeDelta();
  // The offset counts once per side: a width of 100 with an offset of 10 gives 120.
  const float width = size.x + 2.0f * HorizontalOffset;
  const float height = size.y + 2.0f * VerticalOffset;
  switch (mFitterType) {
    case FitterType::All:
      own->SetSizeDelta({width, height});
      break;
    case FitterType::Horizontal:
      own->SetSizeDelta({width, current.y});
      break;
    case FitterType::Vertical:
      own->SetSizeDelta({current.x, height});
      break;
  }
}

void URectSizeFitter::FitterSize() {
  velk::RectTransform* measured = FitterRect.Get();
  if (!measured) return;
  // The rebuild has to precede the measuring, or the size read would be the one from before the
  // content changed.
  velk::LayoutRebuilder::ForceRebuildLayoutImmediate(measured);
  Apply(SizeOf(measured));
}

void UTextSizeFitter::OnCreate() {
  _rectTrans = dynamic_cast<velk::RectTransform*>(GetTransform());
  _lastSize = {};
  // The text's rectangle is looked up only here, so a text assigned to `FitterText` later is not
  // measured.
  if (velk::TextLabel* text = FitterText.Get()) _textTrans = text->GetRectTransform();
}

void UTextSizeFitter::SetSize(velk::Vector2 size) {
  if (velk::RectTransform* own = _rectTrans.Get()) {
    own->SetSizeDelta({size.x + 2.0f * HorizontalOffset, size.y + 2.0f * VerticalOffset});
  }
}

void UTextSizeFitter::Update() {
  if (!_textTrans) return;
  const velk::Vector2 size = SizeOf(_textTrans.Get());
  if (!Changed(size, _lastSize)) return;
  _lastSize = size;
  SetSize(size);
}

void UTextSizeFitter::FitterSize() {
  velk::RectTransform* text = _textTrans.Get();
  if (!text) return;
  velk::LayoutRebuilder::ForceRebuildLayoutImmediate(text);
  // Leaves `_lastSize` as it was, so the next `Update` may set the same size once more.
  SetSize(SizeOf(text));
}

void UButtonClick::Start() {
  UButton* button = mButton.Get();
  if (!button) {
    Logger::LogError(kNoButton);
    return;
  }
  button->AddListener(velk::Delegate<void()>(this, &UButtonClick::OnClick));
}

void UButtonClick::OnClick() {
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!events) return;
  // Sends the name of the object carrying this component, not the button's, so objects sharing a
  // name look alike to the scripts.
  events->SendEventToLua(LuaEventKey::OnUButtonClickEvent,
                         std::vector<std::string>{GetSceneObject()->GetName()});
}

}  // namespace Velk::UI
