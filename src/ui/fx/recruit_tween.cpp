/*
 * Stages a summon as timed steps on tween sequences: the intro clip, then search beams picked by
 * quality, then the reward view and the caller's callback. `bContinue`, set by
 * `SetContinueRecruit` and cleared by `ResetPosition`, decides how much of the lead-in is skipped,
 * so it has to be right before a play method is called. Scene objects are weak references, and the
 * helpers at the top turn a missing object or a bad index into a no-op. The wheel is a separate
 * state machine advanced in `FixedUpdate`; the remaining two components act from `Start`.
 */
#include "ui/fx/recruit_tween.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "common/effects/n_art_gfx_player.h"
#include "engine/anim/animation.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/texture.h"
#include "engine/math/quaternion.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/waypoint_tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/device/device_level.h"
#include "shell/quality/game_quality.h"

namespace {

using Objects = std::vector<velk::Weak<velk::SceneObject>>;

constexpr const char* kStarEffect = "gfx_ui_star_01";
constexpr const char* kIntroClip = "a_ui_summon_02_camera_01";
constexpr const char* kBeamClip = "a_ui_summon_02_camera_02";
constexpr const char* kRewardClip = "a_ui_summon_03_camera";
constexpr const char* kRecruitLayer = "RecruitLayer";
// The beam lists begin at this quality: quality 2 is element 0 and quality 5 is element 3.
constexpr int32_t kLowestQuality = 2;
constexpr float kIntroAt = 0.3f;
constexpr float kBeamsAt = 1.3f;
constexpr float kSingleRewardAt = 4.0f;
// Counted from the beams, so a full ten draw shows its reward at 1.3 + 2.7 = 4.0 seconds, the same
// moment as a single one.
constexpr float kTenRewardAfterBeams = 2.7f;

velk::Delegate<void()> Step(const velk::Object* owner, std::function<void()> body) {
  return velk::Delegate<void()>::Closure(owner, std::move(body));
}

void Prepare(velk::SceneObject* object) {
  if (!object) return;
  if (auto* player = object->GetComponent<NArtToolkit::NArtGFXPlayer>()) player->Init();
}

void PlayEffect(velk::SceneObject* object) {
  if (!object) return;
  // Activated before the player is looked up, so an object without a player still becomes visible.
  object->SetActive(true);
  auto* player = object->GetComponent<NArtToolkit::NArtGFXPlayer>();
  if (!player) return;
  player->Play(NArtToolkit::NArtGFXPlayer::WorldQuality(), false);
}

void Hide(velk::SceneObject* object) {
  if (object) object->SetActive(false);
}

// A negative or too large index gives null, which `PlayEffect` ignores; callers can therefore pass
// an index computed from an unchecked quality.
velk::SceneObject* At(const Objects& objects, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= objects.size()) return nullptr;
  return objects[static_cast<size_t>(index)].Get();
}

void HideAll(const Objects& objects) {
  for (const auto& object : objects)
    Hide(object.Get());
}

void PrepareAll(const Objects& objects) {
  for (const auto& object : objects)
    Prepare(object.Get());
}

}  // namespace

// The pedestal lists are ordered differently from the beam lists: quality 5 is element 0 here but
// element 3 there, so the two mappings must not be mixed.
int32_t RecruitTween::EffectSlot(int32_t quality) {
  switch (quality) {
    case 2:
      return 2;
    case 3:
      return 1;
    case 4:
      return 3;
    case 5:
      return 0;
    default:
      return quality;
  }
}

std::array<velk::Vector3, 4> RecruitTween::GetCorners(float distance) const {
  velk::Camera* view = camera.Get();
  if (!view) return {};
  const velk::Transform* node = view->GetTransform();
  // Half the vertical view angle, in radians. At 60 degrees and a distance of 10, `h` is tan(30°)
  // * 10 = 5.77, and an aspect of 0.5 makes `w` 2.89.
  const float halfFov = view->GetFieldOfView() * 0.5f * std::numbers::pi_v<float> / 180.0f;
  const float h = std::tan(halfFov) * distance;
  const float w = h * view->GetAspect();
  const velk::Vector3 centre = node->GetPosition() + node->GetForward() * distance;
  const velk::Vector3 right = node->GetRight() * w;
  const velk::Vector3 up = node->GetUp() * h;
  return {centre - right + up, centre + right + up, centre - right - up, centre + right - up};
}

