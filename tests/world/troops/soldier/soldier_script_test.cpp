// Soldiers as the scripts reach them: bodies bound through a role's counter, listener pairs, bodies
// marked free and detail-level blocks, each taking any bound object that implements the interface
// asked for and refusing others and destroyed ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"
#include "script/lua_manager.h"
#include "soldier_fixture.h"

namespace soldier_test {
namespace {

class SoldierScriptTest : public SoldierWorld {
 protected:
  /// A body as the role's models are made: a root with its controller and a first child with the
  /// player and the clips.
  static velk::Transform* MakeBody(const char* name) {
    velk::SceneObject* root = velk::SceneObject::Create(name);
    velk::SceneObject* body = velk::SceneObject::Create("Body", root->GetTransform());
    body->AddComponent<SpriteBakerAnimController>()->AnimFrameInfo = Clips();
    root->AddComponent<BakeRoleController>();
    return root->GetTransform();
  }
  velk::LuaRuntime& Lua() { return *LuaManager::Instance()->Env(); }
  void SetGlobal(const char* name, velk::Object* object) {
    Lua().SetGlobal(name, velk::LuaValue(velk::Ref<velk::Object>(object)));
  }
  velk::LuaValueList Execute(const std::string& code) { return Lua().Execute(code, "soldiers"); }
  std::string Refused(const std::string& code) {
    try {
      Execute(code);
    } catch (const velk::ScriptError& error) {
      return error.what();
    }
    return "ran: " + code;
  }
};

TEST_F(SoldierScriptTest, ScriptsBindBodiesAndRegisterListenersThroughTheRealClasses) {
  SetGlobal("body", MakeBody("ScriptBody"));
  auto bound = Execute(R"lua(
    m = Native.SoldierManager.Instance
    local _, mine = m:SpwanSoldier(1, 1, 7, true, false)
    local _, other = m:SpwanSoldier(1, 1, 8, false, false)
    s, a = mine, other
    m:LoadModel(s)
    counter = s.loader.Counter
    m:CancelLoadModel(s, true)
    local before = counter.useCount
    local ok = s:BindModel(body, true, counter, true)
    s.LOD = 3
    return ok, s:IsResReady(), counter.useCount - before, s.loader == nil, s.LOD, a.LOD
  )lua");
  EXPECT_TRUE(bound[0].AsBool());
  EXPECT_TRUE(bound[1].AsBool());
  EXPECT_EQ(bound[2].AsInteger(), 1);
  EXPECT_TRUE(bound[3].AsBool());
  EXPECT_EQ(bound[4].AsInteger(), 3);
  EXPECT_EQ(bound[5].AsInteger(), 0);
  Soldier* s = dynamic_cast<Soldier*>(Lua().Find("s").AsObject().Get());
  Soldier* a = dynamic_cast<Soldier*>(Lua().Find("a").AsObject().Get());
  ASSERT_TRUE(s && a);
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  EXPECT_TRUE(counter->_selfDict.Contains(s->GetmodelUID()));

  // Another soldier listens to this one's moves and losses, until the script takes it away.
  Execute("s:ResignDisAbleAndChangeAction(a, a); s:SetPosition(Native.Vector3(1, 0, 2), false)");
  EXPECT_EQ(a->EnmyPos(), velk::Vector3(1.0f, 0.0f, 2.0f));
  EXPECT_EQ(s->DisableListenerCount(), 1u);
  Execute("s:UnResignDisAbleAndChangeAction(a, a); s:SetPosition(Native.Vector3(3, 0, 4), false)");
  EXPECT_EQ(a->EnmyPos(), velk::Vector3(1.0f, 0.0f, 2.0f));
  EXPECT_EQ(s->DisableListenerCount(), 0u);

  // The interfaces' own tables reach the soldier's implementations, which sit behind other bases.
  auto through = Execute(R"lua(
    Native.ITargetPosChange.TargetPosChange(a, Native.Vector3(5, 0, 6))
    Native.ITargetDisAble.TargetDisAble(a)
    return Native.IModelRecovery.GetModelUID(s), s.modelUID, s:GetModelUID()
  )lua");
  EXPECT_EQ(a->EnmyPos(), velk::Vector3(5.0f, 0.0f, 6.0f));
  EXPECT_EQ(through[0].AsInteger(), s->GetmodelUID());
  EXPECT_EQ(through[1].AsInteger(), s->GetmodelUID());
  EXPECT_EQ(through[2].AsInteger(), s->GetmodelUID());

  // The body, marked free, waits among the fading own bodies.
  auto shown = Execute(R"lua(
    local before = m._totalShow
    m:MarkFree(1, s, true)
    return m._totalShow - before
  )lua");
  EXPECT_EQ(shown[0].AsInteger(), -1);
  EXPECT_TRUE(counter->_selfFreeDict.Contains(s->GetmodelUID()));
  EXPECT_FALSE(counter->_selfDict.Contains(s->GetmodelUID()));

  // A detail-level block gives back the bodies of the holders that still live, in order.
  velk::Transform* spare = MakeBody("Spare");
  SetGlobal("gone", spare->GetSceneObject()->GetComponent<BakeRoleController>());
  auto block = Execute(R"lua(
    block = Native.SoldierLodBlock()
    block:Add(s.modelUID, s)
    block:Add(99, gone)
    m._lodBlocks = {block}
    return m._lodBlocks[1] == block
  )lua");
  EXPECT_TRUE(block[0].AsBool());
  spare->GetSceneObject()->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  Execute("block:HideAll()");
  EXPECT_FALSE(s->IsResReady());
  EXPECT_EQ(static_cast<SoldierLodBlock*>(Lua().Find("block").AsObject().Get())->Count(), 0u);
}

TEST_F(SoldierScriptTest, WrongImplementersAndDestroyedOnesAreScriptErrors) {
  velk::Transform* body = MakeBody("Dead");
  SetGlobal("dead", body->GetSceneObject()->GetComponent<BakeRoleController>());
  body->GetSceneObject()->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  Execute(R"lua(
    m = Native.SoldierManager.Instance
    local _, soldier = m:SpwanSoldier(1, 1, 7, true, false)
    s = soldier
    block = Native.SoldierLodBlock()
  )lua");
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"s:ResignDisAbleAndChangeAction(m, s)",
       "Soldier.ResignDisAbleAndChangeAction: argument 1 (targetDisAble): ITargetDisAble expected, "
       "got SoldierManager"},
      {"s:UnResignDisAbleAndChangeAction(s, 3)",
       "argument 2 (targetPosChange): ITargetPosChange expected, got integer"},
      {"m:MarkFree(1, block, true)", "argument 2 (unit): IModelRecovery expected, got"},
      {"m:MarkFree(1, dead, true)", "argument 2 (unit): the BakeRoleController (destroyed) was"},
      {"block:Add(1, dead)", "(destroyed) was destroyed"},
      {"s:BindModel(s, true, nil, true)", "argument 1 (model): "},
      {"s:BindModel(nil, true, m, true)", "argument 3 (counter): SoldierCounter expected"},
      {"Native.SoldierCounter(4)", "SoldierCounter(): the class has no public constructor"},
      {"Native.IModelRecovery.AutoRecovery(dead)", "IModelRecovery.AutoRecovery: the "},
      {"Native.ITargetPosChange.TargetPosChange(s, 'here')", "ITargetPosChange.TargetPosChange: "},
      {"Native.ITargetPosChange.TargetPosChange(m, Native.Vector3(1, 2, 3))",
       "ITargetPosChange.TargetPosChange: "},
      {"Native.IModelRecovery.GetModelUID(s, 1)", "IModelRecovery.GetModelUID: "},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Refused(c.code).find(c.message), std::string::npos) << c.code << "\n"
                                                                  << Refused(c.code);
  }
  // Nothing was registered or marked on the way.
  Soldier* s = dynamic_cast<Soldier*>(Lua().Find("s").AsObject().Get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->DisableListenerCount(), 0u);
  EXPECT_EQ(static_cast<SoldierLodBlock*>(Lua().Find("block").AsObject().Get())->Count(), 0u);
}

