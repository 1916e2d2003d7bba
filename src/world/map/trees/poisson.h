// Poisson-disk scattering over a rectangle or a circle of the ground plane: no two points closer
// than a spacing between `MinRadius` and `MaxRadius`, drawn at random or read from a grey-scale
// noise texture (darker places space wider). Built on a background grid and a list of active
// points; for the map's content tools. The settings are process-wide and keep their values between
// samplings. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/random.h"
#include "engine/math/vector2.h"
#include "engine/math/vector_int.h"

/// The pseudo-random generator that the map tools share: doubles in [0, 1) and integers in [0, n).
class RandomHelper {
 public:
  /// Seeded from the clock on first use; re-seed it for a reproducible run.
  static velk::RandomStream& Random();
};

class Poisson {
 public:
  static constexpr int DefaultPointsPerIteration = 30;
  static constexpr float SquareRootTwo = 1.4142135f;
  /// The built-in texture whose red channel gives the spacing when `IsUseNoiseDistance` is set.
  static constexpr const char* kNoiseTexture = "dimian_02";

  static inline float MinRadius = 0.0f;
  /// Also the distance scale of new candidates and the grid cell size times the square root of 2.
  static inline float MaxRadius = 0.0f;
  /// Sampling stops once the result holds this many points.
  static inline int TotalCount = 0;
  static inline bool IsUseNoiseDistance = false;
  static inline bool IsCircle = false;
  static inline velk::Vector2 Center;
  static inline float R = 0.0f;

  /// One sampling's geometry.
  struct Settings {
    velk::Vector2 TopLeft;
    velk::Vector2 LowerRight;
    velk::Vector2 Center;
    velk::Vector2 Dimensions;
    std::optional<float> RejectionSqDistance;
    float MinimumDistance = 0.0f;
    float CellSize = 0.0f;
    int GridWidth = 0;
    int GridHeight = 0;
  };
  /// One sampling's grid (one point per cell at the most) and lists; `Points` is the result.
  struct State {
    std::vector<std::optional<velk::Vector2>> Grid;
    std::vector<velk::Vector2> ActivePoints;
    std::vector<velk::Vector2> Points;
  };

  /// Points within `radius` of `center`: circle mode, over the square around the circle.
  static std::vector<velk::Vector2> SampleCircle(velk::Vector2 center, float radius,
                                                 int pointsPerIteration);
  static std::vector<velk::Vector2> SampleRectangle(velk::Vector2 topLeft,
                                                    velk::Vector2 lowerRight) {
    return SampleRectangle(topLeft, lowerRight, DefaultPointsPerIteration);
  }
  static std::vector<velk::Vector2> SampleRectangle(velk::Vector2 topLeft, velk::Vector2 lowerRight,
                                                    int pointsPerIteration);

  /// Forgets the loaded noise table, so that the next noise sampling loads the texture again.
  static void ResetNoise();

 private:
  static std::vector<velk::Vector2> Sample(velk::Vector2 topLeft, velk::Vector2 lowerRight,
                                           std::optional<float> rejectionDistance,
                                           int pointsPerIteration);
  static void AddFirstPoint(const Settings& settings, State& state);
  static bool AddNextPoint(velk::Vector2 point, const Settings& settings, State& state);
  static velk::Vector2 GenerateRandomAround(velk::Vector2 center, float minimumDistance);
  static velk::Vector2Int Denormalize(velk::Vector2 point, velk::Vector2 origin, float cellSize);
  static bool IsInCircle(velk::Vector2 point);
  static void GetNoiseValue();
  static float GetNoiseDistance(float x, float y, velk::Vector2 dimensions);
};
