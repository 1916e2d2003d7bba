/*
 * Checks the effect manager frame by frame: its budget of instantiations, the queue of starts, the
 * pools of idle objects, spawn intervals, levels, sounds and the record arrays the jobs work on.
 * Templates are built in memory and handed to the actors with OnLoaded, so a test decides when a
 * load arrives. Frame then runs the manager, and the test reads its counts or the actors' state.
 * Effects of a hub come from the fixture's configuration, which has to be set before ChangeAnim
 * starts them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/system/asset_system.h"
#include "common/effects/n_art_gfx_player.h"
#include "effect_fixture.h"
#include "engine/content/prefab_asset.h"

namespace {

using Parallal::PEffect;
using Parallal::PEffectHub;

class EffectMngrTest : public EffectTest {
 protected:
  /// A template whose root carries an effect player with one member per detail group.
  velk::Ref<velk::PrefabAsset> Template(const std::string& name) {
    // The object is written to JSON and read back, so the asset does not depend on the scene and
    // the original can be destroyed. When reading fails, the test is marked as failed and null is
    // returned.
    velk::SceneObject* root = velk::SceneObject::Create(name);
    root->AddComponent<NArtToolkit::NArtGFXPlayer>()->maxDuration = 1.5f;
    std::string json = velk::PrefabAsset::ToJson(*root);
    root->Destroy();
    std::string error;
    auto prefab = velk::PrefabAsset::FromJson(name, json, error);
    EXPECT_TRUE(prefab) << error;
    return prefab;
  }
};

TEST_F(EffectMngrTest, InstantiatesTenTemplatesAFrame) {
  auto prefab = Template("fx/spark");
  std::vector<velk::Ref<EffectActor>> actors;
  for (int i = 0; i < 15; ++i) {
    actors.emplace_back(manager()->SpawnEffectActor("fx/spark"));
    actors.back()->OnLoaded(prefab.Get());
  }
  // OnLoaded just queues the actors. The 15 wait for the manager's frame, which makes 10 and
  // leaves 5 for the next.
  EXPECT_EQ(manager()->PendingInstantiations(), 15u);
  Frame();
  int made = 0;
  for (const auto& actor : actors)
    made += actor->IsValid() ? 1 : 0;
  EXPECT_EQ(made, 10);
  Frame();
  for (const auto& actor : actors) {
    ASSERT_TRUE(actor->IsValid());
    EXPECT_EQ(actor->GetrootTrans()->GetParent(), manager()->GetRoot());
    EXPECT_FLOAT_EQ(actor->GetMaxDuration(), 1.5f);
  }
  manager()->PushInstQueue(actors[0].Get(), nullptr);
  EXPECT_EQ(manager()->PendingInstantiations(), 0u) << "a missing template is refused";
}

TEST_F(EffectMngrTest, StartQueueSkipsObjectsGivenBackMeanwhile) {
  auto prefab = Template("fx/spark");
  velk::Ref<EffectActor> kept(manager()->SpawnEffectActor("fx/spark"));
  velk::Ref<EffectActor> returned(manager()->SpawnEffectActor("fx/spark"));
  for (EffectActor* actor : {kept.Get(), returned.Get()}) {
    actor->OnLoaded(prefab.Get());
    manager()->PushStartQueue(actor);
  }
  // Giving the actor back does not cancel its instantiation: it still gets an object in this
  // frame, but the start queue passes it over and it stays hidden.
  manager()->Retrieve(returned.Get());
  Frame();
  EXPECT_TRUE(kept->GetIsEnable());
  EXPECT_TRUE(kept->Player()->IsPlaying()) << "started once its instance arrived";
  EXPECT_FALSE(returned->GetIsEnable());
  EXPECT_FALSE(returned->Player()->IsPlaying());
  EXPECT_FALSE(returned->GetrootTrans()->GetSceneObject()->GetActiveSelf());
  EXPECT_EQ(manager()->IdleCount("fx/spark"), 1);
}

TEST_F(EffectMngrTest, IdleObjectsAreReusedThenPurged) {
  auto prefab = Template("fx/spark");
  velk::Ref<EffectActor> first(manager()->SpawnEffectActor("fx/spark"));
  first->OnLoaded(prefab.Get());
  Frame();
  first->Enable();
  // This position is expected again after the reuse, so a trip through the pool must not move the
  // object back to the origin.
  first->transAgent().SetPosition({4.0f, 0.0f, 4.0f});
  Frame();
  manager()->Retrieve(first.Get());
  EffectActor* again = manager()->SpawnEffectActor("fx/spark");
  ASSERT_EQ(again, first.Get()) << "reused within 10 s, with its instance";
  again->Enable();
  EXPECT_EQ(again->GetrootTrans()->GetPosition(), velk::Vector3(4.0f, 0.0f, 4.0f))
      << "it reappears where it was hidden";
  manager()->Retrieve(again);
  // 48 frames make 6 s, below the limit of 10 s; the 40 after them bring the idle time to 11 s.
  // The purge destroys the object, and first then tests false although it was never cleared.
  Frames(int(6.0f / kStep));
  EXPECT_EQ(manager()->IdleCount("fx/spark"), 1) << "idle 6 s: kept";
  Frames(int(5.0f / kStep));
  EXPECT_EQ(manager()->IdleCount("fx/spark"), 0) << "idle 11 s: purged";
  EXPECT_FALSE(first);
}

TEST_F(EffectMngrTest, SpawnIntervalHoldsPerPath) {
  // A count of -1 locks no count, while the interval of 1 s takes effect. Four frames are 0.5 s,
  // so the second request for the same path is refused, and the one after eight frames is granted.
  manager()->LockEffectLv(-1, 1.0f);
  EXPECT_EQ(manager()->GetEffectAnimCountByEffectLv(), 10) << "count -1 leaves it to the level";
  EXPECT_FLOAT_EQ(manager()->GetCurWorldEffectFreq(), 1.0f);
  Frame();
  EXPECT_TRUE(manager()->SpawnEffectActor("fx/a"));
  Frames(4);
  EXPECT_FALSE(manager()->SpawnEffectActor("fx/a")) << "0.5 s later";
  EXPECT_TRUE(manager()->SpawnEffectActor("fx/b")) << "paths are independent";
  Frames(4);
  EXPECT_TRUE(manager()->SpawnEffectActor("fx/a")) << "1 s later";
  manager()->CancelLockEffectLv();
  EXPECT_FLOAT_EQ(manager()->GetCurWorldEffectFreq(), -1.0f);
}

TEST_F(EffectMngrTest, LevelsComeFromTheScriptsAndQualityPicksThePlayerLevel) {
  std::vector<int32_t> asked;
  // The count handler gives 4 - level and the interval handler half the level. Low has the value
  // 2, so the expected results are 4 - 2 = 2 effects and 0.5 * 2 = 1 s.
  manager()->SetLevelHandlers(EffectMngr::GetEffectCountByLevel::Closure(nullptr,
                                                                         [&](int32_t level) {
                                                                           asked.push_back(level);
                                                                           return 4 - level;
                                                                         }),
                              EffectMngr::GetWorldEffectSpwanFreq::Closure(
                                  nullptr, [](int32_t level) { return 0.5f * float(level); }));
  manager()->SetCurEffectLevel(EffectLevel::High);
  EXPECT_TRUE(asked.empty()) << "an unchanged level asks nothing";
  manager()->SetCurEffectLevel(EffectLevel::Low);
  EXPECT_EQ(manager()->GetEffectAnimCountByEffectLv(), 2);
  EXPECT_FLOAT_EQ(manager()->GetCurWorldEffectFreq(), 1.0f);
  manager()->LockEffectLv(7, -1.0f);
  EXPECT_EQ(manager()->GetEffectAnimCountByEffectLv(), 7);
  EXPECT_EQ(manager()->GetEffectAnimCountByEffectLv(kRole), 2) << "the lock does not apply";
  for (auto [quality, player] : {std::pair{EffectQuality::High, NArtToolkit::GFXQuality::High},
                                 std::pair{EffectQuality::Medium, NArtToolkit::GFXQuality::Medium},
                                 std::pair{EffectQuality::Low, NArtToolkit::GFXQuality::Low}}) {
    manager()->SetCurEffectQuality(quality);
    EXPECT_EQ(manager()->GetNArtEffectQuality(), player);
  }
}

TEST_F(EffectMngrTest, ThreeSoundsStartPerWindow) {
  // The count is compared before it grows: the first three calls see 0, 1 and 2 and pass, the
  // fourth sees 3 and is dropped.
  for (int i = 0; i < 5; ++i)
    manager()->PlaySound("audio/hit", false, 0.0f, velk::Vector3::Zero());
  EXPECT_EQ(manager()->SoundsInWindow(), 3) << "a limit of 2 lets three through";
  Frame();
  EXPECT_EQ(manager()->SoundsInWindow(), 0) << "a new window";
}

TEST_F(EffectMngrTest, TypesWithoutClassTakeNoRecord) {
  // A refused type must leave the record array as it was, since a record taken without an effect
  // would have no owner to give it back.
  const int32_t records = manager()->EffectRecords().Count();
  EXPECT_EQ(manager()->SpawnEffect(BulletType::paraBullet), nullptr);
  EXPECT_EQ(manager()->SpawnEffect(BulletType::COUNT), nullptr);
  EXPECT_EQ(manager()->EffectRecords().Count(), records);
  EXPECT_TRUE(
      velk::Cast<Parallal::PEffectMissile>(manager()->SpawnEffect(BulletType::missileBullet)));
}

TEST_F(EffectMngrTest, JobPresetsInvalidRecordsAndGrowsItsCopies) {
  PEffectHub* hub = SoldierHub();
  // Attached but not started, the effect has no valid record, so the job puts out a far place and
  // a scale of zero for it.
  PEffect* idle = manager()->SpawnEffect(BulletType::showEffect);
  hub->Attach(idle);
  Frame();
  const auto& result = manager()->Jobs().results().at(size_t(idle->dataptr()->index()));
  EXPECT_EQ(result.position, velk::Vector3(888.0f, 888.0f, 888.0f));
  EXPECT_EQ(result.localScale, velk::Vector3::Zero());
  EXPECT_EQ(manager()->Jobs().nAffect(), 512);
  const int generations = manager()->Jobs().effectArrayGenerations();
  // With the first effect these make 513 records, one more than the copies hold, so the copies
  // double to 1024 in a single step. The next frame must reuse them.
  for (int i = 0; i < 512; ++i)
    manager()->SpawnEffect(BulletType::showEffect);
  Frame();
  EXPECT_EQ(manager()->Jobs().nAffect(), 1024);
  EXPECT_EQ(manager()->Jobs().effectArrayGenerations(), generations + 1);
  Frame();
  EXPECT_EQ(manager()->Jobs().effectArrayGenerations(), generations + 1) << "kept when unchanged";

  std::vector<PEffectHub*> hubs{hub};
  // Hubs are added until all 128 records are taken; the next one gets index 128 and doubles the
  // capacity. Effect records name their hub by index, so growing must not renumber the old hubs.
  while (manager()->HubRecords().Count() < 128)
    hubs.push_back(manager()->SpawnEffectHub());
  ASSERT_EQ(manager()->HubRecords().Capacity(), 128);
  const int16_t firstSlot = hub->dataptr()->index();
  PEffectHub* extra = manager()->SpawnEffectHub();
  EXPECT_EQ(manager()->HubRecords().Capacity(), 256);
  EXPECT_EQ(extra->dataptr()->index(), 128);
  EXPECT_EQ(hub->dataptr()->index(), firstSlot) << "a full array keeps its indices as it grows";
}

TEST_F(EffectMngrTest, RecordsWithoutHubKeepTheirOwnPose) {
  PEffect* effect = manager()->SpawnEffect(BulletType::levelBullet);
  Parallal::AffectData& rec = effect->Record();
  rec.position = {1.0f, 2.0f, 3.0f};
  rec.initScale = 2.0f;
  // With -1 as hub index there is no hub pose to follow: the record's own position comes out, with
  // initScale 2 on each axis.
  rec.hubIdx = -1;
  rec.flags = Parallal::kAffectValid;
  Frame();
  const auto& result = manager()->Jobs().results().at(size_t(effect->dataptr()->index()));
  EXPECT_EQ(result.position, velk::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(result.localScale, velk::Vector3(2.0f, 2.0f, 2.0f));
}

TEST_F(EffectMngrTest, EndingTheModuleEndsEverythingAndTheNextStartsFresh) {
  PEffectHub* hub = SoldierHub();
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f)});
  hub->ChangeAnim(AnimType::Attack, 1.0f, 0.0f, 1.0f, 1.0f, true);
  // References are taken before the end, since hub and the other raw pointers must not be used
  // after OnDestroy. Each reference has to test false then.
  velk::Ref<PEffectHub> keptHub(hub);
  velk::Ref<PEffect> keptEffect(hub->RelatedList().at(0).Get());
  velk::Ref<EffectActor> actor(manager()->SpawnEffectActor("fx/spark"));
  manager()->OnDestroy();
  EXPECT_FALSE(keptHub);
  EXPECT_FALSE(keptEffect);
  EXPECT_FALSE(actor);
  EXPECT_FALSE(EffectMngr::TryInstance());
  EXPECT_FALSE(velk::SceneObject::Find("EffectRoot"));
  manager()->Start();
  EXPECT_EQ(manager()->HubRecords().Count(), 0);
  EXPECT_EQ(LiveEffects(), 0);
}

TEST_F(EffectMngrTest, HubLayerMovesOnlyShowingEffectsWithObjects) {
  auto prefab = Template("fx/spark");
  // The second item waits 5 s, so at first it has no object, and the layer change can reach just
  // the first effect's object.
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f, "fx/spark"),
                               Item(BulletType::showEffect, 5.0f, 100.0f, "fx/later")});
  PEffectHub* hub = SoldierHub();
  hub->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f, true);
  Frame();
  PEffect* shown = hub->RelatedList().at(0).Get();
  PEffect* waiting = hub->RelatedList().at(1).Get();
  ASSERT_EQ(shown->stage(), PEffect::Stage::Showing);
  ASSERT_TRUE(shown->GetActor());
  EXPECT_FALSE(waiting->GetActor());
  shown->GetActor()->OnLoaded(prefab.Get());
  Frame();
  hub->SetCurrLayer(5);
  velk::Transform* root = shown->GetActor()->GetrootTrans();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetSceneObject()->GetLayer(), 5);
  // Forty frames plus the two before them are 5.25 s, past the delay of 5 s.
  Frames(int(5.0f / kStep));
  ASSERT_EQ(waiting->stage(), PEffect::Stage::Showing);
  waiting->GetActor()->OnLoaded(prefab.Get());
  Frame();
  EXPECT_EQ(waiting->GetActor()->GetrootTrans()->GetSceneObject()->GetLayer(), 5)
      << "effects shown later take the hub's layer when they appear";
}

TEST_F(EffectMngrTest, LowResourceQualityCapsLevelAndQuality) {
  Velk::Res::AssetSystem::Initialize("", Velk::Res::EAssetLoadMode::ResourceMode,
                                     ResDefine::ResQuality::Low, nullptr);
  // SetUp started a manager before the resource quality was Low, so that one is ended and a new
  // one started under the new setting.
  manager()->OnDestroy();
  EffectMngr* effects = EffectMngr::Instance();
  effects->Start();
  EXPECT_EQ(effects->GetCurEffectLevel(), EffectLevel::Medium);
  EXPECT_EQ(effects->GetCurEffectQuality(), EffectQuality::Low);
  effects->SetCurEffectLevel(EffectLevel::Low);
  EXPECT_EQ(effects->GetCurEffectLevel(), EffectLevel::Medium);
  effects->SetCurEffectQuality(EffectQuality::High);
  EXPECT_EQ(effects->GetCurEffectQuality(), EffectQuality::Low);
  effects->SetCurEffectLevel(EffectLevel::High);
  EXPECT_EQ(effects->GetCurEffectLevel(), EffectLevel::High) << "High stays High";
  // The asset system is shared beyond this test, and TearDown does not touch it, so its Low
  // quality is taken back here.
  Velk::Res::AssetSystem::ResetForTests();
}

}  // namespace
