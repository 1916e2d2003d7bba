/*
 * Turns each play request into a reference on a clip holder shared by path and, once the clip is
 * loaded, swaps it onto the layer's source or queues it as a one-shot. Music, ambience and voice
 * are swapped, with fades, finish waits and the voice watch running as routines on the layer's
 * `AudioTask`. Game and interface sounds wait in a queue that `Tick` empties. Requests for a
 * caller's own source bypass the layers but use the same holders. The layers exist only between
 * `Start` and `Destroy`.
 */
#include "common/audio/audio_manager.h"

#include <algorithm>
#include <vector>

#include "common/audio/asset_audio.h"
#include "common/audio/asset_mixer.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/base/clock.h"
#include "engine/content/media_assets.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

using velk::AudioClip;
using velk::AudioSource;
using velk::Ref;
using velk::Routine;
using velk::Weak;

namespace {

// `Start`, `Destroy` and the global `Mute` walk this list, so a layer missing here gets no
// wrapper. A new layer also needs its case in `LayerName` and `OnLayerClip`.
constexpr EAudioLayer kLayers[] = {EAudioLayer::Music, EAudioLayer::Ambient, EAudioLayer::Voice,
                                   EAudioLayer::Sound, EAudioLayer::UI};

const char* LayerName(EAudioLayer layer) {
  switch (layer) {
    case EAudioLayer::Music:
      return "Music";
    case EAudioLayer::Ambient:
      return "Ambient";
    case EAudioLayer::Voice:
      return "Voice";
    case EAudioLayer::Sound:
      return "Sound";
    case EAudioLayer::UI:
      return "UI";
  }
  return "Layer";
}

// `kReplace` and `kLoop` set the source's clip and loop flag; `kOneShot` leaves both alone. The
// values travel as plain `int` because the header does not know this enum.
enum SourcePlay { kOneShot = 0, kReplace = 1, kLoop = 2 };

// Moves the source's volume from `from` to `to` over the fade time while it plays; the last
// value is written one frame before the ramp ends.
Routine Ramp(Weak<AudioSource> source, float from, float to) {
  float elapsed = 0.0f;
  // A source that is not playing skips the loop, so a ramp on a silent layer jumps to `to` and
  // costs one frame. On a playing one, a ramp from 1.0 to 0.1 stands at 0.55 after one of its two
  // seconds.
  while (source && source->GetIsPlaying() && elapsed < AudioManager::kFadeSeconds) {
    elapsed += velk::Time::DeltaTime();
    const float share = std::clamp(elapsed / AudioManager::kFadeSeconds, 0.0f, 1.0f);
    source->SetVolume(from + share * (to - from));
    co_yield velk::NextFrame{};
  }
  if (source) source->SetVolume(to);
  co_yield velk::NextFrame{};
}

}  // namespace

// The object is a child of the manager's root, so it goes when the root is destroyed. The wrapper
// points to it and its components weakly, which is why users test those pointers first.
AudioManager::AudioSourceWrapper::AudioSourceWrapper(EAudioLayer layer, velk::SceneObject* root) {
  velk::SceneObject* go = velk::SceneObject::Create(LayerName(layer), root->GetTransform());
  Go = go;
  changeTask = go->AddComponent<AudioTask>();
  AudioSource* source = go->AddComponent<AudioSource>();
  source->SetVolume(1.0f);
  source->SetPitch(1.0f);
  Source = source;
}

AudioManager::AudioSourceWrapper::~AudioSourceWrapper() = default;

velk::SceneObject* AudioManager::AudioSourceWrapper::GetGo() const { return Go.Get(); }
AudioSource* AudioManager::AudioSourceWrapper::GetSource() const { return Source.Get(); }
AudioTask* AudioManager::AudioSourceWrapper::GetChangeTask() const { return changeTask.Get(); }

AudioManager::AudioManager() = default;

void AudioManager::Start() {
  ModuleManager<AudioManager>::Start();
  velk::SceneObject* root = velk::SceneObject::Create("[AudioManager]");
  root->KeepAcrossSceneLoads();
  _root = root;
  for (EAudioLayer layer : kLayers) {
    _audioSourceWrappers.Set(layer, velk::MakeRef<AudioSourceWrapper>(layer, root));
  }
  bInit = true;
}

// `Stop` needs the wrappers and `ReleaseAll` walks them to clear their paths, so the map is
// cleared only afterwards. The stop does not fade, because the objects that would run the routine
// are about to be destroyed.
void AudioManager::Destroy() {
  for (EAudioLayer layer : kLayers) {
    if (_audioSourceWrappers.Contains(layer)) Stop(layer, false);
  }
  ReleaseAll();
  _audioSourceWrappers.Clear();
  if (velk::SceneObject* root = _root.Get()) root->Destroy();
  _root.Reset();
  bInit = false;
}

