// Mixers: a tree of named groups whose volumes scale the sources routed to them, and snapshots
// (named sets of group volumes) that the mixer moves to over a given time. A mixer is content: a
// data asset of class `velk::AudioMixer`, shared by every user; the groups and snapshots are made
// from its settings when first asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

class AudioMixer;

/// One group as authored: its name, its parent's name (empty: a root) and its volume, 0..1.
struct VELK_REFLECT AudioMixerGroupSetting {
  std::string name;
  std::string parent;
  float volume = 1.0f;
};

/// The volume of one group in a snapshot.
struct VELK_REFLECT AudioMixerSnapshotVolume {
  std::string group;
  float volume = 1.0f;
};

/// A snapshot as authored; groups it does not list keep their authored volume.
struct VELK_REFLECT AudioMixerSnapshotSetting {
  std::string name;
  std::vector<AudioMixerSnapshotVolume> volumes;
};

/// A group of a mixer. Its path joins the names from the root ("Master/Music").
class VELK_REFLECT AudioMixerGroup : public Object {
 public:
  VELK_NATIVE AudioMixerGroup(AudioMixer* mixer, std::string name, std::string path);

  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY const std::string& GetPath() const { return _path; }
  VELK_PROPERTY AudioMixer* GetAudioMixer() const { return _mixer.Get(); }
  /// The group's own current volume.
  VELK_PROPERTY float GetVolume() const { return _volume; }
  /// The product of the volumes from the root to this group; 1 once the mixer is gone.
  float EffectiveVolume() const;

 private:
  friend class AudioMixer;
  Weak<AudioMixer> _mixer;
  Weak<AudioMixerGroup> _parent;
  std::string _name;
  std::string _path;
  float _volume = 1.0f;
};

class VELK_REFLECT AudioMixerSnapshot : public Object {
 public:
  VELK_NATIVE AudioMixerSnapshot(AudioMixer* mixer, int index, std::string name)
      : _mixer(mixer), _index(index), _name(std::move(name)) {}

  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY AudioMixer* GetAudioMixer() const { return _mixer.Get(); }
  /// Moves the mixer from its current volumes to this snapshot's in `seconds` of real time
  /// (at once for 0 or less).
  void TransitionTo(float seconds);

 private:
  friend class AudioMixer;
  Weak<AudioMixer> _mixer;
  int _index = 0;
  std::string _name;
};

class VELK_REFLECT AudioMixer : public Object {
 public:
  VELK_FIELD std::vector<AudioMixerGroupSetting> groups;
  VELK_FIELD std::vector<AudioMixerSnapshotSetting> snapshots;

  AudioMixer() = default;
  ~AudioMixer() override;

  /// The groups whose path equals `subPath`, ends with "/" + `subPath` or lies below it, in the
  /// order authored.
  std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath);
  /// The snapshot of that name, or null.
  AudioMixerSnapshot* FindSnapshot(std::string_view name);
  /// The group of exactly this name, or null.
  AudioMixerGroup* FindGroup(std::string_view name);
  /// Every group, made from the settings on first use. Groups with a missing parent are roots;
  /// a parent loop is cut where it closes.
  VELK_NATIVE const std::vector<Ref<AudioMixerGroup>>& Groups();
  /// Whether a snapshot transition is under way.
  bool IsTransitioning() const { return _transitionLeft > 0.0f; }

  /// Moves snapshot transitions on; the audio engine calls it every frame for every live mixer.
  VELK_NATIVE void Advance(float deltaTime);
  VELK_NATIVE void StartTransition(int snapshotIndex, float seconds);

 protected:
  void OnDestroy() override;

 private:
  void Build();
  float TargetVolume(int snapshotIndex, size_t group) const;

  std::vector<Ref<AudioMixerGroup>> _groups;
  std::vector<Ref<AudioMixerSnapshot>> _snapshots;
  std::vector<float> _from;
  std::vector<float> _to;
  float _transitionLength = 0.0f;
  float _transitionLeft = 0.0f;
  bool _built = false;
};

}  // namespace velk
