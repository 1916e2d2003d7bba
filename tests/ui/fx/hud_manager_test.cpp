// The world HUD's module: height bands of the HUD scale, the follower groups' registry and pool,
// the head portraits' avoid levels and the angle helper.
#include <gtest/gtest.h>

#include "../kit/kit_fixture.h"
#include "battle/modelskill/role_head_anim.h"
#include "battle/modelskill/role_head_anim_item.h"
#include "engine/base/log.h"
#include "ui/fx/hud_follow_group.h"
#include "ui/fx/hud_manager.h"

namespace velk::test {
namespace {

using Velk::UI::Float3Extend;
using Velk::UI::HudManager;
using Velk::UI::UpdateHUDScreenPosGroup;

class HudManagerTest : public KitTest {
 protected:
  // The manager is shared through Instance(), so it is disposed after each test. The tests count
  // on a fresh one: scale 1 before any bands, group indexes from 0 and avoid levels from 1. The
  // null check covers the case where no manager exists.
  void TearDown() override {
    if (auto* hud = HudManager::TryInstance()) hud->Dispose();
    KitTest::TearDown();
  }
};

TEST_F(HudManagerTest, TheLastBandThatStrictlyEnclosesTheHeightSetsTheScale) {
  auto* hud = HudManager::Instance();
  hud->GetScale(75.0f);
  EXPECT_FLOAT_EQ(hud->GetHUDScale(), 1.0f);  // No bands yet.

  hud->SetScaleBands({{0, 100, 1.0f, 2.0f}, {50, 150, 3.0f, 4.0f}});
  // Band ends are exclusive and the scale is interpolated inside a band. 75 lies in both bands and
  // the later one wins: 3 + (75 - 50) / 100 = 3.25. 100 is outside the first band, so the second
  // gives 3.5. The order of the rows matters: 0 and 200 lie in no band and keep the 1.25 left by
  // 25.
  const struct {
    float height;
    float scale;
  } cases[] = {{75.0f, 3.25f}, {100.0f, 3.5f}, {25.0f, 1.25f}, {0.0f, 1.25f}, {200.0f, 1.25f}};
  for (const auto& c : cases) {
    hud->GetScale(c.height);
    EXPECT_FLOAT_EQ(hud->GetHUDScale(), c.scale) << c.height;
  }
}

TEST_F(HudManagerTest, GroupsGetRunningIndexesRefuseADuplicateAndGoBackToThePool) {
  auto* hud = HudManager::Instance();
  UpdateHUDScreenPosGroup* groups[3];
  for (int i = 0; i < 3; ++i) {
    groups[i] = hud->GetHUDFollow();
    EXPECT_EQ(groups[i]->Index, i);
  }
  // Taking a group gives it an index but does not register it, so of the three groups only this
  // one counts as live.
  hud->RegisterHUDFollow(groups[1]);
  {
    LogCapture log;
    hud->RegisterHUDFollow(groups[1]);
    EXPECT_TRUE(log.Contains("已经注册 id=1", LogLevel::Error));
  }
  EXPECT_EQ(hud->LiveFollowCount(), 1u);

  // Showing and hiding a group many times reuses one object instead of piling up new ones.
  Ref<UpdateHUDScreenPosGroup> keep(groups[1]);
  // Unregistering goes by index and puts the group back in the pool, where the next GetHUDFollow
  // finds it.
  hud->UnRegisterHUDFollow(1);
  EXPECT_EQ(hud->LiveFollowCount(), 0u);
  for (int i = 0; i < 50; ++i) {
    UpdateHUDScreenPosGroup* again = hud->GetHUDFollow();
    EXPECT_EQ(again, keep.Get());
    hud->RegisterHUDFollow(again);
    hud->UnRegisterHUDFollow(again->Index);
  }
  // An index that was never registered must be tolerated.
  hud->UnRegisterHUDFollow(999);
}

TEST_F(HudManagerTest, AFixedPointGroupFollowsItsOffsetAndClearingDropsItsEntries) {
  auto* group = HudManager::Instance()->GetHUDFollow();
  group->SetUidAndType(7, UpdateHUDScreenPosGroup::HudType::followPos);
  RectTransform* label = MakeRect("label", nullptr, {10.0f, 10.0f});
  group->AddTrackPos(UpdateHUDScreenPosGroup::PosType::anchPos, {label}, {10.0f, 0.0f, 5.0f});
  // With followPos the offset becomes the point the group follows, and the entry's own offset
  // stays zero.
  EXPECT_EQ(group->FollowedPoint(), Vector3(10.0f, 0.0f, 5.0f));
  ASSERT_EQ(group->Entries().size(), 1u);
  EXPECT_EQ(group->Entries()[0].offect, Vector3::Zero());

  group->Clear();
  EXPECT_TRUE(group->Entries().empty());
  // Clear drops the entries but not the followed point.
  EXPECT_EQ(group->FollowedPoint(), Vector3(10.0f, 0.0f, 5.0f));
}

TEST_F(HudManagerTest, PortraitsGetRisingAvoidLevelsAndKeepAGivenOne) {
  auto* hud = HudManager::Instance();
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  SceneObject* c = SceneObject::Create("c");
  auto* first = a->AddComponent<RoleHeadAnim>();
  auto* second = b->AddComponent<RoleHeadAnim>();
  auto* third = c->AddComponent<RoleHeadAnim>();
  // The level is passed by reference: -1 asks for the next free one, which is written back, while
  // 5 is kept as given.
  int32_t levels[3] = {-1, -1, 5};
  hud->ResignAnim(first, levels[0]);
  hud->ResignAnim(second, levels[1]);
  hud->ResignAnim(third, levels[2]);
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[1], 2);
  EXPECT_EQ(levels[2], 5);
  int32_t again = levels[0];
  hud->ResignAnim(first, again);
  EXPECT_EQ(again, 1);
}

TEST_F(HudManagerTest, AnglesAreUnsignedDegreesAndZeroForDegenerateDirections) {
  EXPECT_FLOAT_EQ(Float3Extend::CalculateAngle({1, 0, 0}, {0, 1, 0}), 90.0f);
  EXPECT_NEAR(Float3Extend::CalculateAngle({0, 1, 0}, {0, 0.5f, 0.866f}), 60.0f, 1e-3f);
  // The second vector has length 2, so this also checks that length does not affect the angle.
  EXPECT_NEAR(Float3Extend::CalculateAngle({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Float3Extend::CalculateAngle({0, 0, 0}, {0, 1, 0}), 0.0f);
}

}  // namespace
}  // namespace velk::test
