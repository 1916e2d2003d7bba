/*
 * Drives baked models through their player or role controller and reads back what reaches the
 * renderer: the clip, speed, highlight, alpha and joint matrix in its property block, and the
 * material it shows. A controller call passes to the player on the first child, which writes the
 * block; fades and death also need the clock and the tweens stepped with `Seconds`, while the idle
 * cycle moves only on the time handed to `Tick`. `BakedPlayerTest` and `BakeRoleControllerTest`
 * are two names for one fixture. The shadow tests add a quality source held in static state, which
 * has to be set before a model is built and cleared afterwards.
 */
#include <gtest/gtest.h>

#include "bake_fixture.h"
#include "engine/base/object.h"
#include "engine/gfx/property_sheet.h"

namespace bake_test {
namespace {

// Reads the values held by this one renderer, not those of its material, so models that share a
// material can still be told apart. Tests that care whether a value was written at all ask `Has`
// instead.
float BlockFloat(velk::MeshRenderer* renderer, const char* name) {
  return renderer->PropertyValues().GetFloat(velk::PropertyToID(name));
}

velk::Vector4 BlockVector(velk::MeshRenderer* renderer, const char* name) {
  return renderer->PropertyValues().GetVector(velk::PropertyToID(name));
}

using BakedPlayerTest = BakeTest;

// Steps of a case run on one model and build on each other, so their order matters. In the third
// case Attack on the whole model fills both lanes, then Run takes the upper one. Run on the whole
// model still starts, because the lower lane shows Attack; after that both lanes hold Run, so
// `Layer2` and `Layer0` are refused alike.
TEST_F(BakedPlayerTest, LaneCheckRefusesOnlyWhatAlreadyShows) {
  struct Step {
    AnimType type;
    AnimLayer layer;
    bool started;
  };
  struct Case {
    const char* name;
    bool split;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"same type twice on the whole model",
       false,
       {{AnimType::Run, AnimLayer::Layer0, true}, {AnimType::Run, AnimLayer::Layer0, false}}},
      {"a new type plays",
       false,
       {{AnimType::Run, AnimLayer::Layer0, true}, {AnimType::Attack, AnimLayer::Layer0, true}}},
      {"whole model after one lane needs both lanes to match",
       true,
       {{AnimType::Attack, AnimLayer::Layer0, true},
        {AnimType::Run, AnimLayer::Layer1, true},
        {AnimType::Run, AnimLayer::Layer0, true},
        {AnimType::Run, AnimLayer::Layer2, false},
        {AnimType::Run, AnimLayer::Layer0, false}}},
      {"lanes are checked apart",
       true,
       {{AnimType::Run, AnimLayer::Layer1, true},
        {AnimType::Run, AnimLayer::Layer2, true},
        {AnimType::Run, AnimLayer::Layer1, false}}},
      {"a clip beyond the list and an empty clip are refused",
       false,
       {{AnimType::Jump, AnimLayer::Layer0, false}, {AnimType::Hit, AnimLayer::Layer0, false}}},
  };
  for (const Case& c : cases) {
    // A new model per case keeps the lanes of one case out of the next. The list stops at Win, so
    // Jump has no entry, while Hit has an entry with 0 frames; `Play` has to return false for
    // both.
    Model model = MakeModel(SharedMaterial(c.name, c.split), Clips(AnimType::Win, {AnimType::Hit}));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      EXPECT_EQ(model.player->Play(step.type, 0, 1.0f, step.layer), step.started)
          << c.name << ", step " << i;
    }
  }
}

TEST_F(BakedPlayerTest, PlayWritesTheClipAndSpeedChangesWriteTheBareMultiplier) {
  Model model = MakeModel(SharedMaterial("plain"), Clips(AnimType::Attack));
  // Moves the clock off its start so that a begin time taken from the game time differs from a
  // plain zero. The time is then read back, not assumed to be 1.0, since `Seconds` adds whole
  // steps until it reaches its target.
  Seconds(1.0f);
  const float now = velk::Time::GameTime();
  ASSERT_TRUE(model.player->Play(AnimType::Attack, 6, 2.0f, AnimLayer::Layer0));
  // Starting at frame 6 is written as having begun earlier: at 30 frames a second that is 6 / 30 =
  // 0.2 s before now. Attack is clip 2, so its frames start at 200 and count 30.
  EXPECT_FLOAT_EQ(BlockFloat(model.renderer, "_BeginTime"), now - 6.0f / 30.0f);
  EXPECT_EQ(BlockFloat(model.renderer, "_StartFrame"), 200.0f);
  EXPECT_EQ(BlockFloat(model.renderer, "_FrameCount"), 30.0f);
  EXPECT_FLOAT_EQ(BlockFloat(model.renderer, "_Speed"), 2.0f);
  EXPECT_FLOAT_EQ(model.player->SetCurAnimParam(AnimType::Attack, 6, 0.5f).CrossEndTime,
                  now + 0.5f);
  // The play time is the clip's own length, 30 frames / 30 = 1 s. The multiplier of 2 given to
  // `Play` does not halve it.
  EXPECT_FLOAT_EQ(model.player->GetPlayTime(AnimType::Attack), 1.0f);

  // On a model that is not split, a speed for one lane still lands in the single `_Speed` float,
  // and it replaces the value outright: 3.0, not 3.0 times the 2.0 already playing.
  model.player->SetSpeed(3.0f, AnimLayer::Layer1);
  EXPECT_FLOAT_EQ(BlockFloat(model.renderer, "_Speed"), 3.0f);
  // The next play multiplies the clip's own speed again; the alpha written before is dropped.
  model.player->SetAlpha(0.3f);
  // `CrossPlay` starts although Attack already shows, where a plain `Play` of the same type would
  // be refused. The speed it writes is the 2.0 of the first play again, so the 3.0 set in between
  // does not carry over.
  ASSERT_TRUE(model.player->CrossPlay(AnimType::Attack, 0, 0.5f));
  EXPECT_FLOAT_EQ(BlockFloat(model.renderer, "_Speed"), 2.0f);
  EXPECT_FALSE(model.renderer->PropertyValues().Has(velk::PropertyToID("_AlphaScale")));
}

