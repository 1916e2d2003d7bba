// The common effect pool: ids from the scripts' configuration and from registered paths, creation
// under bind points, closing by time and by id, and reuse of idle instances.
#include "battle/effects/common_effect_pool.h"

#include <gtest/gtest.h>

#include "../battle_fixture.h"
#include "engine/base/log.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// Gives each test a pool over two prefabs and a small effects table. The pool is made on the first
// call of pool() and destroyed in TearDown, so its running and idle lists start empty.
class CommonEffectPoolTest : public battle_test::BattleWorld {
 protected:
  // The ids are reset so that the first path a test registers gets 41, one above the highest key
  // 40 of the table, whatever ran before. The table must be in place before the first pool() call,
  // because the pool reads its configuration then.
  void SetUp() override {
    BattleWorld::SetUp();
    CommonEffectPool::ResetIdsForTests();
    AddPrefab("models/prefabs/fx_spark");
    AddPrefab("models/prefabs/fx_aura");
    // Rows 40 and 12 are well formed. Entry 13 is no table and is dropped; row 14 has a number as
    // its path, which is logged while the row still counts, so three entries remain.
    Run(R"(effects = {
      [40] = {id = 40, path = "models/prefabs/fx_spark", duration = 2, loop = false},
      [12] = {id = 12, path = "models/prefabs/fx_aura", duration = 0, loop = true,
              bind_point = "head"},
      [13] = "not a row",
      [14] = {id = 14, path = 7},
    })");
  }
  void TearDown() override {
    if (auto* pool = CommonEffectPool::TryInstance()) pool->Destroy();
    BattleWorld::TearDown();
  }
  static CommonEffectPool* pool() { return CommonEffectPool::Instance(); }

  /// Creates an effect of `id` under `parent` and delivers its load; returns what `action` got.
  EffectRunData* Create(int32_t id, velk::Transform* parent = nullptr) {
    EffectRunData* got = nullptr;
    // The closure writes to a local by reference, so Pump has to deliver the load before this
    // method returns. For an unknown id got stays null.
    pool()->CreateEffect(id, {1, 2, 3}, velk::Quaternion::Identity(), parent,
                         CommonEffectPool::EffectAction::Closure(
                             nullptr, [&got](EffectRunData* data) { got = data; }));
    Pump();
    return got;
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::FrameLoop::Tick();
  }
};

TEST_F(CommonEffectPoolTest, ConfigurationRowsOfTheWrongKindAreSkippedAndPathsGetNewIds) {
  velk::LogCapture log;
  EXPECT_EQ(pool()->EffectConfig().size(), 3u);
  EXPECT_TRUE(log.Contains("skipped a configuration entry", velk::LogLevel::Error));
  EXPECT_TRUE(log.Contains("effect 14 field path is a", velk::LogLevel::Error));
  EXPECT_EQ(pool()->GetEffectPathId("models/prefabs/fx_spark"), 40);
  EXPECT_EQ(pool()->GetEffectPathId("models/prefabs/fx_new"), 41);
  EXPECT_EQ(pool()->GetEffectPathId("models/prefabs/fx_new"), 41);
  EXPECT_EQ(pool()->GetEffectPathId("models/prefabs/fx_other", 1.5f, false, ""), 42);
  EXPECT_FLOAT_EQ(pool()->EffectConfig().at(42).duration, 1.5f);
  EXPECT_TRUE(pool()->EffectConfig().at(41).loop);

  // Ids 41 and 42 are taken by now, so 43 is one past the last, and 5 is a gap in the table.
  EXPECT_EQ(Create(43), nullptr);
  EXPECT_EQ(Create(5), nullptr);
  EXPECT_TRUE(log.Contains("CommonEffectPool SpawnEffect无效id 43", velk::LogLevel::Error));
  EXPECT_TRUE(log.Contains("CommonEffectPool SpawnEffect无效id 5", velk::LogLevel::Error));
}

TEST_F(CommonEffectPoolTest, AnEffectClosesWhenItsTimeIsUpAndItsInstanceIsReused) {
  velk::SceneObject* target = velk::SceneObject::Create("target");
  EffectRunData* first = Create(40, target->GetTransform());
  ASSERT_NE(first, nullptr);
  velk::SceneObject* instance = first->GetInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetTransform()->GetParent(), target->GetTransform());
  EXPECT_EQ(instance->GetTransform()->GetLocalPosition(), velk::Vector3(1, 2, 3));

  // Frames of 0.25 s: the accumulated time reaches 2 s on the eighth.
  velk::Time::SetFixedStep(0.25f);
  // Seven frames add up to 1.75 s, short of the configured 2 s. A step of 0.25 has an exact binary
  // form, so no rounding shifts the closing by a frame.
  Frames(7);
  EXPECT_EQ(pool()->RunningCount(), 1u);
  Frames(1);
  EXPECT_EQ(pool()->RunningCount(), 0u);
  EXPECT_EQ(pool()->IdleCount(40), 1u);
  EXPECT_FALSE(instance->GetActiveSelf());
  // An idle instance hangs under the pool, so destroying its former target does not take it along.
  EXPECT_EQ(instance->GetTransform()->GetParent(), pool()->GetTransform());

  EffectRunData* again = Create(40);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(instance->GetActiveSelf());
  // The time must restart at zero: with the old 2 s kept, the reused effect would close on its
  // next frame.
  EXPECT_FLOAT_EQ(again->currTime, 0.0f);
  EXPECT_EQ(pool()->IdleCount(40), 0u);
}

