// Polled requests: a bundle being opened, or an asset being read out of one. The reading runs on a
// worker thread; polling (`IsDone`) on the main thread finishes the request and makes its object.
// Dropping the last reference abandons the request; its worker finishes on its own.
#pragma once

#include <memory>
#include <string>

#include "engine/base/object.h"

namespace velk {

class Asset;
class Bundle;

/// With this on, a request finishes in a frame that the workers' speed does not choose: never in
/// the frame it was made, and at its first look in any later frame, waiting for its worker if
/// need be. The fixed-step drive turns it on so that a load ends in the same frame on every play;
/// off, a request is done as soon as its worker is. Main thread.
void SetRequestsFinishNextFrame(bool on);

class BundleRequest : public Object {
 public:
  struct Work;
  explicit BundleRequest(std::shared_ptr<Work> work);
  ~BundleRequest() override;

  /// True once the open finished, well or not. Finishing happens here, on the calling thread.
  bool IsDone();
  /// 0 while reading, 1 when done.
  float Progress() { return IsDone() ? 1.0f : 0.0f; }
  /// The bundle; null while not done or when the open failed.
  Ref<Bundle> GetBundle();
  /// Blocks until the worker is done, then finishes. For tools and synchronous callers.
  Ref<Bundle> Wait();

 private:
  void Finish();

  std::shared_ptr<Work> _work;
  int _madeInFrame = 0;
  bool _done = false;
  Ref<Bundle> _bundle;
};

class AssetRequest : public Object {
 public:
  struct Work;
  /// A request that is finished already, with `asset` (which may be null).
  explicit AssetRequest(Ref<Asset> asset);
  AssetRequest(Weak<Bundle> bundle, size_t index, std::shared_ptr<Work> work);
  ~AssetRequest() override;

  bool IsDone();
  float Progress() { return IsDone() ? 1.0f : 0.0f; }
  /// The asset; null while not done or when it failed to load.
  Ref<Asset> GetAsset();
  Ref<Asset> Wait();

 private:
  void Finish();

  Weak<Bundle> _bundle;
  size_t _index = 0;
  std::shared_ptr<Work> _work;
  int _madeInFrame = 0;
  bool _done = false;
  Ref<Asset> _asset;
};

}  // namespace velk
