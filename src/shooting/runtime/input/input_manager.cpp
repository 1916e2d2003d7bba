/*
 * Turns pointer events on the on-screen controls into movement and attack orders for the main
 * player. A button goes from active to pressed on pointer down and back on pointer up, and its
 * listeners hear of each step; a press or release in the wrong state changes nothing but the
 * button's scale or which parts are shown. The stick refines the same path by mapping the finger
 * into the aimer and showing a knob and an arrow. The manager polls the stick's direction once per
 * update but receives attack presses as events. Creation has to come before the first press,
 * because it measures the radii that aiming divides by.
 */
#include "shooting/runtime/input/input_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "shooting/events/map_event_funs.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/map_event_types.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "ui/kit/safe_area.h"
#include "ui/kit/scale_tween.h"
#include "ui/kit/u_image.h"

namespace Velk::ShootingGame {

using Velk::UI::SafeArea;
using Velk::UI::UImage;

namespace {

constexpr float kPressedScale = 0.95f;
constexpr float kPressTweenSeconds = 0.2f;
// A length; it is squared before being compared with a squared magnitude.
constexpr float kZeroInput = 0.00001f;
constexpr float kShowArrowLength = 0.01f;
// The value of `fingerId` after a release, so that a late drag matches no finger.
constexpr int32_t kNoFinger = -99;

// A missing rect measures 0, which `UpdateDirection` and the canceller test both accept: the
// direction stays zero and the zone is never hit.
float HalfWidth(const velk::Weak<velk::RectTransform>& rect) {
  velk::RectTransform* transform = rect.Get();
  return transform ? transform->GetRect().width * 0.5f : 0.0f;
}

void SetShown(const velk::Weak<velk::RectTransform>& rect, bool shown) {
  if (velk::RectTransform* transform = rect.Get()) {
    if (velk::SceneObject* object = transform->GetSceneObject()) object->SetActive(shown);
  }
}

// Shortens a vector without turning it: (3, 4, 0) has length 5, so a limit of 2.5 gives (1.5, 2,
// 0). A shorter vector comes back unchanged, and the second test keeps a zero vector out of the
// division.
velk::Vector3 ClampLength(velk::Vector3 v, float length) {
  float magnitude = v.Magnitude();
  return magnitude > length && magnitude > 0.0f ? v * (length / magnitude) : v;
}

velk::Vector3 Screen(velk::Vector2 position) { return {position.x, position.y, 0.0f}; }

}  // namespace

UniversalButton::UniversalButton() = default;
UniversalButton::~UniversalButton() = default;

void UniversalButton::OnCreate() { Create(); }

// Drops the listeners before the base class tears the component down, so nothing bound here is
// called afterwards.
void UniversalButton::OnDestroy() {
  for (IntEvent* event : {&onPointerDown, &onBeginDrag, &onDrag, &onPointerUp, &onEndDrag,
                          &onActivateSkill, &onCancelSkill}) {
    event->Clear();
  }
  velk::Component::OnDestroy();
}

// The order matters: `btn` is found before `UpdateBound` measures it, and the active colour is
// read from the image before `UpdateButtonState` paints over it.
void UniversalButton::Create() {
  btn = GetSceneObject()->GetComponent<velk::RectTransform>();
  UpdateBound();
  refScale = GetTransform()->GetLocalScale();
  onPressedScale = refScale * 0.75f;
  img = GetSceneObject()->GetComponent<velk::Image>();
  if (velk::Image* image = img.Get()) colorActive = image->GetColor();
  UpdateButtonState();
}

// The aimer is measured only when `isAimable` is already set, so a subclass that aims has to set
// it before calling `Create`.
void UniversalButton::UpdateBound() {
  btnRadius = HalfWidth(btn);
  if (isAimable) aimerRadius = HalfWidth(aimer);
  if (skillCanceller) cancellerRadius = HalfWidth(skillCanceller);
}

void UniversalButton::SetActiveState(bool active) {
  isActive = active;
  UpdateButtonState();
}

// Derives the state from `isActive` alone, so calling it in the middle of a press ends the pressed
// state.
void UniversalButton::UpdateButtonState() {
  state = isActive ? ButtonState::Active : ButtonState::Inactive;
  UpdateColor();
}

void UniversalButton::UpdateColor() {
  velk::Image* image = img.Get();
  if (!image) return;
  switch (state) {
    case ButtonState::Pressed:
      image->SetColor(colorPressed);
      break;
    case ButtonState::Inactive:
      image->SetColor(colorInactive);
      break;
    case ButtonState::Active:
      image->SetColor(colorActive);
      break;
  }
}

void UniversalButton::SetText(const std::string& value) {
  if (velk::TextLabel* label = text.Get()) label->SetText(value);
}

// The running tween is killed first; otherwise a quick tap would leave the press and the release
// tweens both writing the same scale.
void UniversalButton::TweenGraphicScale(float scale) {
  UImage* graphic = TargetGraphic.Get();
  if (!graphic) return;
  if (velk::Tween* running = _scaleDownTween.Get()) running->Kill();
  _scaleDownTween = Velk::UI::ScaleTween(graphic->GetTransform(), scale, kPressTweenSeconds,
                                         velk::Ease::InOutElastic);
}

velk::Vector3 UniversalButton::AimerCentre(const velk::RectTransform* aimerRect) {
  return aimerRect ? velk::Vector3(aimerRect->GetAnchoredPosition()) : velk::Vector3::Zero();
}

void UniversalButton::OnPointerDown(velk::PointerEventData& eventData) {
  PointerDown(eventData.position, eventData.pointerId);
}
void UniversalButton::OnBeginDrag(velk::PointerEventData& eventData) {
  BeginDrag(eventData.position, eventData.pointerId);
}
void UniversalButton::OnDrag(velk::PointerEventData& eventData) {
  Drag(eventData.position, eventData.pointerId);
}
void UniversalButton::OnPointerUp(velk::PointerEventData& eventData) {
  PointerUp(eventData.position, eventData.pointerId);
}
void UniversalButton::OnEndDrag(velk::PointerEventData& eventData) {
  EndDrag(eventData.position, eventData.pointerId);
}

// The scale tween runs before the state test, so an inactive button still reacts visibly although
// no event goes out. Both finger positions start equal, so a press that is never dragged counts as
// having moved 0.
void UniversalButton::PointerDown(velk::Vector2 position, int32_t pointerId) {
  TweenGraphicScale(kPressedScale);
  if (state != ButtonState::Active) return;
  isFingerDown = true;
  fingerId = pointerId;
  initialFingerPosition = Screen(position);
  fingerPosition = initialFingerPosition;
  isPointerUpOutOfBound = false;
  if (isAimable) {
    SetShown(aimer, true);
    SetShown(pointer, true);
    if (velk::RectTransform* knob = pointer.Get()) {
      knob->SetAnchoredPosition(
          velk::Vector2(AimerCentre(aimer.Get()).x, AimerCentre(aimer.Get()).y));
    }
  }
  // Reads `fingerPosition`, so it has to follow the assignment above.
  if (skillCanceller) UpdateSkillCancellerState();
  // Set before the event, so that listeners already see the button as pressed.
  state = ButtonState::Pressed;
  onPointerDown(btnIndex);
}

void UniversalButton::BeginDrag(velk::Vector2 position, int32_t pointerId) {
  if (!isAimable || state != ButtonState::Pressed) return;
  isManualAimOverride = true;
  UpdateAiming(position);
  onBeginDrag(btnIndex);
}

// The id test keeps a second finger on the same button from moving the aim of the first.
void UniversalButton::Drag(velk::Vector2 position, int32_t pointerId) {
  if (!isAimable || pointerId != fingerId || state != ButtonState::Pressed) return;
  UpdateAiming(position);
  if (skillCanceller) UpdateSkillCancellerState();
  onDrag(btnIndex);
}

// Does not ask for the pressed state, so the event also goes out when `PointerUp` has already
// ended the press.
void UniversalButton::EndDrag(velk::Vector2 position, int32_t pointerId) {
  if (!isAimable) return;
  isManualAimOverride = false;
  onEndDrag(btnIndex);
}

// The offset from the aimer's centre is cut to `aimerRadius`, so the knob stops at the rim while
// the finger may go on.
void UniversalButton::UpdateAiming(velk::Vector2 position) {
  fingerPosition.x = position.x;
  fingerPosition.y = position.y;
  velk::Vector3 centre = AimerCentre(aimer.Get());
  rawDir = ClampLength(fingerPosition - centre, aimerRadius);
  if (velk::RectTransform* knob = pointer.Get()) {
    velk::Vector3 at = centre + rawDir;
    knob->SetAnchoredPosition(velk::Vector2(at.x, at.y));
  }
  UpdateDirection();
}

// Scales the offset to a length of at most 1 and lays it on the ground plane: with a radius of
// 100, (30, 40, 0) gives `direction` (0.3, 0.4, 0) and `directionXZ` (0.3, 0, 0.4). A radius of 0
// gives no direction instead of a division by zero.
void UniversalButton::UpdateDirection() {
  direction = aimerRadius > 0.0f ? rawDir / aimerRadius : velk::Vector3::Zero();
  directionXZ = velk::Vector3(direction.x, 0.0f, direction.y);
}

void UniversalButton::PointerUp(velk::Vector2 position, int32_t pointerId) {
  TweenGraphicScale(1.0f);
  if (state != ButtonState::Pressed) return;
  isFingerDown = false;
  fingerId = kNoFinger;
  // Compares where the press began with the last position aiming recorded: with a radius of 50, a
  // drag 60 units away sets the flag.
  isPointerUpOutOfBound =
      velk::Vector3::Distance(initialFingerPosition, fingerPosition) > btnRadius;
  if (isAimable) {
    if (velk::RectTransform* knob = pointer.Get()) {
      velk::Vector3 centre = AimerCentre(aimer.Get());
      knob->SetAnchoredPosition(velk::Vector2(centre.x, centre.y));
    }
    // Refreshes `canActivateSkill` from the last finger position before it is read below.
    if (skillCanceller) UpdateSkillCancellerState();
  }
  state = ButtonState::Active;
  // The state is settled before any listener runs, so a listener that calls `SetActiveState` has
  // the last word.
  UpdateButtonState();
  // At most one of the two skill events is raised, and it comes before `onPointerUp`.
  if (canActivateSkill && !onActivateSkill.Empty()) {
    onActivateSkill(btnIndex);
  } else if (!onCancelSkill.Empty()) {
    onCancelSkill(btnIndex);
  }
  onPointerUp(btnIndex);
}

// Decides whether a release would activate or cancel, and passes the result to the zone's own
// component, which paints it in its `Update`. The comparison is strict, so a finger exactly on the
// edge is still outside.
void UniversalButton::UpdateSkillCancellerState() {
  velk::RectTransform* zone = skillCanceller.Get();
  if (!zone) return;
  if (!cachedSkillCanceller) {
    cachedSkillCanceller = zone->GetSceneObject()->GetComponent<SkillCanceller>();
  }
  velk::Vector3 centre(zone->GetAnchoredPosition());
  bool over = velk::Vector3::Distance(fingerPosition, centre) < cancellerRadius;
  canActivateSkill = !over;
  if (SkillCanceller* canceller = cachedSkillCanceller.Get()) {
    canceller->state = over ? ButtonState::Pressed : ButtonState::Active;
  }
}

AnalogStick::AnalogStick() = default;
AnalogStick::~AnalogStick() = default;

void AnalogStick::Create() {
  // Must precede the base call, which measures the aimer only for an aimable button.
  isAimable = true;
  UniversalButton::Create();
  ReadRadii();
  SetShown(directionalPointer, false);
  state = isActive ? ButtonState::Active : ButtonState::Inactive;
}

void AnalogStick::ReadRadii() {
  innerRadius = HalfWidth(dpadInner);
  pointerRadius = HalfWidth(pointer);
}

// Measured again each frame, so that a resized knob or inner pad is picked up.
void AnalogStick::Update() { ReadRadii(); }

// Unlike the base class, aims at once: a touch away from the centre already gives a direction
// before any drag.
void AnalogStick::PointerDown(velk::Vector2 position, int32_t pointerId) {
  if (state != ButtonState::Active) return;
  isFingerDown = true;
  fingerId = pointerId;
  initialFingerPosition = Screen(position);
  fingerPosition = initialFingerPosition;
  SetShown(aimer, true);
  SetShown(pointer, true);
  SetShown(dpadCosmetic, false);
  UpdateAiming(position);
  state = ButtonState::Pressed;
  onPointerDown(btnIndex);
}

// The base class puts the knob back but leaves `directionXZ` at its last value, so readers have to
// test `isFingerDown` first.
void AnalogStick::PointerUp(velk::Vector2 position, int32_t pointerId) {
  UniversalButton::PointerUp(position, pointerId);
  SetShown(directionalPointer, false);
  SetShown(dpadCosmetic, true);
}

void AnalogStick::UpdateAiming(velk::Vector2 position) {
  fingerPosition.x = position.x;
  fingerPosition.y = position.y;
  if (!safeArea) safeArea = GetSceneObject()->GetComponentInParent<SafeArea>();
  float scale = 1.0f;
  float left = 0.0f;
  if (SafeArea* area = safeArea.Get()) {
    // A factor that is zero or negative would collapse or mirror the input, so 1 is used instead.
    scale = area->scale_factory_x > 0.0f ? area->scale_factory_x : 1.0f;
    left = area->GetSafeArea().x;
  }
  velk::Vector3 centre = AimerCentre(aimer.Get());
  // Takes off the left inset, then scales both axes by the one factor: with an inset of 50 and a
  // factor of 0.5, (350, 200) becomes (150, 100).
  velk::Vector3 local((fingerPosition.x - left) * scale, fingerPosition.y * scale,
                      fingerPosition.z * scale);
  rawDir = ClampLength(local - centre, aimerRadius);
  if (velk::RectTransform* knob = pointer.Get()) {
    // The knob stops a knob radius short of the rim so that its edge stays inside, while `rawDir`
    // keeps the full range. With radii of 100 and 30 the knob travels 70 at most, yet the
    // direction still reaches length 1. A knob larger than the aimer stays at the centre.
    velk::Vector3 at = centre + ClampLength(rawDir, std::max(0.0f, aimerRadius - pointerRadius));
    knob->SetAnchoredPosition(velk::Vector2(at.x, at.y));
  }
  UpdateDirection();
  velk::RectTransform* arrow = directionalPointer.Get();
  if (!arrow) return;
  // `direction` is a fraction of the radius, so the arrow appears beyond 1% of it; below that
  // there is no dependable direction to normalize.
  if (direction.Magnitude() > kShowArrowLength) {
    SetShown(directionalPointer, true);
    velk::Vector3 unit = direction.Normalized();
    velk::Vector3 at = centre + unit * aimerRadius;
    arrow->SetAnchoredPosition(velk::Vector2(at.x, at.y));
    // Counter-clockwise degrees from straight up: up (0, 1) gives 0 and right (1, 0) gives -90.
    float angle = std::atan2(-unit.x, unit.y) * velk::Mathf::Rad2Deg;
    arrow->SetLocalEulerAngles(velk::Vector3(0.0f, 0.0f, angle));
  } else {
    SetShown(directionalPointer, false);
  }
}

SkillCanceller::SkillCanceller() = default;
SkillCanceller::~SkillCanceller() = default;

void SkillCanceller::Start() {
  state = ButtonState::Active;
  if (!img) img = GetSceneObject()->GetComponent<velk::Image>();
  if (velk::Image* image = img.Get()) colorActive = image->GetColor();
}

void SkillCanceller::Update() {
  // A button that no longer exists counts as not held.
  isAnyFingerDown = std::any_of(
      associateBtns.begin(), associateBtns.end(),
      [](const velk::Weak<UniversalButton>& button) { return button && button->isFingerDown; });
  for (const velk::Weak<velk::Image>& image : imgs) {
    if (image) image->SetEnabled(isAnyFingerDown);
  }
  for (const velk::Weak<velk::TextLabel>& label : texts) {
    if (label) label->SetEnabled(isAnyFingerDown);
  }
  velk::Image* image = img.Get();
  if (!image) return;
  // The state is written by the button being dragged; any state other than these two leaves the
  // colour alone.
  if (state == ButtonState::Pressed) image->SetColor(colorPressed);
  if (state == ButtonState::Active) image->SetColor(colorActive);
}

InputManager::InputManager() = default;
InputManager::~InputManager() = default;

// Looks the player up only while the weak reference is empty, and remembers its `chaId`. If the
// object later carries another id, the result is null, so input does not steer a different life of
// the same object.
ChaState* InputManager::MainPlayer() {
  if (!_mainPlayer) {
    ShootGameManager* level = ShootGameManager::TryInstance();
    if (ChaState* player = level ? level->GetMainPlayer() : nullptr) {
      _mainPlayer = player;
      _mainPlayerChaId = player->chaId;
    }
  }
  ChaState* player = _mainPlayer.Get();
  return player && player->chaId == _mainPlayerChaId ? player : nullptr;
}

void InputManager::DoStart() {
  UniversalButton* attack = attackButtons.Get();
  if (!attack) return;
  // A button ignores presses until it is active.
  attack->SetActiveState(true);
  attack->onPointerDown.Add(
      UniversalButton::IntEvent::Target(this, &InputManager::OnActivateAttack));
  attack->onPointerUp.Add(UniversalButton::IntEvent::Target(this, &InputManager::OnCancelAttack));
}

void InputManager::DoUpdate(float dt) {
  UniversalButton* stick = inputMove.Get();
  if (!stick || !attackButtons) return;
  if (stick->isFingerDown) {
    cachedInput = stick->directionXZ;
  } else if (lerpStopping) {
    // Removes a share of the remaining input each frame: a `moveSpeed` of 10 and a `dt` of 0.02
    // remove 20%. The clamp keeps a long frame from overshooting into the opposite direction.
    cachedInput = velk::Vector3::Lerp(cachedInput, velk::Vector3::Zero(),
                                      std::clamp(moveSpeed * dt, 0.0f, 1.0f));
  } else {
    cachedInput = velk::Vector3::Zero();
  }
  if (cachedInput != velk::Vector3::Zero()) {
    // Only the direction of the stick counts, not how far it is pushed: (0.3, 0, 0.4) becomes
    // (0.6, 0, 0.8).
    velk::Vector3 move = cachedInput.SqrMagnitude() < kZeroInput * kZeroInput
                             ? velk::Vector3::Zero()
                             : cachedInput.Normalized();
    float yaw = ShootCameraManager::Instance()->GetCameraEulerY();
    move = velk::Quaternion::AngleAxis(-yaw, velk::Vector3::Up()) * move;
    ShootAIManager::Instance()->ChangeTemporaryManual();
    ChaState* player = MainPlayer();
    // A confused player walks opposite to the input.
    if (player && player->IsConfusion()) move = move * -1.0f;
    Move(move);
  }
  if (UImage* image = attackImage.Get()) {
    const MapEventTrigger* offered = MapEventManager::Instance()->currActiveEventTrigger.Get();
    const std::string& sprite =
        offered && offered->model ? offered->model->triggerImagePath : kFireImage;
    // Compared first, so the sprite is set only when it changes and not every frame.
    if (image->GetSpriteName() != sprite) image->SetSpriteName(sprite);
  }
}

// Blends the weapon's slowdowns by the angle between movement and facing. With front 10, left 30
// and after 50, moving 45 degrees off the front gives 20, straight sideways 30, and 45 degrees off
// the back 40. Both branches meet at the sideways value, so there is no jump between them. The
// angle has no sign, so `speedDownLeft` serves the right side too.
float InputManager::SpeedDown(velk::Vector3 direction, velk::Vector3 forward, float speedDownFront,
                              float speedDownLeft, float speedDownAfter) {
  velk::Quaternion facing = velk::Quaternion::LookRotation(
      velk::Vector3(forward.x, 0.0f, forward.z).Normalized(), velk::Vector3::Up());
  velk::Vector3 local = velk::Quaternion::Inverse(facing) * direction;
  if (local.z > 0.0f) {
    float theta = velk::Vector3::Angle(local, velk::Vector3::Forward());
    return theta / 90.0f * speedDownLeft + (1.0f - theta / 90.0f) * speedDownFront;
  }
  float theta = velk::Vector3::Angle(local, velk::Vector3::Back());
  return theta / 90.0f * speedDownLeft + (1.0f - theta / 90.0f) * speedDownAfter;
}

void InputManager::Move(velk::Vector3 direction) {
  ChaState* player = MainPlayer();
  if (!player) return;
  float speedDown = 0.0f;
  // The weapon slows the player only while attacking or in the fire pose.
  if (player->IsAttacking() || player->IsFirePose()) {
    WeaponObj* weapon = player->GetCurrWeaponObj(false);
    if (WeaponInfo* info = weapon ? weapon->GetWeaponInfo() : nullptr) {
      speedDown = SpeedDown(direction, player->GetForward(), info->speedDownFront,
                            info->speedDownLeft, info->speedDownAfter);
    }
  }
  PropertyInfo* prop = player->GetProperty();
  float speed = prop ? prop->GetMoveSpeed(speedDown) : 0.0f;
  // A player who may not move does not turn either.
  if (!player->GetControlState().canMove) return;
  player->OrderMoveBy(direction * std::max(speed, 0.0f));
  // Yaw in degrees from the forward axis: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
  player->OrderRotateTo(std::atan2(direction.x, direction.z) * velk::Mathf::Rad2Deg);
}

void InputManager::OnActivateAttack(int32_t index) {
  ShootAIManager::Instance()->ChangeTemporaryManual();
  MapEventManager* events = MapEventManager::Instance();
  // Holds its own reference, because running the event may replace the active trigger while its
  // model is still needed for the sound.
  if (velk::Ref<MapEventTrigger> offered = events->currActiveEventTrigger) {
    events->RunActiveMapEvent();
    if (offered->model && !offered->model->clickAudioPath.empty()) {
      if (ShootAudioManager* audio = ShootAudioManager::TryInstance()) {
        audio->PlaySound(offered->model->clickAudioPath, nullptr, true);
      }
    }
    // The press was spent on the map event, so the hold flag stays unset.
    return;
  }
  IsAttackBtnHold = true;
}

// Bound to pointer up, so it also runs after a press that went to a map event.
void InputManager::OnCancelAttack(int32_t index) {
  IsAttackBtnHold = false;
  if (ChaState* player = MainPlayer()) player->CancelAttack(false);
}

void InputManager::OnActivateLightSaberAttack(int32_t index) {
  IsLightSaberAttackBtnHold = true;
  ShootAIManager::Instance()->ChangeTemporaryManual();
  if (ChaState* player = MainPlayer()) player->SwitchLightsaber(true, true, true);
  // Reported even when there is no main player to draw the weapon.
  MapEventFuns::ClickShootMelee();
}

void InputManager::OnCancelLightSaberAttack(int32_t index) {
  IsLightSaberAttackBtnHold = false;
  ShootAIManager::Instance()->ChangeTemporaryManual();
  if (ChaState* player = MainPlayer()) player->SwitchLightsaber(false, false, false);
}

}  // namespace Velk::ShootingGame