// The bodies of one model keep its clips once; a script that writes one body's clips, or a play
// that writes a clip's layer on one, changes that body alone.
TEST_F(SoldierScriptTest, BodiesShareTheirModelsClipsUntilOneIsWritten) {
  const std::vector<Soldier*> shown = Shown(3);
  std::vector<SpriteBakerAnimController*> players;
  for (Soldier* soldier : shown) {
    ASSERT_TRUE(soldier->IsResReady());
    players.push_back(soldier->RoleController()->Player());
    ASSERT_NE(players.back(), nullptr);
  }
  EXPECT_TRUE(players[0]->AnimFrameInfo.SharesWith(players[1]->AnimFrameInfo));
  EXPECT_TRUE(players[0]->AnimFrameInfo.SharesWith(players[2]->AnimFrameInfo));
  EXPECT_TRUE(players[0]->Play(AnimType::Run, 0, 1.0f, AnimLayer::Layer0));
  EXPECT_TRUE(players[0]->AnimFrameInfo.SharesWith(players[1]->AnimFrameInfo))
      << "a whole-model play writes no clip";

  SetGlobal("p", players[1]);
  Execute(R"lua(
    local clip = p.AnimFrameInfo[3]
    clip.Speed = 2
    p.AnimFrameInfo[3] = clip
  )lua");
  EXPECT_FLOAT_EQ(players[1]->GetPlayTime(AnimType::Attack), 30.0f / 30.0f * 2.0f);
  EXPECT_FLOAT_EQ(players[0]->GetPlayTime(AnimType::Attack), 30.0f / 30.0f);
  EXPECT_FALSE(players[1]->AnimFrameInfo.SharesWith(players[0]->AnimFrameInfo));

  EXPECT_TRUE(players[2]->Play(AnimType::Attack, 0, 1.0f, AnimLayer::Layer2));
  EXPECT_EQ(players[2]->AnimFrameInfo[2].layer, AnimLayer::Layer2);
  EXPECT_EQ(players[0]->AnimFrameInfo[2].layer, AnimLayer::Layer0)
      << "the layer of a clip is the latest play's on that body";
  EXPECT_FALSE(players[2]->AnimFrameInfo.SharesWith(players[0]->AnimFrameInfo));
}

}  // namespace
}  // namespace soldier_test
