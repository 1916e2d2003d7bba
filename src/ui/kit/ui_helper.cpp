/*
 * Offers the UI code functions for finding objects, greying, colouring, material fades, delays and
 * rectangle tests. Many only pass their arguments on to HierarchyHelper, CameraManager or UInput,
 * so their behaviour is changed there. The others do their work here, on the object they are given
 * and, for greying, on its children. Functions that start a tween return it and keep no reference,
 * so a caller who wants to stop it early has to hold on to it.
 */
#include "ui/kit/ui_helper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/camera/camera_manager.h"
#include "core/utility/hierarchy_helper.h"
#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/base/text.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/u_button.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_input.h"
#include "ui/kit/u_raw_image.h"
#include "ui/kit/u_text.h"

namespace Velk::UI {
namespace {

// Takes the rect's lower left corner from its own space to world space and from there into the
// space of `root`, so that rects under different parents can be compared. The depth is dropped.
velk::Vector2 LowerLeftIn(velk::RectTransform* root, velk::RectTransform* rect) {
  const velk::Rect local = rect->GetRect();
  const velk::Vector3 world = rect->TransformPoint({local.x, local.y, 0.0f});
  const velk::Vector3 inRoot = root->InverseTransformPoint(world);
  return {inRoot.x, inRoot.y};
}

}  // namespace

velk::Transform* UIHelper::GetFirstChild(velk::Transform* root, bool activeObject) {
  return HierarchyHelper::GetFirstChild(root, activeObject);
}

velk::Transform* UIHelper::GetLastChild(velk::Transform* root, bool activeObject) {
  return HierarchyHelper::GetLastChild(root, activeObject);
}

velk::Transform* UIHelper::FindChild(std::string_view childName, velk::Transform* root) {
  return HierarchyHelper::FindChild(childName, root);
}

void UIHelper::SetLayer(int32_t layer, velk::SceneObject* root) {
  HierarchyHelper::SetLayer(layer, root);
}

void UIHelper::SetLayer(int32_t layer, velk::Transform* root) {
  HierarchyHelper::SetLayer(layer, root);
}

void UIHelper::ChangeLayer(int32_t layer, int32_t toLayer, velk::SceneObject* root) {
  HierarchyHelper::ChangeLayer(layer, toLayer, root);
}

velk::Color UIHelper::HexToColor(std::string_view hex) { return HierarchyHelper::HexToColor(hex); }

void UIHelper::ChangeGfxStartColor(velk::Transform* child, velk::Color color) {
  HierarchyHelper::ChangeGfxStartColor(child, color);
}

void UIHelper::ChangeGfxBaseColor(velk::Transform* child, velk::Color color) {
  HierarchyHelper::ChangeGfxBaseColor(child, color);
}

std::string UIHelper::CSStringFormat(const std::string& key, const std::vector<std::string>& args) {
  return HierarchyHelper::CSStringFormat(key, args);
}

std::string UIHelper::CSStringSub(const std::string& str, int32_t start, int32_t len) {
  return HierarchyHelper::CSStringSub(str, start, len);
}

int32_t UIHelper::CSStringLen(const std::string& str) { return HierarchyHelper::CSStringLen(str); }

// Looks only at the one object FindChild returns. If that object lacks the component, other
// children of the same name are not tried.
velk::Component* UIHelper::FindComponent(std::string_view childName, velk::Transform* root,
                                         std::string_view comType) {
  velk::Transform* found = FindChild(childName, root);
  return found ? found->GetSceneObject()->GetComponent(comType) : nullptr;
}

velk::Component* UIHelper::GetComponent(velk::Transform* root, std::string_view comType) {
  if (velk::IsNull(root)) return nullptr;
  return root->GetSceneObject()->GetComponent(comType);
}

velk::Component* UIHelper::FindComponentInParent(velk::Transform* go, std::string_view type) {
  if (velk::IsNull(go)) return nullptr;
  return go->GetSceneObject()->GetComponentInParent(type, true);
}

// Text is touched only with `bContainText`, in both directions: text greyed with the flag set
// stays grey if the grey is later cleared without it.
void UIHelper::SetChildGray(velk::Transform* root, bool gray, bool bContainText,
                            bool btnInteractable) {
  if (velk::IsNull(root)) return;
  velk::SceneObject* object = root->GetSceneObject();
  for (UImage* image : object->GetComponentsInChildren<UImage>(true))
    image->SetGray(gray);
  for (UButton* button : object->GetComponentsInChildren<UButton>(true)) {
    // Clearing the grey passes true whatever `btnInteractable` says; the flag counts only while
    // greying, where it lets a button look grey and still be usable.
    button->SetGray(gray, !gray || btnInteractable);
  }
  for (URawImage* raw : object->GetComponentsInChildren<URawImage>(true)) {
    raw->SetGray(gray, 1.0f);
  }
  if (!bContainText) return;
  for (UText* text : object->GetComponentsInChildren<UText>(true))
    text->SetGray(gray);
}

// `c1` and `c2` are the top corners from left to right, `c3` and `c4` the bottom corners in the
// same order.
void UIHelper::SetTextGradientColor(UText* target, std::string_view c1, std::string_view c2,
                                    std::string_view c3, std::string_view c4) {
  if (velk::IsNull(target)) return;
  velk::VertexGradient gradient;
  gradient.topLeft = HexToColor(c1);
  gradient.topRight = HexToColor(c2);
  gradient.bottomLeft = HexToColor(c3);
  gradient.bottomRight = HexToColor(c4);
  target->SetColorGradient(gradient);
}

velk::Tween* UIHelper::SetMatFProperty(velk::Graphic* graphic, const std::string& propertyName,
                                       float startValue, float endValue, float duration,
                                       velk::Delegate<void()> finish, bool bImmediate) {
  // A null result does not by itself mean failure: a missing graphic or an empty name gives null,
  // and so does the immediate path, which has already written the end value. Callers must check
  // the result before using it as a tween.
  if (velk::IsNull(graphic) || propertyName.empty()) return nullptr;
  // `finish` belongs to the tween, so this path returns without calling it.
  if (bImmediate) {
    graphic->GetMaterial()->SetFloat(propertyName, endValue);
    return nullptr;
  }
  velk::Weak<velk::Graphic> target(graphic);
  // The getter and the setter outlive this call, so they share the running value on the heap; a
  // local captured by reference would be gone by the first update. The graphic is held weakly for
  // the same reason, as it may be destroyed while the tween still runs.
  auto value = std::make_shared<float>(startValue);
  velk::Tween* tween = velk::TweenManager::To(
      graphic, [value] { return *value; },
      [value, target, propertyName](float now) {
        *value = now;
        // The graphic's material may be swapped while the tween runs: write the current one.
        if (velk::Graphic* live = target.Get()) live->GetMaterial()->SetFloat(propertyName, now);
      },
      endValue, duration);
  if (finish) tween->OnComplete(std::move(finish));
  return tween;
}

void UIHelper::ChangeCameraRenderType(velk::Camera* camera, bool overLay) {
  CameraManager::ChangeCameraRenderType(camera, overLay);
}

void UIHelper::SetMultiTouchEnabled(bool enabled) { UInput::ChangeMultiTouch(enabled); }

std::string UIHelper::GetTapPanelName() { return UInput::Instance()->TapPanelName(); }

// Uses a tween as a timer: a throwaway value runs from 0 to 1 over `delayedTimer` seconds and the
// callback hangs on its completion, so 2.5 calls back after two and a half seconds. The tween is
// given no target object, and an empty callback still yields a tween.
velk::Tween* UIHelper::TweenToDelay(float delayedTimer, velk::Delegate<void()> callBack) {
  auto value = std::make_shared<float>(0.0f);
  velk::Tween* tween = velk::TweenManager::To(
      nullptr, [value] { return *value; }, [value](float now) { *value = now; }, 1.0f,
      delayedTimer);
  if (callBack) tween->OnComplete(std::move(callBack));
  return tween;
}

bool UIHelper::IsObjectIsNull(const velk::Object* obj) { return velk::IsNull(obj); }

// True as soon as the two rects overlap or touch in the space of `rootTrans`; neither has to
// enclose the other. With a 100 by 50 target at (0, 0) and a 30 by 30 rect at (100, 20), the edges
// meet at x = 100 and the result is true; at (101, 20) it is false. Sizes come from each rect's
// own space, so the test presumes no scaling or rotation relative to the root.
bool UIHelper::ContainsRect(velk::RectTransform* rootTrans, velk::RectTransform* targetTrans,
                            velk::RectTransform* otherTrans) {
  // Throws where the lookups above return null, because false would read as a valid answer that
  // the rects are apart.
  if (velk::IsNull(rootTrans) || velk::IsNull(targetTrans) || velk::IsNull(otherTrans)) {
    throw velk::NullReferenceError("ContainsRect: a rectangle is missing");
  }
  const velk::Vector2 a = LowerLeftIn(rootTrans, targetTrans);
  const velk::Vector2 b = LowerLeftIn(rootTrans, otherTrans);
  const velk::Rect sizeA = targetTrans->GetRect();
  const velk::Rect sizeB = otherTrans->GetRect();
  return a.x <= b.x + sizeB.width && b.x <= a.x + sizeA.width && a.y <= b.y + sizeB.height &&
         b.y <= a.y + sizeA.height;
}

velk::Vector2 UIHelper::WorldToScreenPoint(velk::Camera* cam, velk::Vector3 pos) {
  // Without a camera the position is taken to be in screen units already, so (300, 200, 5) gives
  // (300, 200). With one, the depth of the projected point is dropped, so a point behind the
  // camera cannot be told from the result.
  if (velk::IsNull(cam)) return {pos.x, pos.y};
  const velk::Vector3 screen = cam->WorldToScreenPoint(pos);
  return {screen.x, screen.y};
}

}  // namespace Velk::UI
