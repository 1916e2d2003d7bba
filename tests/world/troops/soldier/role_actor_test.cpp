/*
 * Checks how a soldier's actor picks clips, dies, combines its offset with its height and loads
 * its body. Requests and loads are followed by Frame calls, because their results are read only
 * after the world has moved on.
 */
#include "world/troops/soldier/role_actor.h"

#include <gtest/gtest.h>

#include "soldier_fixture.h"
#include "world/troops/soldier/soldier_kinds.h"

namespace soldier_test {
namespace {

using RoleActorTest = SoldierWorld;

TEST_F(RoleActorTest, RequestsMapOntoClips) {
  struct Case {
    AnimType asked;
    AnimType played;
  };
  // AttackUp and FollowAttackUp are swapped on purpose: each one asked for plays the other.
  const Case cases[] = {
      {AnimType::Run, AnimType::Run},
      {AnimType::FollowAttack, AnimType::AttackUp},
      {AnimType::FollowAttackUp, AnimType::AttackUp},
      {AnimType::AttackUp, AnimType::FollowAttackUp},
      {AnimType::RunStart, AnimType::RunEnd},
      {AnimType::Win, AnimType::Win},
  };
  Soldier* soldier = Shown(1, 1, 14)[0];
  for (const Case& c : cases) {
    soldier->PlayAnim(c.asked);
    Frame();
    EXPECT_EQ(soldier->GetCurrRoleAnim(), c.played) << static_cast<int>(c.asked);
  }
  // Without a model a request is only remembered, and replayed when a model comes.
  Soldier* bare = Spawn(1, 14, false, false);
  bare->PlayAnim(AnimType::Walk);
  EXPECT_EQ(bare->LastPlayType(), AnimType::Walk);
  bare->LoadRes(false);
  Frame();
  Frame();
  EXPECT_EQ(bare->GetCurrRoleAnim(), AnimType::Walk);
}

TEST_F(RoleActorTest, DeathDeletesTheSoldierWhenItEnds) {
  Soldier* soldier = Shown(1)[0];
  const uint32_t life = soldier->LifeStamp();
  soldier->PlayAnim(AnimType::Death);
  // The life stamp changes when the soldier is given back, which ends the loop early. The 60
  // frames only keep a death that never ends from hanging the test.
  for (int i = 0; i < 60 && soldier->LifeStamp() == life; ++i)
    Frame();
  EXPECT_NE(soldier->LifeStamp(), life);
  EXPECT_FALSE(soldier->GetIsEnable());
}

TEST_F(RoleActorTest, OffsetKeepsTheFlyingHeight) {
  Soldier* soldier = Spawn(1, 1, false, false);
  soldier->UpdatePositionHeight(2.0f);
  // The y of 9 is dropped in favour of the height of 2 set before. With the root at (10, 0, 10)
  // the offset (3, 2, 4) gives (13, 2, 14).
  soldier->SetOffectPos({3.0f, 9.0f, 4.0f});
  EXPECT_EQ(soldier->PosOffect(), velk::Vector3(3.0f, 2.0f, 4.0f));
  soldier->SetRootPos({10.0f, 0.0f, 10.0f});
  EXPECT_EQ(soldier->GetPosition(), velk::Vector3(13.0f, 2.0f, 14.0f));
}

TEST_F(RoleActorTest, OwnLoadRunsOncePerPathAndBindsPlainModels) {
  auto role = velk::MakeRef<RoleActor>();
  role->SetID(1);
  role->Start();
  int told = 0;
  role->SetResLoadedHandler(
      RoleActor::RoleLoadedCallback::Closure(nullptr, [&told](velk::Transform*) { ++told; }));
  role->PlayAnim(AnimType::Alert);
  // The second call asks for the same path while the first is under way, so the handler must be
  // told once, not twice.
  role->LoadRes(false);
  role->LoadRes(false);
  Frame();
  EXPECT_EQ(told, 1);
  ASSERT_NE(role->RoleController(), nullptr);
  Frame();
  EXPECT_EQ(role->GetCurrRoleAnim(), AnimType::Alert);
  // A model without a controller is bound as a plain object.
  velk::SceneObject* plain = velk::SceneObject::Create("Plain");
  EXPECT_EQ(role->SetBody(plain->GetTransform(), true, false), nullptr);
  role->Destroy();
}

}  // namespace
}  // namespace soldier_test
