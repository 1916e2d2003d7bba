// A paged view of full-screen-width pages over three recycled page objects (previous, current,
// next): a swipe or a call moves one page left or right in a short tween, and the page that falls
// out on one side moves to the other and is filled by the scripts with the page that comes next.
// A component of the screen; its move ends with it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class RectTransform;
class SceneObject;
class Tween;
}  // namespace velk

class VELK_REFLECT USwitchPanel : public velk::Component {
 public:
  /// A page number counted from 1, and the page's rectangle.
  using Call_lua_int_trans = velk::Delegate<void(int32_t index, velk::RectTransform* rect)>;

  void Initialize(int32_t count, int32_t currentIndex, Call_lua_int_trans OnShowAction,
                  Call_lua_int_trans preLoadAction);
  void NavigateLeft();
  void NavigateRight();

  int32_t GetCurrentIndex() const { return currentIndex; }
  VELK_NATIVE bool IsMoving() const;
  /// The pages in sibling order: previous, current, next.
  VELK_NATIVE velk::RectTransform* Page(int sibling) const;

  VELK_FIELD float navigateDuration = 0.1f;
  VELK_FIELD velk::Weak<velk::SceneObject> cellObj;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Move(bool right);
  void OnMoveEnd();

  float screenWidth = 0.0f;
  int32_t count = 0;
  int32_t currentIndex = 1;
  bool switchRight = false;
  velk::Weak<velk::RectTransform> rectTrans;
  std::array<velk::Weak<velk::RectTransform>, 3> cellObjs;
  Call_lua_int_trans preLoadAction;
  Call_lua_int_trans OnShowAction;
  velk::Weak<velk::Tween> _move;
};
