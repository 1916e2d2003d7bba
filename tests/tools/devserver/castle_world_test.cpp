/*
 * Checks the castle world from its seeded layout through views, upgrades and moves, then the water
 * map that limits where castles stand, and last the messages that reach it over a game session.
 * The world answers requests with text, so most checks search that answer for a fragment and then
 * read a fresh snapshot to see what was really stored. Small hand-built water maps stand in for
 * real ones, and one test packs such a map into a content folder to read it back. The tests share
 * no state, but within one the calls build on each other.
 */
#include "devserver/castle_world.h"

#include <gtest/gtest.h>

#include "core/build_settings.h"
#include "core/io/u_file.h"
#include "core/pack/file_packer.h"
#include "devserver/game_server.h"
#include "devserver/map_ground.h"
#include "devserver/world_views.h"
#include "engine/content/bundle_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using devserver::CastleSite;
using devserver::CastleWorld;

// The comma after the number ends the match, so uid 5 is not found in an entry for uid 51, and the
// type key behind it keeps other objects that carry a uid from counting.
bool Lists(const std::string& answer, int64_t uid) {
  return answer.find("{\"uid\":" + std::to_string(uid) + ",\"type\"") != std::string::npos;
}

// The result points into the vector passed in and is null when the uid is absent. With a temporary
// snapshot it may be used only within the same full expression, or copied there.
const CastleSite* Find(const std::vector<CastleSite>& castles, int64_t uid) {
  for (const CastleSite& castle : castles)
    if (castle.uid == uid) return &castle;
  return nullptr;
}

TEST(CastleWorldTest, LaysOutSpacedCastlesWithTheirCitiesFromTheSeed) {
  const CastleWorld world(1200.0f, 7);
  const std::vector<CastleSite> castles = world.Snapshot();
  // A world with few or no castles would let the loops below pass without testing much.
  ASSERT_GT(castles.size(), 100u);
  const CastleSite* own = Find(castles, CastleWorld::kOwnCastleUid);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->own);
  EXPECT_FLOAT_EQ(own->x, CastleWorld::kOwnCastleX);
  EXPECT_FLOAT_EQ(own->z, CastleWorld::kOwnCastleZ);
  for (const CastleSite& castle : castles) {
    ASSERT_FALSE(castle.buildings.empty());
    EXPECT_EQ(castle.buildings.front().kind, 0) << "the castle itself comes first";
    EXPECT_EQ(castle.own, castle.uid == CastleWorld::kOwnCastleUid);
    // Snapping leaves a coordinate unchanged only if it already lies on a spot, so comparing a
    // value with its own snapped form is the test for standing on one.
    EXPECT_FLOAT_EQ(CastleWorld::SnapToSpot(castle.x), castle.x) << "castles stand on spots";
    EXPECT_FLOAT_EQ(CastleWorld::SnapToSpot(castle.z), castle.z);
    for (const CastleSite& other : castles) {
      if (other.uid == castle.uid) continue;
      EXPECT_GE(std::hypot(other.x - castle.x, other.z - castle.z), CastleWorld::kMinDistance)
          << castle.uid << " and " << other.uid;
    }
    for (const auto& building : castle.buildings) {
      EXPECT_GE(building.level, 1);
      EXPECT_LE(building.level, CastleWorld::kMaxLevel);
    }
  }
  // A second world from the same size and seed must match in order as well as in content, since
  // the two lists are compared index by index.
  const std::vector<CastleSite> again = CastleWorld(1200.0f, 7).Snapshot();
  // Stops the test here on a mismatch, because the loop indexes both lists by the first one's
  // size.
  ASSERT_EQ(again.size(), castles.size());
  for (size_t i = 0; i < castles.size(); ++i) {
    EXPECT_EQ(again[i].uid, castles[i].uid);
    EXPECT_EQ(again[i].x, castles[i].x);
    EXPECT_EQ(again[i].buildings.size(), castles[i].buildings.size());
  }
}

