// What a soldier group's walk reads and writes of one soldier every frame: where it stands in the
// group and which way it heads, the body controller's idle timer and latest play, the footprint
// timer and what it needs, and the flags that tell the walk whether the soldier has anything to
// do. A group keeps its soldiers' states in one array in
// walk order, so that its walk streams through them and visits a soldier only when it has work;
// the soldier reads and writes its values there while it is in the group, and in a state of its
// own otherwise. Owned by the group's soldier list, or by the soldier.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "world/troops/bake/bake_role_tick_state.h"
#include "world/troops/soldier/figure_place.h"

/// Footprint kinds; the scripts may hand out other values, which are keys just the same.
enum class VELK_REFLECT TrackType : int32_t {
  None = 0,
  Human = 1,
  CityGuide = 7,
};

struct SoldierWalkState {
  /// The soldier's offset in its group and heading (`posOffect`, `GetDir`).
  FigurePlace place;
  /// Lent to the controller of the held body (`bound` while one keeps it here). The controller
  /// writes only its own fields, so the flags below may fill the room it leaves at its end: a
  /// group's slot, the soldier with this state, is then one cache line.
  [[no_unique_address]] BakeRoleTickState tick;
  /// A soldier is lent to the group that keeps this state.
  bool inGroup : 1 = false;
  /// Someone listens to the soldier's moves.
  bool moveListeners : 1 = false;
  /// The actor has a current action, which its tick advances.
  bool acting : 1 = false;
  /// The soldier's kind does work of its own in every tick.
  bool ownTick : 1 = false;
  /// Footprint timer, footprint period (seconds) and kind; `None` leaves no footprints.
  float trackTime = 10.0f;
  float trackDelay = 1.0f;
  TrackType trackType = TrackType::Human;
  /// How fast the footprint timer runs: the troop speed while walking, else 1.
  float animPlaySpeed = 1.0f;

  /// Advances the footprint timer of a walking soldier; true when a footprint is due (the timer
  /// then starts again). Nothing without a body or footprints.
  bool TrackDue(float deltaTime) {
    if (!tick.bound || trackType == TrackType::None) return false;
    trackTime += animPlaySpeed * deltaTime;
    if (trackTime < trackDelay) return false;
    trackTime = 0.0f;
    return true;
  }
};
