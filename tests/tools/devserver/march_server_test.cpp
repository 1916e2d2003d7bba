// The dev server's troops on a recording session and a hand-set clock: the arms of a new world,
// marches at the server's speed and times, battles scheduled from the arrival, and orders it
// refuses.
#include "devserver/march_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_helper.h"

namespace {

using namespace devserver::troops;
using Velk::Utility::JsonDocument;
using Velk::Utility::JsonIn;

/// How far the last point of the march that `body` sends lies from (x, z).
double MarchEndFrom(const std::string& body, double x, double z) {
  const JsonDocument march(body);
  const JsonIn points = march.Root().Member("points");
  const JsonIn last = points.At(points.Size() - 1);
  return std::hypot(x - last.At(0).GetDouble("x"), z - last.At(1).GetDouble("z"));
}

struct Sent {
  uint16_t num;
  std::string body;
};

class RecordingSession : public devserver::GameSession {
 public:
  void Send(uint16_t num, std::span<const uint8_t> body) override {
    sent.push_back({num, std::string(body.begin(), body.end())});
  }
  void Close() override {}
  uint32_t ServerId() const override { return 1; }

  std::vector<Sent> sent;
};

// The game handlers of a dev server, and a session that records what they send.
struct RecordedServer {
  void Call(uint16_t num, const std::string& body) {
    const devserver::GameHandler* handler = handlers.Find(num);
    ASSERT_NE(handler, nullptr);
    (*handler)(session, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  }

  devserver::GameHandlers handlers;
  RecordingSession session;
};

/// A city finder that names city 7777 thirty units east of where it is asked, and keeps the place
/// it was asked about in `asked`.
auto CityBeside(double (&asked)[2]) {
  return [&asked](double x, double z) {
    asked[0] = x;
    asked[1] = z;
    return std::optional<CitySite>(CitySite{7777, x + 30, z});
  };
}

class MarchServerTest : public ::testing::Test {
 protected:
  MarchServerTest() {
    RegisterHandlers(_server.handlers, [this] { return now; });
  }

  void Call(uint16_t num, const std::string& body) { _server.Call(num, body); }

  /// The last message sent, which must be of that id.
  JsonDocument Last(uint16_t num) {
    EXPECT_FALSE(session.sent.empty());
    EXPECT_EQ(session.sent.back().num, num) << session.sent.back().body;
    return JsonDocument(session.sent.back().body);
  }

  void Enter() { Call(kEnterWorld, R"({"x": 100, "z": 200})"); }

  double now = 50000.0;

 private:
  RecordedServer _server;