void RecruitTween::OnCreate() {
  Hide(pedestalRoot.Get());
  HideAll(searchBeam);
  if (camera) {
    const auto corners = GetCorners(kPedestalDistance);
    // Measured along world x alone, so this is the view's width only while the camera's right axis
    // lies along x, as it does with the yaw of -180 that `ResetPosition` sets.
    const float span = edgeDis * std::abs(corners[0].x - corners[1].x);
    const float cameraX = camera->GetTransform()->GetPosition().x;
    // Having one more gap than pedestals leaves room at both ends and keeps the divisor above
    // zero. Three pedestals over a span of 4 get a gap of 1 and stand at the camera's x plus 1, 0
    // and -1.
    const float gap = span / static_cast<float>(pedestals.size() + 1);
    for (size_t i = 0; i < pedestals.size(); ++i) {
      velk::SceneObject* pedestal = pedestals[i].Get();
      if (!pedestal) continue;
      velk::Transform* node = pedestal->GetTransform();
      velk::Vector3 at = node->GetPosition();
      at.x = cameraX + span / 2.0f - gap * static_cast<float>(i + 1);
      node->SetPosition(at);
    }
  }
  for (const Objects* group : {&searchBeam, &searchBeam1, &searchBeam2, &searchBeam3, &camEffects})
    PrepareAll(*group);
  for (const RecruitEffect& slot : showEffects) {
    PrepareAll(slot.pedestals);
    PrepareAll(slot.pedestalCircle);
  }
  if (velk::Animation* effects = gfxAnim.Get()) {
    if (velk::Transform* star = effects->GetTransform()->Find(kStarEffect)) {
      Prepare(star->GetSceneObject());
      PlayEffect(star->GetSceneObject());
    }
  }
}

// The sequences are made with `this` as their target and their steps capture it, so none may run
// once the component is gone.
void RecruitTween::OnDestroy() { velk::TweenManager::KillAll(this); }

velk::SceneObject* RecruitTween::GetPedestalsByIndex(int32_t index) const {
  return At(pedestals, index);
}

void RecruitTween::PlayCameraAnim(const std::string& name) {
  velk::Animation* player = camAnim.Get();
  if (!player) return;
  // A name without a state leaves the current clip in place, and `Play` is still called with that
  // name.
  if (velk::AnimationState* state = player->GetState(name)) player->SetClip(state->GetClip());
  player->Play(name);
}

void RecruitTween::ShowEffectByIndex(int32_t index, int32_t quality, Callback action) {
  // A bad index skips only the effects; the camera clip and `action` still run.
  if (index >= 0 && static_cast<size_t>(index) < showEffects.size()) {
    const RecruitEffect& slot = showEffects[static_cast<size_t>(index)];
    const int32_t effect = EffectSlot(quality);
    PlayEffect(At(slot.pedestals, effect));
    PlayEffect(At(slot.pedestalCircle, effect));
  }
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  sequence->InsertCallback(0.0f, Step(this, [this, action] {
                             PlayCameraAnim(kRewardClip);
                             if (action) action();
                           }));
}

void RecruitTween::HideShowEffects() {
  for (const RecruitEffect& slot : showEffects) {
    HideAll(slot.pedestals);
    HideAll(slot.pedestalCircle);
  }
}

void RecruitTween::ResetPosition() {
  // Makes the next draw play its full intro again.
  bContinue = false;
  if (velk::Camera* view = camera.Get()) {
    view->GetTransform()->SetPosition({0.0f, 3.0f, 3.0f});
    view->GetTransform()->SetEulerAngles({0.0f, -180.0f, 0.0f});
    view->SetFieldOfView(30.0f);
  }
  Hide(pedestalRoot.Get());
  HideShowEffects();
}