// A play drops the alpha from the block but must not drop the highlight, so the player has to
// remember the highlight and write it with the new clip. Switching it off has to write the plain
// values back, or the next play would still show the lit colour.
TEST_F(BakedPlayerTest, HighlightSurvivesPlaysAndOffBringsBackTheLookBeforeIt) {
  Model model = MakeModel(SharedMaterial("plain"), Clips(AnimType::Attack));
  struct Look {
    float fresnel;
    velk::Vector4 colour;
    float power;
  };
  const Look plain{0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f};
  const Look lit{1.0f, {2.0f, 0.2f, 0.0f, 1.0f}, 4.0f};
  const auto expect = [&](const Look& look, const char* when) {
    EXPECT_EQ(BlockFloat(model.renderer, "_Fresnel"), look.fresnel) << when;
    EXPECT_EQ(BlockVector(model.renderer, "_FresnelColor"), look.colour) << when;
    EXPECT_EQ(BlockFloat(model.renderer, "_FresnelPower"), look.power) << when;
  };
  ASSERT_TRUE(model.player->Play(AnimType::Idle, 0, 1.0f, AnimLayer::Layer0));
  expect(plain, "a play before any highlight");
  model.player->SetSelectEffect(true);
  expect(lit, "highlighted");
  ASSERT_TRUE(model.player->Play(AnimType::Run, 0, 1.0f, AnimLayer::Layer0));
  expect(lit, "a play while highlighted");
  model.player->SetSelectEffect(false);
  expect(plain, "highlight off");
  ASSERT_TRUE(model.player->Play(AnimType::Attack, 0, 1.0f, AnimLayer::Layer0));
  expect(plain, "a play after the highlight");
}

// A play records its lane in the clip's `layer`, so it changes the clip list itself. Lists with
// equal content are shared between bodies, even though `MakeModel` gave each body its own vector;
// a body that changes its list must therefore move to another one first, or it would alter the
// clips of the bodies it shares with.
TEST_F(BakedPlayerTest, BodiesThatPlayTheirLanesAlikeShareTheirClipsAndWriteNoneOfAnothers) {
  velk::Material* material = SharedMaterial("lanes", true);
  Model first = MakeModel(material, Clips(AnimType::Attack));
  Model second = MakeModel(material, Clips(AnimType::Attack));
  Model third = MakeModel(material, Clips(AnimType::Attack));
  const auto layerOf = [](const Model& model, AnimType type) {
    return model.player->AnimFrameInfo[static_cast<size_t>(type)].layer;
  };
  for (const Model* model : {&first, &second})
    ASSERT_TRUE(model->player->Play(AnimType::Attack, 0, 1.0f, AnimLayer::Layer2));
  ASSERT_TRUE(third.player->Play(AnimType::Run, 0, 1.0f, AnimLayer::Layer2));
  EXPECT_TRUE(first.player->AnimFrameInfo.SharesWith(second.player->AnimFrameInfo));
  // The third body also used `Layer2`, but for Run and not for Attack, so its list differs in two
  // clips and cannot be the shared one.
  EXPECT_FALSE(first.player->AnimFrameInfo.SharesWith(third.player->AnimFrameInfo));
  EXPECT_EQ(layerOf(second, AnimType::Attack), AnimLayer::Layer2);
  EXPECT_EQ(layerOf(third, AnimType::Attack), AnimLayer::Layer0);
  EXPECT_EQ(layerOf(third, AnimType::Run), AnimLayer::Layer2);

  // This is the write that could leak: the first body shares its list with the second. Its Run
  // moves to `Layer1`, while the second keeps the untouched `Layer0` and the third the `Layer2` it
  // set itself.
  ASSERT_TRUE(first.player->Play(AnimType::Run, 0, 1.0f, AnimLayer::Layer1));
  EXPECT_EQ(layerOf(first, AnimType::Run), AnimLayer::Layer1);
  EXPECT_EQ(layerOf(second, AnimType::Run), AnimLayer::Layer0) << "a shared list was written";
  EXPECT_EQ(layerOf(third, AnimType::Run), AnimLayer::Layer2) << "a shared list was written";
}