 protected:
  RecordingSession& session = _server.session;
};

TEST_F(MarchServerTest, ANewWorldHasThePlayersArmAndTwoEnemiesAroundTheView) {
  Enter();
  const JsonDocument troops = Last(kWorldTroops);
  const JsonIn root = troops.Root();
  EXPECT_EQ(root.Member("serverTime").GetDouble("serverTime"), now);
  const JsonIn arms = root.Member("arms");
  ASSERT_EQ(arms.Size(), 3u);
  int mine = 0;
  for (size_t i = 0; i < arms.Size(); ++i) {
    const JsonIn arm = arms.At(i);
    mine += arm.Member("mine").GetBool("mine");
    // A phone held upright shows some 13 units either side of the view's centre, and a label
    // over each arm needs room beside it.
    EXPECT_LE(std::abs(arm.Member("x").GetDouble("x") - 100.0), 10.0);
    EXPECT_LT(std::abs(arm.Member("z").GetDouble("z") - 200.0), 30.0);
  }
  EXPECT_EQ(mine, 1);
  EXPECT_GT(root.Member("city").Member("uid").GetInt("uid"), 0);
}

// A view that opened beside the player's castle keeps its centre; one that opened away from it
// (the castle has moved since) is moved beside the castle, and the arms and the city come there.
TEST(MarchServer, TheTroopsGatherByThePlayersCastleWhereverTheViewOpened) {
  struct Case {
    double homeX, homeZ;
    double viewX, viewZ;
  };
  for (const Case& c : {Case{96, 200, 100, 200}, Case{300, 500, 100, 200}}) {
    SCOPED_TRACE(testing::Message() << "castle at " << c.homeX << ", " << c.homeZ);
    RecordedServer server;
    double asked[2] = {0, 0};
    RegisterHandlers(
        server.handlers, [] { return 1000.0; }, CityBeside(asked), {},
        [&c] {
          return std::optional<CitySite>(CitySite{5001, c.homeX, c.homeZ});
        });
    server.Call(kEnterWorld, R"({"x": 100, "z": 200})");
    const JsonDocument troops(server.session.sent.back().body);
    const JsonIn view = troops.Root().Member("view");
    const bool moved = std::hypot(c.homeX - c.viewX, c.homeZ - c.viewZ) > kHomeReach;
    const double x = moved ? c.homeX + kViewEastOfHome : c.viewX;
    const double z = moved ? c.homeZ : c.viewZ;
    EXPECT_DOUBLE_EQ(view.Member("x").GetDouble("x"), x);
    EXPECT_DOUBLE_EQ(view.Member("z").GetDouble("z"), z);
    EXPECT_EQ(asked[0], x);
    EXPECT_EQ(asked[1], z);
    const JsonIn arms = troops.Root().Member("arms");
    ASSERT_EQ(arms.Size(), 3u);
    for (size_t i = 0; i < arms.Size(); ++i) {
      EXPECT_LE(std::abs(arms.At(i).Member("x").GetDouble("x") - x), 10.0);
      EXPECT_LT(std::abs(arms.At(i).Member("z").GetDouble("z") - z), 30.0);
    }
  }
}

TEST_F(MarchServerTest, AMarchRunsFromTheArmToTheTargetAtTheServersSpeed) {
  Enter();
  Call(kMarchOrder, R"({"uid": 1001, "x": 94, "z": 214, "target": 0})");
  const JsonDocument march = Last(kMarch);
  const JsonIn root = march.Root();
  const JsonIn points = root.Member("points");
  ASSERT_EQ(points.Size(), 2u);
  const JsonIn first = points.At(0);
  const JsonIn last = points.At(points.Size() - 1);
  // The arm stood 6 west and 10 south of the view's centre.
  EXPECT_DOUBLE_EQ(first.At(0).GetDouble("x"), 94.0);
  EXPECT_DOUBLE_EQ(first.At(1).GetDouble("z"), 190.0);
  EXPECT_DOUBLE_EQ(last.At(0).GetDouble("x"), 94.0);
  EXPECT_DOUBLE_EQ(last.At(1).GetDouble("z"), 214.0);
  EXPECT_DOUBLE_EQ(root.Member("begin").GetDouble("begin"), now);
  EXPECT_DOUBLE_EQ(root.Member("total").GetDouble("total"), 24.0 / kMarchSpeed * 1000.0);

  // On its way it takes no new order; once there it marches on from where it stands.
  now += 1000.0;
  Call(kMarchOrder, R"({"uid": 1001, "x": 0, "z": 0, "target": 0})");
  EXPECT_EQ(session.sent.back().num, kOrderRefused);
  now += 4000.0;
  Call(kMarchOrder, R"({"uid": 1001, "x": 94, "z": 202, "target": 0})");
  const JsonDocument onward = Last(kMarch);
  EXPECT_DOUBLE_EQ(onward.Root().Member("points").At(0).At(1).GetDouble("z"), 214.0);
  EXPECT_DOUBLE_EQ(onward.Root().Member("total").GetDouble("total"), 2000.0);
}

TEST_F(MarchServerTest, AnOrderOntoAnEnemyHaltsShortAndSchedulesTheBattleFromTheArrival) {
  Enter();
  Call(kMarchOrder, R"({"uid": 1001, "x": 0, "z": 0, "target": 2001})");
  ASSERT_GE(session.sent.size(), 3u);
  ASSERT_EQ(session.sent[session.sent.size() - 2].num, kMarch);
  const JsonDocument march(session.sent[session.sent.size() - 2].body);
  // The archers stand at (108, 212).
  EXPECT_NEAR(MarchEndFrom(session.sent[session.sent.size() - 2].body, 108.0, 212.0),
              kFightDistance, 1e-9);
  const double arrival =
      march.Root().Member("begin").GetDouble("b") + march.Root().Member("total").GetDouble("t");

  const JsonDocument battle = Last(kBattle);
  EXPECT_EQ(battle.Root().Member("enemy").GetInt("enemy"), 2001);
  const JsonIn steps = battle.Root().Member("steps");
  ASSERT_GT(steps.Size(), 4u);
  EXPECT_EQ(steps.At(0).Member("kind").GetString("kind"), "fight");
  EXPECT_DOUBLE_EQ(steps.At(0).Member("at").GetDouble("at"), arrival);
  std::vector<std::string> kinds;
  double previous = 0;
  int32_t enemyLeft = -1;
  for (size_t i = 0; i < steps.Size(); ++i) {
    const JsonIn step = steps.At(i);
    kinds.push_back(step.Member("kind").GetString("kind"));
    if (kinds.back() == "volley" && step.Member("uid").GetInt("uid") == 2001) {
      enemyLeft = int32_t(step.Member("soldiers").GetInt("soldiers"));
    }
    if (kinds.back() != "skill") {
      EXPECT_GE(step.Member("at").GetDouble("at"), previous) << kinds.back();
      previous = step.Member("at").GetDouble("at");
    }
  }
  EXPECT_EQ(enemyLeft, 0);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "skill"), kinds.end());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "fall"), kinds.end());
  EXPECT_EQ(kinds.back(), "end");

  // The fallen arm is no target any more: an order onto it after the battle is a march only.
  now = previous + 1.0;
  const size_t before = session.sent.size();
  Call(kMarchOrder, R"({"uid": 1001, "x": 120, "z": 190, "target": 2001})");
  EXPECT_EQ(session.sent.size(), before + 1);
  EXPECT_EQ(session.sent.back().num, kMarch);
}

