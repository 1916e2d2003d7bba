/*
 * Joins subtitle texts and picks one language's subtitle list.
 */
#include "common/video/subtitle_config.h"

std::string SubtitleConfig::Exprot() const {
  std::string all;
  for (const Subtitle& line : subtitles)
    all += line.text;
  return all;
}

SubtitleConfig* SubtitlesI18NConfig::GetSubtitleByLocalDevice() const {
  const I18NType language = I18NType::en;
  SubtitleConfig* chosen = nullptr;
  for (const SubtitleI18N& entry : subtitles) {
    // An English entry replaces an earlier choice; the fallback fills in only while nothing is
    // chosen, so it may precede English.
    if (entry.subtitleLanguage == language) {
      chosen = entry.subtitleConfig.Get();
    } else if (!chosen && entry.subtitleLanguage == fallBackLanguage) {
      chosen = entry.subtitleConfig.Get();
    }
  }
  return chosen;
}
