// A developer tool that loads the world map with marching troops: it moves the arms put in its
// list to grid places or random points, pairs them into fights, and switches the arm movement
// between the per-frame path, the data-parallel job path and the worker-pool path. Driven from a
// developer console; the game never calls it and the scripts do not reach it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "world/troops/arm/arm_type.h"

class LArm;

namespace PressureTest {

class Vector3Ext {
 public:
  static velk::Vector2 xz(velk::Vector3 v) { return {v.x, v.z}; }
};

class MarchStress {
 public:
  /// Empties the list and readies the test area for an n by n grid; the arms themselves are put
  /// in `arms` by whoever drives the tool.
  static void CreateArm(int32_t n, ArmType armType);
  static void Create2Arm(ArmType armType);
  static void CreateSpecialArm(ArmType armType, const std::vector<int32_t>& armIds,
                               const std::vector<int32_t>& armTypes);
  static void DestroyArm();
  static void GotoInit();
  static void AutoMove();
  static void StopMove();
  static void StartFight();
  static void StopFight();
  static void ClassicMove();
  static void JobsMove();
  static void ThreadMove();
  static void StartMove();
  static void JobEffect() {}

  static velk::Routine RandomMove2();
  static velk::Routine RandomMove();

  /// Held weakly: an arm that went back to its pool drops out of the test.
  inline static std::vector<velk::Weak<LArm>> arms;
  inline static int64_t guid = 0;
  inline static velk::Vector3 initPos{15.0f, 0.0f, 15.0f};
  inline static int32_t N = 0;
  inline static bool isAutoMove = false;

 private:
  static void CameraToTestArea();
  static void MoveArm(LArm* arm, velk::Vector2 to, float speed, double beginTime);
  static LArm* ArmAt(size_t index);
};

}  // namespace PressureTest