TEST_F(CommonEffectPoolTest, ClosingByIdEndsLoopingEffectsOnTheNextFrameAndBindPointsFallBack) {
  velk::SceneObject* hero = velk::SceneObject::Create("hero");
  // Row 12 asks for the bind point head, and an object with the (Clone) suffix matches it too. The
  // object bare has no such child and serves as the parent itself.
  velk::SceneObject* head = velk::SceneObject::Create("head(Clone)", hero->GetTransform());
  velk::SceneObject* bare = velk::SceneObject::Create("bare");
  // Two creations before the loads complete make two instances.
  EffectRunData* onHead = nullptr;
  EffectRunData* onBare = nullptr;
  pool()->CreateEffect(12, {}, velk::Quaternion::Identity(), hero->GetTransform(),
                       CommonEffectPool::EffectAction::Closure(
                           nullptr, [&](EffectRunData* data) { onHead = data; }));
  pool()->CreateEffect(12, {}, velk::Quaternion::Identity(), bare->GetTransform(),
                       CommonEffectPool::EffectAction::Closure(
                           nullptr, [&](EffectRunData* data) { onBare = data; }));
  Pump();
  ASSERT_TRUE(onHead && onBare);
  EXPECT_NE(onHead, onBare);
  EXPECT_EQ(onHead->GetInstance()->GetTransform()->GetParent(), head->GetTransform());
  EXPECT_EQ(onBare->GetInstance()->GetTransform()->GetParent(), bare->GetTransform());

  Frames(100);
  EXPECT_EQ(pool()->RunningCount(), 2u) << "looping effects never end by time";
  // Closing by id without run data covers both running effects. They move to the idle list in the
  // next frame, so the count is still 2 right after the call.
  pool()->CloseEffect(12);
  EXPECT_EQ(pool()->RunningCount(), 2u);
  Frames(1);
  EXPECT_EQ(pool()->RunningCount(), 0u);
  EXPECT_EQ(pool()->IdleCount(12), 2u);

  // Closing an idle instance again does not list it twice.
  pool()->CloseEffect(12, onHead);
  // A second listing would let two later creations share one instance.
  EXPECT_EQ(pool()->IdleCount(12), 2u);
}

TEST_F(CommonEffectPoolTest, AnInstanceDestroyedWithItsTargetIsForgotten) {
  velk::SceneObject* target = velk::SceneObject::Create("target");
  EffectRunData* data = Create(40, target->GetTransform());
  ASSERT_NE(data, nullptr);
  velk::Ref<EffectRunData> held(data);
  target->Destroy();
  // Destroy takes effect at the end of the frame, and the effect's instance, a child of the
  // target, goes with it. The run data itself lives on through held.
  velk::ObjectHeap::FlushFrameEnd();
  pool()->CloseEffect(40, held.Get());
  // A run whose instance is gone must not enter the idle list, or the next creation would hand out
  // a destroyed object.
  EXPECT_EQ(pool()->IdleCount(40), 0u);
  pool()->CloseEffect(40);
  Frames(1);
  EXPECT_EQ(pool()->RunningCount(), 0u);
  EXPECT_EQ(pool()->IdleCount(40), 0u);
}

TEST_F(CommonEffectPoolTest, TheScriptsCreateAndCloseEffectsByTheirForms) {
  velk::SceneObject* hero = velk::SceneObject::Create("hero");
  velk::SceneObject* head = velk::SceneObject::Create("head", hero->GetTransform());
  // The first call names a bind point and a loop flag, the second gives the flag alone. The true
  // of the first overrides row 40, whose loop is false, so that effect outlasts its 2 s.
  Run(R"(
    local pool = Native.CommonEffectPool.Instance
    local hero = Native.SceneObject.Find("hero"):GetTransform()
    local none = Native.Quaternion.Identity()
    got = {}
    pool:CreateEffect(40, Native.Vector3(1, 2, 3), none, hero, "head", true,
                      function(run) got.kept = run end)
    pool:CreateEffect(40, Native.Vector3(0, 0, 0), none, hero, false,
                      function(run) got.once = run end)
    aura = pool:GetEffectPathId("models/prefabs/fx_aura")
  )");
  Pump();
  EXPECT_EQ(pool()->RunningCount(), 2u);
  velk::Transform* trans = head->GetTransform();
  velk::LuaValueList found = LuaManager::Instance()->Env()->Execute(
      "return got.kept.loop, not got.once.loop, aura, got.kept.Instance:GetTransform():GetParent()",
      "read");
  ASSERT_EQ(found.size(), 4u);
  EXPECT_TRUE(found[0].AsBool()) << "the loop flag given by the script";
  EXPECT_TRUE(found[1].AsBool());
  EXPECT_EQ(found[2].AsInteger(), 12);
  EXPECT_EQ(found[3].AsObject().Get(), static_cast<velk::Object*>(trans))
      << "under the named bind point";

  velk::Time::SetFixedStep(0.25f);
  Frames(8);
  EXPECT_EQ(pool()->RunningCount(), 1u) << "the looping one runs on";
  Run("Native.CommonEffectPool.Instance:CloseEffect(40)");
  Frames(1);
  EXPECT_EQ(pool()->RunningCount(), 0u);
  EXPECT_EQ(pool()->IdleCount(40), 2u);
}

}  // namespace
