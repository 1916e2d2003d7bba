#include "sample_media.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "engine/content/texture_asset.h"
#include "engine/video/video_writer.h"

namespace sample_media {
namespace {

constexpr uint32_t kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;

// A fixed noise source, so that every build makes the same bytes.
class Noise {
 public:
  float Next() {
    _state = _state * 6364136223846793005ull + 1442695040888963407ull;
    return float(double(_state >> 40) / double(1ull << 24)) * 2.0f - 1.0f;
  }

 private:
  uint64_t _state = 0x5eed;
};

velk::SoundData Render(double seconds, const std::function<double(double t)>& wave) {
  velk::SoundData sound{1, kRate, {}};
  sound.samples.resize(size_t(seconds * kRate));
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    const double value = std::clamp(wave(double(i) / kRate), -1.0, 1.0);
    sound.samples[i] = int16_t(std::lround(value * 32000.0));
  }
  return sound;
}

double Decay(double t, double rate) { return std::exp(-t * rate); }

velk::SoundData Click(double seconds, double pitch, double decay) {
  return Render(seconds,
                [=](double t) { return 0.6 * Decay(t, decay) * std::sin(kTau * pitch * t); });
}

velk::SoundData Chirp(double seconds, double from, double to) {
  double phase = 0.0;
  return Render(seconds, [=](double t) mutable {
    const double share = t / seconds;
    phase += kTau * (from + (to - from) * share) / kRate;
    const double envelope = std::sin(std::numbers::pi * share);
    return 0.4 * envelope * std::sin(phase);
  });
}

velk::SoundData Slide() {
  Noise noise;
  double low = 0.0;
  return Render(0.06, [&](double t) {
    low += (noise.Next() - low) * 0.2;
    return 0.5 * Decay(t, 40.0) * low;
  });
}

// Four steps a second; the loop closes on itself because every step ends before the next.
velk::SoundData March() {
  Noise noise;
  return Render(1.0, [&](double t) {
    const double step = std::fmod(t, 0.25);
    const double thump = std::sin(kTau * 70.0 * step) * Decay(step, 30.0);
    const double grit = noise.Next() * Decay(step, 60.0) * 0.5;
    return 0.6 * (thump + grit);
  });
}

velk::SoundData Hit() {
  Noise noise;
  return Render(0.25, [&](double t) {
    return 0.8 * (noise.Next() * Decay(t, 25.0) + std::sin(kTau * 110.0 * t) * Decay(t, 12.0));
  });
}

// Two seconds of blades meeting at uneven intervals over a low rumble; the clashes end before the
// loop does and the rumble's tone is a whole number of cycles, so the loop joins smoothly.
velk::SoundData Battle() {
  static constexpr double kClashes[] = {0.05, 0.31, 0.52, 0.9, 1.13, 1.41, 1.62};
  Noise noise;
  double low = 0.0;
  return Render(2.0, [&](double t) {
    low += (noise.Next() - low) * 0.02;
    double value = 0.5 * low + 0.08 * std::sin(kTau * 55.0 * t);
    for (double at : kClashes) {
      if (t < at || t > at + 0.25) continue;
      const double local = t - at;
      value += 0.35 * Decay(local, 18.0) *
               (std::sin(kTau * 1900.0 * local) + 0.7 * std::sin(kTau * 2630.0 * local));
    }
    return value;
  });
}

// An arrow's hiss: noise whose colour rises and falls with a quick swell.
velk::SoundData Arrow() {
  Noise noise;
  double band = 0.0;
  return Render(0.35, [&](double t) {
    band += (noise.Next() - band) * (0.3 + 0.5 * std::sin(std::numbers::pi * t / 0.35));
    return 0.5 * std::sin(std::numbers::pi * t / 0.35) * band;
  });
}

// A fire bolt's roar: falling pitch under crackling noise.
velk::SoundData Firebolt() {
  Noise noise;
  double phase = 0.0;
  return Render(0.6, [&](double t) {
    phase += kTau * (320.0 - 260.0 * t) / kRate;
    return Decay(t, 4.0) * (0.4 * std::sin(phase) + 0.3 * noise.Next() * Decay(t, 8.0));
  });
}

// Seeds sown into soft earth: three quick rustles, each a little higher.
velk::SoundData Sow() {
  Noise noise;
  double band = 0.0;
  return Render(0.45, [&](double t) {
    const double step = std::fmod(t, 0.15);
    const int which = int(t / 0.15);
    band += (noise.Next() - band) * (0.25 + 0.15 * which);
    return 0.55 * Decay(step, 28.0) * band;
  });
}

// Shears: two bright snips.
velk::SoundData Shear() {
  Noise noise;
  return Render(0.32, [&](double t) {
    const double local = std::fmod(t, 0.16);
    const double ring = std::sin(kTau * 3200.0 * local) + 0.6 * std::sin(kTau * 4700.0 * local);
    return Decay(local, 45.0) * (0.35 * ring + 0.3 * noise.Next());
  });
}

// A log landing on the carrier: a hollow wooden knock.
velk::SoundData Knock() {
  return Render(0.3, [](double t) {
    return 0.7 * Decay(t, 22.0) *
           (std::sin(kTau * 180.0 * t) + 0.5 * std::sin(kTau * 410.0 * t) +
            0.25 * std::sin(kTau * 730.0 * t));
  });
}

// A fruit dropping on grass: a soft thud with a small bounce after it.
velk::SoundData Thud() {
  Noise noise;
  double low = 0.0;
  return Render(0.4, [&](double t) {
    low += (noise.Next() - low) * 0.08;
    const double bounce = t > 0.22 ? 0.4 * Decay(t - 0.22, 35.0) : 0.0;
    return (Decay(t, 30.0) + bounce) * (0.6 * std::sin(kTau * 95.0 * t) + 0.5 * low);
  });
}

// The skill's blast: a deep thump and a long rumble of noise.
velk::SoundData Blast() {
  Noise noise;
  double low = 0.0;
  return Render(1.2, [&](double t) {
    low += (noise.Next() - low) * 0.05;
    return 0.9 * std::sin(kTau * (60.0 - 25.0 * t) * t) * Decay(t, 3.0) + 1.5 * low * Decay(t, 2.5);
  });
}

// Eight seconds of four chords with an arpeggio; every voice is a whole number of cycles per
// chord, so the loop joins without a click.
velk::SoundData Music() {
  static constexpr double kChords[4][3] = {
      {220.0, 277.0, 330.0}, {196.0, 247.0, 294.0}, {175.0, 220.0, 262.0}, {196.0, 247.0, 294.0}};
  return Render(8.0, [](double t) {
    const int chord = std::min(int(t / 2.0), 3);
    const double local = t - chord * 2.0;
    const double fade = std::min({1.0, local * 20.0, (2.0 - local) * 20.0});
    double pad = 0.0;
    for (double f : kChords[chord])
      pad += std::sin(kTau * f * local);
    const int note = int(local * 4.0) % 3;
    const double noteTime = std::fmod(local, 0.25);
    const double arp =
        std::sin(kTau * kChords[chord][note] * 2.0 * noteTime) * Decay(noteTime, 10.0);
    return fade * (0.12 * pad + 0.25 * arp);
  });
}

// The shooting level's sounds: a rifle's crack, claws, the tower's cannon, the saber's hum, a
// reload, a pickup's chime, a fall, a monster's roar, the wind over the arena and two loops.
velk::SoundData RifleShot() {
  Noise noise;
  return Render(0.14, [&](double t) {
    return 0.9 * noise.Next() * Decay(t, 38.0) + 0.5 * std::sin(kTau * 140.0 * t) * Decay(t, 30.0);
  });
}

velk::SoundData ClawSwipe() {
  Noise noise;
  double band = 0.0;
  return Render(0.3, [&](double t) {
    band += (noise.Next() - band) * 0.35;
    const double swish = band * std::sin(std::numbers::pi * std::min(t / 0.18, 1.0));
    const double thud = t > 0.16 ? std::sin(kTau * 90.0 * (t - 0.16)) * Decay(t - 0.16, 25.0) : 0;
    return 0.6 * swish * Decay(t, 6.0) + 0.5 * thud;
  });
}

velk::SoundData Cannon() {
  Noise noise;
  double low = 0.0;
  return Render(0.5, [&](double t) {
    low += (noise.Next() - low) * 0.08;
    return 0.9 * std::sin(kTau * (90.0 - 60.0 * t) * t) * Decay(t, 7.0) + 1.2 * low * Decay(t, 6.0);
  });
}

velk::SoundData SaberHum() {
  double phase = 0.0;
  return Render(0.35, [&](double t) mutable {
    phase += kTau * (180.0 + 420.0 * t) / kRate;
    const double envelope = std::sin(std::numbers::pi * t / 0.35);
    return 0.35 * envelope * (std::sin(phase) + 0.4 * std::sin(3.0 * phase));
  });
}

velk::SoundData Reload() {
  return Render(0.55, [](double t) {
    double value = 0.0;
    for (double at : {0.05, 0.38}) {
      if (t < at) continue;
      const double local = t - at;
      value += 0.6 * Decay(local, 70.0) * std::sin(kTau * 2400.0 * local);
      value += 0.3 * Decay(local, 40.0) * std::sin(kTau * 400.0 * local);
    }
    return value;
  });
}

velk::SoundData Pickup() {
  return Render(0.3, [](double t) {
    const double pitch = t < 0.1 ? 880.0 : t < 0.2 ? 1109.0 : 1319.0;
    const double local = std::fmod(t, 0.1);
    return 0.35 * Decay(local, 18.0) * std::sin(kTau * pitch * t);
  });
}

velk::SoundData Fall() {
  Noise noise;
  return Render(0.45, [&](double t) {
    return 0.7 * std::sin(kTau * (120.0 - 80.0 * t) * t) * Decay(t, 8.0) +
           0.3 * noise.Next() * Decay(t, 20.0);
  });
}

velk::SoundData Roar() {
  Noise noise;
  double phase = 0.0;
  return Render(0.8, [&](double t) {
    phase += kTau * (95.0 + 25.0 * std::sin(kTau * 3.0 * t)) / kRate;
    const double saw = std::fmod(phase / kTau, 1.0) * 2.0 - 1.0;
    const double envelope = std::sin(std::numbers::pi * t / 0.8);
    return envelope * (0.35 * saw + 0.2 * noise.Next());
  });
}

// Footsteps over sand, a loop of `steps` a second.
velk::SoundData Steps(double steps) {
  Noise noise;
  const double period = 1.0 / steps;
  return Render(1.0, [&](double t) {
    const double local = std::fmod(t, period);
    return 0.35 * noise.Next() * Decay(local, 45.0) +
           0.2 * std::sin(kTau * 80.0 * local) * Decay(local, 35.0);
  });
}

// A round striking iron, stone or wood: a ring, a thud, a knock.
velk::SoundData Ricochet(double pitch, double ring) {
  Noise noise;
  return Render(0.3, [&](double t) {
    return 0.4 * std::sin(kTau * pitch * t) * Decay(t, ring) + 0.3 * noise.Next() * Decay(t, 50.0);
  });
}

// Four seconds of wind whose swell is a whole number of cycles, so that the loop joins.
velk::SoundData Wind() {
  Noise noise;
  double low = 0.0;
  return Render(4.0, [&](double t) {
    low += (noise.Next() - low) * 0.01;
    return (0.6 + 0.4 * std::sin(kTau * 0.5 * t)) * 1.5 * low;
  });
}

// Eight seconds of a driving loop: a bass on the beat, a snare on the off-beat and a minor
// arpeggio; `dark` lowers it a fourth and doubles the bass for the boss.
velk::SoundData FightLoop(bool dark) {
  static constexpr double kRoots[4] = {110.0, 98.0, 87.31, 98.0};
  Noise noise;
  const double shift = dark ? 0.75 : 1.0;
  return Render(8.0, [&](double t) {
    const int bar = std::min(int(t / 2.0), 3);
    const double root = kRoots[bar] * shift;
    const double beat = std::fmod(t, 0.25);
    const double bass = std::sin(kTau * root * 0.5 * beat) * Decay(beat, dark ? 5.0 : 9.0);
    const double off = std::fmod(t + 0.25, 0.5);
    const double snare = off < 0.2 ? noise.Next() * Decay(off, 30.0) : 0.0;
    const double step = std::fmod(t, 0.125);
    const int note = int(t / 0.125) % 4;
    static constexpr double kMinor[4] = {1.0, 1.189, 1.498, 2.0};
    const double arp = std::sin(kTau * root * 2.0 * kMinor[note] * step) * Decay(step, 14.0);
    return 0.45 * bass + 0.18 * snare + 0.16 * arp;
  });
}

bool WriteFile(const std::filesystem::path& file, const std::vector<std::byte>& bytes,
               std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(file.parent_path(), code);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// The opening video: a sky that darkens to dusk, a sun that sets and a banner that slides in.
void Picture(int frame, int frames, int width, int height, std::vector<uint8_t>& rgba) {
  const float share = float(frame) / float(std::max(frames - 1, 1));
  const float sunX = 0.2f + 0.6f * share;
  const float sunY = 0.25f + 0.45f * share;
  const float sunRadius = 0.12f * float(height);
  const float bannerTop = 0.62f;
  const float bannerLeft = 1.0f - std::min(share * 2.0f, 1.0f) * 0.9f;
  for (int y = 0; y < height; ++y) {
    const float v = float(y) / float(height);
    for (int x = 0; x < width; ++x) {
      const float u = float(x) / float(width);
      float r = (0.35f + 0.5f * v) * (1.0f - 0.5f * share);
      float g = (0.55f + 0.2f * v) * (1.0f - 0.6f * share);
      float b = 0.9f - 0.4f * share;
      const float dx = (u - sunX) * float(width);
      const float dy = (v - sunY) * float(height);
      if (dx * dx + dy * dy < sunRadius * sunRadius) {
        r = 1.0f;
        g = 0.8f - 0.4f * share;
        b = 0.3f;
      }
      if (v > 0.8f) {  // the ground
        r = 0.2f;
        g = 0.35f - 0.15f * share;
        b = 0.15f;
      }
      if (v > bannerTop && v < bannerTop + 0.1f && u > bannerLeft && u < bannerLeft + 0.8f) {
        r = 0.95f;
        g = 0.9f;
        b = 0.8f;
      }
      uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      p[0] = uint8_t(std::clamp(r, 0.0f, 1.0f) * 255.0f);
      p[1] = uint8_t(std::clamp(g, 0.0f, 1.0f) * 255.0f);
      p[2] = uint8_t(std::clamp(b, 0.0f, 1.0f) * 255.0f);
      p[3] = 255;
    }
  }
}

bool WriteOpening(const std::filesystem::path& file, int width, int height, std::string& error) {
  velk::VideoWriterSettings settings;
  settings.width = width;
  settings.height = height;
  settings.frameRate = 30;
  settings.frameCount = 90;
  settings.audioFrequency = int(kRate);
  settings.sound = [](int64_t first, std::span<float> out) {
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = double(first + int64_t(i)) / kRate;
      const double swell = std::min(1.0, t) * std::min(1.0, 3.0 - t);
      out[i] = float(0.2 * swell * (std::sin(kTau * 196.0 * t) + std::sin(kTau * 294.0 * t)));
    }
  };
  std::error_code code;
  std::filesystem::create_directories(file.parent_path(), code);
  return velk::WriteVideo(
      file.string(), settings,
      [&](int frame, std::vector<uint8_t>& rgba) {
        Picture(frame, settings.frameCount, width, height, rgba);
      },
      error);
}

float Smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

struct Colour {
  float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void Put(velk::Image& image, uint32_t x, uint32_t y, Colour c, float alpha = 1.0f) {
  uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
  p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
  p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
  p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
  p[3] = uint8_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

// The height (from the top, 0..1) of the castle's silhouette at u, or 1 where there is none: a keep
// with battlements between two round-topped towers, on a hill at the middle of the picture.
float CastleTop(float u) {
  const float hill = 0.70f - 0.05f * std::exp(-std::pow((u - 0.5f) / 0.16f, 2.0f));
  float top = hill;
  if (std::abs(u - 0.5f) < 0.075f) {
    const bool merlon = int(std::floor((u - 0.425f) / 0.015f)) % 2 == 0;
    top = std::min(top, merlon ? 0.515f : 0.53f);
  }
  for (const float tower : {0.405f, 0.595f}) {
    const float dx = std::abs(u - tower);
    if (dx < 0.028f) top = std::min(top, 0.47f + 0.03f * (dx / 0.028f) * (dx / 0.028f));
    if (dx < 0.004f) top = std::min(top, 0.43f);  // the banner pole
  }
  return top;
}

}  // namespace

velk::Image StartBackground(uint32_t side) {
  velk::Image image{side, side, std::vector<uint8_t>(size_t(side) * side * 4)};
  Noise stars;
  const Colour night{0.05f, 0.07f, 0.18f};
  const Colour dusk{0.42f, 0.30f, 0.45f};
  const Colour glow{0.98f, 0.66f, 0.36f};
  const Colour far{0.20f, 0.20f, 0.33f};
  const Colour near{0.07f, 0.08f, 0.13f};
  for (uint32_t y = 0; y < side; ++y) {
    const float v = (float(y) + 0.5f) / float(side);
    for (uint32_t x = 0; x < side; ++x) {
      const float u = (float(x) + 0.5f) / float(side);
      Colour c = Mix(night, dusk, Smooth(0.05f, 0.55f, v));
      c = Mix(c, glow, Smooth(0.45f, 0.66f, v) * (0.6f + 0.4f * std::cos((u - 0.5f) * 2.0f)));
      // A few stars high in the sky.
      const float twinkle = stars.Next();
      if (v < 0.35f && twinkle > 0.9985f) c = Mix(c, {1.0f, 1.0f, 0.95f}, 1.0f - v * 2.0f);
      const float ridge = 0.60f - 0.05f * std::sin(u * 9.0f + 1.3f) - 0.03f * std::sin(u * 23.0f);
      if (v > ridge) c = Mix(far, glow, 0.15f * Smooth(ridge + 0.08f, ridge, v));
      if (v > CastleTop(u)) c = near;
      // Lit windows in the keep.
      const bool window = std::abs(u - 0.5f) < 0.06f && v > 0.56f && v < 0.585f &&
                          std::fmod(u * 100.0f, 2.5f) < 0.7f;
      if (window) c = {0.98f, 0.78f, 0.40f};
      // The ground darkens toward the bottom, under the mist that lies along the foot of the hill
      // and thins out downwards.
      if (v > 0.80f) c = Mix(near, {0.03f, 0.04f, 0.06f}, Smooth(0.80f, 1.0f, v));
      c = Mix(c, {0.45f, 0.40f, 0.50f}, 0.35f * Smooth(0.68f, 0.74f, v) * Smooth(0.95f, 0.76f, v));
      Put(image, x, y, c);
    }
  }
  return image;
}

namespace {

// The edition's emblem: a gold-rimmed shield with a white tower, on a clear ground.
velk::Image StartLogo(uint32_t side) {
  velk::Image image{side, side, std::vector<uint8_t>(size_t(side) * side * 4)};
  const Colour gold{0.95f, 0.72f, 0.25f};
  const Colour field{0.10f, 0.16f, 0.34f};
  const Colour stone{0.93f, 0.93f, 0.90f};
  const float pixel = 1.0f / float(side);
  for (uint32_t y = 0; y < side; ++y) {
    const float v = (float(y) + 0.5f) / float(side);
    for (uint32_t x = 0; x < side; ++x) {
      const float u = (float(x) + 0.5f) / float(side);
      const float dx = std::abs(u - 0.5f);
      // The shield: straight sides down to 0.55, then a curve to the point at 0.95.
      const float halfWidth =
          v < 0.55f ? 0.40f
                    : 0.40f * std::sqrt(std::max(0.0f, 1.0f - std::pow((v - 0.55f) / 0.40f, 2.0f)));
      const float inside = std::min({halfWidth - dx, v - 0.05f, 0.95f - v});
      if (inside < -pixel) {
        Put(image, x, y, {0, 0, 0}, 0.0f);
        continue;
      }
      const float alpha = Smooth(-pixel, pixel, inside);
      Colour c = inside < 0.035f ? gold : field;
      // The tower: a body with three merlons and a gate.
      const bool body = dx < 0.12f && v > 0.34f && v < 0.76f;
      const bool merlons =
          v > 0.27f && v <= 0.34f && dx < 0.15f && int(std::floor((u - 0.35f) / 0.06f)) % 2 == 0;
      const bool gate = dx < 0.045f && v > 0.62f && v < 0.76f;
      if ((body || merlons) && !gate) c = stone;
      Put(image, x, y, c, alpha);
    }
  }
  return image;
}

bool WritePicture(const std::filesystem::path& file, std::vector<std::byte> bytes,
                  std::string& error) {
  if (bytes.empty()) {
    error = "cannot encode " + file.string();
    return false;
  }
  return WriteFile(file, bytes, error);
}

}  // namespace

// The monster and boss skills' sounds: orbs fired and landing, strikes, acid spat and splashing.
velk::SoundData OrbLaunch(double pitch, double seconds) {
  double phase = 0.0;
  return Render(seconds, [=](double t) mutable {
    phase +=
        kTau * pitch * (1.0 + 1.5 * t / seconds) * (1.0 + 0.04 * std::sin(kTau * 18.0 * t)) / kRate;
    const double envelope = std::sin(std::numbers::pi * t / seconds);
    return 0.4 * envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase));
  });
}

