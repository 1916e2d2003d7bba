// The summon screen's 3D scene and the lucky wheel. `RecruitTween` runs the scene behind the
// recruit screen: its camera and camera clips, a row of pedestals, search beams by reward quality
// and reward effects on the pedestals, for one summon and for ten. `RecruitEffectControl` turns
// the summon camera's motion blur off on weak devices. `LuckyWheelTween` spins a wheel up and
// lands it on an angle. `BackGroundFit` sizes a background picture by the design aspect. The
// scripts drive them; components of their objects, main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Animation;
class Camera;
class RawImage;
class RectTransform;
class SceneObject;
class Volume;
}  // namespace velk

/// The effects of one pedestal slot, by effect slot.
struct VELK_REFLECT RecruitEffect {
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> pedestals;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> pedestalCircle;
};

class VELK_REFLECT RecruitTween : public velk::Component {
 public:
  using Callback = velk::Delegate<void()>;

  /// Distance in front of the camera at which the pedestal row spans the view.
  VELK_NATIVE static constexpr float kPedestalDistance = 9.48f;

  velk::SceneObject* GetPedestalsByIndex(int32_t index) const;
  void ShowEffectByIndex(int32_t index, int32_t quality, Callback action);
  void ResetPosition();
  void SetContinueRecruit(bool next, bool isTen);
  void PlayGetRewardTween(int32_t quality, Callback finishCb);
  void PlayTenGetRewardTween(int32_t quality1, int32_t quality2, int32_t quality3,
                             Callback finishCb);
  void SetCameraVisible(bool show);
  /// Shakes the camera for half a second.
  void Test();

  /// The view rectangle's corners `distance` in front of the camera: top left, top right, bottom
  /// left, bottom right.
  VELK_NATIVE std::array<velk::Vector3, 4> GetCorners(float distance) const;
  /// The effect slot of a reward quality in `showEffects`.
  VELK_NATIVE static int32_t EffectSlot(int32_t quality);

  VELK_FIELD velk::Weak<velk::Camera> camera;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> searchBeam;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> searchBeam1;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> searchBeam2;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> searchBeam3;
  VELK_FIELD velk::Weak<velk::Animation> camAnim;
  VELK_FIELD velk::Weak<velk::Animation> gfxAnim;
  VELK_FIELD velk::Weak<velk::SceneObject> pedestalRoot;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> pedestals;
  VELK_FIELD std::vector<RecruitEffect> showEffects;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> camEffects;
  VELK_FIELD bool bContinue = false;
  VELK_FIELD float edgeDis = 1.0f;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ShowOneReward();
  void ShowTenReward();
  void PlayCameraAnim(const std::string& name);
  void PlayIntro();
  void HideShowEffects();
};

/// Switches the summon camera's motion blur off on low and normal quality.
class VELK_REFLECT RecruitEffectControl : public velk::Component {
 protected:
  void Start() override;

 private:
  velk::Weak<velk::Volume> _volume;
};

class VELK_REFLECT LuckyWheelTween : public velk::Component {
 public:
  /// Spin time grows by this much every fixed step.
  VELK_NATIVE static constexpr float kStepTime = 0.02f;
  VELK_NATIVE static constexpr float kLandedWithin = 1.0f;
  /// Whole turns the wheel makes on its way to the landing angle.
  VELK_NATIVE static constexpr float kLandingTurns = 1440.0f;

  /// Spins and lands on `angle` degrees; `callback` once the wheel stops. A new spin replaces the
  /// pending callback without running it.
  void StartRotate(float angle, velk::Delegate<void()> callback);
  /// Stops at once, running the pending callback.
  void StopRotate();

  VELK_FIELD float rotSpeed = 800.0f;
  VELK_FIELD float rotState = -1.0f;
  VELK_FIELD float endAngle = 0.0f;
  VELK_FIELD float AcceleateTime = 1.5f;
  VELK_FIELD float rotTime = 0.0f;
  VELK_FIELD float rotFactor = 0.0f;
  VELK_FIELD float minTime = 4.0f;
  VELK_FIELD float _tmpAngle = 0.0f;
  VELK_FIELD float _clockwise = 1.0f;
  VELK_FIELD float k = 2.0f;
  VELK_FIELD velk::Delegate<void()> callBack;

 protected:
  void FixedUpdate() override;

 private:
  /// Back to idle; the pending callback runs last, so that it may start the next spin.
  void Finish();
};

/// Sizes the raw image's picture to fill its root by the design aspect ratio.
class VELK_REFLECT BackGroundFit : public velk::Component {
 public:
  VELK_NATIVE static constexpr float DevelopWidth = 1080.0f;
  VELK_NATIVE static constexpr float DevelopHeigh = 1920.0f;

  void FitCamera();

  VELK_FIELD velk::Weak<velk::RectTransform> RootTransform;
  VELK_FIELD float DevelopRate = DevelopHeigh / DevelopWidth;

 protected:
  void Start() override;
};