// The vector packs both lanes: x and y are the start frames of the upper and lower lane, z and w
// their frame counts. Run on the whole model fills both with 100 and 20; Attack on `Layer2` then
// replaces only y and w, which gives (100, 200, 20, 30).
TEST_F(BakedPlayerTest, SplitModelWritesEachLaneAndTheJointMatrix) {
  Model model = MakeModel(SharedMaterial("split", true), Clips(AnimType::Attack));
  ASSERT_TRUE(model.player->IsSplit());
  ASSERT_TRUE(model.player->Play(AnimType::Run, 0, 1.0f, AnimLayer::Layer0));
  ASSERT_TRUE(model.player->Play(AnimType::Attack, 0, 1.0f, AnimLayer::Layer2));
  const velk::Vector4 frames = BlockVector(model.renderer, "_UpdownBeginParam1");
  EXPECT_EQ(frames.x, 100.0f) << "the upper lane keeps Run";
  EXPECT_EQ(frames.y, 200.0f);
  EXPECT_EQ(frames.z, 20.0f);
  EXPECT_EQ(frames.w, 30.0f);
  model.controller->SetChildForward(90.0f);
  const velk::Matrix4x4 joint =
      model.renderer->PropertyValues().GetMatrix(velk::PropertyToID("_JointMatrix"));
  EXPECT_FALSE(joint.IsIdentity());
}

// A split model keeps each lane's speed: a speed change writes them all as one vector (the whole
// model's in x), a play writes its own lane's clip speed times the multiplier, and the other
// lane's speed, changed or played, stays in the lanes' vector.
TEST_F(BakedPlayerTest, ASplitModelsLanesKeepTheirSpeedsAcrossSpeedChangesAndPlays) {
  Model model = MakeModel(SharedMaterial("split speeds", true), Clips(AnimType::Attack));
  Seconds(1.0f);
  const float first = velk::Time::GameTime();
  ASSERT_TRUE(model.player->Play(AnimType::Run, 0, 2.0f, AnimLayer::Layer0));
  model.player->SetSpeed(3.0f, AnimLayer::Layer1);
  model.player->SetSpeed(5.0f, AnimLayer::Layer0);
  // The components are whole model, upper lane, lower lane and an unused 0. The play gave both
  // lanes 2, then the upper was set to 3; the 5 for the whole model goes to x alone and overrides
  // neither lane.
  EXPECT_EQ(BlockVector(model.renderer, "_Speed"), velk::Vector4(5.0f, 3.0f, 2.0f, 0.0f));
  Seconds(1.0f);
  const float second = velk::Time::GameTime();
  ASSERT_TRUE(model.player->Play(AnimType::Attack, 3, 4.0f, AnimLayer::Layer2));
  // Holds the begin times of the upper and lower lane in x and y, and their speeds in z and w. The
  // lower lane starts at frame 3, so its begin time lies 3 / 30 = 0.1 s back, while the upper lane
  // keeps the time of the first play.
  const velk::Vector4 times = BlockVector(model.renderer, "_UpdownBeginParam2");
  EXPECT_FLOAT_EQ(times.x, first) << "the upper lane keeps its play";
  EXPECT_FLOAT_EQ(times.y, second - 3.0f / 30.0f);
  EXPECT_EQ(times.z, 3.0f) << "and its changed speed";
  EXPECT_EQ(times.w, 4.0f);
  EXPECT_EQ(BlockVector(model.renderer, "_UpdownBeginParam1"),
            velk::Vector4(100.0f, 200.0f, 20.0f, 30.0f));
  // A speed change writes the vector as a whole, so the player has to keep all three speeds
  // itself. The 5 and the 3 set before the lower lane's play must come back beside the new 6.
  model.player->SetSpeed(6.0f, AnimLayer::Layer2);
  EXPECT_EQ(BlockVector(model.renderer, "_Speed"), velk::Vector4(5.0f, 3.0f, 6.0f, 0.0f));
}

