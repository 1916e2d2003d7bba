// Small charts of script-built screens: a line chart of points and a pie with one slice pulled
// out, both UI graphics that build their own mesh; a three-sector weight graph that scales three
// images and their materials; and a stamina bar whose shader draws the fill. Components of their
// UI element; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"

namespace velk {
class Material;
class RectTransform;
class SpriteAtlas;
}  // namespace velk

namespace Velk::UI {

class UImage;

/// A line through points given as shares of the plot area, with ringed end points and an axis bar
/// on the left. Drawn from the node's bottom-left corner.
class VELK_REFLECT ULineChatGraph : public velk::MaskableGraphic {
 public:
  VELK_NATIVE static constexpr float kAxisWidth = 6.0f;
  VELK_NATIVE static constexpr float kLineWidth = 10.0f;
  VELK_NATIVE static constexpr float kMarkerRadius = 10.0f;
  VELK_NATIVE static constexpr float kMarkerHoleRadius = 8.0f;
  VELK_NATIVE static constexpr float kMarkerSmoothness = 2.0f;

  /// Points at `rates` (0 to 1 on each axis) of the area inside the margin.
  void SetPosData(const std::vector<velk::Vector2>& rates);
  velk::Vector2 GetLinePos(velk::Vector2 rate) const;

  VELK_FIELD float width = 0.0f;
  VELK_FIELD float height = 0.0f;
  VELK_FIELD float lineWidth = 0.0f;
  VELK_FIELD float lineHeight = 0.0f;
  VELK_FIELD float offsetDis = 15.0f;
  VELK_FIELD velk::Color lineColor{0.0f, 1.0f, 0.9882353f, 1.0f};
  VELK_FIELD std::vector<velk::Vector2> drawLines;

 protected:
  void OnCreate() override;
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

 private:
  velk::Weak<velk::RectTransform> _myRect;
};

/// A pie whose highlighted slice runs clockwise from angle 0 and stands out from the rest, each
/// with a shadow.
class VELK_REFLECT UPieChatGraph : public velk::MaskableGraphic {
 public:
  /// The shadow's fixed direction: -tan 72 degrees.
  VELK_NATIVE static constexpr float kShadowSlope = -3.077684f;

  /// The slice takes `rate` (0 to 1) of the pie; the graphic is not marked dirty.
  void setRateAngle(float rate, velk::Color sectorColor, velk::Color otherColor);
  void Init();

  VELK_FIELD float radius = 0.0f;
  VELK_FIELD float otherAngle = 0.0f;
  VELK_FIELD velk::Vector2 sectorPos;
  VELK_FIELD velk::Vector2 shadowOffsetPos;
  VELK_FIELD float offsetDis = 15.0f;
  VELK_FIELD float sectorOffsetRadius = 10.0f;
  VELK_FIELD float shadowOffset = 5.0f;
  VELK_FIELD velk::Color sectorColor{1.0f, 0.0f, 0.0f, 1.0f};
  VELK_FIELD velk::Color otherColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
  VELK_FIELD float smoothness = 20.0f;
  VELK_FIELD velk::Color shadowColor{0.0f, 0.0f, 0.0f, 0.11764706f};
  VELK_FIELD int32_t drawAngle = 45;

 protected:
  void OnCreate() override;
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

 private:
  velk::Weak<velk::RectTransform> _myRect;
};

/// Three sector images whose weights scale them about their recorded places; each image draws
/// with its own material copy, whose "_scale" undoes the scaling of its pattern.
class VELK_REFLECT UISectorGraphComponet : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* _shaderName = "_scale";

  void SetSectorGraphWeight(float scale1, float scale2, float scale3);
  /// Moves each image by its offset over `duration` seconds; `callback` when the third arrives.
  void StartOffsetAnimation(velk::Vector3 offset1, velk::Vector3 offset2, velk::Vector3 offset3,
                            float duration, velk::Delegate<void()> callback);

  VELK_FIELD velk::Weak<velk::Graphic> _image1;
  VELK_FIELD velk::Weak<velk::Graphic> _image2;
  VELK_FIELD velk::Weak<velk::Graphic> _image3;
  VELK_FIELD float _scale1 = 1.0f;
  VELK_FIELD float _scale2 = 1.0f;
  VELK_FIELD float _scale3 = 1.0f;
  VELK_FIELD velk::Vector3 _localPos1;
  VELK_FIELD velk::Vector3 _localPos2;
  VELK_FIELD velk::Vector3 _localPos3;
  VELK_FIELD bool isInit = false;
  VELK_FIELD velk::Vector3 offset1;
  VELK_FIELD velk::Vector3 offset2;
  VELK_FIELD velk::Vector3 offset3;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void UpdateSectors();
};

/// The stamina bar: its shader fills the sprite's part of the atlas up to "_Progress".
class VELK_REFLECT UIMainPowerSlider : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* kBarSprite = "main_pic_physical_strength_bar";

  void SetSlider(float slider);

  VELK_FIELD float Progress = 0.0f;

 protected:
  void OnCreate() override;

 private:
  velk::Weak<velk::Material> mat;
  velk::Weak<UImage> uimage;
  velk::Weak<velk::SpriteAtlas> spriteAtlas;
};

}  // namespace Velk::UI
