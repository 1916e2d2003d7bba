// The boot object of the start scene. When it first becomes active it starts the native half in a
// fixed order and builds the start-up state machine; every frame it drives the module host `Game`;
// it relays pause, resume and quit, and holds the game language and a few start-up switches. The
// start scene owns it; it keeps its object across scene loads. Main thread only.
#pragma once

#include <string>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT GameStarter : public velk::Component {
 public:
  GameStarter() = default;

  /// The one boot object, or null before it booted (or after it was destroyed).
  VELK_PROPERTY static GameStarter* Instance() { return _instance.Get(); }

  /// Second half of the boot, right after the platform SDK layer is initialised.
  void OnSDKManagerInit();
  /// Adds the seven start-up states and registers the first modules.
  void InitFsmAndRun();

  void SetLanguage(const std::string& language);
  const std::string& GetLanguage() const { return curLanguage; }
  bool IsTh() const { return isTh; }
  std::string LoadThaiDictionary();
  void UnloadThaiDictionary() {}

  /// Whether the regular expression matches anywhere in the input; a null, empty or blank input
  /// fails unless `ifValidateWhiteSpace` is set. A pattern that does not compile throws
  /// `ArgumentError`.
  static bool IsMatch(const std::string& inputStr, const std::string& patternStr,
                      bool ifIgnoreCase = false, bool ifValidateWhiteSpace = false);
  /// True when the input consists only of ideographs from U+4E00 to U+9FA5.
  static bool IsChineseCharacter(const std::string& input);

  /// Handed every text the logger writes; empty unless a script patch fills it.
  static void LogToFile(const std::string& text);

  /// When true the content version check goes straight to the game state.
  VELK_FIELD bool SkipCDN = true;
  /// The asset system's load mode: 0 without bundles, 1 from bundles.
  VELK_FIELD int resMode = 0;
  /// Read by the script host's debug overlay.
  VELK_FIELD bool IsShowInnerGameDebug = true;

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnAppPause(bool paused) override;
  void OnAppQuit() override;
  void OnDestroy() override;

 private:
  static inline velk::Weak<GameStarter> _instance;

  std::string curLanguage;
  bool isTh = false;
};
