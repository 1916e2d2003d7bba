// The world effect audio: tiles, per-clip wait lists, persistent sounds and dismissal.
#include "audio_fixture.h"

#include "battle/audio/audio_source_actor.h"
#include "battle/audio/effect_audio_actor.h"
#include "battle/audio/effect_audio_manager.h"
#include "core/utility/game_utility.h"
#include "core/utility/world_map_metrics.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace audio_test {
namespace {

// The world is 1200 by 1200 with 100-unit tiles, so tile ids run 12 to a row. Mixers and group
// names come from the Lua GlobalConfig; War gets a mixer but no group name there, which decides
// how a shared emitter keys its sources in the last tests.
class EffectAudio : public AudioWorld {
 protected:
  void SetUp() override {
    AudioWorld::SetUp();
    metrics.WorldRealSize = {1200.0f, 1200.0f};
    GameUtility::SetWorldMapMetrics(&metrics);
    // Registered under the same name that GetDefineAudioPath returns in the script below; the two
    // must stay equal for the manager to find its source template.
    velk::BuiltinResources::Register("audio/source", [] {
      const std::string json = R"({"format": "velk.prefab", "version": 1, "root": {"id": 1,
        "name": "Source", "components": [{"id": 2, "type": "AudioSource",
        "fields": {"_spatialBlend": 1.0}}]}})";
      std::string error;
      auto prefab = velk::PrefabAsset::FromJson("audio/source", json, error);
      EXPECT_TRUE(prefab) << error;
      return velk::Ref<velk::Asset>(prefab);
    });
    RunScript(R"(
      function GetDefineAudioPath() return "audio/source" end
      GlobalConfig = {
        GetAudioSouceTileSize = function() return 100 end,
        GetWarMixer = function() return "mixer/war" end,
        GetMarchMixer = function() return "mixer/march" end,
        GetMarchMixerGroupName = function() return "March" end,
        GetSkillMixer = function() return "mixer/skill" end,
        GetSkillMixerGroupName = function() return "Skill" end,
      })");
    AddClip("audio/shot", 0.3f);
    AddClip("audio/march", 1.0f);
    // Start comes last because the tile test expects the source template to be ready without
    // running a frame, so metrics, template and script must already be in place.
    Effects().Start();
  }
  // The manager ends while the metrics and the base world still exist. The metrics pointer is then
  // cleared because it points at a member of this fixture, which is destroyed after each test.
  void TearDown() override {
    if (auto* effects = EffectAudioManager::TryInstance()) effects->End();
    GameUtility::SetWorldMapMetrics(nullptr);
    AudioWorld::TearDown();
  }
  static EffectAudioManager& Effects() { return *EffectAudioManager::Instance(); }
  static void RunScript(const std::string& code) {
    LuaManager::Instance()->Env()->Execute(code, "test");
  }
  /// Frames that also run the effect audio module.
  static void EffectFrames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // The base world advances first, so the manager's Tick works on the state that frame left
      // behind.
      Frames(1);
      Effects().Tick(kFrame);
    }
  }

  WorldMapMetrics metrics;
};

TEST_F(EffectAudio, PositionsFallIntoTilesOfTheWorld) {
  ASSERT_TRUE(Effects().GetIsAudioSrcReady());
  struct Case {
    velk::Vector3 pos;
    int32_t tile;
    velk::Vector3 center;
  };
  // Column and row are rounded down: (250, 130) is column 2, row 1, so 1 * 12 + 2 = 14 with its
  // centre at (250, 150). An x of -1 falls in column -1 rather than 0, giving id -1 and centre x
  // -50. Height plays no part, so y = 7 still yields a centre at y = 0.
  const Case cases[] = {
      {{250.0f, 0.0f, 130.0f}, 14, {250.0f, 0.0f, 150.0f}},
      {{-1.0f, 0.0f, 0.0f}, -1, {-50.0f, 0.0f, 50.0f}},
      {{0.0f, 7.0f, 0.0f}, 0, {50.0f, 0.0f, 50.0f}},
  };
  for (const Case& c : cases) {
    velk::Vector3 center;
    EXPECT_EQ(Effects().ConvertToAudioTileId(c.pos, center), c.tile);
    EXPECT_EQ(center, c.center);
  }
}

