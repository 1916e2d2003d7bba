// The layered audio manager: fades, finish actions, one-shot merging, voice events, stops,
// volumes and the clip references each layer holds.
#include "audio_fixture.h"

#include "engine/audio/audio_mixer.h"
#include "engine/content/data_asset.h"
#include "engine/scene/scene_object.h"

namespace audio_test {
namespace {

using Music = AudioWorld;

TEST_F(Music, TheFirstMusicRisesFromATenthToFullOverTwoSeconds) {
  AddClip("audio/theme", 10.0f);
  Audio().PlayMusic("audio/theme", true, nullptr);
  velk::AudioSource& music = Layer(EAudioLayer::Music);
  // The load takes a few frames, so wait for the start instead of assuming one; ten frames is the
  // limit.
  for (int i = 0; i < 10 && !music.GetIsPlaying(); ++i)
    Frames(1);
  ASSERT_TRUE(music.GetIsPlaying());
  // The rise covers 0.9 in 60 frames, or 0.015 a frame, so a volume just above 0.1 stays below 0.2
  // for the first six frames.
  EXPECT_LT(music.GetVolume(), 0.2f);
  Frames(30);
  // Thirty frames are one second of two: 0.1 + 0.9 / 2 = 0.55. The tolerance absorbs the few
  // frames that may pass before or after the start is seen.
  EXPECT_NEAR(music.GetVolume(), 0.55f, 0.1f) << "half way up";
  Frames(35);
  EXPECT_FLOAT_EQ(music.GetVolume(), 1.0f);
  EXPECT_EQ(Refs("audio/theme"), 1);
}

TEST_F(Music, AnotherMusicGivesTheOldReferenceBackAtOnceAndFadesThrough) {
  AddClip("audio/a", 10.0f);
  AddClip("audio/b", 10.0f);
  Audio().PlayMusic("audio/a", true, nullptr);
  // Seventy frames are about 2.3 s, enough for loading and the whole rise, so the change of music
  // begins from full volume.
  Frames(70);
  Audio().PlayMusic("audio/b", true, nullptr);
  Frames(2);
  // The manager no longer counts a reference, yet the source goes on playing the old clip while it
  // fades, so the bookkeeping runs ahead of what is heard.
  EXPECT_EQ(Refs("audio/a"), 0) << "released before the fade-down";
  EXPECT_EQ(Audio().GetClipAsset("audio/a"), nullptr);
  velk::AudioSource& music = Layer(EAudioLayer::Music);
  EXPECT_EQ(music.GetClip()->GetName(), "a") << "the old clip fades down first";
  // With the two frames above this makes 64, just past a fade-down of 60. The new clip has been
  // swapped in and is still near the bottom of its own rise.
  Frames(62);
  EXPECT_EQ(music.GetClip()->GetName(), "b");
  EXPECT_LT(music.GetVolume(), 0.2f);
  Frames(62);
  EXPECT_FLOAT_EQ(music.GetVolume(), 1.0f);
  EXPECT_EQ(Refs("audio/b"), 1);
}

TEST_F(Music, ReplayingTheSameMusicKeepsItsVolumeAndOneReference) {
  AddClip("audio/a", 10.0f);
  Audio().PlayMusic("audio/a", true, nullptr);
  Frames(70);
  velk::AudioSource& music = Layer(EAudioLayer::Music);
  const float before = music.GetTime();
  Audio().PlayMusic("audio/a", true, nullptr);
  Frames(30);
  EXPECT_FLOAT_EQ(music.GetVolume(), 1.0f) << "no dip";
  EXPECT_GT(music.GetTime(), before) << "not restarted yet";
  Frames(35);
  // Without a restart the position would be about 4.5 s after these 135 frames, and a 10 s clip
  // cannot have looped by then, so a small value can only mean a restart.
  EXPECT_LT(music.GetTime(), 0.5f) << "restarted about 2 s later";
  EXPECT_EQ(Refs("audio/a"), 1);
}

TEST_F(Music, TheFinishActionRunsOnceFourSecondsBeforeTheEnd) {
  struct Counter : velk::Object {
    int calls = 0;
    void Hit() { ++calls; }
  };
  auto counter = velk::MakeRef<Counter>();
  AddClip("audio/long", 8.0f);
  AddClip("audio/short", 3.0f);
  Audio().PlayMusic("audio/long", true, AudioManager::Action(counter.Get(), &Counter::Hit));
  // Four seconds before the end of an 8 s clip is 4 s after its start, or 120 frames. At 100
  // frames the action is still due; at 130 it has run.
  Frames(100);
  EXPECT_EQ(counter->calls, 0);
  Frames(30);
  EXPECT_EQ(counter->calls, 1) << "about 4 s before the end of 8 s";
  Frames(150);
  EXPECT_EQ(counter->calls, 1) << "a looping clip calls it once";

  Audio().PlayMusic("audio/short", false, AudioManager::Action(counter.Get(), &Counter::Hit));
  // A 3 s clip has no point four seconds before its end. The long clip first fades down for 60
  // frames and the short one rises for 60, so the call falls near frame 120.
  Frames(130);
  EXPECT_EQ(counter->calls, 2) << "a short clip calls it right after the fade-in";

  Audio().PlayMusic("audio/long", true, AudioManager::Action(counter.Get(), &Counter::Hit));
  Frames(70);
  Audio().Stop(EAudioLayer::Music, false);
  // The long clip would have passed its 4 s mark within these frames, so an unchanged count shows
  // that the stop discarded the action.
  Frames(150);
  EXPECT_EQ(counter->calls, 2) << "never after a stop";
}

using OneShots = AudioWorld;

TEST_F(OneShots, EqualClipNamesMergeWithinAFrame) {
  AddClip("audio/hit", 1.0f);
  // Another path but the same last part, so both clips are named hit; merging goes by the clip's
  // name and not by its path.
  AddClip("other/hit", 1.0f);
  Audio().PlaySound("audio/hit");
  Audio().PlaySound("other/hit");
  Frames(3);
  velk::AudioEngine::Update(0.0f);
  const int before = velk::AudioEngine::PlayingVoiceCount();
  EXPECT_EQ(before, 1) << "both loaded in one frame: one play";
  Audio().PlaySound("audio/hit");
  Audio().PlaySound("audio/hit");
  Audio().PlaySound("other/hit");
  Frames(1);
  // Three requests in one frame add a single voice. The clips last 1 s, so the earlier voice is
  // still sounding and is part of the count.
  EXPECT_EQ(velk::AudioEngine::PlayingVoiceCount(), before + 1);
  Audio().PlaySound("audio/hit");
  Frames(1);
  EXPECT_EQ(velk::AudioEngine::PlayingVoiceCount(), before + 2) << "the next frame overlaps";
  // Merged plays take references too: 1 + 2 + 1 requests for audio/hit and 1 + 1 for other/hit.
  EXPECT_EQ(Refs("audio/hit"), 4) << "game sounds stay loaded";
  EXPECT_EQ(Refs("other/hit"), 2);
}

TEST_F(OneShots, InterfaceSoundsWaitForTheStartAndRespectMute) {
  AddClip("audio/btn_click", 0.2f);
  // The fixture has already started the manager, so it is ended here to reach the state before a
  // start.
  Audio().End();
  Audio().PlayUISound("audio/btn_click");
  EXPECT_EQ(Audio().GetClipAssetCount(), 0) << "not started: nothing";
  Audio().Start();
  Audio().Mute(EAudioLayer::UI, true);
  Audio().PlayUISound("audio/btn_click");
  // A muted play leaves no clip holder behind, so there is nothing to release for it later.
  EXPECT_EQ(Audio().GetClipAssetCount(), 0);
  Audio().Mute(EAudioLayer::UI, false);
  Audio().PlayUISound("audio/btn_click");
  Frames(3);
  EXPECT_TRUE(Layer(EAudioLayer::UI).GetIsPlaying());
  // Releasing a layer drops its clips outright instead of lowering their counts by one.
  Audio().ReleaseLayer(EAudioLayer::UI);
  EXPECT_EQ(Audio().GetClipAssetCount(), 0) << "whatever the count";
}

using Voices = AudioWorld;

TEST_F(Voices, VoicesTellTheScriptsWhenTheyStartAndEnd) {
  AddClip("voice/a", 0.5f);
  AddClip("voice/b", 0.5f);
  Audio().Mute(EAudioLayer::Voice, true);
  Audio().PlayVoice("voice/a");
  Frames(1);
  // A voice that is muted reports neither a start nor an end.
  EXPECT_EQ(TakeLog(), "");
  Audio().Mute(EAudioLayer::Voice, false);

  Audio().PlayVoice("voice/a");
  Frames(5);
  Audio().PlayVoice("voice/b");
  Frames(5);
  // Each start sends its own event, with 1 as the second argument; an end sends 0. The second
  // voice replaces the first after 5 of its 15 frames, and no end is reported for the one cut
  // short.
  EXPECT_EQ(TakeLog(), "9551(2,1) 9551(2,1) ");
  EXPECT_EQ(Refs("voice/a"), 0);
  Frames(20);
  EXPECT_EQ(TakeLog(), "9551(2,0) ") << "one end for overlapping voices";

  Audio().PlayVoice("voice/a");
  Frames(2);
  // Discards the start event so that the next reading holds only what the stop sends.
  TakeLog();
  Audio().Stop(EAudioLayer::Voice, false);
  EXPECT_EQ(TakeLog(), "9551(2,0) ") << "a stop ends it at once";
  // Runs past the point where the 0.5 s clip would have ended, to show that its natural end is not
  // reported on top of the stop.
  Frames(20);
  EXPECT_EQ(TakeLog(), "");
}

using Layers = AudioWorld;

TEST_F(Layers, AFadedStopLeavesTheSourceSilentUntilTheNextPlay) {
  AddClip("audio/amb", 10.0f);
  Audio().Stop(EAudioLayer::Ambient, true);
  Frames(1);
  // A faded stop on an idle layer must not start a fade, which would take the volume to zero with
  // nothing playing.
  EXPECT_FLOAT_EQ(Layer(EAudioLayer::Ambient).GetVolume(), 1.0f) << "not playing: nothing";

  Audio().PlayAmbient("audio/amb", true);
  Frames(70);
  Audio().Stop(EAudioLayer::Ambient, true);
  Frames(70);
  velk::AudioSource& ambient = Layer(EAudioLayer::Ambient);
  EXPECT_FALSE(ambient.GetIsPlaying());
  EXPECT_EQ(ambient.GetClip(), nullptr);
  // The fade leaves its final zero on the source after the clip is removed. Setting the layer's
  // volume writes to the source directly and lifts it again.
  EXPECT_FLOAT_EQ(ambient.GetVolume(), 0.0f);
  Audio().SetVolume(EAudioLayer::Ambient, 0.8f);
  EXPECT_FLOAT_EQ(ambient.GetVolume(), 0.8f);
}

TEST_F(Layers, VolumesClampPerLayerButNotForAll) {
  struct Case {
    float set;
    float stored;
  };
  // The per-layer setter keeps the stored value between 0 and 1, so 1.7 becomes 1 and -0.2 becomes
  // 0.
  for (Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.4f, 0.4f}}) {
    Audio().SetVolume(EAudioLayer::Sound, c.set);
    EXPECT_FLOAT_EQ(Audio().GetVolume(EAudioLayer::Sound), c.stored) << c.set;
  }
  Audio().SetAllVolume(1.7f);
  // The setter for all layers stores the value as given, so the layer's volume and its source's
  // volume can differ: 1.7 against 1.
  EXPECT_FLOAT_EQ(Audio().GetVolume(EAudioLayer::Music), 1.7f);
  EXPECT_FLOAT_EQ(Layer(EAudioLayer::Music).GetVolume(), 1.0f) << "the source clamps";
  Audio().SetRunSpeed(1.5f);
  EXPECT_FLOAT_EQ(Layer(EAudioLayer::Voice).GetPitch(), 1.5f);
  // A value outside the known layers throws instead of giving a default volume.
  EXPECT_THROW(Audio().GetVolume(EAudioLayer(7)), velk::KeyError);
}

