/*
 * Keeps the frame clock in one FrameState and reads real time through a replaceable TimeSource.
 * BeginFrame turns the source's monotonic time into a capped or fixed step, scales it and adds it
 * to the running totals; the getters only report that state, so their values hold until the next
 * BeginFrame. Real time since start is instead computed at each call from the source and the
 * atomic gRealStart. Changing the source resets the state, because two sources need not share an
 * origin.
 */
#include "engine/base/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/base/error.h"

namespace velk {
namespace {

class SystemSource final : public TimeSource {
 public:
  double MonotonicSeconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t UtcTicks() const override {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::kUnixEpochTicks +
           std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  }
  int64_t LocalOffsetSeconds(int64_t utcTicks) const override {
    // The conversion needs whole seconds since 1970, so the tick origin is moved from year 1
    // first.
    const std::time_t seconds =
        std::time_t((utcTicks - DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond);
    std::tm local{};
    // The _r form fills the caller's struct instead of a shared one, which lets several threads
    // ask at once.
    localtime_r(&seconds, &local);
    return local.tm_gmtoff;
  }
};

struct FrameState {
  TimeSource* source = nullptr;
  double lastFrameReal = 0.0;
  double gameTime = 0.0;
  double unscaledTime = 0.0;
  double levelLoadTime = 0.0;
  float delta = 0.0f;
  float unscaledDelta = 0.0f;
  float timeScale = 1.0f;
  float maximumDelta = 1.0f / 3.0f;
  float fixedStep = 0.0f;
  int frameCount = 0;
};

std::atomic<TimeSource*> gSource{nullptr};
// Read by any thread through `RealtimeSinceStartup`.
std::atomic<double> gRealStart{0.0};

TimeSource& CurrentSource() {
  // Acquire pairs with the release in SetSource, so a thread that sees the new pointer also sees
  // the object set up before it was published.
  TimeSource* source = gSource.load(std::memory_order_acquire);
  return source ? *source : SystemTimeSource();
}

FrameState& State() {
  // The first call from anywhere takes the start time; the language runs this initializer once
  // even when threads race for it.
  static FrameState state = [] {
    FrameState initial;
    initial.lastFrameReal = CurrentSource().MonotonicSeconds();
    gRealStart.store(initial.lastFrameReal);
    return initial;
  }();
  return state;
}

}  // namespace

TimeSource& SystemTimeSource() {
  // Never deleted, so the reference stays valid while other static objects are destroyed at exit.
  static SystemSource* source = new SystemSource;
  return *source;
}

int64_t ManualTimeSource::UtcTicks() const {
  return _utcAtZero.load() + int64_t(std::llround(_seconds.load() * 1e7));
}

void ManualTimeSource::Advance(double seconds) {
  // Written as a negation so that NaN is refused too.
  if (!(seconds >= 0.0)) throw ArgumentError("a clock cannot move backwards");
  _seconds.store(_seconds.load() + seconds);
}

void Time::SetSource(TimeSource* source) {
  // The source must be in place before Reset, which takes the new start time from it.
  gSource.store(source, std::memory_order_release);
  Reset();
}

TimeSource& Time::Source() { return CurrentSource(); }

void Time::Reset() {
  FrameState& s = State();
  // The step limit and the fixed step are settings and survive a reset; the time scale does not
  // and returns to 1.
  const float maximumDelta = s.maximumDelta;
  const float fixedStep = s.fixedStep;
  s = FrameState{};
  s.maximumDelta = maximumDelta;
  s.fixedStep = fixedStep;
  s.lastFrameReal = CurrentSource().MonotonicSeconds();
  gRealStart.store(s.lastFrameReal);
}

void Time::BeginFrame() {
  FrameState& s = State();
  const double now = CurrentSource().MonotonicSeconds();
  // A fixed step is used as it is, without the cap. Otherwise a 2 s stall with the default cap
  // gives a step of 1/3 s, and at scale 0.5 a delta of 1/6 s.
  double step =
      s.fixedStep > 0.0f ? s.fixedStep : std::min(now - s.lastFrameReal, double(s.maximumDelta));
  if (!(step >= 0.0)) step = 0.0;
  // Taken from the clock and not from the step, so time cut off by the cap is dropped instead of
  // being caught up in later frames.
  s.lastFrameReal = now;
  s.unscaledDelta = float(step);
  s.delta = float(step * s.timeScale);
  s.unscaledTime += step;
  // Adds the delta already rounded to float, so the total follows the deltas that callers saw.
  s.gameTime += double(s.delta);
  ++s.frameCount;
}

void Time::SetFixedStep(float seconds) {
  if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
    throw ArgumentError("the fixed step must be a finite number of seconds, at least 0");
  }
  State().fixedStep = seconds;
}

void Time::MarkLevelLoaded() { State().levelLoadTime = State().gameTime; }

float Time::DeltaTime() { return State().delta; }
float Time::UnscaledDeltaTime() { return State().unscaledDelta; }
float Time::GameTime() { return float(State().gameTime); }
double Time::GameTimeAsDouble() { return State().gameTime; }
float Time::UnscaledTime() { return float(State().unscaledTime); }
float Time::TimeSinceLevelLoad() { return float(State().gameTime - State().levelLoadTime); }

float Time::RealtimeSinceStartup() { return float(RealtimeSinceStartupAsDouble()); }

double Time::RealtimeSinceStartupAsDouble() {
  // Make sure the start has been taken before reading it.
  State();
  return CurrentSource().MonotonicSeconds() - gRealStart.load();
}

int Time::FrameCount() { return State().frameCount; }
float Time::TimeScale() { return State().timeScale; }

void Time::SetTimeScale(float scale) {
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    throw ArgumentError("the time scale must be a finite number, at least 0");
  }
  State().timeScale = scale;
}

float Time::MaximumDeltaTime() { return State().maximumDelta; }

void Time::SetMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.0f)) throw ArgumentError("the maximum frame step must be positive");
  State().maximumDelta = seconds;
}

DateTime Time::UtcNow() { return DateTime(CurrentSource().UtcTicks(), DateTimeKind::Utc); }

DateTime Time::Now() {
  // One source serves both reads, so the offset belongs to the clock that gave the instant even if
  // the source is replaced meanwhile.
  const TimeSource& source = CurrentSource();
  const int64_t utc = source.UtcTicks();
  return DateTime(utc + source.LocalOffsetSeconds(utc) * DateTime::kTicksPerSecond,
                  DateTimeKind::Local);
}

}  // namespace velk
