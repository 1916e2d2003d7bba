// The thread side of particle batching: the buffers that carry one batch's particles between the
// main thread and the worker, the maps both threads read under a lock, and the worker that
// converts queued buffers into the merged systems' space. The worker sleeps until it is woken with
// work or told to stop; stopping joins it. Owned by the particle batch manager.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/particles/particle_system.h"

/// The last known placement of one member system.
struct PSTransformData {
  velk::Matrix4x4 LocalToWorldMaxtrix;
  velk::Quaternion TranformRotation = velk::Quaternion::Identity();
};

/// One batch's particles on their way between the threads.
struct CalData {
  std::vector<velk::Particle> PsDatas;
  /// For each particle, the key of the member it came from.
  std::vector<int32_t> PSHashCode;
  int32_t AliveCount = 0;
  int32_t Key = 0;
  /// The particles carry 3D rotations to be turned by their member's rotation.
  bool IsMeshPs = false;
  /// The merged system simulates in local space, so positions are converted.
  bool IsSimulateLocal = false;
};

/// A map that both threads use; every call takes the lock.
template <class K, class V>
class LockedMap {
 public:
  std::optional<V> Get(const K& key) const {
    std::lock_guard lock(_mutex);
    auto found = _map.find(key);
    if (found == _map.end()) return std::nullopt;
    return found->second;
  }
  /// Adds unless present; true when added.
  bool TryAdd(const K& key, V value) {
    std::lock_guard lock(_mutex);
    return _map.emplace(key, std::move(value)).second;
  }
  void Set(const K& key, V value) {
    std::lock_guard lock(_mutex);
    _map[key] = std::move(value);
  }
  /// Takes the value out; none when absent.
  std::optional<V> Take(const K& key) {
    std::lock_guard lock(_mutex);
    auto found = _map.find(key);
    if (found == _map.end()) return std::nullopt;
    V value = std::move(found->second);
    _map.erase(found);
    return value;
  }
  bool Contains(const K& key) const {
    std::lock_guard lock(_mutex);
    return _map.count(key) != 0;
  }
  size_t Size() const {
    std::lock_guard lock(_mutex);
    return _map.size();
  }
  void Clear() {
    std::lock_guard lock(_mutex);
    _map.clear();
  }

 private:
  mutable std::mutex _mutex;
  std::map<K, V> _map;
};

using CalDataPtr = std::shared_ptr<CalData>;

/// The matrices and rotations the worker converts with.
struct BatchPlacements {
  LockedMap<int32_t, velk::Matrix4x4> _batchWtLMatrix;
  LockedMap<int32_t, PSTransformData> _allPsTranData;

  /// The batch's world-to-local matrix, or the zero matrix.
  velk::Matrix4x4 GetWTLMatrix4X4(int32_t key) const;
  /// The member's local-to-world matrix, or the zero matrix.
  velk::Matrix4x4 GetLTWMatrix4X4(int32_t key) const;
  /// The member's rotation, or identity.
  velk::Quaternion GetTranRotation(int32_t key) const;
};

/// Converts the buffer's particles into its batch's space; false when the batch has ended (no
/// matrix), and the buffer is then dropped.
bool ConvertBatchBuffer(CalData& buffer, const BatchPlacements& placements);

class ParticleBatchWorker {
 public:
  ParticleBatchWorker() = default;
  ParticleBatchWorker(const ParticleBatchWorker&) = delete;
  ParticleBatchWorker& operator=(const ParticleBatchWorker&) = delete;
  ~ParticleBatchWorker() { Stop(); }

  /// Starts the thread; nothing when it runs.
  void Start(const BatchPlacements* placements);
  /// Wakes the thread, lets it finish the buffer in hand and joins it. Queued buffers are
  /// dropped. Nothing when it does not run.
  void Stop();
  bool IsRunning() const { return _thread.joinable(); }

  /// Hands a buffer over; it comes back through `TakeOutput` once converted.
  void Push(CalDataPtr buffer);
  /// Wakes the thread to look at its queue.
  void Wake();
  /// Blocks until the queue is empty and no buffer is in hand (or the thread is stopped).
  void WaitUntilIdle();
  /// The converted buffers; the main thread owns them again.
  LockedMap<int32_t, CalDataPtr>& Output() { return _batchOutput; }
  /// Wakes that found work, for tests.
  int64_t Passes() const;

 private:
  void Run();

  const BatchPlacements* _placements = nullptr;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<CalDataPtr> _batchInput;
  bool _signalled = false;
  /// The worker's run flag: cleared to end it.
  bool _isThreadRun = false;
  bool _busy = false;
  int64_t _passes = 0;
  LockedMap<int32_t, CalDataPtr> _batchOutput;
  std::thread _thread;
};
