// The settings of a particle system, grouped as the system applies them: values drawn between
// two bounds or curves, colours drawn between two colours or gradients, and one record per
// module (main, emission, shape, and the changes over a particle's life). Plain values, kept on
// the system and serialised with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/transform.h"

namespace velk {

enum class ParticleSystemCurveMode : int32_t {
  Constant = 0,
  Curve = 1,
  TwoCurves = 2,
  TwoConstants = 3,
};

/// A float that is a constant, a curve over a normalised time, or drawn between two of either.
struct VELK_REFLECT MinMaxCurve {
  VELK_FIELD ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
  VELK_FIELD float constantMin = 0.0f;
  /// The constant of `Constant` mode.
  VELK_FIELD float constantMax = 0.0f;
  VELK_FIELD float curveMultiplier = 1.0f;
  VELK_FIELD AnimationCurve curveMin;
  /// The curve of `Curve` mode.
  VELK_FIELD AnimationCurve curveMax;

  MinMaxCurve() = default;
  MinMaxCurve(float constant) : constantMax(constant) {}  // NOLINT: a constant is a curve
  MinMaxCurve(float min, float max)
      : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
  MinMaxCurve(float multiplier, AnimationCurve curve)
      : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curveMax(curve) {}

  /// The value at `time` (0 to 1), `lerp` (0 to 1) choosing between the two bounds.
  float Evaluate(float time, float lerp = 1.0f) const;
  /// The largest value it can give, for bounds and capacity estimates.
  float MaxValue() const;
};

enum class ParticleSystemGradientMode : int32_t {
  Color = 0,
  Gradient = 1,
  TwoColors = 2,
  TwoGradients = 3,
  RandomColor = 4,
};

/// A colour that is a constant, a gradient over a normalised time, or drawn between two of
/// either (`RandomColor` draws a point of the gradient).
struct VELK_REFLECT MinMaxGradient {
  VELK_FIELD ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
  VELK_FIELD Color colorMin = Color::White();
  /// The colour of `Color` mode.
  VELK_FIELD Color colorMax = Color::White();
  VELK_FIELD Gradient gradientMin;
  /// The gradient of `Gradient` mode.
  VELK_FIELD Gradient gradientMax;

  MinMaxGradient() = default;
  MinMaxGradient(Color color) : colorMax(color) {}  // NOLINT: a colour is a gradient
  MinMaxGradient(Color min, Color max)
      : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
  MinMaxGradient(Gradient gradient)  // NOLINT: a gradient is a gradient
      : mode(ParticleSystemGradientMode::Gradient), gradientMax(gradient) {}

