// Where each kind of effect is this frame: stateless motions over local copies of one effect
// record and its hub record, run by the effect job on worker threads. Each motion writes only the
// result fields it owns; the others keep the preset the job gives them.
#pragma once

#include "battle/effects/parallel/effect_records.h"

namespace Parallal::Ballistic {

/// Dispatches on the record's type; a type without a motion yields the zero position, the
/// identity rotation and the preset's zero scale.
void CalcTrans(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res);

/// An effect that stays on the soldier (shown and lasting effects).
void FollowSelfPos(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res);
/// A straight flight from the start to the end point, timed by the effect's clock.
void LineMove(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res);
/// A homing missile whose turn rate and speed grow per frame.
void MissileMove(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res);
/// A beam from the soldier to the target's surface.
void LaserMove(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res);
/// A trail that runs from its start to the target's surface.
void TailMove(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res);

/// The soldier's translation plus the effect's offset in the soldier's frame.
velk::Vector3 FollowSoldierPos(const HubData& hub, const AffectData& rec);
/// The point where a projectile meets the target's surface; a target on the ground is hit half a
/// unit up.
velk::Vector3 CalcEndPos(const HubData& hub, const AffectData& rec);
/// The rotation whose forward points from the end point back to the effect.
velk::Quaternion LookAtEndPos(const HubData& hub, const AffectData& rec);
/// The squared distance from the effect to `endPoint`; a point near the origin counts as reached.
float EndDistance(const AffectData& rec, velk::Vector3 endPoint);

/// Helpers shared with the effect kinds, which compute the same quantities on the main thread.
/// The vector divided by its length, or zero when the length is 1e-5 or less.
velk::Vector3 SafeNormalize(velk::Vector3 v);
/// The rotation turning forward onto `v` with world up; the identity for a zero vector.
velk::Quaternion Look(velk::Vector3 v);
/// Clamped to [0, 1]; a zero or undefined span gives 0 before its start and 1 from it on.
float Progress(float elapsed, float span);

}  // namespace Parallal::Ballistic
