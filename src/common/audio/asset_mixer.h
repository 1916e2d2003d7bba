// One audio mixer known by its resource path, loaded synchronously when made. It hands out mixer
// groups by sub-path and moves the mixer between named snapshots. Owned by the audio manager that
// keeps one per path.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class AudioMixer;
class AudioMixerGroup;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT AssetMixer : public velk::Object {
 public:
  explicit AssetMixer(const std::string& location);
  ~AssetMixer() override;

  /// The first group matching `groupPath` as a sub-path; null when none does or the mixer did
  /// not load.
  velk::AudioMixerGroup* GetAudioGroup(const std::string& groupPath);
  /// Moves to the named snapshot over `time` seconds; nothing for the snapshot already reached,
  /// an unknown name or a mixer that did not load.
  void ChangeSnapShot(const std::string& snapShotName, float time);
  /// Forgets the mixer and gives its asset back.
  void Destory();

  VELK_PROPERTY bool GetIsInit() const { return init; }
  VELK_PROPERTY const std::string& GetCurSnapShotName() const { return curSnapShotName; }
  VELK_PROPERTY velk::AudioMixer* GetMixer() const;

 private:
  velk::Ref<Velk::Res::AssetReference> _assetRef;
  velk::Weak<velk::AudioMixer> _mixer;
  bool init = false;
  std::string curSnapShotName;
  // No name is remembered before the first switch, so any first name switches.
  bool _hasSnapShot = false;
};
