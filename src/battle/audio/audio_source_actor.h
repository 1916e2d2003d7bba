// One positional sound emitter of the world: up to one engine audio source per key (a mixer path
// for one-shots, a mixer group name for looping plays), all copied from one template and hung at
// the same place. The world effect audio manager makes one per audio tile and one per persistent
// sound; the layered audio manager loads, routes and plays the clips. Destroyed, never reused.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

namespace velk {
class AudioSource;
class Transform;
}  // namespace velk

class VELK_REFLECT AudioSourceActor : public Actor {
 public:
  VELK_PROPERTY bool GetIsLoop() const { return IsLoop; }
  VELK_PROPERTY void SetIsLoop(bool loop) { IsLoop = loop; }
  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY int GetSourceCount() const { return int(_audioSrcDic.Count()); }

  /// Keeps the template and the label; with a mixer path, makes that key's engine source from a
  /// copy of the template and returns it.
  velk::AudioSource* Create(velk::AudioSource* srcSource, const std::string& name,
                            const std::string& audioMixerPath);
  void CheckSpwanAudioSrc(const std::string& audioMixerPath);
  /// The engine source of the key, made when missing.
  velk::AudioSource* InnerSpwanAudioSrc(const std::string& audioMixerPath);
  /// A one-shot on the mixer path's source, routed to `mixerGroup`, after `delay` seconds.
  void PlayOneShot(const std::string& audioClipPath, float delay, const std::string& audioMixerPath,
                   const std::string& mixerGroup);
  /// The same, routed to the group named like the clip.
  void PlayOneShot(const std::string& audioClipName, const std::string& audioClipPath, float delay,
                   const std::string& audioMixerPath);
  /// A replacing play (looped with `IsLoop`) on the group name's source.
  void Play(const std::string& audioClipPath, float delay, const std::string& audioMixerPath,
            const std::string& groupName);
  void Play(const std::string& audioClipName, const std::string& audioClipPath, float delay,
            const std::string& audioMixerPath);
  bool IsTimeOut(float time) const { return time >= DeadLine(); }
  /// Hangs every engine source under `parent` at `localPosition`.
  void SetRoot(velk::Transform* parent, velk::Vector3 localPosition);
  /// Places the emitter at a world position (in the parent's space when it has one).
  void SetWorldPosition(velk::Vector3 worldPosition);
  void Destroy() override;

  /// The engine source of a key, or null.
  VELK_NATIVE velk::AudioSource* SourceOf(const std::string& key) const;

 private:
  void PlayOn(velk::AudioSource* source, const std::string& audioClipPath, float delay,
              const std::string& audioMixerPath, const std::string& group, bool oneShot);
  void Place(velk::AudioSource& source) const;

  bool IsLoop = false;
  velk::OrderedMap<std::string, velk::Weak<velk::AudioSource>> _audioSrcDic;
  velk::Weak<velk::AudioSource> _srcAudioSource;
  velk::Weak<velk::Transform> _parent;
  std::string _name;
  velk::Vector3 _localPosition;
  // The clip references the plays took, given back when the emitter goes.
  velk::OrderedMap<std::string, int> _heldClips;
};
