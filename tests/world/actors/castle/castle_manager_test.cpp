/*
 * Runs the castle manager through spawning, queued deletion, tile ownership, picking, view scaling
 * and placing mode, and checks it from outside through lookups, counts and the events the scripts
 * receive. A castle is a logic and render pair under one uid. Deleting hides it at once but only
 * queues the pair; Tick then works the queue off in batches, frees the tile and reports event
 * 9116. Tests therefore tick the manager before they look at the results of a deletion. Placing
 * mode spreads its work over frames of the frame loop instead.
 */
#include "world/actors/castle/castle_manager.h"

#include <gtest/gtest.h>

#include "castle_fixture.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"

namespace {

using castle_test::CastleWorld;

class CastleManagerTest : public CastleWorld {
 protected:
  // The castle gets the id 7 and, by default, stands at (5, 0, 5) with type 1. Castles spawned at
  // the default position share one tile, so tests that need separate tiles pass their own
  // positions.
  LCastle* Spawn(int64_t uid, velk::Vector3 pos = {5.0f, 0.0f, 5.0f}, int type = 1) {
    return CastleManager::Instance()->SpawnCastle(uid, 7, pos, false, type, nullptr, 1.0f, 1.0f,
                                                  2.0f);
  }
};

TEST_F(CastleManagerTest, SpawningALiveUidKeepsThePairAndMovesIt) {
  LCastle* first = Spawn(2001, {5.0f, 0.0f, 5.0f}, 3);
  // The live pair is reused: the new position is taken over, but the type stays 3 although 9 is
  // asked for.
  LCastle* again = Spawn(2001, {50.0f, 0.0f, 50.0f}, 9);
  EXPECT_EQ(first, again);
  EXPECT_EQ(again->GetCastleType(), 3);
  EXPECT_EQ(again->GetCurPosition().x, 50.0f);
  EXPECT_EQ(again->GetID(), 7);
  EXPECT_EQ(CastleManager::Instance()->GetRCastle(2001)->GetID(), 7);
}

TEST_F(CastleManagerTest, DeletionsRunSixATickAndEachIsReportedOnce) {
  CastleManager* manager = CastleManager::Instance();
  for (int64_t uid = 3001; uid <= 3010; ++uid)
    Spawn(uid, {float(uid - 3000) * 10.0f, 0.0f, 0.0f});
  for (int64_t uid = 3001; uid <= 3010; ++uid)
    manager->DeleteCastle(uid, false);
  manager->DeleteCastle(3001, false);  // a second request for a queued uid is ignored
  // The castle is hidden as soon as it is queued, before any tick has run.
  EXPECT_FALSE(manager->GetLCastle(3001)->GetisShowing());
  manager->Tick(0.0f);
  EXPECT_EQ(manager->AliveCount(), 4);
  // Ten deletions are queued and a tick handles six, so four castles are left. The second tick
  // takes those four, and the third finds an empty queue and reports nothing again. The blank
  // after 9116 keeps longer event ids from matching the prefix.
  EXPECT_EQ(CountEvents("9116 "), 6);
  manager->Tick(0.0f);
  EXPECT_EQ(manager->AliveCount(), 0);
  EXPECT_EQ(CountEvents("9116 "), 10);
  manager->Tick(0.0f);
  EXPECT_EQ(CountEvents("9116 "), 10);
}

// The logic pool keeps 20 idle castles and destroys the rest as they come back; every deletion
// still frees its tile and is reported.
TEST_F(CastleManagerTest, DeletingMoreCastlesThanThePoolKeepsFinishesEveryDeletion) {
  CastleManager* manager = CastleManager::Instance();
  velk::LogCapture log;
  for (int64_t uid = 5001; uid <= 5030; ++uid)
    Spawn(uid, {float(uid - 5000) * 10.0f, 0.0f, 0.0f});
  for (int64_t uid = 5001; uid <= 5030; ++uid)
    manager->DeleteCastle(uid, false);
  // Five ticks of six deletions are exactly enough for the 30 castles.
  for (int tick = 0; tick < 5; ++tick)
    manager->Tick(0.0f);
  EXPECT_EQ(manager->AliveCount(), 0);
  EXPECT_EQ(CountEvents("9116 "), 30);
  // x = 300 is the position of castle 5030, the last one deleted, when the pool was already full.
  // Its tile must be free even though the castle was destroyed and not kept.
  EXPECT_FALSE(manager->TileOwner(GameUtility::GetTileId({300.0f, 0.0f, 0.0f})));
  EXPECT_FALSE(log.Contains("null or destroyed"));
}

TEST_F(CastleManagerTest, RespawningAQueuedUidCompletesTheDeletionFirst) {
  CastleManager* manager = CastleManager::Instance();
  LCastle* old = Spawn(4001);
  manager->DeleteCastle(4001, false);
  LCastle* fresh = Spawn(4001, {9.0f, 0.0f, 9.0f});
  // The respawn does not wait for the tick: it carries out the old deletion, with its report, and
  // then spawns the castle anew.
  EXPECT_EQ(CountEvents("9116 4001"), 1);
  EXPECT_FALSE(manager->IsQueuedForDeletion(4001));
  EXPECT_TRUE(fresh->GetisShowing());
  EXPECT_EQ(fresh->GetCurPosition().x, 9.0f);
  // The pool hands back the castle closed last, freshly enabled.
  EXPECT_EQ(old, fresh);
  // The uid has left the queue, so this tick must not delete the new castle.
  manager->Tick(0.0f);
  EXPECT_EQ(manager->AliveCount(), 1);
}

TEST_F(CastleManagerTest, TilesAreClaimedByTheFirstCastleAndSpecialIdsClaimNone) {
  CastleManager* manager = CastleManager::Instance();
  const int32_t tile = GameUtility::GetTileId(velk::Vector3{5.0f, 0.0f, 5.0f});
  // Uid 1000 is one of the special ids: it gets no tile, which shows as a TileId of -1, and leaves
  // the tile for the next castle.
  Spawn(1000);
  EXPECT_FALSE(manager->TileOwner(tile));
  EXPECT_EQ(manager->GetRCastle(1000)->TileId, -1);
  Spawn(1001);
  Spawn(1002);
  EXPECT_EQ(manager->TileOwner(tile), 1001);
  // Castle 1002 came second and does not own the tile, yet it still blocks it. Ownership and
  // blocking are kept apart.
  EXPECT_EQ(manager->GetRCastle(1002)->TileId, -1);
  EXPECT_EQ(manager->GetRCastle(1001)->BlockedTiles().size(), 1u);
  EXPECT_EQ(manager->GetRCastle(1002)->BlockedTiles().size(), 1u);
  manager->DeleteCastle(1001, false);
  manager->Tick(0.0f);
  // The tile is not handed on to 1002, which still stands there; it simply has no owner.
  EXPECT_FALSE(manager->TileOwner(tile));
}

TEST_F(CastleManagerTest, ClearAllCastleEmptiesEveryTable) {
  CastleManager* manager = CastleManager::Instance();
  Spawn(5001);
  Spawn(5002, {20.0f, 0.0f, 20.0f});
  // One castle is waiting in the queue and the other is live when everything is cleared. Both are
  // reported once, and the later tick finds nothing left to report.
  manager->DeleteCastle(5001, false);
  manager->ClearAllCastle();
  EXPECT_EQ(manager->AliveCount(), 0);
  EXPECT_FALSE(manager->GetLCastle(5002));
  EXPECT_FALSE(manager->IsQueuedForDeletion(5001));
  EXPECT_FALSE(manager->TileOwner(GameUtility::GetTileId(velk::Vector3{5.0f, 0.0f, 5.0f})));
  EXPECT_EQ(CountEvents("9116 "), 2);
  manager->Tick(0.0f);
  EXPECT_EQ(CountEvents("9116 "), 2);
}

TEST_F(CastleManagerTest, PicksFindCastlesByTheirRootObject) {
  CastleManager* manager = CastleManager::Instance();
  Spawn(6001);
  velk::SceneObject* hit = manager->GetRCastle(6001)->GetTarget()->GetSceneObject();
  velk::SceneObject* other = velk::SceneObject::Create("ground");
  struct Case {
    std::vector<velk::SceneObject*> hits;
    bool all;
    bool found;
    int index;
    size_t listed;
  };
  // The index is that of the first castle hit: 1 when the ground comes first, -1 when there is no
  // castle. With the all flag set, the same castle hit twice is listed twice. Null entries are
  // skipped.
  const Case cases[] = {
      {{other, hit}, false, true, 1, 1},
      {{other, nullptr}, false, false, -1, 0},
      {{hit, other, hit}, true, true, 0, 2},
  };
  for (const Case& c : cases) {
    std::vector<LActor*> list;
    // Starting from 42 proves that the index is written even when nothing is found.
    int index = 42;
    EXPECT_EQ(manager->OnCastArrar(c.hits, list, index, {}, c.all), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(list.size(), c.listed);
  }
  LActor* logic = nullptr;
  EXPECT_FALSE(manager->OnCast(nullptr, logic));
  EXPECT_TRUE(manager->OnCast(hit, logic));
  EXPECT_EQ(logic, manager->GetLCastle(6001));
}

TEST_F(CastleManagerTest, ReplaceScaleRunsFromItsLowToItsHighEnd) {
  CastleManager* manager = CastleManager::Instance();
  // The low end is 0.7 whatever the second argument is. The high end shrinks as it grows: 5.3 / 2
  // = 2.65 for 1 and 5.3 / 3 for 2.
  EXPECT_FLOAT_EQ(manager->CalReplaceScale(-5.0f, 1.0f), 0.7f);
  EXPECT_FLOAT_EQ(manager->CalReplaceScale(-5.0f, 2.0f), 0.7f);
  EXPECT_FLOAT_EQ(manager->CalReplaceScale(5.0f, 1.0f), 2.65f);
  EXPECT_FLOAT_EQ(manager->CalReplaceScale(5.0f, 2.0f), 5.3f / 3.0f);
  manager->curCameraFov = 5.0f;
  // With the camera value at 5, id 150 gives the result of second argument 1 and id 152 that of 2.
  EXPECT_FLOAT_EQ(manager->GetCurCastleReplaceScale(150), 2.65f);
  EXPECT_FLOAT_EQ(manager->GetCurCastleReplaceScale(152), 5.3f / 3.0f);
}

TEST_F(CastleManagerTest, EnteringPlacingModeSpreadsFiveCastlesAFrame) {
  CastleManager* manager = CastleManager::Instance();
  Run("arenaRows = { {1, 3} }");
  for (int64_t uid = 7001; uid <= 7012; ++uid)
    Spawn(uid, {float(uid - 7000) * 50.0f, 0.0f, 0.0f});
  auto shown = [&] {
    int count = 0;
    for (int64_t uid = 7001; uid <= 7012; ++uid)
      if (manager->GetRCastle(uid)->ShowsCollisionArena()) ++count;
    return count;
  };
  manager->EnterCastlePlaceModel(true);
  // The first five arenas appear within the call itself, and each frame adds up to five more: 5,
  // 10, then 12. Leaving the mode hides all of them at once, without waiting for frames.
  EXPECT_EQ(shown(), 5);
  velk::FrameLoop::Tick();
  EXPECT_EQ(shown(), 10);
  velk::FrameLoop::Tick();
  EXPECT_EQ(shown(), 12);
  manager->EnterCastlePlaceModel(false);
  EXPECT_EQ(shown(), 0);
}

TEST_F(CastleManagerTest, PointTestReportsTheLastOverlappingArena) {
  CastleManager* manager = CastleManager::Instance();
  Run("arenaRows = { {1, 3} }");  // a circle of diameter 12
  Spawn(8001, {0.0f, 0.0f, 0.0f});
  Spawn(8002, {11.0f, 0.0f, 0.0f});
  // Each case gives the point's x and size, then the expected verdict and the x of the arena
  // reported. At -11.9 the distance to the first castle is below 6 + 6 = 12, so they overlap; at
  // exactly 12 they just touch, which is allowed. The point 5.5 lies inside both arenas, and the
  // later castle at 11 is reported.
  struct Case {
    float x;
    float size;
    bool valid;
    float reportedX;
  };
  // Two arenas of 12 overlap below 12 apart; the point's own size counts half.
  const Case cases[] = {
      {-11.9f, 12.0f, false, 0.0f},
      {-12.0f, 12.0f, true, 0.0f},
      {5.5f, 0.0f, false, 11.0f},
      {40.0f, 12.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    velk::Vector3 pos;
    // A valid position resets the radius to 0, so the -1 must not survive the call. An overlap
    // reports 6, half the arena's diameter of 12.
    float radius = -1.0f;
    EXPECT_EQ(manager->CheckVaildArena(c.x, 0.0f, 0.0f, c.size, pos, radius), c.valid) << c.x;
    EXPECT_EQ(pos.x, c.reportedX) << c.x;
    EXPECT_EQ(radius, c.valid ? 0.0f : 6.0f) << c.x;
  }
}

TEST_F(CastleManagerTest, ScriptArenaRowsThatAreNoIntegerListsAreSkipped) {
  CastleManager* manager = CastleManager::Instance();
  // Just the first row is a list of integers. The others hold text, are no list at all, or contain
  // a fraction.
  Run("arenaRows = { {1, 3, 2}, {'x', 4}, 17, {5, 2.5} }");
  velk::LogCapture log;
  EXPECT_EQ(manager->GetPlaceCastleArena(1, 0).size, 12);
  // The third number of the row is what the placing lookup returns.
  EXPECT_EQ(manager->GetPlacingCastleArena(1), 2);
  EXPECT_EQ(manager->GetPlaceCastleArena(5, 0).size, 0);
  // Three lookups log three errors in all, one for each bad row, so the rows are not parsed and
  // reported again with each lookup.
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 3u);
}

}  // namespace
