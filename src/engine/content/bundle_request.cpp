/*
 * Splits each load between two threads: a worker reads into a shared Work, and the thread that
 * polls takes the result and makes the object. The async functions of Bundle create the Work, post
 * a lambda that ends in Put, and return a request holding the same Work. Polling and waiting both
 * lead to Finish, which _done keeps to a single run. The posted lambdas capture no Bundle, so
 * closing one does not disturb a read under way.
 */
#include "engine/content/bundle_request.h"

#include <condition_variable>
#include <mutex>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/asset_name.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_internal.h"
#include "engine/content/content_worker.h"

namespace velk {
namespace {

bool gFinishNextFrame = false;

/// Whether a request made in `madeInFrame` whose worker is `ready` is to finish at this look.
bool FinishesNow(int madeInFrame, bool ready) {
  // With the switch on, `ready` is ignored: a request made in frame 10 is refused throughout frame
  // 10 even if its worker is ready, and accepted in frame 11 even if it is not, in which case Take
  // blocks for the result.
  if (!gFinishNextFrame) return ready;
  return Time::FrameCount() > madeInFrame;
}

// The hand-over between a worker and the main thread.
template <class Result>
struct Handover {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<Result> result;

  void Put(Result value) {
    {
      std::lock_guard lock(mutex);
      result = std::move(value);
    }
    // Notified after the lock is released, so that the woken thread can take the mutex at once.
    ready.notify_all();
  }
  bool IsReady() {
    std::lock_guard lock(mutex);
    return result.has_value();
  }
  Result Take() {
    std::unique_lock lock(mutex);
    ready.wait(lock, [this] { return result.has_value(); });
    // The optional stays engaged after the move, so IsReady remains true and a second Take would
    // return a moved-from value. Callers must take once only.
    return std::move(*result);
  }
};

// A null table means the open failed, with the reason in `error`. The source travels along because
// the bundle goes on reading its entries from it.
struct OpenedTable {
  std::shared_ptr<const detail::BundleSource> source;
  std::unique_ptr<detail::BundleTable> table;
  std::string error;
};

}  // namespace

struct BundleRequest::Work : Handover<OpenedTable> {
  std::string name;
};

struct AssetRequest::Work : Handover<detail::EntryPayload> {};

Ref<BundleRequest> Bundle::OpenFileAsync(const std::string& path, uint64_t offset,
                                         uint32_t expectedCrc) {
  auto work = std::make_shared<BundleRequest::Work>();
  work->name = std::string(FileNameOf(path));
  detail::PostContentWork([work, path, offset, expectedCrc] {
    OpenedTable opened;
    opened.source = detail::OpenFileSource(path, offset, opened.error);
    // When the source did not open, the table stays null and `error` already holds the reason for
    // Finish to log.
    if (opened.source) opened.table = detail::ReadTable(*opened.source, expectedCrc, opened.error);
    work->Put(std::move(opened));
  });
  return MakeRef<BundleRequest>(std::move(work));
}

Ref<BundleRequest> Bundle::OpenMemoryAsync(std::vector<std::byte>&& bytes, uint32_t expectedCrc,
                                           std::string name) {
  auto work = std::make_shared<BundleRequest::Work>();
  work->name = std::move(name);
  auto source = detail::MakeMemorySource(std::move(bytes));
  detail::PostContentWork([work, source, expectedCrc] {
    OpenedTable opened;
    opened.source = source;
    opened.table = detail::ReadTable(*source, expectedCrc, opened.error);
    work->Put(std::move(opened));
  });
  return MakeRef<BundleRequest>(std::move(work));
}

Ref<AssetRequest> Bundle::LoadAssetAsync(std::string_view name) {
  if (!IsLoaded()) {
    LogError("cannot load \"{}\" from bundle {}: the bundle is unloaded", name, _name);
    // Failures known up front still give a request, one that is already done with a null asset, so
    // callers can poll the result without a null check.
    return MakeRef<AssetRequest>(nullptr);
  }
  const BundleEntry* entry = FindEntry(name);
  if (!entry) {
    LogWarning("bundle {} has no asset \"{}\"", _name, name);
    return MakeRef<AssetRequest>(nullptr);
  }
  // FindEntry points into the table's entry vector, so the distance from its start is the table
  // index, which is also the asset's slot in _loaded.
  size_t index = size_t(entry - _table->entries.data());
  if (_loaded[index]) return MakeRef<AssetRequest>(_loaded[index]);
  auto work = std::make_shared<AssetRequest::Work>();
  // The lambda shares the source and copies the entry, so neither has to be kept alive by the
  // bundle while the worker reads.
  detail::PostContentWork([work, source = _source, dataStart = _table->dataStart, copy = *entry] {
    work->Put(detail::ReadEntry(*source, dataStart, copy));
  });
  return MakeRef<AssetRequest>(Weak<Bundle>(this), index, std::move(work));
}

void SetRequestsFinishNextFrame(bool on) { gFinishNextFrame = on; }

BundleRequest::BundleRequest(std::shared_ptr<Work> work)
    : _work(std::move(work)), _madeInFrame(Time::FrameCount()) {}
BundleRequest::~BundleRequest() = default;

bool BundleRequest::IsDone() {
  if (!_done && FinishesNow(_madeInFrame, _work->IsReady())) Finish();
  return _done;
}

Ref<Bundle> BundleRequest::GetBundle() {
  // Polls first, so that a caller who only ever asks for the bundle still gets the request
  // finished.
  IsDone();
  return _bundle;
}

Ref<Bundle> BundleRequest::Wait() {
  // Skips the frame rule: this finishes even in the frame the request was made, blocking in Take
  // until the worker has delivered.
  if (!_done) Finish();
  return _bundle;
}

void BundleRequest::Finish() {
  OpenedTable opened = _work->Take();
  // Set before the result is judged, so that a failed open also counts as done and is not taken
  // again.
  _done = true;
  if (!opened.table) {
    LogError("cannot open bundle {}: {}", _work->name, opened.error);
    return;
  }
  _bundle = MakeRef<Bundle>(_work->name, std::move(opened.source), std::move(opened.table));
}

AssetRequest::AssetRequest(Ref<Asset> asset) : _done(true), _asset(std::move(asset)) {}
AssetRequest::AssetRequest(Weak<Bundle> bundle, size_t index, std::shared_ptr<Work> work)
    : _bundle(bundle), _index(index), _work(std::move(work)), _madeInFrame(Time::FrameCount()) {}
AssetRequest::~AssetRequest() = default;

bool AssetRequest::IsDone() {
  // _done must be tested first: a request built from a ready asset has no _work to ask.
  if (!_done && FinishesNow(_madeInFrame, _work->IsReady())) Finish();
  return _done;
}

Ref<Asset> AssetRequest::GetAsset() {
  IsDone();
  return _asset;
}

Ref<Asset> AssetRequest::Wait() {
  if (!_done) Finish();
  return _asset;
}

void AssetRequest::Finish() {
  detail::EntryPayload payload = _work->Take();
  _done = true;
  Bundle* bundle = _bundle.Get();
  // The bundle is looked up only now. If it has gone or was unloaded during the read, the payload
  // is dropped and the request ends as done with a null asset.
  if (!bundle || !bundle->IsLoaded()) {
    LogWarning("an asset request ended after its bundle was unloaded");
    return;
  }
  _asset = bundle->Finish(_index, std::move(payload));
}

}  // namespace velk
