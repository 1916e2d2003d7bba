/*
 * Runs one Lua chunk against the shooting helpers and managers exposed under Native, covering
 * static functions, constructors, properties, constants and the managers' Instance. The checks are
 * Lua asserts inside the script, where a false one raises an error.
 */
#include <gtest/gtest.h>

#include "presentation_fixture.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"

namespace {

class ScriptAccess : public presentation_test::PresentationStage {
 protected:
  void TearDown() override {
    // The script brings the camera manager into being through Instance, so it is taken down here,
    // before the stage closes the systems under it.
    if (auto* cameras = Velk::ShootingGame::ShootCameraManager::TryInstance()) cameras->OnDestroy();
    PresentationStage::TearDown();
  }
};

TEST_F(ScriptAccess, TheHelpersAndManagersAnswerUnderNative) {
  // The two circles have radii 1 and 2 and centres 3 apart: they just touch, and that does not
  // count as a hit.
  RunScript(R"(
    local Shoot = Native.Velk.ShootingGame
    local Utils = Shoot.Utils
    assert(Utils.CheckInterval(2.1, 1.9, 1) == true)
    assert(Utils.CheckInterval(2, 1, 0) == false)
    assert(Utils.CircleHitCircle(Native.Vector2(0, 0), 1, Native.Vector2(3, 0), 2) == false)
    local path = Utils.Bezier2Path(Native.Vector3(0, 0, 0), Native.Vector3(5, 10, 0),
                                   Native.Vector3(10, 0, 0), 5)
    assert(#path == 5 and path[5].x == 10)
    local a = Shoot.BoxRect(Native.Vector2(0, 0), 2, 2, 45)
    assert(a:Intersects(Shoot.BoxRect(Native.Vector2(2.3, 0), 2, 2, 0)))

    local proxy = Shoot.LTransform()
    proxy.Position = Native.Vector3(1, 2, 3)
    assert(proxy.Position.z == 3)
    local info = Shoot.EffectInfo("fx/spark", "Body", 2, true)
    assert(info:IsNotNull() and info.bindPointName == "Body")

    local cameras = Shoot.ShootCameraManager.Instance
    cameras.CameraEulerY = 45
    assert(cameras.CameraEulerY == 45)
    assert(Shoot.ShootCameraManager.ShowBossInfo == 21)
    assert(Shoot.ShootAudioManager.MainPlayerSwitchWeapon == "Audio/shoot_changeweapon")
  )");
}

}  // namespace