TEST(MarchServerCityTest, TheTroopsFightTheCityThatTheFinderNames) {
  RecordedServer server;
  double asked[2] = {0, 0};
  RegisterHandlers(
      server.handlers, [] { return 1000.0; }, CityBeside(asked));
  RecordingSession& session = server.session;
  server.Call(kEnterWorld, R"({"x": 100, "z": 200})");
  EXPECT_EQ(asked[0], 100.0);
  EXPECT_EQ(asked[1], 200.0);
  const JsonDocument troops(session.sent.back().body);
  EXPECT_EQ(troops.Root().Member("city").Member("uid").GetInt("uid"), 7777);
  server.Call(kMarchOrder, R"({"uid": 1001, "x": 0, "z": 0, "target": 7777})");
  ASSERT_GE(session.sent.size(), 2u);
  EXPECT_NEAR(MarchEndFrom(session.sent[session.sent.size() - 2].body, 130.0, 200.0),
              kCityFightDistance, 1e-9)
      << "the arm halts outside the city's walls";
  ASSERT_EQ(session.sent.back().num, kBattle);
  const JsonDocument battle(session.sent.back().body);
  EXPECT_EQ(battle.Root().Member("enemy").GetInt("enemy"), 7777);
  EXPECT_FALSE(battle.Root().Member("enemyIsArm").GetBool("enemyIsArm"));
}

// A drop on a castle names it with the place where it stands. The city finder knows the foreign
// castles: one of them is fought wherever it is; the player's own is gone home to, outside its
// walls, without a fight. Before, both marched to the world's origin that the order carried.
TEST(MarchServerCityTest, AnOrderOntoACastleGoesToItsWalls) {
  RecordedServer server;
  double now = 1000.0;
  const StandingArms standing = RegisterHandlers(
      server.handlers, [&now] { return now; },
      [](double x, double z) {
        // The view's city lies far east; the other foreign castle north of the view.
        if (x > 300.0) return std::optional<CitySite>(CitySite{7777, 400.0, 200.0});
        return std::optional<CitySite>(CitySite{8888, 100.0, 260.0});
      });
  RecordingSession& session = server.session;
  server.Call(kEnterWorld, R"({"x": 400, "z": 200})");
  auto lastPoint = [](const Sent& sent) {
    const JsonDocument march(sent.body);
    const JsonIn points = march.Root().Member("points");
    const JsonIn last = points.At(points.Size() - 1);
    return std::pair(last.At(0).GetDouble("x"), last.At(1).GetDouble("z"));
  };
  struct Case {
    const char* order;
    double castleX, castleZ;
    int64_t fought;  // 0: no battle
  };
  // The player's arm stands at (394, 190); each march starts where the one before ended.
  const Case cases[] = {
      {R"({"uid": 1001, "x": 100, "z": 260, "target": 8888})", 100, 260, 8888},
      {R"({"uid": 1001, "x": 396, "z": 150, "target": 5001})", 396, 150, 0},
  };
  for (const Case& c : cases) {
    const size_t before = session.sent.size();
    server.Call(kMarchOrder, c.order);
    ASSERT_GT(session.sent.size(), before) << c.order;
    const Sent& march = session.sent[before];
    ASSERT_EQ(march.num, kMarch) << march.body;
    const auto [x, z] = lastPoint(march);
    EXPECT_NEAR(std::hypot(c.castleX - x, c.castleZ - z), kCityFightDistance, 1e-6) << c.order;
    const bool battle = session.sent.back().num == kBattle;
    EXPECT_EQ(battle, c.fought != 0) << c.order;
    if (battle) {
      const JsonDocument fight(session.sent.back().body);
      EXPECT_EQ(fight.Root().Member("enemy").GetInt("enemy"), c.fought);
    }
    // Long after the march and any battle, the arm takes orders again.
    now += 1e7;
  }
  // Where the arms stand: the player's arm where its last march ended, the enemies where they
  // were put.
  const std::vector<std::pair<double, double>> spots = standing();
  ASSERT_EQ(spots.size(), 3u);
  bool home = false;
  for (const auto& [x, z] : spots)
    home = home || std::abs(std::hypot(396.0 - x, 150.0 - z) - kCityFightDistance) < 1e-6;
  EXPECT_TRUE(home);
}

