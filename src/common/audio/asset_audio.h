// One audio clip known by its resource path: loaded asynchronously on first demand and counted by
// the references its users take. Requests made while it loads wait in a queue. Owned by the audio
// manager that keeps one per path; the holder never unloads itself on a count of zero.
#pragma once

#include <cstdint>
#include <string>

#include "common/audio/audio_layer.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class AudioClip;
}  // namespace velk

namespace Velk::Res {
class AssetOperationHandle;
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT AssetAudio : public velk::Object {
 public:
  using ClipCallback = velk::Delegate<void(velk::AudioClip*)>;

  /// Loads nothing yet.
  AssetAudio(std::string location, EAudioLayer audioLayer);
  ~AssetAudio() override;

  /// Takes one reference and hands the clip to `callback` (which may be null): at once when the
  /// load has finished (with null after a failed load), else when it finishes. The first call
  /// starts the one load of the holder's life.
  void Load(ClipCallback callback);
  void Reference() { ++refCount; }
  /// Gives back one reference and returns the count left (negative after more releases than
  /// references, which callers avoid).
  int32_t Release() { return --refCount; }
  /// Lets the asset system unload the clip. The holder is not used again.
  void UnLoad();

  VELK_PROPERTY int32_t RefCount() const { return refCount; }
  VELK_PROPERTY EAudioLayer GetAudioLayer() const { return _audioLayer; }
  VELK_PROPERTY void SetAudioLayer(EAudioLayer layer) { _audioLayer = layer; }
  VELK_PROPERTY const std::string& GetAssetPath() const { return _assetPath; }
  /// The loaded clip; null while loading, after a failed load or once the clip is gone.
  VELK_PROPERTY velk::AudioClip* GetClip() const;
  VELK_PROPERTY bool GetIsLoadDone() const { return _loadDone; }

  VELK_NATIVE void Handle_Completed(Velk::Res::AssetOperationHandle* handle);

 private:
  velk::Ref<Velk::Res::AssetReference> _assetRef;
  int32_t refCount = 0;
  velk::Weak<velk::AudioClip> _clip;
  EAudioLayer _audioLayer = EAudioLayer::Sound;
  std::string _assetPath;
  velk::MulticastDelegate<void(velk::AudioClip*)> _userCallback;
  bool _loadStarted = false;
  bool _loadDone = false;
};
