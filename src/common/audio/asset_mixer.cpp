/*
 * Loads one mixer asset in the constructor, then looks up groups and snapshots in it by name. The
 * mixer itself is held weakly while `_assetRef` holds the asset, so lookups test both `init` and
 * the pointer. After a failed load the lookups do nothing for the rest of the object's life, as
 * nothing here loads again.
 */
#include "common/audio/asset_mixer.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/data_asset.h"

namespace {

// A mixer is the value of a data asset, or (made in code) the loaded object itself.
velk::AudioMixer* MixerIn(velk::Object* loaded) {
  if (auto* data = velk::Cast<velk::DataAsset>(loaded)) return data->ValueAs<velk::AudioMixer>();
  return velk::Cast<velk::AudioMixer>(loaded);
}

}  // namespace

AssetMixer::AssetMixer(const std::string& location) {
  Velk::Res::AssetOperationHandle* handle = nullptr;
  _assetRef = ResManager::Instance()->LoadSync(location, handle, false, false);
  if (handle && handle->IsDone()) {
    if (velk::AudioMixer* mixer = MixerIn(handle->AssetObject())) {
      _mixer = velk::Weak<velk::AudioMixer>(mixer);
      init = true;
    }
  }
}

AssetMixer::~AssetMixer() = default;

velk::AudioMixer* AssetMixer::GetMixer() const { return _mixer.Get(); }

velk::AudioMixerGroup* AssetMixer::GetAudioGroup(const std::string& groupPath) {
  velk::AudioMixer* mixer = _mixer.Get();
  if (!init || !mixer) return nullptr;
  std::vector<velk::AudioMixerGroup*> groups = mixer->FindMatchingGroups(groupPath);
  return groups.empty() ? nullptr : groups.front();
}

void AssetMixer::ChangeSnapShot(const std::string& snapShotName, float time) {
  velk::AudioMixer* mixer = _mixer.Get();
  if (!init || !mixer) return;
  if (_hasSnapShot && snapShotName == curSnapShotName) return;
  velk::AudioMixerSnapshot* snapshot = mixer->FindSnapshot(snapShotName);
  if (!snapshot) return;
  snapshot->TransitionTo(time);
  // Remembered only once the snapshot was found, so an unknown name leaves the record alone and
  // can be asked for again.
  curSnapShotName = snapShotName;
  _hasSnapShot = true;
}

void AssetMixer::Destory() {
  _mixer = nullptr;
  init = false;
  // The reference is reset once released, so a second call does not release it twice.
  if (_assetRef) {
    _assetRef->Release();
    _assetRef.Reset();
  }
}