TEST_F(Layers, ReplayAfterReleaseAllHoldsItsOwnReference) {
  AddClip("audio/a", 10.0f);
  Audio().PlayMusic("audio/a", true, nullptr);
  Frames(3);
  // The layer has to forget the path it held. If it still remembered it, the next play would take
  // one reference and then give back the supposed old one for the same path, leaving 0 instead of
  // 1.
  Audio().ReleaseAll();
  Audio().PlayMusic("audio/a", true, nullptr);
  Frames(3);
  EXPECT_EQ(Refs("audio/a"), 1) << "the released reference is not given back twice";
}

TEST_F(Layers, PerSourcePlaysTakeAReferenceUnlessSkipped) {
  AddClip("audio/loop", 1.0f);
  auto* source = velk::SceneObject::Create("Speaker")->AddComponent<velk::AudioSource>();
  EXPECT_TRUE(Audio().PlayLoopSound(source, "audio/loop"));
  Frames(2);
  EXPECT_TRUE(source->GetLoop());
  EXPECT_TRUE(source->GetIsPlaying());
  Audio().Mute(EAudioLayer::Sound, true);
  EXPECT_FALSE(Audio().PlaySound(source, "audio/loop", EAudioLayer::Sound));
  EXPECT_FALSE(Audio().Play(nullptr, "audio/loop"));
  // Only the loop that really started took a reference; the two plays that returned false took
  // none, so a caller releases just when the play returned true.
  EXPECT_EQ(Refs("audio/loop"), 1);
  Audio().ReleaseAudioClip("audio/loop");
  EXPECT_EQ(Audio().GetClipAsset("audio/loop"), nullptr);
  // Releasing a path that was never loaded has to pass quietly.
  Audio().ReleaseAudioClip("audio/never");
}

