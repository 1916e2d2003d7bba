// The panel tween components: direction and easing, callbacks of interrupted and finished
// tweens, immediate finishes, the concrete kinds' states and the tween groups.
#include <gtest/gtest.h>

#include "../kit/kit_fixture.h"
#include "engine/base/log.h"
#include "engine/content/prefab_asset.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "ui/kit/tween_family.h"
#include "ui/kit/u_tween.h"

namespace velk::test {
namespace {

using namespace Velk::UI;

// Runs the tween components on plain scene objects and checks the state they write, the callbacks
// they raise and the groups that list them. A test builds a box, adds a tween and fills its
// fields, and only then activates the object, because an awake tween starts on activation with
// whatever the fields hold. After that the test either steps frames or finishes the tween at once,
// and reads the result back from the transform or alpha. Frame counts are chosen against the
// tween's delay and duration, so changing one means checking the other.
class UTweenTest : public KitTest {
 protected:
  template <class T>
  T* Add(SceneObject* object, float seconds) {
    auto* tween = object->AddComponent<T>();
    tween->duration = seconds;
    return tween;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      Frame();
  }
};

TEST_F(UTweenTest, BackwardEasingMirrorsInAndOutAndKeepsSymmetricCurves) {
  // Backward play swaps In and Out so that it retraces the forward curve. InQuad is t*t; run
  // backwards, its progress is 1-(1-t)*(1-t), which is OutQuad: at a quarter of the time they
  // stand at 0.0625 and 0.4375. Curves that are symmetric, and the Unset and InternalCustom
  // values, come back unchanged.
  const struct {
    Ease forward;
    Ease backward;
  } cases[] = {
      {Ease::InQuad, Ease::OutQuad},        {Ease::OutQuad, Ease::InQuad},
      {Ease::InOutQuad, Ease::InOutQuad},   {Ease::Linear, Ease::Linear},
      {Ease::InBounce, Ease::OutBounce},    {Ease::OutSine, Ease::InSine},
      {Ease::InFlash, Ease::OutFlash},      {Ease::OutFlash, Ease::InFlash},
      {Ease::InOutFlash, Ease::InOutFlash}, {Ease::Flash, Ease::Flash},
      {Ease::Unset, Ease::Unset},           {Ease::InternalCustom, Ease::InternalCustom},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTween::GetCurDirEase(c.forward, true), c.forward);
    EXPECT_EQ(UTween::GetCurDirEase(c.forward, false), c.backward) << int(c.forward);
  }
}

TEST_F(UTweenTest, AnAlphaTweenWithNothingToFadeLogsAndMakesNoTween) {
  SceneObject* bare = Box("bare", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* fade = Add<TweenAlpha>(bare, 0.5f);
  // The capture has to exist before the activation, since that is when the error is logged.
  LogCapture log;
  bare->SetActive(true);
  EXPECT_TRUE(log.Contains("不存在grahpic 或者 CanvasGroup bare", LogLevel::Error));
  fade->Play();
  // With no target there is no tween to return, so callers must accept null. The calls around this
  // one have no result to compare; they pass by returning normally.
  EXPECT_EQ(fade->CreateNewTween(), nullptr);
  fade->TryImmediateFinish(0.5f);
}

TEST_F(UTweenTest, AnAwakeFadeStartsHiddenAndEndsAfterDelayAndDurationPreferringTheGroup) {
  SceneObject* panel = Box("panel", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* image = panel->AddComponent<Image>();
  auto* group = panel->AddComponent<CanvasGroup>();
  auto* fade = Add<TweenAlpha>(panel, 0.3f);
  fade->fromAlpha = 0.0f;
  fade->toAlpha = 1.0f;
  fade->delay = 0.2f;
  fade->bAwakePlay = true;
  int finished = 0;
  // Keeps the closure's bound object alive for the whole test. The lambda writes to the local
  // counter by reference, so the counter must outlive the last callback.
  Ref<Object> owner = MakeRef<Object>();
  fade->tweenerFinish = Delegate<void()>::Closure(owner.Get(), [&] { ++finished; });

  panel->SetActive(true);
  // The from-state is applied on activation, not when the delay ends; otherwise the panel would
  // flash at full alpha for 0.2 seconds.
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);
  Frames(5);  // Still inside the delay.
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);
  // Seventeen frames in total must cover 0.2 + 0.3 = 0.5 seconds, while the first five must stay
  // below 0.2.
  Frames(12);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 1.0f);
  EXPECT_EQ(finished, 1);
  // With both components present only the group fades; the image keeps its own alpha.
  EXPECT_FLOAT_EQ(image->GetColor().a, 1.0f);
  // The reported duration includes the delay: 0.2 + 0.3.
  EXPECT_FLOAT_EQ(fade->GetDuration(), 0.5f);
}

