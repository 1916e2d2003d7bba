/*
 * Exercises the manager of the endless land's blocks and reads the result from both halves of a
 * block, logic and render. A block is spawned under a uid, its model arrives only once frames are
 * pumped, and its three markers are then read back as a string of ones and zeros. Selection
 * reports leave through script event 10103 and are gathered in a Lua table that the tests drain
 * between steps. The manager is a singleton shared with the fixture's world, so each test ends it
 * before that world goes down.
 */
#include "home/modes/endless/endless_land_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../home_fixture.h"
#include "endless_block_model.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/modes/endless/l_endless_land_block.h"
#include "home/modes/endless/r_endless_land_block.h"

namespace home_test {
namespace {

using velk::Vector3;

/// Which markers show: add, occupied, selection.
std::string Markers(const REndlessLandBlock& block) {
  // A null marker reads as hidden, so the string has three digits in any case.
  auto shown = [](const velk::Transform* marker) {
    return marker && marker->GetSceneObject()->GetActiveSelf() ? "1" : "0";
  };
  // The first digit is wrapped in a std::string because two char pointers cannot be added.
  return std::string(shown(block.AddMarker())) + shown(block.OccupiedMarker()) +
         shown(block.SelectMarker());
}

class EndlessLandTest : public HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    endless_test::ServeBlockModel();
    // Each report becomes one string: the flag, then the second argument if there is one.
    // Selecting a block at position index 4 gives "true 4", and a report without an index gives
    // plain "false".
    Run(R"(selections = {}
           onEvent = function(id, args)
             if id == 10103 then
               selections[#selections + 1] = tostring(args[1]) .. (args[2] and (" " .. args[2]) or "")
             end
           end)");
  }
  void TearDown() override {
    // The null check covers a test in which no manager exists, where there is nothing to end.
    if (auto* endless = EndlessLandManager::TryInstance()) endless->End();
    HomeWorld::TearDown();
  }
  // Returns the reports since the last call and empties the table, so that each expectation sees
  // only the steps just before it.
  std::vector<std::string> TakeSelections() {
    auto taken = Global<std::vector<std::string>>("selections");
    Run("selections = {}");
    return taken;
  }

  static EndlessLandManager& Land() { return *EndlessLandManager::Instance(); }
  // The block is dereferenced unchecked, so the uid must name a live one. After a delete, ask
  // GetRBlock itself, which then gives null.
  static REndlessLandBlock& Render(int32_t uid) { return *Land().GetRBlock(uid); }
};

TEST_F(EndlessLandTest, ABlockDrawsItsStateOnceItsModelIsIn) {
  LEndlessLandBlock* own = Land().SpawnEndlessBlock(1, 4, {10, 3, 20}, true);
  ASSERT_NE(own, nullptr);
  // Spawning a uid that is already live returns the same object and ignores the new index,
  // position and owner; the checks that follow still find index 4 and x 10.
  EXPECT_EQ(Land().SpawnEndlessBlock(1, 9, {0, 0, 0}, false), own) << "the live block unchanged";
  EXPECT_EQ(own->GetPosIndex(), 4);
  EXPECT_EQ(own->GetCurPosition(), Vector3(10, 0, 20)) << "the height is dropped";
  velk::Transform* node = Render(1).GetTarget();
  EXPECT_EQ(node->GetParent()->GetSceneObject()->GetName(), "REndless");
  EXPECT_EQ(node->GetPosition(), Vector3(10, 0, 20));
  const auto* collider = node->GetSceneObject()->GetComponent<velk::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->IsTrigger());
  EXPECT_EQ(collider->GetSize(), Vector3(5, 0.1f, 5));

