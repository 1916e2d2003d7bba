// The batched projection of the home base's HUD trackers: for each world position, whether it is
// on screen and, when it is, its UI position and scale. A plain record that `HudManager` fills
// every late frame and runs over the worker threads; each execution touches only its own element.
#pragma once

#include <cstddef>
#include <span>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Velk::UI {

struct PosInScreenJob {
  /// Pixels of correction per degree of deviation from the camera's axes.
  static constexpr float kFixOffset = -1.2f;
  /// Margin in pixels on the left and bottom edges within which a point still counts as on screen.
  static constexpr float kScreenMargin = 100.0f;
  static constexpr float kScalePerDegree = 0.02f;
  static constexpr float kMinScale = 0.8f;
  static constexpr float kMaxScale = 1.2f;

  /// Projects element `index`.
  void Execute(size_t index);

  std::span<const velk::Vector3> WorldPositions;
  std::span<bool> Results;
  std::span<velk::Vector2> ResultPos;
  std::span<float> ResultScale;
  velk::Matrix4x4 WorldToCameraMatrix;
  velk::Matrix4x4 ProjectionMatrix;
  float ScreenWidth = 0.0f;
  float ScreenHeight = 0.0f;
  float ScaleFactoryX = 0.0f;
  float ScaleFactoryY = 0.0f;
  float FixOffsetX = kFixOffset;
  float FixOffsetY = kFixOffset;
  velk::Vector3 CamPos;
  velk::Vector3 CameraRight;
  velk::Vector3 CameraUp;
  float OriginScale = 1.0f;
};

}  // namespace Velk::UI
