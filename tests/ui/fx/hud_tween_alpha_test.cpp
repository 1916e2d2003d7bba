// The HUD fades: a band of detail levels shows an element, a fade-in waits 0.1 s and lasts 0.4 s,
// a new fade interrupts the old where it stands, and the manager queues one switching per record.
#include <gtest/gtest.h>

#include "../kit/kit_fixture.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/sequence/action_sequence_manager.h"
#include "engine/ui/canvas_group.h"
#include "ui/fx/hud_tween_alpha.h"

namespace velk::test {
namespace {

using namespace Velk::UI;

class HudFadeTest : public KitTest {
 protected:
  void TearDown() override {
    if (auto* actions = ActionSequenceManager::TryInstance()) actions->Dispose();
    KitTest::TearDown();
  }
};

TEST_F(HudFadeTest, TheBandShowsTheElementAndAFadeOutInterruptsAFadeIn) {
  SceneObject* element = Box("element", {50, 20}, {0, 0});
  auto* group = element->AddComponent<CanvasGroup>();
  auto* fade = element->AddComponent<HudTweenAlpha>();
  fade->_group = group;
  element->SetActive(true);
  fade->SetShowHUDLevel(3, 5);
  fade->ShowHud();  // No detail level yet: hidden, out of the UI plane.
  EXPECT_EQ(fade->State(), HudFadeState::HIDE);
  EXPECT_FLOAT_EQ(element->GetTransform()->GetLocalPosition().z, HudTweenAlpha::kHiddenZ);

  fade->OnCameraLodChange(5);
  EXPECT_EQ(fade->State(), HudFadeState::ShowTween);
  EXPECT_FLOAT_EQ(element->GetTransform()->GetLocalPosition().z, 0.0f);
  Frame(2);  // within the 0.1 s delay: nothing faded yet
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);
  Frame();
  Frame(3);
  const float halfway = group->GetAlpha();
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);

  // Out of the band before the fade-in ends: it fades out from where it stood.
  fade->OnCameraLodChange(6);
  EXPECT_EQ(fade->State(), HudFadeState::HIDETween);
  Frame();
  EXPECT_LT(group->GetAlpha(), halfway);
  Frame(15);
  EXPECT_EQ(fade->State(), HudFadeState::HIDE);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);
  EXPECT_FLOAT_EQ(element->GetTransform()->GetLocalPosition().z, HudTweenAlpha::kHiddenZ);

  // Both ends of the band show it; a band change alone changes nothing on screen.
  fade->OnCameraLodChange(3);
  Frame(16);
  EXPECT_EQ(fade->State(), HudFadeState::Show);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 1.0f);
  fade->SetShowHUDLevel(0, 1);
  EXPECT_EQ(fade->State(), HudFadeState::Show);
}

TEST_F(HudFadeTest, TheManagerQueuesOnlyTheLatestSwitchingOfARecord) {
  SceneObject* host = SceneObject::Create("fades");
  auto* manager = host->AddComponent<HudTweenAlphaManager>();
  SceneObject* element = Box("element", {50, 20}, {0, 0});
  element->SetActive(true);
  auto* rect = static_cast<RectTransform*>(element->GetTransform());
  auto* group = element->AddComponent<CanvasGroup>();
  auto* actions = ActionSequenceManager::Instance();
  actions->Start();

  // Outside its band (no level is current): hidden, nothing to switch.
  HudComponentData* data = manager->Enter(rect, nullptr, group, 2, 4);
  EXPECT_EQ(data->currStatue, HudFadeState::HIDE);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);
  EXPECT_EQ(actions->PendingCount(ActionSeqEnum::HUDComponent, data->Uid), 0);

  // Shown and hidden again within one frame: once the fade-out ends, only the switching off
  // waits.
  LodIdChange change;
  change.lodId = 3;
  EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
  change.lodId = 7;
  EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
  EXPECT_EQ(data->currStatue, HudFadeState::HIDETween);
  Frame(13);
  EXPECT_EQ(data->currStatue, HudFadeState::HIDE);
  EXPECT_EQ(actions->PendingCount(ActionSeqEnum::HUDComponent, data->Uid), 1);
  EXPECT_FALSE(data->isShow);

  // Back in the band: switched on when the queue gets there, faded in by 0.5 s.
  change.lodId = 2;
  EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
  element->SetActive(false);
  actions->Tick(1.0f / 30.0f);
  EXPECT_TRUE(element->IsActiveInHierarchy());
  Frame(16);
  EXPECT_EQ(data->currStatue, HudFadeState::Show);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 1.0f);

  manager->Exit(data);
  EXPECT_EQ(manager->Count(), 0u);
  manager->Exit(data);  // not kept any more: nothing happens
}

}  // namespace
}  // namespace velk::test
