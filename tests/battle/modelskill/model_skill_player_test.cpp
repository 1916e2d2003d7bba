// Model skill timelines: frame counting of a play, loops, fallbacks to the idle, stopping, speed,
// the hero's idle rotation, and the timeline rules of single actions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../battle_fixture.h"
#include "battle/modelskill/base_skill_action_mgr.h"
#include "battle/modelskill/model_skill_player.h"
#include "battle/modelskill/role_skill.h"
#include "battle/modelskill/role_skill_config.h"
#include "battle/modelskill/skill_action_mgrs.h"
#include "core/defines/game_define.h"
#include "engine/anim/animation.h"
#include "engine/anim/model_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// Seconds per frame. The first frame of a play is held and the second counts both, so from frame 2
// on the elapsed time is the frame number × 0.05.
constexpr float kStep = 0.05f;

// An action that leaves a visible trace: when it starts, a 9041 event is raised with the model's
// name and `text`, which travels in `boneName`. Said() reads these back, so the tests can tell
// which skills started and in what order.
velk::Ref<skillActionData> Event(std::string text, float delay = 0.0f) {
  auto action = velk::MakeRef<skillActionData>();
  action->actionType = 4;
  action->boneName = std::move(text);
  action->beginDelayTime = delay;
  return action;
}

// An action that switches a node's visibility. `hideWhile` hides the node while the action runs
// and `showAfter` decides its state once it stops. A `last` of -1 sets no length of its own, so
// the action runs until the skill ends or is stopped.
velk::Ref<skillActionData> Visibility(std::string node, float delay, float last, bool hideWhile,
                                      bool showAfter) {
  auto action = velk::MakeRef<skillActionData>();
  action->actionType = 10;
  action->boneName = std::move(node);
  action->beginDelayTime = delay;
  action->lastTime = last;
  action->bindBone = hideWhile;
  action->bSaveChange = showAfter;
  return action;
}

// The name is what ties a skill to a type: a player looks it up through its `skillValueNames`.
velk::Ref<RoleSkillData> Skill(std::string name, float duration, bool loop,
                               std::vector<velk::Ref<skillActionData>> actions) {
  auto skill = velk::MakeRef<RoleSkillData>();
  skill->name = std::move(name);
  skill->duration = duration;
  skill->bLoop = loop;
  skill->skillActions = std::move(actions);
  return skill;
}

// The position in `names` is the skill type, with type 0 the idle. An empty string given here
// counts as a name without a skill and falls back to the idle, whereas types past the end of
// `names` keep their unset state and behave differently, so the tests spell out the empty entries
// they rely on.
velk::Ref<ModelSkillPlayer> Player(std::vector<velk::Ref<RoleSkillData>> skills,
                                   std::vector<std::string> names) {
  auto player = velk::MakeRef<ModelSkillPlayer>();
  player->config = velk::MakeRef<RoleSkillConfig>();
  player->config->actionDatas = std::move(skills);
  for (size_t i = 0; i < names.size(); ++i)
    player->skillValueNames[i] = names[i];
  return player;
}

// Gives each test a model whose manager plays hand-built timelines, with the clock moved only by
// Frames().
class ModelSkillPlayerTest : public battle_test::BattleWorld {
 protected:
  /// A model with `players`, and a child node "wing".
  template <class M = BaseSkillActionMgr>
  M* Model(std::vector<velk::Ref<ModelSkillPlayer>> players) {
    model = velk::SceneObject::Create("hero_model");
    velk::SceneObject::Create("wing", model->GetTransform());
    auto manager = velk::MakeRef<M>();
    // The players are set before the component is added, since waking the manager may already
    // start an idle. The object keeps the manager alive after the local reference is gone, so the
    // returned pointer is valid as long as the model is.
    manager->skillPlayers = std::move(players);
    model->AddComponent(manager);
    return manager.Get();
  }
  // The clock must move before the tick, or the frame would see no time pass. Resource loading is
  // not driven from here; tests that load something call Pump() as well.
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      _clock.Advance(kStep);
      velk::FrameLoop::Tick();
    }
  }
  /// The texts of the 9041 events so far.
  std::vector<std::string> Said() {
    std::vector<std::string> said;
    // `rfind` with position 0 matches only at the start of the text, and the prefix with its space
    // is 5 characters long: "9041 hero_model go" becomes "hero_model go".
    for (const std::string& event : Events())
      if (event.rfind("9041 ", 0) == 0) said.push_back(event.substr(5));
    return said;
  }
  // Reads the node's own flag, so deactivating the model itself would not change the answer.
  bool WingShown() const {
    return model->GetTransform()->Find("wing")->GetSceneObject()->GetActiveSelf();
  }
  // The callback holds a reference to the counter, which therefore has to outlive every frame in
  // which the play could still call back.
  BaseSkillActionMgr::Callback Count(int& counter) {
    return BaseSkillActionMgr::Callback::Closure(nullptr, [&counter] { ++counter; });
  }

  // The model made last; a second Model() call in the same test replaces the pointer but leaves
  // the earlier object in the scene.
  velk::SceneObject* model = nullptr;
};

