#include "ui/kit/ui_helper.h"

#include <algorithm>
#include <cmath>
#include <memory>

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
#include "script/lua_event_manager.h"
#include "ui/kit/u_button.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_raw_image.h"
#include "ui/kit/u_text.h"
#include "world/scene/camera/camera_manager.h"
#include "world/scene/input/u_input.h"

namespace Velk::UI {
namespace {

// Room for this many waiting entries before a walk allocates.
constexpr size_t kWalkCapacity = 1000;
constexpr int32_t kMultiTouchChangedEvent = 9580;
constexpr std::string_view kCloneMark = "(Clone)";

bool NameMatches(const std::string& name, std::string_view wanted) {
  if (name.find(kCloneMark) == std::string::npos) return name == wanted;
  std::string stripped;
  stripped.reserve(name.size());
  size_t from = 0;
  for (size_t at = name.find(kCloneMark); at != std::string::npos;
       at = name.find(kCloneMark, from)) {
    stripped.append(name, from, at - from);
    from = at + kCloneMark.size();
  }
  stripped.append(name, from);
  return stripped == wanted;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

float HexChannel(std::string_view hex, size_t at) {
  const int high = HexDigit(hex[at]);
  const int low = HexDigit(hex[at + 1]);
  if (high < 0 || low < 0) {
    throw velk::FormatError("HexToColor: \"" + std::string(hex) + "\" is not hexadecimal");
  }
  return static_cast<float>(high * 16 + low) / 255.0f;
}

velk::Vector2 LowerLeftIn(velk::RectTransform* root, velk::RectTransform* rect) {
  const velk::Rect local = rect->GetRect();
  const velk::Vector3 world = rect->TransformPoint({local.x, local.y, 0.0f});
  const velk::Vector3 inRoot = root->InverseTransformPoint(world);
  return {inRoot.x, inRoot.y};
}

}  // namespace

std::vector<velk::Transform*>& UIHelper::FindQueue() {
  static std::vector<velk::Transform*> _findChildStack = [] {
    std::vector<velk::Transform*> made;
    made.reserve(kWalkCapacity);
    return made;
  }();
  return _findChildStack;
}

std::vector<velk::SceneObject*>& UIHelper::LayerQueue() {
  static std::vector<velk::SceneObject*> _setLayerStack = [] {
    std::vector<velk::SceneObject*> made;
    made.reserve(kWalkCapacity);
    return made;
  }();
  return _setLayerStack;
}

velk::Transform* UIHelper::GetFirstChild(velk::Transform* root, bool activeObject) {
  if (velk::IsNull(root)) return nullptr;
  for (int i = 0; i < root->ChildCount(); ++i) {
    velk::Transform* child = root->GetChild(i);
    if (!activeObject || child->GetSceneObject()->GetActiveSelf()) return child;
  }
  return nullptr;
}

velk::Transform* UIHelper::GetLastChild(velk::Transform* root, bool activeObject) {
  if (velk::IsNull(root)) return nullptr;
  for (int i = root->ChildCount() - 1; i >= 0; --i) {
    velk::Transform* child = root->GetChild(i);
    if (!activeObject || child->GetSceneObject()->GetActiveSelf()) return child;
  }
  return nullptr;
}

velk::Transform* UIHelper::FindChild(std::string_view childName, velk::Transform* root) {
  if (velk::IsNull(root)) return nullptr;
  if (NameMatches(root->GetSceneObject()->GetName(), childName)) return root;
  // A queue read from the front by index, so that the walk never shifts its entries.
  auto& queue = FindQueue();
  queue.clear();
  queue.push_back(root);
  for (size_t next = 0; next < queue.size(); ++next) {
    velk::Transform* parent = queue[next];
    for (int i = 0; i < parent->ChildCount(); ++i) {
      velk::Transform* child = parent->GetChild(i);
      if (NameMatches(child->GetSceneObject()->GetName(), childName)) {
        queue.clear();
        return child;
      }
      if (child->ChildCount() > 0) queue.push_back(child);
    }
  }
  queue.clear();
  return nullptr;
}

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

template <class Visit>
void UIHelper::WalkLayers(velk::SceneObject* root, Visit&& visit) {
  if (velk::IsNull(root)) return;
  auto& queue = LayerQueue();
  queue.clear();
  queue.push_back(root);
  for (size_t next = 0; next < queue.size(); ++next) {
    velk::SceneObject* object = queue[next];
    visit(object);
    velk::Transform* transform = object->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
      velk::Transform* child = transform->GetChild(i);
      if (child->ChildCount() > 0) {
        queue.push_back(child->GetSceneObject());
      } else {
        visit(child->GetSceneObject());
      }
    }
  }
  queue.clear();
}

void UIHelper::SetLayer(int32_t layer, velk::SceneObject* root) {
  WalkLayers(root, [layer](velk::SceneObject* object) { object->SetLayer(layer); });
}

void UIHelper::SetLayer(int32_t layer, velk::Transform* root) {
  if (velk::IsNull(root)) return;
  SetLayer(layer, root->GetSceneObject());
}

void UIHelper::ChangeLayer(int32_t layer, int32_t toLayer, velk::SceneObject* root) {
  WalkLayers(root, [layer, toLayer](velk::SceneObject* object) {
    if (object->GetLayer() == layer) object->SetLayer(toLayer);
  });
}

void UIHelper::SetChildGray(velk::Transform* root, bool gray, bool bContainText,
                            bool btnInteractable) {
  if (velk::IsNull(root)) return;
  velk::SceneObject* object = root->GetSceneObject();
  for (UImage* image : object->GetComponentsInChildren<UImage>(true))
    image->SetGray(gray);
  for (UButton* button : object->GetComponentsInChildren<UButton>(true)) {
    button->SetGray(gray, !gray || btnInteractable);
  }
  for (URawImage* raw : object->GetComponentsInChildren<URawImage>(true)) {
    raw->SetGray(gray, 1.0f);
  }
  if (!bContainText) return;
  for (UText* text : object->GetComponentsInChildren<UText>(true))
    text->SetGray(gray);
}

velk::Color UIHelper::HexToColor(std::string_view hex) {
  if (hex.size() < 6) {
    throw velk::FormatError("HexToColor: \"" + std::string(hex) + "\" has fewer than 6 digits");
  }
  const float alpha = hex.size() >= 8 ? HexChannel(hex, 6) : 1.0f;
  return {HexChannel(hex, 0), HexChannel(hex, 2), HexChannel(hex, 4), alpha};
}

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
  if (velk::IsNull(graphic) || propertyName.empty()) return nullptr;
  if (bImmediate) {
    graphic->GetMaterial()->SetFloat(propertyName, endValue);
    return nullptr;
  }
  velk::Weak<velk::Graphic> target(graphic);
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
  if (velk::IsNull(camera)) return;
  auto* cameras = CameraManager::TryInstance();
  const bool isOverlay = overLay && cameras && !cameras->NonBaseCamera();
  camera->SetRenderType(isOverlay ? velk::CameraRenderType::Overlay : velk::CameraRenderType::Base);
  if (cameras) cameras->FallbackBaseCamera();
}

