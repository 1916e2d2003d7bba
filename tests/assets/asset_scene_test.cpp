/*
 * Drives scene assets through load, activation and unload on whole frames, and compares them with
 * the loader registry. A held scene reports completion at ninety percent and finishes only after
 * SetAllowActivate. Unloading gives the loader back, even when the bundle held no scene.
 */
#include "assets/system/asset_scene.h"

#include <gtest/gtest.h>

#include "assets/system/asset_loader.h"
#include "assets/system/asset_system.h"
#include "assets_fixture.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace assets_test {
namespace {

using Velk::Res::AssetScene;
using Velk::Res::AssetSystem;

class AssetSceneTest : public AssetsFixture {
 protected:
  void PackArena() { PackEmptyScene("arena"); }
  // False means that the condition did not hold within the fixture's time limit, so callers assert
  // the result.
  template <class F>
  bool Frames(F done) {
    return FramesUntil(done);
  }
};

TEST_F(AssetSceneTest, AHeldSceneWaitsAtNinetyUntilItMayActivateAndUnloadReleasesItsUnit) {
  PackArena();
  auto scene = velk::MakeRef<AssetScene>("maps/arena.scene");
  int completions = 0;
  scene->Load(true, false, AssetScene::Callback::Closure(nullptr, [&] { ++completions; }));
  scene->Load(true, false, nullptr);  // one load only
  ASSERT_TRUE(Frames([&] { return completions == 1; }));
  EXPECT_EQ(scene->Progress(), 90);
  EXPECT_FALSE(scene->IsDone());
  EXPECT_TRUE(scene->SetAllowActivate());
  ASSERT_TRUE(Frames([&] { return scene->IsDone(); }));
  scene->SetActiveScene();
  EXPECT_TRUE(scene->bSceneActived);
  ASSERT_TRUE(velk::SceneManager::GetSceneByName("arena"));
  EXPECT_EQ(velk::SceneManager::GetActiveScene(), velk::SceneManager::GetSceneByName("arena"));

  auto* loader = AssetSystem::TryGetLoader("maps/arena.scene");
  ASSERT_TRUE(loader);
  EXPECT_TRUE(loader->IsSceneLoader);
  scene->UnLoad(false);
  EXPECT_TRUE(loader->IsDestroy);
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 0);
  // Activating and unloading do not report completion a second time.
  EXPECT_EQ(completions, 1);
}

TEST_F(AssetSceneTest, AnUnknownSceneFailsAndFindsNoSceneToActivate) {
  UseBundleMode();
  // The bundle is listed and well formed but holds only a text entry, so the load fails for want
  // of a scene, not of a file.
  Packaged("maps/empty.qz", {{"notes.txt", "no scene here"}});
  auto scene = velk::MakeRef<AssetScene>("maps/empty.qz");
  bool called = false;
  scene->Load(false, true, AssetScene::Callback::Closure(nullptr, [&] { called = true; }));
  ASSERT_TRUE(Frames([&] { return called; }));
  EXPECT_FALSE(scene->SetAllowActivate());
  EXPECT_LT(scene->Progress(), 100);

  // Unloading it cannot wait for a scene that never comes: its unit is given back all the same.
  velk::Weak<Velk::Res::AssetLoaderBase> loader(AssetSystem::TryGetLoader("maps/empty.qz"));
  ASSERT_TRUE(loader);
  scene->UnLoad(true);
  // The frames may free the loader object as well as mark it destroyed, so the weak handle is
  // tested before it is read.
  ASSERT_TRUE(Frames([&] { return !loader || loader->IsDestroy; }));
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 0);
}

}  // namespace
}  // namespace assets_test