TEST_F(EffectAudio, ABurstOfOneClipPlaysOnceAFrameAndDropsTheRest) {
  Effects().SpwanEffectAudio(AudioGroup::War, "audio/shot", false, 0.0f, {250.0f, 0.0f, 130.0f});
  // The first request must load its clip and play before the burst, so that tile 14 exists and the
  // counts below start from an empty wait list.
  EffectFrames(3);
  ASSERT_TRUE(Effects().GetEffectAudio("audio/shot")->GetIsAudioReady());
  AudioSourceActor* tile = Effects().FindTileAudioSource(14);
  ASSERT_NE(tile, nullptr);
  // The source sits at the tile's centre, z = 150, not at the requested z = 130.
  EXPECT_EQ(tile->SourceOf("mixer/war")->GetTransform()->GetPosition(),
            velk::Vector3(250.0f, 0.0f, 150.0f));

  // This point lies in column 9, row 9, which would be tile 117, yet the tile count below stays at
  // 1.
  for (int i = 0; i < 3; ++i)
    Effects().SpwanEffectAudio(AudioGroup::War, "audio/shot", false, 0.0f, {900.0f, 0.0f, 900.0f});
  EXPECT_EQ(Effects().WaitingCount("audio/shot"), 3);
  // Called directly instead of through EffectFrames, so exactly one pass separates each of the
  // counts 3, 1 and 0.
  Effects().ProcessLastFrameEffectAudio();
  EXPECT_EQ(Effects().WaitingCount("audio/shot"), 1) << "one played, one waits, one dropped";
  Effects().ProcessLastFrameEffectAudio();
  EXPECT_EQ(Effects().WaitingCount("audio/shot"), 0);
  EXPECT_EQ(Effects().GetTileAudioSourceCount(), 1) << "the clip keeps its first tile";
  EXPECT_EQ(tile->GetSourceCount(), 1) << "one engine source per tile and mixer";
}

TEST_F(EffectAudio, IdleSoundsAndTilesAreDismissedAndTheirRequestsGoWithThem) {
  AddClip("audio/silent", 0.3f);
  Effects().SpwanEffectAudio(AudioGroup::War, "audio/missing", false, 0.0f, {10.0f, 0.0f, 10.0f});
  EffectFrames(3);
  EXPECT_EQ(Effects().WaitingCount("audio/missing"), 1) << "never ready, so it stays first";
  // The run has to outlast the manager's idle limits for both sounds and tiles; raising those
  // limits means raising this frame count too.
  EffectFrames(420);
  EXPECT_EQ(Effects().GetEffectAudio("audio/missing"), nullptr);
  EXPECT_EQ(Effects().WaitingCount("audio/missing"), 0) << "a destroyed sound leaves its list";
  EXPECT_EQ(Effects().GetTileAudioSourceCount(), 0);
  EXPECT_EQ(Audio().GetClipAsset("audio/missing"), nullptr) << "its reference went back";

  // The loop flag is set this time, and the sound must survive the same 420 frames that removed
  // the one above.
  Effects().SpwanEffectAudio(AudioGroup::War, "audio/shot", true, 0.0f, {10.0f, 0.0f, 10.0f});
  EffectFrames(420);
  EXPECT_NE(Effects().GetEffectAudio("audio/shot"), nullptr) << "looping sounds stay";
}