void RecruitTween::SetContinueRecruit(bool next, bool isTen) {
  bContinue = next;
  velk::Camera* view = camera.Get();
  // Only a ten draw moves the camera here; a single draw keeps the view it finds.
  if (isTen && view) {
    view->GetTransform()->SetPosition({0.0f, 4.35f, -4.8f});
    view->GetTransform()->SetEulerAngles({-10.0f, -180.0f, 0.0f});
    view->SetFieldOfView(45.0f);
  }
  HideShowEffects();
}

void RecruitTween::PlayIntro() {
  PlayCameraAnim(kIntroClip);
  if (velk::Animation* effects = gfxAnim.Get()) effects->Play();
}

void RecruitTween::PlayGetRewardTween(int32_t quality, Callback finishCb) {
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  auto reward = Step(this, [this, finishCb] {
    ShowOneReward();
    if (finishCb) finishCb();
  });
  // A continued single draw skips the beams as well as the intro, leaving the reward as its only
  // step.
  if (bContinue) {
    sequence->InsertCallback(0.0f, reward);
    return;
  }
  const int32_t slot = quality - kLowestQuality;
  sequence->InsertCallback(kIntroAt, Step(this, [this] { PlayIntro(); }));
  sequence->InsertCallback(kBeamsAt, Step(this, [this, slot] {
                             PlayEffect(At(searchBeam, slot));
                             PlayEffect(At(camEffects, slot));
                             PlayCameraAnim(kBeamClip);
                           }));
  sequence->InsertCallback(kSingleRewardAt, reward);
}

void RecruitTween::PlayTenGetRewardTween(int32_t quality1, int32_t quality2, int32_t quality3,
                                         Callback finishCb) {
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  // A continued ten draw drops just the intro: its beams start at 0 and its reward comes at 2.7
  // seconds instead of 4.0.
  const float beamsAt = bContinue ? 0.0f : kBeamsAt;
  if (!bContinue) sequence->InsertCallback(kIntroAt, Step(this, [this] { PlayIntro(); }));
  sequence->InsertCallback(beamsAt, Step(this, [this, quality1, quality2, quality3] {
                             PlayEffect(At(searchBeam1, quality1 - kLowestQuality));
                             PlayEffect(At(searchBeam2, quality2 - kLowestQuality));
                             PlayEffect(At(searchBeam3, quality3 - kLowestQuality));
                             // The three beams share one camera effect, and the first quality
                             // picks it.
                             PlayEffect(At(camEffects, quality1 - kLowestQuality));
                             PlayCameraAnim(kBeamClip);
                           }));
  sequence->InsertCallback(beamsAt + kTenRewardAfterBeams, Step(this, [this, finishCb] {
                             ShowTenReward();
                             if (finishCb) finishCb();
                           }));
}

void RecruitTween::ShowOneReward() {
  HideAll(searchBeam);
  HideAll(camEffects);
  if (velk::SceneObject* root = pedestalRoot.Get()) root->SetActive(true);
}

void RecruitTween::ShowTenReward() {
  // The pedestal root belongs to the single reward, where `ShowOneReward` turns it on, so it has
  // to be off for ten.
  Hide(pedestalRoot.Get());
  for (const Objects* group : {&searchBeam1, &searchBeam2, &searchBeam3, &camEffects})
    HideAll(*group);
}

void RecruitTween::SetCameraVisible(bool show) {
  velk::Camera* view = camera.Get();
  if (!view) return;
  view->SetDepth(-1.0f);
  // Hiding empties the mask instead of disabling the camera, so the camera object stays active but
  // draws no layer. When shown, a layer number of 8 would give the mask 1 << 8 = 256.
  view->SetCullingMask(show ? 1u << velk::Layers::NameToLayer(kRecruitLayer) : 0u);
}

void RecruitTween::Test() {
  velk::Camera* view = camera.Get();
  if (!view) return;
  velk::TweenEffects::ShakePosition(view->GetTransform(), 0.5f, {0.2f, 0.2f, 0.0f}, 20, 90.0f,
                                    true);
}

