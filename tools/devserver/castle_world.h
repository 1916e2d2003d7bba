// The castles of the sample's world as the game server keeps them: players' castles laid out over
// the map from a fixed seed, each with its city (a main building that is the castle itself and a
// few buildings on the city's cells), the player's own where the sample opens its camera. Each
// view area the client reports is answered with the castles in it; the client also upgrades
// buildings and moves its own castle. Answers are JSON text that the sample's scripts decode.
// Shared by every session of a server, so its operations lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devserver/map_ground.h"

namespace devserver {

class GameHandlers;

/// The sample's castle messages. Requests are text of numbers separated by spaces.
namespace castle_msg {
/// {"area": [x0, z0, x1, z1], "castles": [castle...]}: every castle whose centre lies in a
/// reported view area grown by a margin; sent after the answer to each view report.
inline constexpr uint16_t kViewCastles = 1111;
/// "castleUid buildingUid": raise a building of the player's own castle by a level.
inline constexpr uint16_t kUpgradeRequest = 1113;
/// {"castle": uid, "building": building} or {"castle": uid, "error": text}.
inline constexpr uint16_t kUpgradeAnswer = 1114;
/// "castleUid x z": move the player's own castle there.
inline constexpr uint16_t kMoveRequest = 1115;
/// {"castle": uid, "x": x, "z": z, "moved": true or false}: where the castle stands now.
inline constexpr uint16_t kMoveAnswer = 1116;
}  // namespace castle_msg

struct CityBuildingSite {
  int64_t uid = 0;
  int32_t kind = 0;   ///< 0 the castle itself, then house, barracks, farm, tower
  int32_t level = 1;  ///< 1 to kMaxLevel
  int32_t cell = 0;   ///< index on the city's 55 by 55 grid
  int32_t size = 0;   ///< cells along each side

  /// The model of this kind and level; own castles have their own colours.
  int32_t ModelId(bool own) const;
  /// The building's configuration: kind and level.
  int32_t ConfId() const { return kind * 100 + level; }
};

struct CastleSite {
  int64_t uid = 0;
  int32_t type = 0;
  float x = 0.0f;
  float z = 0.0f;
  bool own = false;
  std::vector<CityBuildingSite> buildings;  ///< the castle itself first

  int32_t Level() const { return buildings.empty() ? 1 : buildings.front().level; }
};

/// Where the world's arms stand (x, z), for the moves of castles.
using ArmSpots = std::function<std::vector<std::pair<float, float>>()>;

class CastleWorld {
 public:
  static constexpr int32_t kMaxLevel = 3;
  static constexpr int32_t kCastleType = 101;
  static constexpr int64_t kOwnCastleUid = 5001;
  /// Castles stand on the middle of every third map tile of 4 units, the spots whose
  /// decorations the map clears for a castle.
  static constexpr float kSpotStep = 12.0f;
  static constexpr float kSpotOffset = 2.0f;
  /// Where the player's castle stands: the spot on the dry meadow where the sample opens its
  /// camera.
  static constexpr float kOwnCastleX = 650.0f;
  static constexpr float kOwnCastleZ = 602.0f;
  /// Castles stand on the crossings of a grid of this step, shifted a little each.
  static constexpr float kSpacing = 48.0f;
  /// Two castles' centres stay at least this far apart.
  static constexpr float kMinDistance = 24.0f;
  /// The area of a view request grows by this on every side.
  static constexpr float kViewMargin = 24.0f;
  /// Larger requested areas are cut down to this size.
  static constexpr float kMaxViewSize = 2400.0f;
  /// Half the side of the square about a castle that must be dry: the castle's arena, a circle
  /// of 24 units across (the sample's scripts give it), which the client's placing test holds
  /// off water by the square around it.
  static constexpr float kArenaRadius = 12.0f;
  /// The radius of an arm's arena (the sample's scripts give arms one of 12 units across): a
  /// castle does not move where its arena would overlap an arm's, as the client's placing test
  /// does not let it.
  static constexpr float kArmArenaRadius = 6.0f;
  /// The sample's big world: its side in world units, and the seed of its castles.
  static constexpr float kWorldSize = 1200.0f;
  static constexpr uint32_t kSeed = 7;

  /// A world of `worldSize` units a side, laid out from `seed`; with the map's `ground`, castles
  /// stand only on dry ground.
  explicit CastleWorld(float worldSize = kWorldSize, uint32_t seed = kSeed,
                       std::optional<MapGround> ground = std::nullopt);

  /// The castles in the view, as the answer's JSON.
  std::string CastlesInView(float centreX, float centreZ, float sizeX, float sizeZ) const;
  /// Raises the building; the answer's JSON.
  std::string Upgrade(int64_t castleUid, int64_t buildingUid);
  /// Moves the castle to the spot nearest (x, z) when it is the player's own and the spot is on
  /// the map, on dry ground and clear of other castles and of arms.
  std::string Move(int64_t castleUid, float x, float z);
  /// The arms that a move must keep clear of; none until set.
  void SetArmSpots(ArmSpots arms);

  std::vector<CastleSite> Snapshot() const;
  /// The castle nearest (x, z) that is not the player's own; none in an empty world.
  std::optional<CastleSite> NearestForeign(float x, float z) const;

  /// The castle spot nearest to `v` along one axis.
  static float SnapToSpot(float v);

 private:
  std::optional<CastleSite> Find(int64_t uid) const;
  /// Dry ground for a castle at (x, z); any ground without a map.
  bool IsDry(float x, float z) const;
  /// The spot itself when dry, else the nearest dry spot around it; none among water.
  std::optional<std::pair<float, float>> DrySpotNear(float x, float z) const;

  mutable std::mutex _lock;
  float _worldSize;
  std::optional<MapGround> _ground;
  std::map<int64_t, CastleSite> _castles;
  ArmSpots _arms;
};

/// Parses a request of exactly `count` numbers; none for anything else (also NaN or infinity).
std::optional<std::vector<double>> ParseNumbers(std::span<const uint8_t> body, size_t count);

/// The castle messages on `world`, which must outlive the handlers. The view reports' handler
/// registered before, if any, still answers first.
void RegisterCastleHandlers(GameHandlers& handlers, CastleWorld& world);

}  // namespace devserver
