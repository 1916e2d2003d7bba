/*
 * Feeds hand-built hub and bullet records to the Ballistic functions and checks the pose, scale,
 * speed and turn rate they return. Most tests make a single CalcTrans call with a 0.02 s step,
 * passing a result preset to unlikely values so that a field left unwritten shows up. Nothing is
 * shared between tests: time is just currTime in the record, and a later moment is simulated by
 * editing the record and calling again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/effects/parallel/ballistic.h"
#include "engine/math/quaternion.h"

namespace {

using Parallal::AffectData;
using Parallal::AffectRetData;
using Parallal::HubData;
namespace Ballistic = Parallal::Ballistic;

// The far-off position and the all-zero quaternion, which is no valid rotation, cannot be mistaken
// for a computed pose.
AffectRetData Preset() {
  AffectRetData res;
  res.position = {888.0f, 888.0f, 888.0f};
  res.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
  return res;
}

float ForwardAngle(velk::Quaternion q, velk::Vector3 dir) {
  return velk::Vector3::Angle(q * velk::Vector3::Forward(), dir);
}

bool Finite(const AffectRetData& res) {
  for (float f : {res.position.x, res.position.y, res.position.z, res.rotation.x, res.rotation.y,
                  res.rotation.z, res.rotation.w, res.localScale.z, res.sqrDist, res.speed}) {
    if (!std::isfinite(f)) return false;
  }
  return true;
}

TEST(BallisticTest, EndPointsRaiseGroundTargetsOnly) {
  struct Case {
    float targetY;
    float expectedY;
  };
  // Heights of -0.1 and 0.2 count as ground and are lifted to 0.5, while -0.5 is low enough to be
  // left alone. Targets at 0.5 or higher keep their height.
  for (Case c : {Case{0.2f, 0.5f}, Case{-0.1f, 0.5f}, Case{-0.5f, -0.5f}, Case{0.5f, 0.5f},
                 Case{2.0f, 2.0f}}) {
    HubData hub;
    hub.enmyPos = {0.0f, c.targetY, 10.0f};
    AffectData rec;
    EXPECT_FLOAT_EQ(Ballistic::CalcEndPos(hub, rec).y, c.expectedY) << c.targetY;
  }
}

TEST(BallisticTest, MissileTurnsByRateOverAngle) {
  HubData hub;
  hub.enmyPos = {10.0f, 0.0f, 0.0f};
  AffectData rec;
  rec.type = BulletType::missileBullet;
  // As the checks below bear out, the order is turn time, turn rate, rate increment before and
  // after the turn time, acceleration, and speed.
  rec.missileData = {1.0f, 90.0f, 0.5f, 2.0f, 0.25f, 3.0f};
  rec.currTime = 0.5f;
  rec.startTime = 0.0f;
  AffectRetData res = Preset();
  Ballistic::CalcTrans(0.02f, hub, rec, res);
  // 90 degrees off at 90 degrees a second: 0.02 of the way this frame.
  EXPECT_NEAR(ForwardAngle(res.rotation, {1.0f, 0.0f, 0.0f}), 90.0f - 1.8f, 0.01f);
  EXPECT_FLOAT_EQ(res.rotationRat, 90.5f) << "before turnTime the first increment is added";
  EXPECT_FLOAT_EQ(res.speed, 3.0f) << "no acceleration outside the 30 degree cone";
  EXPECT_EQ(res.endPos, hub.enmyPos);

  // Now 0.5 from the target, so the squared distance is 0.25. The turn rate jumps to 10000, and
  // since 2.0 s is past the turn time of 1.0 the second increment is added, giving 10002.
  rec.position = {9.5f, 0.0f, 0.0f};
  rec.currTime = 2.0f;
  res = Preset();
  Ballistic::CalcTrans(0.02f, hub, rec, res);
  EXPECT_NEAR(ForwardAngle(res.rotation, {1.0f, 0.0f, 0.0f}), 0.0f, 0.01f)
      << "within 0.95 of the target the missile turns fully";
  EXPECT_FLOAT_EQ(res.rotationRat, 10002.0f);
  EXPECT_FLOAT_EQ(res.sqrDist, 0.25f);
}

TEST(BallisticTest, MissileAcceleratesOnlyInsideThirtyDegrees) {
  for (float angle : {29.0f, 31.0f}) {
    HubData hub;
    hub.enmyPos =
        velk::Quaternion::AngleAxis(angle, velk::Vector3::Up()) * velk::Vector3(0.0f, 0.0f, 20.0f);
    AffectData rec;
    rec.type = BulletType::missileBullet;
    rec.missileData = {0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    AffectRetData res = Preset();
    Ballistic::CalcTrans(0.02f, hub, rec, res);
    // The acceleration is added whole on each call, not scaled by the time step: 2.0 + 0.5 = 2.5
    // at 29 degrees, and a plain 2.0 at 31.
    EXPECT_FLOAT_EQ(res.speed, angle < 30.0f ? 2.5f : 2.0f) << angle;
  }
}

TEST(BallisticTest, FollowingEffectsTakeTheSoldierPose) {
  HubData hub;
  hub.soldierRot = velk::Quaternion::Euler(0.0f, 45.0f, 0.0f);
  hub.soldierMat = velk::Matrix4x4::TRS({5.0f, 0.0f, 5.0f}, hub.soldierRot, velk::Vector3::One());
  hub.effectScale = 2.0f;
  AffectData rec;
  rec.type = BulletType::showEffect;
  rec.initScale = 1.5f;
  AffectRetData res = Preset();
  Ballistic::CalcTrans(0.02f, hub, rec, res);
  EXPECT_EQ(res.rotation, hub.soldierRot) << "no turn of its own: exactly the soldier's rotation";
  // The bullet's own scale times the hub's: 1.5 * 2 = 3.
  EXPECT_FLOAT_EQ(res.localScale.x, 3.0f);
  EXPECT_EQ(res.position, velk::Vector3(5.0f, 0.0f, 5.0f));

  hub.isReDir = 1;
  hub.angle = 90.0f;
  // Turned 90 degrees about up, the offset (0, 0, 1) becomes (1, 0, 0), and doubling it moves x
  // from 5 to 7. The soldier's own 45 degrees do not enter.
  rec.initPos = {0.0f, 0.0f, 1.0f};
  EXPECT_EQ(Ballistic::FollowSoldierPos(hub, rec), velk::Vector3(7.0f, 0.0f, 5.0f))
      << "a fixed facing turns the offset about up, scaled by the effect scale";
}

TEST(BallisticTest, LevelBulletWithoutDurationClampsWithoutNaN) {
  HubData hub;
  AffectData rec;
  rec.type = BulletType::levelBullet;
  rec.startPos = {0.0f, 0.0f, 0.0f};
  rec.endPos = {0.0f, 0.0f, 4.0f};
  rec.startTime = rec.endTime = 1.0f;
  struct Case {
    float currTime;
    float z;
  };
  // Dividing elapsed time by a zero duration gives 0/0 at exactly 1.0, which is NaN and would slip
  // through a plain clamp. The bullet must stay at its start before that moment and sit at its end
  // from then on.
  for (Case c : {Case{0.5f, 0.0f}, Case{1.0f, 4.0f}, Case{1.5f, 4.0f}}) {
    rec.currTime = c.currTime;
    AffectRetData res = Preset();
    Ballistic::CalcTrans(0.02f, hub, rec, res);
    EXPECT_FLOAT_EQ(res.position.z, c.z) << c.currTime;
    EXPECT_TRUE(Finite(res));
  }
}

TEST(BallisticTest, RepeatedPointsAndZeroLengthsStayFinite) {
  for (BulletType type : {BulletType::missileBullet, BulletType::laserBullet,
                          BulletType::tailBullet, BulletType::levelBullet}) {
    HubData hub;
    hub.enmyPos = {1.0f, 2.0f, 3.0f};
    AffectData rec;
    rec.type = type;
    // With all points equal there is no direction to normalize or look along, and the zero
    // rotation and times remove the other usable inputs.
    rec.position = rec.startPos = rec.endPos = hub.enmyPos;
    rec.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    rec.currTime = rec.startTime = rec.endTime = 0.0f;
    rec.missileData = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    AffectRetData res = Preset();
    Ballistic::CalcTrans(0.02f, hub, rec, res);
    EXPECT_TRUE(Finite(res)) << int(type);
  }
}

TEST(BallisticTest, TypesWithoutMotionSitAtTheOrigin) {
  for (BulletType type : {BulletType::paraBullet, BulletType::COUNT, BulletType(42)}) {
    HubData hub;
    AffectData rec;
    rec.type = type;
    // A non-zero input position proves that the origin in the result is written, not carried over
    // from the record.
    rec.position = {3.0f, 3.0f, 3.0f};
    AffectRetData res = Preset();
    Ballistic::CalcTrans(0.02f, hub, rec, res);
    EXPECT_EQ(res.position, velk::Vector3::Zero());
    EXPECT_EQ(res.rotation, velk::Quaternion::Identity());
    EXPECT_EQ(res.localScale, velk::Vector3::Zero());
  }
}

}  // namespace