TEST(CastleWorldTest, TheNearestForeignCastleIsNeverThePlayersOwn) {
  const CastleWorld world(1200.0f, 7);
  const std::vector<CastleSite> castles = world.Snapshot();
  const std::optional<CastleSite> near =
      world.NearestForeign(CastleWorld::kOwnCastleX, CastleWorld::kOwnCastleZ);
  ASSERT_TRUE(near.has_value());
  EXPECT_FALSE(near->own);
  const float distance =
      std::hypot(near->x - CastleWorld::kOwnCastleX, near->z - CastleWorld::kOwnCastleZ);
  // No foreign castle may be closer than the answer. The answer itself is among them and passes
  // because an equal distance is allowed.
  for (const CastleSite& castle : castles) {
    if (castle.own) continue;
    EXPECT_GE(std::hypot(castle.x - CastleWorld::kOwnCastleX, castle.z - CastleWorld::kOwnCastleZ),
              distance);
  }
}

TEST(CastleWorldTest, AViewListsExactlyTheCastlesInItsGrownArea) {
  const CastleWorld world;
  const std::string answer = world.CastlesInView(600.0f, 600.0f, 100.0f, 60.0f);
  // Half of the requested 100 by 60, grown by the margin on each side. The test works out the area
  // on its own and then holds the answer against it.
  const float halfX = 50.0f + CastleWorld::kViewMargin;
  const float halfZ = 30.0f + CastleWorld::kViewMargin;
  int listed = 0;
  for (const CastleSite& castle : world.Snapshot()) {
    const bool inside =
        std::abs(castle.x - 600.0f) <= halfX && std::abs(castle.z - 600.0f) <= halfZ;
    // Comparing the two truths catches both a castle missing from the view and one listed though
    // it lies outside.
    EXPECT_EQ(Lists(answer, castle.uid), inside) << castle.uid;
    listed += inside;
  }
  EXPECT_GT(listed, 1);
  // The area reads least x, least z, greatest x, greatest z. With a margin of 24 that is 600 - 50
  // - 24 = 526 and 600 + 50 + 24 = 674 in x, and 600 - 30 - 24 = 546 and 600 + 30 + 24 = 654 in z.
  EXPECT_NE(answer.find("\"area\":[526,546,674,654]"), std::string::npos) << answer;
  // A huge request is cut down rather than answered with the whole world.
  const std::string huge = world.CastlesInView(600.0f, 600.0f, 1e9f, 1e9f);
  // 600 - 1224 = -624 and 600 + 1224 = 1824, so the half extent is cut to 1200 before the margin
  // of 24 is added. The area is not clipped at zero.
  EXPECT_NE(huge.find("\"area\":[-624,-624,1824,1824]"), std::string::npos) << huge.substr(0, 80);
}

TEST(CastleWorldTest, UpgradesKeepBuildingsBelowTheirCastleAndStopAtTheTop) {
  CastleWorld world;
  // Copied, not kept as a pointer, because the snapshot it is found in is gone at the end of this
  // statement.
  const CastleSite own = *Find(world.Snapshot(), CastleWorld::kOwnCastleUid);
  const int64_t castle = own.buildings[0].uid;
  const int64_t house = own.buildings[1].uid;
  const int64_t uid = own.uid;
  // House and castle both start at level 1, and a building may reach its castle's level but not
  // pass it. Once the castle is at 2, the same request succeeds below.
  EXPECT_NE(world.Upgrade(uid, house).find("the castle must be raised first"), std::string::npos);
  const std::string raised = world.Upgrade(uid, castle);
  EXPECT_NE(raised.find("\"level\":2"), std::string::npos) << raised;
  EXPECT_NE(raised.find("\"model\":112"), std::string::npos) << "own castles wear their colours";
  EXPECT_NE(world.Upgrade(uid, house).find("\"level\":2"), std::string::npos);
  // This takes the castle from level 2 to 3, the top, so the next request for it is refused.
  world.Upgrade(uid, castle);
  EXPECT_NE(world.Upgrade(uid, castle).find("at the highest level"), std::string::npos);
  EXPECT_NE(world.Upgrade(uid, 42).find("no such building"), std::string::npos);
  // The building's uid is a real one here, so the refusal comes from the castle's uid alone.
  EXPECT_NE(world.Upgrade(7, castle).find("no such castle"), std::string::npos);
  const CastleSite other = world.Snapshot().back();
  EXPECT_NE(world.Upgrade(other.uid, other.buildings[0].uid).find("not your castle"),
            std::string::npos);
  // A refusal must also leave the castle as it was, which the answer's text alone would not show.
  EXPECT_EQ(Find(world.Snapshot(), other.uid)->Level(), other.Level());
}