// Dereferences without a test, so the layer must have its entry from `Start`.
AudioManager::AudioSourceWrapper& AudioManager::Wrapper(EAudioLayer layer) const {
  return *_audioSourceWrappers.At(layer);
}

AudioManager::AudioSourceWrapper* AudioManager::GetLayer(EAudioLayer layer) const {
  const Ref<AudioSourceWrapper>* found = _audioSourceWrappers.Find(layer);
  return found ? found->Get() : nullptr;
}

AssetAudio* AudioManager::GetClipAsset(const std::string& location) const {
  const Ref<AssetAudio>* found = _clipAssets.Find(location);
  return found ? found->Get() : nullptr;
}

// An existing holder keeps the layer it was made for, whatever `layer` says now. A path preloaded
// for Ambient and later played as Music still goes with `ReleaseLayer(Ambient)`.
AssetAudio& AudioManager::HolderOf(const std::string& location, EAudioLayer layer) {
  if (Ref<AssetAudio>* found = _clipAssets.Find(location)) return **found;
  return *_clipAssets.Set(location, velk::MakeRef<AssetAudio>(location, layer));
}

// The first use of a path loads the mixer synchronously. One that failed to load is kept too, so
// later calls find no group instead of loading again, until `ReleaseAll` forgets it.
AssetMixer& AudioManager::MixerOf(const std::string& mixerPath) {
  if (Ref<AssetMixer>* found = _auidoMixers.Find(mixerPath)) return **found;
  return *_auidoMixers.Set(mixerPath, velk::MakeRef<AssetMixer>(mixerPath));
}

// There is no mute test here, unlike for voices and sounds: muted music still starts and runs
// silently, so unmuting lets it be heard from where it has got to.
void AudioManager::PlayMusic(const std::string& location, bool loop, Action finishCb) {
  if (location.empty()) return;
  PlayOnLayer(EAudioLayer::Music, location, loop, std::move(finishCb));
}

void AudioManager::PlayAmbient(const std::string& location, bool loop) {
  if (location.empty()) return;
  PlayOnLayer(EAudioLayer::Ambient, location, loop, nullptr);
}

void AudioManager::PlayVoice(const std::string& location) {
  if (location.empty() || IsMute(EAudioLayer::Voice)) return;
  PlayOnLayer(EAudioLayer::Voice, location, false, nullptr);
}

void AudioManager::PlaySound(const std::string& location) {
  if (location.empty() || IsMute(EAudioLayer::Sound)) return;
  PlayOnLayer(EAudioLayer::Sound, location, false, nullptr);
}

void AudioManager::PlayUISound(const std::string& location) {
  // `bInit` is tested before `IsMute`, which reaches into the wrapper map, so a request before
  // `Start` or after `Destroy` is dropped.
  if (!bInit || location.empty() || IsMute(EAudioLayer::UI)) return;
  PlayOnLayer(EAudioLayer::UI, location, false, nullptr);
}

void AudioManager::PlayOnLayer(EAudioLayer layer, const std::string& location, bool loop,
                               Action finishCb) {
  AssetAudio& holder = HolderOf(location, layer);
  // Runs inside this call when the clip is already loaded, otherwise when the load ends, by which
  // time the caller's string may be gone; hence the captures by value.
  holder.Load(ClipCallback::Closure(this, [this, layer, location, loop, finishCb](AudioClip* clip) {
    OnLayerClip(layer, location, loop, finishCb, clip);
  }));
}

void AudioManager::OnLayerClip(EAudioLayer layer, const std::string& location, bool loop,
                               Action finishCb, AudioClip* clip) {
  // A load can finish after `Destroy` has cleared the layers. After a failed load the layer simply
  // goes on with what it was playing.
  if (!clip || !_audioSourceWrappers.Contains(layer)) return;
  AudioSourceWrapper& wrapper = Wrapper(layer);
  switch (layer) {
    case EAudioLayer::Music:
    case EAudioLayer::Ambient:
    case EAudioLayer::Voice: {
      const bool fade = layer != EAudioLayer::Voice;
      ReplaceClip(wrapper, clip, layer == EAudioLayer::Voice ? false : loop, fade,
                  layer == EAudioLayer::Music ? finishCb : nullptr);
      // The layer holds one reference, that of its current clip: the new one is taken, so the
      // previous one goes back (the same path keeps its clip loaded).
      if (!wrapper.curPlaySoundPath.empty()) ReleaseAudioClip(wrapper.curPlaySoundPath);
      break;
    }
    case EAudioLayer::Sound:
    case EAudioLayer::UI:
      QueueOneShot(wrapper, clip);
      break;
  }
  wrapper.curPlaySoundPath = location;
  // A voice has already been started here, because `ReplaceClip` plays at once without a fade or
  // action. The end watch relies on that: it reports the end immediately for a source that is not
  // playing.
  TryToChangeLayerSnapshot(layer);
}

