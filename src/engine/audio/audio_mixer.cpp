/*
 * Turns authored settings into linked group and snapshot objects, and fades group volumes between
 * snapshots. `Build` runs lazily behind the lookups and registers the mixer, after which the audio
 * engine calls `Advance` each frame. `StartTransition` records start and target volumes, `Advance`
 * blends between them, and sources read the outcome through `EffectiveVolume`.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>

#include "engine/audio/audio_backend.h"

namespace velk {

AudioMixerGroup::AudioMixerGroup(AudioMixer* mixer, std::string name, std::string path)
    : _mixer(mixer), _name(std::move(name)), _path(std::move(path)) {}

float AudioMixerGroup::EffectiveVolume() const {
  if (!_mixer) return 1.0f;
  float volume = _volume;
  // Parents were linked without loops, so the walk ends at a root.
  for (const AudioMixerGroup* at = _parent.Get(); at; at = at->_parent.Get()) {
    // With a root at 0.5 and this group at 0.8 the result is 0.4.
    volume *= at->_volume;
  }
  return volume;
}

void AudioMixerSnapshot::TransitionTo(float seconds) {
  if (auto* mixer = _mixer.Get()) mixer->StartTransition(_index, seconds);
}

AudioMixer::~AudioMixer() { audio_detail::UnregisterMixer(this); }

void AudioMixer::OnDestroy() {
  audio_detail::UnregisterMixer(this);
  Object::OnDestroy();
}

// Runs once, so groups added to the settings later get no object. `_groups` and `groups` share
// their indices, which `TargetVolume` relies on.
void AudioMixer::Build() {
  if (_built) return;
  _built = true;
  _groups.clear();
  for (const auto& setting : groups) {
    _groups.push_back(MakeRef<AudioMixerGroup>(this, setting.name, setting.name));
    _groups.back()->_volume = std::clamp(setting.volume, 0.0f, 1.0f);
  }
  auto byName = [&](std::string_view name) -> AudioMixerGroup* {
    for (auto& group : _groups) {
      if (group->_name == name) return group.Get();
    }
    return nullptr;
  };
  for (size_t i = 0; i < groups.size(); ++i) {
    AudioMixerGroup* parent = byName(groups[i].parent);
    // A parent that leads back to this group would close a loop: the group stays a root.
    bool loops = false;
    // Walks the links made so far. If A names B as parent and B names A, A is linked first; for B
    // the walk goes A, then B itself, so B stays a root and A's path is "B/A".
    for (AudioMixerGroup* at = parent; at; at = at->_parent.Get()) {
      if (at == _groups[i].Get()) loops = true;
      if (loops) break;
    }
    if (parent && !loops) _groups[i]->_parent = parent;
  }
  // Needs a pass of its own after the linking, because a parent may be authored after its child.
  for (auto& group : _groups) {
    std::string path = group->_name;
    for (AudioMixerGroup* at = group->_parent.Get(); at; at = at->_parent.Get()) {
      path = at->_name + "/" + path;
    }
    group->_path = std::move(path);
  }
  _snapshots.clear();
  for (size_t i = 0; i < snapshots.size(); ++i) {
    _snapshots.push_back(MakeRef<AudioMixerSnapshot>(this, int(i), snapshots[i].name));
  }
  audio_detail::RegisterMixer(this);
}

const std::vector<Ref<AudioMixerGroup>>& AudioMixer::Groups() {
  Build();
  return _groups;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) {
  std::vector<AudioMixerGroup*> found;
  if (subPath.empty()) return found;
  for (auto& group : Groups()) {
    const std::string& path = group->_path;
    const bool equal = path == subPath;
    // The slash test keeps matches to whole names: "Music" finds "Master/Music", where index 12 -
    // 5 - 1 = 6 holds the slash, but not "Master/BattleMusic".
    const bool endsWith = path.size() > subPath.size() && path.ends_with(subPath) &&
                          path[path.size() - subPath.size() - 1] == '/';
    const bool below =
        path.size() > subPath.size() && path.starts_with(subPath) && path[subPath.size()] == '/';
    if (equal || endsWith || below) found.push_back(group.Get());
  }
  return found;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
  for (auto& group : Groups()) {
    if (group->_name == name) return group.Get();
  }
  return nullptr;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) {
  Build();
  for (auto& snapshot : _snapshots) {
    if (snapshot->_name == name) return snapshot.Get();
  }
  return nullptr;
}

float AudioMixer::TargetVolume(int snapshotIndex, size_t group) const {
  const std::string& name = _groups[group]->_name;
  for (const auto& entry : snapshots[size_t(snapshotIndex)].volumes) {
    if (entry.group == name) return std::clamp(entry.volume, 0.0f, 1.0f);
  }
  return std::clamp(groups[group].volume, 0.0f, 1.0f);
}

void AudioMixer::StartTransition(int snapshotIndex, float seconds) {
  Build();
  if (snapshotIndex < 0 || size_t(snapshotIndex) >= snapshots.size()) return;
  _from.resize(_groups.size());
  _to.resize(_groups.size());
  for (size_t i = 0; i < _groups.size(); ++i) {
    // Starts from the current volumes, so a transition that interrupts another goes on without a
    // jump.
    _from[i] = _groups[i]->_volume;
    _to[i] = TargetVolume(snapshotIndex, i);
  }
  _transitionLength = seconds > 0.0f ? seconds : 0.0f;
  _transitionLeft = _transitionLength;
  // Applied here because `Advance` returns early when no time is left, which also keeps it from
  // dividing by a zero length.
  if (_transitionLength == 0.0f) {
    for (size_t i = 0; i < _groups.size(); ++i)
      _groups[i]->_volume = _to[i];
  }
}

void AudioMixer::Advance(float deltaTime) {
  if (_transitionLeft <= 0.0f) return;
  _transitionLeft = std::max(0.0f, _transitionLeft - deltaTime);
  // With length 2, a first step of 0.5 leaves 1.5, so t = 0.25 and a volume going from 1 to 0.2
  // stands at 0.8. Clamping the time left at 0 makes t end at 1 even after a long frame.
  const float t = 1.0f - _transitionLeft / _transitionLength;
  for (size_t i = 0; i < _groups.size() && i < _to.size(); ++i) {
    _groups[i]->_volume = _from[i] + (_to[i] - _from[i]) * t;
  }
}

}  // namespace velk