TEST_F(ModelSkillPlayerTest, APlayStartsWithinTheCallPreparesOnTheSecondFrameAndFinishesOnce) {
  BaseSkillActionMgr* manager =
      Model({Player({Skill("attack", 0.3f, false, {Event("go")})}, {"", "attack"})});
  int finished = 0;
  int prepared = 0;
  std::vector<int> updateFrames;
  // Captured by reference in the update callback, so each entry records the frame it came from; an
  // update made within the play call itself would show up as 0.
  int frame = 0;
  manager->PlayModelSkill(1, Count(finished), Count(prepared), false,
                          BaseSkillActionMgr::UpdateCallback::Closure(
                              nullptr, [&](float) { updateFrames.push_back(frame); }));
  EXPECT_EQ(Said(), std::vector<std::string>{"hero_model go"}) << "started within the call";
  // Twelve frames are 0.6 s, twice the skill's length, which leaves room for a second finish or a
  // repeated event to show up.
  for (frame = 1; frame <= 12; ++frame) {
    Frames();
    if (frame == 1) EXPECT_EQ(prepared, 0);
    if (frame == 2) EXPECT_EQ(prepared, 1);
  }
  ASSERT_FALSE(updateFrames.empty());
  EXPECT_EQ(updateFrames.front(), 3);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Said().size(), 1u);
}

TEST_F(ModelSkillPlayerTest, ALoopingSkillCarriesTheOverrunIntoItsNextPassAndNeverFinishes) {
  auto player = Player({Skill("idle", 0.12f, true, {Event("tick")})}, {"idle"});
  BaseSkillActionMgr* manager = Model({player});
  int finished = 0;
  int prepared = 0;
  manager->PlayModelSkill(0, Count(finished), Count(prepared), false, nullptr);
  // Frame 1 holds, frame 2 counts both frames (0.1 s), frame 3 reaches 0.15: past the end.
  Frames(3);
  // 0.15 s minus the length of 0.12 s leaves 0.03 s, and the restart has raised the event a second
  // time. Dropping the overrun would make a loop drift with the frame rate.
  EXPECT_NEAR(player->ElapsedTime(), 0.03f, 1e-4f) << "restarted with the time past the end";
  EXPECT_EQ(Said().size(), 2u);
  // One more second holds about eight passes of 0.12 s, each raising the event again.
  Frames(20);
  EXPECT_EQ(prepared, 1) << "once per play, not per pass";
  EXPECT_EQ(finished, 0);
  EXPECT_GT(Said().size(), 5u);
}

// Type 2 exists only on the first player; the second has an empty name there and plays its type 0
// instead. The finish callback belongs to the whole call, so it waits for the longer of the two.
TEST_F(ModelSkillPlayerTest, APlayerWithoutTheSkillPlaysItsIdleAndTheCallFinishesAfterBoth) {
  auto strong = Player({Skill("cast", 0.5f, false, {Event("cast")})}, {"", "", "cast"});
  auto weak = Player({Skill("rest", 0.1f, false, {Event("rest")})}, {"rest", "", ""});
  BaseSkillActionMgr* manager = Model({strong, weak});
  int finished = 0;
  manager->PlayModelSkill(2, Count(finished), nullptr, false, nullptr);
  EXPECT_EQ(Said(), (std::vector<std::string>{"hero_model cast", "hero_model rest"}));
  // Five frames are 0.25 s, past the 0.1 s idle but short of the 0.5 s cast; ten more reach 0.75
  // s.
  Frames(5);
  EXPECT_EQ(finished, 0) << "the idle has finished, the cast has not";
  Frames(10);
  EXPECT_EQ(finished, 1);

  // A type outside the names calls back at once; type 0 without a skill calls nothing.
  int nameless = 0;
  manager->PlayModelSkill(25, Count(nameless), nullptr, false, nullptr);
  EXPECT_EQ(nameless, 1);
  auto empty = Player({}, {});
  BaseSkillActionMgr* bare = Model({empty});
  int idle = 0;
  // Both callbacks share one counter, so a single check covers finish and prepare.
  bare->PlayModelSkill(0, Count(idle), Count(idle), false, nullptr);
  Frames(5);
  EXPECT_EQ(idle, 0);
}

