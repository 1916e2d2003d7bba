/*
 * Plays one-shots and loops through audio sources, with clips cached by path. A play call picks a
 * source, sets its volume and asks the cached asset to load; the callback starts the sound if the
 * source still exists. Pooled elements in use are also listed in _playingAudioSource, which the
 * volume and stop-all methods walk. Init takes the shared source from the same pool and keeps it.
 */
#include "home/buildings/home_audio_manager.h"

#include <algorithm>

#include "common/audio/asset_audio.h"
#include "common/audio/audio_layer.h"
#include "common/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr const char* kSourceName = "HomeAudioSource";
constexpr const char* kMasterMixer = "audio/mixer/master";
constexpr const char* kSnapshot = "Shoot_music";
constexpr float kSnapshotSeconds = 1.0f;

// Without an AudioManager the layer counts as not muted.
bool SoundMuted() {
  const AudioManager* audio = AudioManager::TryInstance();
  return audio && audio->IsMute(EAudioLayer::Sound);
}

}  // namespace

HomeAudioManager::HomeAudioSourceObj::HomeAudioSourceObj(velk::Transform* parent) {
  velk::SceneObject* object = velk::SceneObject::Create(kSourceName, parent);
  audioSource = velk::Weak<velk::AudioSource>(object->AddComponent<velk::AudioSource>());
  if (AudioManager* audio = AudioManager::TryInstance())
    audio->SetAudioSourceMixerGroup(audioSource.Get(), _battleMixerPath, _battleMixerName);
}

// With a local volume of 0.8, a cap of 0.5 gives 0.5 and a cap of 1.0 gives 0.8.
void HomeAudioManager::HomeAudioSourceObj::UpdateVolume(float globalVolume) {
  if (velk::AudioSource* source = audioSource.Get())
    source->SetVolume(std::min(localVolume, globalVolume));
}

void HomeAudioManager::HomeAudioSourceObj::Destroy() {}

HomeAudioManager::HomeAudioManager() = default;

HomeAudioManager::~HomeAudioManager() = default;

// A repeated call keeps the shared source but requests the snapshot again.
void HomeAudioManager::Init() {
  if (!_homeAudioSource) {
    _homeAudioSource = velk::Ref<HomeAudioSourceObj>(TakeSource());
    RouteToBattle(_homeAudioSource->audioSource.Get());
  }
  ChangeMixerSnapshot();
}

void HomeAudioManager::ChangeMixerSnapshot() {
  if (AudioManager* audio = AudioManager::TryInstance())
    audio->ChangeMixerSnapshot(kMasterMixer, kSnapshot, kSnapshotSeconds);
}

// An idle element is reused first; the count rises only when a new one is made.
HomeAudioManager::HomeAudioSourceObj* HomeAudioManager::TakeSource() {
  velk::Ref<HomeAudioSourceObj> element;
  if (_audioSourcePool.TryOutInstance(element)) return element.Get();
  auto made = velk::MakeRef<HomeAudioSourceObj>(GetTransform());
  ++_madeSources;
  return _audioSourcePool.CacheInstance(made.Get());
}

// The checks let a loop be stopped twice without closing it twice, and keep the shared source out
// of the idle set.
void HomeAudioManager::ReturnSource(HomeAudioSourceObj* element) {
  if (element && element->IsInUse() && element != _homeAudioSource.Get())
    _audioSourcePool.Close(element);
}

void HomeAudioManager::RouteToBattle(velk::AudioSource* source) {
  if (AudioManager* audio = AudioManager::TryInstance())
    audio->SetAudioSourceMixerGroup(source, _battleMixerPath, _battleMixerName);
}

AssetAudio& HomeAudioManager::ClipAsset(const std::string& audioPath) {
  if (velk::Ref<AssetAudio>* found = _clipAssets.Find(audioPath)) return **found;
  return *_clipAssets.Set(audioPath, velk::MakeRef<AssetAudio>(audioPath, EAudioLayer::Sound));
}

// StopLoopSound leaves its element in the list, so a reused one may already be there; a second
// entry is avoided. Null arrives here when a sound is played before Init.
void HomeAudioManager::JoinPlaying(HomeAudioSourceObj* element) {
  if (!element) return;
  const bool listed = std::any_of(
      _playingAudioSource.begin(), _playingAudioSource.end(),
      [element](const velk::Ref<HomeAudioSourceObj>& entry) { return entry.Get() == element; });
  if (!listed) _playingAudioSource.emplace_back(element);
}

