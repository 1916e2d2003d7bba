/*
 * Exercises an effect player that switches on the child objects of a group, either at once or a
 * few per queue tick, and a helper that writes integer properties to renderers. Spread plays hand
 * their activations to the singleton action queue, so nothing appears until QueueFrame ticks it,
 * and Stop has to undo both what is on and what is still waiting. A quality change arrives through
 * the event manager and replays the last request of a player that has not been stopped.
 */
#include <gtest/gtest.h>

#include "common/effects/n_art_gfx_player.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/sequence/action_sequence_manager.h"
#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using NArtToolkit::GFXQuality;
using NArtToolkit::NArtGFXPlayer;

class NArtGFXPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ActionSequenceManager::Instance()->Start(); }
  void TearDown() override {
    // The queue goes before the scene, so no waiting activation outlives the objects it refers to.
    if (auto* queue = ActionSequenceManager::TryInstance()) queue->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  /// An effect whose high group has `members` inactive children.
  NArtGFXPlayer* Effect(int members) {
    velk::SceneObject* root = velk::SceneObject::Create("Fx");
    auto* player = root->AddComponent<NArtGFXPlayer>();
    for (int i = 0; i < members; ++i) {
      velk::SceneObject* part = velk::SceneObject::Create("Part", root->GetTransform());
      part->SetActive(false);
      player->LODHigh.res.emplace_back(part);
    }
    // Init comes after the group is filled, and the parts are already off, so each test starts
    // with an active count of 0.
    player->Init();
    return player;
  }
  static int Active(const NArtGFXPlayer* player) {
    int count = 0;
    // A destroyed member tests false and counts as inactive, so the list may keep entries whose
    // objects are gone.
    for (const auto& member : player->LODHigh.res)
      count += member && member->GetActiveSelf() ? 1 : 0;
    return count;
  }
  void QueueFrame() { ActionSequenceManager::Instance()->Tick(0.1f); }
};

TEST_F(NArtGFXPlayerTest, SpreadPlaysActivateMembersOverFrames) {
  NArtGFXPlayer* player = Effect(3);
  // Only the high group has members here, yet a Medium request turns them on, while Quality still
  // reports the value that was asked for.
  player->Play(GFXQuality::Medium, false);
  EXPECT_EQ(player->Quality, int32_t(GFXQuality::Medium));
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(Active(player), 0);
  QueueFrame();
  EXPECT_EQ(Active(player), 2) << "the queue's default count a frame";
  QueueFrame();
  EXPECT_EQ(Active(player), 3);
  player->Play(GFXQuality::High, false);
  QueueFrame();
  EXPECT_EQ(Active(player), 3) << "a playing group is not restarted";

  player->Stop();
  EXPECT_EQ(Active(player), 0);
  EXPECT_TRUE(player->GetSceneObject()->GetActiveSelf()) << "stopping keeps the object active";
  player->Play(GFXQuality::High, false);
  QueueFrame();
  EXPECT_EQ(Active(player), 2) << "a play after a stop spreads again from the first member";
}

TEST_F(NArtGFXPlayerTest, DirectPlaysAndDestroyedMembersAreSafe) {
  NArtGFXPlayer* player = Effect(3);
  player->LODHigh.res[1]->Destroy();
  player->Play(GFXQuality::Low, true);
  EXPECT_EQ(Active(player), 2) << "at once, skipping the destroyed member";
  player->Stop();
  NArtGFXPlayer* other = Effect(2);
  other->Play(GFXQuality::High, false);
  // The member is destroyed after its activation was queued, so of the two waiting entries only
  // one still has an object to switch on.
  other->LODHigh.res[0]->Destroy();
  QueueFrame();
  EXPECT_EQ(Active(other), 1) << "a queued activation of a destroyed member does nothing";
  other->GetSceneObject()->Destroy();
  QueueFrame();
}

TEST_F(NArtGFXPlayerTest, PropsBlockWritesOneIntPerRenderer) {
  velk::SceneObject* root = velk::SceneObject::Create("Shadow");
  auto* props = root->AddComponent<NArtToolkit::NArtPropsBlock>();
  auto* a =
      velk::SceneObject::Create("A", root->GetTransform())->AddComponent<velk::MeshRenderer>();
  auto* b =
      velk::SceneObject::Create("B", root->GetTransform())->AddComponent<velk::MeshRenderer>();
  // Renderers and integers are paired by index: a gets 3 and b gets 5.
  props->MeshRenderers = {velk::Weak<velk::MeshRenderer>(a), velk::Weak<velk::MeshRenderer>(b)};
  props->PropInts = {3, 5};
  props->PropName = "_Style";
  velk::MaterialPropertyBlock block;
  // One block serves both renderers, so this also shows that each keeps its own value: a still
  // reads 3 although the same block carried 5 for b.
  props->SetMaterailProperty(&block);
  velk::MaterialPropertyBlock read;
  b->GetPropertyBlock(read);
  EXPECT_EQ(read.GetInt("_Style"), 5);
  a->GetPropertyBlock(read);
  EXPECT_EQ(read.GetInt("_Style"), 3);

  // One integer for two renderers: if the matching part were written anyway, a would read 1
  // instead of 3.
  props->PropInts = {1};
  velk::MaterialPropertyBlock untouched;
  props->SetMaterailProperty(&untouched);
  a->GetPropertyBlock(read);
  EXPECT_EQ(read.GetInt("_Style"), 3) << "lists of different lengths do nothing";
}

TEST_F(NArtGFXPlayerTest, StoppingDropsQueuedActivations) {
  NArtGFXPlayer* player = Effect(3);
  player->Play(GFXQuality::High, false);
  player->Stop();
  // Two frames are needed to prove the queue empty: at two members a frame, three waiting members
  // would take 2 + 1.
  QueueFrame();
  QueueFrame();
  EXPECT_EQ(Active(player), 0) << "a stopped effect shows none of the members it had queued";
}

TEST_F(NArtGFXPlayerTest, QualityChangeReplaysAtOnceAtTheLastRequest) {
  NArtGFXPlayer* player = Effect(3);
  player->GetSceneObject()->SetActive(false);
  player->GetSceneObject()->SetActive(true);
  player->Play(GFXQuality::Low, false);
  // The members go dark behind the player's back, through the objects and the group and not
  // through the player's own Stop. The player therefore still counts as playing, and only the
  // event can bring them back.
  for (const auto& member : player->LODHigh.res)
    member->SetActive(false);
  player->LODHigh.Stop();
  EventManager::Instance()->PostMessage(EEventType::GameQualityChangeEvent);
  // No queue frame runs between the event and this check, so a spread replay would still show 0
  // here.
  EXPECT_EQ(Active(player), 3) << "replayed directly, without spreading";
  EXPECT_EQ(player->LastRequested(), GFXQuality::Low);
  player->Stop();
  EventManager::Instance()->PostMessage(EEventType::GameQualityChangeEvent);
  EXPECT_EQ(Active(player), 0) << "a stopped player does not replay";
}

}  // namespace