void AudioManager::ReplaceClip(AudioSourceWrapper& wrapper, AudioClip* clip, bool loop, bool fade,
                               Action finishCb) {
  AudioSource* source = wrapper.Source.Get();
  AudioTask* task = wrapper.changeTask.Get();
  if (!source || !task) return;
  source->SetLoop(loop);
  // Drops a running fade, finish wait or voice watch without calling its action. The flag is
  // cleared with it, since a dropped watch can no longer do so and `WatchClipEnd` would refuse the
  // next one.
  task->StopAll();
  wrapper.isListenerAuidoState = false;
  // An interrupted ramp leaves the source somewhere in between, and a faded stop leaves it at 0.
  source->SetVolume(wrapper._volume);
  if (!finishCb && !fade) {
    source->SetClip(clip);
    source->Play();
    return;
  }
  // The routine holds the clip strongly, as it may be set only after the fade down, but the
  // wrapper weakly, so it does not keep the layer alive.
  task->Run(ReplaceRoutine(Weak<AudioSourceWrapper>(&wrapper), Ref<AudioClip>(clip), fade,
                           std::move(finishCb)));
}

Routine AudioManager::ReplaceRoutine(Weak<AudioSourceWrapper> wrapper, Ref<AudioClip> clip,
                                     bool fade, Action finishCb) {
  if (!wrapper || !wrapper->Source) co_return;
  Weak<AudioSource> source = wrapper->Source;
  const float start = wrapper->_volume;
  // A layer volume of 0.8 dips to 0.08 and climbs back to 0.8, two seconds each way. Restarting
  // the clip already set keeps `low` equal to `start`, so there is no dip.
  const float low = source->GetClip() == clip.Get() ? start : start * kFadeLow;
  if (fade) co_yield Ramp(source, start, low);
  if (!source || !clip) co_return;
  source->SetClip(clip.Get());
  source->Play();
  if (fade) co_yield Ramp(source, low, start);
  if (!finishCb) co_return;
  // For a 180-second clip the action runs once the position reaches 176. The wait begins after the
  // fade up, so a clip shorter than the lead gets its action right then.
  while (source && clip && clip->GetLength() - source->GetTime() > kFinishLead) {
    co_yield velk::NextFrame{};
  }
  finishCb();
}

void AudioManager::QueueOneShot(AudioSourceWrapper& wrapper, AudioClip* clip) {
  if (!clip) return;
  // The key is the clip's name: three requests for one clip before a tick leave one entry, so it
  // sounds once. The stored reference holds the clip until it is played.
  if (!wrapper.playOneShotPath.TryAdd(clip->GetName(), Ref<AudioClip>(clip))) return;
  wrapper._clipState = AudioSourceWrapper::PlayClipState::PlayOneShot;
}

void AudioManager::Tick(float deltaTime) {
  ModuleManager<AudioManager>::Tick(deltaTime);
  for (auto& entry : _audioSourceWrappers) {
    AudioSourceWrapper& wrapper = *entry.value;
    if (wrapper._clipState != AudioSourceWrapper::PlayClipState::PlayOneShot) continue;
    // Taken out first, so that a sound queued by a callback waits for the next tick.
    auto queued = std::move(wrapper.playOneShotPath);
    wrapper.playOneShotPath = {};
    wrapper._clipState = AudioSourceWrapper::PlayClipState::None;
    AudioSource* source = wrapper.Source.Get();
    if (!source) continue;
    for (auto& shot : queued)
      source->PlayOneShot(shot.value.Get());
  }
}

// Leaves `curPlaySoundPath` and its clip reference in place; the next clip swapped onto the layer
// gives that reference back.
void AudioManager::Stop(EAudioLayer layer, bool fade) {
  AudioSourceWrapper& wrapper = Wrapper(layer);
  wrapper.isListenerAuidoState = false;
  AudioSource* source = wrapper.Source.Get();
  if (!source || !source->GetIsPlaying()) return;
  // Stays installed: a later watch replaces it.
  if (wrapper.playFinishCb) wrapper.playFinishCb();
  // Ends the watch too, which would otherwise see the source stop and run the finish action a
  // second time.
  if (AudioTask* task = wrapper.changeTask.Get()) task->StopAll();
  source->SetVolume(wrapper._volume);
  if (fade) {
    if (AudioTask* task = wrapper.changeTask.Get()) {
      task->Run(StopRoutine(Weak<AudioSourceWrapper>(&wrapper)));
      return;
    }
  }
  source->Stop();
  source->SetClip(nullptr);
}

