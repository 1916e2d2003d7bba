// The clip holder, the world and effect sources and the listener manager.
#include "audio_fixture.h"

#include "common/audio/particle_audio_source.h"
#include "common/audio/world_audio_source.h"
#include "engine/audio/audio_listener.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace audio_test {
namespace {

// Records deliveries as text, so one comparison checks their number, order and content. It is an
// Object because the callbacks bind to an object and a method.
struct Journal : velk::Object {
  std::string text;
  void Got(velk::AudioClip* clip) { text += clip ? clip->GetName() + " " : "null "; }
};

using Holders = AudioWorld;

TEST_F(Holders, LoadsTakeOneReferenceEachAndDeliverInOrder) {
  AddClip("audio/a", 0.5f);
  auto journal = velk::MakeRef<Journal>();
  auto holder = velk::MakeRef<AssetAudio>("audio/a", EAudioLayer::Sound);
  holder->Load(AssetAudio::ClipCallback(journal.Get(), &Journal::Got));
  holder->Load(AssetAudio::ClipCallback(journal.Get(), &Journal::Got));
  Frames(2);
  // Both loads were made before any frame, so both wait and are then answered together. The clip
  // registered as audio/a carries only the last part of its path as its name.
  EXPECT_EQ(journal->text, "a a ");
  EXPECT_EQ(holder->RefCount(), 2);
  holder->Load(nullptr);
  EXPECT_EQ(holder->RefCount(), 3) << "a null callback still takes one";
  holder->Load(AssetAudio::ClipCallback(journal.Get(), &Journal::Got));
  EXPECT_EQ(journal->text, "a a a ") << "a loaded clip is handed over at once";
  // Release returns the count after the decrement: two loads, one null callback and one immediate
  // delivery make 4, so 3 remain.
  EXPECT_EQ(holder->Release(), 3);
  holder->UnLoad();
}

TEST_F(Holders, AFailedLoadAnswersNullNowAndLater) {
  auto journal = velk::MakeRef<Journal>();
  auto holder = velk::MakeRef<AssetAudio>("audio/missing", EAudioLayer::Sound);
  holder->Load(AssetAudio::ClipCallback(journal.Get(), &Journal::Got));
  Frames(2);
  // No frame follows this call, so the second null is delivered on the spot: the failure is
  // remembered rather than tried again.
  holder->Load(AssetAudio::ClipCallback(journal.Get(), &Journal::Got));
  EXPECT_EQ(journal->text, "null null ");
  // A load that failed still takes its reference, so callers release in the same way whatever the
  // outcome.
  EXPECT_EQ(holder->RefCount(), 2);
  EXPECT_EQ(holder->Release(), 1);
  EXPECT_EQ(holder->Release(), 0);
  // The count is not held at zero; one release too many shows as a negative number.
  EXPECT_EQ(holder->Release(), -1);
}

using Sources = AudioWorld;

WorldAudioSource* MakeWorldSource(const std::string& path, bool preload, bool playOnAwake,
                                  bool loop) {
  velk::SceneObject* object = velk::SceneObject::Create("Torch");
  // Kept inactive while the components are added and the fields filled in, so that activation, the
  // last step, finds the path and flags already set. The object owns the returned component.
  object->SetActive(false);
  object->AddComponent<velk::AudioSource>();
  auto* world = object->AddComponent<WorldAudioSource>();
  world->clipPath = path;
  world->bPreLoadAudio = preload;
  world->bPlayOnAwake = playOnAwake;
  world->bLoop = loop;
  object->SetActive(true);
  return world;
}

TEST_F(Sources, AWorldSourceHoldsOneReferenceFromMakingToEnd) {
  AddClip("audio/fire", 1.0f);
  AddClip("audio/wind", 1.0f);
  WorldAudioSource* world = MakeWorldSource("audio/fire", true, true, true);
  Frames(2);
  // Preloading and playing on awake both need the clip, yet together they hold a single reference.
  EXPECT_EQ(Refs("audio/fire"), 1);
  EXPECT_TRUE(world->GetAudioSource()->GetIsPlaying());

  // Switching takes the new path and gives back the old one. That was the only reference to
  // audio/fire, so its holder disappears altogether.
  world->PlaySound("audio/wind");
  EXPECT_EQ(Refs("audio/wind"), 1);
  EXPECT_EQ(Audio().GetClipAsset("audio/fire"), nullptr) << "the old path went back";

  // With the layer muted the play is skipped before anything is exchanged, so the source still
  // owes exactly one release, for audio/wind.
  Audio().Mute(EAudioLayer::Sound, true);
  world->PlaySound("audio/fire");
  EXPECT_EQ(world->GetCacheSoundPath(), "audio/wind") << "a skipped play keeps what it holds";
  Audio().Mute(EAudioLayer::Sound, false);

  world->GetSceneObject()->Destroy();
  // Destroying the object returns that last reference at once, without a frame.
  EXPECT_EQ(Audio().GetClipAssetCount(), 0);
}

TEST_F(Sources, AnEffectSoundWaitsItsDelayOverTheRunSpeed) {
  auto clip = Tone("boom", 0.5f);
  velk::SceneObject* object = velk::SceneObject::Create("Blast");
  object->AddComponent<velk::AudioSource>();
  auto* effect = object->AddComponent<Particle3DAudioSource>();
  effect->SetAudioClip(clip.Get());
  effect->delayTime = 0.5f;
  // The wait is the delay divided by the speed: 0.5 / 2 = 0.25 s. Six frames of 1/30 s make 0.2 s,
  // still silent; nine make 0.3 s, so it plays.
  effect->SetRunSpeed(2.0f);
  effect->Play();
  Frames(6);
  velk::AudioEngine::Update(0.0f);
  EXPECT_FALSE(object->GetComponent<velk::AudioSource>()->GetIsPlaying()) << "0.2 s";
  Frames(3);
  EXPECT_TRUE(object->GetComponent<velk::AudioSource>()->GetIsPlaying()) << "0.3 s";
  // The run speed also becomes the pitch, so the sound keeps pace with the effect.
  EXPECT_FLOAT_EQ(object->GetComponent<velk::AudioSource>()->GetPitch(), 2.0f);

  effect->Stop();
  effect->Play();
  // Two frames are about 0.07 s, well inside the wait. The ten after the stop would have passed
  // 0.25 s, so silence shows that the pending start was dropped.
  Frames(2);
  effect->Stop();
  Frames(10);
  EXPECT_FALSE(object->GetComponent<velk::AudioSource>()->GetIsPlaying()) << "cancelled";

  Audio().Mute(EAudioLayer::Sound, true);
  // Without a delay nothing is left to wait for, so the silence right after Play comes from the
  // mute alone.
  effect->delayTime = 0.0f;
  effect->Play();
  EXPECT_FALSE(object->GetComponent<velk::AudioSource>()->GetIsPlaying()) << "muted";
}

using Listener = AudioWorld;

TEST_F(Listener, TheListenerFollowsTheNamedCamera) {
  AudioListenerManager* listeners = AudioListenerManager::Instance();
  listeners->Start();
  velk::SceneObject* eye = velk::SceneObject::Create("Eye");
  auto* camera = eye->AddComponent<velk::Camera>();
  auto* own = eye->AddComponent<velk::AudioListener>();
  eye->GetTransform()->SetPosition({5.0f, 10.0f, -3.0f});
  listeners->SetFollowCamera(camera);
  EXPECT_FALSE(own->IsEnabled()) << "only the manager's listener hears";
  EXPECT_EQ(velk::AudioListener::Current()->GetSceneObject(), listeners->GetRoot());
  // The position is taken over when the camera is set, before any tick.
  EXPECT_EQ(listeners->GetRoot()->GetTransform()->GetPosition(), velk::Vector3(5.0f, 10.0f, -3.0f));

  eye->GetTransform()->SetPosition({6.0f, 10.0f, -3.0f});
  // Later movement reaches the listener only through the manager's tick.
  listeners->Tick(kFrame);
  EXPECT_EQ(listeners->GetRoot()->GetTransform()->GetPosition().x, 6.0f);

  listeners->SetFollowCamera(nullptr);
  eye->GetTransform()->SetPosition({9.0f, 10.0f, -3.0f});
  listeners->Tick(kFrame);
  EXPECT_EQ(listeners->GetRoot()->GetTransform()->GetPosition().x, 6.0f) << "stays";
  // Naming the camera again copies x = 9 immediately. The tick after the camera is destroyed must
  // then cope with its absence and leave the listener there.
  listeners->SetFollowCamera(camera);
  eye->Destroy();
  listeners->Tick(kFrame);
  EXPECT_EQ(listeners->GetRoot()->GetTransform()->GetPosition().x, 9.0f);
}

}  // namespace
}  // namespace audio_test