TEST_F(ModelSkillPlayerTest, ANewPlayersTypesHaveNoNameSoTheyCallBackAtOnceFinishFirst) {
  // Unlike an empty name set by content, which falls back to the idle (above).
  auto fresh = velk::MakeRef<ModelSkillPlayer>();
  fresh->config = velk::MakeRef<RoleSkillConfig>();
  fresh->config->actionDatas = {Skill("rest", 0.1f, false, {Event("rest")})};
  fresh->skillValueNames[0] = "rest";
  BaseSkillActionMgr* manager = Model({fresh});
  std::vector<std::string> calls;
  // `what` is kept as a bare pointer, which is fine for the string literals passed in since they
  // live as long as the program.
  auto record = [&calls](const char* what) {
    return BaseSkillActionMgr::Callback::Closure(nullptr,
                                                 [&calls, what] { calls.push_back(what); });
  };
  manager->PlayModelSkill(2, record("finish"), record("prepare"), false, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"finish", "prepare"})) << "within the call";
  EXPECT_TRUE(Said().empty()) << "the idle is not played";
  // Running on shows that the pair of immediate calls is not repeated by the frame loop.
  Frames(5);
  EXPECT_EQ(calls.size(), 2u);
  // A type that was never given a name reads as an empty string and counts as having no skill.
  EXPECT_EQ(fresh->GetSkillTypeValueName(19), "");
  EXPECT_FALSE(fresh->IsHaveSkill(19));
}

// A play requested while the model is inactive is dropped, not postponed: activating the model
// afterwards starts nothing, and neither callback ever comes.
TEST_F(ModelSkillPlayerTest, AnInactiveModelPlaysNothingAndCallsNothing) {
  BaseSkillActionMgr* manager =
      Model({Player({Skill("attack", 0.1f, false, {Event("go")})}, {"", "attack"})});
  model->SetActive(false);
  int called = 0;
  manager->PlayModelSkill(1, Count(called), Count(called), true, nullptr);
  model->SetActive(true);
  Frames(10);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(Said().empty());
}

// Stopping ends the actions but not the timeline. The stop comes at 0.15 s; at 0.3 s the play is
// still open, and the finish callback arrives only once the 0.5 s of the skill have passed.
// Callers waiting on it are thus released after a stop too.
TEST_F(ModelSkillPlayerTest, StoppingEndsTheActionsButThePlayStillFinishesAtItsEnd) {
  BaseSkillActionMgr* manager = Model({Player(
      {Skill("fold", 0.5f, false, {Visibility("wing", 0.0f, -1.0f, true, true)})}, {"", "fold"})});
  int finished = 0;
  manager->PlayModelSkill(1, Count(finished), nullptr, false, nullptr);
  EXPECT_FALSE(WingShown()) << "hidden while the action runs";
  Frames(3);
  manager->StopModelSkill();
  EXPECT_TRUE(WingShown()) << "shown after it";
  Frames(3);
  EXPECT_EQ(finished, 0);
  Frames(8);
  EXPECT_EQ(finished, 1);
}

TEST_F(ModelSkillPlayerTest, AnActionStartsAtItsDelayAndStopsAfterItsOwnLength) {
  BaseSkillActionMgr* manager =
      Model({Player({Skill("blink", 2.0f, false, {Visibility("wing", 0.5f, 0.3f, true, false)})},
                    {"", "blink"})});
  manager->PlayModelSkill(1, nullptr, nullptr, false, nullptr);
  std::vector<bool> shown;
  for (int frame = 0; frame < 20; ++frame) {
    Frames();
    shown.push_back(WingShown());
  }
  // Elapsed time by frame: 0 (held), 0.1, 0.15, ...: 0.5 on frame 10, 0.8 on frame 16.
  for (int frame = 0; frame < 20; ++frame) {
    const bool hidden = frame + 1 >= 10 && frame + 1 < 16;
    EXPECT_EQ(shown[size_t(frame)], !hidden && frame + 1 < 10) << "frame " << frame + 1;
  }
}

