/*
 * Checks a pool of scene objects through its singleton: how spawning refills the stock, which
 * objects closing takes back, and what happens when a stocked object is destroyed outside the
 * pool. The tests set a starting stock with Preload and then follow StockCount. The singleton is
 * shared between tests, so TearDown shuts the pool down before it resets the scene manager and
 * flushes the object heap.
 */
#include "core/pool/scene_object_manager.h"

#include <gtest/gtest.h>

#include "core/defines/game_define.h"
#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

class Extra : public velk::Component {};

struct SceneObjectManagerTest : ::testing::Test {
  void TearDown() override {
    SceneObjectManager::Instance()->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
};

TEST_F(SceneObjectManagerTest, RefillsInBatchesBelowTheThreshold) {
  SceneObjectManager& stock = *SceneObjectManager::Instance();
  stock.Preload(20);
  // Spawning from 20 leaves 19 with no refill. Spawning from 19 adds 80 and hands one out: 19 + 80
  // - 1 = 98.
  stock.Spawn();
  EXPECT_EQ(stock.StockCount(), 19);
  stock.Spawn();
  EXPECT_EQ(stock.StockCount(), 98);

  // Preload tops the stock up to the given total instead of adding to it: 98 becomes 100, and 81
  // spawns leave 19.
  stock.Preload(100);
  for (int i = 0; i < 81; ++i)
    stock.Spawn();
  EXPECT_EQ(stock.StockCount(), 19);
  stock.Spawn();
  EXPECT_EQ(stock.StockCount(), 98);
}

TEST_F(SceneObjectManagerTest, TakesBackOnlyBareObjects) {
  SceneObjectManager& stock = *SceneObjectManager::Instance();
  stock.Preload(30);
  velk::SceneObject* bare = stock.Spawn();
  bare->GetTransform()->SetPosition({1, 2, 3});
  bare->SetLayer(5);
  stock.Close(bare);
  EXPECT_EQ(stock.StockCount(), 30);
  EXPECT_EQ(bare->GetTransform()->GetPosition(), GameDefine::InvalidatePosition);
  EXPECT_EQ(bare->GetLayer(), 0);
  stock.Close(bare);  // already stocked
  EXPECT_EQ(stock.StockCount(), 30);

  velk::SceneObject* parent = stock.Spawn();
  velk::SceneObject::Create("child", parent->GetTransform());
  velk::Weak<velk::SceneObject> parentRef(parent);
  // Having a child rules the object out for the stock, so Close destroys it and the weak reference
  // turns empty.
  stock.Close(parent);
  EXPECT_FALSE(parentRef);

  velk::SceneObject* decorated = stock.Spawn();
  decorated->AddComponent<Extra>();
  velk::Weak<velk::SceneObject> decoratedRef(decorated);
  stock.Close(decorated);
  EXPECT_FALSE(decoratedRef);
  EXPECT_EQ(stock.StockCount(), 28);
}

TEST_F(SceneObjectManagerTest, RenewsAStockedObjectDestroyedElsewhere) {
  SceneObjectManager& stock = *SceneObjectManager::Instance();
  stock.Preload(30);
  velk::SceneObject* first = stock.Spawn();
  stock.Close(first);
  // The stock still holds this object, and the next spawn comes upon it.
  first->Destroy();
  velk::LogCapture capture;
  velk::SceneObject* renewed = stock.Spawn();
  ASSERT_NE(renewed, nullptr);
  EXPECT_TRUE(renewed->IsAlive());
  EXPECT_EQ(capture.Entries().size(), 1u);
  EXPECT_TRUE(capture.Contains("renewed", velk::LogLevel::Error));
  // The dead entry is replaced, not skipped: 30 - 1 = 29, where skipping it would leave 28.
  EXPECT_EQ(stock.StockCount(), 29);
}

}  // namespace
