/*
 * Puts a settings object's fallback fonts ahead of the default font's own ones, and takes them
 * away again on release. Apply and Release share one static state, which holds the font's original
 * fallbacks while settings are in force and refers to the settings only weakly.
 */
#include "engine/text/text_settings.h"

#include "engine/base/log.h"
#include "engine/text/font.h"

namespace velk {

namespace {

struct SettingsState {
  Weak<TextSettings> current;
  /// The default font's own fallbacks, kept while settings are in force.
  std::vector<Ref<Font>> builtin;
  bool applied = false;
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

}  // namespace

void TextSettings::Apply(TextSettings* settings) {
  if (!settings) {
    Release();
    return;
  }
  Font* font = Font::Default();
  if (!font) return;
  SettingsState& state = State();
  // Saved on the first Apply only. A second one without a Release between them would otherwise
  // save the earlier settings' fonts as the font's own.
  if (!state.applied) state.builtin = font->Fallbacks();
  state.applied = true;
  state.current = Weak<TextSettings>(settings);
  font->ClearFallbacks();
  for (const std::string& name : settings->fallbackFonts) {
    Ref<Font> fallback = Font::Find(name);
    if (!fallback) {
      LogWarning("text settings: no font named {} is installed", name);
      continue;
    }
    // The default font is skipped, so it never becomes its own fallback.
    if (fallback.Get() != font) font->AddFallback(fallback.Get());
  }
  for (const Ref<Font>& fallback : state.builtin)
    font->AddFallback(fallback.Get());
}

void TextSettings::Release() {
  SettingsState& state = State();
  state.current = nullptr;
  if (!state.applied) return;
  state.applied = false;
  if (Font* font = Font::Default()) {
    font->ClearFallbacks();
    for (const Ref<Font>& fallback : state.builtin)
      font->AddFallback(fallback.Get());
  }
  state.builtin.clear();
}

TextSettings* TextSettings::Current() { return State().current.Get(); }

}  // namespace velk