TEST_F(ModelSkillPlayerTest, ExitingBeforeTheStartLeavesTheNodeAsTheRecordAsks) {
  BaseSkillActionMgr* manager =
      Model({Player({Skill("late", 2.0f, false, {Visibility("wing", 1.0f, -1.0f, true, true)}),
                     Skill("other", 0.2f, false, {Event("other")})},
                    {"", "late", "other"})});
  // Hidden by hand, so that only the stop of the unstarted action can make it visible again.
  model->GetTransform()->Find("wing")->GetSceneObject()->SetActive(false);
  manager->PlayModelSkill(1, nullptr, nullptr, false, nullptr);
  // Two frames are 0.1 s, well before the action's delay of 1 s.
  Frames(2);
  // The next play exits the current skill: every action stops, also those not yet started.
  manager->PlayModelSkill(2, nullptr, nullptr, false, nullptr);
  EXPECT_TRUE(WingShown());
}

TEST_F(ModelSkillPlayerTest, RunSpeedScalesTheRemainingTimeFromTheNextFrame) {
  auto player = Player({Skill("walk", 10.0f, false, {Event("walk")})}, {"walk"});
  BaseSkillActionMgr* manager = Model({player});
  manager->PlayModelSkill(0, nullptr, nullptr, false, nullptr);
  Frames(3);
  const float before = player->ElapsedTime();
  manager->SetRunSpeed(2.0f);
  Frames(1);
  // At speed 2 a frame of 0.05 s counts as 0.1 s; the time already elapsed is not rescaled.
  EXPECT_NEAR(player->ElapsedTime() - before, 2 * kStep, 1e-4f);
  // Setting a speed that is already in force must leave the player at 2 and not multiply it to 4.
  manager->runSpeed = 2.0f;
  manager->SetRunSpeed(2.0f);
  EXPECT_FLOAT_EQ(player->runSpeed, 2.0f);
}

// The rotation is four plain idles, then one special, then plain ones again.
TEST_F(ModelSkillPlayerTest, TheHeroIdlePlaysItsSpecialIdleAfterFourPlainOnes) {
  auto player = Player({Skill("idle", 0.1f, false, {Event("idle")}),
                        Skill("special", 0.1f, false, {Event("special")})},
                       {"idle", "special"});
  auto* hero = Model<HeroModelSkillActionMgr>({player});
  hero->PlayIdle(nullptr);
  // 1.5 s is enough for at least seven plays of 0.1 s, even with the frames lost at each start.
  Frames(30);
  const std::vector<std::string> said = Said();
  ASSERT_GE(said.size(), 7u);
  const std::vector<std::string> first(said.begin(), said.begin() + 5);
  EXPECT_EQ(first,
            (std::vector<std::string>{"hero_model idle", "hero_model idle", "hero_model idle",
                                      "hero_model idle", "hero_model special"}));
  // Two plain idles after the special one show that the count began anew.
  EXPECT_TRUE(said[5] == "hero_model idle" && said[6] == "hero_model idle");
}

// Two kinds of unready resource are told apart. A skill whose resource never becomes ready does
// not start at all, so even its event stays silent. A resource whose load has failed counts as
// settled: it is logged, its action is skipped and the rest of the skill plays.
TEST_F(ModelSkillPlayerTest, SkillsWaitForTheirResourcesAndFailedOnesAreSkipped) {
  auto unnamed = velk::MakeRef<skillActionData>();
  unnamed->actionType = 6;  // a material swap that names no material never becomes ready
  auto missing = velk::MakeRef<skillActionData>();
  missing->actionType = 6;
  missing->actionResName = "no_such_material";
  auto player = Player({Skill("stuck", 0.1f, false, {unnamed, Event("stuck")}),
                        Skill("broken", 0.1f, false, {missing, Event("broken")})},
                       {"", "stuck", "broken"});
  BaseSkillActionMgr* manager = Model({player});
  int finished = 0;
  manager->PlayModelSkill(1, Count(finished), nullptr, false, nullptr);
  Frames(10);
  EXPECT_TRUE(Said().empty());
  EXPECT_FALSE(manager->CheckPreLoadResOk());

  // Must exist before the play, because the error is logged while the resource is being loaded.
  velk::LogCapture log;
  manager->PlayModelSkill(2, Count(finished), nullptr, false, nullptr);
  for (int i = 0; i < 10; ++i) {
    // Lets the load complete, here with a failure; without it the second skill would keep waiting
    // like the first.
    Pump();
    Frames();
  }
  // The folder is put in front of the record's resource name, and the text has to match to the
  // character, including the full-width colon.
  EXPECT_TRUE(
      log.Contains("资源加载失败： models/materials/no_such_material", velk::LogLevel::Error));
  EXPECT_EQ(Said(), std::vector<std::string>{"hero_model broken"});
  EXPECT_EQ(finished, 1) << "only the second play; the first was cancelled by it";
}

