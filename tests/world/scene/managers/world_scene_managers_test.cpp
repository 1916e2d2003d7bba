/*
 * Checks the life of the world's scene managers and of the modules they register: the order of
 * starting and ending, the moment the world reports ready, and what late or repeated calls may do.
 * BigWorldManager switches the scenes and passes messages on to the current scene manager, which
 * keeps the module list; Game keeps a registry of its own, and the tests compare the two. Load
 * completions are called by hand, so a test picks their order. TryInstance is used wherever a
 * check must not create the singleton it asks about.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "../camera/helper_fixture.h"
#include "../control/script_fixture.h"
#include "assets/patch/dlc_downloader_manager.h"
#include "battle/skills/skill_config_manager.h"
#include "common/camera/camera_manager.h"
#include "core/framework/game.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/threading/thread_task_master.h"
#include "core/time/game_time_manager.h"
#include "render/lighting/lod_shader_manager.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/detail/lod_adapter_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/vt/map_vt_terrain_manager.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/input/big_world_input_manager.h"
#include "world/scene/managers/big_world_scene_manager.h"
#include "world/scene/managers/small_world_scene_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"

namespace {

// Shared by the probe modules, which are singletons and hold no link to the test; SetUp empties
// it.
std::vector<std::string> g_log;

/// A module that writes its starts and ends into the log; `Thrower` fails the first time it ends.
template <class Self>
class Probe : public ModuleManager<Self> {
 public:
  void Start() override { g_log.push_back(std::string("start ") + Self::kName); }
  // The entry is written before the base class ends the module, so the log shows the order in
  // which the ends began.
  void End() override {
    g_log.push_back(std::string("end ") + Self::kName);
    ModuleManager<Self>::End();
  }
};
class ProbeA : public Probe<ProbeA> {
 public:
  static constexpr const char* kName = "A";
};
class ProbeB : public Probe<ProbeB> {
 public:
  static constexpr const char* kName = "B";
};
// The base End runs before the throw, so the module is logged and properly ended by the time its
// caller sees the exception.
class Thrower : public Probe<Thrower> {
 public:
  static constexpr const char* kName = "T";
  void End() override {
    Probe<Thrower>::End();
    if (!_failed) {
      _failed = true;
      throw std::runtime_error("end failed");
    }
  }

 private:
  // Limits the failure to one, so that a further End on the same object goes through.
  bool _failed = false;
};

class SceneManagersTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    g_log.clear();
  }
  // The world is left before Game is destroyed, as leaving ends modules registered there.
  // TryInstance keeps a test that used no world from creating one here.
  void TearDown() override {
    if (BigWorldManager* world = BigWorldManager::TryInstance()) world->OnDestroy();
    Game::Instance()->Destroy();
    HelperTest::TearDown();
  }
  /// The script events since the last call; needs `scripts`.
  std::string Events() { return scripts->TakeLog(); }
  // The argument list of message 1, which tells the scene manager how its first load went.
  static velk::LuaValueList Loaded(bool value) { return {velk::LuaValue(value)}; }

  // Only where events are read: the camera settings that a running script state would answer
  // are read as zero without one.
  std::optional<camera_test::TestScripts> scripts;
};

// Four registrations give three entries: A, T, B. The second A only starts the module again, and
// the A named in the insert is neither started nor listed anew.
TEST_F(SceneManagersTest, ModulesEndLastFirstAndOneFailingEndStopsNoOther) {
  auto manager = velk::MakeRef<WorldSceneManagerBase>();
  manager->RegisterModule(ProbeA::Instance());
  manager->RegisterModule(Thrower::Instance());
  manager->RegisterModule(ProbeA::Instance());  // started again, listed once
  manager->RegisterModuleInsert(ProbeB::Instance(), ProbeA::Instance());
  ASSERT_EQ(manager->Modules().size(), 3u) << "the module behind the insert is not listed";
  manager->UnRegisterAllModule();
  // T throws between the ends of B and A, and A must still be ended, or it would stay registered
  // with Game.
  EXPECT_EQ(g_log, (std::vector<std::string>{"start A", "start T", "start A", "start B", "end B",
                                             "end T", "end A"}));
  EXPECT_TRUE(manager->Modules().empty());
  EXPECT_FALSE(Game::Instance()->IsRegisterModule<ProbeA>());
  EXPECT_FALSE(Game::Instance()->IsRegisterModule<ProbeB>());
}

TEST_F(SceneManagersTest, EnteringAndLeavingTheBigWorldRegistersAndEndsItsModulesInOrder) {
  BigWorldManager* world = BigWorldManager::Instance();
  world->ChangeSceneManager(ESceneType::BigWorld);
  world->ChangeSceneManager(ESceneType::BigWorld);  // the same type again does nothing
  auto* scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager());
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(world->CurWorldMode(), MapMode::Bigworld);
  // Stands in for the arrival of the configuration; the module list is read after it.
  scene->OnConfigLoaded();

  const auto& modules = scene->Modules();
  // The checks below count back from the end as far as size - 5, which would wrap around in a
  // shorter list.
  ASSERT_GE(modules.size(), 5u);
  EXPECT_EQ(modules[0].Get(), static_cast<IModuel*>(ThreadTaskMaster::TryInstance()));
  EXPECT_EQ(modules[1].Get(), static_cast<IModuel*>(BigWorldInputManager::TryInstance()));
  EXPECT_EQ(modules.back().Get(), static_cast<IModuel*>(LodShaderManager::TryInstance()))
      << "the shader detail by height comes last of the listed ones";
  const IModuel* download = modules[modules.size() - 2].Get();
  // typeid on a dereferenced null pointer throws std::bad_typeid, so the pointer is checked first.
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(typeid(*download).name(), typeid(Velk::Res::Patch::DLCDownloaderManager).name());
  EXPECT_EQ(modules[modules.size() - 3].Get(),
            static_cast<IModuel*>(LodAdapterManager::TryInstance()));
  // Together these checks fix the tail of the list as LodManager, MapManager, LodAdapterManager,
  // DLCDownloaderManager, LodShaderManager; the ends run through it backwards.
  EXPECT_EQ(modules[modules.size() - 4].Get(), static_cast<IModuel*>(MapManager::TryInstance()));
  EXPECT_EQ(modules[modules.size() - 5].Get(), static_cast<IModuel*>(LodManager::TryInstance()));
  EXPECT_TRUE(Game::Instance()->IsRegisterModule<CameraManager>());
  for (const auto& module : modules)
    EXPECT_TRUE(module.Get() && module->IsAlive());

  // Weak references are collected beforehand because leaving empties the list that `modules`
  // refers to, and a weak reference reads as null once its object is gone.
  std::vector<velk::Weak<velk::Object>> ended;
  for (const auto& module : modules)
    ended.emplace_back(&module->ModuleObject());
  // Set so that leaving has a flag to clear.
  world->SetIsInHome(true);
  world->ExitSceneManager();
  for (size_t i = 0; i < ended.size(); ++i)
    EXPECT_FALSE(ended[i].Get()) << "module " << i;
  EXPECT_TRUE(scene->Modules().empty());
  EXPECT_EQ(Game::Instance()->ModuleCount(), 1) << "only the camera registry stays";
  EXPECT_TRUE(Game::Instance()->IsRegisterModule<CameraManager>());
  EXPECT_FALSE(world->GetIsInHome()) << "leaving the big world clears the home flag";
  EXPECT_EQ(world->CurWorldMode(), MapMode::Bigworld) << "the left manager stays addressed";

  // From here on the old `scene` pointer is only compared and not followed, since another manager
  // takes its place.
  world->ChangeSceneManager(ESceneType::BigWorld);
  EXPECT_NE(world->GetCurSceneManager(), scene) << "a new stay gets a new manager";
}

// The three completions are message 1 with true, the start actors and the arm configuration. Event
// 9001 goes out with the last one, here the arm configuration, and a repeated message does not
// send it again.
TEST_F(SceneManagersTest, TheWorldIsReadyOnceAtTheLastOfItsThreeCompletions) {
  // Events() dereferences the optional, so the scripts must exist before its first call.
  scripts.emplace();
  BigWorldManager* world = BigWorldManager::Instance();
  world->ChangeSceneManager(ESceneType::BigWorld);
  auto* scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager());
  ASSERT_NE(scene, nullptr);
  // Drops what entering the world has logged, so that the next comparison sees only the
  // completions.
  Events();
  world->SendMsgToSceneMgr(1, Loaded(true));
  scene->OnStartActorsLoaded();
  EXPECT_EQ(Events(), "");
  scene->OnArmConfigLoaded();
  EXPECT_EQ(Events(), "9001() ");
  world->SendMsgToSceneMgr(1, Loaded(true));
  EXPECT_EQ(Events(), "") << "a second first-load message is ignored";
  world->ExitSceneManager();

  // A first message with false leaves the stay unready for good.
  world->ChangeSceneManager(ESceneType::BigWorld);
  // Fetched again, because the second stay has a manager of its own.
  scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager());
  world->SendMsgToSceneMgr(1, Loaded(false));
  // The first message has already decided the outcome, so this true is ignored and the two
  // completions after it cannot make the world ready.
  world->SendMsgToSceneMgr(1, Loaded(true));
  scene->OnArmConfigLoaded();
  scene->OnStartActorsLoaded();
  EXPECT_EQ(Events(), "");
}

TEST_F(SceneManagersTest, ALoadCompletingAfterTheSceneWasLeftDoesNothing) {
  scripts.emplace();
  BigWorldManager* world = BigWorldManager::Instance();
  world->ChangeSceneManager(ESceneType::BigWorld);
  auto* scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager());
  ASSERT_NE(scene, nullptr);
  // Delivered before leaving, so that just two completions are outstanding; if the left manager
  // still counted them, event 9001 would go out below.
  world->SendMsgToSceneMgr(1, Loaded(true));
  world->ExitSceneManager();
  // Taken after leaving, as the baseline that the late completions must not raise.
  const int before = Game::Instance()->ModuleCount();
  Events();

  scene->OnConfigLoaded();
  scene->OnArmConfigLoaded();
  scene->OnStartActorsLoaded();
  EXPECT_TRUE(scene->Modules().empty());
  EXPECT_EQ(Game::Instance()->ModuleCount(), before);
  EXPECT_FALSE(ThreadTaskMaster::TryInstance()) << "nothing of the left scene is made again";
  EXPECT_FALSE(scene->IsArmConfigLoaded());
  EXPECT_EQ(Events(), "") << "the left world never reports ready";

  // The same holds for the small world, whose fog texture may also arrive late.
  world->ChangeSceneManager(ESceneType::SmallWorld);
  auto* small = dynamic_cast<SmallWorldSceneManager*>(world->GetCurSceneManager());
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(world->CurWorldMode(), MapMode::None);
  // The pointer stays usable after this, as a left manager remains the current one until the next
  // change of scene.
  world->ExitSceneManager();
  small->OnConfigLoaded();
  EXPECT_TRUE(small->Modules().empty());
  EXPECT_EQ(Game::Instance()->ModuleCount(), before);
}

TEST_F(SceneManagersTest, LeavingAgainOrTearingDownMakesNoEndedManagerAfresh) {
  BigWorldManager* world = BigWorldManager::Instance();
  world->ChangeSceneManager(ESceneType::BigWorld);
  auto* scene = dynamic_cast<BigWorldSceneManager*>(world->GetCurSceneManager());
  ASSERT_NE(scene, nullptr);
  scene->OnConfigLoaded();
  // Makes sure that these managers existed, so that finding them gone later shows that they ended.
  ASSERT_TRUE(MapConfigManager::TryInstance() && LodManager::TryInstance());
  world->ExitSceneManager();
  world->ExitSceneManager();  // the scripts may leave twice
  world->OnDestroy();         // and the return to login leaves once more
  // Each of these would be alive again if one of the repeated leaves had reached it through
  // Instance() instead of TryInstance().
  EXPECT_FALSE(MapConfigManager::TryInstance());
  EXPECT_FALSE(ArmConfigManager::TryInstance());
  EXPECT_FALSE(SkillConfigManager::TryInstance());
  EXPECT_FALSE(MapVTTerrainManager::TryInstance());
  EXPECT_FALSE(RenderPipeLineManager::TryInstance());
  EXPECT_FALSE(GameTimeManager::TryInstance());
  EXPECT_FALSE(LodManager::TryInstance());
  EXPECT_FALSE(MapManager::TryInstance());
  EXPECT_FALSE(ThreadTaskMaster::TryInstance());
}

// Message 0 carries the map id, as text or as a number. The whole text has to be a decimal
// integer: a fraction, a leading letter, a trailing space and an empty text all throw FormatError.
TEST_F(SceneManagersTest, SmallWorldMapIdsParseAsDecimalTextOrNumbers) {
  BigWorldManager* world = BigWorldManager::Instance();
  world->ChangeSceneManager(ESceneType::SmallWorld);
  auto* small = dynamic_cast<SmallWorldSceneManager*>(world->GetCurSceneManager());
  ASSERT_NE(small, nullptr);
  world->SendMsgToSceneMgr(0, {velk::LuaValue("12")});
  EXPECT_EQ(small->MapId(), 12);
  world->SendMsgToSceneMgr(0, {velk::LuaValue(7)});
  EXPECT_EQ(small->MapId(), 7);
  for (const char* bad : {"", "1.5", "x3", "3 "}) {
    EXPECT_THROW(world->SendMsgToSceneMgr(0, {velk::LuaValue(bad)}), velk::FormatError) << bad;
  }
  // The id is replaced only after a successful parse, so the 7 set last survives all four
  // failures.
  EXPECT_EQ(small->MapId(), 7) << "a bad id changes nothing";
}

}  // namespace
