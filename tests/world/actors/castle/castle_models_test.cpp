// A render castle's loaded pieces: the arena and the replacement model, with loads that finish
// after the request changed.
#include <gtest/gtest.h>

#include "castle_fixture.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"

namespace {

using castle_test::CastleWorld;
using Msg = GameDefine::MapMsg;

// Castle 2101 is spawned after the base SetUp, and both of its halves are kept: messages go in
// through the logic castle, results are read from the render castle. A requested load finishes in
// Pump, so whatever a test sends before Pump reaches the castle while its load is still under way.
class CastleModelsTest : public CastleWorld {
 protected:
  void SetUp() override {
    CastleWorld::SetUp();
    for (const char* path : {"models/prefabs/castleArena", "models/prefabs/replace_a",
                             "models/prefabs/replace_b", "models/prefabs/replace_c"})
      AddPrefab(path);
    castle = CastleManager::Instance()->SpawnCastle(2101, 5, {0.0f, 0.0f, 0.0f}, true, 1, nullptr,
                                                    1.0f, 1.0f, 1.0f);
    render = CastleManager::Instance()->GetRCastle(2101);
  }
  LCastle* castle = nullptr;
  RCastle* render = nullptr;
};

TEST_F(CastleModelsTest, AnArenaThatLoadedWhileHiddenIsShownWhenAskedAgain) {
  Run("arenaRows = { {1, 3} }");
  castle->SendMessage(int(Msg::SHOWARENACOLLIDER), {true});
  // The hide goes out before Pump, so the load ends for a request that no longer holds. The prefab
  // may arrive, but no arena object may be made from it.
  castle->SendMessage(int(Msg::SHOWARENACOLLIDER), {false});
  Pump();
  EXPECT_FALSE(render->ArenaObject());
  // No Pump follows this show. The prefab came in during the hidden load, so the arena has to
  // stand as soon as the message returns.
  castle->SendMessage(int(Msg::SHOWARENACOLLIDER), {true});
  ASSERT_TRUE(render->ArenaObject());
  EXPECT_EQ(render->ArenaObject()->GetLocalScale(), velk::Vector3(12.0f, 12.0f, 12.0f));
  EXPECT_EQ(castle->collisionSize, 12.0f);
  // One event for the whole test so far, although the arena was asked for twice.
  EXPECT_EQ(CountEvents("9118 5 5"), 1);
  // The castle's own collider is off while the arena is shown, and the hide below has to switch it
  // on again.
  EXPECT_FALSE(render->Collider()->IsEnabled());
  // Hiding scales the arena to zero and keeps the object, which is why ArenaObject() can still be
  // read afterwards. The collision size falls from 12 to 0 with it.
  castle->SendMessage(int(Msg::SHOWARENACOLLIDER), {false});
  EXPECT_EQ(render->ArenaObject()->GetLocalScale(), velk::Vector3::Zero());
  EXPECT_EQ(castle->collisionSize, 0.0f);
  EXPECT_TRUE(render->Collider()->IsEnabled());
}

TEST_F(CastleModelsTest, AReplacementStandsForTheCityAndALateLoadOfAnOldRequestIsDropped) {
  auto show = [&](const char* path, bool visible) {
    // The parameters are read by position: path, tint, visible flag, then two numbers. The 2.0
    // comes back below as the height of the collider's centre.
    castle->SendMessage(int(Msg::SHOWREPLACEMODEL),
                        {std::string(path), velk::Color::White(), visible, 2.0, 0.0});
  };
  show("models/prefabs/replace_a", true);
  Pump();
  ASSERT_TRUE(render->ReplaceModel());
  EXPECT_TRUE(castle->bShowReplaceModel);
  EXPECT_FALSE(render->CityRoot()->GetSceneObject()->GetActiveSelf());
  EXPECT_EQ(render->Collider()->GetCenter(), velk::Vector3(0.0f, 2.0f, 0.0f));
  show("models/prefabs/replace_a", false);  // the same path: hidden, kept
  EXPECT_TRUE(render->HoldsInstance("models/prefabs/replace_a"));
  // Hiding the replacement does not bring the city back. Its root stays inactive until
  // CITYBUILDVISIBLE asks for it at the end of the test.
  EXPECT_FALSE(render->CityRoot()->GetSceneObject()->GetActiveSelf());
  // A different path gives up the old model within the message itself: no Pump runs before the
  // checks that neither the instance nor the asset of replace_a is still held.
  show("models/prefabs/replace_b", true);
  EXPECT_FALSE(render->HoldsAsset("models/prefabs/replace_a"));
  EXPECT_FALSE(render->HoldsInstance("models/prefabs/replace_a"));
  // Sent while replace_b is still loading. The next Pump ends both loads, and the result for
  // replace_b has to be thrown away because its path is no longer the wanted one.
  show("models/prefabs/replace_c", true);
  Pump();
  EXPECT_FALSE(render->HoldsInstance("models/prefabs/replace_b"));
  EXPECT_TRUE(render->HoldsInstance("models/prefabs/replace_c"));
  castle->SendMessage(int(Msg::CITYBUILDVISIBLE), {true});
  EXPECT_TRUE(render->CityRoot()->GetSceneObject()->GetActiveSelf());
}

TEST_F(CastleModelsTest, AnEffectRequestedTwiceWhileLoadingMakesOneInstance) {
  const ActorMsgParams play = {true, std::string("models/prefabs/replace_a"), velk::Vector3::One(),
                               velk::Vector3::Zero(), velk::Quaternion::Identity()};
  castle->SendMessage(int(Msg::CONTROLCASTLEEFFECT), play);
  // The second request meets the first one's unfinished load. Were each to make its own instance
  // when the load ends, the city root would have three children instead of two.
  castle->SendMessage(int(Msg::CONTROLCASTLEEFFECT), play);
  Pump();
  EXPECT_EQ(render->CityRoot()->ChildCount(), 2);  // the buildings' root and the effect
  castle->SendMessage(int(Msg::CONTROLCASTLEEFFECT),
                      {true, std::string("models/prefabs/replace_b"), velk::Vector3::One(),
                       velk::Vector3::Zero(), velk::Quaternion::Identity()});
  // The stop overtakes the load, which then ends in Pump with nobody wanting it. The asset must be
  // let go as well as the instance, or it would stay held for an effect that never plays.
  castle->SendMessage(int(Msg::CONTROLCASTLEEFFECT),
                      {false, std::string("models/prefabs/replace_b")});
  Pump();
  EXPECT_FALSE(render->HoldsInstance("models/prefabs/replace_b"));
  EXPECT_FALSE(render->HoldsAsset("models/prefabs/replace_b"));
}

}  // namespace
