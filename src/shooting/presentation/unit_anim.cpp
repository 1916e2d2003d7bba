/*
 * Turns the unit's requests into animator parameter writes, one baked clip and one pre-animation
 * action. Setters write to the animator when there is one; those that also concern the other
 * back-ends record an on/off flag in `bakeAnimState` or `ActionMgrState`, and a changed flag makes
 * the matching play method choose again from all flags. `StepBakeRole` then ages the baked clip,
 * ends births and turns deaths into held poses. The baked path stays idle until `Init` or
 * `SetBakeRole` has supplied a role, and its timing relies on the clip lengths.
 */
#include "shooting/presentation/unit_anim.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/base/clock.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "shooting/skills/shoot_pre_ani_action_mgr.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"

namespace Velk::ShootingGame {

namespace {

// Animator speed writes are skipped for differences up to this size.
constexpr float kSpeedEpsilon = 0.0001f;

/// The animator parameters, hashed once and shared by every unit.
struct AnimatorIds {
  int vertical = velk::Animator::StringToHash("Vertical");
  int horizontal = velk::Animator::StringToHash("Horizontal");
  int move = velk::Animator::StringToHash("Move");
  int isDead = velk::Animator::StringToHash("IsDead");
  int fire = velk::Animator::StringToHash("Fire");
  int firePose = velk::Animator::StringToHash("FirePose");
  int fillingBullets = velk::Animator::StringToHash("FillingBullets");
  int born = velk::Animator::StringToHash("Born");
  int skill = velk::Animator::StringToHash("Skill");
  int moveAniSpeed = velk::Animator::StringToHash("MoveAniSpeed");
  int fireSpeed = velk::Animator::StringToHash("FireSpeed");
  int melee = velk::Animator::StringToHash("Melee");
  int meleeRecover = velk::Animator::StringToHash("MeleeRecover");
  int charge = velk::Animator::StringToHash("Charge");
};

// A function-local static, so the hashing happens at the first use and not during program start.
const AnimatorIds& Ids() {
  static const AnimatorIds ids;
  return ids;
}

}  // namespace

UnitAnim::UnitAnim() = default;

UnitAnim::~UnitAnim() = default;

velk::Animator* UnitAnim::GetAnimator() const { return animator.Get(); }

// Null both for a unit that is not baked and for one whose weak reference no longer resolves, so
// callers need only this one check.
BakeRoleController* UnitAnim::Role() const {
  return bBakeRole ? bakeRoleController.Get() : nullptr;
}

// The held poses count as well, so a body that has finished falling is still treated as dead by
// `SetSkill` and `Pause`.
bool UnitAnim::IsDeathClip(AnimType type) {
  return type == AnimType::Death || type == AnimType::DeathA || type == AnimType::DeathPose ||
         type == AnimType::DeathAPose;
}

void UnitAnim::Init() {
  velk::SceneObject* root = GetSceneObject();
  if (!actionMgr) actionMgr = root->GetComponentInChildren<ShootPreAniActionMgr>();
  if (!animator) {
    animator = root->GetComponentInChildren<velk::Animator>();
    if (velk::Animator* found = animator.Get())
      defaultAnimatorController =
          velk::Ref<velk::AnimatorController>(found->GetRuntimeAnimatorController());
  }
  // A role set beforehand keeps its own clip lengths, since the reading below is skipped.
  if (bakeRoleController) return;
  auto* role = root->GetComponentInChildren<BakeRoleController>();
  auto* baker = root->GetComponentInChildren<SpriteBakerAnimController>();
  // Both components are needed: the role plays the clips and the baker knows how long they last.
  if (!role || !baker) return;
  SetBakeRole(role, baker);
  role->Init(0, 0);
  SetBakeClipLengths(baker->GetPlayTime(AnimType::Attack), baker->GetPlayTime(AnimType::Death),
                     baker->GetPlayTime(AnimType::DeathA), baker->GetPlayTime(AnimType::Born),
                     baker->GetPlayTime(AnimType::BornA));
}

void UnitAnim::SetBakeRole(BakeRoleController* role, SpriteBakerAnimController* baker) {
  bakeRoleController = role;
  bakerAnimController = baker;
  bBakeRole = role && baker;
}

void UnitAnim::SetBakeClipLengths(float attack, float death, float deathA, float born,
                                  float bornA) {
  attackAnimTime = attack;
  deathAnimTime = death;
  deathAAnimTime = deathA;
  bornAnimTime = born;
  bornAAnimTime = bornA;
}

// The value is stored even without an animator, because a baked role takes its `Run` speed from it
// in `PlayBake` and `Resume`.
void UnitAnim::SetMoveAnimSpeed(float speed) {
  if (velk::Animator* skeletal = GetAnimator();
      skeletal && std::abs(speed - moveAnimSpeed) > kSpeedEpsilon)
    skeletal->SetFloat(Ids().moveAniSpeed, speed);
  moveAnimSpeed = speed;
}

void UnitAnim::SetFireAnimSpeed(float speed) {
  velk::Animator* skeletal = GetAnimator();
  if (!skeletal || std::abs(speed - fireAnimSpeed) <= kSpeedEpsilon) return;
  fireAnimSpeed = speed;
  skeletal->SetFloat(Ids().fireSpeed, speed);
}

void UnitAnim::SetDefaultAnimatorController() {
  SetRuntimeAnimatorController(defaultAnimatorController.Get());
  velk::Animator* skeletal = GetAnimator();
  if (!skeletal) return;
  // Written directly, since the setters would compare with the cached speeds, find no difference
  // and leave the new controller without them.
  skeletal->SetFloat(Ids().moveAniSpeed, moveAnimSpeed);
  skeletal->SetFloat(Ids().fireSpeed, fireAnimSpeed);
}

void UnitAnim::SetRuntimeAnimatorController(velk::AnimatorController* controller) {
  velk::Animator* skeletal = GetAnimator();
  if (!skeletal) return;
  skeletal->SetRuntimeAnimatorController(controller);
  SetFire(false);
  SetFirePose(false);
  // Passes the cached value back in: this setter writes without comparing, so the new controller
  // receives the reload state the unit was in.
  SetFillingBullets(animatorBoolFillingBullet);
}

void UnitAnim::SetFire(bool fire) {
  if (velk::Animator* skeletal = GetAnimator(); skeletal && fire != animatorBoolFire) {
    skeletal->SetBool(Ids().fire, fire);
    animatorBoolFire = fire;
  }
  // Outside the animator's check on purpose of the other back-ends: a unit without an animator
  // still needs these, and each switch filters repeated values itself.
  SwitchBake(AnimType::Attack, fire);
  SwitchAction(ShootPreAniType::SkillA, fire);
}

void UnitAnim::SetFirePose(bool firePose) {
  velk::Animator* skeletal = GetAnimator();
  if (!skeletal || firePose == animatorBoolFirePose) return;
  skeletal->SetBool(Ids().firePose, firePose);
  animatorBoolFirePose = firePose;
}

void UnitAnim::SetFillingBullets(bool fillingBullets) {
  velk::Animator* skeletal = GetAnimator();
  if (!skeletal) return;
  skeletal->SetBool(Ids().fillingBullets, fillingBullets);
  animatorBoolFillingBullet = fillingBullets;
}

void UnitAnim::SetAnimatorBool(const std::string& animName, bool b) {
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetBool(animName, b);
}

void UnitAnim::SetAnimatorTrigger(const std::string& animName) {
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetTrigger(animName);
}

void UnitAnim::SetBakeAnimBool(int32_t animName, bool b) { SwitchBake(AnimType(animName), b); }

void UnitAnim::SetIsDead(bool dead, bool burning) {
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetBool(Ids().isDead, dead);
  if (Role()) {
    // The burning death is used only when its clip has a length; otherwise the plain death stands
    // in for it.
    const bool hasBurningDeath = deathAAnimTime > 0.0f;
    SwitchBake(burning && hasBurningDeath ? AnimType::DeathA : AnimType::Death, dead);
  }
  SwitchAction(ShootPreAniType::death, dead);
}

void UnitAnim::SetBorn() {
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetTrigger(Ids().born);
  if (!Role()) return;
  // `BornA` is drawn at random, and only when its clip has a length. Nobody has to switch a birth
  // off: `StepBakeRole` does so when the clip's time is up.
  const bool burningBirth = bornAAnimTime > 0.0f && velk::Random::Range(0, 2) == 1;
  SwitchBake(burningBirth ? AnimType::BornA : AnimType::Born, true);
}

void UnitAnim::SetSkill(int32_t skillIdx) {
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetInteger(Ids().skill, skillIdx);
  if (!Role() || IsDeathClip(currBakeAnimType)) return;
  // A skill number that names a death clip (3 is `Death`) would lay a living role down for good,
  // since the end of the skill cannot leave a death clip: such a skill keeps the current clip.
  if (IsDeathClip(AnimType(skillIdx))) return;
  // Leaves the skill as the only flag on, so an earlier birth, attack or run cannot outrank it.
  // The emptied map also makes `SwitchBake` see a change even if this skill was the last one set.
  bakeAnimState.Clear();
  SwitchBake(AnimType(skillIdx), true);
}

void UnitAnim::SetMultistageIndex(int32_t index, bool meleeRecover) {
  velk::Animator* skeletal = GetAnimator();
  if (!skeletal) return;
  // Recovery and a melee stage exclude each other: while recovering, the stage is written as 0
  // whatever `index` says.
  skeletal->SetInteger(Ids().melee, meleeRecover ? 0 : index);
  skeletal->SetBool(Ids().meleeRecover, meleeRecover);
}

void UnitAnim::SetCharge(bool charge) {
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetBool(Ids().charge, charge);
}

void UnitAnim::SetMoveDirection(bool move, float vertical, float horizontal) {
  if (velk::Animator* skeletal = GetAnimator()) {
    skeletal->SetFloat(Ids().move, move ? 1.0f : -1.0f);
    skeletal->SetFloat(Ids().vertical, vertical);
    skeletal->SetFloat(Ids().horizontal, horizontal);
  }
  SwitchBake(AnimType::Run, move);
}

void UnitAnim::SetAnimator(velk::Animator* value) { animator = value; }

// False for a unit without a baked role, whatever its animator is playing.
bool UnitAnim::CheckAttackAnimNotEnd() const {
  return Role() && currBakeAnimType == AnimType::Attack && currBakeAnimTime < attackAnimTime;
}

void UnitAnim::Pause() {
  if (BakeRoleController* role = Role(); role && !IsDeathClip(currBakeAnimType))
    role->SetSoldierSpeed(0.0f);
  // A dying model finishes its death.
  if (velk::Animator* skeletal = GetAnimator(); skeletal && !skeletal->GetBool(Ids().isDead))
    skeletal->SetSpeed(0.0f);
}

void UnitAnim::Resume() {
  // Has to repeat the choice made in `PlayBake`: `Run` goes at the move speed, other clips at 1.
  if (BakeRoleController* role = Role())
    role->SetSoldierSpeed(currBakeAnimType == AnimType::Run ? moveAnimSpeed : 1.0f);
  if (velk::Animator* skeletal = GetAnimator()) skeletal->SetSpeed(1.0f);
}

void UnitAnim::Reset() {
  SetFire(false);
  SetFirePose(false);
  SetSkill(0);
  SetMoveDirection(false, 0.0f, 0.0f);
  SetMultistageIndex(0, false);
  // `SetSkill(0)` above does nothing in a death clip, so this is what gets a dead role up again.
  // `PlayBake` is called directly because `PlayBakeAnim` would weigh flags and the current clip
  // first.
  if (Role()) {
    bakeAnimState.Clear();
    PlayBake(AnimType::Idle);
  }
  currBakeAnimTime = 0.0f;
  // An action manager showing death keeps its state. Otherwise only the bookkeeping returns to
  // idle here, with no call to the manager.
  if (currActionMgrAnimType != ShootPreAniType::death && actionMgr) {
    currActionMgrAnimType = ShootPreAniType::idle;
    ActionMgrState.Clear();
  }
}

void UnitAnim::SetSelectEffect(bool select) {
  if (BakeRoleController* role = Role()) role->SetSelectEffect(select);
}

void UnitAnim::SetBulletTimeEffect(bool select) {
  if (BakeRoleController* role = Role()) role->SetBulletTimeEffect(select);
}

// The fade goes from 1 to 0. Without a baked role nothing happens, and `action` is not run either.
void UnitAnim::ToSetToTransparent(float duration, Action action) {
  if (BakeRoleController* role = Role()) role->ToSetToTransparent(1.0f, 0.0f, duration, action, {});
}

void UnitAnim::SwitchBake(AnimType type, bool on) {
  if (!Role()) return;
  bool* state = bakeAnimState.Find(type);
  // A missing key starts as the opposite of the request, so the first request always counts as a
  // change. For example, a first `Run` off is stored as on, differs, becomes off, and
  // `PlayBakeAnim` then starts `Idle` if no other flag is on.
  if (!state) state = &bakeAnimState.Set(type, !on);
  if (*state == on) return;
  *state = on;
  PlayBakeAnim();
}

void UnitAnim::PlayBakeAnim() {
  AnimType choice = AnimType::None;
  // These win over all other clips, in this order: a unit that dies while being born shows its
  // death, and a run or attack switched on during a birth waits for its end.
  for (AnimType first : {AnimType::Death, AnimType::DeathA, AnimType::Born, AnimType::BornA}) {
    if (const bool* on = bakeAnimState.Find(first); on && *on) {
      choice = first;
      break;
    }
  }
  if (choice == AnimType::None) {
    // Among clips on together, the one whose key entered the map last wins.
    for (const auto& entry : bakeAnimState)
      if (entry.value) choice = entry.key;
  }
  if (choice == AnimType::None) choice = AnimType::Idle;
  // A clip already playing is not restarted by a change of some other flag.
  if (choice == currBakeAnimType) return;
  // When a death clip has turned into its pose, the death flag is still on, so the choice is
  // `Death` again while the current clip is `DeathPose`. Without the two checks below, switching
  // fire off on a dead body would make it fall a second time.
  const auto isOn = [this](AnimType type) {
    const bool* on = bakeAnimState.Find(type);
    return on && *on;
  };
  // The dead body holds its pose.
  if (currBakeAnimType == AnimType::DeathPose && isOn(AnimType::Death)) return;
  if (currBakeAnimType == AnimType::DeathAPose && isOn(AnimType::DeathA)) return;
  PlayBake(choice);
}

// Starts the clip unconditionally and restarts its time, which the end-of-clip tests in
// `StepBakeRole` and `CheckAttackAnimNotEnd` measure from here.
void UnitAnim::PlayBake(AnimType type) {
  BakeRoleController* role = Role();
  if (!role) return;
  role->SetSoldierSpeed(type == AnimType::Run ? moveAnimSpeed : 1.0f);
  role->PlayAnim(type, 0, AnimLayer::Layer0, true);
  currBakeAnimType = type;
  currBakeAnimTime = 0.0f;
}

// Works like `SwitchBake`, with the first request for an action counting as a change.
void UnitAnim::SwitchAction(ShootPreAniType index, bool on) {
  if (!actionMgr) return;
  bool* state = ActionMgrState.Find(index);
  if (!state) state = &ActionMgrState.Set(index, !on);
  if (*state == on) return;
  *state = on;
  PlayActionMgrAnim();
}

void UnitAnim::PlayActionMgrAnim() {
  ShootPreAniType choice = ShootPreAniType::idle;
  // Death outranks everything; otherwise the last entry that is on wins, and with none on the
  // choice stays idle.
  if (const bool* dead = ActionMgrState.Find(ShootPreAniType::death); dead && *dead) {
    choice = ShootPreAniType::death;
  } else {
    for (const auto& entry : ActionMgrState)
      if (entry.value) choice = entry.key;
  }
  // Unlike the baked path, this plays the choice again even when it equals the current action.
  if (ShootPreAniActionMgr* manager = actionMgr.Get())
    manager->PlaySkillIndex(int32_t(choice), nullptr, false);
  currActionMgrAnimType = choice;
}

void UnitAnim::StepBakeRole(float deltaTime) {
  BakeRoleController* role = Role();
  if (!role) return;
  currBakeAnimTime += deltaTime;
  const float time = currBakeAnimTime;
  switch (currBakeAnimType) {
    case AnimType::Death:
      // Acts one frame ahead, before the clip runs out. With a length of 1.0 and steps of 0.25,
      // the third step reaches 0.75 >= 1.0 - 0.25 and the pose takes over. A length of 0 passes on
      // the first step.
      if (time >= deathAnimTime - deltaTime) {
        // Leaves the death flag on, which is what lets `PlayBakeAnim` hold the pose.
        role->PlayAnim(AnimType::DeathPose, 0, AnimLayer::Layer0, true);
        currBakeAnimType = AnimType::DeathPose;
      }
      break;
    case AnimType::DeathA:
      if (time >= deathAAnimTime - deltaTime) {
        role->PlayAnim(AnimType::DeathAPose, 0, AnimLayer::Layer0, true);
        currBakeAnimType = AnimType::DeathAPose;
      }
      break;
    case AnimType::Born:
      // Dropping the flag makes `PlayBakeAnim` choose again, so a unit told to run during its
      // birth starts running now, and one with no other flag on goes to `Idle`.
      if (time >= bornAnimTime - deltaTime) SwitchBake(AnimType::Born, false);
      break;
    case AnimType::BornA:
      if (time >= bornAAnimTime - deltaTime) SwitchBake(AnimType::BornA, false);
      break;
    default:
      break;
  }
}

void UnitAnim::Update() { StepBakeRole(velk::Time::DeltaTime()); }

}  // namespace Velk::ShootingGame
