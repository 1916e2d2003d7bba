/*
 * Feeds camera heights to the LodManager and checks which band becomes current, what is announced
 * and which actions run. Evaluate queues the bands crossed and enters one per call, so tests call
 * it repeatedly with the same height to get through several bands. A camera dive overrides this by
 * reporting its target band until it ends. Bands come from the fixture's _lod or a local MapLod,
 * and a test that needs other data must call OnDestroy before InitalLodActions. Announced band ids
 * collect in _changes.
 */
#include "world/map/detail/lod_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/events/event_manager.h"
#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "render/shadow/shadow_mananger.h"
#include "world/map/data/map_actor.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

class LodManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loom::Initialize();
    // Neighbouring bands share an edge, so a height of 10 lies in both band 0 and band 1. Ids
    // equal the list positions.
    const float bands[][2] = {{0, 10}, {10, 30}, {30, 60}, {60, 200}};
    for (int i = 0; i < 4; ++i) {
      auto band = velk::MakeRef<LodData>();
      band->Min = bands[i][0];
      band->Max = bands[i][1];
      band->Id = i;
      _lod.LodDatas.push_back(band);
    }
    for (int i = 0; i < 2; ++i) {
      auto point = velk::MakeRef<LodResLodData>();
      point->Id = i;
      point->HeightPoint = i == 0 ? 0.0f : 40.0f;
      _lod.LodResChangeHeight.push_back(point);
    }
    // Kept in a field because TearDown must pass the same delegate to RemoveListener. The cast is
    // unchecked and relies on LodChange carrying a LodIdChange.
    _listener = MessageListener::Closure(nullptr, [this](IMessage* message) {
      _changes.push_back(static_cast<LodIdChange*>(message)->lodId);
    });
    EventManager::Instance()->AddListener(EEventType::LodChange, _listener);
    Lods()->InitalLodActions(_lod, nullptr);
  }
  void TearDown() override {
    Lods()->OnDestroy();
    EventManager::Instance()->RemoveListener(EEventType::LodChange, _listener);
    Loom::DestroyCurrent();
    velk::ObjectHeap::FlushFrameEnd();
  }
  static LodManager* Lods() { return LodManager::Instance(); }
  // Ids start at 0, so -1 can stand for having no current band.
  int CurId() const { return Lods()->GetCurLod() ? Lods()->GetCurLod()->Id : -1; }

  MapLod _lod;
  MessageListener _listener;
  std::vector<int> _changes;
};

TEST_F(LodManagerTest, CrossedBandsAreEnteredOnePerFrameAndTheChangeIsAnnounced) {
  EXPECT_EQ(Lods()->GetCurLod(), nullptr);
  Lods()->Evaluate(50);  // queues the crossed band 1 and band 2, enters band 1 quietly
  EXPECT_EQ(CurId(), 1);
  EXPECT_TRUE(_changes.empty());
  // The height has not changed; this call only takes the next queued band, 2, which holds 50 and
  // is announced.
  Lods()->Evaluate(50);
  EXPECT_EQ(CurId(), 2);
  EXPECT_EQ(_changes, std::vector<int>({2}));
  // Too small a move evaluates nothing; a move within the band announces nothing.
  Lods()->Evaluate(50.05f);
  // 55 is still inside band 2 (30 to 60), so the list keeps its single entry.
  Lods()->Evaluate(55);
  EXPECT_EQ(_changes.size(), 1u);
  // Down across two bands: one per frame, each announced.
  Lods()->Evaluate(5);
  Lods()->Evaluate(5);
  EXPECT_EQ(CurId(), 0);
  // Band 1 appears only once: it was passed quietly on the way up and announced on the way down.
  EXPECT_EQ(_changes, std::vector<int>({2, 1, 0}));
  EXPECT_EQ(Lods()->GetCurLodID(), 0);
  // Paused: nothing moves until the pause ends.
  Lods()->SetIsIgnoreUpdateMessage(true);
  Lods()->Tick(0.1f);
  EXPECT_EQ(CurId(), 0);
}

