#include "devserver/march_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/json_helper.h"
#include "engine/base/error.h"

namespace devserver::troops {

namespace {

using Velk::Utility::JsonHelper;

/// The formation groups of the sample (its formation asset) that the server places, and the kind
/// of arm they march as.
constexpr int32_t kFootmen = 1;
constexpr int32_t kRiders = 3;
/// Archers led by their hero.
constexpr int32_t kArchersWithHero = 4;
constexpr int32_t kHumanArm = 1;
constexpr int32_t kSoldiersPerArm = 18;

constexpr int64_t kOwnArm = 1001;
constexpr int64_t kEnemyArchers = 2001;
constexpr int64_t kEnemyRiders = 2002;
constexpr int64_t kCity = 3001;
/// How near an enemy's centre a dropped arm must land to attack it: within its formation (two
/// groups of 3 x 3 side by side), with a finger's width to spare.
constexpr double kDropReach = 6.0;
/// A march shorter than this is no march.
constexpr double kLeastMarch = 0.05;
/// The castles whose clearances can bound the way out of a city: those within this of the halt.
constexpr double kNeighbourhood = 4.0 * kCastleClearance;

/// Milliseconds from the arrival to each step of a battle.
constexpr double kVolleyEvery = 1000.0;
constexpr double kSkillAfter = 1500.0;
constexpr int kVolleys = 3;
constexpr double kEndAfterFall = 1500.0;
/// Soldiers a volley costs the attacker and its enemy.
constexpr int32_t kAttackerLoss = 1;
constexpr int32_t kEnemyLoss = 6;
/// The skill the player's arm casts in a battle (the sample's skill configuration).
constexpr int32_t kBattleSkill = 1;

struct Arm {
  int64_t uid = 0;
  int32_t group = 0;
  int32_t type = kHumanArm;
  double x = 0;
  double z = 0;
  bool mine = false;
  int32_t soldiers = kSoldiersPerArm;
  template <class V>
  void VisitFields(V& v) {
    v("uid", uid);
    v("group", group);
    v("type", type);
    v("x", x);
    v("z", z);
    v("mine", mine);
    v("soldiers", soldiers);
  }
};

struct City {
  int64_t uid = 0;
  double x = 0;
  double z = 0;
  template <class V>
  void VisitFields(V& v) {
    v("uid", uid);
    v("x", x);
    v("z", z);
  }
};

struct EnterWorld {
  double x = 0;
  double z = 0;
  template <class V>
  void VisitFields(V& v) {
    v("x", x);
    v("z", z);
  }
};

struct WorldTroops {
  double serverTime = 0;
  std::vector<Arm> arms;
  City city;
  EnterWorld view;
  template <class V>
  void VisitFields(V& v) {
    v("serverTime", serverTime);
    v("arms", arms);
    v("city", city);
    v("view", view);
  }
};

struct MarchOrder {
  int64_t uid = 0;
  double x = 0;
  double z = 0;
  int64_t target = 0;
  template <class V>
  void VisitFields(V& v) {
    v("uid", uid);
    v("x", x);
    v("z", z);
    v("target", target);
  }
};

struct March {
  int64_t uid = 0;
  double serverTime = 0;
  std::vector<std::vector<double>> points;
  double speed = kMarchSpeed;
  double begin = 0;
  double total = 0;
  template <class V>
  void VisitFields(V& v) {
    v("uid", uid);
    v("serverTime", serverTime);
    v("points", points);
    v("speed", speed);
    v("begin", begin);
    v("total", total);
  }
};

struct Step {
  double at = 0;
  std::string kind;
  int64_t uid = 0;
  int64_t other = 0;
  int32_t soldiers = 0;
  template <class V>
  void VisitFields(V& v) {
    v("at", at);
    v("kind", kind);
    v("uid", uid);
    v("other", other);
    v("soldiers", soldiers);
  }
};

struct Battle {
  int64_t uid = 0;
  int64_t enemy = 0;
  bool enemyIsArm = true;
  std::vector<Step> steps;
  template <class V>
  void VisitFields(V& v) {
    v("uid", uid);
    v("enemy", enemy);
    v("enemyIsArm", enemyIsArm);
    v("steps", steps);
  }
};

struct Refusal {
  int64_t uid = 0;
  std::string why;
  template <class V>
  void VisitFields(V& v) {
    v("uid", uid);
    v("why", why);
  }
};

template <class T>
void SendJson(GameSession& session, uint16_t num, const T& record) {
  const std::string text = JsonHelper::ObjectToJson(record);
  session.Send(num, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

template <class T>
bool ReadJson(std::span<const uint8_t> body, T& record) {
  try {
    record = JsonHelper::ObjectFromJson<T>(
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    return true;
  } catch (const velk::Error& error) {
    std::fprintf(stderr, "devserver: a troop message is no valid JSON: %s\n", error.what());
    return false;
  }
}

double SystemMilliseconds() {
  using namespace std::chrono;
  return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

std::vector<std::vector<double>> PathAround(double fromX, double fromZ, double toX, double toZ,
                                            const std::vector<CitySite>& castles) {
  std::vector<std::vector<double>> points{{fromX, fromZ}};
  const double dx = toX - fromX;
  const double dz = toZ - fromZ;
  const double length = std::hypot(dx, dz);
  if (length < kLeastMarch) {
    points.push_back({toX, toZ});
    return points;
  }
  const double ux = dx / length;
  const double uz = dz / length;
  // The castles that the straight line passes, in their order along it, with the side to pass.
  struct Passed {
    double along;
    double x, z;
    double nx, nz;
  };
  std::vector<Passed> passed;
  for (const CitySite& castle : castles) {
    // The line comes nearest the castle beside it, not behind the start or beyond the end: a
    // castle that the arm leaves or halts at is no obstacle.
    const double along = (castle.x - fromX) * ux + (castle.z - fromZ) * uz;
    if (along <= 0.0 || along >= length) continue;
    const double px = fromX + ux * along - castle.x;
    const double pz = fromZ + uz * along - castle.z;
    const double off = std::hypot(px, pz);
    if (off >= kCityReach) continue;
    // Round the side the line already leans to; a line through the centre keeps to its left.
    const bool centred = off < 1e-6;
    passed.push_back(
        {along, castle.x, castle.z, centred ? -uz : px / off, centred ? ux : pz / off});
  }
  std::sort(passed.begin(), passed.end(),
            [](const Passed& a, const Passed& b) { return a.along < b.along; });
  // Two corners beside each castle, one clearance out and one clearance before and after it
  // along the line (within the march): the arm goes round the walls rather than through them.
  for (const Passed& p : passed) {
    const double sideX = p.x + p.nx * kCastleClearance;
    const double sideZ = p.z + p.nz * kCastleClearance;
    const double before = std::max(p.along - kCastleClearance, 0.0) - p.along;
    const double after = std::min(p.along + kCastleClearance, length) - p.along;
    points.push_back({sideX + ux * before, sideZ + uz * before});
    points.push_back({sideX + ux * after, sideZ + uz * after});
  }
  points.push_back({toX, toZ});
  return points;
}

namespace {

using Spot = std::pair<double, double>;

double Off(Spot spot, const CitySite& castle) {
  return std::hypot(spot.first - castle.x, spot.second - castle.z);
}

/// Whether a spot keeps every castle's clearance; a spot on a clearance's circle does, whatever
/// the rounding.
bool KeepsClearance(Spot spot, const std::vector<CitySite>& castles) {
  return std::all_of(castles.begin(), castles.end(), [spot](const CitySite& castle) {
    return Off(spot, castle) >= kCastleClearance - 1e-6;
  });
}

/// The spot at a castle's clearance straight out from its centre through `spot`, or towards
/// `from` when `spot` is the centre itself.
Spot StraightOut(const CitySite& castle, Spot spot, Spot from) {
  double dx = spot.first - castle.x;
  double dz = spot.second - castle.z;
  double off = std::hypot(dx, dz);
  if (off < 1e-9) {
    dx = from.first - castle.x;
    dz = from.second - castle.z;
    off = std::hypot(dx, dz);
  }
  if (off < 1e-9) return {castle.x + kCastleClearance, castle.z};
  return {castle.x + dx / off * kCastleClearance, castle.z + dz / off * kCastleClearance};
}

/// Where the clearances of two castles cross: two spots, or none when they do not meet.
void AddWhereClearancesCross(const CitySite& a, const CitySite& b, std::vector<Spot>& spots) {
  const double apart = std::hypot(b.x - a.x, b.z - a.z);
  if (apart < 1e-9 || apart >= 2.0 * kCastleClearance) return;
  const double midX = (a.x + b.x) * 0.5;
  const double midZ = (a.z + b.z) * 0.5;
  const double half = std::sqrt(kCastleClearance * kCastleClearance - apart * apart * 0.25);
  const double nx = -(b.z - a.z) / apart * half;
  const double nz = (b.x - a.x) / apart * half;
  spots.emplace_back(midX + nx, midZ + nz);
  spots.emplace_back(midX - nx, midZ - nz);
}

}  // namespace

std::pair<double, double> HaltOutsideCities(double x, double z, double fromX, double fromZ,
                                            const std::vector<CitySite>& castles) {
  const Spot halt{x, z};
  const CitySite* holder = nullptr;
  std::vector<const CitySite*> near;
  for (const CitySite& castle : castles) {
    const double off = Off(halt, castle);
    if (off < kCityReach && (!holder || off > Off(halt, *holder))) holder = &castle;
    if (off < kNeighbourhood) near.push_back(&castle);
  }
  if (!holder) return halt;
  // The nearest spot that keeps every clearance lies straight out of a castle whose clearance
  // holds the halt, or where the clearances of two castles cross.
  std::vector<Spot> ways;
  for (size_t i = 0; i < near.size(); ++i) {
    if (Off(halt, *near[i]) < kCastleClearance)
      ways.push_back(StraightOut(*near[i], halt, {fromX, fromZ}));
    for (size_t j = i + 1; j < near.size(); ++j)
      AddWhereClearancesCross(*near[i], *near[j], ways);
  }
  const Spot* best = nullptr;
  for (const Spot& way : ways) {
    const auto shift = [&halt](const Spot& spot) {
      return std::hypot(spot.first - halt.first, spot.second - halt.second);
    };
    if ((!best || shift(way) < shift(*best)) && KeepsClearance(way, castles)) best = &way;
  }
  if (best) return *best;
  // Castles packed too close for any way out nearby: out of the one whose walls are nearest.
  return StraightOut(*holder, halt, {fromX, fromZ});
}

namespace {

/// The troops of the world one client plays in; entering again starts it afresh.
class World {
 public:
  World(ServerClock clock, CityFinder cities, CastleList castles, HomeFinder home)
      : _clock(std::move(clock)),
        _cities(std::move(cities)),
        _castles(std::move(castles)),
        _home(std::move(home)) {}

  void Enter(GameSession& session, std::span<const uint8_t> body) {
    EnterWorld view;
    if (!ReadJson(body, view)) return;
    std::lock_guard lock(_mutex);
    // The troops gather by the player's castle, wherever the client thought it stood.
    if (const std::optional<CitySite> home = _home ? _home() : std::nullopt) {
      if (std::hypot(home->x - view.x, home->z - view.z) > kHomeReach) {
        view.x = home->x + kViewEastOfHome;
        view.z = home->z;
      }
    }
    _arms.clear();
    _busyUntil.clear();
    auto place = [&](int64_t uid, int32_t group, double dx, double dz, bool mine) {
      _arms[uid] = Arm{uid, group, kHumanArm, view.x + dx, view.z + dz, mine, kSoldiersPerArm};
    };
    // Close enough together for a phone held upright to show them all with their labels, and
    // clear of the player's castle beside the view's centre: the player's arm by its south wall,
    // the enemies east of it.
    place(kOwnArm, kFootmen, -6.0, -10.0, true);
    place(kEnemyArchers, kArchersWithHero, 8.0, 12.0, false);
    place(kEnemyRiders, kRiders, 8.0, -10.0, false);
    _city = City{kCity, view.x - 4.0, view.z + 22.0};
    if (_cities) {
      if (std::optional<CitySite> near = _cities(view.x, view.z))
        _city = {near->uid, near->x, near->z};
    }
    WorldTroops troops{_clock(), {}, _city, view};
    for (const auto& [uid, arm] : _arms)
      troops.arms.push_back(arm);
    SendJson(session, kWorldTroops, troops);
  }

  void Order(GameSession& session, std::span<const uint8_t> body) {
    MarchOrder order;
    if (!ReadJson(body, order)) return;
    std::lock_guard lock(_mutex);
    const double now = _clock();
    auto found = _arms.find(order.uid);
    if (found == _arms.end() || !found->second.mine) {
      SendJson(session, kOrderRefused, Refusal{order.uid, "not an arm of the player"});
      return;
    }
    Arm& arm = found->second;
    if (now < _busyUntil[arm.uid]) {
      SendJson(session, kOrderRefused, Refusal{order.uid, "the arm is on its way"});
      return;
    }
    if (!std::isfinite(order.x) || !std::isfinite(order.z)) {
      SendJson(session, kOrderRefused, Refusal{order.uid, "no target"});
      return;
    }
    // A drop close to an enemy is an attack on it, whether or not the client named it; a drop on
    // a castle's city is an order onto the castle.
    if (order.target == 0) order.target = EnemyNear(order.x, order.z);
    if (order.target == 0 && _castles) {
      for (const CitySite& castle : _castles()) {
        if (std::hypot(castle.x - order.x, castle.z - order.z) < kCastleClearance) {
          order.target = castle.uid;
          order.x = castle.x;
          order.z = castle.z;
          break;
        }
      }
    }
    double tx = order.x;
    double tz = order.z;
    const Arm* enemyArm = nullptr;
    std::optional<City> city;
    // A castle that is no enemy (the player's own): the arm goes to its walls and halts there.
    bool toWalls = false;
    // Another of the player's arms: the arm goes to it and halts beside it.
    bool toOwnArm = false;
    if (auto named = _arms.find(order.target); named != _arms.end()) {
      tx = named->second.x;
      tz = named->second.z;
      if (named->second.mine) {
        toOwnArm = true;
      } else {
        enemyArm = &named->second;
      }
    } else if (order.target == _city.uid) {
      city = _city;
    } else if (order.target != 0) {
      // Another castle, which the client names where it stands: an enemy's is fought as the
      // city is, the player's own is gone home to.
      if (_cities) {
        const std::optional<CitySite> near = _cities(order.x, order.z);
        if (near && near->uid == order.target) city = City{near->uid, near->x, near->z};
      }
      toWalls = !city;
    }
    if (city) {
      tx = city->x;
      tz = city->z;
    }
    const double dx = tx - arm.x;
    const double dz = tz - arm.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    const bool fights = enemyArm || city;
    if (fights || toWalls || toOwnArm) {
      // Halt short of the enemy or the own arm, on the line towards it; a castle's walls are kept
      // at bay.
      const double distance = enemyArm || toOwnArm ? kFightDistance : kCityFightDistance;
      const double keep = length > distance ? (length - distance) / length : 0.0;
      tx = arm.x + dx * keep;
      tz = arm.z + dz * keep;
    }
    const std::vector<CitySite> castles = _castles ? _castles() : std::vector<CitySite>();
    std::tie(tx, tz) = HaltOutsideCities(tx, tz, arm.x, arm.z, castles);
    const double travel = std::hypot(tx - arm.x, tz - arm.z);
    if (travel < kLeastMarch && !fights) {
      SendJson(session, kOrderRefused, Refusal{order.uid, "the arm is there"});
      return;
    }
    const std::vector<std::vector<double>> points = PathAround(arm.x, arm.z, tx, tz, castles);
    double way = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
      way += std::hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1]);
    March march{arm.uid, now, points, kMarchSpeed, now, way / kMarchSpeed * 1000.0};
    arm.x = tx;
    arm.z = tz;
    const double arrival = march.begin + march.total;
    _busyUntil[arm.uid] = arrival;
    SendJson(session, kMarch, march);
    if (fights) Fight(session, arm, enemyArm, city ? city->uid : 0, arrival);
  }

  std::vector<std::pair<double, double>> Standing() {
    std::lock_guard lock(_mutex);
    std::vector<std::pair<double, double>> spots;
    spots.reserve(_arms.size());
    for (const auto& [uid, arm] : _arms)
      spots.emplace_back(arm.x, arm.z);
    return spots;
  }

 private:
  /// The enemy arm or the city within reach of a point, or 0.
  int64_t EnemyNear(double x, double z) const {
    for (const auto& [uid, arm] : _arms) {
      if (!arm.mine && std::hypot(arm.x - x, arm.z - z) <= kDropReach) return uid;
    }
    return std::hypot(_city.x - x, _city.z - z) <= kDropReach ? _city.uid : 0;
  }

  void Fight(GameSession& session, Arm& arm, const Arm* enemyArm, int64_t cityUid, double arrival) {
    const int64_t enemyUid = enemyArm ? enemyArm->uid : cityUid;
    Battle battle{arm.uid, enemyUid, enemyArm != nullptr, {}};
    battle.steps.push_back({arrival, "fight", arm.uid, enemyUid, 0});
    int32_t enemySoldiers = enemyArm ? enemyArm->soldiers : 0;
    double at = arrival;
    for (int volley = 0; volley < kVolleys; ++volley) {
      at += kVolleyEvery;
      arm.soldiers = std::max(1, arm.soldiers - kAttackerLoss);
      battle.steps.push_back({at, "volley", arm.uid, enemyUid, arm.soldiers});
      if (enemyArm) {
        enemySoldiers = std::max(0, enemySoldiers - kEnemyLoss);
        battle.steps.push_back({at, "volley", enemyUid, arm.uid, enemySoldiers});
      }
    }
    battle.steps.push_back({arrival + kSkillAfter, "skill", arm.uid, enemyUid, kBattleSkill});
    if (enemyArm) {
      battle.steps.push_back({at, "fall", enemyUid, arm.uid, 0});
      _arms.erase(enemyUid);
    }
    battle.steps.push_back({at + kEndAfterFall, "end", arm.uid, enemyUid, arm.soldiers});
    _busyUntil[arm.uid] = at + kEndAfterFall;
    SendJson(session, kBattle, battle);
  }

  ServerClock _clock;
  CityFinder _cities;
  CastleList _castles;
  HomeFinder _home;
  std::mutex _mutex;
  std::map<int64_t, Arm> _arms;
  std::map<int64_t, double> _busyUntil;
  City _city;
};

}  // namespace

StandingArms RegisterHandlers(GameHandlers& handlers, ServerClock clock, CityFinder cities,
                              CastleList castles, HomeFinder home) {
  auto world = std::make_shared<World>(clock ? std::move(clock) : ServerClock(SystemMilliseconds),
                                       std::move(cities), std::move(castles), std::move(home));
  handlers.On(kEnterWorld, [world](GameSession& session, std::span<const uint8_t> body) {
    world->Enter(session, body);
  });
  handlers.On(kMarchOrder, [world](GameSession& session, std::span<const uint8_t> body) {
    world->Order(session, body);
  });
  return [world] { return world->Standing(); };
}

}  // namespace devserver::troops
