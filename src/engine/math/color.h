// Colours: `Color` holds floats (linear or gamma, HDR above 1 allowed), `Color32` holds bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/mathf.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace velk {

struct Color32;

struct VELK_REFLECT Color {
  VELK_FIELD float r = 0.0f;
  VELK_FIELD float g = 0.0f;
  VELK_FIELD float b = 0.0f;
  VELK_FIELD float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
  constexpr explicit Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  Color(Color32 c);

  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
  static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  constexpr explicit operator Vector4() const { return {r, g, b, a}; }
  /// This colour, read as gamma-encoded, converted to linear (sRGB curve; alpha unchanged).
  Color Linear() const;
  /// This colour, read as linear, converted to gamma-encoded (sRGB curve; alpha unchanged).
  Color Gamma() const;
  /// Perceived brightness of the gamma-encoded colour.
  float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float MaxColorComponent() const;
  /// Component by index (0 to 3); throws `IndexError` otherwise.
  float& operator[](int index);
  float operator[](int index) const;

  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Clamp01(t)); }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  /// Hue, saturation and value in [0, 1].
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
  /// An HDR colour: the low-range colour scaled by 2^intensity (intensity in stops).
  static Color FromIntensity(Color base, float intensity);
  /// Splits an HDR colour into a colour whose largest component is at most 1 and the exposure in
  /// stops that restores it.
  static void DecomposeHdr(Color hdr, Color& base, float& intensity);

  friend constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
  }
  friend constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
  }
  friend constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  friend constexpr Color operator*(Color x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
  }
  friend constexpr Color operator*(float s, Color x) { return x * s; }
  friend constexpr Color operator/(Color x, float s) {
    return {x.r / s, x.g / s, x.b / s, x.a / s};
  }
  /// Equal when the squared distance of the four components is below 1e-10.
  friend constexpr bool operator==(Color x, Color y) {
    const Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < kEqualSqrDistance;
  }
};

struct VELK_REFLECT Color32 {
  VELK_FIELD uint8_t r = 0;
  VELK_FIELD uint8_t g = 0;
  VELK_FIELD uint8_t b = 0;
  VELK_FIELD uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
  /// Each component clamped to [0, 1] and rounded to the nearest byte.
  Color32(Color c);

  /// 0xRRGGBBAA.
  constexpr uint32_t Rgba() const {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
  }
  static Color32 Lerp(Color32 x, Color32 y, float t);
  friend constexpr bool operator==(Color32 x, Color32 y) = default;
};

/// Parses "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (the '#' may be left out only for names) or a
/// colour name ("red", "white", ...; case ignored). Empty when the text is neither.
std::optional<Color> ParseHtmlColor(std::string_view text);
/// "RRGGBB" and "RRGGBBAA" in upper case, without '#'.
std::string ToHtmlRgb(Color c);
std::string ToHtmlRgba(Color c);

/// Converts one channel between gamma-encoded and linear with the sRGB curve.
float GammaToLinear(float value);
float LinearToGamma(float value);

}  // namespace velk
