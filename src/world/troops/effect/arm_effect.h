// The effect objects an arm can carry on the map: the timed common effect, the far-view model,
// the move dust, the enemy mark, lines to a target, the selection animation before a move, effects
// that stay where they were placed, and the ring that turns with the march. Each is a pooled actor
// that loads its asset once, shows and hides it, and tells its manager when it is done
// (`WaitReceive`). Owned by `ArmEffectManager`, by its pool while idle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/inline_list.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

class RArm;

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace velk {
class Animation;
class LineRenderer;
class Renderer;
class Transform;
class Tween;
}  // namespace velk

/// Which kind `ArmEffectManager::ShowArmEffect` makes; any other value makes a common effect.
enum class VELK_REFLECT ArmEffectType : int32_t {
  Common = 0,
  MoveEffect = 1,
  EnmyEffect = 2,
  LineEffect = 3,
  ArmLodObj = 4,
  ArmPreObj = 5,
  NotFollowPos = 6,
  MoveDir = 7,
};

/// One parameter of an arm effect: none, an id (or whole number), a number, or a position.
using ArmEffectParm = std::variant<std::monostate, int64_t, double, velk::Vector3>;

class VELK_REFLECT ArmEffectBase : public Actor {
 public:
  enum class VELK_REFLECT ArmEffectStage : int32_t {
    None = 0,
    ShowTween = 1,
    ShowIng = 2,
    CloseTween = 3,
    WaitReceive = 4,
    CloseIng = 5,
  };

  ArmEffectBase();
  ~ArmEffectBase() override;

  virtual void SetEffectData(int64_t uid, const std::string& path, float scale,
                             std::vector<ArmEffectParm> parms);
  virtual void ReShowEffectData();
  virtual void ResLoadBack() {}
  virtual void ShowArmEffect();
  virtual void CloseEffect();
  virtual void CloseEffectImmediately();
  virtual void Receive();
  void Tick(float deltaTime) override;
  void Destroy() override;

  void SetPos();
  velk::Vector3 GetArmPos() const;
  void SetEffectShow(bool isShow);
  bool IsWaitReceive() const { return currStage == ArmEffectStage::WaitReceive; }
  const std::string& GetPath() const;

  VELK_NATIVE ArmEffectStage Stage() const { return currStage; }
  /// The kind the manager made it as; it keys its pool with the path.
  VELK_NATIVE ArmEffectType Kind() const { return _kind; }
  VELK_NATIVE void Kind(ArmEffectType kind) { _kind = kind; }
  VELK_NATIVE velk::Transform* EffectObject() const;
  VELK_NATIVE bool IsHaveObj() const { return isHaveObj; }
  VELK_NATIVE int64_t ArmId() const { return armId; }
  /// Lets go of the render arm last looked up, so that an idle effect keeps none.
  VELK_NATIVE void ForgetArm() const;

 protected:
  void LoadRes();
  /// The arm the effect follows; a new one is looked up at the next `Arm`.
  void SetArmId(int64_t uid);
  RArm* Arm() const;
  /// A number parameter, or `fallback` when it is absent or of another type.
  float FloatParm(size_t index, float fallback) const;
  int64_t IntParm(size_t index, int64_t fallback) const;
  /// True with `out` set when the parameter is a position.
  bool VectorParm(size_t index, velk::Vector3& out) const;

  velk::Weak<velk::Transform> effectObject;
  bool isHaveObj = false;
  velk::Ref<Velk::Res::AssetReference> assetRef;
  int64_t armId = 0;
  /// Shared with the manager's list and with the other effects of the path.
  std::shared_ptr<const std::string> effectPath;
  float effectScale = 1.0f;
  std::vector<ArmEffectParm> effectParms;
  ArmEffectStage currStage = ArmEffectStage::None;
  velk::Weak<NArtToolkit::NArtGFXPlayer> gfxPlayer;

 private:
  void OnLoaded(velk::Object* asset);

  ArmEffectType _kind = ArmEffectType::Common;
  // The render arm of `armId` as last looked up, and the stamp of the arm manager's live render
  // arms at that moment: the lookup holds until they change or the effect follows another arm.
  mutable velk::Ref<RArm> _armSeen;
  mutable uint64_t _armSeenStamp = 0;
};

/// Follows the arm, turned by a yaw; with a close time it ends by itself.
class VELK_REFLECT ArmCommonEffect : public ArmEffectBase {
 public:
  void SetEffectData(int64_t uid, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms) override;
  void ShowArmEffect() override;
  void Tick(float deltaTime) override;

