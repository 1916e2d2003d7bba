/*
 * Drives one LodElement through loading, replacing, clearing and destroying a model, and then
 * checks the adapter that holds the height step and the current change point. Models are served
 * from memory and arrive only when Poll runs, so what a test does between Load and Poll happens
 * while the load is pending. The _loaded counter shows how many load callbacks ran.
 */
#include "world/map/detail/lod_element.h"

#include <gtest/gtest.h>

#include <string>

#include "core/defines/game_define.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "map_fixture.h"
#include "world/map/detail/lod_adapter_manager.h"

namespace {

using world_map_test::MapFixture;

class LodElementTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    _root = velk::SceneObject::Create("DecorationRoot");
    _element = velk::MakeRef<LodElement>();
    _element->Root = _root->GetTransform();
  }
  void TearDown() override {
    _element->Destroy();
    _element.Reset();
    if (_root) _root->Destroy();
    MapFixture::TearDown();
  }

  /// A model asset named `name` whose instance has an effect point.
  static void AddModel(const std::string& name) {
    velk::SceneObject* model = velk::SceneObject::Create(name);
    velk::SceneObject::Create("effects", model->GetTransform());
    ServeModel(model);
  }

  // Sets the name first because LoadData works from it. The returned count is taken at once, so a
  // load that completes in a later Poll is not in it.
  int Load(const std::string& name) {
    _element->SetLodAssetName(name);
    _element->LoadData(velk::Delegate<void()>::Closure(nullptr, [this]() { ++_loaded; }));
    return _loaded;
  }

  velk::SceneObject* _root = nullptr;
  velk::Ref<LodElement> _element;
  int _loaded = 0;
};

TEST_F(LodElementTest, LoadsTheModelUnderTheRootWithTheScaleSetBeforeAndDropsRepeatedLoads) {
  AddModel("tree_a");
  EXPECT_EQ(_element->GetFullPath("tree_a"), "models/prefabs/tree_a");
  // No instance exists yet, so the element has to keep this scale and apply it when the model
  // arrives.
  _element->SetLocalScale(2.0f, 3.0f, 4.0f);
  Load("tree_a");
  Load("tree_a");  // loading the same path: the second callback is dropped
  Poll();
  velk::Transform* target = _element->GetTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(_loaded, 1);
  EXPECT_EQ(target->GetParent(), _root->GetTransform());
  EXPECT_EQ(target->GetLocalScale(), velk::Vector3(2.0f, 3.0f, 4.0f));
  // Loading the shown path again neither runs the callback nor builds a new instance: the count
  // stays 1 and the target pointer is the same.
  Load("tree_a");  // already loaded
  Poll();
  EXPECT_EQ(_loaded, 1);
  EXPECT_EQ(_element->GetTarget(), target);

  // After the model exists the scale changes the instance only.
  _element->SetLocalScale(5.0f, 5.0f, 5.0f);
  EXPECT_EQ(target->GetLocalScale(), velk::Vector3(5.0f, 5.0f, 5.0f));
  _element->HideEffect();
  EXPECT_EQ(target->Find("effects")->GetPosition(), GameDefine::InvalidatePosition);

  // Clearing the assets removes the instance but keeps the name, whereas Destroy also empties the
  // name.
  _element->JustClearAssets();
  EXPECT_EQ(_element->GetTarget(), nullptr);
  EXPECT_EQ(_element->GetLodAssetName(), "tree_a");
  EXPECT_EQ(_root->GetTransform()->ChildCount(), 0);
}

TEST_F(LodElementTest, ANewPathKeepsTheShownModelUntilItsAssetArrives) {
  AddModel("tree_a");
  AddModel("tree_b");
  Load("tree_a");
  Poll();
  velk::Transform* first = _element->GetTarget();
  ASSERT_NE(first, nullptr);
  velk::LogCapture log;
  Load("tree_b");
  EXPECT_EQ(_element->GetTarget(), first);
  Poll();
  ASSERT_NE(_element->GetTarget(), nullptr);
  EXPECT_NE(_element->GetTarget(), first);
  // A single child shows that the old instance left the root when the new one came in.
  EXPECT_EQ(_root->GetTransform()->ChildCount(), 1);
  EXPECT_EQ(_loaded, 2);
  EXPECT_TRUE(log.Contains("Some wrong happened?: oldTargetName:tree_a"));
}

TEST_F(LodElementTest, NothingLoadsWithoutNameOrRootOrAfterDestroy) {
  AddModel("tree_a");
  Load("");
  Poll();
  EXPECT_EQ(_element->GetTarget(), nullptr);

  Load("tree_a");
  // Destroyed while the load is pending: the late asset must create no instance and run no
  // callback.
  _element->Destroy();
  Poll();
  EXPECT_EQ(_element->GetTarget(), nullptr);
  EXPECT_EQ(_root->GetTransform()->ChildCount(), 0);
  EXPECT_EQ(_loaded, 0);
  EXPECT_EQ(_element->GetLodAssetName(), "");

  Load("tree_a");  // the root went with Destroy
  Poll();
  EXPECT_EQ(_element->GetTarget(), nullptr);
}

TEST_F(LodElementTest, AdapterRecordsTheChangePointWithoutActorsAndReadsTheHeightStep) {
  // GetLuaValue compiles the given name as a Lua expression and calls the function it yields, so a
  // name that yields nil would raise an error.
  Scripts("GetLodDistance = function() return 12.5 end", "",
          "{GetLuaValue = function(name) return load('return ' .. name)()() end}");
  LodAdapterManager* adapter = LodAdapterManager::Instance();
  // Until Start has read the script's 12.5, the step is 1.
  EXPECT_EQ(adapter->GetLodDistance(), 1.0f);
  adapter->Start();
  EXPECT_EQ(adapter->GetLodDistance(), 12.5f);
  EXPECT_EQ(adapter->GetCurResLodId(), 0);
  EXPECT_EQ(adapter->GlobalLodCount, 3);
  adapter->NotifyLodChange(7, 3);
  EXPECT_EQ(adapter->GetCurResLodId(), 3);
  adapter->OnDestroy();
  EXPECT_EQ(LodAdapterManager::Instance()->GetCurResLodId(), 0);
  // The check above went through Instance() again after OnDestroy, so the registry is ended once
  // more.
  LodAdapterManager::Instance()->OnDestroy();
  LuaManager::Instance()->OnDestroy();
}

}  // namespace
