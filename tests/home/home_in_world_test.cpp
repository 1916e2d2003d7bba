// The home in the world: the world's scenes register the home's modules through the hooks that
// `InstallHome` fills, and a tap at home reaches a building through the world input.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "../assets/served_templates.h"
#include "../world/scene/camera/helper_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "core/framework/game.h"
#include "core/sequence/action_sequence_manager.h"
#include "engine/gfx/camera.h"
#include "engine/input/input.h"
#include "home/buildings/home_building_manager.h"
#include "home/buildings/l_home_building.h"
#include "home/guide/guide_manager.h"
#include "home/home_install.h"
#include "home/modes/door/door_game_manager.h"
#include "home/modes/endless/endless_land_manager.h"
#include "home/modes/endless/l_endless_land_block.h"
#include "home/modes/overlay/res_level_effect_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/input/big_world_input_manager.h"
#include "world/scene/managers/big_world_scene_manager.h"
#include "world/scene/managers/small_world_scene_manager.h"
#include "world/troops/arm/actor_select_effect_manager.h"
#include "world/troops/effect/arm_effect_manager.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

// Runs the home inside real world scenes. Unlike the home's own fixture it starts no scripts, so
// tests supply by hand what scripts would have provided, such as an event handler or a building's
// size.
class HomeInWorldTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    // Drops touches an earlier test may have left, which would otherwise mix with the ones
    // injected here.
    velk::Input::Reset();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    // Must happen before a scene is entered, because the scenes ask the hooks for the home's
    // modules while they register their own.
    InstallHome();
  }
  // Takes things down from the top: the world goes first, while the home's hooks are still in
  // place for its modules, then the game and the resources. Only after that do the hooks return to
  // their defaults, and the script managers end last, so they are still there while the world
  // shuts down.
  void TearDown() override {
    if (BigWorldManager* world = BigWorldManager::TryInstance()) world->OnDestroy();
    Game::Instance()->Destroy();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    HomeHooks() = WorldHomeHooks();
    if (LuaEventManager* events = LuaEventManager::TryInstance()) events->End();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->OnDestroy();
    HelperTest::TearDown();
  }
  // Finds a manager's place in a scene's module list by comparing addresses. It never creates the
  // manager: with no instance, or with one that is not in the list, the result is -1. The third
  // entry gives 2.
  template <class T>
  static ptrdiff_t IndexOf(const std::vector<velk::Ref<IModuel>>& modules) {
    const IModuel* wanted = T::TryInstance();
    auto found = std::find_if(modules.begin(), modules.end(),
                              [wanted](const velk::Ref<IModuel>& m) { return m.Get() == wanted; });
    // The test of wanted keeps a missing manager from matching an empty entry in the list.
    return wanted && found != modules.end() ? found - modules.begin() : -1;
  }
  // Switches to the big world and calls OnConfigLoaded directly, after which the module list can
  // be read. Returns null if the current scene manager is of another type, so callers assert on
  // the result before going on.
  BigWorldSceneManager* EnterBigWorld() {
    BigWorldManager* world = BigWorldManager::Instance();
    world->ChangeSceneManager(ESceneType::BigWorld);
    auto* scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager());
    if (scene) scene->OnConfigLoaded();
    return scene;
  }
};

// Pins two runs of neighbours in the big world's list: arm effects, guide, actor selection, level
// effects; and action sequences, home buildings, door game. If the arm effects stood at 4, the
// guide would have to be at 5, the selection at 6 and the level effects at 7. A module slipped in
// between any two of them breaks the test.
TEST_F(HomeInWorldTest, TheWorldScenesRegisterTheHomesModulesInTheirPlaces) {
  BigWorldSceneManager* scene = EnterBigWorld();
  ASSERT_NE(scene, nullptr);
  const auto& modules = scene->Modules();
  const ptrdiff_t guide = IndexOf<GuideManager>(modules);
  ASSERT_GE(guide, 0);
  EXPECT_EQ(guide, IndexOf<ArmEffectManager>(modules) + 1);
  EXPECT_EQ(guide + 1, IndexOf<ActorSelectEffectManager>(modules));
  const ptrdiff_t buildings = IndexOf<HomeBuildingManager>(modules);
  EXPECT_EQ(buildings, IndexOf<ActionSequenceManager>(modules) + 1);
  EXPECT_EQ(IndexOf<ResLevelEffectManager>(modules),
            IndexOf<ActorSelectEffectManager>(modules) + 1);
  EXPECT_EQ(IndexOf<DoorGameManager>(modules), buildings + 1);
  BigWorldManager::Instance()->ExitSceneManager();
  // Leaving the scene has to destroy the managers, not just drop them from the list; TryInstance
  // would still return one that lived on.
  EXPECT_FALSE(GuideManager::TryInstance());
  EXPECT_FALSE(HomeBuildingManager::TryInstance());

  BigWorldManager::Instance()->ChangeSceneManager(ESceneType::SmallWorld);
  auto* small =
      dynamic_cast<SmallWorldSceneManager*>(BigWorldManager::Instance()->GetCurSceneManager());
  ASSERT_NE(small, nullptr);
  small->OnConfigLoaded();
  EXPECT_GE(IndexOf<GuideManager>(small->Modules()), 0);
  EXPECT_EQ(IndexOf<HomeBuildingManager>(small->Modules()), -1) << "the big world's only";
}

