// The arm manager's hit tests and an arm's release, as the scripts reach them: the found logic
// arms come back as extra results after the answer.
#include <gtest/gtest.h>

#include <string>

#include "arm_fixture.h"
#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

class ArmScriptTest : public ArmFixture {
 protected:
  void SetUp() override {
    ArmFixture::SetUp();
    lua = velk::LuaRuntime::Create();
    lua->Execute("m = Native.ArmManager.Instance", "setup");
  }
  void TearDown() override {
    lua->Close();
    lua = nullptr;
    ArmFixture::TearDown();
  }
  void SetGlobal(const char* name, velk::Object* object) {
    lua->SetGlobal(name, velk::LuaValue(velk::Ref<velk::Object>(object)));
  }
  velk::SceneObject* DrawnObject(int64_t uid) {
    return ArmManager::Instance()->GetRArmy(uid)->GetTarget()->GetSceneObject();
  }

  velk::Ref<velk::LuaRuntime> lua;
};

TEST_F(ArmScriptTest, HitTestsGiveTheLogicArmsAfterTheAnswer) {
  Spawn(5, true, ArmType::HUMEN, 1, {2.0f, 0.0f, 3.0f});
  Spawn(3, false);
  Frame(0.1f);
  ArmManager::Instance()->GetArmy(5)->SetWeaponID(1);
  SetGlobal("own", DrawnObject(5));
  SetGlobal("foreign", DrawnObject(3));
  auto r = lua->Execute(R"lua(
    local ok, arm = m:OnCast(own)
    local missed, none = m:OnCast(nil)
    local near, byPos = m:OnCastByPos(Native.Vector3(2, 0, 3))
    local far, nothing = m:OnCastByPos(Native.Vector3(40, 0, 40))
    local all, list, index = m:OnCastArrar({own, foreign}, 7, Native.Vector3(0, 0, 0), false)
    local empty, listed, at = m:OnCastArrar({}, 7, Native.Vector3(40, 0, 40), false)
    return ok, arm.ArmId, missed, none == nil, near, byPos.ArmId, far, nothing == nil,
           all, list[1].ArmId .. ',' .. list[2].ArmId, index, empty, #listed, at
  )lua",
                        "hits");
  EXPECT_TRUE(r[0].AsBool());
  EXPECT_EQ(r[1].AsInteger(), 5);
  EXPECT_FALSE(r[2].AsBool());
  EXPECT_TRUE(r[3].AsBool());
  EXPECT_TRUE(r[4].AsBool());
  EXPECT_EQ(r[5].AsInteger(), 5);
  EXPECT_FALSE(r[6].AsBool());
  EXPECT_TRUE(r[7].AsBool());
  EXPECT_TRUE(r[8].AsBool());
  // Both hits listed by uid; the own arm is the one taken.
  EXPECT_EQ(r[9].AsString(), "3,5");
  EXPECT_EQ(r[10].AsInteger(), 0);
  EXPECT_FALSE(r[11].AsBool());
  EXPECT_EQ(r[12].AsInteger(), 0);
  EXPECT_EQ(r[13].AsInteger(), -1);
  // A hit list that is not a list of scene objects is refused before anything is looked up.
  EXPECT_THROW(lua->Execute("m:OnCastArrar({m}, 0, Native.Vector3(0, 0, 0), false)", "refused"),
               velk::ScriptError);
  EXPECT_THROW(lua->Execute("m:OnCast(m)", "refused"), velk::ScriptError);
}

TEST_F(ArmScriptTest, AReleaseOverItselfSelectsTheOwnArm) {
  LArm* arm = Spawn(1);
  Frame(0.1f);
  SetGlobal("arm", arm);
  events.clear();
  lua->Execute(R"lua(
    assert(arm:OnTouchBegin())
    arm:OnTouchEnd(Native.WorldRayTarget.WorldActor, arm, Native.Vector3(0, 0, 0))
  )lua",
               "release");
  ASSERT_EQ(EventsOf(9023).size(), 1u);
  EXPECT_EQ(EventsOf(9023)[0].values, (std::vector<int64_t>{1, 1}));
  // The actor under the finger may be none; a press that ended already is not ended twice.
  lua->Execute("arm:OnTouchEnd(Native.WorldRayTarget.Terrian, nil, Native.Vector3(1, 0, 1))",
               "again");
  EXPECT_EQ(EventsOf(9023).size(), 1u);
  EXPECT_THROW(lua->Execute("arm:OnTouchEnd(5, m, Native.Vector3(0, 0, 0))", "refused"),
               velk::ScriptError);
}

}  // namespace
