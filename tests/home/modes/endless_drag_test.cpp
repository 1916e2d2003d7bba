// The endless land's drag as the world input delivers it: a press on a block makes it the pressed
// actor, and its drag selects it, tints the selection by where the finger is and keeps the camera
// still while it carries a legion.
#include <gtest/gtest.h>

#include "../../assets/served_templates.h"
#include "../../world/scene/camera/helper_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "core/framework/game.h"
#include "endless_block_model.h"
#include "engine/gfx/camera.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "home/home_install.h"
#include "home/modes/endless/endless_land_manager.h"
#include "home/modes/endless/l_endless_land_block.h"
#include "home/modes/endless/r_endless_land_block.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/input/big_world_input_manager.h"
#include "world/scene/managers/big_world_scene_manager.h"

namespace {

using velk::Vector3;

// The time handed to the input manager for one touch step, a thirtieth of a second.
constexpr float kStep = 1.0f / 30.0f;

// Sets up the world's real input path over three blocks on a flat ground: two own ones, of which
// the first carries a legion, and one of another player.
class EndlessDragTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    velk::Input::Reset();
    // Resources are process-wide, so the loader is reset and put into its mode before the block
    // model is served and anything asks for it.
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    endless_test::ServeBlockModel();
    InstallHome();
    BigWorldManager* world = BigWorldManager::Instance();
    world->ChangeSceneManager(ESceneType::BigWorld);
    // The configuration step is run by hand, and just for this type of scene manager.
    if (auto* scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager())) {
      scene->OnConfigLoaded();
    }
    lens = CameraManager::Instance()->GetCurCamera();
    // A fatal failure here leaves SetUp and keeps the test body from running on a null camera.
    ASSERT_NE(lens, nullptr);
    lens->SetFieldOfView(30.0f);
    lens->SetAspect(1.0f);
    // From 30 up and 30 back, a pitch of 45 degrees looks straight at the origin. With the angle
    // of 30 degrees the view takes in the ground points up to 9 units away that the drags use.
    lens->GetTransform()->SetPosition({0, 30, -30});
    lens->GetTransform()->SetRotation(velk::Quaternion::Euler(45, 0, 0));
    // The ground that the drag's ray meets.
    velk::SceneObject* ground = velk::SceneObject::Create("ground");
    ground->SetLayer(velk::Layers::NameToLayer("TerrianLayer"));
    // The box is 1 high and centred at -0.5, so its top is at y = 0, the plane of the blocks.
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<velk::BoxCollider>()->SetSize({200, 1, 200});
    land = EndlessLandManager::Instance();
    land->SpawnEndlessBlock(1, 0, {0, 0, 0}, true);
    land->SpawnEndlessBlock(2, 1, {5, 0, 0}, true);
    land->SpawnEndlessBlock(3, 2, {0, 0, 5}, false);
    land->SetLegionByUid(1, 77);
    // The block models arrive here; without it Model() could still be null in the tests.
    velk::test::PumpLoads();
  }
  void TearDown() override {
    // The land ends before the world it stands in, and the script event manager before the script
    // manager. A manager that does not exist is not created just to be ended.
    if (auto* endless = EndlessLandManager::TryInstance()) endless->End();
    if (BigWorldManager* world = BigWorldManager::TryInstance()) world->OnDestroy();
    Game::Instance()->Destroy();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    // Puts back a default-built set of hooks, so that those in force here do not last into the
    // next test.
    HomeHooks() = WorldHomeHooks();
    if (LuaEventManager* events = LuaEventManager::TryInstance()) events->End();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->OnDestroy();
    HelperTest::TearDown();
  }

  velk::Vector2 ScreenOf(Vector3 point) const {
    const Vector3 at = lens->WorldToScreenPoint(point);
    return {at.x, at.y};
  }
  void Touch(velk::TouchPhase phase, velk::Vector2 at) {
    velk::Input::InjectTouch(1, phase, at);
    velk::Time::BeginFrame();
    velk::Input::BeginFrame();
    // The input manager is ticked directly, so a touch is handled within this call.
    BigWorldInputManager::Instance()->Tick(kStep);
  }
  /// Presses at `from` and drags to `to` in `steps` frames, leaving the finger down.
  void Drag(Vector3 from, Vector3 to, int steps = 6) {
    // The press has a step of its own, and the last move falls exactly on `to`: from 0 to 5 in six
    // steps the finger moves about 0.83 at a time. A Release has to follow before the next Drag.
    Touch(velk::TouchPhase::Began, ScreenOf(from));
    for (int i = 1; i <= steps; ++i)
      Touch(velk::TouchPhase::Moved, ScreenOf(from + (to - from) * (float(i) / float(steps))));
  }
  void Release(Vector3 at) { Touch(velk::TouchPhase::Ended, ScreenOf(at)); }

  velk::Camera* lens = nullptr;
  EndlessLandManager* land = nullptr;
};

TEST_F(EndlessDragTest, ALegionDraggedOverTheBlocksIsTintedByWhereItWouldLand) {
  REndlessLandBlock* render = land->GetRBlock(1);
  ASSERT_NE(render->Model(), nullptr);
  // A drag that stays within a tenth of a unit of its press changes nothing.
  Drag({0, 0, 0}, {0.05f, 0, 0}, 2);
  // 0 means that nothing is selected; the blocks here are numbered from 1.
  EXPECT_EQ(land->CurSelectBlockUid(), 0);
  Release({0.05f, 0, 0});

  Drag({0, 0, 0}, {5, 0, 0});
  // The selected block is the one that was pressed, not block 2 under the finger.
  EXPECT_EQ(land->CurSelectBlockUid(), 1);
  EXPECT_EQ(land->GetLBlock(1)->GetState(), EndlessState::Select);
  EXPECT_TRUE(render->IsValid()) << "over an own block";
  const Vector3 marker = render->SelectMarker()->GetPosition();
  EXPECT_NEAR(marker.x, 5.0f, 0.3f) << "the selection follows the finger";
  EXPECT_NEAR(marker.z, 0.0f, 0.3f);
  EXPECT_TRUE(render->AddMarker()->GetSceneObject()->GetActiveSelf()) << "the block is free";

  // The finger is still down, so this continues the same drag, in six steps from block 2 at (5, 0,
  // 0) to block 3 at (0, 0, 5).
  for (int i = 1; i <= 6; ++i)
    Touch(velk::TouchPhase::Moved, ScreenOf({5.0f - 5.0f * float(i) / 6.0f, 0, 5.0f * i / 6.0f}));
  EXPECT_FALSE(render->IsValid()) << "over another player's block";
  Release({0, 0, 5});
  EXPECT_EQ(land->CurSelectBlockUid(), 1) << "the release is the scripts' to decide";
}

TEST_F(EndlessDragTest, OnlyAnOwnBlockIsSelectedByADragAndAnEmptyOneCarriesNothing) {
  // The drag is long enough to select, so the block's owner is what prevents it.
  Drag({0, 0, 5}, {0, 0, 9});
  Release({0, 0, 9});
  EXPECT_EQ(land->CurSelectBlockUid(), 0) << "another player's block";

  // Block 2 was given no legion in SetUp. Selection and validity are separate: the drag selects
  // the block, yet the selection is not valid.
  Drag({5, 0, 0}, {9, 0, 0});
  EXPECT_EQ(land->CurSelectBlockUid(), 2) << "an own block without a legion is selected";
  EXPECT_FALSE(land->GetRBlock(2)->IsValid()) << "but carries nothing";
  Release({9, 0, 0});
}

}  // namespace
