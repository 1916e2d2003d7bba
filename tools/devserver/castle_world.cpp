/*
 * Lays out the castles of the world from a seed and answers the clients' requests about them in
 * JSON. The constructor fills a map keyed by uid, drawing each castle through the helpers that
 * turn a seed and a salt into numbers. Later a registered handler parses a message body, calls the
 * world, and sends back the text that the call returns. The public calls that read or change the
 * castles hold one lock for their whole check and change, so sessions see a castle before or after
 * an upgrade or move, not half way.
 */
#include "devserver/castle_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "devserver/game_server.h"
#include "devserver/world_views.h"

namespace devserver {

namespace {

constexpr int32_t kCitySide = 55;
// The slots start at 5, 23 and 41, so buildings nine cells wide leave nine free cells between
// neighbours and end at cell 49, inside the 55.
constexpr int32_t kBuildingSize = 9;
// Kinds 1 to 4 are drawn for the slots; kind 0 is kept for the castle itself.
constexpr int32_t kKinds = 4;
/// Cells of the ring between the walls and the keep; the one before the gate stays open.
constexpr std::pair<int32_t, int32_t> kSlots[] = {{5, 5},  {41, 5},  {5, 23}, {41, 23},
                                                  {5, 41}, {23, 41}, {41, 41}};

// The splitmix64 step. Nearby inputs give unrelated outputs, which lets callers use consecutive
// salts and crossing numbers. The arithmetic relies on unsigned wrap-around.
uint64_t Mix(uint64_t value) {
  value += 0x9e3779b97f4a7c15ull;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
  return value ^ (value >> 31);
}

/// A number in [0, 1) drawn from a seed and a salt.
float Unit(uint64_t seed, uint64_t salt) {
  // Only the top 24 bits are kept, as many as a float holds exactly, so the quotient cannot round
  // up to 1. Callers rely on that: int32_t(Unit(...) * 4) is 3 at most.
  return float(Mix(seed * 1000003ull + salt) >> 40) / float(1ull << 24);
}

// The layout must come out the same for the same seed, so each property has a salt of its own: 1
// for the level, then 11 to 17, 21 to 27 and 31 to 37 for the slots. The constructor uses 0, 2 and
// 3 with the same seed; a reused salt would tie two properties together.
CastleSite MakeCastle(int64_t uid, float x, float z, bool own, uint64_t seed) {
  CastleSite castle{.uid = uid, .type = CastleWorld::kCastleType, .x = x, .z = z, .own = own};
  const int32_t level = own ? 1 : 1 + int32_t(Unit(seed, 1) * CastleWorld::kMaxLevel);
  // The castle itself must go in first, because Level() reads the front building.
  castle.buildings.push_back(
      {.uid = uid * 100, .kind = 0, .level = level, .cell = 0, .size = kCitySide});
  int32_t next = 1;
  // A foreign castle fills a slot when the draw is at most 0.65 at level 1 or 0.85 at level 2. At
  // level 3 the bound is 1.05, above any draw, so all slots are filled.
  for (const auto& [column, row] : kSlots) {
    // Young castles have fewer buildings; the player's own has them all to upgrade.
    if (!own && Unit(seed, 10 + next) > 0.45f + 0.2f * float(level)) {
      // An empty slot still uses up its number, so a building's uid and draws depend on its slot
      // and not on which others exist.
      ++next;
      continue;
    }
    const int32_t kind = 1 + int32_t(Unit(seed, 20 + next) * kKinds);
    // The draw adds 0 or 1 to one less than the castle's level, so a level 3 castle has buildings
    // of level 2 or 3. The clamp lifts the 0 that a level 1 castle could give. No building starts
    // above its castle, the rule that Upgrade keeps.
    const int32_t buildingLevel =
        own ? 1
            : std::clamp(level - 1 + int32_t(Unit(seed, 30 + next) * 2), 1, CastleWorld::kMaxLevel);
    // The cell is that of the building's lowest column and row: the slot {5, 23} gives 23 * 55 + 5
    // = 1270.
    castle.buildings.push_back({.uid = uid * 100 + next,
                                .kind = kind,
                                .level = buildingLevel,
                                .cell = row * kCitySide + column,
                                .size = kBuildingSize});
    ++next;
  }
  return castle;
}

std::string BuildingJson(const CityBuildingSite& building, bool own) {
  return fmt::format(
      R"({{"uid":{},"conf":{},"model":{},"kind":{},"level":{},"cell":{},"size":{}}})", building.uid,
      building.ConfId(), building.ModelId(own), building.kind, building.level, building.cell,
      building.size);
}

std::string CastleJson(const CastleSite& castle) {
  std::string buildings;
  for (const CityBuildingSite& building : castle.buildings) {
    if (!buildings.empty()) buildings += ',';
    buildings += BuildingJson(building, castle.own);
  }
  return fmt::format(R"({{"uid":{},"type":{},"level":{},"x":{},"z":{},"own":{},"buildings":[{}]}})",
                     castle.uid, castle.type, castle.Level(), castle.x, castle.z,
                     castle.own ? "true" : "false", buildings);
}

// The error text goes in without escaping, so it must hold no quotes or backslashes; the callers
// pass fixed phrases.
std::string ErrorJson(int64_t castleUid, std::string_view error) {
  return fmt::format(R"({{"castle":{},"error":"{}"}})", castleUid, error);
}

void SendText(GameSession& session, uint16_t num, const std::string& text) {
  session.Send(num, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

// Only the castle itself has separate models for its owner: level 2 is 112 for the player's own
// and 102 for others. Other kinds take ten numbers each, so kind 2 at level 3 is 213.
int32_t CityBuildingSite::ModelId(bool own) const {
  if (kind == 0) return (own ? 110 : 100) + level;
  return 190 + kind * 10 + level;
}

CastleWorld::CastleWorld(float worldSize, uint32_t seed, std::optional<MapGround> ground)
    : _worldSize(worldSize), _ground(std::move(ground)) {
  // The player's castle goes in first, so that the distance test below keeps the others away from
  // it.
  _castles[kOwnCastleUid] = MakeCastle(kOwnCastleUid, kOwnCastleX, kOwnCastleZ, true, seed);
  const int32_t steps = int32_t(worldSize / kSpacing);
  int64_t uid = 10000;
  for (int32_t row = 0; row < steps; ++row) {
    for (int32_t column = 0; column < steps; ++column) {
      // Every crossing has its own seed, so its draws do not depend on what happened at the
      // crossings before it.
      const uint64_t cellSeed = Mix(seed) ^ uint64_t(row * steps + column);
      // Counted before any crossing is skipped: the uid names the crossing, 10001 for the first,
      // whether or not its neighbours are empty.
      ++uid;
      // About a third of the crossings stay empty, so that the castles do not form a lattice.
      if (Unit(cellSeed, 0) < 0.35f) continue;
      // The shift is at most a fifth of the spacing, 9.6 units either way. Column 0 thus falls
      // between 14.4 and 33.6 and snaps to 14, 26 or 38.
      float x = SnapToSpot((float(column) + 0.5f + (Unit(cellSeed, 2) - 0.5f) * 0.4f) * kSpacing);
      float z = SnapToSpot((float(row) + 0.5f + (Unit(cellSeed, 3) - 0.5f) * 0.4f) * kSpacing);
      // A spot in a lake gives way to the nearest dry spot around it; the crossing stays empty
      // when there is none.
      const std::optional<std::pair<float, float>> dry = DrySpotNear(x, z);
      if (!dry) continue;
      x = dry->first;
      z = dry->second;
      // Measured on the final spot, since the snap and the step to dry ground both move it. A
      // distance of exactly kMinDistance is allowed.
      const bool crowded = std::any_of(_castles.begin(), _castles.end(), [&](const auto& entry) {
        return std::hypot(entry.second.x - x, entry.second.z - z) < kMinDistance;
      });
      if (crowded) continue;
      _castles[uid] = MakeCastle(uid, x, z, false, cellSeed);
    }
  }
}

std::string CastleWorld::CastlesInView(float centreX, float centreZ, float sizeX,
                                       float sizeZ) const {
  // A negative size counts as its absolute value. A width of 100 reaches 50 + 24 = 74 units to
  // each side of the centre.
  const float halfX = std::min(std::abs(sizeX), kMaxViewSize) * 0.5f + kViewMargin;
  const float halfZ = std::min(std::abs(sizeZ), kMaxViewSize) * 0.5f + kViewMargin;
  const float x0 = centreX - halfX;
  const float x1 = centreX + halfX;
  const float z0 = centreZ - halfZ;
  const float z1 = centreZ + halfZ;
  std::string castles;
  std::scoped_lock guard(_lock);
  for (const auto& [uid, castle] : _castles) {
    if (castle.x < x0 || castle.x > x1 || castle.z < z0 || castle.z > z1) continue;
    if (!castles.empty()) castles += ',';
    castles += CastleJson(castle);
  }
  // The area sent back is the grown and capped one that was searched, not the one requested.
  return fmt::format(R"({{"area":[{},{},{},{}],"castles":[{}]}})", x0, z0, x1, z1, castles);
}

std::string CastleWorld::Upgrade(int64_t castleUid, int64_t buildingUid) {
  std::scoped_lock guard(_lock);
  auto found = _castles.find(castleUid);
  if (found == _castles.end()) return ErrorJson(castleUid, "no such castle");
  CastleSite& castle = found->second;
  if (!castle.own) return ErrorJson(castleUid, "not your castle");
  for (CityBuildingSite& building : castle.buildings) {
    if (building.uid != buildingUid) continue;
    // Tested before the comparison with the castle, so a building at the top level gets this error
    // even when its castle is at the top too.
    if (building.level >= kMaxLevel) return ErrorJson(castleUid, "at the highest level");
    // A building stays below its castle, except the castle itself.
    if (building.kind != 0 && building.level >= castle.Level()) {
      return ErrorJson(castleUid, "the castle must be raised first");
    }
    // Raised before the answer is built, because the conf and model numbers in it follow from the
    // level.
    ++building.level;
    return fmt::format(R"({{"castle":{},"building":{}}})", castleUid,
                       BuildingJson(building, castle.own));
  }
  return ErrorJson(castleUid, "no such building");
}

bool CastleWorld::IsDry(float x, float z) const {
  return !_ground || _ground->IsDryInSquare(x, z, kArenaRadius);
}

// The steps are whole spots, so the result still lies on the castle grid when (x, z) does.
std::optional<std::pair<float, float>> CastleWorld::DrySpotNear(float x, float z) const {
  if (IsDry(x, z)) return std::pair(x, z);
  // The eight spots around, the nearer four first.
  constexpr int32_t kAround[][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                    {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& [dx, dz] : kAround) {
    const float nx = x + float(dx) * kSpotStep;
    const float nz = z + float(dz) * kSpotStep;
    if (IsDry(nx, nz)) return std::pair(nx, nz);
  }
  return std::nullopt;
}

// Spots lie at 2, 14, 26 and so on: 655 is 54.4 steps past the offset, rounds to 54 and gives 650.
float CastleWorld::SnapToSpot(float v) {
  return std::round((v - kSpotOffset) / kSpotStep) * kSpotStep + kSpotOffset;
}

std::string CastleWorld::Move(int64_t castleUid, float x, float z) {
  x = SnapToSpot(x);
  z = SnapToSpot(z);
  // The arms are asked before the castles are locked: the troops ask for castles under a lock of
  // their own.
  ArmSpots arms;
  {
    // This guard must end before arms() is called, and the mutex cannot be locked twice by one
    // thread. The copy stays valid if SetArmSpots replaces the function meanwhile.
    std::scoped_lock guard(_lock);
    arms = _arms;
  }
  const std::vector<std::pair<float, float>> standing =
      arms ? arms() : std::vector<std::pair<float, float>>();
  std::scoped_lock guard(_lock);
  auto found = _castles.find(castleUid);
  if (found == _castles.end()) return ErrorJson(castleUid, "no such castle");
  CastleSite& castle = found->second;
  // Reads the castle by reference when called, so a refusal reports the old place and the last
  // call the new one.
  auto answer = [&](bool moved) {
    return fmt::format(R"({{"castle":{},"x":{},"z":{},"moved":{}}})", castleUid, castle.x, castle.z,
                       moved ? "true" : "false");
  };
  const bool onMap = x >= kMinDistance && z >= kMinDistance && x <= _worldSize - kMinDistance &&
                     z <= _worldSize - kMinDistance;
  if (!castle.own || !onMap || !IsDry(x, z)) return answer(false);
  for (const auto& [uid, other] : _castles) {
    // The castle itself is left out, or it could not move to a spot next to its own.
    if (uid != castleUid && std::hypot(other.x - x, other.z - z) < kMinDistance) {
      return answer(false);
    }
  }
  for (const auto& [armX, armZ] : standing) {
    // The two arenas may touch: only a distance below 12 + 6 = 18 refuses the move.
    if (std::hypot(armX - x, armZ - z) < kArenaRadius + kArmArenaRadius) return answer(false);
  }
  castle.x = x;
  castle.z = z;
  return answer(true);
}

void CastleWorld::SetArmSpots(ArmSpots arms) {
  std::scoped_lock guard(_lock);
  _arms = std::move(arms);
}

// Returns copies in order of uid, which the caller can read without the lock.
std::vector<CastleSite> CastleWorld::Snapshot() const {
  std::scoped_lock guard(_lock);
  std::vector<CastleSite> castles;
  castles.reserve(_castles.size());
  for (const auto& [uid, castle] : _castles)
    castles.push_back(castle);
  return castles;
}

std::optional<CastleSite> CastleWorld::NearestForeign(float x, float z) const {
  std::scoped_lock guard(_lock);
  const CastleSite* nearest = nullptr;
  float best = 0.0f;
  for (const auto& [uid, castle] : _castles) {
    if (castle.own) continue;
    const float distance = std::hypot(castle.x - x, castle.z - z);
    // On equal distances the castle with the lower uid stays, since the map is walked in that
    // order.
    if (nearest && distance >= best) continue;
    nearest = &castle;
    best = distance;
  }
  if (!nearest) return std::nullopt;
  // The castle is copied while the guard still holds; the pointer must not outlive the lock.
  return *nearest;
}

std::optional<std::vector<double>> ParseNumbers(std::span<const uint8_t> body, size_t count) {
  std::vector<double> numbers;
  const char* at = reinterpret_cast<const char*>(body.data());
  const char* end = at + body.size();
  while (at < end) {
    if (*at == ' ') {
      ++at;
      continue;
    }
    double value = 0.0;
    const auto [next, problem] = std::from_chars(at, end, value);
    // from_chars also accepts "inf" and "nan", so the finite test is needed besides the error
    // code.
    if (problem != std::errc() || !std::isfinite(value)) return std::nullopt;
    // A number must end at a space or at the end of the body, which refuses "12abc" instead of
    // reading 12.
    if (next < end && *next != ' ') return std::nullopt;
    numbers.push_back(value);
    at = next;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

void RegisterCastleHandlers(GameHandlers& handlers, CastleWorld& world) {
  CastleWorld* castles = &world;
  GameHandler viewAnswer;
  // The earlier handler is copied before the new one is registered for the same message, so this
  // function must run after the one that registers it.
  if (const GameHandler* earlier = handlers.Find(world::kViewReport)) viewAnswer = *earlier;
  handlers.On(world::kViewReport, [castles, viewAnswer](GameSession& session,
                                                        std::span<const uint8_t> body) {
    if (viewAnswer) viewAnswer(session, body);
    const auto area =
        ParseViewArea(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!area) return;
    SendText(session, castle_msg::kViewCastles,
             castles->CastlesInView(area->x, area->z, area->width, area->depth));
  });
  handlers.On(castle_msg::kUpgradeRequest,
              [castles](GameSession& session, std::span<const uint8_t> body) {
                const auto numbers = ParseNumbers(body, 2);
                // A malformed request is logged and gets no answer; the session goes on.
                if (!numbers) {
                  std::fprintf(stderr, "devserver: an upgrade request is not two numbers\n");
                  return;
                }
                SendText(session, castle_msg::kUpgradeAnswer,
                         castles->Upgrade(int64_t((*numbers)[0]), int64_t((*numbers)[1])));
              });
  handlers.On(castle_msg::kMoveRequest,
              [castles](GameSession& session, std::span<const uint8_t> body) {
                const auto numbers = ParseNumbers(body, 3);
                if (!numbers) {
                  std::fprintf(stderr, "devserver: a castle move request is not three numbers\n");
                  return;
                }
                const auto& n = *numbers;
                SendText(session, castle_msg::kMoveAnswer,
                         castles->Move(int64_t(n[0]), float(n[1]), float(n[2])));
              });
}

}  // namespace devserver