// For an effect, `bindBone` hangs the copy under the node named by `boneName`, and `bSaveChange`
// keeps it visible after the action. Both flags thus mean something else than in a visibility
// action.
TEST_F(ModelSkillPlayerTest, AnEffectShowsOnItsNodeAndIsHiddenAfterUnlessItIsKept) {
  AddPrefab("models/prefabs/fx_slash");
  auto effect = [](bool keep) {
    auto action = velk::MakeRef<skillActionData>();
    action->actionType = 2;
    action->actionResName = "fx_slash";
    action->bindBone = true;
    action->boneName = "wing";
    action->lastTime = 0.2f;
    action->bSaveChange = keep;
    return action;
  };
  auto player = Player(
      {Skill("slash", 0.5f, false, {effect(false)}), Skill("kept", 0.5f, false, {effect(true)})},
      {"", "slash", "kept"});
  BaseSkillActionMgr* manager = Model({player});
  int finished = 0;
  manager->PlayModelSkill(1, Count(finished), nullptr, false, nullptr);
  // The prefab has to be loaded before the skill can start and the copy can appear under the node.
  Pump();
  Frames(2);
  velk::Transform* wing = model->GetTransform()->Find("wing");
  ASSERT_EQ(wing->ChildCount(), 1);
  velk::SceneObject* copy = wing->GetChild(0)->GetSceneObject();
  EXPECT_TRUE(copy->GetActiveSelf());
  Frames(4);  // past 0.2 s
  // An expired effect is switched off and moved to the invisible layer but not destroyed, which is
  // why the node has two children after the second play.
  EXPECT_FALSE(copy->GetActiveSelf());
  EXPECT_EQ(copy->GetLayer(), GameDefine::INT_INVISIBLE_LAYER());

  manager->PlayModelSkill(2, Count(finished), nullptr, false, nullptr);
  Pump();
  Frames(20);
  EXPECT_EQ(finished, 1) << "the first play was cancelled by the second";
  ASSERT_EQ(wing->ChildCount(), 2);
  EXPECT_TRUE(wing->GetChild(1)->GetSceneObject()->GetActiveSelf()) << "kept after the skill";
  manager->DestoryAllRes(true);
  // Released copies are destroyed only at the end of the frame, so the children are still counted
  // until this flush.
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(wing->ChildCount(), 0) << "the copies go with the released resources";
}

TEST_F(ModelSkillPlayerTest, OnlyTheFirstThreeMotionSkillsPlay) {
  auto player =
      Player({Skill("a", 0.1f, false, {Event("a")}), Skill("d", 0.1f, false, {Event("d")})},
             {"", "a", "", "", "d"});
  auto* building = Model<MotionActorSkillActonMgr>({player});
  building->bAwakeIdle = false;
  int called = 0;
  // Index 4 has a valid skill but lies beyond the playable ones, so the request is ignored without
  // even a finish callback.
  building->PlaySkillIndex(4, Count(called), true);
  Frames(5);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(Said().empty());
  building->PlaySkillIndex(1, Count(called), false);
  Frames(5);
  EXPECT_EQ(called, 1);
  // The query is not bound by the play limit: it reports the skill at 4, and denies 2 because its
  // name is empty.
  EXPECT_TRUE(building->IsHaveSkill(4));
  EXPECT_FALSE(building->IsHaveSkill(2));
}