TEST_F(LodManagerTest, EachBandChangeAppliesTheBandsShadowOption) {
  const ShadowOp ops[] = {ShadowOp::VISIBLE, ShadowOp::CLOSE, ShadowOp::UPDATE, ShadowOp::REALTIME};
  // The manager received _lod in SetUp, so these options take effect only because it shares the
  // band objects.
  for (int i = 0; i < 4; ++i)
    _lod.LodDatas[size_t(i)]->ShadowOpVal = ops[i];
  ShadowMananger* shadows = ShadowMananger::Instance();
  // The flags expected after one Evaluate. CLOSE and VISIBLE change only the rendered flag: going
  // from band 2 (UPDATE, deferred) to band 1 gives rendered false with deferred still true, and
  // band 0 then turns rendering back on with deferred unchanged. REALTIME in band 3 clears the
  // deferred flag.
  struct Step {
    float height;
    bool rendered;
    bool deferred;
  };
  // Band 1 is entered quietly first; then every change applies the option of the band reached.
  const Step steps[] = {{50, true, false}, {50, true, true},  {100, true, false},
                        {50, true, true},  {20, false, true}, {5, true, true}};
  for (const Step& step : steps) {
    Lods()->Evaluate(step.height);
    EXPECT_EQ(shadows->IsRenderShadow(), step.rendered) << "band " << CurId();
    EXPECT_EQ(shadows->IsDeferShadow, step.deferred) << "band " << CurId();
  }
  // The shadow flags live in a shared instance and would otherwise carry over into later tests.
  shadows->OnDestroy();
}

TEST_F(LodManagerTest, BandsByHeight) {
  struct Case {
    float height;
    int id;
  };
  // An edge belongs to the upper band, so 10 gives band 1. Heights above the last maximum of 200
  // stay in band 3, while a height below the lowest minimum has no band.
  const Case cases[] = {{10, 1}, {0, 0}, {199.95f, 3}, {500, 3}, {-1, -1}};
  for (const Case& c : cases) {
    const LodData* band = Lods()->GetLodDataByHeight(c.height);
    EXPECT_EQ(band ? band->Id : -1, c.id) << c.height;
  }
}

TEST_F(LodManagerTest, ADiveAnnouncesItsTargetAtOnce) {
  Lods()->Evaluate(50);
  Lods()->Evaluate(50);
  _changes.clear();
  LodDiveMsg dive;
  dive.IsDive = true;
  dive.TargetPos = {0, 5, 0};
  // Delivery is immediate: the target height 5 lies in band 0, and its id is already in _changes
  // when the call returns, without an Evaluate.
  EventManager::Instance()->PostMessage(EEventType::CamDiveEvent, &dive);
  EXPECT_EQ(_changes, std::vector<int>({0}));
  EXPECT_EQ(CurId(), 0) << "the target band while the dive runs";
  Lods()->Evaluate(20);  // band changes during the dive stay quiet
  Lods()->Evaluate(20);
  EXPECT_EQ(_changes.size(), 1u);
  dive.IsDive = false;
  dive.IsStop = false;
  EventManager::Instance()->PostMessage(EEventType::CamDiveEvent, &dive);
  // After the dive the current band follows the last evaluated height, 20, and no longer the dive
  // target.
  EXPECT_EQ(CurId(), 1);
}