velk::SoundData OrbHit() {
  Noise noise;
  return Render(0.25, [&](double t) {
    return 0.5 * std::sin(kTau * (1400.0 - 3600.0 * t) * t) * Decay(t, 14.0) +
           0.3 * noise.Next() * Decay(t, 30.0);
  });
}

velk::SoundData Strike() {
  Noise noise;
  double low = 0.0;
  return Render(0.5, [&](double t) {
    low += (noise.Next() - low) * 0.12;
    return 0.8 * noise.Next() * Decay(t, 45.0) +
           0.9 * std::sin(kTau * (80.0 - 50.0 * t) * t) * Decay(t, 9.0) + 0.8 * low * Decay(t, 7.0);
  });
}

velk::SoundData AcidSpit() {
  Noise noise;
  double band = 0.0;
  return Render(0.35, [&](double t) {
    band += (noise.Next() - band) * 0.25;
    const double gurgle = std::sin(kTau * (260.0 + 120.0 * std::sin(kTau * 25.0 * t)) * t);
    return 0.7 * band * Decay(t, 9.0) + 0.25 * gurgle * Decay(t, 12.0);
  });
}

velk::SoundData AcidSplash() {
  Noise noise;
  double band = 0.0;
  return Render(0.7, [&](double t) {
    band += (noise.Next() - band) * 0.15;
    double bubbles = 0.0;
    for (double at : {0.12, 0.23, 0.31, 0.44}) {
      if (t > at)
        bubbles += std::sin(kTau * (500.0 + 900.0 * (t - at)) * (t - at)) * Decay(t - at, 30.0);
    }
    return 0.8 * band * Decay(t, 6.0) + 0.25 * bubbles;
  });
}

