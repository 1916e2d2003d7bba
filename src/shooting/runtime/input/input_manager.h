// The shooting game's touch controls: a button that can be pressed, dragged to aim and released
// over a cancel zone (`UniversalButton`), its analog-stick form (`AnalogStick`), the cancel zone
// (`SkillCanceller`), and `InputManager`, the per-level manager that turns the controls into the
// main player's orders once a frame. The screen that holds the controls is built by the scripts,
// which link them through the public fields. Main thread; touch events and the level's frame step.
#pragma once

#include <cstdint>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"

namespace velk {
class Image;
class RectTransform;
class TextLabel;
class Tween;
}  // namespace velk

namespace Velk::UI {
class SafeArea;
class UImage;
}  // namespace Velk::UI

namespace Velk::ShootingGame {

class ChaState;
class SkillCanceller;

enum class VELK_REFLECT ButtonState : int32_t { Active = 0, Inactive = 1, Pressed = 2 };

class VELK_REFLECT UniversalButton : public velk::Component,
                                     public velk::PointerDownHandler,
                                     public velk::PointerUpHandler,
                                     public velk::BeginDragHandler,
                                     public velk::DragHandler,
                                     public velk::EndDragHandler {
 public:
  using IntEvent = velk::MulticastDelegate<void(int32_t)>;

  UniversalButton();
  ~UniversalButton() override;

  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;
  /// The touch operations by screen position and pointer id (the scripts and tests drive them).
  virtual void PointerDown(velk::Vector2 position, int32_t pointerId);
  virtual void BeginDrag(velk::Vector2 position, int32_t pointerId);
  virtual void Drag(velk::Vector2 position, int32_t pointerId);
  virtual void PointerUp(velk::Vector2 position, int32_t pointerId);
  virtual void EndDrag(velk::Vector2 position, int32_t pointerId);

  virtual void UpdateAiming(velk::Vector2 position);
  virtual void UpdateDirection();
  virtual void SetActiveState(bool active);
  virtual void UpdateButtonState();
  virtual void UpdateColor();
  virtual void SetText(const std::string& value);
  virtual void UpdateBound();
  VELK_PROPERTY float GetHorizontal() const { return direction.x; }
  VELK_PROPERTY float GetVertical() const { return direction.y; }

  VELK_FIELD bool isAimable = false;
  VELK_FIELD velk::Weak<velk::RectTransform> btn;
  VELK_FIELD velk::Weak<velk::RectTransform> aimer;
  VELK_FIELD velk::Weak<velk::RectTransform> pointer;
  VELK_FIELD velk::Weak<velk::RectTransform> skillCanceller;
  VELK_FIELD velk::Weak<Velk::UI::UImage> TargetGraphic;
  VELK_FIELD velk::Weak<SkillCanceller> cachedSkillCanceller;
  VELK_FIELD bool hasText = false;
  VELK_FIELD velk::Weak<velk::TextLabel> text;
  VELK_FIELD velk::Weak<velk::Image> img;
  VELK_FIELD ButtonState state = ButtonState::Active;
  VELK_FIELD bool isActive = true;
  VELK_FIELD float btnRadius = 0.0f;
  VELK_FIELD float aimerRadius = 0.0f;
  VELK_FIELD bool isManualAimOverride = false;
  VELK_FIELD bool isFingerDown = false;
  VELK_FIELD bool isPointerUpOutOfBound = false;
  VELK_FIELD velk::Vector3 initialFingerPosition;
  VELK_FIELD int32_t fingerId = -99;
  VELK_FIELD velk::Vector3 fingerPosition;
  VELK_FIELD velk::Vector3 direction;
  VELK_FIELD velk::Vector3 directionXZ;
  VELK_FIELD velk::Vector3 rawDir;
  VELK_FIELD float cancellerRadius = 0.0f;
  VELK_FIELD velk::Vector3 refScale = velk::Vector3::One();
  VELK_FIELD velk::Vector3 onPressedScale = velk::Vector3::One();
  VELK_FIELD velk::Color colorActive = velk::Color::White();
  VELK_FIELD velk::Color colorInactive = velk::Color::White();
  VELK_FIELD velk::Color colorPressed = velk::Color::White();
  VELK_FIELD int32_t btnIndex = 0;
  IntEvent onPointerDown;
  IntEvent onBeginDrag;
  IntEvent onDrag;
  IntEvent onPointerUp;
  IntEvent onEndDrag;
  IntEvent onActivateSkill;
  IntEvent onCancelSkill;
  VELK_FIELD bool canActivateSkill = false;

 protected:
  void OnCreate() override;
  /// A destroyed button fires no more: its listeners go with it, so that the script functions
  /// they hold (and whatever those keep) are not kept by a handle that still names the button.
  void OnDestroy() override;
  /// The button's own creation steps.
  virtual void Create();
  void UpdateSkillCancellerState();
  /// The scale tween of the pressed graphic.
  void TweenGraphicScale(float scale);
  static velk::Vector3 AimerCentre(const velk::RectTransform* aimer);

  /// The running scale tween of `TargetGraphic`.
  velk::Weak<velk::Tween> _scaleDownTween;
};

class VELK_REFLECT AnalogStick : public UniversalButton {
 public:
  AnalogStick();
  ~AnalogStick() override;