TEST(CastleWorldTest, OnlyTheOwnCastleMovesAndOnlyToAClearSpotOnTheMap) {
  CastleWorld world;
  const std::vector<CastleSite> castles = world.Snapshot();
  const int64_t own = CastleWorld::kOwnCastleUid;
  // The castle nearest the player's, and a clear spot a short step away.
  const float ownX = CastleWorld::kOwnCastleX;
  const float ownZ = CastleWorld::kOwnCastleZ;
  const CastleSite* near = nullptr;
  auto distance = [](const CastleSite& c, float x, float z) {
    return std::hypot(c.x - x, c.z - z);
  };
  for (const CastleSite& castle : castles) {
    if (castle.uid != own && (!near || distance(castle, ownX, ownZ) < distance(*near, ownX, ownZ)))
      near = &castle;
  }
  ASSERT_NE(near, nullptr);
  // Zero means that no spot was found yet. The search walks from the player's castle towards
  // greater x, one spot at a time for less than 100 units, and stops at the first hit.
  float clearX = 0.0f;
  for (float x = ownX + CastleWorld::kSpotStep; x < ownX + 100.0f && clearX == 0.0f;
       x += CastleWorld::kSpotStep) {
    bool clear = true;
    // The player's own castle is left out, since it is the one that moves and its old place does
    // not block it.
    for (const CastleSite& castle : castles)
      if (castle.uid != own && distance(castle, x, ownZ) < CastleWorld::kMinDistance) clear = false;
    if (clear) clearX = x;
  }
  ASSERT_NE(clearX, 0.0f);
  struct Case {
    int64_t uid;
    float x;
    float z;
    bool moved;
  };
  // The move that succeeds comes last, so the refusals before it are all judged from the starting
  // layout the spots were worked out for.
  const Case cases[] = {
      {own, near->x + 1.0f, near->z, false},    // on top of another castle
      {own, 10.0f, ownZ, false},                // off the map's edge
      {near->uid, ownX, ownZ, false},           // somebody else's
      {own, clearX + 4.0f, ownZ - 5.0f, true},  // to the nearest spot
  };
  for (const Case& c : cases) {
    const std::string answer = world.Move(c.uid, c.x, c.z);
    EXPECT_NE(answer.find(c.moved ? "\"moved\":true" : "\"moved\":false"), std::string::npos)
        << answer;
  }
  // The request was 4 units off in x, yet the castle stands exactly on the spot. The snapshot is
  // read anew because the earlier one still holds the old places.
  EXPECT_FLOAT_EQ(Find(world.Snapshot(), own)->x, clearX);
  EXPECT_FLOAT_EQ(Find(world.Snapshot(), near->uid)->x, near->x);
}

// A map of 300 x 300 tiles of 4 units whose west half and a round lake in the east are water.
devserver::MapGround LakeGround() {
  constexpr int32_t kTiles = 300;
  // One bit for each tile, row by row, where a set bit is water. 300 * 300 / 8 gives 11250 bytes
  // with no remainder.
  std::vector<uint8_t> bits(kTiles * kTiles / 8, 0);
  for (int32_t row = 0; row < kTiles; ++row) {
    for (int32_t column = 0; column < kTiles; ++column) {
      const bool lake = std::hypot(float(column - 220), float(row - 150)) < 30.0f;
      // Only dry tiles are skipped: those in the east half outside the lake. The rest get their
      // bit set below.
      if (column >= 150 && !lake) continue;
      const int32_t tile = row * kTiles + column;
      // The lowest bit of a byte is its first tile. The lake's middle, column 220 in row 150, is
      // tile 45220, which is bit 4 of byte 5652.
      bits[size_t(tile / 8)] |= uint8_t(1u << (tile % 8));
    }
  }
  return devserver::MapGround(std::move(bits), kTiles);
}