  Color Evaluate(float time, float lerp = 1.0f) const;
};

/// Where particles live: moving with the system's object, or left behind in the world.
enum class ParticleSystemSimulationSpace : int32_t { Local = 0, World = 1, Custom = 2 };
/// Which scale of the object applies: its whole hierarchy's, or its own.
enum class ParticleSystemScalingMode : int32_t { Hierarchy = 0, Local = 1, Shape = 2 };
/// Whether a system that no camera sees keeps simulating.
enum class ParticleSystemCullingMode : int32_t {
  Automatic = 0,
  PauseAndCatchup = 1,
  Pause = 2,
  AlwaysSimulate = 3,
};
enum class ParticleSystemStopBehavior : int32_t { StopEmittingAndClear = 0, StopEmitting = 1 };

struct VELK_REFLECT MainModule {
  /// Seconds of one cycle of emission.
  VELK_FIELD float duration = 5.0f;
  VELK_FIELD bool loop = true;
  /// A looping system starts as if it had run one cycle already.
  VELK_FIELD bool prewarm = false;
  VELK_FIELD MinMaxCurve startDelay = 0.0f;
  VELK_FIELD MinMaxCurve startLifetime = 5.0f;
  VELK_FIELD MinMaxCurve startSpeed = 5.0f;
  VELK_FIELD MinMaxCurve startSize = 1.0f;
  /// Degrees about the view axis.
  VELK_FIELD MinMaxCurve startRotation = 0.0f;
  VELK_FIELD MinMaxGradient startColor;
  /// Multiplies the world's gravity (9.81 down).
  VELK_FIELD MinMaxCurve gravityModifier = 0.0f;
  VELK_FIELD ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  /// The space of `Custom` simulation.
  VELK_FIELD Weak<Transform> customSimulationSpace;
  VELK_FIELD float simulationSpeed = 1.0f;
  VELK_FIELD bool useUnscaledTime = false;
  VELK_FIELD ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
  VELK_FIELD bool playOnAwake = true;
  /// Particles beyond this many are not emitted.
  VELK_FIELD int maxParticles = 1000;
  VELK_FIELD ParticleSystemCullingMode cullingMode = ParticleSystemCullingMode::Automatic;
};

struct VELK_REFLECT ParticleSystemBurst {
  /// Seconds into the cycle.
  VELK_FIELD float time = 0.0f;
  VELK_FIELD MinMaxCurve count = 30.0f;
  /// How often it fires in one cycle; 0 fires in every interval without end.
  VELK_FIELD int cycleCount = 1;
  VELK_FIELD float repeatInterval = 0.01f;
  VELK_FIELD float probability = 1.0f;
};

struct VELK_REFLECT EmissionModule {
  VELK_FIELD bool enabled = true;
  /// Particles a second, over the cycle's normalised time.
  VELK_FIELD MinMaxCurve rateOverTime = 10.0f;
  /// Particles per unit that the object moves (world-space systems).
  VELK_FIELD MinMaxCurve rateOverDistance = 0.0f;
  VELK_FIELD std::vector<ParticleSystemBurst> bursts;
};

enum class ParticleSystemShapeType : int32_t {
  Sphere = 0,
  Hemisphere = 1,
  Cone = 2,
  Box = 3,
  Circle = 4,
  Edge = 5,
  Point = 6,
};

/// Where particles start and in which direction they leave: the shape lies in the object's space,
/// moved, turned (degrees) and scaled by the fields below; cones and circles open along +z and
/// lie in the xy plane.
struct VELK_REFLECT ShapeModule {
  VELK_FIELD bool enabled = true;
  VELK_FIELD ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  VELK_FIELD float radius = 1.0f;
  /// The part of the radius that emits, from the rim inward (0: the rim only, 1: all of it).
  VELK_FIELD float radiusThickness = 1.0f;
  /// The cone's half-angle, degrees.
  VELK_FIELD float angle = 25.0f;
  /// Degrees of the circle or cone that emit.
  VELK_FIELD float arc = 360.0f;
  VELK_FIELD Vector3 position;
  VELK_FIELD Vector3 rotation;
  VELK_FIELD Vector3 scale{1.0f, 1.0f, 1.0f};
  /// Blends the start direction toward a random one (0 to 1).
  VELK_FIELD float randomDirectionAmount = 0.0f;
};

struct VELK_REFLECT VelocityOverLifetimeModule {
  VELK_FIELD bool enabled = false;
  VELK_FIELD MinMaxCurve x = 0.0f;
  VELK_FIELD MinMaxCurve y = 0.0f;
  VELK_FIELD MinMaxCurve z = 0.0f;
  /// In world axes rather than the object's.
  VELK_FIELD bool worldSpace = false;
  /// Multiplies the particles' own speed.
  VELK_FIELD MinMaxCurve speedModifier = 1.0f;
};

struct VELK_REFLECT ColorOverLifetimeModule {
  VELK_FIELD bool enabled = false;
  /// Multiplies the start colour over the particle's normalised age.
  VELK_FIELD MinMaxGradient color;
};

struct VELK_REFLECT SizeOverLifetimeModule {
  VELK_FIELD bool enabled = false;
  /// Multiplies the start size over the particle's normalised age.
  VELK_FIELD MinMaxCurve size = 1.0f;
};

struct VELK_REFLECT RotationOverLifetimeModule {
  VELK_FIELD bool enabled = false;
  /// Degrees a second about the view axis.
  VELK_FIELD MinMaxCurve z = 0.0f;
};

/// Plays a texture laid out as a grid of frames (left to right, top row first) over each
/// particle's life.
struct VELK_REFLECT TextureSheetAnimationModule {
  VELK_FIELD bool enabled = false;
  VELK_FIELD int numTilesX = 1;
  VELK_FIELD int numTilesY = 1;
  /// The frame over the normalised age, as a fraction of all frames.
  VELK_FIELD MinMaxCurve frameOverTime = MinMaxCurve(1.0f, AnimationCurve::Linear(0, 0, 1, 1));
  VELK_FIELD int cycleCount = 1;
};

}  // namespace velk
