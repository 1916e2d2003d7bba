// The head portrait of a fighting army or monster on the world HUD. While a fight lasts the head
// slides out from its rest place along the screen direction from the main enemy to the owner, a
// line joins the portrait's origin and the head, a skill icon takes one of three places by side,
// and short animation sets (attack, lock-on, being hit, effects on the army) play on it. Portraits
// that would overlap step aside for the ones that registered before them. The component of the
// portrait's object; its running entries come from the head animation module's pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/hud/hud_portrait.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Animator;
class RectTransform;
class Transform;
}  // namespace velk

class RoleHeadAnimItem;

/// What an entry of an animation set does.
enum class VELK_REFLECT RoleHeadType : int32_t {
  /// Plays a state of the portrait's animator.
  PlayAnim = 0,
  /// Shows an effect model on the portrait.
  ShowEffect = 1,
  /// Shows an effect on the army on the map.
  ShowArmEffect = 2,
};

/// One entry of an animation set.
struct VELK_REFLECT AnimItem {
  /// Seconds before the entry fires.
  float dealyTime = 0.0f;
  /// Seconds an effect stays.
  float showTime = 0.0f;
  /// A `RoleHeadType`.
  int32_t animType = 0;
  /// An animator state for type 0; an effect model under "models/prefabs/" otherwise.
  std::string path;
};

/// An animation set.
struct VELK_REFLECT HeadAnim {
  std::vector<AnimItem> list;
};

class VELK_REFLECT RoleHeadAnim : public velk::Component, public IHudPortrait {
 public:
  /// The share of the remaining distance the head covers per frame, for every portrait.
  VELK_NATIVE static constexpr float kDefaultLerp = 0.07f;

  void Init();
  void ShowArmEffect(const std::string& path, float time);
  /// Plays the attack sets 0 to `skillNum` - 1 at once.
  void PlayAttack(int32_t skillNum);
  void PlayLock();
  void PlayRceiveAttack();
  /// Plays the army effect sets 0 to `skillNum` - 1, for an army owner only.
  void PlayArmEffect(int32_t skillNum);
  void AddEffect(const std::vector<AnimItem>& itemList);
  /// Gives every running entry back to the pool.
  void ReceiveAnim();
  void ToUserInitPos();
  void ToMonsterInitPos();
  void ToFight(int64_t myId, bool isTween, bool isArm);
  void FightEnd();
  /// Whether a head moved to `pos` would clash with this one for a portrait of `moveLevel`.
  bool IsCheckToMove(velk::Vector3 pos, int32_t moveLevel) const override;
  velk::Vector3 GetHeadPos() const;
  int32_t GetAvoidLevel() const override { return avoidLevel; }
  void Receive();
  void SetIsTapArmy(bool istap);
  void OnDestroyObj();

  VELK_NATIVE void PlayAnim(const std::string& path);
  VELK_NATIVE void SetHeadTransPos(velk::Vector3 pos);
  VELK_NATIVE void GetEndDir();
  VELK_NATIVE void ChangeSkillIconPos();
  VELK_NATIVE void RushLineSize();
  VELK_NATIVE void CheckMovePos(velk::Vector2 normal);
  VELK_NATIVE void DirToWorldPostion(velk::Vector2 normal);
  /// The register's order number, given once by the HUD.
  VELK_NATIVE int32_t& AvoidLevelSlot() { return avoidLevel; }
  VELK_NATIVE const std::vector<velk::Ref<RoleHeadAnimItem>>& RunningEntries() const {
    return animList;
  }
  VELK_NATIVE int32_t MoveAngle() const { return moveAngle; }
  VELK_NATIVE bool IsFighting() const { return isFight; }
  VELK_NATIVE bool IsMovingBack() const { return isMoveBack; }

  VELK_FIELD int32_t attackPlayStar = 0;
  VELK_FIELD std::vector<HeadAnim> attackPlayAnimList;
  VELK_FIELD int32_t lockPlayStar = 0;
  VELK_FIELD HeadAnim lockPlayAnim;
  VELK_FIELD int32_t receiveAttackPlayStar = 0;
  VELK_FIELD HeadAnim receiveAttackPlayAnim;
  VELK_FIELD int32_t attackArmPlayStar = 0;
  VELK_FIELD std::vector<HeadAnim> attackArmPlayStarAnimList;
  VELK_FIELD velk::Weak<velk::Transform> effectParent;
  /// Distance of the head from the portrait's origin in a fight, in canvas units.
  VELK_FIELD int32_t fightLength = 230;
  VELK_FIELD velk::Weak<velk::RectTransform> lineTrans;
  VELK_FIELD velk::Weak<velk::Transform> headTrans;
  VELK_FIELD velk::Weak<velk::Transform> headTransFollow1;
  VELK_FIELD velk::Weak<velk::RectTransform> skillTrans;
  /// The skill icon's anchored positions: right side, left side, left side on a tapped army.
  VELK_FIELD std::vector<velk::Vector3> skillTransPos;

  /// Shared by every portrait.
  inline static float lerpData = kDefaultLerp;
  /// The head's rest place, taken by the last `Init` of any portrait.
  inline static velk::Vector3 initPos;

 protected:
  void Update() override;

 private:
  void PlaySets(const std::vector<HeadAnim>& sets, int32_t skillNum);
  void MoveHead();
  void PlaceLine(velk::Vector3 headLocal, bool turn);
  velk::Vector3 HeadParentLocal() const;
  static velk::Vector2 Turned(velk::Vector2 direction, float degrees);

  velk::Weak<velk::Animator> _animator;
  std::vector<velk::Ref<RoleHeadAnimItem>> animList;
  bool _inited = false;
  int64_t myId = 0;
  bool isArm = false;
  int64_t enemyId = 0;
  bool isFight = false;
  bool isTweenStart = false;
  bool isMoveBack = false;
  int32_t avoidLevel = -1;
  int32_t moveAngle = 0;
  bool isFindOther = false;
  bool isTapArmy = false;
  bool isRight = false;
  velk::Vector2 midVec{1.0f, 1.0f};
  velk::Vector3 midVec1{1.0f, 1.0f, 1.0f};
  int32_t tickCount = 0;
  int32_t tickSpace = 0;
};