  VELK_NATIVE float Elapsed() const { return _time; }

 protected:
  float _closeTime = -1.0f;
  float _yaw = 0.0f;
  float _time = 0.0f;
};

/// The arm's far-view model, which replaces its soldiers at far detail levels.
class VELK_REFLECT ArmLodEffect : public ArmCommonEffect {
 public:
  void ShowArmEffect() override;
  void Tick(float deltaTime) override;

 private:
  void ApplyScale(float scale);

  float _appliedScale = -1.0f;
};

/// Dust behind a marching arm, faded in and out.
class VELK_REFLECT ArmMoveEffect : public ArmEffectBase {
 public:
  void SetEffectData(int64_t uid, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms) override;
  void ResLoadBack() override;
  void ShowArmEffect() override;
  void ReShowEffectData() override;
  void CloseEffect() override;
  void Tick(float deltaTime) override;
  void Destroy() override;

  VELK_NATIVE float Alpha() const { return _alpha; }

 private:
  void SetAlpha(float alpha);
  void FadeTo(float end, ArmEffectStage after);
  void StopFade();
  /// The rotation that looks along `back`: a marching arm keeps its heading for many frames.
  velk::Quaternion LookingAlong(velk::Vector3 back);

  float _fadeTime = 0.5f;
  float _alpha = 0.0f;
  // The last heading and its rotation; the zero heading's rotation is the identity.
  velk::Vector3 _lookedAlong;
  velk::Quaternion _look = velk::Quaternion::Identity();
  velk::Weak<velk::Tween> _fade;
  // A dust has one renderer, which lies inside the list.
  velk::InlineList<velk::Weak<velk::Renderer>, 1> _renderers;
};

/// A mark that follows the arm and turns with its target.
class VELK_REFLECT ArmTargetEffect : public ArmEffectBase {
 public:
  void SetEffectData(int64_t uid, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms) override;
  void Tick(float deltaTime) override;

 private:
  int64_t _target = -1;
  bool _targetIsArm = false;
};

/// Lines from the arm to a target, for a time.
class VELK_REFLECT ArmLineEffect : public ArmEffectBase {
 public:
  void SetEffectData(int64_t uid, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms) override;
  void ResLoadBack() override;
  void Tick(float deltaTime) override;

  VELK_NATIVE float CloseTime() const { return _closeTime; }

 private:
  int64_t _target = -1;
  bool _targetIsArm = false;
  float _closeTime = -1.0f;
  float _time = 0.0f;
  velk::Vector3 _mOffset;
  velk::Vector3 _tarOffset;
  std::vector<velk::Weak<velk::LineRenderer>> _lines;
};

/// The selection animation before a move.
class VELK_REFLECT ArmPreEffect : public ArmEffectBase {
 public:
  void ResLoadBack() override;
  void ShowArmEffect() override;
  void ReShowEffectData() override;
  void CloseEffect() override;
  void CloseEffectImmediately() override;
  void Tick(float deltaTime) override;
  void TweenShowBack();

 private:
  /// Waits the played clip's length, then `WaitReceive`.
  void CloseAfter(float seconds);
  /// Plays a clip of the object's clip player, stopping the others; its length, or 0 without a
  /// player or clip.
  float PlayClip(const char* name);

  float _closeIn = -1.0f;
  velk::Weak<velk::Animation> _animation;
};

/// Stays where it was placed, for a lifetime.
class VELK_REFLECT ArmNotFollowEffect : public ArmEffectBase {
 public:
  void SetEffectData(int64_t uid, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms) override;
  void ShowArmEffect() override;
  void ReShowEffectData() override;
  void Tick(float deltaTime) override;

  VELK_NATIVE velk::Vector3 Place() const { return _place; }

 private:
  float _lifeTime = -1.0f;
  float _time = 0.0f;
  velk::Vector3 _place;
};

/// A ring that turns with the march, coloured by kind.
class VELK_REFLECT ArmFollowDirEffect : public ArmEffectBase {
 public:
  void SetEffectData(int64_t uid, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms) override;
  void ResLoadBack() override;
  void ShowArmEffect() override;
  void Tick(float deltaTime) override;

  /// The fight colour index of a colour type.
  static int32_t ColourIndex(int32_t type);

 private:
  void Follow();

  int32_t _colourType = 0;
};