TEST_F(EffectAudio, PersistentSoundsStartAfterTheirClipLoadsAndReleaseCleanly) {
  // With a null emitter the sound comes with one of its own, reached through GetArmyAudioSource.
  EffectAudioActor* march =
      Effects().SpwanPersistentEffectAudio(AudioGroup::March, "audio/march", 0.0f, nullptr, true);
  ASSERT_NE(march, nullptr);
  EXPECT_EQ(march->MixerGroupName, "March");
  EXPECT_EQ(Effects().SpwanPersistentEffectAudio(AudioGroup::War, "", 0.0f, nullptr, true),
            nullptr);
  velk::SceneObject* arm = velk::SceneObject::Create("Arm");
  arm->GetTransform()->SetPosition({40.0f, 0.0f, 40.0f});
  // The emitter follows the arm, so its source is expected exactly at (40, 0, 40); a tile sound
  // requested there would sit at the tile centre (50, 0, 50).
  march->GetArmyAudioSource()->SetRoot(arm->GetTransform(), {});
  EffectFrames(4);
  // March has a group name, so the source is looked up by it, whereas the tile source was looked
  // up by its mixer path.
  velk::AudioSource* source = march->GetArmyAudioSource()->SourceOf("March");
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->GetIsPlaying());
  EXPECT_TRUE(source->GetLoop());
  EXPECT_EQ(source->GetTransform()->GetPosition(), velk::Vector3(40.0f, 0.0f, 40.0f));
  EXPECT_EQ(Effects().GetPersistentWaitingCount(), 0);

  // No frame runs between this spawn and its release, so the sound is still waiting when it is
  // released and its list entry has to go with it.
  EffectAudioActor* never =
      Effects().SpwanPersistentEffectAudio(AudioGroup::War, "audio/march", -1.0f, nullptr, true);
  EXPECT_EQ(Effects().GetPersistentWaitingCount(), 1);
  Effects().ReleasePersistentEffectAudio(never, true);
  EXPECT_EQ(Effects().GetPersistentWaitingCount(), 0) << "a released sound stops waiting";
  EXPECT_EQ(Refs("audio/march"), 2) << "the sound's load and its emitter's play; the "
                                       "never-started sound gave back nothing";

  // Releasing the sound returns both remaining references, taking the count from 2 to 0, and the
  // clip is unloaded.
  Effects().ReleasePersistentEffectAudio(march, true);
  EXPECT_EQ(Effects().GetPersistentAudioCount(), 0);
  EXPECT_EQ(Audio().GetClipAsset("audio/march"), nullptr);
}

TEST_F(EffectAudio, AnEmitterSharedByTwoLoopingWarSoundsKeysItsSourcesByClip) {
  EffectAudioActor* fight =
      Effects().SpwanPersistentEffectAudio(AudioGroup::War, "audio/march", 0.0f, nullptr, true);
  ASSERT_NE(fight, nullptr);
  AudioSourceActor* emitter = fight->GetArmyAudioSource();
  ASSERT_NE(emitter, nullptr);
  EffectAudioActor* shots =
      Effects().SpwanPersistentEffectAudio(AudioGroup::War, "audio/shot", 0.0f, emitter, true);
  EffectFrames(4);
  EXPECT_EQ(emitter->GetSourceCount(), 2) << "no group name: one engine source per clip";
  // The keys are the last part of the clip path, so "audio/march" is found as "march".
  ASSERT_TRUE(emitter->SourceOf("march") && emitter->SourceOf("shot"));
  EXPECT_TRUE(emitter->SourceOf("march")->GetIsPlaying());
  EXPECT_TRUE(emitter->SourceOf("shot")->GetLoop());
  // The borrower goes back first, while the sound that came with the emitter is still alive; only
  // that owner is released with true.
  Effects().ReleasePersistentEffectAudio(shots, false);
  Effects().ReleasePersistentEffectAudio(fight, true);
  EXPECT_EQ(Effects().GetPersistentAudioCount(), 0);
}

TEST_F(EffectAudio, WithoutATemplateSourcesAreRefusedWithAnError) {
  // SetUp already started the manager with a working template, so it has to end and start again
  // for the replaced script function to count.
  Effects().End();
  RunScript("function GetDefineAudioPath() return '' end");
  Effects().Start();
  EXPECT_FALSE(Effects().GetIsAudioSrcReady());
  Effects().SpwanEffectAudio(AudioGroup::Skill, "audio/shot", false, 0.0f, {});
  EffectFrames(3);
  // The sound object is still created and can be looked up, but it never becomes ready, so no tile
  // is made for it.
  EXPECT_FALSE(Effects().GetEffectAudio("audio/shot")->GetIsAudioReady());
  EXPECT_EQ(Effects().GetTileAudioSourceCount(), 0);
}

}  // namespace
}  // namespace audio_test
