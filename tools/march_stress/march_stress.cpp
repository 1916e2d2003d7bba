/*
 * Drives a march stress test: it frames the test area, sends the listed armies across it and pairs
 * them up for fights. The commands work on one shared list of weak references, so an army that has
 * gone is skipped and not an error. N is the side of the square grid in which the list is read,
 * row by row. AutoMove starts a routine that runs until isAutoMove is cleared, while the three
 * march modes differ only in two global switches set before the same StartMove.
 */
#include "march_stress.h"

#include <algorithm>

#include "common/camera/camera_manager.h"
#include "core/threading/thread_task_master.h"
#include "core/time/game_time_manager.h"
#include "core/utility/task_manager.h"
#include "engine/math/random.h"
#include "world/actors/fight/fight_manager.h"
#include "world/scene/control/scene_camera_controller.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/troops/arm/arm_jobs_light.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"

namespace PressureTest {

namespace {

constexpr float kTestHeight = 60.0f;
constexpr float kGridSpeed = 2.0f;
constexpr float kMoveSpeed = 1.5f;
constexpr float kStep = 10.0f;
constexpr int32_t kTwoArmGuid = 10;
constexpr int32_t kTwoArmGrid = 4;
constexpr int32_t kRandomArms = 2;
// Side of the squares from which the random targets are drawn.
constexpr int32_t kCell = 6;
constexpr float kRandomMove2Wait = 2.5f;
constexpr float kRandomMoveWait = 1.5f;

double ServerTime() { return GameTimeManager::Instance()->GetServerTime(); }

void ViewCentreToTestArea() {
  // Without a camera manager or a current controller the view simply stays where it is.
  CameraManager* cameras = CameraManager::TryInstance();
  SceneCameraController* controller = cameras ? cameras->GetCurCameraController() : nullptr;
  if (controller) controller->SetTargetPos(MarchStress::initPos, nullptr, nullptr);
}

}  // namespace

// Null stands both for an index past the end and for an army that is gone; MoveArm accepts it and
// does nothing.
LArm* MarchStress::ArmAt(size_t index) { return index < arms.size() ? arms[index].Get() : nullptr; }

void MarchStress::CameraToTestArea() {
  CameraManager* cameras = CameraManager::TryInstance();
  SceneCameraController* controller = cameras ? cameras->GetCurCameraController() : nullptr;
  if (!controller) return;
  // The view is centred from the callback handed to the height change, not directly after the
  // call.
  controller->SetTargetHeight(
      kTestHeight,
      SceneCameraController::MoveCallback::Closure(nullptr, [] { ViewCentreToTestArea(); }),
      nullptr);
}

void MarchStress::MoveArm(LArm* arm, velk::Vector2 to, float speed, double beginTime) {
  if (!arm) return;
  arm->Move({Vector3Ext::xz(arm->GetCurPosition()), to}, speed, beginTime, 0.0);
}

// DestroyArm resets N to 0, so it has to run before N is set. The guid moves on by n * n, one for
// each cell of the grid: 2500 for n = 50. The product is taken in 64 bits, so a large n does not
// overflow.
void MarchStress::CreateArm(int32_t n, ArmType) {
  DestroyArm();
  CameraToTestArea();
  N = n;
  guid += int64_t(n) * n;
}

void MarchStress::Create2Arm(ArmType) {
  DestroyArm();
  CameraToTestArea();
  guid += kTwoArmGuid;
  N = kTwoArmGrid;
}

void MarchStress::CreateSpecialArm(ArmType armType, const std::vector<int32_t>&,
                                   const std::vector<int32_t>&) {
  Create2Arm(armType);
}

void MarchStress::DestroyArm() {
  // The list is emptied before any army is deleted, so code reached through DeleteArmAtOnce finds
  // no half-deleted list.
  const std::vector<velk::Weak<LArm>> listed = std::move(arms);
  arms.clear();
  if (ArmManager* manager = ArmManager::TryInstance()) {
    for (const velk::Weak<LArm>& arm : listed) {
      if (LArm* alive = arm.Get()) manager->DeleteArmAtOnce(alive->ArmId);
    }
  }
  N = 0;
}

void MarchStress::GotoInit() {
  const double beginTime = ServerTime();
  for (int32_t i = 0; i < N; ++i) {
    for (int32_t j = 0; j < N; ++j) {
      // Grid places lie 2 apart, starting at (6, 6). With N = 4, index 6 is i = 1 and j = 2, which
      // goes to (8, 10).
      MoveArm(ArmAt(size_t(j + i * N)), {float(2 * i + 6), float(2 * j + 6)}, kGridSpeed,
              beginTime);
    }
  }
  ViewCentreToTestArea();
}

void MarchStress::AutoMove() {
  // Has to be set before the routine starts, since it ends itself on finding the flag cleared.
  isAutoMove = true;
  TaskManager::CreateTask(RandomMove2());
}

void MarchStress::StopMove() {
  // The routine notices this only after its current wait, but it tests the flag before giving new
  // targets, so it does not override the return to the grid.
  isAutoMove = false;
  GotoInit();
}

velk::Routine MarchStress::RandomMove2() {
  while (true) {
    if (!isAutoMove) {
      co_yield velk::NextFrame{};
      co_return;
    }
    const double beginTime = ServerTime();
    // Only the first two armies take part, or fewer when the list is shorter.
    const int32_t count = std::min<int32_t>(kRandomArms, int32_t(arms.size()));
    for (int32_t k = 0; k < count; ++k) {
      // Each army has its own square on the diagonal: army 0 draws from 0 to 6 on both axes, army
      // 1 from 6 to 12.
      const float x = float(velk::Random::Range(kCell * k, kCell * k + kCell));
      const float z = float(velk::Random::Range(kCell * k, kCell * k + kCell));
      MoveArm(ArmAt(size_t(k)), {x, z}, kMoveSpeed, beginTime);
    }
    co_yield velk::WaitForSeconds{kRandomMove2Wait};
  }
}

velk::Routine MarchStress::RandomMove() {
  while (true) {
    if (!isAutoMove) {
      co_yield velk::NextFrame{};
      co_return;
    }
    // Read anew each round, so after DestroyArm the next round moves nothing.
    const int32_t n = N;
    const double beginTime = ServerTime();
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        // All armies share one square here: for n = 4 it reaches from 0 to 30.
        const float x = float(velk::Random::Range(0, kCell * n + kCell));
        const float z = float(velk::Random::Range(0, kCell * n + kCell));
        MoveArm(ArmAt(size_t(j + i * n)), {x, z}, kMoveSpeed, beginTime);
      }
    }
    co_yield velk::WaitForSeconds{kRandomMoveWait};
  }
}

