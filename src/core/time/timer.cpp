/*
 * Each kind's Update first runs AdvanceDelay and goes on to its own rule only once the delay has
 * passed; a timer that is over stays silent until Reset.
 */
#include "core/time/timer.h"

#include <algorithm>

void Timer::Reset() {
  _delayTimer = 0;
  _isOver = false;
  _isPause = false;
}

float Timer::Remaining() const { return _isOver ? 0.0f : std::max(0.0f, _delay - _delayTimer); }

bool Timer::AdvanceDelay(float deltaTime, bool& pastDelay) {
  pastDelay = false;
  if (_isOver || _isPause) return false;
  _delayTimer += deltaTime;
  // Strictly past: with a delay of 1 and ticks of 0.5, the third tick is the first to count.
  pastDelay = _delay < _delayTimer;
  return true;
}

bool OnceTimer::Update(float deltaTime) {
  bool past;
  if (!AdvanceDelay(deltaTime, past) || !past) return false;
  Kill();
  return true;
}

void RepeatTimer::Reset() {
  Timer::Reset();
  _repeatTimer = 0;
}

bool RepeatTimer::Update(float deltaTime) {
  bool past;
  if (!AdvanceDelay(deltaTime, past) || !past) return false;
  // The tick that crosses the delay counts in full towards the first period as well.
  _repeatTimer += deltaTime;
  if (!(_repeat < _repeatTimer)) return false;
  _repeatTimer = 0;
  return true;
}

void DurationTimer::Reset() {
  Timer::Reset();
  _durationTimer = 0;
}

bool DurationTimer::Update(float deltaTime) {
  bool past;
  if (!AdvanceDelay(deltaTime, past) || !past) return false;
  _durationTimer += deltaTime;
  if (_duration < _durationTimer) {
    Kill();
    return false;
  }
  return true;
}

bool ForeverTimer::Update(float deltaTime) {
  bool past;
  return AdvanceDelay(deltaTime, past) && past;
}
