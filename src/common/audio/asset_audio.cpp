#include "common/audio/asset_audio.h"

#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "engine/content/media_assets.h"

AssetAudio::AssetAudio(std::string location, EAudioLayer audioLayer)
    : _audioLayer(audioLayer), _assetPath(std::move(location)) {
  _assetRef = velk::MakeRef<Velk::Res::AssetReference>(
      _assetPath, Velk::Res::AssetReference::Completion(this, &AssetAudio::Handle_Completed));
}

AssetAudio::~AssetAudio() = default;

velk::AudioClip* AssetAudio::GetClip() const { return _clip.Get(); }

void AssetAudio::Load(ClipCallback callback) {
  if (_loadDone) {
    ++refCount;
    if (callback) callback(_clip.Get());
    return;
  }
  if (callback) _userCallback.Add(std::move(callback));
  // The reference is taken before the load starts: the load may complete inside this call, and
  // a callback that gives its reference back must find it counted.
  ++refCount;
  if (!_loadStarted && _assetRef) {
    _loadStarted = true;
    _assetRef->LoadAssetAsync();
  }
}

void AssetAudio::UnLoad() {
  if (!_assetRef) return;
  _assetRef->Release();
  _assetRef.Reset();
}

void AssetAudio::Handle_Completed(Velk::Res::AssetOperationHandle* handle) {
  _loadDone = true;
  _clip = velk::Weak<velk::AudioClip>(handle ? velk::Cast<velk::AudioClip>(handle->AssetObject())
                                             : nullptr);
  // Taken out first: a callback may load the same holder again.
  velk::MulticastDelegate<void(velk::AudioClip*)> waiting = std::move(_userCallback);
  _userCallback = {};
  waiting(_clip.Get());
}