TEST(CastleWorldTest, CastlesStandOnlyOnDryGroundOfTheMap) {
  const devserver::MapGround ground = LakeGround();
  const CastleWorld world(CastleWorld::kWorldSize, CastleWorld::kSeed, ground);
  size_t foreign = 0;
  for (const CastleSite& castle : world.Snapshot()) {
    if (castle.own) continue;
    ++foreign;
    EXPECT_TRUE(ground.IsDryInSquare(castle.x, castle.z, CastleWorld::kArenaRadius))
        << castle.uid << " at " << castle.x << ", " << castle.z;
  }
  // Without a lower bound, a world that settled nobody would pass the loop above.
  EXPECT_GT(foreign, 40u) << "the dry half is still settled";
  // Without the map the same seed puts castles into what is water here.
  size_t wet = 0;
  for (const CastleSite& castle : CastleWorld().Snapshot())
    wet += ground.IsDryInSquare(castle.x, castle.z, CastleWorld::kArenaRadius) ? 0 : 1;
  EXPECT_GT(wet, 0u);

  // The player's castle does not move into the lake either.
  CastleWorld movable(CastleWorld::kWorldSize, CastleWorld::kSeed, ground);
  // Tile indices times 4 units a tile give the lake's middle, x = 880 and z = 600.
  const std::string answer = movable.Move(CastleWorld::kOwnCastleUid, 220.0f * 4, 150.0f * 4);
  EXPECT_NE(answer.find("\"moved\":false"), std::string::npos) << answer;
}

// The client refuses a spot whose arena's square touches water, tile for tile; so does the server,
// for the castles it lays out and for a move. Water in every tile column up to `lastWet`.
devserver::MapGround ShoreGround(int32_t lastWet) {
  constexpr int32_t kTiles = 300;
  std::vector<uint8_t> bits(kTiles * kTiles / 8, 0);
  for (int32_t row = 0; row < kTiles; ++row) {
    // The bound is inclusive: a last wet column of 149 makes x from 0 to 600 water, and dry ground
    // starts at column 150.
    for (int32_t column = 0; column <= lastWet; ++column) {
      const int32_t tile = row * kTiles + column;
      bits[size_t(tile / 8)] |= uint8_t(1u << (tile % 8));
    }
  }
  return devserver::MapGround(std::move(bits), kTiles);
}