TEST_F(BakedPlayerTest, ATurnReachesAFreshBodysBlockAndEachNewAngleReplacesTheLast) {
  Model model = MakeModel(SharedMaterial("split turn", true), Clips(AnimType::Attack));
  const int joint = velk::PropertyToID("_JointMatrix");
  auto held = [&] { return model.renderer->PropertyValues().GetMatrix(joint); };
  // A fresh body holds no joint yet, though the player's own matrix starts as the identity.
  model.controller->SetChildForward(0.0f);
  // The first angle is 0, whose matrix equals the one the player starts with. A check that skips
  // unchanged matrices must still let this first write through, or the block would hold no joint
  // at all.
  ASSERT_TRUE(model.renderer->PropertyValues().Has(joint));
  EXPECT_TRUE(held().IsIdentity());
  model.controller->SetChildForward(90.0f);
  const velk::Matrix4x4 turned = held();
  EXPECT_FALSE(turned.IsIdentity());
  model.controller->SetChildForward(90.0f);
  EXPECT_EQ(held(), turned);
  ASSERT_TRUE(model.player->Play(AnimType::Run, 0, 1.0f, AnimLayer::Layer1));
  EXPECT_EQ(held(), turned) << "a play keeps the turn";
  model.controller->SetChildForward(0.0f);
  EXPECT_TRUE(held().IsIdentity());
}

// The copies are kept by material name, and the count is the number of living players that have
// faded at least once, not of those fading now. That is why `ResetAlpha` puts the opaque material
// back yet leaves the count at 2, and why a second `RepareAlpha` does not raise it.
TEST_F(BakedPlayerTest, ModelsOfOneMaterialShareOneCountedTransparentCopy) {
  velk::Material* shared = SharedMaterial("troop_mat");
  Model a = MakeModel(shared, Clips(AnimType::Death));
  Model b = MakeModel(shared, Clips(AnimType::Death));
  Model never = MakeModel(shared, Clips(AnimType::Death));
  a.player->RepareAlpha();
  b.player->RepareAlpha();
  // A reference to the live table, so the checks further down see each change without fetching it
  // again.
  const auto& copies = SpriteBakerAnimController::TransparentMaterials();
  ASSERT_EQ(copies.count("troop_mat"), 1u);
  velk::Material* copy = copies.at("troop_mat").Mat.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(a.renderer->GetSharedMaterial(), copy);
  EXPECT_EQ(b.renderer->GetSharedMaterial(), copy);
  EXPECT_EQ(copy->GetRenderQueue(), 3000);
  EXPECT_EQ(copy->GetInt("_SrcBlend"), 5);
  EXPECT_EQ(copy->GetInt("_DstBlend"), 10);
  EXPECT_EQ(copies.at("troop_mat").RefCount(), 2);

  a.player->ResetAlpha();
  EXPECT_EQ(a.renderer->GetSharedMaterial(), shared);
  a.player->RepareAlpha();
  EXPECT_EQ(a.renderer->GetSharedMaterial(), copy) << "a second fade shows the same copy";
  EXPECT_EQ(copies.at("troop_mat").RefCount(), 2) << "a second fade counts the player again";
  a.player->ResetAlpha();
  never.controller->GetSceneObject()->Destroy();
  EXPECT_EQ(copies.at("troop_mat").RefCount(), 2) << "a player that never faded gives nothing";
  // The count is given back as soon as the body is destroyed, with no frame in between, and it is
  // given back although this player already shows its opaque material. The second body goes while
  // still showing the copy; the last release removes the entry and destroys the copy.
  a.controller->GetSceneObject()->Destroy();
  EXPECT_EQ(copies.at("troop_mat").RefCount(), 1);
  EXPECT_TRUE(copy->IsAlive());
  b.controller->GetSceneObject()->Destroy();
  EXPECT_EQ(copies.count("troop_mat"), 0u);
  EXPECT_FALSE(copy->IsAlive());
}

TEST_F(BakedPlayerTest, AnEntryWhoseCopyWasDestroyedElsewhereIsNotReused) {
  velk::Material* shared = SharedMaterial("stale_mat");
  Model first = MakeModel(shared, Clips(AnimType::Death));
  Model late = MakeModel(shared, Clips(AnimType::Death));
  first.player->RepareAlpha();
  const auto& copies = SpriteBakerAnimController::TransparentMaterials();
  velk::Material* stale = copies.at("stale_mat").Mat.Get();
  ASSERT_NE(stale, nullptr);
  // Leaves the entry in the table with its count of 1 but a dead material. The first player still
  // owes that entry one release.
  stale->Destroy();

  // The late player finds a dead copy and makes one for itself, without touching the entry. Were
  // it counted there, destroying it would have to lower the count too; as it is not, the entry
  // stays at 1 until the first player goes.
  late.player->RepareAlpha();
  velk::Material* own = late.player->TransparentMaterial();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->IsAlive());
  EXPECT_EQ(late.renderer->GetSharedMaterial(), own);
  EXPECT_EQ(own->GetRenderQueue(), 3000);
  EXPECT_EQ(copies.at("stale_mat").RefCount(), 1) << "the player's own copy is counted nowhere";
  late.controller->GetSceneObject()->Destroy();
  EXPECT_EQ(copies.at("stale_mat").RefCount(), 1);
  first.controller->GetSceneObject()->Destroy();
  EXPECT_EQ(copies.count("stale_mat"), 0u);
}

