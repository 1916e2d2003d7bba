/*
 * Drives the shooting camera manager on a small rig: a parent object that following and scripted
 * moves shift, and a lens below it that shakes. The tests cover the follow offset, shake presets
 * and their precedence, the boss introduction with its script events, field of view moves, and the
 * view's corners on the ground. Time runs in frames of 0.05 s, and the follow flag decides what is
 * accepted: shakes need it on, introductions and scripted moves need it off.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/camera/camera_manager.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/camera.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation_fixture.h"
#include "shooting/presentation/shoot_camera_manager.h"

namespace {

using velk::Vector2;
using velk::Vector3;
using Velk::ShootingGame::BossIntroduction;
using Velk::ShootingGame::ECameraOperation;
using Velk::ShootingGame::ShootCameraManager;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ShootCamera : public presentation_test::PresentationStage {
 protected:
  void SetUp() override {
    PresentationStage::SetUp();
    rig = velk::SceneObject::Create("CameraParent");
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    lensCamera = lens->AddComponent<velk::Camera>();
    lensCamera->SetFieldOfView(40.0f);
    // Every layer starts visible, so a hidden Default layer can only come from the manager.
    lensCamera->SetCullingMask(0xffffffffu);
    // The rig must exist by now, since loading the shooting camera is what makes this lens the
    // current one.
    CameraManager::Instance()->LoadCamera(CamEnum::Shoot);
    cameras = ShootCameraManager::Instance();
    player = velk::SceneObject::Create("player");
  }
  void TearDown() override {
    // Ends the manager while the camera and its scene objects still exist.
    if (ShootCameraManager* manager = ShootCameraManager::TryInstance()) manager->OnDestroy();
    PresentationStage::TearDown();
  }
  void Prepare(float eulerY) {
    // Init turns the rig and the offset by this yaw, so it has to be set first.
    cameras->SetCameraEulerY(eulerY);
    cameras->Init();
    cameras->SetFollowEnable(true);
    cameras->SetFollowCharacter(player);
  }
  bool DefaultShown() const {
    const int layer = velk::Layers::NameToLayer("Default");
    // Each layer is one bit of the culling mask; the shift brings Default's bit to the lowest
    // place.
    return (lensCamera->GetCullingMask() >> layer) & 1u;
  }

  velk::SceneObject* rig = nullptr;
  velk::Camera* lensCamera = nullptr;
  velk::SceneObject* player = nullptr;
  ShootCameraManager* cameras = nullptr;
};

TEST_F(ShootCamera, InitTurnsTheRigAndTheOffsetByTheLevelsYaw) {
  ASSERT_EQ(CameraManager::Instance()->GetCurCamera(), lensCamera);
  Prepare(90.0f);
  ExpectNear(cameras->GetOffset(), {10.6f, 11.0f, 0.0f});
  // The rig turns by minus the level's 90 degrees, read back as 270. It then looks along -x, back
  // at the player from its offset on +x.
  EXPECT_NEAR(rig->GetTransform()->GetEulerAngles().y, 270.0f, 1e-3f);
  player->GetTransform()->SetPosition({3, 0, 4});
  cameras->LateUpdate(presentation_test::kFrame);
  // Player plus offset: 3 + 10.6, 0 + 11 and 4 + 0.
  ExpectNear(rig->GetTransform()->GetPosition(), {13.6f, 11.0f, 4.0f});
}

TEST_F(ShootCamera, AStrongerOrEqualShakeReplacesAWeakerOneNeverTheOtherWay) {
  Prepare(0.0f);
  // Presets 1 and 2 differ only in the fourth number, 20 against 10, and that is enough to make
  // the second one weaker.
  cameras->AddShakePreset(1, 0.5f, {1, 1, 0}, 20, true);
  cameras->AddShakePreset(2, 0.5f, {1, 1, 0}, 10, true);
  cameras->AddShakePreset(2, 9.0f, {1, 1, 0}, 99, true);  // the first row of an id wins
  cameras->AddShakePreset(3, 0.5f, {2, 2, 0}, 20, false);

  cameras->CameraShakeById(1);
  Frames(4);
  cameras->CameraShakeById(2);
  // Eleven frames since the first shake make 0.55 s. Had the second replaced it at 0.2 s, it would
  // run until 0.7 s and still be shaking here.
  Frames(7);
  // The weaker one was ignored: the first ends at 0.5 s, the lens back exactly in place.
  EXPECT_FALSE(cameras->GetIsShaking());
  EXPECT_EQ(lensCamera->GetTransform()->GetLocalPosition(), Vector3::Zero());

  cameras->CameraShakeById(1);
  Frames(4);
  cameras->CameraShakeById(3);
  // Again 0.55 s, but preset 3 took over at 0.2 s and lasts until 0.7 s; the four frames after the
  // check bring it to 0.75 s.
  Frames(7);
  EXPECT_TRUE(cameras->GetIsShaking());
  Frames(4);
  EXPECT_FALSE(cameras->GetIsShaking());
  EXPECT_EQ(lensCamera->GetTransform()->GetLocalPosition(), Vector3::Zero());

  // No shakes while not following, nor for unknown ids.
  cameras->CameraShakeById(7);
  cameras->SetFollowEnable(false);
  cameras->CameraShakeById(1);
  EXPECT_FALSE(cameras->GetIsShaking());
}

TEST_F(ShootCamera, TheBossIntroductionFollowsItsTimeline) {
  Prepare(0.0f);
  cameras->SetFollowEnable(false);
  // Empties the log so that the first check sees the introduction's events alone.
  TakeLog();
  bool ended = false;
  BossIntroduction intro;
  intro.speed = 10.0f;
  intro.position = {0, 0, 30};  // 30 units from the camera: T = 3 s
  intro.euler = {30, 0, 0};
  intro.holdTime = 2.0f;
  intro.name = "Ogre";
  intro.skill1 = "Smash";
  cameras->PlayBossIntroduction(intro,
                                velk::Delegate<void()>::Closure(nullptr, [&] { ended = true; }));
  int frame = 0;
  // Runs to just before, or just after, a moment of the timeline.
  auto runTo = [&](float seconds) {
    // Rounds to the nearest frame, because a quotient such as 2.9 / 0.05 may fall just below 58
    // and truncation would lose a frame.
    const int until = int(std::lround(seconds / presentation_test::kFrame));
    Frames(until - frame);
    frame = until;
  };
  runTo(0.05f);
  EXPECT_EQ(TakeLog(), "10000(23,nil,false) ");
  EXPECT_FALSE(DefaultShown());
  runTo(2.9f);
  // TakeLog clears what it returns, so an empty text means that no event came since the previous
  // check.
  EXPECT_EQ(TakeLog(), "");
  runTo(3.1f);
  // Sent on arrival at 3 s. The trailing commas are the two skills that were left empty.
  EXPECT_EQ(TakeLog(), "10000(21,nil,Ogre,Smash,,) ");
  ExpectNear(rig->GetTransform()->GetPosition(), {0, 0, 30});
  runTo(4.9f);
  EXPECT_EQ(TakeLog(), "");
  runTo(5.1f);
  // The hold of 2 s after the arrival at 3 s ends at 5 s.
  EXPECT_EQ(TakeLog(), "10000(22) ");
  runTo(6.4f);
  EXPECT_FALSE(ended);
  runTo(6.6f);
  EXPECT_TRUE(ended);
  EXPECT_EQ(TakeLog(), "10000(23,nil,true) ");
  EXPECT_TRUE(DefaultShown());
  // The player still stands at the origin, so the follow position is the offset itself.
  ExpectNear(rig->GetTransform()->GetPosition(), cameras->GetOffset());
}

TEST_F(ShootCamera, QuittingTheLevelEndsTheIntroductionAndShowsTheLayerAgain) {
  Prepare(0.0f);
  cameras->SetFollowEnable(false);
  BossIntroduction intro;
  intro.position = {0, 0, 30};  // no speed: the camera jumps
  intro.holdTime = 1.0f;
  cameras->PlayBossIntroduction(intro);
  Frames(2);
  EXPECT_FALSE(DefaultShown());
  TakeLog();
  cameras->QuitLevel();
  EXPECT_TRUE(DefaultShown());
  // 2 s outlasts the 1 s hold, so any step left of the introduction would have sent its event by
  // now.
  Frames(40);
  EXPECT_EQ(TakeLog(), "");
  // While following, introductions and scripted moves are ignored.
  cameras->SetFollowEnable(true);
  cameras->PlayBossIntroduction(intro);
  Frames(1);
  EXPECT_EQ(TakeLog(), "");
}

TEST_F(ShootCamera, AFieldOfViewMoveLeavesTheRigWhereItIs) {
  Prepare(0.0f);
  cameras->SetFollowEnable(false);
  const Vector3 before = rig->GetTransform()->GetPosition();
  bool finished = false;
  // Position and angles are given real targets, so a move that ignored the operation would show up
  // in the rig.
  cameras->MoveCamera(ECameraOperation::Fov, 0, {5, 5, 5}, 0.5f, 0, {10, 10, 10}, 0.5f, 0, 60.0f,
                      0.5f, velk::Delegate<void()>::Closure(nullptr, [&] { finished = true; }));
  // 0.6 s, just past the 0.5 s of the change.
  Frames(12);
  EXPECT_TRUE(finished);
  EXPECT_EQ(rig->GetTransform()->GetPosition(), before);
  EXPECT_FLOAT_EQ(lensCamera->GetFieldOfView(), 60.0f);
}

TEST_F(ShootCamera, ScreenCornersMeetTheGroundInOrderAndRaysUpwardsStayFinite) {
  rig->GetTransform()->SetPosition({0, 20, -20});
  lensCamera->GetTransform()->SetEulerAngles({45, 0, 0});
  Prepare(0.0f);
  const auto corners = cameras->GetCameraViewPos();
  ASSERT_EQ(corners.size(), 4u);
  for (const Vector3& corner : corners)
    EXPECT_FLOAT_EQ(corner.y, 0.0f);
  // Bottom left, top left, top right, bottom right.
  EXPECT_LT(corners[0].z, corners[1].z);
  EXPECT_LT(corners[1].x, corners[2].x);
  EXPECT_GT(corners[2].z, corners[3].z);
  EXPECT_LT(corners[0].x, corners[3].x);
  const velk::Bounds bounds = cameras->GetCameraViewBounds();
  // Four points on the plane y = 0 give a box without height.
  EXPECT_FLOAT_EQ(bounds.extents.y, 0.0f);
  EXPECT_GT(bounds.extents.x, 0.0f);

  // Looking up, no ray meets the ground: the points stay at the far plane.
  lensCamera->GetTransform()->SetEulerAngles({-30, 0, 0});
  lensCamera->SetFarClipPlane(100.0f);
  for (const Vector3& corner : cameras->GetCameraViewPos()) {
    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.z));
    // The camera is 20 above this point, so a point within 100 of the camera is at most 120 away
    // from here.
    EXPECT_LE(Vector3::Distance(corner, {0, 0, -20}), 100.0f + 20.0f);
  }
}

TEST_F(ShootCamera, PresetsComeFromTheirAssetTheFirstRowOfAnIdWinning) {
  // Registered before Start, which begins loading the presets from this path.
  velk::BuiltinResources::Register(ShootCameraManager::cameraShakeConfigPath, [] {
    const std::string json = R"({"format": "velk.data", "version": 1,
      "type": "Velk.ShootingGame.CameraShakeScriptObj", "fields": {"cameraShakeInfos": [
        {"id": 4, "desc": "gun", "duration": 0.3, "strength": {"x": 0.2, "y": 0.2, "z": 0},
         "vibrato": 8, "fadeOut": true},
        {"id": 4, "desc": "again", "duration": 5, "vibrato": 1}]}})";
    std::string error;
    auto asset = velk::DataAsset::FromJson(ShootCameraManager::cameraShakeConfigPath, json, error);
    EXPECT_TRUE(asset) << error;
    return velk::Ref<velk::Asset>(asset);
  });
  cameras->Start();
  Prepare(0.0f);
  cameras->CameraShakeById(4);
  EXPECT_FALSE(cameras->GetIsShaking());  // nothing before the asset arrives
  Frames(5);
  cameras->CameraShakeById(4);
  EXPECT_TRUE(cameras->GetIsShaking());
  // 0.35 s is past the first row's 0.3 s; with the second row's 5 s the camera would still be
  // shaking.
  Frames(7);
  EXPECT_FALSE(cameras->GetIsShaking());
}

}  // namespace
