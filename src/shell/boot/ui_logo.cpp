/*
 * Runs the logo from the first frame to its fade and enables the boot object on the way. `Start`
 * applies the stored picture and offset, then asks for the game configuration; its callback picks
 * the edition's logo, shows or skips the screen and starts the short wait before `GameStarter` is
 * enabled. Meanwhile a routine polls the start-up machine and hides the logo. The static flag
 * `_logoIsEnd` and the `OnLogoHide` event tell the start video that it may play.
 */
#include "shell/boot/ui_logo.h"

#include <algorithm>

#include "assets/images/u_image_downloader.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/content_bridge.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "sdk/sdk_manager.h"
#include "shell/boot/game_starter.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/screen_states.h"
#include "shell/quality/game_quality.h"
#include "shell/settings/game_settings.h"

namespace {

// These repeat the path constants of `UIGameStartVideo`; a change to one set does not reach the
// other.
constexpr const char* kVideoPath = "CG/CGVideo/video01.mp4";
constexpr const char* kVideoPathLow = "CG/CGVideo/video01_low.mp4";
constexpr const char* kSubtitlesPath = "CGSubtitles/GameStartSubtitlesI18NConfig1";

}  // namespace

void UILogo::Start() {
  _instance = velk::Weak<UILogo>(this);
  GameSettings::InitDevice();
  GameSettings::InitApplication();
  try {
    _startBgPic = UPlayerPrefs::GetString(kStartBgPicKey, "");
    if (firstBg && !_startBgPic.empty()) {
      velk::Weak<UILogo> self(this);
      // The download may finish after this screen is gone, hence the weak reference. Until then,
      // or when no texture comes, the background keeps the picture it has.
      UImageDownloader::Instance()->DownloadImage(
          _startBgPic, UImageDownloader::ImageCallback::Closure(
                           this, [self](velk::TextureAsset* texture, const std::string&) {
                             UILogo* logo = self.Get();
                             if (!logo || !logo->firstBg || !texture) return;
                             logo->firstBg->SetTexture(velk::AssetTexture::For(texture));
                           }));
    }
    const std::vector<float> offset = UPlayerPrefs::GetList<float>(kStartLogoOffsetKey);
    // The offset is x, y and z; a list of any other length, such as an empty one, leaves the logo
    // where the scene put it.
    if (offset.size() == 3 && firstBg) {
      if (velk::Transform* logo = firstBg->GetTransform()->Find("logo"))
        logo->SetLocalPosition({offset[0], offset[1], offset[2]});
    }
  } catch (const std::exception& error) {
    // The start goes on without the picture or the offset.
    velk::LogError("the start screen's picture or logo offset failed: {}", error.what());
  }
  // Outside the try block, because the boot object is enabled only from this callback and a bad
  // picture or offset must not stop it.
  SDKManager::Instance()->InitGameConfig(this,
                                         velk::Delegate<void()>(this, &UILogo::OnGameConfigLoaded));
}

void UILogo::Update() {
  _routines.Update();
  // Runs each frame so that a downloaded picture or a resized screen is picked up, and stops once
  // the hidden logo has faded out.
  if (!logoIsHide || (imageBg && imageBg->GetAlpha() > 0.0f)) CoverScreen();
}

void UILogo::CoverScreen() {
  velk::RawImage* background = firstBg.Get();
  velk::Texture* picture = background ? background->GetTexture() : nullptr;
  velk::RectTransform* rect = background ? background->GetRectTransform() : nullptr;
  if (!picture || !rect) return;
  const velk::Rect area = rect->GetRect();
  const float pictureShape = float(picture->Width()) / float(std::max(picture->Height(), 1));
  // The negated comparisons also reject NaN, and a rectangle without a size is simply tried again
  // next frame.
  if (!(area.width > 0.0f) || !(area.height > 0.0f) || !(pictureShape > 0.0f)) return;
  // The share of the picture's width and height that the screen shows; the rest is cut evenly.
  const float wider = (area.width / area.height) / pictureShape;
  // A 2000 by 1000 area with a square picture gives `wider` 2, so the full width and half the
  // height show, and the UV rectangle is (0, 0.25, 1, 0.5).
  const velk::Vector2 shown =
      wider > 1.0f ? velk::Vector2{1.0f, 1.0f / wider} : velk::Vector2{wider, 1.0f};
  const velk::Rect uv{(1.0f - shown.x) * 0.5f, (1.0f - shown.y) * 0.5f, shown.x, shown.y};
  if (background->GetUVRect() != uv) background->SetUVRect(uv);
}