// A new entry has no material and a count of 0. One release too many takes the count to -1 without
// clamping, and the destroy step has to cope with the empty `Mat`.
TEST_F(BakedPlayerTest, MatRefDataBelowZeroStillDestroysQuietly) {
  SpriteBakerAnimController::MatRefData entry;
  entry.ReduceRef();
  EXPECT_EQ(entry.RefCount(), -1);
  EXPECT_EQ(entry.Mat.Get(), nullptr);
}

using BakeRoleControllerTest = BakeTest;

// The child has neither renderer nor player, so `Init` succeeds with nothing to drive. Requests
// are then dropped without being recorded: after a Run and a Death the current type is still None.
// The role id is kept all the same.
TEST_F(BakeRoleControllerTest, ModelWithoutPlayerIgnoresPlaysButStillAnswers) {
  velk::SceneObject* root = velk::SceneObject::Create("Bare");
  velk::SceneObject::Create("Child")->GetTransform()->SetParent(root->GetTransform());
  auto* controller = root->AddComponent<BakeRoleController>();
  EXPECT_TRUE(controller->Init(3, 0));
  controller->PlayAnimation(AnimType::Run, false, true, true);
  controller->Death(nullptr);
  controller->SetAlpha(0.5f);
  EXPECT_EQ(controller->GetCurrAnimType(), AnimType::None);
  EXPECT_FALSE(controller->IsAnimAvailable(AnimType::Idle));
  EXPECT_EQ(controller->GetPlayTime(AnimType::Idle), 0.0f);
  EXPECT_EQ(controller->GetRoleId(), 3);
}

TEST_F(BakeRoleControllerTest, DeathStateBlocksRequestsAndSecondDeathOnlyCallsBack) {
  velk::Material* opaque = SharedMaterial("death");
  Model model = MakeModel(opaque, Clips(AnimType::Death));
  int calls = 0;
  // This callback waits for the end of the clip and its fade. The second `Death` below neither
  // replaces it nor starts the clip again, so `calls` ends at 2: one at once, one at the end.
  model.controller->Death(BakeRoleController::Callback::Closure(nullptr, [&] { ++calls; }));
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Death);
  model.controller->PlayAnimation(AnimType::Run, false, false, true);
  model.controller->IdleA();
  model.controller->Walk(true);
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Death);
  model.controller->Death(BakeRoleController::Callback::Closure(nullptr, [&] { ++calls; }));
  EXPECT_EQ(calls, 1) << "the second death calls back at once";
  // The death clip lasts 40 frames: the fade runs in its last half second.
  Seconds(1.0f);
  EXPECT_EQ(calls, 1);
  // The clip lasts 40 / 30 = 1.33 s and its fade begins at about 0.83 s. After 1.0 s the fade is
  // therefore running with its callback still due, and 0.4 s more carries it past the end.
  Seconds(0.4f);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(model.renderer->GetSharedMaterial(), opaque) << "back to the opaque look";
  EXPECT_FALSE(model.controller->IsFading());
  // A direct play leaves the death state.
  model.controller->PlayAnim(AnimType::Idle, 0, AnimLayer::Layer0, true);
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Idle);
}

// The clip is shorter than the half-second fade, so there is no time left to wait before fading:
// 0.4 - 0.5 is below zero and the fade starts with the clip. It is under way after 0.25 s and over
// by 0.55 s.
TEST_F(BakeRoleControllerTest, ShortDeathClipFadesAtOnce) {
  std::vector<AnimationFrameInfo> clips = Clips(AnimType::Death);
  clips[static_cast<int>(AnimType::Death)].FrameCount = 12;  // 0.4 s
  Model model = MakeModel(SharedMaterial("short"), clips);
  bool done = false;
  model.controller->Death(BakeRoleController::Callback::Closure(nullptr, [&] { done = true; }));
  Seconds(0.25f);
  EXPECT_LT(BlockFloat(model.renderer, "_AlphaScale"), 1.0f) << "the fade has begun";
  Seconds(0.3f);
  EXPECT_TRUE(done);
}

