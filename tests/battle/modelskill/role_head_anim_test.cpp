// Fight head portraits: sets and their entries' timing and pooling, the glide home after a fight,
// the icon's side and the clash test between portraits.
#include "battle/modelskill/role_head_anim.h"

#include <gtest/gtest.h>

#include "../battle_fixture.h"
#include "battle/modelskill/role_head_anim_item.h"
#include "battle/modelskill/role_head_anim_manager.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"

namespace {

// One portrait is built by hand for each test and stepped frame by frame. The tests read the
// portrait's running entries together with the idle counts of RoleHeadAnimManager, because an
// entry moves between the two during its life.
class RoleHeadAnimTest : public battle_test::BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    // The step equals the 0.1 s by which Frames advances the clock, so n frames stand for n * 0.1
    // s in the timings below.
    velk::Time::SetFixedStep(0.1f);
    AddPrefab("models/prefabs/fx_hit");
    RoleHeadAnimManager::Instance()->Start();
    // portrait > holder > head, line; the portrait's origin is the holder's parent.
    velk::SceneObject* root = velk::SceneObject::Create("portrait");
    velk::SceneObject* holder = velk::SceneObject::Create("holder", root->GetTransform());
    velk::SceneObject* head = velk::SceneObject::Create("head", holder->GetTransform());
    head->GetTransform()->SetLocalPosition({0, 10, 0});
    // The line and the icon are created through RectTransform, unlike the head, because the
    // portrait holds them as RectTransform and the casts below need that type.
    velk::SceneObject* line = velk::RectTransform::CreateObject("line", holder->GetTransform());
    velk::SceneObject* icon = velk::RectTransform::CreateObject("icon", root->GetTransform());
    portrait = root->AddComponent<RoleHeadAnim>();
    portrait->headTrans = velk::Weak<velk::Transform>(head->GetTransform());
    portrait->lineTrans = velk::Cast<velk::RectTransform>(line->GetTransform());
    portrait->skillTrans = velk::Cast<velk::RectTransform>(icon->GetTransform());
    // The three x values differ so that a test can tell from the icon's anchored position which
    // place was chosen.
    portrait->skillTransPos = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    portrait->effectParent = velk::Weak<velk::Transform>(root->GetTransform());
    portrait->Init();
  }
  void TearDown() override {
    // The pool is ended before the base world is torn down, the reverse of the order in SetUp.
    if (auto* pool = RoleHeadAnimManager::TryInstance()) pool->End();
    BattleWorld::TearDown();
  }
  // Each round advances the clock first, then ticks, then pumps, so an effect requested during a
  // tick can be in place before the test looks at it.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      _clock.Advance(0.1f);
      velk::FrameLoop::Tick();
      Pump();
    }
  }
  // The kind comes first in the parameters but third in AnimItem, which is filled by position:
  // delay, shown time, kind, path.
  static AnimItem Item(RoleHeadType type, float delay, float shown, std::string path) {
    return {delay, shown, int32_t(type), std::move(path)};
  }
  velk::Vector3 Head() const { return portrait->headTrans->GetLocalPosition(); }

  RoleHeadAnim* portrait = nullptr;
};

TEST_F(RoleHeadAnimTest, AnEffectEntryShowsAfterItsDelayAndReturnsToThePoolAfterItsTime) {
  portrait->AddEffect({Item(RoleHeadType::ShowEffect, 0.2f, 1.0f, "fx_hit")});
  ASSERT_EQ(portrait->RunningEntries().size(), 1u);
  // The counted reference keeps the entry valid for the checks made after the portrait has dropped
  // it from its list.
  velk::Ref<RoleHeadAnimItem> entry = portrait->RunningEntries()[0];
  ASSERT_NE(entry->Root(), nullptr);
  EXPECT_FALSE(entry->Root()->GetSceneObject()->GetActiveSelf());
  Frames(2);  // 0.2 s: not past the delay yet
  EXPECT_EQ(entry->CurrStage(), RoleHeadAnimItem::Stage::Dealy);
  Frames(1);
  EXPECT_EQ(entry->CurrStage(), RoleHeadAnimItem::Stage::Showing);
  EXPECT_TRUE(entry->Root()->GetSceneObject()->GetActiveSelf());
  EXPECT_EQ(entry->Root()->ChildCount(), 1) << "the effect model arrived under the entry";
  Frames(8);  // 1.1 s
  EXPECT_EQ(entry->CurrStage(), RoleHeadAnimItem::Stage::Showing);
  // This makes 13 frames, 1.3 s. The limit is delay plus shown time, 0.2 + 1.0 = 1.2 s, counted
  // from the moment the entry was added.
  Frames(2);  // past 1.2 s
  EXPECT_TRUE(entry->IsEnd());
  EXPECT_FALSE(entry->Root()->GetSceneObject()->GetActiveSelf());
  // The entry already counts as idle in the frame in which it ends, while the portrait's list is
  // checked for being empty one frame later. Idle entries are counted by kind and path together.
  EXPECT_EQ(RoleHeadAnimManager::Instance()->IdleCount(1, "fx_hit"), 1u);
  Frames(1);
  EXPECT_TRUE(portrait->RunningEntries().empty());

  // The next use of that kind and path is the same entry, with its effect already loaded.
  portrait->AddEffect({Item(RoleHeadType::ShowEffect, 0.0f, 0.5f, "fx_hit")});
  EXPECT_EQ(portrait->RunningEntries()[0].Get(), entry.Get());
  EXPECT_EQ(RoleHeadAnimManager::Instance()->IdleCount(1, "fx_hit"), 0u);
}

