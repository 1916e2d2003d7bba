/*
 * Steps the unit presentation components frame by frame and checks the animation state, position,
 * angle or time scale that results. The fixture installs a manual clock and a fixed step, and
 * gives a test one scene object to which the component under test is added. Animation is checked
 * along three paths behind the same UnitAnim calls: a baked role, an Animator with a controller,
 * and an action manager. Movement, turning, bind points, corpse removal and legacy animation have
 * a test apiece. Time settings are global, so what a test changes has to be put back before the
 * next one runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/base/clock.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/un_time_scale.h"
#include "shooting/presentation/unit_anim.h"
#include "shooting/presentation/unit_bind_manager.h"
#include "shooting/presentation/unit_move.h"
#include "shooting/presentation/unit_remover.h"
#include "shooting/presentation/unit_rotate.h"
#include "shooting/skills/shoot_pre_ani_action_mgr.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"

namespace {

using velk::Vector3;
using Velk::ShootingGame::AnimUnTimeScale;
using Velk::ShootingGame::UnitAnim;
using Velk::ShootingGame::UnitBindManager;
using Velk::ShootingGame::UnitBindPoint;
using Velk::ShootingGame::UnitMove;
using Velk::ShootingGame::UnitRemover;
using Velk::ShootingGame::UnitRotate;

// Seconds per hand-made step. The step counts in the tests follow from it: a clip of 0.8 s takes
// 0.8 / 0.05 = 16 steps.
constexpr float kStep = 0.05f;

class UnitComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(kStep);
    unit = velk::SceneObject::Create("unit");
  }
  // The scene goes first, while the clock is still installed. The source is detached last: Time
  // holds the address of `_clock`, which dies with the fixture.
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  /// A baked role whose clips last as given (attack, death, burning death, birth, other birth).
  UnitAnim* BakedRole(float death = 1.0f, float deathA = 0.0f, float born = 1.2f) {
    // `unit` is read at the moment of the call, so a test can build a second role by pointing
    // `unit` at another object first.
    auto* anim = unit->AddComponent<UnitAnim>();
    auto* role = unit->AddComponent<BakeRoleController>();
    auto* baker = velk::SceneObject::Create("baker", unit->GetTransform())
                      ->AddComponent<SpriteBakerAnimController>();
    anim->SetBakeRole(role, baker);
    // The attack length is always 0.8 s and the other birth has length 0. A length of 0 stands for
    // a clip the role lacks.
    anim->SetBakeClipLengths(0.8f, death, deathA, born, 0.0f);
    return anim;
  }

  velk::ManualTimeSource _clock;
  velk::SceneObject* unit = nullptr;
};

TEST_F(UnitComponents, TheBakedClipThatEnteredLastWins) {
  UnitAnim* anim = BakedRole();
  anim->SetBakeAnimBool(int32_t(AnimType::Run), true);
  anim->SetBakeAnimBool(int32_t(AnimType::Attack), true);
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Attack);
  // Ending a state that is not the current one must not disturb the one that is.
  anim->SetBakeAnimBool(int32_t(AnimType::Run), false);
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Attack);

  // In the character's order (fire, then move) a role that moves while attacking runs.
  UnitAnim* other = BakedRole();
  velk::SceneObject* second = velk::SceneObject::Create("second");
  // BakedRole builds on whatever `unit` points to, hence the swap; the one at the end of the test
  // points `unit` back to the fixture's object.
  std::swap(unit, second);
  other = BakedRole();
  other->SetFire(true);
  other->SetMoveDirection(true, 1, 0);
  EXPECT_EQ(other->GetCurrBakeAnimType(), AnimType::Run);
  // A skill clears the map, so a later move wins over it.
  other->SetSkill(int32_t(AnimType::Skill));
  EXPECT_EQ(other->GetCurrBakeAnimType(), AnimType::Skill);
  other->SetMoveDirection(true, 1, 0);
  EXPECT_EQ(other->GetCurrBakeAnimType(), AnimType::Run);
  // When the move ends, the skill is still set beneath it and comes back, instead of the role
  // dropping to idle.
  other->SetMoveDirection(false, 0, 0);
  EXPECT_EQ(other->GetCurrBakeAnimType(), AnimType::Skill);
  std::swap(unit, second);
}

TEST_F(UnitComponents, ADeadRoleHoldsItsPose) {
  UnitAnim* anim = BakedRole(1.0f);
  anim->SetIsDead(true, true);  // no burning death clip: the plain one
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Death);
  // 18 steps make 0.90 s of the 1.0 s clip, so it is still playing. The 19th reaches 0.95 s, one
  // step short of the end, and there the pose takes over.
  for (int i = 0; i < 18; ++i)
    anim->StepBakeRole(kStep);
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Death);
  anim->StepBakeRole(kStep);  // one frame before the clip's end
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::DeathPose);
  // Requests made after death are ignored: neither the attack nor the skill replaces the pose, and
  // no attack counts as running.
  anim->SetFire(true);
  anim->SetSkill(int32_t(AnimType::Skill));
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::DeathPose);
  EXPECT_FALSE(anim->CheckAttackAnimNotEnd());
}

TEST_F(UnitComponents, ASkillNumberOfADeathClipLeavesALivingRoleStanding) {
  UnitAnim* anim = BakedRole(1.0f);
  anim->SetFire(true);
  anim->SetSkill(int32_t(AnimType::Death));
  // 30 steps are 1.5 s, longer than the 1.0 s death clip. Had the number been taken for a real
  // death, the role would by now be frozen in its pose.
  for (int i = 0; i < 30; ++i)
    anim->StepBakeRole(kStep);
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Attack);
  // Fire was never switched off, yet ending the skill leads to idle and not back to the attack.
  anim->SetSkill(0);
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Idle) << "the end of the skill is obeyed";
}

TEST_F(UnitComponents, BirthEndsByItselfAndAttackRunsItsLength) {
  UnitAnim* anim = BakedRole(1.0f, 0.0f, 1.2f);
  anim->SetBorn();
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Born);
  int frames = 0;
  // The limit of 100 keeps a birth that never ends from hanging the test; the frame count below
  // then fails instead.
  while (anim->GetCurrBakeAnimType() == AnimType::Born && frames < 100) {
    anim->StepBakeRole(kStep);
    ++frames;
  }
  // 1.2 / 0.05 = 24 steps, less the one before the end gives 23. The tolerance of 1 absorbs
  // rounding in the summed steps.
  EXPECT_NEAR(frames, 23, 1);  // about 1.2 s, one frame before the clip's end
  EXPECT_EQ(anim->GetCurrBakeAnimType(), AnimType::Idle);
  anim->SetFire(true);
  EXPECT_TRUE(anim->CheckAttackAnimNotEnd());
  // 16 steps of 0.05 s are exactly the 0.8 s attack length set by BakedRole.
  for (int i = 0; i < 16; ++i)
    anim->StepBakeRole(kStep);
  EXPECT_FALSE(anim->CheckAttackAnimNotEnd());
}

TEST_F(UnitComponents, TheAnimatorGetsParametersAndADyingModelKeepsMoving) {
  auto controller = velk::AnimatorController::Create("hero");
  for (const char* name : {"MoveAniSpeed", "FireSpeed", "Move", "Vertical", "Horizontal"})
    controller->AddParameter(name, velk::AnimatorControllerParameterType::Float);
  for (const char* name : {"IsDead", "Fire", "FirePose", "FillingBullets", "MeleeRecover"})
    controller->AddParameter(name, velk::AnimatorControllerParameterType::Bool);
  for (const char* name : {"Skill", "Melee"})
    controller->AddParameter(name, velk::AnimatorControllerParameterType::Int);
  // The animator and its controller are in place before Init, which is expected to find the
  // animator on the same object.
  auto* animator = unit->AddComponent<velk::Animator>();
  animator->SetRuntimeAnimatorController(controller.Get());
  auto* anim = unit->AddComponent<UnitAnim>();
  anim->Init();
  ASSERT_EQ(anim->GetAnimator(), animator);
  EXPECT_FALSE(anim->GetIsBakeRole());

  anim->SetMoveAnimSpeed(1.0f);
  // A change of 0.00005 is too small to be passed on to the animator, but the component still
  // remembers the exact value asked for.
  anim->SetMoveAnimSpeed(1.00005f);
  EXPECT_FLOAT_EQ(animator->GetFloat("MoveAniSpeed"), 1.0f);
  EXPECT_FLOAT_EQ(anim->GetMoveAnimSpeed(), 1.00005f);
  // With true as second argument the index does not reach the animator; with false the 3 is
  // written.
  anim->SetMultistageIndex(3, true);
  EXPECT_EQ(animator->GetInteger("Melee"), 0);
  anim->SetMultistageIndex(3, false);
  EXPECT_EQ(animator->GetInteger("Melee"), 3);
  // Not moving is written as -1 in "Move", while the direction values are still passed on.
  anim->SetMoveDirection(false, 0.5f, -0.5f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Move"), -1.0f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Horizontal"), -0.5f);
  // Swapping controllers keeps the filling state.
  anim->SetFillingBullets(true);
  anim->SetFire(true);
  anim->SetDefaultAnimatorController();
  EXPECT_TRUE(animator->GetBool("FillingBullets"));
  EXPECT_FALSE(animator->GetBool("Fire"));

  anim->Pause();
  EXPECT_EQ(animator->GetSpeed(), 0.0f);
  anim->Resume();
  // After death Pause no longer stops the animator, so its speed stays at the 1 that Resume
  // restored and the dying motion can play out.
  anim->SetIsDead(true, false);
  anim->Pause();
  EXPECT_EQ(animator->GetSpeed(), 1.0f);
}

TEST_F(UnitComponents, TheMainPlayerEasesItsSpeedAndKeepsItsHeight) {
  auto* move = unit->AddComponent<UnitMove>();
  unit->GetTransform()->SetPosition({0, 2, 0});
  move->SetLastMoveDistance(6.0f);
  // Each step closes a fifth of the gap to the wanted speed 3: 6 - 0.2 * 3 = 5.4, then 5.4 - 0.2 *
  // 2.4 = 4.92, then 4.92 - 0.2 * 1.92 = 4.536.
  const float expected[] = {5.4f, 4.92f, 4.536f};
  for (float speed : expected) {
    // A step uses up the velocity, so it has to be asked for again in each round.
    move->MoveBy({3, 0, 0}, Vector3::Zero());
    move->Step(1.0f, true, nullptr);
    EXPECT_NEAR(move->GetLastMoveDistance(), speed, 1e-4f);
  }
  EXPECT_NEAR(unit->GetTransform()->GetPosition().x, 5.4f + 4.92f + 4.536f, 1e-3f);
  // The vertical part of a velocity never lifts the unit.
  move->MoveBy({0, 5, 4.536f}, Vector3::Zero());
  move->Step(1.0f, true, nullptr);
  EXPECT_FLOAT_EQ(unit->GetTransform()->GetPosition().y, 2.0f);
  // Speeding up goes by at least 0.2 but never past the wanted speed.
  move->SetLastMoveDistance(6.0f);
  move->MoveBy({6.1f, 0, 0}, Vector3::Zero());
  // A fifth of the 0.1 gap would be 0.02; the minimum of 0.2 would overshoot to 6.2, so the speed
  // stops at 6.1.
  move->Step(0.1f, true, nullptr);
  EXPECT_FLOAT_EQ(move->GetLastMoveDistance(), 6.1f);
  // Standing still keeps the last speed for the next start; the velocity is used up.
  move->Step(0.1f, true, nullptr);
  EXPECT_FLOAT_EQ(move->GetLastMoveDistance(), 6.1f);
  EXPECT_EQ(move->GetMoveDirection(), Vector3::Zero());
  // Others move at the asked speed; a forced move lands on the ground.
  auto* other = velk::SceneObject::Create("other")->AddComponent<UnitMove>();
  other->MoveBy({2, 0, 0}, {0, 0, 10});
  other->Step(0.5f, false, nullptr);
  // In half a second the own velocity gives 2 * 0.5 = 1 along x and the forced one 10 * 0.5 = 5
  // along z, with no easing.
  EXPECT_EQ(other->GetTransform()->GetPosition(), Vector3(1, 0, 5));
  other->DisableMove();
  other->MoveBy({2, 0, 0}, Vector3::Zero());
  other->Step(0.5f, false, nullptr);
  EXPECT_EQ(other->GetTransform()->GetPosition(), Vector3(1, 0, 5));
}

TEST_F(UnitComponents, TurningTakesTheShortWayByBoundedSteps) {
  auto* rotate = unit->AddComponent<UnitRotate>();
  rotate->rotateSpeed = 10.0f;
  unit->GetTransform()->SetLocalEulerAngles({0, 350, 0});
  // From 350 to 20 is 30 degrees forwards or 330 backwards. Going forwards by 10 an update passes
  // 0, 10 and 20, and the fourth update must not overshoot.
  rotate->RotateTo(20.0f);
  rotate->DoUpdate(kStep);
  // The remainder folds 359.999 and 0.001 to values near 0, so the wrap at a full turn cannot
  // upset the comparison.
  EXPECT_NEAR(std::remainder(rotate->GetCurrentAngle(), 360.0f), 0.0f, 1e-3f);
  rotate->DoUpdate(kStep);
  EXPECT_NEAR(rotate->GetCurrentAngle(), 10.0f, 1e-3f);
  rotate->DoUpdate(kStep);
  rotate->DoUpdate(kStep);
  EXPECT_NEAR(rotate->GetCurrentAngle(), 20.0f, 1e-3f);
  EXPECT_TRUE(rotate->DoneRotate());
  // Two arguments are a direction in x and z: (0, 1) is yaw 0 and (-1, 0) is yaw -90.
  rotate->RotateTo(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(rotate->GetTargetDegree(), 0.0f);
  rotate->RotateTo(-1.0f, 0.0f);
  EXPECT_FLOAT_EQ(rotate->GetTargetDegree(), -90.0f);

  // A turret turns alone: the body under it goes back to rest.
  velk::SceneObject* turret = velk::SceneObject::Create("turret", unit->GetTransform());
  rotate->SetRotateNode(turret->GetTransform(), Vector3::Up());
  rotate->RotateTo(30.0f);
  rotate->DoUpdate(kStep);
  EXPECT_EQ(unit->GetTransform()->GetRotation(), velk::Quaternion::Identity());
  // The angle now reported is the turret's: one update from 0 towards 30.
  EXPECT_NEAR(rotate->GetCurrentAngle(), 10.0f, 1e-3f);
  rotate->DisableRotate();
  rotate->RotateTo(90.0f);
  rotate->DoUpdate(kStep);
  EXPECT_NEAR(rotate->GetCurrentAngle(), 10.0f, 1e-3f);
}

TEST_F(UnitComponents, BindPointsByKeyAndTheOwnObjectOtherwise) {
  auto* binds = unit->AddComponent<UnitBindManager>();
  velk::SceneObject* gun = velk::SceneObject::Create("gun", unit->GetTransform());
  gun->AddComponent<UnitBindPoint>()->key = "Muzzle";
  velk::SceneObject* hidden = velk::SceneObject::Create("hidden", unit->GetTransform());
  hidden->AddComponent<UnitBindPoint>()->key = "Body";
  hidden->SetActive(false);
  EXPECT_EQ(binds->GetBindPointByKey(nullptr, "Muzzle"), gun->GetTransform());
  // An inactive bind point is not found, so the answer is the manager's own transform. The last
  // check shows that keys are case-sensitive.
  EXPECT_EQ(binds->GetBindPointByKey(nullptr, "Body"), unit->GetTransform());
  EXPECT_EQ(binds->GetBindPointByKey(nullptr, "muzzle"), unit->GetTransform());
}

TEST_F(UnitComponents, ACorpseSinksInItsLastSecond) {
  auto* remover = unit->AddComponent<UnitRemover>();
  remover->duration = 3.0f;
  // One fixed step of 0.02 s a frame.
  velk::Time::SetFixedStep(0.02f);
  velk::FrameLoop::SetFixedDeltaTime(0.02f);
  // 100 frames of 0.02 s reach 2 s, where the last of the 3 seconds begins. The tolerance allows
  // for one step of sinking already done.
  for (int i = 0; i < 100; ++i)
    velk::FrameLoop::Tick();
  EXPECT_NEAR(unit->GetTransform()->GetPosition().y, 0.0f, 0.021f);
  // Another 50 frames are the last second, in which the body sinks by about 1 unit.
  for (int i = 0; i < 50; ++i)
    velk::FrameLoop::Tick();
  EXPECT_NEAR(unit->GetTransform()->GetPosition().y, -1.0f, 0.03f);
}

TEST_F(UnitComponents, LegacyAnimationKeepsRealTimeInBulletTime) {
  auto* animation = unit->AddComponent<velk::Animation>();
  auto clip = velk::AnimationClip::Create("spin");
  animation->AddClip(clip.Get(), "spin");
  unit->AddComponent<AnimUnTimeScale>();
  // The speed becomes the inverse of the time scale: 1 / 0.025 = 40, and 40 * 0.025 = 1 keeps real
  // time. It is updated by a frame, hence the Tick after a change.
  velk::Time::SetTimeScale(0.025f);
  velk::FrameLoop::Tick();
  EXPECT_FLOAT_EQ(animation->GetState("spin")->GetSpeed(), 40.0f);
  // Besides checking the way back, this returns the global time scale to normal for later tests.
  velk::Time::SetTimeScale(1.0f);
  velk::FrameLoop::Tick();
  EXPECT_FLOAT_EQ(animation->GetState("spin")->GetSpeed(), 1.0f);
}

TEST_F(UnitComponents, TheActionManagerPlaysTheLatestActionAndDeathAboveAll) {
  // With this manager on the object and neither a baked role nor an animator set up, the state is
  // read from the manager's current action.
  unit->AddComponent<Velk::ShootingGame::ShootPreAniActionMgr>()->bAwakeIdle = false;
  auto* anim = unit->AddComponent<UnitAnim>();
  anim->Init();
  using Action = Velk::ShootingGame::ShootPreAniType;
  anim->SetFire(true);
  EXPECT_EQ(anim->GetCurrActionMgrAnimType(), Action::SkillA);
  anim->SetFire(false);
  EXPECT_EQ(anim->GetCurrActionMgrAnimType(), Action::idle);
  anim->SetIsDead(true, false);
  anim->SetFire(true);
  EXPECT_EQ(anim->GetCurrActionMgrAnimType(), Action::death);
  // A dead unit's reset keeps its death.
  anim->Reset();
  EXPECT_EQ(anim->GetCurrActionMgrAnimType(), Action::death);
}

}  // namespace