TEST_F(BakeRoleControllerTest, RecoveryDuringFadeStopsItAndRunsTheUnloadOnce) {
  velk::Material* opaque = SharedMaterial("recover");
  Model model = MakeModel(opaque, Clips(AnimType::Run));
  model.controller->PlayAnim(AnimType::Run, 0, AnimLayer::Layer0, true);
  int finished = 0;
  int unloaded = 0;
  // The arguments are the alpha to start from, the alpha to reach, the seconds it takes, then the
  // callback for a finished fade and the one for the unload.
  model.controller->ToSetToTransparent(
      1.0f, 0.0f, 1.0f, BakeRoleController::Callback::Closure(nullptr, [&] { ++finished; }),
      BakeRoleController::Callback::Closure(nullptr, [&] { ++unloaded; }));
  Seconds(0.5f);
  EXPECT_NE(model.renderer->GetSharedMaterial(), opaque);
  model.controller->AutoRecovery();
  model.controller->AutoRecovery();
  // Runs past the moment at which the fade would have ended. A tween that outlived the recovery
  // would call `finished` or change the material within this time.
  Seconds(1.0f);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(unloaded, 1);
  EXPECT_EQ(model.renderer->GetSharedMaterial(), opaque);
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::None);
  EXPECT_EQ(BlockFloat(model.renderer, "_StartFrame"), 0.0f) << "Idle shown from its start";
}

TEST_F(BakeRoleControllerTest, IdleCycleTurnsToIdleAAfterFourIdleTurns) {
  Model model = MakeModel(SharedMaterial("idle"), Clips(AnimType::IdleA));
  model.controller->SetPlayTimeIdle(true);
  model.controller->PlayAnimation(AnimType::Idle, false, false, true);
  ASSERT_FLOAT_EQ(model.controller->IdleTimerLimit(), model.player->GetPlayTime(AnimType::Idle));
  std::vector<AnimType> shown;
  for (int turn = 0; turn < 5; ++turn) {
    model.controller->Tick(model.controller->IdleTimerLimit());
    shown.push_back(model.controller->GetCurrAnimType());
  }
  const std::vector<AnimType> expected = {AnimType::Idle, AnimType::Idle, AnimType::Idle,
                                          AnimType::Idle, AnimType::IdleA};
  EXPECT_EQ(shown, expected);
  EXPECT_FLOAT_EQ(model.controller->IdleTimerLimit(), model.player->GetPlayTime(AnimType::IdleA));
}

// The controller writes straight into the lender's memory while a loan lasts, so that memory has
// to outlive the loan. A loan ends by a return, by another lender taking over, or by the
// controller's destruction; `bound` tells the lender which memory still counts.
TEST_F(BakeRoleControllerTest, TheTickStateMovesToEachLenderAndBackAndAGoneControllerLetsGo) {
  Model model = MakeModel(SharedMaterial("lent"), Clips(AnimType::IdleA));
  BakeRoleController* controller = model.controller;
  controller->PlayAnimation(AnimType::IdleA, false, false, true);
  BakeRoleTickState first;
  BakeRoleTickState second;
  controller->LendTickState(&first);
  EXPECT_TRUE(first.bound);
  EXPECT_EQ(first.currPlayType, AnimType::IdleA);
  // The lender's memory is the state now: a play writes it, and a second lender takes it over.
  controller->PlayAnimation(AnimType::Idle, false, false, true);
  EXPECT_EQ(first.currPlayType, AnimType::Idle);
  controller->LendTickState(&second);
  EXPECT_FALSE(first.bound);
  EXPECT_TRUE(second.bound);
  controller->ReturnTickState(&first);  // not the lender now: nothing happens
  EXPECT_TRUE(second.bound);
  controller->ReturnTickState(&second);
  EXPECT_FALSE(second.bound);
  second.currPlayType = AnimType::Win;
  EXPECT_EQ(controller->GetCurrAnimType(), AnimType::Idle) << "the state came back as it was";
  // Lent again and then destroyed with its model: the lender reads as holding no controller.
  controller->LendTickState(&first);
  controller->GetSceneObject()->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_FALSE(first.bound);
}

// IdleA has 0 frames here, so the turn that should show it cannot start it. Eight turns run well
// past the fifth, where the switch is due, to show that the cycle goes on and does not stop at the
// failed one.
TEST_F(BakeRoleControllerTest, IdleCycleWithoutIdleAFallsBackAndKeepsFiring) {
  Model model = MakeModel(SharedMaterial("noidlea"), Clips(AnimType::IdleA, {AnimType::IdleA}));
  model.controller->SetPlayTimeIdle(true);
  model.controller->PlayAnimation(AnimType::Idle, false, false, true);
  const float period = model.controller->IdleTimerLimit();
  const float begin = BlockFloat(model.renderer, "_BeginTime");
  for (int turn = 0; turn < 8; ++turn) {
    // The clock has to move along with `Tick` here: a restarted Idle would then write a later
    // `_BeginTime`, and the exact comparison after the loop would catch it.
    Seconds(period);
    model.controller->Tick(period);
    EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Idle) << turn;
  }
  EXPECT_EQ(BlockFloat(model.renderer, "_BeginTime"), begin) << "Idle was never restarted";
  EXPECT_FLOAT_EQ(model.controller->IdleTimerLimit(), period);
}

