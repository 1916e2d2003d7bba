// Small self-contained timers that their owner ticks with a frame time of its choosing;
// `Update(deltaTime)` says whether the timer fires in this tick.
#pragma once

class Timer {
 public:
  explicit Timer(float delay) : _delay(delay) {}
  virtual ~Timer() = default;

  /// Accumulators back to 0, not over, not paused; delay, period and duration stay.
  virtual void Reset();
  /// Advances the timer; true when it fires in this tick.
  virtual bool Update(float deltaTime) = 0;

  bool IsOver() const { return _isOver; }
  bool IsPause() const { return _isPause; }
  void Pause() { _isPause = true; }
  void Resume() { _isPause = false; }
  void Kill() { _isOver = true; }
  /// Delay left before the timer becomes active; 0 once it is over.
  float Remaining() const;

 protected:
  /// Shared first step of every kind: false when over or paused, else accumulates the delay and
  /// tells whether it has passed.
  bool AdvanceDelay(float deltaTime, bool& pastDelay);

  float _delay = 0;
  float _delayTimer = 0;
  bool _isOver = false;
  bool _isPause = false;
};

/// Fires once, on the first tick past the delay.
class OnceTimer : public Timer {
 public:
  using Timer::Timer;
  bool Update(float deltaTime) override;
};

/// Fires every `repeat` seconds after the delay; the excess of a period is dropped.
class RepeatTimer : public Timer {
 public:
  RepeatTimer(float delay, float repeat) : Timer(delay), _repeat(repeat) {}
  void Reset() override;
  bool Update(float deltaTime) override;

 private:
  float _repeat = 0;
  float _repeatTimer = 0;
};

/// True on every tick of the window of `duration` seconds after the delay, then over.
class DurationTimer : public Timer {
 public:
  DurationTimer(float delay, float duration) : Timer(delay), _duration(duration) {}
  void Reset() override;
  bool Update(float deltaTime) override;

 private:
  float _duration = 0;
  float _durationTimer = 0;
};

/// True on every tick after the delay.
class ForeverTimer : public Timer {
 public:
  using Timer::Timer;
  bool Update(float deltaTime) override;
};