// A server whose map holds one city, at (100, 200), and a clock that stands still.
class MarchPathTest : public ::testing::Test {
 protected:
  MarchPathTest() {
    RegisterHandlers(
        server.handlers, [] { return 1000.0; }, {},
        [] {
          return std::vector<CitySite>{{1, 100, 200}};
        });
  }

  RecordedServer server;
  RecordingSession& session = server.session;
};

// Marches go round the castles on their way, outside the walls (a city is 13.6 units across, so
// its corners lie 9.6 from its centre); they leave and reach castles by their walls as before.
// Before, an arm walked straight through a city.
TEST_F(MarchPathTest, AMarchGoesRoundTheCastlesOnItsWay) {
  const std::vector<CitySite> castles = {{1, 50, 0}, {2, 120, 8}, {3, 200, 40}};
  auto nearest = [&](const std::vector<std::vector<double>>& points) {
    double least = 1e9;
    for (size_t i = 1; i < points.size(); ++i) {
      for (int step = 0; step <= 100; ++step) {
        const double t = step / 100.0;
        const double x = points[i - 1][0] + (points[i][0] - points[i - 1][0]) * t;
        const double z = points[i - 1][1] + (points[i][1] - points[i - 1][1]) * t;
        for (const CitySite& castle : castles)
          least = std::min(least, std::hypot(castle.x - x, castle.z - z));
      }
    }
    return least;
  };
  struct Case {
    double fromX, fromZ, toX, toZ;
    size_t points;
  };
  const Case cases[] = {
      {0, 0, 160, 0, 6},       // through the first castle's centre and by the second's walls
      {0, 30, 160, 30, 2},     // clear of all of them
      {0, 0, 189, 40, 2},      // past the first's corners, halting by the third's walls
      {61.7, 0, 100, 0, 2},    // leaving the first from its walls
      {48, -10.2, 58, 10, 4},  // from by the first's south wall to by its north-east corner
  };
  for (const Case& c : cases) {
    const auto points = PathAround(c.fromX, c.fromZ, c.toX, c.toZ, castles);
    EXPECT_EQ(points.size(), c.points) << c.fromX << " " << c.fromZ;
    EXPECT_EQ(points.front(), (std::vector<double>{c.fromX, c.fromZ}));
    EXPECT_EQ(points.back(), (std::vector<double>{c.toX, c.toZ}));
    if (c.points > 2) {
      EXPECT_GE(nearest(points), 9.7) << c.fromX << " " << c.fromZ;
    }
  }

  // The march's time is that of the way round.
  server.Call(kEnterWorld, R"({"x": 120, "z": 210})");
  // The player's arm stands at (114, 200), the castle 14 west of it.
  server.Call(kMarchOrder, R"({"uid": 1001, "x": 80, "z": 200, "target": 0})");
  const JsonDocument march(session.sent.back().body);
  const JsonIn points = march.Root().Member("points");
  ASSERT_EQ(points.Size(), 4u);
  double length = 0.0;
  for (size_t i = 1; i < points.Size(); ++i)
    length += std::hypot(points.At(i).At(0).GetDouble("x") - points.At(i - 1).At(0).GetDouble("x"),
                         points.At(i).At(1).GetDouble("z") - points.At(i - 1).At(1).GetDouble("z"));
  EXPECT_GT(length, 34.0);
  EXPECT_NEAR(march.Root().Member("total").GetDouble("total"), length / kMarchSpeed * 1000.0, 1e-6);
}

// A drop on a city's walls is an order onto its castle: the arm halts outside them. Before, it
// stood in the city.
TEST_F(MarchPathTest, ADropOnACityHaltsOutsideItsWalls) {
  server.Call(kEnterWorld, R"({"x": 120, "z": 180})");
  // The player's arm stands at (114, 170); the drop lies on the city's east wall.
  server.Call(kMarchOrder, R"({"uid": 1001, "x": 106, "z": 197, "target": 0})");
  ASSERT_EQ(session.sent.back().num, kMarch) << session.sent.back().body;
  EXPECT_NEAR(MarchEndFrom(session.sent.back().body, 100.0, 200.0), kCityFightDistance, 1e-6);
}