TEST_F(LodManagerTest, ActorKindActionsReachTheirCallbacks) {
  using Type = GameDefine::LodActorType;
  Lods()->InitScaleAction(2, Type::ArmScale, 0.5f, 1.5f);
  Lods()->InitReplaceAction(1, Type::Arm, "1");
  velk::LogCapture log;
  // Had this replaced the first registration, the scales checked below would be 9 instead of lying
  // between 0.5 and 1.5.
  Lods()->InitScaleAction(2, Type::ArmScale, 9, 9);  // the first registration stays
  EXPECT_TRUE(log.Contains("already register lodId:2", velk::LogLevel::Error));
  // Band 3 has no action for Arm, so nothing is registered and the key is 0.
  EXPECT_EQ(Lods()->RegisterActionActor(3, Type::Arm, nullptr), 0);

  std::vector<std::pair<LodChangeBehaviourEnum, ActionReslut>> scales;
  const int32_t key = Lods()->RegisterActionActor(
      2, Type::ArmScale,
      LodActionCallback::Closure(nullptr, [&](LodChangeBehaviourEnum kind, ActionReslut result) {
        scales.emplace_back(kind, result);
      }));
  // Valid keys can be negative, so callers must compare with 0 to detect a failed registration,
  // not test the sign.
  EXPECT_EQ(key, INT32_MIN);
  // Registering calls back at once with a neutral result, here scale 1 and kind NONE, since band 2
  // is not current yet.
  ASSERT_EQ(scales.size(), 1u);
  EXPECT_EQ(scales[0].first, LodChangeBehaviourEnum::NONE);
  EXPECT_EQ(scales[0].second.Scale, 1.0f);
  std::vector<std::string> replaced;
  Lods()->RegisterActionActor(
      1, Type::Arm,
      LodActionCallback::Closure(nullptr, [&](LodChangeBehaviourEnum, ActionReslut result) {
        replaced.push_back(result.ReplaceTargetName);
      }));

  Lods()->Evaluate(50);  // into band 1: the replace action names its band
  Lods()->Evaluate(50);  // into band 2: the scale follows the height, 20 of 30 up the band
  // The empty name came from the registration call, the "1" from entering band 1.
  EXPECT_EQ(replaced, std::vector<std::string>({"", "1"}));
  ASSERT_EQ(scales.size(), 2u);
  EXPECT_EQ(scales[1].first, LodChangeBehaviourEnum::SCALE);
  // (50 - 30) / (60 - 30) is 2/3 of the way up, and the range from 0.5 to 1.5 spans 1, so the
  // scale is 0.5 + 2/3.
  EXPECT_NEAR(scales[1].second.Scale, 0.5f + 2.0f / 3.0f, 1e-5f);
  Lods()->Evaluate(57);  // within the band: 27 of 30 up
  EXPECT_NEAR(scales.back().second.Scale, 1.4f, 1e-5f);
  Lods()->Evaluate(20);  // leaving downward: the bottom scale
  // 20 lies below the band's minimum of 30, so the scale ends at the bottom value instead of
  // running on below it.
  EXPECT_NEAR(scales.back().second.Scale, 0.5f, 1e-5f);
  Lods()->UnregisterActionActor(2, Type::ArmScale, key);
  const size_t calls = scales.size();
  // Returning to band 2 would have called the callback again if the key were still registered.
  Lods()->Evaluate(50);
  Lods()->Evaluate(50);
  EXPECT_EQ(scales.size(), calls);
}

TEST_F(LodManagerTest, ABandWithoutHeightScalesByItsBottomAndADiveBelowEveryBandIsQuiet) {
  // Bands [0, 10], [10, 10] and [10, 30]: the middle one has no height to scale across.
  MapLod lod;
  const float bounds[][2] = {{0, 10}, {10, 10}, {10, 30}};
  for (int i = 0; i < 3; ++i) {
    auto band = velk::MakeRef<LodData>();
    band->Min = bounds[i][0];
    band->Max = bounds[i][1];
    band->Id = i;
    lod.LodDatas.push_back(band);
  }
  lod.LodResChangeHeight = _lod.LodResChangeHeight;
  // Ends the manager that SetUp filled, so that the three bands below replace the four default
  // ones.
  Lods()->OnDestroy();
  Lods()->InitalLodActions(lod, nullptr);
  Lods()->InitScaleAction(1, GameDefine::LodActorType::ArmScale, 0.5f, 1.5f);
  std::vector<float> scales;
  Lods()->RegisterActionActor(
      1, GameDefine::LodActorType::ArmScale,
      LodActionCallback::Closure(nullptr, [&](LodChangeBehaviourEnum, ActionReslut result) {
        scales.push_back(result.Scale);
      }));
  Lods()->Evaluate(10);  // all three bands hold 10: entered one a frame
  Lods()->Evaluate(10);
  ASSERT_EQ(CurId(), 1);
  // One call came from registering and one from entering band 1; band 2 is still queued at this
  // point.
  ASSERT_EQ(scales.size(), 2u);
  EXPECT_EQ(scales.back(), 0.5f) << "the record's bottom, not a division by zero";

  _changes.clear();
  LodDiveMsg dive;
  dive.IsDive = true;
  dive.TargetPos = {0, -5, 0};
  EventManager::Instance()->PostMessage(EEventType::CamDiveEvent, &dive);
  EXPECT_TRUE(_changes.empty()) << "no band to announce below the lowest";
  EXPECT_EQ(CurId(), 2) << "the band still queued is taken, quietly, as the dive starts";
  dive.IsDive = false;
  dive.IsStop = true;
  EventManager::Instance()->PostMessage(EEventType::CamDiveEvent, &dive);
  EXPECT_TRUE(_changes.empty());
  EXPECT_EQ(CurId(), 2) << "the dive found no band and changed none";
}

