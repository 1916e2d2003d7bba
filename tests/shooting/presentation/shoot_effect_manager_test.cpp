/*
 * Tests pooled effects through the handles that callers hold. Creating one takes an idle entity or
 * makes a new one, and its view loads over later frames unless the cap on views is reached; Close
 * only marks it, and the manager's next update hands it back. Frames therefore brings loads and
 * fades forward, while Updates ages effects and collects the ended ones. Handles must go dead once
 * their use is over, even when the same entity serves again. Records and the cap come from script
 * functions.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/line_renderer.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation_fixture.h"
#include "shooting/presentation/shoot_effect_manager.h"

namespace {

using velk::Quaternion;
using velk::Vector3;
using Velk::ShootingGame::EffectEntity;
using Velk::ShootingGame::EffectHandle;
using Velk::ShootingGame::EffectInfo;
using Velk::ShootingGame::ShootEffectManager;

constexpr const char* kSpark = "fx/spark";

class ShootEffects : public presentation_test::PresentationStage {
 protected:
  void SetUp() override {
    PresentationStage::SetUp();
    AddEffectTemplate(kSpark);
    effects = ShootEffectManager::Instance();
  }
  void TearDown() override {
    // The manager and its pooled views go first, while the scene and the asset system still stand.
    if (ShootEffectManager* manager = ShootEffectManager::TryInstance()) manager->DestroySelf();
    PresentationStage::TearDown();
  }
  // A lifetime of -1 gives an effect that does not end by time. The key groups live effects, and
  // GetLiveCount counts by it.
  EffectHandle Make(float lifeTime, int32_t key = 0, Vector3 at = Vector3::Zero()) {
    return effects->CreateEffect(EffectInfo(kSpark, "", lifeTime, false), at,
                                 Quaternion::Identity(), true, key);
  }
  /// The effect manager's update, `count` times with the stage's frame.
  void Updates(int count, float step = presentation_test::kFrame) {
    // Only the manager's update runs here: effects age and closed ones return, but no load is
    // delivered.
    for (int i = 0; i < count; ++i)
      effects->DoUpdate(step);
  }

  ShootEffectManager* effects = nullptr;
};

TEST_F(ShootEffects, TheCapStopsNewLoadsOnlyOnceViewsHaveArrived) {
  effects->SetEachEffectMaxCount(2);
  // Before any view arrives, every creation starts a load.
  EffectHandle first = Make(-1), second = Make(-1), third = Make(-1);
  Frames(5);
  for (const EffectHandle& handle : {first, second, third})
    EXPECT_TRUE(handle.Get()->GetIsBindTransform());
  // Three views in spite of the cap of 2: none had arrived when the creations were checked against
  // it.
  EXPECT_EQ(effects->GetEffectCount(kSpark), 3);
  third.Close();
  Updates(1);
  // The closed effect's view moved from the count in use to the idle one, 3 = 2 + 1.
  EXPECT_EQ(effects->GetEffectCount(kSpark), 2);
  EXPECT_EQ(effects->GetIdleCount(kSpark), 1);

  // The idle entity brings its view along; beyond it the cap holds.
  EffectHandle reused = Make(-1);
  EXPECT_TRUE(reused.Get()->GetIsBindTransform());
  EffectHandle blind = Make(-1, 0, Vector3(3, 0, 0));
  Frames(3);
  // At the cap the caller still gets a live handle, only without a view to show.
  ASSERT_TRUE(blind);
  EXPECT_FALSE(blind.Get()->GetIsBindTransform());
  // No asset was ever requested, so this is not a view that is merely late.
  EXPECT_EQ(blind.Get()->assetReference, nullptr);
  // It still moves and ends like any other.
  blind.GetTransform()->SetPosition(Vector3(5, 0, 0));
  EXPECT_EQ(blind.GetTransform()->GetPosition(), Vector3(5, 0, 0));
  blind.Close();
  Updates(1);
  EXPECT_FALSE(blind);
  // The effect without a view never counted: these are the three loaded views, in use again.
  EXPECT_EQ(effects->GetEffectCount(kSpark), 3);
}

TEST_F(ShootEffects, AnEffectWithoutAViewComesBackForTheNextOneAtTheCap) {
  effects->SetEachEffectMaxCount(1);
  EffectHandle shown = Make(-1);
  Frames(5);
  ASSERT_TRUE(shown.Get()->GetIsBindTransform());
  // At the cap: no load, and the entity is kept for the next effect of the template.
  EffectHandle blind = Make(-1);
  // Kept as a plain pointer, because the handle stops answering once the effect is handed back.
  EffectEntity* entity = blind.Get();
  EXPECT_EQ(entity->assetReference, nullptr);
  blind.Close();
  Updates(1);
  EXPECT_FALSE(blind);
  EXPECT_EQ(effects->GetIdleCount(kSpark), 0) << "idle views only";
  EffectHandle next = Make(-1, 0, Vector3(2, 0, 0));
  EXPECT_EQ(next.Get(), entity);
  EXPECT_EQ(next.GetTransform()->GetPosition(), Vector3(2, 0, 0));
  EXPECT_EQ(entity->assetReference, nullptr);
  // Below the cap it loads a view like a new one; an idle view is handed out before it.
  next.Close();
  shown.Close();
  // Now two entities are idle, one with a view and one without.
  Updates(1);
  effects->SetEachEffectMaxCount(2);
  // Takes the idle view and brings the count to 1. The next creation gets the entity without a
  // view and, with 1 below the cap of 2, starts a load for it.
  EffectHandle again = Make(-1);
  EffectHandle loading = Make(-1);
  ASSERT_EQ(loading.Get(), entity);
  EXPECT_TRUE(again.Get()->GetIsBindTransform());
  Frames(5);
  EXPECT_TRUE(loading.Get()->GetIsBindTransform());
  EXPECT_EQ(effects->GetEffectCount(kSpark), 2);
}

TEST_F(ShootEffects, ACrowdWithoutViewsComesBackWholeForTheNextVolley) {
  effects->SetEachEffectMaxCount(1);
  EffectHandle shown = Make(-1);
  Frames(5);
  ASSERT_TRUE(shown.Get()->GetIsBindTransform());
  // More than the idle cap of views, all at the cap of live views: none of them loads.
  const int crowd = ShootEffectManager::kPoolIdleCap + 10;
  std::vector<EffectHandle> volley;
  // Remembers which entities the first volley used, to recognise them in the second.
  std::set<EffectEntity*> made;
  for (int i = 0; i < crowd; ++i) {
    volley.push_back(Make(-1));
    made.insert(volley.back().Get());
  }
  for (const EffectHandle& effect : volley)
    effect.Close();
  Updates(1);
  // If the idle cap applied to entities without views, some of the volley would have been dropped
  // and a new one would turn up here.
  for (int i = 0; i < crowd; ++i)
    EXPECT_TRUE(made.count(Make(-1).Get())) << i;
}

TEST_F(ShootEffects, ATimedEffectLastsItsWholeLifetime) {
  EffectHandle timed = Make(1.0f);
  // These frames do not age the effect, as the 0.75 s after three updates shows.
  Frames(5);
  // With 0.25 s updates the clock reaches 1.0 at the fourth, which is when the effect ends: one
  // timed to a flight lasts the whole flight.
  Updates(3, 0.25f);
  EXPECT_TRUE(timed);
  EXPECT_FLOAT_EQ(timed.Get()->timeElapsed, 0.75f);
  Updates(1, 0.25f);
  EXPECT_FALSE(timed);
  EXPECT_EQ(effects->GetLiveCount(0), 0);

  // Twice the speed ages twice as fast and plays the particles twice as fast.
  EffectHandle fast = Make(1.0f);
  // The view left by the first effect is reused, so no frames are needed before its particle
  // systems can be read.
  ASSERT_TRUE(fast.Get()->GetIsBindTransform());
  fast.SetSpeed(2.0f);
  for (velk::ParticleSystem* system : fast.Get()->ParticleSystems())
    EXPECT_EQ(system->GetSimulationSpeed(), 2.0f);
  Updates(1, 0.25f);
  // One update of 0.25 s at double speed adds 0.5 s, so the second reaches the lifetime of 1 s.
  EXPECT_FLOAT_EQ(fast.Get()->timeElapsed, 0.5f);
  Updates(1, 0.25f);
  EXPECT_FALSE(fast);
}

TEST_F(ShootEffects, AStaleHandleDoesNothingToTheNextUse) {
  EffectHandle old = Make(-1);
  Frames(5);
  EffectEntity* entity = old.Get();
  // Written on the first use only to see that it does not leak into the second.
  old.SetLifeTime(5.0f);
  old.Close();
  Updates(1);
  EXPECT_FALSE(old);

  // The same entity comes back for another effect; the old handle cannot end or move it, and the
  // lifetime written in its first use is gone.
  EffectHandle fresh = Make(1.0f);
  ASSERT_EQ(fresh.Get(), entity);
  EXPECT_FLOAT_EQ(fresh.GetLifeTime(), 1.0f);
  old.Close();
  // If this reached the entity, the new effect would lose its 1 s lifetime and not end by time.
  old.SetLifeTime(-1.0f);
  EXPECT_FALSE(old.GetTransform());
  // One update gives a wrongly accepted Close the chance to take effect before the handle is
  // checked.
  Updates(1);
  EXPECT_TRUE(fresh);
  EXPECT_FLOAT_EQ(fresh.GetLifeTime(), 1.0f);
}

TEST_F(ShootEffects, ASingleEffectWithABindPointIsSharedPerKey) {
  // The arguments are template, bind point, lifetime and the single flag; sharing needs both a
  // bind point and the flag.
  const EffectInfo aura(kSpark, "Body", -1.0f, true);
  EffectHandle a = effects->CreateEffect(aura, Vector3(), Quaternion::Identity(), true, 7);
  EffectHandle b = effects->CreateEffect(aura, Vector3(), Quaternion::Identity(), true, 7);
  EffectHandle other = effects->CreateEffect(aura, Vector3(), Quaternion::Identity(), true, 8);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_NE(a.Get(), other.Get());
  EXPECT_EQ(effects->GetLiveCount(7), 1);
  // Without a bind point the flag does not apply.
  const EffectInfo loose(kSpark, "", -1.0f, true);
  effects->CreateEffect(loose, Vector3(), Quaternion::Identity(), true, 7);
  effects->CreateEffect(loose, Vector3(), Quaternion::Identity(), true, 7);
  // The shared one plus two loose ones. The loose handles were thrown away, yet their effects stay
  // live: a handle does not own its effect.
  EXPECT_EQ(effects->GetLiveCount(7), 3);
}

TEST_F(ShootEffects, DissipationStopsLoopingInPlaceAndEndsAfterItsTime) {
  EffectInfo looping(kSpark, "", -1.0f, false);
  looping.dissipationTime = 0.5f;
  EffectHandle handle =
      effects->CreateEffect(looping, Vector3(1, 0, 0), Quaternion::Identity(), true, 0);
  Frames(5);
  EffectEntity* entity = handle.Get();
  handle.SetLoop(true);
  // Half a second passes without ending it, since the dissipation time counts only from the call
  // to Dissipation.
  Updates(10);
  EXPECT_TRUE(handle);
  handle.Dissipation();
  for (velk::ParticleSystem* system : entity->ParticleSystems())
    EXPECT_FALSE(system->GetLoop());
  EXPECT_EQ(handle.GetTransform()->GetPosition(), Vector3(1, 0, 0));
  // Nine updates make 0.45 s, and the tenth reaches the 0.5 s.
  Updates(9);
  EXPECT_TRUE(handle);
  Updates(1);
  EXPECT_FALSE(handle);

  // Made again from a record with a fade-out, the reused entity loops again.
  EffectHandle again = effects->CreateEffect(looping, Vector3(), Quaternion::Identity(), true, 0);
  ASSERT_EQ(again.Get(), entity);
  // Dissipation switched looping off on these same systems, so reuse has to switch it back on.
  for (velk::ParticleSystem* system : entity->ParticleSystems())
    EXPECT_TRUE(system->GetLoop());
}

TEST_F(ShootEffects, AFinishedFadeHandsTheEffectBack) {
  EffectHandle handle = Make(-1);
  Frames(5);
  handle.FadeTo(0.3f, 0.0f, true);
  // 0.25 s of a 0.3 s fade, so it is still running; two more frames carry it past the end.
  Frames(5);
  EXPECT_FALSE(handle.Get()->unUse);
  Frames(2);
  // The finished fade only sets the mark. The handle stays valid until the manager's update
  // collects the effect.
  EXPECT_TRUE(handle);
  EXPECT_TRUE(handle.Get()->unUse);
  Updates(1);
  EXPECT_FALSE(handle);
}

TEST_F(ShootEffects, ResumeReplaysOnlyWhatPauseStopped) {
  EffectHandle handle = Make(-1);
  Frames(5);
  auto systems = handle.Get()->ParticleSystems();
  ASSERT_FALSE(systems.empty());
  velk::ParticleSystem* system = systems.front();
  system->Play();
  effects->PauseAll();
  EXPECT_TRUE(system->GetIsPaused());
  effects->ResumeAll();
  EXPECT_TRUE(system->GetIsPlaying());
  // Stopped before the pause, so the pause has nothing to stop and the resume must not start it.
  system->Stop(true, velk::ParticleSystemStopBehavior::StopEmittingAndClear);
  effects->PauseAll();
  effects->ResumeAll();
  EXPECT_FALSE(system->GetIsPlaying());
}

TEST_F(ShootEffects, AReusedViewForgetsItsTrailsInactivePartsIncluded) {
  const std::string path = "fx/streak";
  // The trail sits on an inactive child, which a search over active parts alone would miss.
  const std::string json = R"({"format": "velk.prefab", "version": 1, "root": {"id": 1,
    "name": "fx/streak", "children": [{"id": 2, "name": "tail", "active": false,
    "components": [{"id": 3, "type": "TrailRenderer"}]}]}})";
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::Ref<velk::Asset>(velk::PrefabAsset::FromJson(path, json, error));
  });
  const EffectInfo streak(path, "", -1.0f, false);
  EffectHandle first = effects->CreateEffect(streak, Vector3(), Quaternion::Identity(), true, 0);
  Frames(5);
  EffectEntity* entity = first.Get();
  ASSERT_TRUE(entity->GetIsBindTransform());
  const auto trails = entity->GetView()->GetComponentsInChildren<velk::TrailRenderer>(true);
  ASSERT_EQ(trails.size(), 1u);
  // Adds a point by hand, so there is something to forget.
  trails.front()->Sample();
  // Without this check the zero at the end would hold for a trail that had been empty all along.
  ASSERT_GT(trails.front()->GetPositionCount(), 0);
  first.Close();
  Updates(1);
  EffectHandle again =
      effects->CreateEffect(streak, Vector3(9, 0, 0), Quaternion::Identity(), true, 0);
  ASSERT_EQ(again.Get(), entity);
  // The same entity kept its view, so the component found earlier is the one in use now.
  EXPECT_EQ(trails.front()->GetPositionCount(), 0);
}

TEST_F(ShootEffects, AnEffectEndedWhileLoadingNeverShows) {
  EffectHandle handle = Make(-1);
  // Closed before a frame has run, while the view is still on its way; the update then takes the
  // entity back without one.
  handle.Close();
  Updates(1);
  Frames(3);
  // Views are made under the manager's object: none came.
  EXPECT_EQ(effects->GetTransform()->ChildCount(), 0);
  EXPECT_EQ(effects->GetIdleCount(kSpark), 0);
  // Neither in use nor idle: the cancelled load leaves no view behind to count against the cap.
  EXPECT_EQ(effects->GetEffectCount(kSpark), 0);
}

TEST_F(ShootEffects, APoolKeepsAboutTwentyIdleAndAMemoryTrimReachesIt) {
  std::vector<EffectHandle> made;
  for (int i = 0; i < 25; ++i)
    made.push_back(Make(-1));
  Frames(5);
  // The pool keeps what comes back while it holds no more than its cap.
  const EffectEntity* lastKept = made[ShootEffectManager::kPoolIdleCap].Get();
  for (const EffectHandle& handle : made)
    handle.Close();
  Updates(1);
  EXPECT_EQ(effects->GetIdleCount(kSpark), ShootEffectManager::kPoolIdleCap + 1);
  EffectHandle again = Make(-1);
  EXPECT_EQ(again.Get(), lastKept) << "the most recently returned comes out first";
  EXPECT_TRUE(again.Get()->GetIsBindTransform());
  PoolBase::CollectHalf();
  // Taking one out left exactly the cap, and the trim halves that: 20 would become 10.
  EXPECT_EQ(effects->GetIdleCount(kSpark), ShootEffectManager::kPoolIdleCap / 2);
  PoolBase::CollectFull();
  EXPECT_EQ(effects->GetIdleCount(kSpark), 0);
  EXPECT_TRUE(again.Get()->GetIsBindTransform()) << "a trim leaves what is in use";
}

TEST_F(ShootEffects, RecordsComeFromTheScriptsOnceAndTheCapFromTheirSetting) {
  // The counter records how often the script is asked for a record; id 11 has one, any other id
  // returns nothing.
  RunScript(R"(
    asked = 0
    function GetShootEachEffectMaxCount() return 7 end
    function GetEffectCSharpInfo(id)
      asked = asked + 1
      if id == 11 then return { prefabPath = "fx/spark", lifeTime = 2.5, isSingle = true } end
    end)");
  effects->DoAwake();
  EXPECT_EQ(effects->GetEachEffectMaxCount(), 7);
  auto info = effects->GetEffectInfoByConfigId(11);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->prefabPath, kSpark);
  EXPECT_FLOAT_EQ(info->lifeTime, 2.5f);
  EXPECT_TRUE(info->isSingle);
  effects->GetEffectInfoByConfigId(11);
  // An id without a record gives an empty handle instead of an effect.
  EXPECT_FALSE(effects->CreateEffect(12, Vector3(), Quaternion::Identity(), true));
  EXPECT_TRUE(effects->CreateEffect(11, Vector3(), Quaternion::Identity(), true));
  // Id 11 was needed three times but asked for once; the second question was for id 12.
  EXPECT_EQ(LuaManager::Instance()->Env()->Get<int>("asked"), 2);
}

TEST_F(ShootEffects, TheCapIsTheScriptsNumberToTheNearestAndStaysWithoutOne) {
  struct Case {
    const char* answer;
    int32_t cap;
  };
  // Each answer in turn: halves go to even, and what is no number leaves the cap as it was.
  const Case cases[] = {{"6.5", 6}, {"7.5", 8}, {"nil", 8}, {"'many'", 8}, {"3", 3}};
  for (const Case& c : cases) {
    // Replaces the global function, so the next DoAwake reads this case's answer.
    RunScript(std::string("function GetShootEachEffectMaxCount() return ") + c.answer + " end");
    // A new capture for each case keeps an error logged by an earlier one out of this check.
    velk::LogCapture log;
    effects->DoAwake();
    // The cap carries over from case to case: 7.5 gives 8, and both nil and the text that follow
    // must leave that 8. The order of the rows therefore matters.
    EXPECT_EQ(effects->GetEachEffectMaxCount(), c.cap) << c.answer;
    // A missing answer passes silently; only one that is present but not a number is logged as an
    // error.
    EXPECT_EQ(log.Contains("not a number", velk::LogLevel::Error),
              std::string(c.answer) == "'many'")
        << c.answer;
  }
}

}  // namespace