  void PointerDown(velk::Vector2 position, int32_t pointerId) override;
  void PointerUp(velk::Vector2 position, int32_t pointerId) override;
  void UpdateAiming(velk::Vector2 position) override;

  VELK_FIELD velk::Weak<Velk::UI::SafeArea> safeArea;
  VELK_FIELD velk::Weak<velk::RectTransform> dpadInner;
  VELK_FIELD velk::Weak<velk::RectTransform> dpadOuter;
  VELK_FIELD velk::Weak<velk::RectTransform> directionalPointer;
  VELK_FIELD velk::Weak<velk::RectTransform> dpadCosmetic;
  VELK_FIELD float innerRadius = 0.0f;
  VELK_FIELD float pointerRadius = 0.0f;

 protected:
  void Create() override;
  void Update() override;

 private:
  void ReadRadii();
};

class VELK_REFLECT SkillCanceller : public velk::Component {
 public:
  SkillCanceller();
  ~SkillCanceller() override;

  VELK_FIELD std::vector<velk::Weak<UniversalButton>> associateBtns;
  VELK_FIELD bool isAnyFingerDown = false;
  VELK_FIELD std::vector<velk::Weak<velk::Image>> imgs;
  VELK_FIELD std::vector<velk::Weak<velk::TextLabel>> texts;
  VELK_FIELD velk::Color colorActive = velk::Color::White();
  VELK_FIELD velk::Color colorPressed = velk::Color::White();
  VELK_FIELD ButtonState state = ButtonState::Active;
  VELK_FIELD velk::Weak<velk::Image> img;

 protected:
  void Start() override;
  void Update() override;
};

class VELK_REFLECT InputManager : public MonoSingleton<InputManager> {
 public:
  /// The attack button's picture while no map event is offered.
  static constexpr const char* kFireImage = "STG_BT_fire";

  InputManager();
  ~InputManager() override;

  /// Links the attack button, once the screen exists.
  void DoStart();
  void DoUpdate(float dt);
  /// Moves the main player along a ground direction of length 1.
  void Move(velk::Vector3 direction);
  void OnActivateAttack(int32_t index);
  void OnCancelAttack(int32_t index);
  void OnActivateLightSaberAttack(int32_t index);
  void OnCancelLightSaberAttack(int32_t index);
  /// The slow-down of firing while moving along `direction` (world axes) for a player facing
  /// `forward`, given the weapon's three values.
  VELK_NATIVE static float SpeedDown(velk::Vector3 direction, velk::Vector3 forward,
                                     float speedDownFront, float speedDownLeft,
                                     float speedDownAfter);

  VELK_FIELD velk::Weak<UniversalButton> inputMove;
  VELK_FIELD velk::Weak<SkillCanceller> skillCanceller;
  VELK_FIELD velk::Weak<UniversalButton> attackButtons;
  VELK_FIELD velk::Weak<UniversalButton> lightSaberAttackButton;
  VELK_FIELD velk::Weak<Velk::UI::UImage> attackImage;
  VELK_FIELD bool lerpStopping = false;
  VELK_FIELD float moveSpeed = 10.0f;
  VELK_FIELD velk::Vector3 cachedInput;
  VELK_FIELD bool IsAttackBtnHold = false;
  VELK_FIELD bool IsLightSaberAttackBtnHold = false;

 private:
  ChaState* MainPlayer();

  /// The level's main player, fetched once; the level owns it.
  velk::Weak<ChaState> _mainPlayer;
  int32_t _mainPlayerChaId = 0;
};

}  // namespace Velk::ShootingGame
