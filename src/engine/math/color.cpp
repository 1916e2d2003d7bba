/*
 * Converts colours between gamma and linear, RGB and HSV, HDR and base plus exposure, floats and
 * bytes, and HTML text. Float paths keep values above 1 unless asked to clamp. Anything that
 * passes through `Color32`, such as the HTML writers, is clamped and rounded to bytes first.
 * Parsing goes the other way, building bytes and widening them to floats.
 */
#include "engine/math/color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/convert.h"
#include "engine/base/error.h"

namespace velk {

// Negative input stays negative on the straight segment, whereas `LinearToGamma` turns it into 0,
// so a round trip loses it. Gamma 0.5 becomes about 0.214.
float GammaToLinear(float value) {
  if (value <= 0.04045f) return value / 12.92f;
  if (value < 1.0f) return std::pow((value + 0.055f) / 1.055f, 2.4f);
  // HDR values past 1 keep the curve's power law.
  return std::pow(value, 2.2f);
}

float LinearToGamma(float value) {
  if (value <= 0.0f) return 0.0f;
  if (value <= 0.0031308f) return value * 12.92f;
  if (value < 1.0f) return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
  return std::pow(value, 1.0f / 2.2f);
}

Color::Color(Color32 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color Color::Linear() const { return {GammaToLinear(r), GammaToLinear(g), GammaToLinear(b), a}; }

Color Color::Gamma() const { return {LinearToGamma(r), LinearToGamma(g), LinearToGamma(b), a}; }

float Color::MaxColorComponent() const { return std::max({r, g, b}); }

// Indices 0 to 3 mean r, g, b, a because the fields are declared in that order; reordering them
// would change what an index selects.
float& Color::operator[](int index) {
  CheckIndex(index, 4, "colour component");
  return (&r)[index];
}

float Color::operator[](int index) const {
  CheckIndex(index, 4, "colour component");
  return (&r)[index];
}

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  const float max = rgb.MaxColorComponent();
  const float min = std::min({rgb.r, rgb.g, rgb.b});
  const float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // Greys have no hue; returning 0 here also avoids dividing by a zero delta.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float hue = 0.0f;
  // The largest channel picks the base, 0, 2 or 4 sixths of the circle, and the other two shift it
  // by up to one sixth. (1, 0.5, 0) gives 0.5 / 6, about 0.083; (1, 0, 0.5) gives -0.083, which
  // wraps to 0.917.
  if (max == rgb.r) {
    hue = (rgb.g - rgb.b) / delta;
  } else if (max == rgb.g) {
    hue = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    hue = 4.0f + (rgb.r - rgb.g) / delta;
  }
  hue /= 6.0f;
  if (hue < 0.0f) hue += 1.0f;
  h = hue;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  if (s <= 0.0f) return {v, v, v, 1.0f};
  const float scaled = Repeat(h, 1.0f) * 6.0f;
  // The cap keeps a scaled hue of 6 in the last sector, where f = 1 makes q equal p and the result
  // matches hue 0.
  const int sector = std::min(5, FloorToInt(scaled));
  const float f = scaled - float(sector);
  // In each sector v is the largest channel, p the smallest, q falls and t rises. Hue 0.25 with s
  // = v = 1 scales to 1.5: sector 1, f = 0.5, q = 0.5, giving (0.5, 1, 0).
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  Color c;
  switch (sector) {
    case 0:
      c = {v, t, p, 1.0f};
      break;
    case 1:
      c = {q, v, p, 1.0f};
      break;
    case 2:
      c = {p, v, t, 1.0f};
      break;
    case 3:
      c = {p, q, v, 1.0f};
      break;
    case 4:
      c = {t, p, v, 1.0f};
      break;
    default:
      c = {v, p, q, 1.0f};
      break;
  }
  if (!hdr) {
    c.r = Clamp01(c.r);
    c.g = Clamp01(c.g);
    c.b = Clamp01(c.b);
  }
  return c;
}

Color Color::FromIntensity(Color base, float intensity) {
  // Intensity 2 multiplies by 4 and -1 halves; alpha is not scaled.
  const float factor = std::exp2(intensity);
  return {base.r * factor, base.g * factor, base.b * factor, base.a};
}

void Color::DecomposeHdr(Color hdr, Color& base, float& intensity) {
  const float max = hdr.MaxColorComponent();
  // Colours already in range pass through with intensity 0, which also keeps zero and negative
  // maxima away from the logarithm.
  if (max <= 1.0f) {
    base = hdr;
    intensity = 0.0f;
    return;
  }
  // (4, 2, 1) splits into intensity 2 and base (1, 0.5, 0.25), which `FromIntensity` multiplies
  // back.
  intensity = std::log2(max);
  base = {hdr.r / max, hdr.g / max, hdr.b / max, hdr.a};
}

namespace {

// Clamps before the cast, so an HDR 3.0 becomes 255 rather than wrapping; 0.2 becomes 51.
uint8_t ToByte(float value) { return uint8_t(RoundToInt(Clamp01(value) * 255.0f)); }

struct NamedColor {
  std::string_view name;
  Color32 color;
};

// Names must be lower case, since the lookup lowers only the input's letters. Here "green" is 128
// and "lime" is 255, so "green" does not parse to `Color::Green()`.
constexpr std::array kNamedColors = {
    NamedColor{"red", {255, 0, 0, 255}},           NamedColor{"cyan", {0, 255, 255, 255}},
    NamedColor{"blue", {0, 0, 255, 255}},          NamedColor{"darkblue", {0, 0, 160, 255}},
    NamedColor{"lightblue", {173, 216, 230, 255}}, NamedColor{"purple", {128, 0, 128, 255}},
    NamedColor{"yellow", {255, 255, 0, 255}},      NamedColor{"lime", {0, 255, 0, 255}},
    NamedColor{"fuchsia", {255, 0, 255, 255}},     NamedColor{"white", {255, 255, 255, 255}},
    NamedColor{"silver", {192, 192, 192, 255}},    NamedColor{"grey", {128, 128, 128, 255}},
    NamedColor{"gray", {128, 128, 128, 255}},      NamedColor{"black", {0, 0, 0, 255}},
    NamedColor{"orange", {255, 165, 0, 255}},      NamedColor{"brown", {165, 42, 42, 255}},
    NamedColor{"maroon", {128, 0, 0, 255}},        NamedColor{"green", {0, 128, 0, 255}},
    NamedColor{"olive", {128, 128, 0, 255}},       NamedColor{"navy", {0, 0, 128, 255}},
    NamedColor{"teal", {0, 128, 128, 255}},        NamedColor{"aqua", {0, 255, 255, 255}},
    NamedColor{"magenta", {255, 0, 255, 255}},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
  t = Clamp01(t);
  auto mix = [t](uint8_t from, uint8_t to) {
    // Truncates where `ToByte` rounds: halfway from 0 to 255 is 127. The difference is taken in
    // floats so that it can be negative.
    return uint8_t(TruncToInt(float(from) + (float(to) - float(from)) * t));
  };
  return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

std::optional<Color> ParseHtmlColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    for (const NamedColor& named : kNamedColors) {
      if (named.name.size() != text.size()) continue;
      bool same = true;
      for (size_t i = 0; i < text.size() && same; ++i) {
        // `std::tolower` needs a value in unsigned char range, and plain char may be negative.
        same = std::tolower(static_cast<unsigned char>(text[i])) == named.name[i];
      }
      if (same) return Color(named.color);
    }
    return std::nullopt;
  }
  const std::string_view digits = text.substr(1);
  int values[8] = {};
  // Stops at eight digits to stay inside `values`; longer text is rejected by the length switch.
  for (size_t i = 0; i < digits.size() && i < 8; ++i) {
    values[i] = HexDigit(digits[i]);
    if (values[i] < 0) return std::nullopt;
  }
  // Alpha starts opaque for the forms that leave it out.
  uint8_t channels[4] = {0, 0, 0, 255};
  switch (digits.size()) {
    case 3:
    case 4:
      // One digit per channel, repeated: #f80 is #ff8800.
      for (size_t i = 0; i < digits.size(); ++i)
        channels[i] = uint8_t(values[i] * 17);
      break;
    case 6:
    case 8:
      for (size_t i = 0; i < digits.size() / 2; ++i) {
        // Two digits per channel, high one first: "80" is 8 * 16 + 0 = 128.
        channels[i] = uint8_t(values[2 * i] * 16 + values[2 * i + 1]);
      }
      break;
    default:
      return std::nullopt;
  }
  return Color(Color32(channels[0], channels[1], channels[2], channels[3]));
}

// `ParseHtmlColor` needs a '#' put in front to read this back; without it the text is looked up as
// a name.
std::string ToHtmlRgb(Color c) {
  const Color32 b(c);
  return fmt::format("{:02X}{:02X}{:02X}", b.r, b.g, b.b);
}

std::string ToHtmlRgba(Color c) {
  const Color32 b(c);
  return fmt::format("{:02X}{:02X}{:02X}{:02X}", b.r, b.g, b.b, b.a);
}

}  // namespace velk