TEST_F(ModelSkillPlayerTest, AHomeModelStartsItsIdleOnEveryAwake) {
  auto* home =
      Model<HomePreAniActionMgr>({Player({Skill("idle", 1.0f, false, {Event("idle")})}, {"idle"})});
  // The scripts wake a home model to start its idle, also after the engine has woken it.
  const size_t atCreation = Said().size();
  home->Awake();
  EXPECT_EQ(Said().size(), atCreation + 1);
  // The flag is read at each wake, so clearing it later still keeps the next one from starting the
  // idle.
  home->bAwakeIdle = false;
  home->Awake();
  EXPECT_EQ(Said().size(), atCreation + 1);
}

TEST_F(ModelSkillPlayerTest, MaterialParametersAnimateTheSkinnedBodyOnly) {
  auto flash = velk::MakeRef<skillActionData>();
  flash->actionType = 7;
  flash->curveParamKey = "_Flash";
  // A flat curve at 1, so the expected value does not depend on the moment at which it is sampled.
  flash->cureParams = velk::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
  auto player = Player({Skill("flash", 1.0f, false, {flash})}, {"", "flash"});
  BaseSkillActionMgr* manager = Model({player});
  // The second argument is a typed null pointer that only tells the lambda which renderer to add;
  // it is never dereferenced.
  auto drawnBy = [&](const char* name, auto* renderer) {
    velk::SceneObject* node = velk::SceneObject::Create(name, model->GetTransform());
    auto material = velk::MakeRef<velk::Material>(nullptr);
    material->SetName(std::string(name) + "_mat");
    auto* added = node->AddComponent<std::remove_pointer_t<decltype(renderer)>>();
    added->SetSharedMaterial(material.Get());
    return added;
  };
  // Both renderers are added after the manager, so the action has to find them when the skill is
  // played, not when the manager is created.
  auto* body = drawnBy("body", static_cast<velk::SkinnedMeshRenderer*>(nullptr));
  auto* sword = drawnBy("sword", static_cast<velk::MeshRenderer*>(nullptr));
  velk::Material* swordMaterial = sword->GetSharedMaterial();
  manager->PlayModelSkill(1, nullptr, nullptr, false, nullptr);
  Frames(4);
  EXPECT_FLOAT_EQ(body->GetSharedMaterial()->GetFloat("_Flash"), 1.0f);
  EXPECT_EQ(sword->GetSharedMaterial(), swordMaterial) << "the prop keeps its material";
  EXPECT_FLOAT_EQ(swordMaterial->GetFloat("_Flash"), 0.0f);
}

}  // namespace

namespace {

// Reads a sample model from a path relative to the working directory. A failure is reported with
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; the
// caller has to check the result itself.
velk::Ref<velk::ModelAsset> ReadModel(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  std::string error;
  auto model = velk::ModelAsset::FromBytes(
      path, std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()), error);
  EXPECT_TRUE(model) << error;
  return model;
}

TEST_F(ModelSkillPlayerTest, AClipActionPlaysItsClipOnThePlayerFromItsStart) {
  auto hero = ReadModel("../../sample/bundles/models/hero/hero.gltf");
  auto attack = ReadModel("../../sample/bundles/models/anim/hero_attack/hero_attack.gltf");
  ASSERT_TRUE(hero && attack);
  // The record names only "hero_attack"; the folder is added in the lookup, so the asset is
  // registered under the full path. The factory captures a reference that keeps the asset alive
  // after the test's own variable is gone.
  velk::BuiltinResources::Register("models/anim/hero_attack",
                                   [attack]() -> velk::Ref<velk::Asset> { return attack; });
  auto clip = velk::MakeRef<skillActionData>();
  clip->actionType = 1;
  clip->actionResName = "hero_attack";
  clip->beginDelayTime = 0.1f;
  auto player = Player({Skill("attack", 1.0f, false, {clip})}, {"", "attack"});
  BaseSkillActionMgr* manager = Model({player});
  velk::SceneObject* instance = hero->Instantiate(model->GetTransform());
  auto* animation = instance->GetComponent<velk::Animation>();
  ASSERT_NE(animation, nullptr);
  // The player needs the instance's animation before the play, as the clip is driven through it.
  player->animation = velk::Weak<velk::Animation>(animation);
  manager->PlayModelSkill(1, nullptr, nullptr, false, nullptr);
  Pump();
  Frames(4);
  EXPECT_TRUE(animation->IsPlaying("hero_attack"));
  // Brings the total to 34 frames, or 1.7 s, beyond the skill's length of 1 s.
  Frames(30);
  EXPECT_FALSE(animation->IsPlaying("hero_attack")) << "stopped at the skill's end";
}

}  // namespace
