/*
 * Shows a notice window with one button that asks the device to quit. `Start` builds the window
 * only when no button is set, then attaches the same click handler to whichever button `btn`
 * holds.
 */
#include "shell/boot/ui_tip.h"

#include "engine/device/device.h"
#include "engine/gfx/camera.h"
#include "engine/math/color.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace {

// The anchors are fractions of the parent, and with a zero `sizeDelta` they alone set the size:
// the panel, from 0.08 to 0.92 and 0.36 to 0.64, takes 84% of the width and 28% of the height.
velk::RectTransform* Rect(velk::SceneObject* object, velk::Vector2 anchorMin,
                          velk::Vector2 anchorMax, velk::Vector2 sizeDelta) {
  auto* rect = static_cast<velk::RectTransform*>(object->GetTransform());
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetSizeDelta(sizeDelta);
  return rect;
}

// Returns the label so that a caller can go on styling it, as the button's caption does with its
// colour.
velk::TextLabel* Label(velk::SceneObject* object, const char* text, float size) {
  auto* label = object->AddComponent<velk::TextLabel>();
  label->SetFontSize(size);
  label->SetAlignment(velk::TextHorizontalAlignment::Center);
  label->SetVerticalAlignment(velk::TextVerticalAlignment::Middle);
  label->SetText(text);
  return label;
}

}  // namespace

void UITip::Start() {
  // Must come before the listener is added, because `BuildWindow` is what fills `btn`.
  if (!btn) BuildWindow();
  if (velk::Button* button = btn.Get())
    button->AddClickListener(velk::Delegate<void()>(this, &UITip::Quit));
}

void UITip::Quit() { velk::CurrentDevice().RequestQuit(); }

void UITip::BuildWindow() {
  velk::SceneObject* cameraObject = velk::SceneObject::Create("TipCamera");
  // The camera and the canvas both hang below this object, so the window belongs to it as a whole.
  cameraObject->GetTransform()->SetParent(GetTransform());
  auto* camera = cameraObject->AddComponent<velk::Camera>();
  camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0.07f, 0.09f, 0.14f, 1.0f});

  velk::SceneObject* canvas = velk::RectTransform::CreateObject("TipCanvas", GetTransform());
  canvas->AddComponent<velk::Canvas>();
  velk::SceneObject* panel = velk::RectTransform::CreateObject("panel", canvas->GetTransform());
  Rect(panel, {0.08f, 0.36f}, {0.92f, 0.64f}, {0, 0});
  panel->AddComponent<velk::Image>()->SetColor({0.16f, 0.19f, 0.25f, 1.0f});
  velk::SceneObject* notice = velk::RectTransform::CreateObject("notice", panel->GetTransform());
  Rect(notice, {0.05f, 0.4f}, {0.95f, 0.95f}, {0, 0});
  Label(notice, kNotice, 22);
  velk::SceneObject* quit = velk::RectTransform::CreateObject("btn", panel->GetTransform());
  // Both anchors are one point, so the button keeps a fixed 180 by 56 in the lower part of the
  // panel, below the notice, which starts at 0.4.
  Rect(quit, {0.5f, 0.12f}, {0.5f, 0.12f}, {180, 56});
  quit->AddComponent<velk::Image>()->SetColor({0.95f, 0.72f, 0.25f, 1.0f});
  // Only a weak reference is kept; the button belongs to its scene object.
  btn = velk::Weak<velk::Button>(quit->AddComponent<velk::Button>());
  velk::SceneObject* caption = velk::RectTransform::CreateObject("caption", quit->GetTransform());
  Rect(caption, {0, 0}, {1, 1}, {0, 0});
  Label(caption, "Quit", 24)->SetColor({0.07f, 0.09f, 0.14f, 1.0f});
}