TEST_F(HomeInWorldTest, ATapAtHomeReachesTheBuildingThroughTheWorldInput) {
  // Without a script state the world reads its settings as zero; the taps are caught here.
  std::vector<int64_t> taps;
  // Stands in for the scripts' handler of events with one value. It keeps only the building tap's
  // id, so other events sent on the way do not disturb the final comparison.
  LuaManager::Instance()->FunHandleEvent1(
      LuaManager::HandleEventDelegate1::Closure(nullptr, [&taps](int32_t id, int64_t value) {
        if (id == LHomeBuilding::kTapEvent) taps.push_back(value);
      }));
  LuaEventManager::Instance();
  ASSERT_NE(EnterBigWorld(), nullptr);
  BigWorldManager::Instance()->SetIsInHome(true);
  velk::Camera* lens = CameraManager::Instance()->GetCurCamera();
  ASSERT_NE(lens, nullptr);
  // The world camera looks down at the building from 30 above and 30 behind.
  lens->SetFieldOfView(30.0f);
  lens->SetAspect(1.0f);
  velk::Transform* view = lens->GetTransform();
  // Pitched down by 45 degrees, the view from (0, 30, -30) runs through the origin, about 42.4
  // units away, where the building is spawned.
  view->SetPosition({0, 30, -30});
  view->SetRotation(velk::Quaternion::Euler(45, 0, 0));
  // The first argument, 11, is the key used below to fetch the view and the building, and the
  // value the tap event must carry.
  HomeBuildingManager::Instance()->SpawnHomeBuilding(11, 5, {0, 0, 0}, nullptr, 0);
  // Without a script state the model has no record, and so no size: the pick box gets one here.
  HomeBuildingManager::Instance()->GetHomeBuildingView(11)->SetLocalScale({4, 4, 4});
  // Projected only after the lens is fully set up, since field of view, aspect and pose all change
  // the result. The point is one unit above the building's origin, within the enlarged box.
  const velk::Vector3 screen = lens->WorldToScreenPoint({0, 1, 0});
  BigWorldInputManager* input = BigWorldInputManager::Instance();
  // Checks the pick alone before any touch is sent, so a later failure points to the touch
  // handling and not to the ray.
  ASSERT_EQ(input->RayWorldGameActor(lens, {screen.x, screen.y}, false, nullptr),
            HomeBuildingManager::Instance()->GetLBuilding(11))
      << "the buildings answer from the home list's first slot";
  // A tap is a press and a release at the same point in two successive frames. In each pass the
  // touch is injected first, BeginFrame then makes it the current input, and Tick reads it.
  for (velk::TouchPhase phase : {velk::TouchPhase::Began, velk::TouchPhase::Ended}) {
    velk::Input::InjectTouch(1, phase, {screen.x, screen.y});
    velk::Time::BeginFrame();
    velk::Input::BeginFrame();
    input->Tick(kStep);
  }
  // Compares the whole list, so a tap reported twice, or once per phase, fails as well.
  EXPECT_EQ(taps, (std::vector<int64_t>{11}));
}

TEST_F(HomeInWorldTest, TheEndlessLandsBlocksAnswerTheWorldRayWhileTheyStand) {
  ASSERT_NE(EnterBigWorld(), nullptr);
  velk::Camera* lens = CameraManager::Instance()->GetCurCamera();
  ASSERT_NE(lens, nullptr);
  lens->SetFieldOfView(30.0f);
  lens->SetAspect(1.0f);
  lens->GetTransform()->SetPosition({0, 30, -30});
  lens->GetTransform()->SetRotation(velk::Quaternion::Euler(45, 0, 0));
  const velk::Vector3 screen = lens->WorldToScreenPoint({0, 0, 0});
  BigWorldInputManager* input = BigWorldInputManager::Instance();
  // With nothing spawned the ray finds no actor, which shows that the hit below comes from the
  // block.
  EXPECT_EQ(input->RayWorldGameActor(lens, {screen.x, screen.y}, false, nullptr), nullptr);
  // Spawned through the hook, the way the world reaches the home, and not through the manager
  // directly. The 3 is the key by which the block is deleted later.
  LActor* block = HomeHooks().spawnEndlessBlock(3, 0, {0, 0, 0}, true);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(input->RayWorldGameActor(lens, {screen.x, screen.y}, false, nullptr), block)
      << "asked after the marks, ahead of the handler lists";
  HomeHooks().deleteEndlessBlock(3);
  // The same ray at the same point must miss again, so a deleted block may not linger among the
  // actors that can be picked.
  EXPECT_EQ(input->RayWorldGameActor(lens, {screen.x, screen.y}, false, nullptr), nullptr);
  // TearDown does not name this manager, so the test that used it ends it here.
  EndlessLandManager::Instance()->End();
}

}  // namespace
