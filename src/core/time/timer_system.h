// One global list of delayed callbacks measured in real time since start-up, addressed by integer
// ids and cancellable by id. The shell ticks it once per frame; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/base/delegate.h"

using TimerCallback = velk::Delegate<void()>;

/// One scheduled callback; records are recycled. A record without a callback is finished at once.
struct TimerData {
  int32_t timerId = -1;
  float targetTime = 0;
  float startTime = 0;
  TimerCallback finishAction;
  /// Never set by the timer system: always empty.
  TimerCallback updateAction;
};

class TimerSystem {
 public:
  /// The timer list, made on first use.
  static TimerSystem& Instance();

  /// Schedules the callback after `delayTime` seconds of real time; the new id (1, 2, 3, ...), or
  /// -1 with an error log for a null callback.
  int32_t DelaySeconds(float delayTime, TimerCallback callback);
  /// Cancels a waiting or active timer; any other id does nothing.
  void DelTimer(int32_t timerId);
  /// Fires the due timers. Timing is by real time; `deltaTime` is not used. A callback that throws
  /// has already been taken off the list: the exception reaches the caller and the timer is gone.
  void Tick(float deltaTime);
  int32_t GetNewTimerId() { return ++_timerId; }

  /// Timers waiting or active (for inspection).
  size_t PendingCount() const { return _waitAddTimer.size() + _tickTimer.size(); }

 private:
  std::unique_ptr<TimerData> Recycle(size_t tickIndex);

  std::vector<std::unique_ptr<TimerData>> _waitAddTimer;
  std::vector<std::unique_ptr<TimerData>> _tickTimer;
  std::unordered_set<int32_t> _waitDelTimer;
  std::deque<std::unique_ptr<TimerData>> _receivedTimer;
  int32_t _timerId = 0;
};