void MarchStress::StartFight() {
  const size_t count = arms.size();
  BigWorldManager* world = BigWorldManager::Instance();
  // Pairs the list from both ends inwards, so no entry is used twice. With five armies, 0 meets 4
  // and 1 meets 3, while 2 stays out.
  for (size_t index = 0; index < count / 2; ++index) {
    LArm* first = ArmAt(index);
    LArm* second = ArmAt(count - 1 - index);
    if (first && second) world->SpwanFight(first->ArmId, true, second->ArmId, true);
  }
}

void MarchStress::StopFight() {
  if (!FightManager::TryInstance()) return;
  BigWorldManager* world = BigWorldManager::Instance();
  for (const velk::Weak<LArm>& arm : arms) {
    if (LArm* alive = arm.Get()) world->DeleteFight(alive->ArmId);
  }
}

// Each of the three modes sets both switches, so nothing is left over from the mode that ran
// before.
void MarchStress::ClassicMove() {
  RArmJobsLight::isUSE_JOBS = false;
  ThreadTaskMaster::isUSE_SLAVE = false;
  StartMove();
}

void MarchStress::JobsMove() {
  RArmJobsLight::isUSE_JOBS = true;
  ThreadTaskMaster::isUSE_SLAVE = false;
  StartMove();
}

void MarchStress::ThreadMove() {
  RArmJobsLight::isUSE_JOBS = false;
  ThreadTaskMaster::isUSE_SLAVE = true;
  StartMove();
}

void MarchStress::StartMove() {
  const double beginTime = ServerTime();
  for (const velk::Weak<LArm>& arm : arms) {
    LArm* alive = arm.Get();
    if (!alive) continue;
    const velk::Vector3 at = alive->GetCurPosition();
    // The target is relative to where the army stands: from (6, 8) it goes to (16, 18), and a
    // further call sends it on from there.
    MoveArm(alive, {at.x + kStep, at.z + kStep}, kMoveSpeed, beginTime);
  }
}

}  // namespace PressureTest