  // The legion is set while there is no model to draw on. The logic half keeps it, and the markers
  // show it as soon as the model is in, without a second message.
  own->SetLegionId(77);
  EXPECT_EQ(Render(1).Model(), nullptr) << "a message before the model changes nothing";
  Pump();
  ASSERT_NE(Render(1).Model(), nullptr);
  EXPECT_EQ(Render(1).Model()->GetLocalScale(), Vector3(0.8f, 0.8f, 0.8f));
  EXPECT_EQ(Markers(Render(1)), "010") << "own, with a legion, normal";

  own->SetLegionId(0);
  EXPECT_EQ(Markers(Render(1)), "100") << "own and empty: room for a legion";
  // The new limit reaches blocks that are already drawn: the empty own block changes from "100" to
  // "010" without being spawned again.
  Land().SetLegionNumMax(true);
  EXPECT_EQ(Markers(Render(1)), "010") << "the legions are at their maximum";
  Land().SetLegionNumMax(true);

  // This block has no legion either, yet it shows as occupied, because it is not the player's own.
  Land().SpawnEndlessBlock(2, 5, {15, 0, 20}, false);
  Pump();
  EXPECT_EQ(Markers(Render(2)), "010") << "another player's block";
  Land().SetBlockVisible(false, true);
  EXPECT_TRUE(node->GetSceneObject()->GetActiveSelf()) << "only the others' hide";
  EXPECT_FALSE(Render(2).GetTarget()->GetSceneObject()->GetActiveSelf());
  // The message after the check is evaluated only on failure, so front() never runs on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(EndlessLandTest, SelectionIsReportedOnlyWhenItChanges) {
  Land().SpawnEndlessBlock(1, 4, {0, 0, 0}, true);
  Land().SpawnEndlessBlock(2, 6, {5, 0, 0}, true);
  Pump();
  Land().ChangeBlockSelect(1);
  // Selecting the same uid again reports nothing. The 4 in the report is the block's position
  // index, not its uid.
  Land().ChangeBlockSelect(1);
  EXPECT_EQ(TakeSelections(), (std::vector<std::string>{"true 4"}));
  EXPECT_EQ(Land().GetLBlock(1)->GetState(), EndlessState::Select);
  // Uid 99 names no block, so the report carries no index, but block 1 still loses its selection.
  Land().ChangeBlockSelect(99);
  EXPECT_EQ(TakeSelections(), (std::vector<std::string>{"false"})) << "no such block";
  EXPECT_EQ(Land().CurSelectBlockUid(), 99) << "recorded all the same";
  EXPECT_EQ(Land().GetLBlock(1)->GetState(), EndlessState::Normal);
  // What counts as a change is the uid, not the block: going from 99 to 0 is reported although
  // neither names one.
  Land().ChangeBlockSelect(0);
  EXPECT_EQ(TakeSelections(), (std::vector<std::string>{"false"}));

  // An exchange swaps the legions and selects the second block.
  Land().SetLegionByUid(1, 11);
  Land().SetLegionByUid(2, 22);
  Land().ExchangeBlockLegion(1, 2);
  EXPECT_EQ(Land().GetLBlock(1)->GetLegionUid(), 22);
  EXPECT_EQ(Land().GetLBlock(2)->GetLegionUid(), 11);
  EXPECT_EQ(TakeSelections(), (std::vector<std::string>{"true 6"}));
  EXPECT_EQ(Markers(Render(2)), "001") << "selected with its legion";
  EXPECT_TRUE(Render(2).IsValid());
  // Both uids must name a block before anything moves; otherwise block 1 would lose its legion 22
  // to a block that does not exist.
  Land().ExchangeBlockLegion(1, 42);
  EXPECT_EQ(Land().GetLBlock(1)->GetLegionUid(), 22) << "a uid that names no block: nothing";

  // A reset clears legions and selection without redrawing or reporting.
  Land().ResetAllBlocks();
  EXPECT_EQ(Land().GetLBlock(2)->GetLegionUid(), 0);
  EXPECT_EQ(Land().CurSelectBlockUid(), 0);
  EXPECT_EQ(Markers(Render(2)), "001") << "the markers stay as drawn";
  EXPECT_TRUE(TakeSelections().empty());
}

