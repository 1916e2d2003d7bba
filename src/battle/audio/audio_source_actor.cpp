/*
 * Plays clips at one place in the world through engine audio sources that are copied from a
 * template on demand and kept by key. `Create` has to store the template first, with an empty path
 * if no source is wanted yet. After that both play routes find or copy a source and hand it to
 * `PlayOn`, which plays at once or queues the play on the main thread. Parent and local position
 * are stored, so sources made later land where the earlier ones hang. Clip references are counted
 * per path and given back in `Destroy`.
 */
#include "battle/audio/audio_source_actor.h"

#include "common/audio/audio_manager.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "engine/audio/audio_source.h"
#include "engine/base/clock.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

velk::AudioSource* AudioSourceActor::Create(velk::AudioSource* srcSource, const std::string& name,
                                            const std::string& audioMixerPath) {
  if (!srcSource || !srcSource->GetSceneObject()) {
    Logger::LogError("AudioSourceActor.Create failed: srcSource is null");
    return nullptr;
  }
  _srcAudioSource = srcSource;
  _name = name;
  // An empty path is a normal call: template and label are kept, and null then means only that no
  // engine source was made. The actor is enabled further down, with its first real copy.
  if (audioMixerPath.empty()) return nullptr;
  velk::SceneObject* copy = velk::SceneObject::Instantiate(*srcSource->GetSceneObject());
  auto* source = copy->GetComponent<velk::AudioSource>();
  if (!source) {
    copy->Destroy();
    return nullptr;
  }
  velk::Transform* transform = copy->GetTransform();
  // Scale, rotation and position are overwritten after parenting, so the template's own placement
  // does not carry over to the copy.
  transform->SetParent(_parent.Get(), false);
  transform->SetLocalScale(velk::Vector3::One());
  transform->SetLocalRotation(velk::Quaternion::Identity());
  transform->SetLocalPosition(_localPosition);
  _audioSrcDic.Set(audioMixerPath, velk::Weak<velk::AudioSource>(source));
  isDestroyed = false;
  Enable();
  return source;
}

void AudioSourceActor::CheckSpwanAudioSrc(const std::string& audioMixerPath) {
  InnerSpwanAudioSrc(audioMixerPath);
}

velk::AudioSource* AudioSourceActor::SourceOf(const std::string& key) const {
  const velk::Weak<velk::AudioSource>* found = _audioSrcDic.Find(key);
  return found ? found->Get() : nullptr;
}

velk::AudioSource* AudioSourceActor::InnerSpwanAudioSrc(const std::string& audioMixerPath) {
  // The stored reference is weak: if the engine source has gone, the lookup gives null and the key
  // gets a fresh copy.
  if (velk::AudioSource* source = SourceOf(audioMixerPath)) return source;
  return Create(_srcAudioSource.Get(), _name, audioMixerPath);
}

void AudioSourceActor::PlayOneShot(const std::string& audioClipPath, float delay,
                                   const std::string& audioMixerPath,
                                   const std::string& mixerGroup) {
  velk::AudioSource* source = InnerSpwanAudioSrc(audioMixerPath);
  if (!source) {
    Logger::LogError("AudioSourceActor.PlayOneShot MixerGroupName:" + audioMixerPath +
                     ", MixerGroup:" + mixerGroup + "Failed");
    return;
  }
  PlayOn(source, audioClipPath, delay, audioMixerPath, mixerGroup, true);
}

void AudioSourceActor::PlayOneShot(const std::string& audioClipName,
                                   const std::string& audioClipPath, float delay,
                                   const std::string& audioMixerPath) {
  PlayOneShot(audioClipPath, delay, audioMixerPath, audioClipName);
}

void AudioSourceActor::Play(const std::string& audioClipPath, float delay,
                            const std::string& audioMixerPath, const std::string& groupName) {
  // The key here is the group, not the mixer path, so a replacing play leaves the sources of other
  // groups on the same mixer alone. An empty group yields no source, and the call ends without a
  // log entry.
  velk::AudioSource* source = InnerSpwanAudioSrc(groupName);
  if (!source) return;
  PlayOn(source, audioClipPath, delay, audioMixerPath, groupName, false);
}

