// A colour ramp over [0, 1]: colour keys and alpha keys, blended or stepped. Serialised in content
// for particle colours, trails and light cycles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT GradientColorKey {
  VELK_FIELD Color color;
  VELK_FIELD float time = 0.0f;
  friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct VELK_REFLECT GradientAlphaKey {
  VELK_FIELD float alpha = 1.0f;
  VELK_FIELD float time = 0.0f;
  friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

enum class GradientMode : int32_t { Blend = 0, Fixed = 1 };

class VELK_REFLECT Gradient {
 public:
  /// White and opaque from 0 to 1.
  Gradient();

  /// The colour at `time` (clamped to [0, 1]). Blend interpolates between the keys around `time`;
  /// Fixed takes the first key at or after it.
  Color Evaluate(float time) const;

  /// Keys in any order; they are sorted by time and their times clamped to [0, 1].
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
  GradientMode Mode() const { return _mode; }
  void SetMode(GradientMode mode) { _mode = mode; }

  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  VELK_FIELD std::vector<GradientColorKey> _colorKeys;
  VELK_FIELD std::vector<GradientAlphaKey> _alphaKeys;
  VELK_FIELD GradientMode _mode = GradientMode::Blend;
};

}  // namespace velk
