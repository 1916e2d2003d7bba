// Frames that follow the size of something inside them plus a margin on each side: a background
// behind any measured rectangle (`URectSizeFitter`, one axis or both) or behind a text
// (`UTextSizeFitter`, both axes). Each checks the measured size every frame and resizes only when
// it changed; the scripts force a fit after changing the content. `UButtonClick` reports every
// click of a button to the scripts with the object's name. Components of the screen.
#pragma once

#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class RectTransform;
class TextLabel;
}  // namespace velk

namespace Velk::UI {

class UButton;

class VELK_REFLECT URectSizeFitter : public velk::Component {
 public:
  enum class FitterType : uint8_t { All, Horizontal, Vertical };

  /// Lays the measured rectangle out now and fits to it.
  void FitterSize();

  VELK_FIELD FitterType mFitterType = FitterType::Horizontal;
  VELK_FIELD velk::Weak<velk::RectTransform> FitterRect;
  VELK_FIELD float HorizontalOffset = 0.0f;
  VELK_FIELD float VerticalOffset = 0.0f;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Apply(velk::Vector2 size);

  velk::Weak<velk::RectTransform> _rectTrans;
  velk::Vector2 _lastSize;
};

class VELK_REFLECT UTextSizeFitter : public velk::Component {
 public:
  void FitterSize();

  VELK_FIELD velk::Weak<velk::TextLabel> FitterText;
  VELK_FIELD float HorizontalOffset = 10.0f;
  VELK_FIELD float VerticalOffset = 10.0f;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void SetSize(velk::Vector2 size);

  velk::Weak<velk::RectTransform> _rectTrans;
  velk::Vector2 _lastSize;
  velk::Weak<velk::RectTransform> _textTrans;
};

class VELK_REFLECT UButtonClick : public velk::Component {
 public:
  static constexpr const char* kNoButton = "响应任意点击UButton缺失,如果弃用请删除组件";

  VELK_FIELD velk::Weak<UButton> mButton;

 protected:
  void Start() override;

 private:
  void OnClick();
};

}  // namespace Velk::UI
