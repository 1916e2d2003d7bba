/*
 * New timers wait in one list, join the active list at the next Tick and end up in a pool of blank
 * records for reuse. Because additions and cancellations are only noted down, a callback may
 * schedule or cancel timers while Tick walks the active list.
 */
#include "core/time/timer_system.h"

#include "core/logging/logger.h"
#include "core/time/clock.h"

TimerSystem& TimerSystem::Instance() {
  static TimerSystem _timerSystem;
  return _timerSystem;
}

int32_t TimerSystem::DelaySeconds(float delayTime, TimerCallback callback) {
  if (!callback.Body()) {
    Logger::LogError("callback is null");
    return -1;
  }
  std::unique_ptr<TimerData> record;
  if (!_receivedTimer.empty()) {
    record = std::move(_receivedTimer.front());
    _receivedTimer.pop_front();
  } else {
    record = std::make_unique<TimerData>();
  }
  record->timerId = GetNewTimerId();
  record->targetTime = delayTime;
  record->startTime = static_cast<float>(Velk::Time::RealtimeSinceStartup());
  record->finishAction = std::move(callback);
  record->updateAction = nullptr;
  const int32_t id = record->timerId;
  _waitAddTimer.push_back(std::move(record));
  return id;
}

void TimerSystem::DelTimer(int32_t timerId) {
  auto holds = [timerId](const std::vector<std::unique_ptr<TimerData>>& list) {
    for (const auto& record : list) {
      if (record->timerId == timerId) return true;
    }
    return false;
  };
  // Only ids still listed are noted, since no tick would ever take any other id out of the set.
  if (holds(_waitAddTimer) || holds(_tickTimer)) _waitDelTimer.insert(timerId);
}

std::unique_ptr<TimerData> TimerSystem::Recycle(size_t tickIndex) {
  std::unique_ptr<TimerData> record = std::move(_tickTimer[tickIndex]);
  _tickTimer.erase(_tickTimer.begin() + static_cast<std::ptrdiff_t>(tickIndex));
  return record;
}

void TimerSystem::Tick(float) {
  if (_tickTimer.empty() && _waitAddTimer.empty()) return;
  // Moving from the back and walking from the back cancel out: new timers 1, 2, 3 are appended as
  // 3, 2, 1 and visited as 1, 2, 3.
  for (size_t i = _waitAddTimer.size(); i-- > 0;)
    _tickTimer.push_back(std::move(_waitAddTimer[i]));
  _waitAddTimer.clear();

  auto park = [this](std::unique_ptr<TimerData> record) {
    record->targetTime = 0;
    record->startTime = 0;
    record->timerId = -1;
    record->finishAction = nullptr;
    record->updateAction = nullptr;
    _receivedTimer.push_back(std::move(record));
  };

  for (size_t i = _tickTimer.size(); i-- > 0;) {
    // A callback that runs Tick again can shrink the list below this index.
    if (i >= _tickTimer.size()) continue;
    TimerData& record = *_tickTimer[i];
    // Checked before the due time, so a timer cancelled by an earlier callback of the same tick
    // does not fire.
    if (_waitDelTimer.erase(record.timerId) > 0) {
      park(Recycle(i));
      continue;
    }
    const bool empty = !record.finishAction.Body() && !record.updateAction.Body();
    const float now = static_cast<float>(Velk::Time::RealtimeSinceStartup());
    const bool due = now > record.startTime + record.targetTime;
    if (!empty && !due) continue;
    // The record leaves the list before its callback runs, so a callback that throws is not
    // called again on every later tick.
    TimerCallback action = std::move(record.finishAction);
    // From here the record is blank and the callback may already reuse it through DelaySeconds.
    park(Recycle(i));
    if (!empty) action();
  }
}