// Each set holds one entry, so the list size counts the sets played. The second call adds to the
// first: 2 entries, then all 3 sets, make 5.
TEST_F(RoleHeadAnimTest, AttackSetsUpToTheSkillNumberPlayAndEntriesGoBackOnce) {
  HeadAnim set;
  set.list = {Item(RoleHeadType::PlayAnim, 0.0f, 0.0f, "attack")};
  portrait->attackPlayAnimList = {set, set, set};
  portrait->PlayAttack(2);
  EXPECT_EQ(portrait->RunningEntries().size(), 2u);
  portrait->PlayAttack(9);
  EXPECT_EQ(portrait->RunningEntries().size(), 5u) << "a number above the list plays it all";
  Frames(1);
  // Entries that play an animator state go back in the frame in which they fire.
  EXPECT_EQ(RoleHeadAnimManager::Instance()->IdleCount(0, "attack"), 5u);
  // The entries went back by themselves in the frame before, so clearing the portrait must not
  // hand them in again. A second return would raise the idle count above 5.
  portrait->ReceiveAnim();
  EXPECT_EQ(RoleHeadAnimManager::Instance()->IdleCount(0, "attack"), 5u);
  portrait->PlayArmEffect(1);
  EXPECT_TRUE(portrait->RunningEntries().empty()) << "army effects only for an army owner";
}

TEST_F(RoleHeadAnimTest, AfterAFightTheHeadGlidesHomeAndTheRestResetSnapsIt) {
  // The home position is static, so it is set through the class and holds for every portrait.
  RoleHeadAnim::initPos = {0, 10, 0};
  portrait->headTrans->SetLocalPosition({5, 30, 0});
  portrait->FightEnd();
  EXPECT_TRUE(portrait->IsMovingBack());
  // One frame takes the head to x = 5 - 0.35 = 4.65 and y = 30 - 1.4 = 28.6. The share is taken of
  // the way that remains, not of a fixed distance.
  Frames(1);
  // 7 % of the way from (5, 30) towards (0, 10).
  EXPECT_NEAR(Head().x, 5.0f - 0.07f * 5.0f, 1e-4f);
  EXPECT_NEAR(Head().y, 30.0f - 0.07f * 20.0f, 1e-4f);
  // At that share, about 0.93^200 of the distance would be left, far below a thousandth, so the
  // glide has had ample time to finish. The six further frames leave time for the reset that puts
  // the head on initPos.
  Frames(200);
  EXPECT_FALSE(portrait->IsMovingBack());
  Frames(6);
  EXPECT_EQ(Head(), RoleHeadAnim::initPos);
}

TEST_F(RoleHeadAnimTest, TheIconTakesItsPlaceBySideAndPortraitsClashOnlyWithEarlierOnes) {
  portrait->ChangeSkillIconPos();  // midVec starts at (1, 1): the right side
  EXPECT_EQ(portrait->skillTrans->GetAnchoredPosition(), velk::Vector2(1, 0));
  portrait->lineTrans->SetLocalPosition({0, 0, 0});
  portrait->lineTrans->SetSizeDelta({-4, 10});
  portrait->RushLineSize();  // midVec becomes the line's size: x below 0
  portrait->ChangeSkillIconPos();
  EXPECT_EQ(portrait->skillTrans->GetAnchoredPosition(), velk::Vector2(2, 0));
  // Tapping an army moves the icon by itself, with no call to ChangeSkillIconPos. The third place
  // wins although midVec still points to the left side.
  portrait->SetIsTapArmy(true);
  EXPECT_EQ(portrait->skillTrans->GetAnchoredPosition(), velk::Vector2(3, 0));

  portrait->AvoidLevelSlot() = 1;
  const velk::Vector3 head = portrait->GetHeadPos();
  // Both offsets share x = 0.5, so only y decides: 0.4 clashes and 0.6 does not. The second
  // argument is the other portrait's level. With 2 against this one's 1 a clash is possible, while
  // with an equal level even the very same spot is none.
  EXPECT_TRUE(portrait->IsCheckToMove(head + velk::Vector3(0.5f, 0.4f, 0), 2));
  EXPECT_FALSE(portrait->IsCheckToMove(head + velk::Vector3(0.5f, 0.6f, 0), 2));
  EXPECT_FALSE(portrait->IsCheckToMove(head, 1)) << "a later portrait never makes it give way";
}

}  // namespace
