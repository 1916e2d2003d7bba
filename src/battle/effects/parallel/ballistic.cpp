/*
 * Turns one hub record and one effect record into that effect's pose for the frame. CalcTrans
 * picks a motion by type, and the motions build on three shared helpers: FollowSoldierPos anchors
 * an effect at the soldier, CalcEndPos finds the point to hit on the target, and Progress turns
 * the clock into a fraction of the flight. Nothing is kept between calls. A missile therefore
 * flies on from the position, rotation, speed and turn rate in its record, and its growth lasts
 * only if the caller writes the results back there.
 */
#include "battle/effects/parallel/ballistic.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace Parallal::Ballistic {

namespace {

// Compared with a squared length, so it stands for a length of 1e-5, the same limit as
// kNormalizeEpsilon.
constexpr float kZeroSqrLength = 1e-10f;
constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kAngleEpsilon = 1e-15f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kGroundLow = -0.1f;
constexpr float kGroundHitHeight = 0.5f;
constexpr float kCloseRange = 0.95f;
constexpr float kCloseTurnRate = 10000.0f;
constexpr float kAccelerateCone = 30.0f;
constexpr float kOriginReach = 0.1f;

velk::Vector3 SoldierTranslation(const HubData& hub) {
  return {hub.soldierMat.m03, hub.soldierMat.m13, hub.soldierMat.m23};
}

// Degrees from 0 to 180. The clamp matters because rounding can push the cosine of parallel
// vectors just past 1, where acos returns NaN. A vector of nearly zero length gives 0.
float AngleBetween(velk::Vector3 a, velk::Vector3 b) {
  const float root = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (root < kAngleEpsilon) return 0.0f;
  return std::acos(std::clamp(velk::Vector3::Dot(a, b) / root, -1.0f, 1.0f)) * kRadToDeg;
}

}  // namespace

velk::Vector3 SafeNormalize(velk::Vector3 v) {
  const float length = v.Magnitude();
  // The negated comparison is also true for a NaN length, so a broken vector becomes zero instead
  // of spreading.
  if (!(length > kNormalizeEpsilon)) return velk::Vector3::Zero();
  return v / length;
}

velk::Quaternion Look(velk::Vector3 v) {
  if (!(v.SqrMagnitude() >= kZeroSqrLength)) return velk::Quaternion::Identity();
  return velk::Quaternion::LookRotation(v);
}

// With a span of 2, an elapsed time of 1.5 gives 0.75. A zero span divides to plus or minus
// infinity, which clamps to 1 or 0; only 0 / 0 is NaN and needs the extra test, since clamp would
// let it through. A negative span, as an end time of -1 produces, yields 0 for any elapsed time
// from 0 on, so the effect waits at its start.
float Progress(float elapsed, float span) {
  const float t = elapsed / span;
  if (std::isnan(t)) return elapsed < 0.0f ? 0.0f : 1.0f;
  return std::clamp(t, 0.0f, 1.0f);
}

void CalcTrans(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res) {
  switch (rec.type) {
    case BulletType::showEffect:
    case BulletType::lastingEffect:
      FollowSelfPos(dt, hub, rec, res);
      return;
    case BulletType::levelBullet:
      LineMove(dt, hub, rec, res);
      return;
    case BulletType::missileBullet:
      MissileMove(dt, hub, rec, res);
      return;
    case BulletType::laserBullet:
      LaserMove(dt, hub, rec, res);
      return;
    case BulletType::tailBullet:
      TailMove(dt, hub, rec, res);
      return;
    default:
      res.position = velk::Vector3::Zero();
      res.rotation = velk::Quaternion::Identity();
      return;
  }
}

velk::Vector3 FollowSoldierPos(const HubData& hub, const AffectData& rec) {
  const velk::Vector3 offset = rec.initPos * hub.effectScale;
  // With the fixed facing only the yaw in `angle` turns the offset, so the model's own tilt and
  // turn have no influence on it. Otherwise the offset goes through the soldier's matrix.
  if (hub.isReDir != 0) {
    return SoldierTranslation(hub) +
           velk::Quaternion::AngleAxis(hub.angle, velk::Vector3::Up()) * offset;
  }
  return SoldierTranslation(hub) + hub.soldierMat.MultiplyVector(offset);
}

void FollowSelfPos(float, const HubData& hub, const AffectData& rec, AffectRetData& res) {
  // The item's angles are the right-hand factor, so they apply in the soldier's own frame. The
  // fixed facing does not enter here; it affects only the offset in FollowSoldierPos.
  res.rotation = rec.initDir.SqrMagnitude() < kZeroSqrLength
                     ? hub.soldierRot
                     : hub.soldierRot * velk::Quaternion::Euler(rec.initDir);
  const float s = rec.initScale * hub.effectScale;
  res.localScale = {s, s, s};
  res.position = FollowSoldierPos(hub, rec);
}