void UIHelper::SetMultiTouchEnabled(bool enabled) {
  LuaEventManager::Instance()->SendEventToLua(kMultiTouchChangedEvent);
  UInput::Instance()->SetMultiTouchEnabled(enabled);
}

std::string UIHelper::GetTapPanelName() { return UInput::Instance()->TapPanelName(); }

velk::Tween* UIHelper::TweenToDelay(float delayedTimer, velk::Delegate<void()> callBack) {
  auto value = std::make_shared<float>(0.0f);
  velk::Tween* tween = velk::TweenManager::To(
      nullptr, [value] { return *value; }, [value](float now) { *value = now; }, 1.0f,
      delayedTimer);
  if (callBack) tween->OnComplete(std::move(callBack));
  return tween;
}

bool UIHelper::IsObjectIsNull(const velk::Object* obj) { return velk::IsNull(obj); }

std::string UIHelper::CSStringFormat(const std::string& key, const std::vector<std::string>& args) {
  std::vector<velk::FormatArg> formatArgs(args.begin(), args.end());
  try {
    return velk::FormatComposite(key, formatArgs);
  } catch (const velk::FormatError&) {
    velk::LogError("{} 参数错误 传过来{}", key, args.size());
    return key;
  }
}

std::string UIHelper::CSStringSub(const std::string& str, int32_t start, int32_t len) {
  if (str.empty()) return str;
  if (start < 0 || len < 0) {
    throw velk::IndexError("CSStringSub: start " + std::to_string(start) + " and length " +
                           std::to_string(len) + " must not be negative");
  }
  return velk::Utf16Substring(str, static_cast<size_t>(start), static_cast<size_t>(len));
}

int32_t UIHelper::CSStringLen(const std::string& str) {
  return static_cast<int32_t>(velk::Utf16Length(str));
}

bool UIHelper::ContainsRect(velk::RectTransform* rootTrans, velk::RectTransform* targetTrans,
                            velk::RectTransform* otherTrans) {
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
  if (velk::IsNull(cam)) return {pos.x, pos.y};
  const velk::Vector3 screen = cam->WorldToScreenPoint(pos);
  return {screen.x, screen.y};
}

}  // namespace Velk::UI
