/*
 * Turns audio paths into playing sources. A one-shot passes the mute, limit and once-per-update
 * checks and plays on a shared source; a loop takes a pooled source of its own behind a stamped
 * handle. Both use one clip asset per path, and while a clip is still loading a callback with weak
 * references does the playing later. Sources of both kinds enter one tracked list, which the stop,
 * pause and resume calls walk. `DoAwake` must run before a one-shot can fall back on the own
 * source, and `DoUpdate` must keep running, since it reopens the per-update check and ages out
 * counted plays.
 */
#include "shooting/presentation/shoot_audio_manager.h"

#include <algorithm>

#include "common/audio/asset_audio.h"
#include "common/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/content/media_assets.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/events/shoot_script_functions.h"

namespace Velk::ShootingGame {

using velk::AudioSource;

/// The looping sources, each made on its own object under the manager when no idle one is left.
class ShootAudioManager::LoopPool : public CallablePool<ShootAudioSourceObj> {
 public:
  explicit LoopPool(int idleCap) : CallablePool(idleCap) {}

  // `make` runs only when no idle handle is left, so a reused handle comes back with the source it
  // was first given. That reference is weak, so the caller still has to check it for null.
  template <class Make>
  velk::Ref<ShootAudioSourceObj> Take(Make&& make) {
    this->RenumberWhenFull();
    if (!this->_unUsePool.empty()) {
      velk::Ref<ShootAudioSourceObj> idle = this->PoolPop();
      this->MarkInUse(idle.Get());
      return idle;
    }
    auto made = velk::MakeRef<ShootAudioSourceObj>();
    made->audioSource = make();
    this->CacheInstance(made.Get());
    return made;
  }
};

namespace {

// Without an audio manager nothing counts as muted, and `SoundVolume` below gives full volume.
bool SoundMuted() {
  const AudioManager* audio = AudioManager::TryInstance();
  return audio && audio->IsMute(EAudioLayer::Sound);
}

float SoundVolume() {
  const AudioManager* audio = AudioManager::TryInstance();
  return audio ? audio->GetVolume(EAudioLayer::Sound) : 1.0f;
}

}  // namespace

ShootAudioManager::ShootAudioSourceObj::ShootAudioSourceObj() = default;

ShootAudioManager::ShootAudioManager()
    : _bulletHitColliderAudioPath{{"ShootStone", "Audio/shoot_ambient_hit_2"},
                                  {"ShootWall", "Audio/shoot_ambient_hit_3"},
                                  {"ShootIron", "Audio/shoot_ambient_hit_1"}},
      _audioSourcePool(std::make_unique<LoopPool>(kLoopSourceIdleCap)) {
  // Room for the usual number of paths without rehashing; it is not a limit, and the cache grows
  // past it.
  _clipAssets.reserve(kClipCapacity);
}

ShootAudioManager::~ShootAudioManager() = default;

AudioSource* ShootAudioManager::OwnSource() const { return _audioSource.Get(); }

void ShootAudioManager::RouteToBattle(AudioSource* source) {
  if (AudioManager* audio = AudioManager::TryInstance())
    audio->SetAudioSourceMixerGroup(source, _battleMixerPath, _battleMixerName);
}

// May run again: the own source is looked up or added only while there is none, and an
// `AudioSource` already on the object is preferred to a new one. The routing and the snapshot are
// applied on each call.
void ShootAudioManager::DoAwake() {
  if (!_audioSource) {
    AudioSource* own = GetSceneObject()->GetComponent<AudioSource>();
    _audioSource = own ? own : GetSceneObject()->AddComponent<AudioSource>();
  }
  RouteToBattle(_audioSource.Get());
  ChangeMixerSnapshot();
}

void ShootAudioManager::ChangeMixerSnapshot() {
  if (AudioManager* audio = AudioManager::TryInstance())
    audio->ChangeMixerSnapshot(_masterMixerPath, _shootSnapshot, 1.0f);
}

void ShootAudioManager::DoUpdate(float deltaTime) {
  // The paths' storage stays for the next update's starts.
  _currFramePlayCount = 0;
  // Each counted play is a remaining time that starts at the clip's length, so the sources are
  // never asked. A clip of 2 seconds with updates of 0.5 leaves the count on the fourth update.
  for (auto& entry : _checkAudioDurationDict) {
    auto& remaining = entry.value;
    for (float& seconds : remaining)
      seconds -= deltaTime;
    std::erase_if(remaining, [](float seconds) { return seconds <= 0.0f; });
  }
}

// Enters a source once, however often it plays. The references are weak, so a source destroyed
// meanwhile reads as null and the walks over the list skip it.
void ShootAudioManager::Track(AudioSource* source) {
  if (!source) return;
  const velk::Weak<AudioSource> weak(source);
  if (std::find(_playingAudioSource.begin(), _playingAudioSource.end(), weak) ==
      _playingAudioSource.end())
    _playingAudioSource.push_back(weak);
}

// Makes the asset on first use without loading it; the callers start the load. The cache holds the
// reference until `OnDestroy`, so the returned pointer is good until then.
AssetAudio* ShootAudioManager::ClipAsset(const std::string& audioPath) {
  auto& asset = _clipAssets[audioPath];
  if (!asset) asset = velk::MakeRef<AssetAudio>(audioPath, EAudioLayer::Sound);
  return asset.Get();
}

int32_t ShootAudioManager::SoundingCount(const std::string& audioPath) const {
  const auto* remaining = _checkAudioDurationDict.Find(audioPath);
  return remaining ? int32_t(remaining->size()) : 0;
}

// The order of the checks matters: the source is tracked even when muted, but a call refused by
// mute or by the limit does not use up the path's one start for this update.
void ShootAudioManager::PlaySound(const std::string& audioPath, AudioSource* audioSource,
                                  bool checkLimit) {
  if (audioPath.empty()) return;
  if (audioSource) {
    RouteToBattle(audioSource);
  } else {
    audioSource = OwnSource();
  }
  if (!audioSource) return;
  Track(audioSource);
  if (SoundMuted()) return;
  // With five plays still counted the sixth is refused. Plays made without `checkLimit` count too,
  // but a play enters the count only once its clip has arrived.
  if (checkLimit && SoundingCount(audioPath) >= _sameAudioMaxPlayCount) return;
  // Entries past the count are leftovers of earlier updates, kept so that `assign` can reuse their
  // storage. With a count of 2 and 6 strings stored, only the first 2 are searched and the third
  // is overwritten next.
  const auto started = _currFramePlaySound.begin() + std::ptrdiff_t(_currFramePlayCount);
  if (std::find(_currFramePlaySound.begin(), started, audioPath) != started) return;
  if (_currFramePlayCount < _currFramePlaySound.size()) {
    _currFramePlaySound[_currFramePlayCount].assign(audioPath);
  } else {
    _currFramePlaySound.push_back(audioPath);
  }
  // The start is recorded before the clip is there, so a second request in the same update is
  // refused even while the first is still loading.
  ++_currFramePlayCount;
  audioSource->SetVolume(SoundVolume());
  AssetAudio* asset = ClipAsset(audioPath);
  if (asset->GetIsLoadDone()) {
    // A cached clip plays at once, without a callback to keep.
    asset->Load({});
    PlayOneShot(audioPath, *audioSource, asset->GetClip());
    return;
  }
  // The manager or the source may be gone when the clip arrives, so the callback holds both weakly
  // and carries its own copy of the path.
  velk::Weak<AudioSource> source(audioSource);
  velk::Weak<ShootAudioManager> self(this);
  asset->Load(
      AssetAudio::ClipCallback::Closure(this, [self, source, audioPath](velk::AudioClip* clip) {
        ShootAudioManager* manager = self.Get();
        AudioSource* target = source.Get();
        if (manager && target) manager->PlayOneShot(audioPath, *target, clip);
      }));
}

void ShootAudioManager::PlayOneShot(const std::string& audioPath, AudioSource& source,
                                    velk::AudioClip* clip) {
  // A null clip neither plays nor counts against the path's limit.
  if (!clip) return;
  _checkAudioDurationDict[audioPath].push_back(clip->GetLength());
  source.PlayOneShot(clip);
}

// Each loop source sits on a child object of its own. The scene object holds the component, while
// the handle keeps only a weak reference to it.
AudioSource* ShootAudioManager::MakeLoopSource() {
  velk::SceneObject* holder = velk::SceneObject::Create("ShootAudioSource", GetTransform());
  AudioSource* source = holder->AddComponent<AudioSource>();
  RouteToBattle(source);
  return source;
}

velk::Ref<ShootAudioManager::ShootAudioSourceObj> ShootAudioManager::PlayLoopSound(
    const std::string& audioPath) {
  velk::Ref<ShootAudioSourceObj> handle =
      _audioSourcePool->Take([this] { return MakeLoopSource(); });
  // Must come before the stamp is read below, so that a clip requested in the handle's previous
  // use no longer matches.
  handle->NextUse();
  AudioSource* source = handle->audioSource.Get();
  Track(source);
  // A muted sound keeps its handle in use, silent, until its owner stops it: handed back to the
  // pool at once it would go to another owner while the first one still holds it.
  if (SoundMuted() || audioPath.empty() || !source) return handle;
  source->SetVolume(SoundVolume());
  const velk::Weak<ShootAudioSourceObj> weakHandle(handle.Get());
  // Say this use has stamp 3: stopping it makes 4 and handing it out again makes 5. A clip that
  // arrives late with 3 then matches neither state and is dropped.
  const uint32_t stamp = handle->UseStamp();
  ClipAsset(audioPath)->Load(
      AssetAudio::ClipCallback::Closure(this, [weakHandle, stamp](velk::AudioClip* clip) {
        ShootAudioSourceObj* owner = weakHandle.Get();
        // A handle stopped, or stopped and handed to another sound, before the clip came stays
        // as its present owner wants it.
        if (!clip || !owner || owner->UseStamp() != stamp || !owner->IsInUse()) return;
        AudioSource* target = owner->audioSource.Get();
        if (!target) return;
        target->SetClip(clip);
        target->SetLoop(true);
        target->Play();
      }));
  return handle;
}

// Accepts null. The stamp moves only while the handle is in use, which cuts off a clip still
// loading for it; then the handle goes back to the pool.
void ShootAudioManager::StopLoopSound(ShootAudioSourceObj* shootAudioSourceObj) {
  if (!shootAudioSourceObj) return;
  if (AudioSource* source = shootAudioSourceObj->audioSource.Get()) source->Stop();
  if (shootAudioSourceObj->IsInUse()) shootAudioSourceObj->NextUse();
  _audioSourcePool->Close(shootAudioSourceObj);
}

void ShootAudioManager::StopAllLoopSound() {
  // Walks backwards, so that erasing an entry does not shift those still to be visited. The
  // handles are not returned to the pool here; their owners still do that through `StopLoopSound`.
  for (size_t i = _playingAudioSource.size(); i-- > 0;) {
    AudioSource* source = _playingAudioSource[i].Get();
    if (!source || !source->GetIsPlaying() || !source->GetLoop()) continue;
    source->Stop();
    _playingAudioSource.erase(_playingAudioSource.begin() + std::ptrdiff_t(i));
  }
}

void ShootAudioManager::StopAllSound() {
  // The list is emptied before the first stop, so a source tracked while the stops run goes into
  // the new list and is not lost.
  const auto tracked = std::move(_playingAudioSource);
  _playingAudioSource.clear();
  for (const auto& weak : tracked)
    if (AudioSource* source = weak.Get(); source && source->GetIsPlaying()) source->Stop();
}

void ShootAudioManager::PauseAllSound() {
  // The list stays as it is, because `ResumeAllSound` finds the paused sources through it.
  for (const auto& weak : _playingAudioSource)
    if (AudioSource* source = weak.Get(); source && source->GetIsPlaying()) source->Pause();
}

void ShootAudioManager::ResumeAllSound() {
  for (const auto& weak : _playingAudioSource)
    if (AudioSource* source = weak.Get()) source->UnPause();
}

void ShootAudioManager::PlayMusic(const std::string& location, bool loop, Action finishCb) {
  if (AudioManager* audio = AudioManager::TryInstance())
    audio->PlayMusic(location, loop, std::move(finishCb));
}

void ShootAudioManager::PlayAmbient(const std::string& location, bool loop) {
  if (AudioManager* audio = AudioManager::TryInstance()) audio->PlayAmbient(location, loop);
}

void ShootAudioManager::StopAmbient() {
  if (AudioManager* audio = AudioManager::TryInstance()) audio->Stop(EAudioLayer::Ambient, false);
}

// A tag outside the table is silent. Hits always use the limit, so a burst on "ShootWall" starts
// its sound once per update and stops adding at five counted plays.
void ShootAudioManager::PlayBulletHitBoxCollider(const std::string& tag) {
  auto found = _bulletHitColliderAudioPath.find(tag);
  if (found != _bulletHitColliderAudioPath.end()) PlaySound(found->second, OwnSource(), true);
}

// Both values are asked for again as long as either is not positive, so with 3 and 0 the 3 is
// overwritten as well. Once both are positive the scripts are not asked again.
void ShootAudioManager::GetRoarInterval(float& min, float& max) {
  // Asked until the scripts give both; without an answer an interval reads 0.
  if (roarIntervalMin <= 0.0f || roarIntervalMax <= 0.0f) {
    roarIntervalMin =
        float(ShootScriptFunctions::Number(ShootScriptFunctions::kGetAudioRoarIntervalMin, {})
                  .value_or(0));
    roarIntervalMax =
        float(ShootScriptFunctions::Number(ShootScriptFunctions::kGetAudioRoarIntervalMax, {})
                  .value_or(0));
  }
  min = roarIntervalMin;
  max = roarIntervalMax;
}

int32_t ShootAudioManager::IdleLoopSourceCount() const { return _audioSourcePool->UnUseCount(); }

void ShootAudioManager::OnDestroy() {
  // The cache is moved out first, so it is already empty while the assets unload. The base class
  // comes last.
  auto clips = std::move(_clipAssets);
  _clipAssets.clear();
  for (auto& entry : clips)
    if (entry.second) entry.second->UnLoad();
  MonoSingleton<ShootAudioManager>::OnDestroy();
}

}  // namespace Velk::ShootingGame
