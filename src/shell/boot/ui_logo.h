// The logo screen of the start scene: shows the start background and the edition's logo, loads the
// game configuration, starts the boot object and hides once the start-up machine has moved past
// Start (at the earliest after `logoMinDuration`, at the latest after `logoMaxDuration`).
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/content/asset.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class GameStarter;

namespace velk {
class Camera;
class CanvasGroup;
class RawImage;
class SceneObject;
}  // namespace velk

/// The edition names that the game configuration's `AppType` holds.
struct VELK_REFLECT AppType {
  static constexpr const char* Global = "Global";
  static constexpr const char* TestGlobal = "TestGlobal";
  static constexpr const char* Tsev = "Tsev";
};

class VELK_REFLECT UILogo : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* kStartBgPicKey = "StartBgPic";
  VELK_NATIVE static constexpr const char* kStartLogoOffsetKey = "StartLogoOffset";
  /// The logo camera's draw order while the logo shows, and afterwards.
  VELK_NATIVE static constexpr float kShowDepth = 20;
  VELK_NATIVE static constexpr float kHiddenDepth = 1;

  VELK_FIELD velk::Weak<GameStarter> gameStarter;
  VELK_FIELD velk::Weak<velk::CanvasGroup> imageBg;
  VELK_FIELD velk::Weak<velk::SceneObject> imageLogo;
  VELK_FIELD velk::Weak<velk::SceneObject> imageLogoTsev;
  VELK_FIELD velk::Weak<velk::Camera> logoCamera;
  VELK_FIELD velk::Weak<velk::RawImage> firstBg;
  VELK_FIELD bool IsShowLogo = true;
  VELK_FIELD float logoMinDuration = 0.8f;
  VELK_FIELD float logoMaxDuration = 5.0f;
  VELK_FIELD float logoHideActionDuration = 0.1f;
  bool logoIsHide = false;
  /// The built-in pictures that the screen shows, held while it lives.
  VELK_NATIVE std::vector<velk::Ref<velk::Asset>> pictures;

  static UILogo* Instance() { return _instance.Get(); }
  /// The logo has ended; the start video waits for it.
  static bool LogoIsEnd() { return _logoIsEnd; }

  void StartLogo();
  void EndLogo();
  void LogoHideAction();
  void WaitImageHideAction();
  /// True once the start-up machine has left Start.
  static bool CheckGameInit();
  void PreloadCGVideo();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnGameConfigLoaded();
  velk::Routine WaitFrameToStart();
  velk::Routine StartLogoAnim();
  void SetCameraDepth(float depth);
  /// Shows the middle of the start background at its own shape, however the screen is shaped.
  void CoverScreen();

  static inline velk::Weak<UILogo> _instance;
  static inline bool _logoIsEnd = false;
  std::string _startBgPic;
  velk::RoutineRunner _routines;
};
