// The touch filter of the guide's full-screen highlight panel: the panel catches every touch
// except those on its child "target", the highlighted rectangle, which pass to the controls
// beneath. It is the panel's touch-taking graphic and draws nothing itself. Owned by the panel.
#pragma once

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/graphic.h"

namespace velk {
class Camera;
class RectTransform;
}  // namespace velk

class VELK_REFLECT GuideMask : public velk::Graphic {
 public:
  /// The name of the highlighted child.
  static constexpr const char* kTargetName = "target";

  void SetAllowFilter(bool allow);
  /// Whether the panel catches a touch at `sp`: always without the filter; never without a
  /// target; otherwise exactly outside the target's rectangle as `eventCamera` sees it (null: the
  /// canvas is in screen pixels).
  bool IsRaycastLocationValid(velk::Vector2 sp, velk::Camera* eventCamera);
  /// The panel's rectangle, filtered.
  VELK_NATIVE bool Raycast(velk::Vector2 screenPoint) const override;

  VELK_FIELD bool allowFilter = true;

 protected:
  void Start() override;
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

 private:
  bool Catches(velk::Vector2 sp, velk::Camera* eventCamera) const;

  velk::Weak<velk::RectTransform> target;
};