// With the parts enabled, the movement play fills only lane 0 and leaves lane 1 at None.
// `ChildToAttack` plays on lane 1 without disturbing Run, and reports false when that lane already
// shows the attack.
TEST_F(BakeRoleControllerTest, SplitModelRoutesPlaysToTheLanes) {
  Model model = MakeModel(SharedMaterial("lanes", true), Clips(AnimType::Attack));
  model.controller->SetUpAndDownPart(true);
  model.controller->PlayAnimation(AnimType::Run, true, false, true);
  EXPECT_EQ(model.player->CurrentSelect(0), AnimType::Run);
  EXPECT_EQ(model.player->CurrentSelect(1), AnimType::None);
  EXPECT_TRUE(model.controller->ChildToAttack(AnimType::Attack));
  EXPECT_FALSE(model.controller->ChildToAttack(AnimType::Attack));
  EXPECT_EQ(model.player->CurrentSelect(1), AnimType::Attack);
  EXPECT_EQ(model.controller->IdleTimerLimit(), -1.0f) << "no idle timer on an attack";
}

}  // namespace
}  // namespace bake_test

namespace bake_test {
namespace {

// Plain global state, because the quality source is a function pointer and cannot capture the
// fixture. It keeps its value from test to test, so `SetUp` resets it.
BakeShadowQuality gQuality;
BakeShadowQuality TestQuality() { return gQuality; }

class BakedShadowTest : public BakeTest {
 protected:
  void SetUp() override {
    BakeTest::SetUp();
    gQuality = {};
    SpriteBakerAnimController::SetShadowQualitySource(&TestQuality);
  }
  void TearDown() override {
    // The source is static in the player class and would otherwise stay in force for tests that
    // use the plain fixture.
    SpriteBakerAnimController::SetShadowQualitySource(nullptr);
    BakeTest::TearDown();
  }
  /// A model whose body has both shadow children, each with its own renderer.
  Model ShadowedModel(std::vector<AnimationFrameInfo> clips = Clips(AnimType::Run),
                      bool split = false) {
    velk::Material* material = SharedMaterial("shadowed", split);
    velk::SceneObject* root = velk::SceneObject::Create("Soldier");
    velk::SceneObject* body = velk::SceneObject::Create("Body");
    body->GetTransform()->SetParent(root->GetTransform());
    for (const char* name : {"Shadow", "SimpleShadow"}) {
      velk::SceneObject* shadow = velk::SceneObject::Create(name);
      shadow->GetTransform()->SetParent(body->GetTransform());
      shadow->AddComponent<velk::MeshRenderer>()->SetSharedMaterial(material);
    }
    Model model;
    model.renderer = body->AddComponent<velk::MeshRenderer>();
    model.renderer->SetSharedMaterial(material);
    model.player = body->AddComponent<SpriteBakerAnimController>();
    model.player->AnimFrameInfo = std::move(clips);
    model.controller = root->AddComponent<BakeRoleController>();
    // Comes last, once the shadow children, the player and its clips are in place to be bound. The
    // shadow style is settled here too, so a test that wants a certain quality from the start sets
    // `gQuality` before building the model.
    model.controller->Init(1, 4);
    return model;
  }
};

// One model passes through all the cases, so each change must also undo the one before: the shadow
// map returns shadow casting to the body, and the next child shadow takes it away again. Detail
// level 3 still gets the baked shadow and level 4 does not; a locked point shadow wins over any
// style.
TEST_F(BakedShadowTest, StyleFollowsQualityDetailLevelAndLock) {
  struct Case {
    const char* name;
    BakeShadowQuality quality;
    const char* shown;  // the shadow child in use, or null for the shadow map
  };
  const std::vector<Case> cases = {
      {"baked style near", {2, false, 3}, "Shadow"},
      {"baked style too far for it", {2, false, 4}, "SimpleShadow"},
      {"baked style with the point shadow locked", {2, true, 0}, "SimpleShadow"},
      {"shadow map", {3, false, 0}, nullptr},
      {"shadow map with the point shadow locked", {3, true, 0}, "SimpleShadow"},
      {"no style", {0, false, 0}, "SimpleShadow"},
  };
  Model model = ShadowedModel();
  for (const Case& c : cases) {
    gQuality = c.quality;
    model.player->OnShadowStyleChange(nullptr);
    velk::MeshRenderer* shadow = model.player->ShadowRenderer();
    if (!c.shown) {
      EXPECT_EQ(shadow, nullptr) << c.name;
      EXPECT_EQ(model.renderer->GetShadowCastingMode(), velk::ShadowCastingMode::On) << c.name;
      continue;
    }
    ASSERT_NE(shadow, nullptr) << c.name;
    EXPECT_EQ(shadow->GetName(), c.shown) << c.name;
    EXPECT_TRUE(shadow->GetSceneObject()->GetActiveSelf()) << c.name;
    EXPECT_EQ(model.renderer->GetShadowCastingMode(), velk::ShadowCastingMode::Off) << c.name;
  }
}

TEST_F(BakedShadowTest, AShadowThatComesInTakesTheTurnOfTheUpperBody) {
  // Aiming hands the same heading on every tick, and an unchanged heading goes out only once: a
  // shadow that takes over from the shadow map meanwhile must still show the upper body turned.
  Model model = ShadowedModel(Clips(AnimType::Attack), true);
  ASSERT_TRUE(model.player->IsSplit());
  const int joint = velk::PropertyToID("_JointMatrix");
  gQuality = {3, false, 0};
  model.player->OnShadowStyleChange(nullptr);
  ASSERT_EQ(model.player->ShadowRenderer(), nullptr);
  model.controller->SetChildForward(90.0f);
  const velk::Matrix4x4 turned = model.renderer->PropertyValues().GetMatrix(joint);
  ASSERT_FALSE(turned.IsIdentity());
  gQuality = {2, false, 3};
  model.player->OnShadowStyleChange(nullptr);
  // The heading is the same 90 as before, so this call alone need not send anything. The shadow
  // has to receive the joint matrix that the player kept from the earlier turn.
  model.controller->SetChildForward(90.0f);
  velk::MeshRenderer* shadow = model.player->ShadowRenderer();
  ASSERT_NE(shadow, nullptr);
  ASSERT_TRUE(shadow->PropertyValues().Has(joint));
  EXPECT_EQ(shadow->PropertyValues().GetMatrix(joint), turned);
}

TEST_F(BakedShadowTest, PointShadowStaysOnTheGroundAndFadesWithHeight) {
  Model model = ShadowedModel();
  model.controller->GetTransform()->SetPosition({0, 10, 0});
  model.player->ResetPointShadowPos();
  // The alpha falls with height, from 1 on the ground to -1 at a height of 10, and is passed on
  // below zero as it is. What the shadow shows is this value times the body's alpha, so half alpha
  // gives -1 x 0.5 = -0.5.
  EXPECT_FLOAT_EQ(model.player->PointShadowAlpha(), -1.0f) << "not clamped";
  velk::MeshRenderer* shadow = model.player->ShadowRenderer();
  ASSERT_NE(shadow, nullptr);
  EXPECT_NEAR(shadow->GetTransform()->GetPosition().y, 0.02f, 1e-4f);
  EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), -1.0f);
  model.controller->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), -0.5f);
}

