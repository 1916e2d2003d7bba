// Timed subtitles of the start video, as configuration assets: one list of lines with its font,
// and the lists of every language with the fallback to use. The video player shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/text/font.h"

enum class VELK_REFLECT I18NType : uint8_t {
  zh_CN = 0,
  zh_TW = 1,
  en = 2,
  ar = 3,
  de = 4,
  es = 5,
  fr = 6,
  hi = 7,
  id = 8,
  it = 9,
  ja = 10,
  ko = 11,
  ms = 12,
  pl = 13,
  pt_BR = 14,
  ru = 15,
  th = 16,
  tr = 17,
  vi = 18,
  tl = 19,
  po = 20,
  op = 21,
};

/// One line: shown from `appearTime` seconds after the video's start for `duration` seconds.
struct VELK_REFLECT Subtitle {
  float appearTime = 0.0f;
  float duration = 0.0f;
  std::string text;
};

class VELK_REFLECT SubtitleConfig : public velk::Object {
 public:
  /// The font of the lines; the default font when none.
  VELK_FIELD velk::Ref<velk::Font> fontAsset;
  VELK_FIELD std::vector<Subtitle> subtitles;

  /// Every line's text in list order, without separators.
  std::string Exprot() const;
};

struct VELK_REFLECT SubtitleI18N {
  I18NType subtitleLanguage = I18NType::zh_CN;
  velk::Ref<SubtitleConfig> subtitleConfig;
};

class VELK_REFLECT SubtitlesI18NConfig : public velk::Object {
 public:
  /// The language whose lines stand in when the device's language has none.
  VELK_NATIVE static constexpr const char* kDeviceLanguage = "en";

  VELK_FIELD I18NType fallBackLanguage = I18NType::zh_CN;
  VELK_FIELD std::vector<SubtitleI18N> subtitles;

  /// The lines of the device's language (English), else those of the fallback language, else
  /// null.
  SubtitleConfig* GetSubtitleByLocalDevice() const;
};