Routine AudioManager::StopRoutine(Weak<AudioSourceWrapper> wrapper) {
  if (!wrapper || !wrapper->Source) co_return;
  Weak<AudioSource> source = wrapper->Source;
  // If the clip ends by itself meanwhile, the ramp finishes early and the source is cleared all
  // the same.
  co_yield Ramp(source, wrapper->_volume, 0.0f);
  if (!source) co_return;
  source->Stop();
  source->SetClip(nullptr);
}

void AudioManager::TryToChangeLayerSnapshot(EAudioLayer layer) {
  if (layer != EAudioLayer::Voice || !_audioSourceWrappers.Contains(layer)) return;
  if (auto* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(LuaEventKey::OnPlayAudioLayer, int64_t(kVoiceEventKind), int64_t(1));
  }
  // When one voice replaces another, the first watch is dropped unreported, so the scripts get 1,
  // 1, 0 and not 1, 0, 1, 0.
  WatchClipEnd(Wrapper(layer), Action(this, &AudioManager::VoiceEnded));
}

void AudioManager::VoiceEnded() {
  if (auto* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(LuaEventKey::OnPlayAudioLayer, int64_t(kVoiceEventKind), int64_t(0));
  }
}

void AudioManager::WatchClipEnd(AudioSourceWrapper& wrapper, Action finishCb) {
  if (wrapper.isListenerAuidoState) return;
  AudioSource* source = wrapper.Source.Get();
  AudioTask* task = wrapper.changeTask.Get();
  if (!source || !task || !source->GetIsPlaying()) {
    if (finishCb) finishCb();
    return;
  }
  wrapper.playFinishCb = std::move(finishCb);
  wrapper.isListenerAuidoState = true;
  task->Run(WatchRoutine(Weak<AudioSourceWrapper>(&wrapper)));
}

Routine AudioManager::WatchRoutine(Weak<AudioSourceWrapper> wrapper) {
  while (wrapper && wrapper->Source && wrapper->Source->GetIsPlaying()) {
    co_yield velk::NextFrame{};
  }
  if (!wrapper) co_return;
  // The action is moved out and the flag cleared before the call, so that the action can itself
  // start a new watch on this layer.
  Action finish = std::move(wrapper->playFinishCb);
  wrapper->playFinishCb = nullptr;
  wrapper->isListenerAuidoState = false;
  if (finish) finish();
}

bool AudioManager::PlaySound(AudioSource* audioSource, const std::string& location,
                             EAudioLayer soundLayer) {
  return PlayOnSource(audioSource, location, soundLayer, kOneShot);
}

bool AudioManager::Play(AudioSource* audioSource, const std::string& location) {
  return PlayOnSource(audioSource, location, EAudioLayer::Sound, kReplace);
}

bool AudioManager::PlayLoopSound(AudioSource* audioSource, const std::string& location) {
  return PlayOnSource(audioSource, location, EAudioLayer::Sound, kLoop);
}

bool AudioManager::PlayOnSource(AudioSource* audioSource, const std::string& location,
                                EAudioLayer soundLayer, int mode) {
  if (!audioSource || location.empty() || IsMute(soundLayer)) return false;
  // Copied once per request: a later `SetVolume` on the layer does not reach the caller's source
  // from here.
  audioSource->SetVolume(GetVolume(soundLayer));
  // The caller's source may be destroyed while the clip loads, so it is held weakly and tested
  // again in the callback.
  Weak<AudioSource> target(audioSource);
  // Mute and volume come from `soundLayer`, but a new holder is filed under Sound, so
  // `ReleaseLayer(Sound)` is what drops it.
  HolderOf(location, EAudioLayer::Sound)
      .Load(ClipCallback::Closure(this, [target, mode](AudioClip* clip) {
        AudioSource* source = target.Get();
        if (!clip || !source) return;
        if (mode == kOneShot) {
          source->PlayOneShot(clip);
          return;
        }
        source->SetClip(clip);
        source->SetLoop(mode == kLoop);
        source->Play();
      }));
  // The reference is taken by `Load` itself, so the caller owes a release even if the clip fails
  // to load or the source is gone by then.
  return true;
}

void AudioManager::Mute(bool isMute) {
  for (EAudioLayer layer : kLayers)
    Mute(layer, isMute);
}