std::vector<Sound> MakeSounds() {
  return {
      {"audio/btn_click", Click(0.05, 2000.0, 90.0)},
      {"audio/gray_btn", Click(0.08, 300.0, 50.0)},
      {"audio/toggle_click", Click(0.04, 3000.0, 120.0)},
      {"audio/sliding_bar", Slide()},
      {"audio/general_window_in", Chirp(0.25, 400.0, 900.0)},
      {"audio/general_window_out", Chirp(0.25, 900.0, 400.0)},
      {"audio/march", March()},
      {"audio/hit", Hit()},
      {"audio/battle", Battle()},
      {"audio/arrow", Arrow()},
      {"audio/firebolt", Firebolt()},
      {"audio/skill", Blast()},
      // The shooting heroes' skills: the mine's burst, the dash's start, rush, turn and stop, the
      // healing bolt, the aimed shot's charge and report, and the mark's burst.
      {"audio/shoot_role0200_skill1", Blast()},
      {"audio/shoot_role0410_skill1_1", Chirp(0.2, 300.0, 700.0)},
      {"audio/shoot_role0410_skill1_2", Arrow()},
      {"audio/shoot_role0410_skill1_3", Chirp(0.25, 700.0, 350.0)},
      {"audio/shoot_role0410_skill1_4", Click(0.12, 500.0, 40.0)},
      {"audio/shoot_role0410_skill2", Chirp(0.5, 500.0, 1400.0)},
      {"audio/shoot_role0070_skill1_1", Chirp(0.8, 200.0, 900.0)},
      {"audio/shoot_role0070_skill1_2", Hit()},
      {"audio/shoot_role0440_skill2_3", Firebolt()},
      {"audio/bgm_loop", Music()},
      {"audio/shoot_rifle", RifleShot()},
      {"audio/shoot_claw", ClawSwipe()},
      {"audio/shoot_cannon", Cannon()},
      {"audio/shoot_blast", Blast()},
      {"audio/shoot_saber", SaberHum()},
      {"audio/shoot_reload", Reload()},
      {"audio/shoot_pickup", Pickup()},
      {"audio/shoot_fall", Fall()},
      {"audio/shoot_roar", Roar()},
      {"audio/shoot_wind", Wind()},
      {"audio/shoot_music", FightLoop(false)},
      {"audio/shooting_game_music", FightLoop(false)},
      {"audio/shoot_role_move_forward", Steps(3.0)},
      {"audio/shoot_role_move_backoff", Steps(2.0)},
      {"audio/shoot_changeweapon", Reload()},
      {"audio/shoot_ambient_hit_1", Ricochet(2200.0, 14.0)},
      {"audio/shoot_ambient_hit_2", Ricochet(180.0, 30.0)},
      {"audio/shoot_ambient_hit_3", Ricochet(520.0, 40.0)},
      {"audio/shoot_boss", FightLoop(true)},
      // The monster and boss skills' orbs, strikes, acid, grabs, burrows, charges and blasts.
      {"audio/shoot_boss1001_skill01", Roar()},
      {"audio/shoot_boss1001_skill02", Strike()},
      {"audio/shoot_boss1001_skill2", OrbLaunch(420.0, 0.45)},
      {"audio/shoot_boss1001_skill3", OrbLaunch(260.0, 0.8)},
      {"audio/shoot_boss1001_skill3_1", OrbHit()},
      {"audio/shoot_boss1003_skill01_1", AcidSpit()},
      {"audio/shoot_boss1003_skill01_2", AcidSplash()},
      {"audio/shoot_boss1004_skill1_1", Roar()},
      {"audio/shoot_boss1004_skill1_2", ClawSwipe()},
      {"audio/shoot_boss1004_skill2_1", Roar()},
      {"audio/shoot_boss1004_skill2_2", Strike()},
      {"audio/shoot_boss1005_skill1_1", Cannon()},
      {"audio/shoot_boss1005_skill1_2", Blast()},
      {"audio/shoot_boss1005_skill2", AcidSpit()},
      {"audio/shoot_boss1006_skill1_1", Roar()},
      {"audio/shoot_boss1006_skill1_2", Strike()},
      {"audio/shoot_boss3001_skill1_1", Cannon()},
      {"audio/shoot_boss3001_skill1_2", Blast()},
      {"audio/boss_p2001_skilla", Strike()},
      {"audio/boss_p2001_skillb", Roar()},
      {"audio/shoot_monster8004_attack", Blast()},
      {"audio/home_sow", Sow()},
      {"audio/home_shear", Shear()},
      {"audio/home_log", Knock()},
      {"audio/home_fruit", Thud()},
      {"audio/rougelike_daopian", SaberHum()},
      {"audio/rougelike_leiji", Ricochet(2600.0, 10.0)},
      {"audio/rougelike_huoxian", Wind()},
      {"audio/rougelike_ranshaoping", Chirp(0.3, 900.0, 300.0)},
      {"audio/rougelike_huojiandan_fashe", Blast()},
      {"audio/rougelike_huojiandan_baozha", Firebolt()},
      {"audio/rougelike_lichang", Wind()},
      {"audio/rougelike_zhuantou", SaberHum()},
      {"audio/rougelike_huixuanbiao", Arrow()},
  };
}

bool WriteAll(const std::string& sampleDir, std::string& error) {
  const std::filesystem::path root(sampleDir);
  for (const Sound& sound : MakeSounds()) {
    const std::string name = sound.bundle.substr(sound.bundle.rfind('/') + 1);
    const auto file = root / "bundles" / sound.bundle / (name + ".wav");
    if (!WriteFile(file, velk::EncodeWav(sound.data), error)) return false;
  }
  const auto start = root / "resources" / "UI" / "Start";
  if (!WritePicture(start / "StartBg.jpg", velk::EncodeJpeg(StartBackground(1024), 88), error) ||
      !WritePicture(start / "StartLogo.png", velk::EncodePng(StartLogo(256)), error)) {
    return false;
  }
  const auto videos = root / "packaged" / "CG" / "CGVideo";
  return WriteOpening(videos / "video01.mp4", 640, 360, error) &&
         WriteOpening(videos / "video01_low.mp4", 320, 180, error);
}

}  // namespace sample_media