TEST(CastleWorldTest, ACastlesArenaStaysOffWaterAndClearOfArms) {
  // The spot at x = 614 lies in tile column 153; its arena's square reaches from 602 to 626, the
  // columns 150 to 156. Water up to column 150 rules it out, water up to 149 does not. Before,
  // only the city's own 10 units were kept dry, and a castle stood on the shore.
  constexpr float kSpotX = 614.0f;
  struct Case {
    int32_t lastWet;
    bool dry;
  };
  for (const Case c : {Case{149, true}, Case{150, false}}) {
    const devserver::MapGround ground = ShoreGround(c.lastWet);
    CastleWorld world(CastleWorld::kWorldSize, CastleWorld::kSeed, ground);
    const std::vector<CastleSite> castles = world.Snapshot();
    for (const CastleSite& castle : castles) {
      // The first dry column begins at x = 600 for 149 and at 604 for 150, and the whole arena,
      // not just the castle's centre, must lie beyond it.
      if (!castle.own) EXPECT_GE(castle.x - CastleWorld::kArenaRadius, (c.lastWet + 1) * 4.0f);
    }
    // The player's castle moves to a shore spot clear of other castles only where its arena
    // stays dry.
    float z = 0.0f;
    for (float at = 200.0f; at < 1000.0f && z == 0.0f; at += CastleWorld::kSpotStep) {
      const float spot = CastleWorld::SnapToSpot(at);
      // Distance to other castles is settled first, so that water is the only thing that differs
      // between the two cases when the move is tried.
      const bool clear = std::none_of(castles.begin(), castles.end(), [&](const CastleSite& other) {
        return !other.own &&
               std::hypot(other.x - kSpotX, other.z - spot) < CastleWorld::kMinDistance;
      });
      if (clear) z = spot;
    }
    ASSERT_NE(z, 0.0f);
    // Ties the map's own verdict to the expected one, so a wrong move below can be told from a
    // wrongly built shore.
    EXPECT_EQ(ground.IsDryInSquare(kSpotX, z, CastleWorld::kArenaRadius), c.dry);
    const std::string answer = world.Move(CastleWorld::kOwnCastleUid, kSpotX, z);
    EXPECT_NE(answer.find(c.dry ? "\"moved\":true" : "\"moved\":false"), std::string::npos)
        << c.lastWet << ": " << answer;
  }

  // Nor does it move where its arena would overlap an arm's: the arms' arenas are 12 across.
  CastleWorld world;
  const float x = CastleWorld::kOwnCastleX;
  const float z = CastleWorld::kOwnCastleZ;
  // Two round arenas touch when their centres are as far apart as their radii added together.
  const float reach = CastleWorld::kArenaRadius + CastleWorld::kArmArenaRadius;
  const std::vector<CastleSite> castles = world.Snapshot();
  float target = 0.0f;
  for (float at = x + CastleWorld::kSpotStep; at < x + 100.0f && target == 0.0f;
       at += CastleWorld::kSpotStep) {
    const bool clear = std::none_of(castles.begin(), castles.end(), [&](const CastleSite& other) {
      return !other.own && std::hypot(other.x - at, other.z - z) < CastleWorld::kMinDistance;
    });
    if (clear) target = at;
  }
  ASSERT_NE(target, 0.0f);
  // Half a unit short of touching, so the arenas overlap slightly. The later value leaves a gap of
  // half a unit, with the same target both times.
  float armX = target + reach - 0.5f;
  // The lambda holds armX by reference, so assigning a new value moves the arm for the next
  // request without setting the spots again.
  world.SetArmSpots([&armX, z] { return std::vector<std::pair<float, float>>{{armX, z}}; });
  std::string answer = world.Move(CastleWorld::kOwnCastleUid, target, z);
  EXPECT_NE(answer.find("\"moved\":false"), std::string::npos) << answer;
  armX = target + reach + 0.5f;
  answer = world.Move(CastleWorld::kOwnCastleUid, target, z);
  EXPECT_NE(answer.find("\"moved\":true"), std::string::npos) << answer;
}