// A fallen or faded-out body keeps its alpha of 0 under the opaque look until it is pooled or
// played again; its shadow must not come back on its own meanwhile.
TEST_F(BakedShadowTest, ShadowGoesWithABodyThatFadedOut) {
  struct Case {
    const char* name;
    BakeShadowQuality quality;
    bool death;  // else a fade-out to 0
  };
  const std::vector<Case> cases = {
      {"death, point shadow", {0, false, 0}, true},
      {"death, baked shadow", {2, false, 0}, true},
      {"fade-out, point shadow", {0, false, 0}, false},
  };
  for (const Case& c : cases) {
    gQuality = c.quality;
    Model model = ShadowedModel(Clips(AnimType::Death));
    model.controller->PlayAnim(AnimType::Run, 0, AnimLayer::Layer0, true);
    velk::MeshRenderer* shadow = model.player->ShadowRenderer();
    ASSERT_NE(shadow, nullptr) << c.name;
    model.player->ResetPointShadowPos();
    EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), 1.0f) << c.name;
    bool done = false;
    auto back = BakeRoleController::Callback::Closure(nullptr, [&] { done = true; });
    if (c.death) {
      model.controller->Death(back);
    } else {
      model.controller->ToSetToTransparent(1.0f, 0.0f, 0.5f, back, nullptr);
    }
    // Long enough for both ways out: the death clip with its fade takes 1.33 s, the plain fade-out
    // 0.5 s.
    Seconds(1.5f);
    ASSERT_TRUE(done) << c.name;
    EXPECT_FLOAT_EQ(BlockFloat(model.renderer, "_AlphaScale"), 0.0f) << c.name;
    EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), 0.0f) << c.name;
    // The per-frame height fade keeps it down.
    model.controller->GetTransform()->SetPosition({0, 1, 0});
    model.player->ResetPointShadowPos();
    EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), 0.0f) << c.name;
    // Back on the ground before the body is shown again, since the height fade would otherwise
    // keep the shadow below the 1.0 expected next.
    model.controller->GetTransform()->SetPosition({0, 0, 0});
    model.player->ResetPointShadowPos();

    // A play shows the body again, and the shadow with it.
    model.controller->PlayAnim(AnimType::Idle, 0, AnimLayer::Layer0, true);
    EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), 1.0f) << c.name;

    // So does a body taken again from the pool.
    model.controller->SetAlpha(1.0f);
    model.player->HideShadow();
    model.controller->Disable();
    model.controller->Init(1, 4);
    EXPECT_FLOAT_EQ(BlockFloat(shadow, "_AlphaScale"), 1.0f) << c.name;
  }
}

}  // namespace
}  // namespace bake_test