void LineMove(float, const HubData&, const AffectData& rec, AffectRetData& res) {
  const float t = Progress(rec.currTime - rec.startTime, rec.endTime - rec.startTime);
  res.position = velk::Vector3::Lerp(rec.startPos, rec.endPos, t);
  // Measured from the position just computed, so it reaches 0 in the frame in which t becomes 1.
  res.sqrDist = (res.position - rec.endPos).SqrMagnitude();
}

// Steps back from the target's centre by its radius, toward where the effect is now, so the point
// shifts as the effect moves around the target. From the origin to a target at (10, 0, 0) with
// radius 2 this gives (8, 0, 0), which the height rule lifts to (8, 0.5, 0). An effect exactly at
// the centre has no direction and gets the centre itself.
velk::Vector3 CalcEndPos(const HubData& hub, const AffectData& rec) {
  const velk::Vector3 d = SafeNormalize(hub.enmyPos - rec.position);
  velk::Vector3 e = hub.enmyPos - d * hub.enmyRadius;
  if (e.y >= kGroundLow && e.y < kGroundHitHeight) e.y = kGroundHitHeight;
  return e;
}

velk::Quaternion LookAtEndPos(const HubData& hub, const AffectData& rec) {
  return Look(SafeNormalize(rec.position - CalcEndPos(hub, rec)));
}

float EndDistance(const AffectData& rec, velk::Vector3 endPoint) {
  // The limit applies to the squared length, so "near the origin" means within about 0.32 units.
  // Such a point returns its own small squared length: (0.2, 0, 0) gives 0.04 wherever the effect
  // is.
  if (endPoint.SqrMagnitude() >= kOriginReach) return (rec.position - endPoint).SqrMagnitude();
  return endPoint.SqrMagnitude();
}

void LaserMove(float, const HubData& hub, const AffectData& rec, AffectRetData& res) {
  const velk::Vector3 end = CalcEndPos(hub, rec);
  res.rotation = Look(SafeNormalize(rec.position - end));
  res.position = FollowSoldierPos(hub, rec);
  // The z scale carries the beam's length in units, measured from the record's position to the end
  // point.
  res.localScale = {1.0f, 1.0f, (rec.position - end).Magnitude()};
  res.endPos = end;
}

void TailMove(float, const HubData& hub, const AffectData& rec, AffectRetData& res) {
  const velk::Vector3 end = CalcEndPos(hub, rec);
  res.endPos = end;
  res.rotation = LookAtEndPos(hub, rec);
  const float s = rec.initScale * hub.effectScale;
  res.localScale = {s, s, s};
  const float t =
      Progress(rec.currTime - rec.startTime, rec.endTime - rec.tileData.showTime - rec.startTime);
  res.position = velk::Vector3::Lerp(rec.startPos, end, t);
  res.sqrDist = (res.position - rec.endPos).SqrMagnitude();
}

void MissileMove(float dt, const HubData& hub, const AffectData& rec, AffectRetData& res) {
  const MissileBulletData& m = rec.missileData;
  const velk::Vector3 ep = hub.enmyPos;
  const velk::Vector3 dir = SafeNormalize(ep - rec.position);
  const velk::Vector3 fwd = rec.rotation * velk::Vector3::Forward();
  // Close to the target the high rate turns the missile almost at once: at 0.02 seconds a frame it
  // allows 200 degrees, more than any angle needs. This keeps it from circling a target inside its
  // turning circle.
  const float rr = (ep - rec.position).Magnitude() < kCloseRange ? kCloseTurnRate : m.rotationRat;
  const float angle = AngleBetween(fwd, dir);
  res.speed = std::fabs(angle) < kAccelerateCone ? m.speed + m.acceleratedVeocity : m.speed;
  // The increment goes only into the result; this frame's turn below still uses rr.
  res.rotationRat =
      rr + (rec.currTime - rec.startTime > m.turnTime ? m.turnAddSpeed2 : m.turnAddSpeed1);
  res.endPos = ep;
  // dt / (angle / rr), written so that a zero angle turns fully and a zero rate not at all.
  float fraction = 1.0f;
  // With an angle of 90, a rate of 180 and a dt of 0.1 the fraction is 0.2, a turn of 18 degrees.
  if (angle > 0.0f) fraction = rr > 0.0f ? std::clamp(dt * rr / angle, 0.0f, 1.0f) : 0.0f;
  const velk::Vector3 nf = velk::Vector3::Slerp(fwd, dir, fraction);
  res.rotation = Look(nf);
  // Moves along the heading after the turn, at the speed that already includes this frame's
  // acceleration.
  res.position = rec.position + (res.rotation * velk::Vector3::Forward()) * (res.speed * dt);
  // Uses the record's position, so the distance is the one before this frame's step.
  res.sqrDist = EndDistance(rec, ep);
}

}  // namespace Parallal::Ballistic
