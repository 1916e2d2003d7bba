/*
 * Converts queued particle buffers into their batch's space on one background thread. Push queues
 * a buffer, Wake signals, and Run takes the whole queue, converts it outside the lock and leaves
 * each result in the output map under its batch key. The placement getters answer an unknown key
 * with a zero matrix, which the conversion treats as no placement. The placements given to Start
 * must outlive the thread.
 */
#include "battle/effects/batch/particle_batch_worker.h"

#include <cmath>

#include "core/logging/logger.h"

namespace {

bool IsZero(const velk::Matrix4x4& m) { return m == velk::Matrix4x4::Zero(); }

// The remainder keeps the sign of its input, so -450 becomes -90 and then 270, while 450 becomes
// 90.
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped;
}

}  // namespace

velk::Matrix4x4 BatchPlacements::GetWTLMatrix4X4(int32_t key) const {
  return _batchWtLMatrix.Get(key).value_or(velk::Matrix4x4::Zero());
}

velk::Matrix4x4 BatchPlacements::GetLTWMatrix4X4(int32_t key) const {
  std::optional<PSTransformData> data = _allPsTranData.Get(key);
  return data ? data->LocalToWorldMaxtrix : velk::Matrix4x4::Zero();
}

velk::Quaternion BatchPlacements::GetTranRotation(int32_t key) const {
  std::optional<PSTransformData> data = _allPsTranData.Get(key);
  return data ? data->TranformRotation : velk::Quaternion::Identity();
}

bool ConvertBatchBuffer(CalData& buffer, const BatchPlacements& placements) {
  const velk::Matrix4x4 toBatch = placements.GetWTLMatrix4X4(buffer.Key);
  if (IsZero(toBatch)) return false;
  // The shortest of the three lengths wins: an alive count of 10 with 8 particles and 6 member
  // keys converts 6, so neither array is read past its end.
  const int32_t count = std::min<int32_t>(
      buffer.AliveCount, int32_t(std::min(buffer.PsDatas.size(), buffer.PSHashCode.size())));
  for (int32_t i = 0; i < count; ++i) {
    velk::Particle& particle = buffer.PsDatas[size_t(i)];
    const int32_t member = buffer.PSHashCode[size_t(i)];
    if (buffer.IsSimulateLocal) {
      const velk::Matrix4x4 toWorld = placements.GetLTWMatrix4X4(member);
      if (IsZero(toWorld)) {
        Logger::LogError("ThreadUpdate GetLTWMatrix4X4 is invalidate");
      } else {
        particle.position = toBatch.MultiplyPoint(toWorld.MultiplyPoint(particle.position));
      }
    }
    if (buffer.IsMeshPs) {
      const velk::Vector3 euler =
          (placements.GetTranRotation(member) * velk::Quaternion::Euler(particle.rotation3D))
              .EulerAngles();
      particle.rotation3D = {Wrap360(euler.x), Wrap360(euler.y), Wrap360(euler.z)};
    }
  }
  return true;
}

void ParticleBatchWorker::Start(const BatchPlacements* placements) {
  if (_thread.joinable()) return;
  _placements = placements;
  {
    std::lock_guard lock(_mutex);
    _isThreadRun = true;
    _signalled = false;
  }
  _thread = std::thread([this] { Run(); });
}

void ParticleBatchWorker::Stop() {
  if (!_thread.joinable()) return;
  {
    // The flag changes under the lock so that the worker cannot miss it between testing its wait
    // condition and falling asleep.
    std::lock_guard lock(_mutex);
    _isThreadRun = false;
    _batchInput.clear();
  }
  _wake.notify_all();
  // Joined without holding the lock, because Run needs the mutex to leave its wait.
  _thread.join();
  _idle.notify_all();
}

void ParticleBatchWorker::Push(CalDataPtr buffer) {
  if (!buffer) return;
  std::lock_guard lock(_mutex);
  _batchInput.push_back(std::move(buffer));
}

void ParticleBatchWorker::Wake() {
  {
    std::lock_guard lock(_mutex);
    _signalled = true;
  }
  _wake.notify_one();
}

void ParticleBatchWorker::WaitUntilIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] {
    return !_isThreadRun || !_thread.joinable() || (_batchInput.empty() && !_busy);
  });
}

int64_t ParticleBatchWorker::Passes() const {
  std::lock_guard lock(_mutex);
  return _passes;
}

void ParticleBatchWorker::Run() {
  std::unique_lock lock(_mutex);
  while (true) {
    // A wake without work, or work without a wake, waits on: the thread never spins.
    _wake.wait(lock, [this] { return !_isThreadRun || (_signalled && !_batchInput.empty()); });
    if (!_isThreadRun) break;
    _signalled = false;
    std::deque<CalDataPtr> batch = std::move(_batchInput);
    _batchInput.clear();
    // The queue is already empty while its buffers are being converted, so this flag is what keeps
    // WaitUntilIdle blocked until they are done.
    _busy = true;
    ++_passes;
    lock.unlock();
    for (CalDataPtr& buffer : batch) {
      if (!ConvertBatchBuffer(*buffer, *_placements)) continue;
      const int32_t key = buffer->Key;
      // A result nobody has taken yet is replaced by the newer one of the same batch.
      _batchOutput.Set(key, std::move(buffer));
    }
    lock.lock();
    _busy = false;
    _idle.notify_all();
  }
  _busy = false;
}