// A drag from the player's castle that ends on the player's arm names that arm as the target of
// the arm itself, with no place. Before, the order went on as one onto an unknown castle and
// marched to the world's origin.
TEST_F(MarchServerTest, AnOrderOfTheArmOntoItselfMarchesNowhere) {
  Enter();
  Call(kMarchOrder, R"({"uid": 1001, "x": 0, "z": 0, "target": 1001})");
  const JsonDocument refusal = Last(kOrderRefused);
  EXPECT_EQ(refusal.Root().Member("why").GetString("why"), "the arm is there");
}

// Short of an enemy that stands by a castle, the line to it can end on the castle's walls: the
// arm halts outside them instead, and the battle goes on. Before, it stood on the walls.
TEST_F(MarchPathTest, AHaltShortOfAnEnemyStaysOutOfTheCities) {
  // The player's arm stands at (94, 190), the archers at (108, 212), beside the castle at
  // (100, 200): 7 short of them lies 7.4 from the castle's centre.
  server.Call(kEnterWorld, R"({"x": 100, "z": 200})");
  server.Call(kMarchOrder, R"({"uid": 1001, "x": 0, "z": 0, "target": 2001})");
  ASSERT_GE(session.sent.size(), 2u);
  const Sent& sent = session.sent[session.sent.size() - 2];
  ASSERT_EQ(sent.num, kMarch) << sent.body;
  EXPECT_EQ(session.sent.back().num, kBattle);
  EXPECT_NEAR(MarchEndFrom(sent.body, 100.0, 200.0), kCastleClearance, 1e-6);
}

// A halt in a city moves to the nearest spot that keeps every castle's clearance, whatever the
// castles' order. Before, the way out of the second castle below ended in the first's city.
TEST(MarchHaltTest, AHaltLeavesEveryCityForTheNearestSpotOutside) {
  const CitySite west{1, 0, 0};
  const CitySite east{2, 18, 0};
  struct Case {
    const char* what;
    std::vector<CitySite> castles;
    double x, z;
    double haltX, haltZ;
  };
  // The arm comes from (0, -30).
  const Case cases[] = {
      {"outside the cities", {west}, 10.5, 0, 10.5, 0},
      {"in one city", {west}, 3, 4, 6.6, 8.8},
      {"at a castle's centre", {west}, 0, 0, 0, -11},
      {"between two cities", {west, east}, 12, 1, 9, std::sqrt(40.0)},
      {"between two cities listed the other way", {east, west}, 12, 1, 9, std::sqrt(40.0)},
  };
  for (const Case& c : cases) {
    const auto [x, z] = HaltOutsideCities(c.x, c.z, 0, -30, c.castles);
    EXPECT_NEAR(x, c.haltX, 1e-9) << c.what;
    EXPECT_NEAR(z, c.haltZ, 1e-9) << c.what;
    for (const CitySite& castle : c.castles)
      EXPECT_GE(std::hypot(x - castle.x, z - castle.z), kCityReach) << c.what;
  }
}

TEST_F(MarchServerTest, ADropWithinReachOfAnEnemyAttacksIt) {
  Enter();
  // The riders stand at (108, 190); the drop names nothing.
  Call(kMarchOrder, R"({"uid": 1001, "x": 106, "z": 191, "target": 0})");
  EXPECT_EQ(Last(kBattle).Root().Member("enemy").GetInt("enemy"), 2002);
}

TEST_F(MarchServerTest, OrdersForOtherArmsAndDamagedMessagesAreRefusedOrDropped) {
  Enter();
  const size_t entered = session.sent.size();
  Call(kMarchOrder, R"({"uid": 2001, "x": 0, "z": 0, "target": 0})");
  EXPECT_EQ(Last(kOrderRefused).Root().Member("uid").GetInt("uid"), 2001);
  Call(kMarchOrder, R"({"uid": 777, "x": 0, "z": 0, "target": 0})");
  EXPECT_EQ(session.sent.back().num, kOrderRefused);
  const size_t refused = session.sent.size();
  EXPECT_EQ(refused, entered + 2);
  Call(kMarchOrder, "{not json");
  Call(kMarchOrder, R"({"uid": "1001"})");
  Call(kEnterWorld, "");
  EXPECT_EQ(session.sent.size(), refused);
}

}  // namespace
