/*
 * Takes one world position through the view and projection matrices to a screen point, tests it
 * against the screen, then shifts and scales it by how far it lies off the camera's axes. An
 * off-screen element ends after writing its flag, so its position and scale keep their old
 * contents and `Results` has to be read first.
 */
#include "ui/fx/pos_in_screen_job.h"

#include <algorithm>
#include <cmath>

#include "engine/math/vector4.h"
#include "ui/fx/hud_manager.h"

namespace Velk::UI {
namespace {

constexpr float kSquareAngle = 90.0f;

}  // namespace

void PosInScreenJob::Execute(size_t index) {
  FixOffsetX = kFixOffset;
  FixOffsetY = kFixOffset;
  const velk::Vector3 p = WorldPositions[index];
  const velk::Vector4 view = WorldToCameraMatrix * velk::Vector4{p.x, p.y, p.z, 1.0f};
  const velk::Vector4 clip = ProjectionMatrix * view;
  const velk::Vector2 screen{ScreenWidth * (clip.x / clip.w + 1.0f) * 0.5f,
                             ScreenHeight * (clip.y / clip.w + 1.0f) * 0.5f};
  // NaN fails every comparison, so a degenerate projection is off screen.
  const bool onScreen = screen.x >= -kScreenMargin && screen.x <= ScreenWidth &&
                        screen.y >= -kScreenMargin && screen.y <= ScreenHeight;
  Results[index] = onScreen;
  if (!onScreen) return;

  velk::Vector3 d = p - CamPos;
  d = d / d.Magnitude();
  const float a = Float3Extend::CalculateAngle(velk::Vector3{d.x, d.y, 0.0f}.Normalized(),
                                               CameraRight.Normalized());
  const float b = Float3Extend::CalculateAngle(CameraUp.Normalized(),
                                               velk::Vector3{0.0f, d.y, d.z}.Normalized());
  // An angle of 100 degrees shifts the point by -1.2 * 10 = -12 pixels before the UI factor
  // applies.
  ResultPos[index] = {ScaleFactoryX * (screen.x + FixOffsetX * (a - kSquareAngle)),
                      ScaleFactoryY * (screen.y + FixOffsetY * (b - kSquareAngle))};
  // With an origin scale of 1, 95 degrees gives 5 * 0.02 + 1 = 1.1. `std::clamp` would let a NaN
  // through, hence the separate test.
  const float scale = (b - kSquareAngle) * kScalePerDegree + OriginScale;
  ResultScale[index] = std::isnan(scale) ? kMaxScale : std::clamp(scale, kMinScale, kMaxScale);
}

}  // namespace Velk::UI