TEST_F(UTweenTest, BackwardPlayStartsAtTheToStateIgnoresTheDelayAndReportsTheRewind) {
  SceneObject* node = Box("node", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* scale = Add<TweenScale>(node, 0.2f);
  scale->from = 1.0f;
  scale->to = 2.0f;
  // Far longer than the eight frames stepped below, so a backward play that waited for it would
  // still show scale 2.
  scale->delay = 5.0f;
  int forward = 0;
  int rewound = 0;
  Ref<Object> owner = MakeRef<Object>();
  scale->tweenerFinish = Delegate<void()>::Closure(owner.Get(), [&] { ++forward; });
  scale->rewindFinish = Delegate<void()>::Closure(owner.Get(), [&] { ++rewound; });
  node->SetActive(true);

  scale->backPlay(false);
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalScale().x, 2.0f);
  Frames(8);
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalScale().x, 1.0f);
  EXPECT_EQ(rewound, 1);

  // Playing again interrupts the running tween silently and starts from the from-state.
  scale->delay = 0.0f;
  scale->Play();
  // Two frames leave the 0.2 second tween unfinished, so the next Play really interrupts it.
  Frames(2);
  scale->Play();
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalScale().x, 1.0f);
  Frames(8);
  // Two forward plays but one finish: the interrupted one reported nothing, neither as a finish
  // nor as a rewind.
  EXPECT_EQ(forward, 1);
  EXPECT_EQ(rewound, 1);
}