void AudioManager::Mute(EAudioLayer layer, bool isMute) {
  if (AudioSource* source = Wrapper(layer).Source.Get()) source->SetMute(isMute);
}

bool AudioManager::IsMute(EAudioLayer layer) const {
  AudioSource* source = Wrapper(layer).Source.Get();
  return source && source->GetMute();
}

void AudioManager::SetAllVolume(float volume) {
  for (auto& entry : _audioSourceWrappers) {
    entry.value->_volume = volume;
    if (AudioSource* source = entry.value->Source.Get()) source->SetVolume(volume);
  }
}

void AudioManager::SetVolume(EAudioLayer layer, float volume) {
  AudioSourceWrapper& wrapper = Wrapper(layer);
  // The stored value is what fades start from and return to, and what a swap restores on the
  // source.
  wrapper._volume = std::clamp(volume, 0.0f, 1.0f);
  if (AudioSource* source = wrapper.Source.Get()) source->SetVolume(wrapper._volume);
}

float AudioManager::GetVolume(EAudioLayer layer) const { return Wrapper(layer)._volume; }

void AudioManager::Preload(const std::string& location, EAudioLayer audioLayer,
                           ClipCallback callback) {
  if (location.empty()) return;
  HolderOf(location, audioLayer).Load(std::move(callback));
}

void AudioManager::ReleaseAudioClip(const std::string& location) {
  Ref<AssetAudio>* found = _clipAssets.Find(location);
  if (!found) return;
  // This copy keeps the holder alive after its entry is removed, until `UnLoad` has run. A later
  // request for the path makes a new holder, as each one loads only once.
  Ref<AssetAudio> holder = *found;
  if (holder->Release() >= 1) return;
  _clipAssets.Remove(location);
  holder->UnLoad();
}

void AudioManager::ForgetLayerPaths(const AssetAudio& holder) {
  // A layer whose clip reference went with the holder holds none any more; remembering the path
  // would give back the reference of the next play of that path.
  for (auto& entry : _audioSourceWrappers) {
    // Example: Music plays a path and its holder is released. Playing it again makes a holder with
    // count 1; a remembered path would take that to 0 and unload the clip just started.
    if (entry.value->curPlaySoundPath == holder.GetAssetPath())
      entry.value->curPlaySoundPath.clear();
  }
}

void AudioManager::ReleaseLayer(EAudioLayer audioLayer) {
  // Paths are collected first because removing entries would disturb the walk over the same map.
  std::vector<std::string> paths;
  for (auto& entry : _clipAssets) {
    if (entry.value->GetAudioLayer() == audioLayer) paths.push_back(entry.key);
  }
  for (const std::string& path : paths) {
    Ref<AssetAudio> holder = _clipAssets.At(path);
    holder->UnLoad();
    ForgetLayerPaths(*holder);
    _clipAssets.Remove(path);
  }
}

// Does not stop the sources or remove the layers, so later requests load afresh; `Destroy` stops
// the layers before calling this.
void AudioManager::ReleaseAll() {
  for (auto& entry : _clipAssets) {
    entry.value->UnLoad();
    ForgetLayerPaths(*entry.value);
  }
  _clipAssets.Clear();
  for (auto& entry : _auidoMixers)
    entry.value->Destory();
  _auidoMixers.Clear();
}

void AudioManager::SetLayerMixerGroup(EAudioLayer layer, const std::string& mixerPath,
                                      const std::string& groupPath) {
  AudioSource* source = Wrapper(layer).Source.Get();
  if (velk::AudioMixerGroup* group = MixerOf(mixerPath).GetAudioGroup(groupPath); group && source)
    source->SetOutputAudioMixerGroup(group);
}

void AudioManager::SetAudioSourceMixerGroup(AudioSource* source, const std::string& mixerPath,
                                            const std::string& groupPath) {
  velk::AudioMixerGroup* group = MixerOf(mixerPath).GetAudioGroup(groupPath);
  if (group && source) source->SetOutputAudioMixerGroup(group);
}

void AudioManager::ChangeMixerSnapshot(const std::string& mixerpath,
                                       const std::string& snapshortname, float fadeTime) {
  MixerOf(mixerpath).ChangeSnapShot(snapshortname, fadeTime);
}

void AudioManager::SetRunSpeed(float speed) {
  _speed = speed;
  // Reaches the layer sources only; sources that callers own keep their pitch.
  for (auto& entry : _audioSourceWrappers) {
    entry.value->_speed = speed;
    if (AudioSource* source = entry.value->Source.Get()) source->SetPitch(speed);
  }
}