TEST(CastleWorldTest, TheGroundIsReadFromTheNewestSeasonPackageOfTheContent) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "map_ground_content";
  // Packages left by an earlier run could otherwise be taken for the newest version.
  fs::remove_all(root);
  // The content build's layout: bundles behind their prefix, named by address, packed per
  // season and version.
  auto publish = [&](int version, const std::string& bits) {
    // Each version gets a stage folder of its own because the packer takes the whole folder.
    const fs::path stage = root / ("stage" + std::to_string(version));
    const std::string address = UFile::AssetName2AddressPath("asset/s01_mapglobal.qz");
    fs::create_directories((stage / address).parent_path());
    velk::BundleWriter bundle;
    // A failed assertion here leaves only the lambda, not the test, which then goes on to the
    // checks below.
    ASSERT_TRUE(bundle.Add("s01_MapGlobal.bytes", velk::AssetKind::Bytes, bits));
    // The bundle is written behind this many zero bytes, the offset the build settings give for
    // where a bundle starts in its file.
    const std::vector<std::byte> prefix(size_t(Velk::BuildSettings::kBundleOffset), std::byte{0});
    ASSERT_TRUE(bundle.WriteFile((stage / address).string(), prefix));
    const fs::path package =
        root / "server" / "Android" / "1" / "0" / "s0" / std::to_string(version) / "Default_HD.zip";
    fs::create_directories(package.parent_path());
    FilePacker::PackFiles(stage.string(), package.string(), false);
  };
  // 4 x 4 tiles: version 1 is all water, version 2 dry but for tile (1, 0).
  publish(1, std::string(2, char(0xFF)));
  // The length is given because the text holds a zero byte, which would end it early. Sixteen
  // tiles fill two bytes, and 0x02 sets bit 1, the tile at column 1 of row 0.
  publish(2, std::string("\x02\x00", 2));
  const std::optional<devserver::MapGround> ground =
      devserver::MapGround::FromContent((root / "server").string());
  ASSERT_TRUE(ground.has_value());
  // Nobody passes the side length in: it follows from the data, as 2 bytes are 16 tiles and so 4 a
  // side.
  EXPECT_EQ(ground->Tiles(), 4);
  // Version 1 has water here, so a dry tile shows that version 2 was read.
  EXPECT_TRUE(ground->IsDryTile(0, 0));
  EXPECT_FALSE(ground->IsDryTile(1, 0));
  EXPECT_FALSE(ground->IsDryTile(4, 0)) << "off the map";
  EXPECT_FALSE(devserver::MapGround::FromContent((root / "nothing").string()).has_value());
  fs::remove_all(root);
}

// Stands in for a network connection and keeps each sent message in order. The body is copied into
// a string because a span only views the sender's memory.
class RecordingSession : public devserver::GameSession {
 public:
  void Send(uint16_t num, std::span<const uint8_t> body) override {
    sent.emplace_back(num, std::string(body.begin(), body.end()));
  }
  void Close() override {}
  uint32_t ServerId() const override { return 0; }
  std::vector<std::pair<uint16_t, std::string>> sent;
};

TEST(CastleWorldTest, AViewReportIsAnsweredAsBeforeAndThenWithItsCastles) {
  devserver::GameHandlers handlers;
  devserver::RegisterWorldViewHandlers(handlers);
  CastleWorld world;
  devserver::RegisterCastleHandlers(handlers, world);
  // A message number has one handler, looked up after both registrations. It has to give the
  // view's answer and the castles, in that order.
  const devserver::GameHandler* handler = handlers.Find(devserver::world::kViewReport);
  ASSERT_NE(handler, nullptr);
  RecordingSession session;
  auto report = [&](std::string_view text) {
    (*handler)(session, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  report("654 602 80 120 60 0 0");
  ASSERT_EQ(session.sent.size(), 2u);
  EXPECT_EQ(session.sent[0].first, devserver::world::kViewAnswer);
  EXPECT_EQ(session.sent[1].first, devserver::castle_msg::kViewCastles);
  EXPECT_TRUE(Lists(session.sent[1].second, CastleWorld::kOwnCastleUid));
  // Emptied so that the next check speaks of the short report alone.
  session.sent.clear();
  report("654 602 80");
  EXPECT_TRUE(session.sent.empty()) << "a report that does not parse gets no castles";
}

TEST(CastleWorldTest, RequestsAreExactlyTheirCountOfFiniteNumbers) {
  auto parse = [](std::string_view text, size_t count) {
    return devserver::ParseNumbers(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), count);
  };
  // Extra spaces between numbers are fine, and so are signs, fractions and exponents: 3e2 is read
  // as 300.
  const auto good = parse("600 -12.5  3e2 4", 4);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, (std::vector<double>{600, -12.5, 300, 4}));
  // In turn: too few, too many, a word, a number with a tail, not a number, a value too large for
  // a double, nothing at all, and commas in place of spaces.
  for (std::string_view bad :
       {"1 2 3", "1 2 3 4 5", "1 2 x 4", "1 2 3 4x", "nan 1 2 3", "1e999 1 2 3", "", "1,2,3,4"}) {
    EXPECT_FALSE(parse(bad, 4)) << bad;
  }
}

}  // namespace