TEST_F(UTweenTest, ImmediateRestartJumpsOneSecondAndImmediateFinishNeedsNoTween) {
  SceneObject* node = Box("node", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* move = Add<TweenLocalPosition>(node, 0.5f);
  move->to = {100.0f, 0.0f, 0.0f};
  node->SetActive(true);
  // The immediate restart moves the tween one second on. That passes the end of a 0.5 second
  // tween, giving 100, but is only half of the 2 second one below, giving 50.
  move->Restart(true);
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalPosition().x, 100.0f);

  move->duration = 2.0f;
  move->Restart(true);
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalPosition().x, 50.0f);

  move->Stop();
  // With the tween stopped, the position is written directly: 0 gives the from-state and 1 the
  // to-state. No tween may be left active afterwards.
  move->TryImmediateFinish(0.0f);
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalPosition().x, 0.0f);
  move->TryImmediateFinish(1.0f);
  EXPECT_FLOAT_EQ(node->GetTransform()->GetLocalPosition().x, 100.0f);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(UTweenTest, AxisScalesKeepTheOtherAxesAndPunchStatesAreAbsolute) {
  SceneObject* node = Box("node", {10.0f, 10.0f}, {0.0f, 0.0f});
  // Three different axis values, so a tween that wrote y or z as well as x would show.
  node->GetTransform()->SetLocalScale({2.0f, 3.0f, 1.0f});
  auto* scaleX = Add<TweenScaleX>(node, 0.5f);
  scaleX->from = 0.5f;
  scaleX->to = 1.0f;
  node->SetActive(true);
  scaleX->ResetUI();
  EXPECT_EQ(node->GetTransform()->GetLocalScale(), Vector3(0.5f, 3.0f, 1.0f));
  scaleX->immediatelyFinish();
  EXPECT_EQ(node->GetTransform()->GetLocalScale(), Vector3(1.0f, 3.0f, 1.0f));

  SceneObject* other = Box("other", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* punch = Add<TweenPunchScale>(other, 0.5f);
  punch->from = 1.0f;
  punch->to = 0.2f;
  other->SetActive(true);
  punch->immediatelyFinish();
  // The to value is the final scale itself, not an offset: adding it to from would give 1.2.
  EXPECT_EQ(other->GetTransform()->GetLocalScale(), Vector3(0.2f, 0.2f, 0.2f));
}

TEST_F(UTweenTest, EveryKindKeepsItsValuesThroughAPrefab) {
  SceneObject* node = Box("node", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* turn = node->AddComponent<TweenRotation>();
  turn->from = {0.0f, 0.0f, 10.0f};
  // 370 degrees is the same direction as the from angle of 10, so a round trip that normalised
  // angles would lose the full turn.
  turn->to = {0.0f, 0.0f, 370.0f};
  turn->model = RotateMode::FastBeyond360;
  auto* move = node->AddComponent<TweenPosition>();
  move->to = {1.0f, 2.0f, 3.0f};
  auto* slide = node->AddComponent<TweenAnchPositionX>();
  slide->from = -40.0f;
  auto* punch = node->AddComponent<TweenPunchScale>();
  punch->to = 0.2f;
  const std::string json = PrefabAsset::ToJson(*node);
  std::string error;
  Ref<PrefabAsset> prefab = PrefabAsset::FromJson("node", json, error);
  ASSERT_TRUE(prefab) << error;
  SceneObject* copy = prefab->Instantiate();
  ASSERT_NE(copy, nullptr);
  const auto* turned = copy->GetComponent<TweenRotation>();
  EXPECT_EQ(turned->to, Vector3(0.0f, 0.0f, 370.0f));
  EXPECT_EQ(turned->model, RotateMode::FastBeyond360);
  EXPECT_EQ(copy->GetComponent<TweenPosition>()->to, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(copy->GetComponent<TweenAnchPositionX>()->from, -40.0f);
  EXPECT_EQ(copy->GetComponent<TweenPunchScale>()->to, 0.2f);
}

TEST_F(UTweenTest, GroupsKeepTheirMembersInOrderAndDropLeaversAndDeadEntries) {
  auto* groups = UITweenGroupManager::Instance();
  SceneObject* a = Box("a", {10.0f, 10.0f}, {0.0f, 0.0f});
  SceneObject* b = Box("b", {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* first = a->AddComponent<TweenScale>();
  auto* second = b->AddComponent<TweenScale>();
  groups->AddPanelGroupTween(1002, first);
  groups->AddPanelGroupTween(1002, second);
  // Adding a member again neither duplicates it nor moves it to the end.
  groups->AddPanelGroupTween(1002, first);
  EXPECT_EQ(groups->GetTweensByGroupId(1002), (std::vector<UTween*>{first, second}));
  EXPECT_EQ(groups->FindTweensByGroupId(7), nullptr);

  groups->RemovePanelGroupTween(1002, first);
  EXPECT_EQ(groups->GetTweensByGroupId(1002), (std::vector<UTween*>{second}));
  groups->RemovePanelGroupTween(1002, second);
  // A group that has lost its last member stays as an empty list, unlike an id that was never
  // used, which gives null.
  ASSERT_NE(groups->FindTweensByGroupId(1002), nullptr);
  EXPECT_TRUE(groups->FindTweensByGroupId(1002)->empty());

  groups->Dispose();
  // The instance is fetched anew, since the earlier pointer is not relied on after Dispose.
  EXPECT_EQ(UITweenGroupManager::Instance()->FindTweensByGroupId(1002), nullptr);
}

}  // namespace
}  // namespace velk::test