void UILogo::OnGameConfigLoaded() {
  const GameConfig* config = SDKManager::Instance()->Config();
  // Without a configuration this is false and the ordinary logo shows.
  const bool tsev = config && config->AppType == AppType::Tsev;
  if (imageLogoTsev) imageLogoTsev->SetActive(tsev);
  if (imageLogo) imageLogo->SetActive(!tsev);
  if (IsShowLogo) {
    StartLogo();
    PreloadCGVideo();
  } else {
    WaitImageHideAction();
  }
  _routines.Start(WaitFrameToStart(), this);
}

velk::Routine UILogo::WaitFrameToStart() {
  co_yield velk::NextFrame{};
  co_yield velk::NextFrame{};
  if (GameStarter* starter = gameStarter.Get()) starter->SetEnabled(true);
}

void UILogo::StartLogo() {
  // The flag is static and outlives the object. When the start scene loads again it is still true
  // from the last run, and a prepared video would play over the logo.
  _logoIsEnd = false;
  SetCameraDepth(kShowDepth);
  if (imageBg) imageBg->GetSceneObject()->SetActive(true);
  _routines.Start(StartLogoAnim(), this);
}

velk::Routine UILogo::StartLogoAnim() {
  co_yield velk::NextFrame{};
  co_yield velk::WaitForSeconds{logoMinDuration};
  float elapsed = logoMinDuration;
  if (CheckGameInit()) {
    LogoHideAction();
    co_return;
  }
  // With the default durations this polls from 0.8 to 5 seconds. It keeps running after the logo
  // is hidden; further calls to `LogoHideAction` return at once.
  while (elapsed < logoMaxDuration) {
    co_yield velk::NextFrame{};
    elapsed += velk::Time::DeltaTime();
    if (CheckGameInit()) LogoHideAction();
  }
  LogoHideAction();
}

void UILogo::LogoHideAction() {
  if (logoIsHide) return;
  // Set before `EndLogo` posts its event, so a listener that calls back in cannot start a second
  // fade.
  logoIsHide = true;
  EndLogo();
  if (velk::CanvasGroup* group = imageBg.Get()) {
    // A fading or faded logo still covers the screen; touches go through to the game.
    group->SetBlocksRaycasts(false);
    // The group may be destroyed during the fade; the getter then reads 0 and the setter does
    // nothing.
    velk::Weak<velk::CanvasGroup> weak(group);
    velk::TweenManager::To(
        group, [weak] { return weak ? weak->GetAlpha() : 0.0f; },
        [weak](float alpha) {
          if (weak) weak->SetAlpha(alpha);
        },
        0.0f, logoHideActionDuration);
  }
}

void UILogo::EndLogo() {
  SetCameraDepth(kHiddenDepth);
  _logoIsEnd = true;
  EventManager::Instance()->PostMessage(EEventType::OnLogoHide);
}

// The path without a logo: it sends the same signals as a finished logo but neither activates nor
// fades `imageBg`.
void UILogo::WaitImageHideAction() {
  if (logoIsHide) return;
  logoIsHide = true;
  _logoIsEnd = true;
  SetCameraDepth(kHiddenDepth);
  EventManager::Instance()->PostMessage(EEventType::OnLogoHide);
}

// No state machine yet, or a state type of 0, counts as not started.
bool UILogo::CheckGameInit() {
  const Velk::Fsm::FsmManager* fsm = Velk::Fsm::FsmManager::TryInstance();
  return fsm && static_cast<int32_t>(fsm->GetRunStateType()) > 0;
}

void UILogo::PreloadCGVideo() {
  if (!Velk::Fsm::FsmCGVideo::NeedShowPlayVideo()) return;
  // The loads only warm the resources; they are not kept.
  const bool low = GameQuality::Instance()->GetDefaultQuality() == 0;
  velk::BuiltinResources::Load(low ? kVideoPathLow : kVideoPath);
  velk::BuiltinResources::Load(kSubtitlesPath);
}

void UILogo::SetCameraDepth(float depth) {
  if (velk::Camera* camera = logoCamera.Get()) camera->SetDepth(depth);
}

void UILogo::OnDestroy() {
  try {
    if (firstBg && !_startBgPic.empty()) UImageDownloader::Instance()->ReleaseTexture(_startBgPic);
  } catch (const std::exception& error) {
    velk::LogError("the start screen's picture could not be released: {}", error.what());
  }
  velk::Component::OnDestroy();
}