TEST_F(LodManagerTest, MapDataWithoutBandsLeavesItIdle) {
  Lods()->OnDestroy();
  velk::LogCapture log;
  // Empty map data is reported as an error, yet later Evaluate calls must remain harmless and
  // leave no current band.
  Lods()->InitalLodActions(MapLod(), nullptr);
  EXPECT_TRUE(log.Contains("LodManager construct failed", velk::LogLevel::Error));
  Lods()->Evaluate(50);
  EXPECT_EQ(Lods()->GetCurLod(), nullptr);
}

TEST_F(LodManagerTest, ScriptsReachTheBandsTheirActionsAndTheirTables) {
  // One decoration kind (id 7) that scales in band 2.
  MapActor catalogue;
  auto kind = velk::MakeRef<MapActorInfo>();
  kind->Id = 7;
  auto scale = velk::MakeRef<LodChangeScale>();
  // Ties the scale to band 2, so the script finds this action in that band's list.
  scale->LodId = 2;
  scale->Min = 0.5f;
  scale->Max = 1.5f;
  kind->LCBehaviour = {scale};
  catalogue.MapActorInfos.push_back(kind);
  Lods()->OnDestroy();
  // Unlike SetUp, this passes a catalogue, from which the manager fills the per-kind tables the
  // script reads.
  Lods()->InitalLodActions(_lod, &catalogue);
  Lods()->Evaluate(50);
  Lods()->Evaluate(50);
  ASSERT_EQ(CurId(), 2);

  velk::Ref<velk::LuaRuntime> lua = velk::LuaRuntime::Create();
  // Each check is folded into ok, so the script returns one boolean: a failure does not say which
  // check broke, and once ok is false the right-hand sides are skipped.
  velk::LuaValueList results = lua->Execute(R"lua(
    local lods = Native.LodManager.Instance
    local ok = lods:GetCurLodID() == 2 and lods:GetCurLod().Id == 2
    lods.IsIgnoreUpdateMessage = true
    ok = ok and lods.IsIgnoreUpdateMessage == true
    lods.IsIgnoreUpdateMessage = false
    -- The tables, by their field names: band 2 lists the kind's scale action.
    local action = lods._lodChangeEvents[2][1]
    ok = ok and action.TargetMapActorId == 7 and action.LCBehaviours.LCBEnum == 1
    ok = ok and lods._idIdxDic[7] == 0 and lods:IsActorVisible(7)
    -- Band 3 has a free slot for every actor kind (ArmScale is 6) until one registers.
    ok = ok and lods._actorChangeEvent[3][6] == nil
    lods:InitScaleAction(3, 6, 0.5, 1.5)
    ok = ok and lods._actorChangeEvent[3][6] ~= nil
    local heard
    local key = lods:RegisterActionActor(3, 6, function(kind, result) heard = result.Scale end)
    ok = ok and key ~= 0 and heard == 1
    lods:UnregisterActionActor(3, 6, key)
    local record = Native.LodChangeFactory.CreateLodChange(2)
    return ok and record.LCBEnum == 2 and Native.LodChangeFactory.CreateLodChange(0).LCBEnum == 0
  )lua",
                                            "access");
  lua->Close();
  // Stops the test before results[0] is read from an empty list.
  ASSERT_FALSE(results.empty());
  EXPECT_TRUE(results[0].AsBool());
}
}  // namespace
