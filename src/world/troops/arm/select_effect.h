// One selection effect of the world map: a loaded model under a root object of its own, shown
// under a map actor or at a place on the ground and parked under the manager's root when hidden.
// Owned by the selection effect manager.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/tween/ease.h"

namespace velk {
class Animation;
class MaterialPropertyBlock;
class SceneObject;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class TweenToScale;

/// Kinds of selection. `Human` is the ring under an own arm, one per selected arm; kinds 3 to 16
/// exclude one another; kinds 9 to 14 play the friend clips; kinds from 15 up have no clips;
/// kinds from 17 up may close themselves after 2 s.
enum class VELK_REFLECT SelectType : int32_t {
  Human = 1,
  OtherStart = 2,
  FrientArm = 3,
  AttackArm = 4,
  UnionArm = 5,
  ArmSelect = 8,
  AttackCastle = 9,
  FriendCastle = 10,
  UnionCastle = 11,
  OtherEnd = 15,
  LongPass = 16,
  TimeClose = 17,
  Attack = 18,
  Enter = 19,
  PressTerrain = 20,
};

class VELK_REFLECT SelectEffect : public velk::Object {
 public:
  SelectEffect(std::string path, SelectType type);
  ~SelectEffect() override;

  VELK_NATIVE static constexpr const char* SHADER_COLOR_NAME = "_TinitColor";

  /// Makes the root and starts loading the model; nothing when the root exists.
  void Load();
  VELK_NATIVE void LoadVBack(velk::Object* loaded);
  void Show(float scale);
  using FinishCallback = velk::Delegate<void()>;

  /// Sets up the scale tween of the model, then shows at `end`.
  void Show(float start, float end, float duration, FinishCallback finishCb, velk::Ease ease,
            velk::LoopType loopType, int32_t loopCount);
  /// Plays the scale tween of the model from `start` to `end`; nothing without one.
  void PlayTweenScale(float start, float end, float duration, FinishCallback finishCb,
                      velk::Ease ease, velk::LoopType loopType, int32_t loopCount);
  /// Shows, hides and gives the kind up 2 s from now (replacing a pending close).
  void ShowAutoClose();
  void SetParent(velk::Transform* parent);
  void SetPos(velk::Vector3 pos);
  void SetTargetId(int64_t uid) { targetId = uid; }
  /// Plays the end clip and parks the effect when it ends; at once without clips.
  void Hide();
  void SetUIHide();
  void CloseTime();
  void Destroy();
  void Tick() {}
  bool IsShowing(velk::Transform* parent) const;
  void SetCircleColor();

  VELK_NATIVE velk::SceneObject* Root() const;
  VELK_NATIVE const std::string& Path() const { return path; }
  SelectType GetSelectType() const { return type; }
  float GetScaleMax() const { return scaleMax; }
  int64_t GetTargetId() const { return targetId; }
  int32_t GetCloseTimeID() const { return closeTimeID; }

 private:
  void KillCloseTween();

  velk::Ref<Velk::Res::AssetReference> assetRef;
  velk::Weak<velk::SceneObject> root;
  /// The model's own scale tween, when it has one.
  velk::Weak<TweenToScale> tween;
  velk::Weak<velk::Animation> animation;
  std::string path;
  velk::Weak<velk::Tween> closeTween;
  SelectType type;
  float scaleMax = 1.0f;
  int64_t targetId = 0;
  bool isArmShow = false;
  int32_t closeTimeID = -1;
  velk::Ref<velk::MaterialPropertyBlock> materialPropertyBlock;
};
