// Small operations over hierarchies, layers, colours, text and rectangles for the scripts and for
// the UI: greying a panel, material tweens, delayed calls, list fly-ins, textures and screen
// points. The plain hierarchy, colour and string helpers live in `core/utility/hierarchy_helper.h`
// for native code of every folder; this class offers them to the scripts too. Stateless; main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/transform.h"

namespace velk {
class Camera;
class Component;
class Graphic;
class Object;
class RectTransform;
class SceneObject;
class Transform;
class Texture2D;
class Tween;
}  // namespace velk

namespace Velk::UI {

class TweenLayoutChildIn;
class UText;

class VELK_REFLECT UIHelper {
 public:
  /// The first child, or the first whose own active flag is set; null when there is none.
  static velk::Transform* GetFirstChild(velk::Transform* root, bool activeObject);
  /// The same from the last child backwards.
  static velk::Transform* GetLastChild(velk::Transform* root, bool activeObject);
  /// Breadth first: root itself, then its children, then theirs. Names match exactly once every
  /// "(Clone)" is taken out of the object's name. Null for a missing root or no match.
  static velk::Transform* FindChild(std::string_view childName, velk::Transform* root);
  /// `FindChild`, then the component of the named class on what it found.
  static velk::Component* FindComponent(std::string_view childName, velk::Transform* root,
                                        std::string_view comType);
  static velk::Component* GetComponent(velk::Transform* root, std::string_view comType);
  /// The component on `go` or the nearest of its ancestors.
  static velk::Component* FindComponentInParent(velk::Transform* go, std::string_view type);
  /// Sets the layer of root and of every object below it.
  static void SetLayer(int32_t layer, velk::SceneObject* root);
  static void SetLayer(int32_t layer, velk::Transform* root);
  /// Over the same walk, only objects on `layer` move to `toLayer`.
  static void ChangeLayer(int32_t layer, int32_t toLayer, velk::SceneObject* root);

  /// Greys (or restores) every kit image, button, raw image and, with `bContainText`, text at or
  /// below root, inactive ones included. Grey buttons stay clickable only with
  /// `btnInteractable`.
  static void SetChildGray(velk::Transform* root, bool gray, bool bContainText,
                           bool btnInteractable);
  /// "RRGGBB" or "RRGGBBAA" without "#"; alpha 1 when the text has no fourth pair. Throws
  /// `FormatError` for text that is shorter or not hexadecimal.
  static velk::Color HexToColor(std::string_view hex);
  /// The four corner colours of the text's gradient: top left, top right, bottom left, bottom
  /// right.
  static void SetTextGradientColor(UText* target, std::string_view c1, std::string_view c2,
                                   std::string_view c3, std::string_view c4);
  /// Moves a float property of the graphic's material from start to end over `duration`, then
  /// calls `finish`; with `bImmediate` it sets the end value at once and returns null.
  static velk::Tween* SetMatFProperty(velk::Graphic* graphic, const std::string& propertyName,
                                      float startValue, float endValue, float duration,
                                      velk::Delegate<void()> finish, bool bImmediate);
  /// Makes the camera an overlay of the base cameras (when there is one) or a base camera, then
  /// lets the camera manager pick its fallback base camera.
  static void ChangeCameraRenderType(velk::Camera* camera, bool overLay);

  /// Tells the scripts (event 9580), then switches multi-touch of the world input.
  static void SetMultiTouchEnabled(bool enabled);
  static std::string GetTapPanelName();
  /// Calls `callBack` after `delayedTimer` seconds; killing the returned tween cancels the call.
  static velk::Tween* TweenToDelay(float delayedTimer, velk::Delegate<void()> callBack);
  static bool IsObjectIsNull(const velk::Object* obj);
  /// Kept for the scripts' editor tooling; does nothing in the client.
  static void SelectObjectInEditor(velk::Object*) {}
  static void PauseGameInEditor() {}

  /// The composite format of key ("{0}" placeholders); on a mismatch logs the error and returns
  /// key unchanged.
  static std::string CSStringFormat(const std::string& key, const std::vector<std::string>& args);
  /// `len` UTF-16 units from `start`; str itself when empty. Throws `IndexError` for a range
  /// outside the string.
  static std::string CSStringSub(const std::string& str, int32_t start, int32_t len);
  static int32_t CSStringLen(const std::string& str);

  /// True when the two rectangles, their lower-left corners taken into root's space, overlap or
  /// touch.
  static bool ContainsRect(velk::RectTransform* rootTrans, velk::RectTransform* targetTrans,
                           velk::RectTransform* otherTrans);
  /// The screen point of a world position; without a camera its x and y.
  static velk::Vector2 WorldToScreenPoint(velk::Camera* cam, velk::Vector3 pos);
  /// `FindChild`, then the component of type T on what it found.
  template <class T>
  VELK_NATIVE static T* FindComponent(std::string_view childName, velk::Transform* root);
  template <class T>
  VELK_NATIVE static T* GetComponent(velk::Transform* root);
  /// The T on `go` or on the nearest of its ancestors.
  template <class T>
  VELK_NATIVE static T* FindComponentInParents(velk::Transform* go);
  /// The fly-in of the list whose content is the child's parent (a scroll rect's first, then a
  /// loop list's); null without one.
  static TweenLayoutChildIn* GetTweenChildInParent(velk::Transform* child);
  /// Every particle system at or below `child` restarts, cleared, with `color` as its start
  /// colour.
  static void ChangeGfxStartColor(velk::Transform* child, velk::Color color);
  /// The tint of the particle renderers' own material instances on `child` itself.
  static void ChangeGfxBaseColor(velk::Transform* child, velk::Color color);
  /// Switches the spring-bone components on the transform itself (not below it).
  static void ActiveSpringBones(velk::Transform* transform, bool active);
  /// The screen point on the rectangle's plane, in its local space, seen through `cam` (none:
  /// the screen-space canvas); false and (0, 0) when the ray misses the plane.
  static bool ScreenPointToLocalPointInRectangle(velk::RectTransform* trs,
                                                 velk::Vector2 screenPoint, velk::Camera* cam,
                                                 VELK_OUT velk::Vector2& localPoint);
  /// The part between the fractions (clamped to 0..1), opaque; null with a logged error when
  /// the part is empty.
  static velk::Ref<velk::Texture2D> CutTexture(velk::Texture2D* originalTexture, float startXPer,
                                               float startYPer, float endXPer, float endYPer);
  /// A bilinear copy at the smaller size; the source itself when either target is not smaller.
  static velk::Ref<velk::Texture2D> ScaleTexture(velk::Texture2D* source, float targetWidth,
                                                 float targetHeight);
  static std::string EncodeToPNG(velk::Texture2D* texture);
  /// At `quality` 1 to 100.
  static std::string EncodeToJPG(velk::Texture2D* texture, int32_t quality);
};

template <class T>
T* UIHelper::FindComponent(std::string_view childName, velk::Transform* root) {
  velk::Transform* found = FindChild(childName, root);
  return found ? found->template GetComponent<T>() : nullptr;
}

template <class T>
T* UIHelper::GetComponent(velk::Transform* root) {
  return root ? root->template GetComponent<T>() : nullptr;
}

template <class T>
T* UIHelper::FindComponentInParents(velk::Transform* go) {
  return go ? go->template GetComponentInParent<T>(true) : nullptr;
}

}  // namespace Velk::UI