// While muted it returns before any clip is requested, so that sound is not made up for later.
void HomeAudioManager::PlaySound(const std::string& audioPath, velk::AudioSource* audioSource,
                                 bool checkLimit) {
  if (audioPath.empty()) return;
  velk::AudioSource* source = audioSource;
  if (source) {
    RouteToBattle(source);
  } else if (_homeAudioSource) {
    source = _homeAudioSource->audioSource.Get();
  }
  JoinPlaying(_homeAudioSource.Get());
  if (SoundMuted()) return;
  if (source) source->SetVolume(GetGlobalVolume());
  // The clip may arrive after the source has gone, so the callback holds it weakly and checks.
  velk::Weak<velk::AudioSource> target(source);
  ClipAsset(audioPath).Load(
      AssetAudio::ClipCallback::Closure(this, [target](velk::AudioClip* clip) {
        velk::AudioSource* playing = target.Get();
        if (clip && playing) playing->PlayOneShot(clip);
      }));
}

// A muted call still hands out an element, so the caller can pass it to StopLoopSound as usual,
// but no clip is loaded for it.
HomeAudioManager::HomeAudioSourceObj* HomeAudioManager::PlayLoopSound(
    const std::string& audioPath) {
  HomeAudioSourceObj* element = TakeSource();
  JoinPlaying(element);
  if (SoundMuted()) return element;
  if (velk::AudioSource* source = element->audioSource.Get()) source->SetVolume(GetGlobalVolume());
  velk::Weak<HomeAudioSourceObj> owner(element);
  ClipAsset(audioPath).Load(AssetAudio::ClipCallback::Closure(this, [owner](velk::AudioClip* clip) {
    HomeAudioSourceObj* loop = owner.Get();
    velk::AudioSource* source = loop ? loop->audioSource.Get() : nullptr;
    if (!clip || !source) return;
    source->SetClip(clip);
    source->SetLoop(true);
    // A loop stopped before its clip arrived stays silent.
    if (loop->IsInUse()) source->Play();
  }));
  return element;
}

void HomeAudioManager::StopLoopSound(HomeAudioSourceObj* homeAudioSourceObj) {
  if (!homeAudioSourceObj) return;
  if (velk::AudioSource* source = homeAudioSourceObj->audioSource.Get()) source->Stop();
  ReturnSource(homeAudioSourceObj);
}

void HomeAudioManager::StopAllLoopSound() {
  // Walking backwards keeps the unvisited indices valid: erasing entry 2 moves only entries
  // already seen. The copied reference keeps the element alive after its entry is erased.
  for (size_t i = _playingAudioSource.size(); i-- > 0;) {
    velk::Ref<HomeAudioSourceObj> element = _playingAudioSource[i];
    velk::AudioSource* source = element ? element->audioSource.Get() : nullptr;
    // A source playing one-shots without looping is passed over and stays listed.
    if (!source || !source->GetIsPlaying() || !source->GetLoop()) continue;
    source->Stop();
    _playingAudioSource.erase(_playingAudioSource.begin() + std::ptrdiff_t(i));
    // Stopped loops go back to the pool; otherwise every loop would make a new source.
    ReturnSource(element.Get());
  }
}

// One-shots on the shared source stop as well. The pool is not touched: a loop goes back when its
// holder calls StopLoopSound.
void HomeAudioManager::StopAllSound() {
  for (const velk::Ref<HomeAudioSourceObj>& element : _playingAudioSource) {
    velk::AudioSource* source = element ? element->audioSource.Get() : nullptr;
    if (source && source->GetIsPlaying()) source->Stop();
  }
  _playingAudioSource.clear();
}

// The lower cap wins: a layer at 0.6 and a home volume of 0.8 give 0.6. Without an AudioManager
// the layer counts as 1.
float HomeAudioManager::GetGlobalVolume() const {
  const AudioManager* audio = AudioManager::TryInstance();
  const float layer = audio ? audio->GetVolume(EAudioLayer::Sound) : 1.0f;
  return std::min(layer, globalVolume);
}

// Reaches listed elements only; a source brought by a caller of PlaySound keeps the volume it was
// given then.
void HomeAudioManager::SetGlobalVolume(float volume) {
  globalVolume = volume;
  const float cap = GetGlobalVolume();
  for (const velk::Ref<HomeAudioSourceObj>& element : _playingAudioSource)
    if (element) element->UpdateVolume(cap);
}

void HomeAudioManager::SetVolume(HomeAudioSourceObj* homeAudioSourceObj, float volume) {
  if (!homeAudioSourceObj) return;
  homeAudioSourceObj->localVolume = volume;
  homeAudioSourceObj->UpdateVolume(GetGlobalVolume());
}

// The home volume stays the same; the call serves to read the layer volume anew.
void HomeAudioManager::UpdateSystemVolue() { SetGlobalVolume(globalVolume); }

void HomeAudioManager::DestroyManager() { DestroySelf(); }

// Loops stop before their clips are unloaded, and the base class finishes last.
void HomeAudioManager::OnDestroy() {
  StopAllLoopSound();
  for (auto& entry : _clipAssets)
    if (entry.value) entry.value->UnLoad();
  _clipAssets.Clear();
  MonoSingleton<HomeAudioManager>::OnDestroy();
}