void AudioSourceActor::Play(const std::string& audioClipName, const std::string& audioClipPath,
                            float delay, const std::string& audioMixerPath) {
  Play(audioClipPath, delay, audioMixerPath, audioClipName);
}

void AudioSourceActor::PlayOn(velk::AudioSource* source, const std::string& audioClipPath,
                              float delay, const std::string& audioMixerPath,
                              const std::string& group, bool oneShot) {
  source->SetLoop(IsLoop);
  // A delayed play can run after the emitter or its source has gone, so both are held weakly and
  // checked again when it runs. The strings are captured by value because the caller's references
  // may have ended by then.
  auto play = [emitter = velk::Weak<AudioSourceActor>(this),
               target = velk::Weak<velk::AudioSource>(source), audioClipPath, audioMixerPath, group,
               oneShot] {
    AudioSourceActor* self = emitter.Get();
    velk::AudioSource* at = target.Get();
    if (!self || self->GetIsDestroyed() || !self->GetIsEnable() || !at) return;
    AudioManager* audio = AudioManager::Instance();
    audio->SetAudioSourceMixerGroup(at, audioMixerPath, group);
    const bool taken = oneShot ? audio->PlaySound(at, audioClipPath, EAudioLayer::Sound)
                               : audio->Play(at, audioClipPath);
    if (!oneShot) at->SetLoop(self->IsLoop);
    // Counts accepted plays only. Three accepted plays of one clip leave 3 here, and `Destroy`
    // then releases that clip three times.
    if (taken) ++self->_heldClips[audioClipPath];
  };
  if (delay > 0.0f) {
    Loom::QueueOnMainThread(play, delay);
  } else {
    play();
  }
  // The lifetime is counted from the request, not from the end of the delay.
  DeadLine(velk::Time::GameTime() + GameDefine::MAX_AUDIO_SOURCE_LIFE_TIME);
}

void AudioSourceActor::Place(velk::AudioSource& source) const {
  velk::Transform* transform = source.GetTransform();
  if (!transform) return;
  transform->SetParent(_parent.Get(), false);
  transform->SetLocalPosition(_localPosition);
}

void AudioSourceActor::SetRoot(velk::Transform* parent, velk::Vector3 localPosition) {
  _parent = parent;
  _localPosition = localPosition;
  for (auto& entry : _audioSrcDic) {
    if (velk::AudioSource* source = entry.value.Get()) Place(*source);
  }
}

void AudioSourceActor::SetWorldPosition(velk::Vector3 worldPosition) {
  velk::Transform* parent = _parent.Get();
  // Stored in the parent's space because `Place` sets a local position. With an unrotated,
  // unscaled parent at (100, 0, 0), the world point (150, 0, 50) becomes (50, 0, 50).
  _localPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
  for (auto& entry : _audioSrcDic) {
    if (velk::AudioSource* source = entry.value.Get()) Place(*source);
  }
}

void AudioSourceActor::Destroy() {
  for (auto& entry : _audioSrcDic) {
    if (velk::AudioSource* source = entry.value.Get()) {
      if (velk::SceneObject* object = source->GetSceneObject()) object->Destroy();
    }
  }
  _audioSrcDic.Clear();
  // During shutdown the audio manager may already be gone; `TryInstance` then gives null and the
  // counts are simply dropped.
  if (AudioManager* audio = AudioManager::TryInstance()) {
    for (auto& entry : _heldClips) {
      for (int i = 0; i < entry.value; ++i)
        audio->ReleaseAudioClip(entry.key);
    }
  }
  _heldClips.Clear();
  _srcAudioSource.Reset();
  _parent.Reset();
  IsLoop = false;
  _name.clear();
  DeadLine(0.0f);
  Actor::Destroy();
}