TEST_F(Layers, MixerGroupsAndSnapshotsComeFromTheMixerAsset) {
  auto mixer = velk::MakeRef<velk::AudioMixer>();
  // UIClick also contains UI, so it is there to show that the group taken is Master/UI.
  mixer->groups = {{"Master", "", 1.0f}, {"UI", "Master", 1.0f}, {"UIClick", "Master", 1.0f}};
  mixer->snapshots = {{"Quiet", {{"UI", 0.2f}}}};
  const std::string json = velk::DataAsset::ToJson(*mixer);
  // The factory captures the text by value and builds a mixer from it when the resource is loaded,
  // so the object made above is not the one under test.
  velk::BuiltinResources::Register("mixer/main", [json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::DataAsset::FromJson("main", json, error);
  });
  Audio().SetLayerMixerGroup(EAudioLayer::UI, "mixer/main", "UI");
  velk::AudioMixerGroup* group = Layer(EAudioLayer::UI).GetOutputAudioMixerGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetPath(), "Master/UI") << "the first match";
  Audio().SetLayerMixerGroup(EAudioLayer::UI, "mixer/main", "Voice");
  EXPECT_EQ(Layer(EAudioLayer::UI).GetOutputAudioMixerGroup(), group) << "no match: unchanged";
  Audio().SetLayerMixerGroup(EAudioLayer::Music, "mixer/missing", "UI");
  EXPECT_EQ(Layer(EAudioLayer::Music).GetOutputAudioMixerGroup(), nullptr);

  Audio().ChangeMixerSnapshot("mixer/main", "Quiet", 0.0f);
  velk::AudioEngine::Update(0.0f);
  // The group was obtained through the layer and the snapshot through the path, so this holds only
  // if both use the same loaded mixer. The change takes 0 seconds, so an update of no time is
  // enough to apply it.
  EXPECT_FLOAT_EQ(group->GetVolume(), 0.2f);
  Audio().ChangeMixerSnapshot("mixer/main", "Missing", 0.0f);
  EXPECT_FLOAT_EQ(group->GetVolume(), 0.2f);
}

}  // namespace
}  // namespace audio_test
