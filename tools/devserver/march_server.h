// The sample world's troops as the dev game server orders them. A client that enters the world
// is given the player's arm and two enemy arms around its view and the city nearby; a view that
// opened away from the player's castle (it moved since the client last knew) is moved beside the
// castle first, and the answer says where the view went. A march order
// sends an arm along a line to its target at a fixed speed; an order onto an enemy arm or the city
// (named, or a drop within reach of it) also schedules the battle there: the fight on arrival,
// volleys that cost both sides soldiers, the player's skill, the loser's fall and the end of the
// fight; an order onto another of the player's arms halts beside it. Everything carries server
// times (milliseconds), so the client shows each step when its time comes.
//
// Bodies are JSON:
//   kEnterWorld   client  {"x": view centre x, "z": view centre z}
//   kWorldTroops  server  {"serverTime": ms, "arms": [{"uid", "group", "type", "x", "z",
//                          "mine", "soldiers"}], "city": {"uid", "x", "z"},
//                          "view": {"x", "z"}: the centre the arms stand around}
//   kMarchOrder   client  {"uid": arm, "x", "z": target, "target": uid of what is there or 0;
//                          a castle or an arm is named with the place where it stands}
//   kMarch        server  {"uid", "serverTime", "points": [[x, z], ...], "speed", "begin", "total"}
//   kBattle       server  {"uid", "enemy", "enemyIsArm", "steps": [{"at": ms, "kind": "fight" |
//                          "volley" | "skill" | "fall" | "end", "uid", "other", "soldiers"}]}
//   kOrderRefused server  {"uid", "why"}
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "devserver/game_server.h"

namespace devserver::troops {

inline constexpr uint16_t kEnterWorld = 1201;
inline constexpr uint16_t kWorldTroops = 1202;
inline constexpr uint16_t kMarchOrder = 1203;
inline constexpr uint16_t kMarch = 1204;
inline constexpr uint16_t kBattle = 1205;
inline constexpr uint16_t kOrderRefused = 1206;

/// Marching speed in world units a second.
inline constexpr double kMarchSpeed = 6.0;
/// How far from an enemy's centre an arm halts to fight it.
inline constexpr double kFightDistance = 7.0;
/// How far from a city's centre an arm halts to fight it: outside the castle's walls.
inline constexpr double kCityFightDistance = 11.0;

/// The server's clock in milliseconds; the default reads the system clock.
using ServerClock = std::function<double()>;

/// A city that arms can attack.
struct CitySite {
  int64_t uid = 0;
  double x = 0;
  double z = 0;
};
/// The enemy city nearest a point, if any; the troops then fight that city (a castle of the world)
/// rather than one of their own beside the view.
using CityFinder = std::function<std::optional<CitySite>(double x, double z)>;

/// Every castle of the world, which marches go round.
using CastleList = std::function<std::vector<CitySite>()>;

/// The player's own castle, if the world has one.
using HomeFinder = std::function<std::optional<CitySite>()>;
/// A view whose centre lies farther than this from the player's castle opened elsewhere.
inline constexpr double kHomeReach = 8.0;
/// Where a view moved to the player's castle is centred: east of the castle by this much, as the
/// client opens its first view.
inline constexpr double kViewEastOfHome = 4.0;

/// A line that passes a castle's centre nearer than this crosses its city, whose corners lie 9.6
/// units from it.
inline constexpr double kCityReach = 10.0;
/// How far from a castle's centre a march that goes round it keeps: outside its walls, with the
/// arm's width to spare.
inline constexpr double kCastleClearance = 11.0;

/// The points of a march from one place to another round the castles whose cities the straight
/// line would cross: two corners beside each of them, within the march (an arm that stands by a
/// castle steps out to the corner's side first).
std::vector<std::vector<double>> PathAround(double fromX, double fromZ, double toX, double toZ,
                                            const std::vector<CitySite>& castles);

/// Where an arm coming from (fromX, fromZ) halts in place of (x, z) when that lies in a castle's
/// city: the nearest place that keeps every castle's clearance, so that a way out of one city
/// does not end in a neighbour's (out on the side the arm comes from when the halt is a castle's
/// very centre). A halt outside the cities stays.
std::pair<double, double> HaltOutsideCities(double x, double z, double fromX, double fromZ,
                                            const std::vector<CitySite>& castles);

/// Where the arms of the world stand (x, z); an arm on its way counts where its march ends.
using StandingArms = std::function<std::vector<std::pair<double, double>>()>;

/// The troop messages; the answer tells where the arms stand for as long as the handlers live.
StandingArms RegisterHandlers(GameHandlers& handlers, ServerClock clock = {},
                              CityFinder cities = {}, CastleList castles = {},
                              HomeFinder home = {});

}  // namespace devserver::troops