void RecruitEffectControl::Start() {
  velk::Transform* child = GetTransform()->Find("Camera");
  _volume = child ? child->GetSceneObject()->GetComponent<velk::Volume>() : nullptr;
  velk::Volume* volume = _volume.Get();
  const GameQuality* quality = GameQuality::TryInstance();
  if (!volume || !volume->GetProfile() || !quality) return;
  const QualityLevel level = quality->GetCurQualityLv();
  // Other levels keep the blur the profile came with. The level is read once, so a later change of
  // quality is not followed here.
  if (level != QualityLevel::Low && level != QualityLevel::Normal) return;
  if (auto* blur = volume->GetProfile()->Get<velk::MotionBlur>()) blur->intensity = 0.0f;
}

void LuckyWheelTween::StartRotate(float angle, velk::Delegate<void()> callback) {
  rotState = 0.0f;
  rotTime = 0.0f;
  callBack = std::move(callback);
  // The result lies from -1440 up to, but not including, -1080, so it is never the 0 that
  // `FixedUpdate` takes as having no target. An angle of 450 becomes 90 and then -1350.
  endAngle = std::fmod(std::abs(angle), 360.0f) - kLandingTurns;
}

void LuckyWheelTween::Finish() {
  // Held in a local so that a spin started by the callback can store its own in `callBack`. With
  // nothing pending, the call only resets the fields.
  velk::Delegate<void()> pending = std::move(callBack);
  callBack = {};
  rotTime = 0.0f;
  rotState = -1.0f;
  endAngle = 0.0f;
  if (pending) pending();
}

void LuckyWheelTween::StopRotate() { Finish(); }

void LuckyWheelTween::FixedUpdate() {
  // The state is -1 when idle, 0 while spinning and 1 while landing. The methods here assign
  // exactly these values, so comparing the float with == works.
  if (rotState == -1.0f) return;
  rotTime += kStepTime;
  const float step = velk::FrameLoop::FixedDeltaTime();
  velk::Transform* wheel = GetTransform();
  if (rotState == 0.0f) {
    // Speed rises linearly and then holds: 0.75 of 1.5 seconds gives a factor of 0.5, or 400 of
    // 800 degrees per second.
    rotFactor = std::min(rotTime / AcceleateTime, 1.0f);
    wheel->Rotate({0.0f, 0.0f, -1.0f}, _clockwise * rotFactor * rotSpeed * step,
                  velk::Space::World);
    if (rotTime > minTime && endAngle != 0.0f) {
      rotState = 1.0f;
      _tmpAngle = std::fmod(360.0f - wheel->GetEulerAngles().z, 360.0f);
    }
    return;
  }
  // Each step closes the same share of the remaining gap, so the wheel slows as it nears the
  // target. With a step of 0.02 and `k` at 2 that is 4 percent, or 60 degrees of a gap of 1500.
  // The clamp keeps a long step from overshooting.
  _tmpAngle += (endAngle - _tmpAngle) * std::clamp(step * k, 0.0f, 1.0f);
  wheel->SetEulerAngles({0.0f, 0.0f, _tmpAngle});
  // The easing gets ever closer without quite arriving, so being within a degree ends the spin;
  // the wheel stays where this step put it.
  if (std::abs(_tmpAngle - endAngle) <= kLandedWithin) Finish();
}

void BackGroundFit::Start() { FitCamera(); }

void BackGroundFit::FitCamera() {
  // Kept when there is no root, so the picture is then fitted to a unit square.
  velk::Vector2 target{1.0f, 1.0f};
  if (velk::RectTransform* root = RootTransform.Get()) {
    const velk::Rect rect = root->GetRect();
    target = {rect.width, rect.height};
  }
  auto* image = GetComponent<velk::RawImage>();
  velk::Texture* texture = image ? image->GetTexture() : nullptr;
  auto* own = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (!texture || !own || texture->Width() == 0 || texture->Height() == 0) return;
  const float tw = static_cast<float>(texture->Width());
  const float th = static_cast<float>(texture->Height());
  // The picture's ratio is compared with the design ratio, not with the root's own shape. A 2048 x
  // 2048 picture in a 1080 x 2400 root has ratio 1, below 1.78, so it takes the full height and
  // becomes 2400 x 2400; a taller picture takes the full width instead.
  if (th / tw <= DevelopRate) {
    own->SetSizeDelta({target.y / th * tw, target.y});
  } else {
    own->SetSizeDelta({target.x, target.x / tw * th});
  }
}