TEST_F(EndlessLandTest, OnlyOwnBlocksHoldADragPointBoundsIncluded) {
  // No frames are pumped in this test: the bounds answer before the model is in.
  Land().SpawnEndlessBlock(1, 0, {10, 0, 10}, true);
  Land().SpawnEndlessBlock(2, 1, {30, 0, 10}, false);
  struct Case {
    Vector3 point;
    bool inside;
  };
  // A block is 5 wide, so the one at (10, 10) covers 7.5 to 12.5 on x and z with both ends
  // included. Height is ignored, which is why y 50 still hits. The last point is the centre of
  // block 2, which is not the player's own.
  const Case cases[] = {
      {{10, 0, 10}, true},     {{12.5f, 0, 7.5f}, true}, {{7.5f, 50, 12.5f}, true},
      {{12.6f, 0, 10}, false}, {{10, 0, 12.51f}, false}, {{30, 0, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Land().CheckPointInBounds(c.point), c.inside)
        << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
}

TEST_F(EndlessLandTest, ABlockDeletedWhileItsModelLoadsStaysHiddenAndComesBackWhole) {
  Land().SpawnEndlessBlock(1, 0, {0, 0, 0}, true);
  // The node is fetched before the delete, since uid 1 no longer leads to it afterwards.
  velk::SceneObject* node = Render(1).GetTarget()->GetSceneObject();
  Land().DeleteEndlessBlock(1);
  // Deleting a uid that is already gone must do nothing, not put the pair into the pool twice.
  Land().DeleteEndlessBlock(1);
  EXPECT_EQ(Land().GetRBlock(1), nullptr);
  EXPECT_FALSE(Land().CheckInEndless());
  EXPECT_EQ(node->GetName(), "Unused EndlessBlock");
  // Lets the load that was under way at the delete finish.
  Pump();
  EXPECT_FALSE(node->GetActiveSelf()) << "the model's arrival shows nothing";

  // The pooled pair comes back for another uid and loads its model again.
  Land().SpawnEndlessBlock(5, 3, {5, 0, 5}, true);
  EXPECT_EQ(Render(5).GetTarget()->GetSceneObject(), node) << "pooled";
  Pump();
  ASSERT_NE(Render(5).Model(), nullptr);
  EXPECT_TRUE(node->GetActiveSelf());
  EXPECT_EQ(Markers(Render(5)), "100");
  EXPECT_EQ(Render(5).GetTarget()->GetPosition(), Vector3(5, 0, 5));

  // A block whose model is in keeps it across reuse.
  velk::Transform* model = Render(5).Model();
  Land().DeleteEndlessBlock(5);
  Land().SpawnEndlessBlock(6, 3, {0, 0, 5}, false);
  // No frames are pumped after this spawn, so the model must be there at once. The markers are
  // drawn afresh for the new owner, "010" instead of "100".
  EXPECT_EQ(Render(6).Model(), model);
  EXPECT_EQ(Markers(Render(6)), "010");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(EndlessLandTest, AHitOnABlockNamesItsLogicHalf) {
  LEndlessLandBlock* block = Land().SpawnEndlessBlock(1, 0, {0, 0, 0}, true);
  LActor* found = nullptr;
  EXPECT_TRUE(Land().OnCast(Render(1).GetTarget()->GetSceneObject(), found));
  EXPECT_EQ(found, block);
  // A miss also clears the out parameter, so no earlier hit is left in it.
  EXPECT_FALSE(Land().OnCast(nullptr, found));
  EXPECT_EQ(found, nullptr);
  std::vector<LActor*> list;
  // Starting at 7 proves that the call itself writes the -1. The list form reports no hit even for
  // an object that OnCast accepts.
  int index = 7;
  EXPECT_FALSE(
      Land().OnCastArrar({Render(1).GetTarget()->GetSceneObject()}, list, index, {}, true));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace home_test
