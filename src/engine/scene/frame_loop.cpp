/*
 * Runs one frame of the scene layer and holds the pacing settings around it. A tick advances the
 * clock, steps scene loads, runs starts, then alternates walks over the components with the hooks
 * of each phase, and ends by flushing destroyed objects. Scene state, hooks and the fixed-step
 * accumulator live in the shared SceneWorld, while the target rate and vsync count are globals
 * here.
 */
#include "engine/scene/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/scene/scene_world.h"

namespace velk {

using detail::SceneWorld;

namespace {

void RunHooks(SceneWorld& world, FramePhase phase) {
  MulticastDelegate<void()>& hooks = world.hooks[static_cast<size_t>(phase)];
  if (hooks.Empty()) return;
  detail::GuardedRun("a frame hook", [&] { hooks(); });
}

int gTargetFrameRate = -1;
int gVSyncCount = 1;
}  // namespace

void FrameLoop::Tick() {
  SceneWorld& world = SceneWorld::Get();
  if (world.ticking) throw StateError("a frame cannot start inside another one");
  world.ticking = true;
  // Clears the flag on every way out, exceptions included; a flag left set would make each later
  // Tick throw.
  struct EndOfTick {
    SceneWorld& world;
    ~EndOfTick() { world.ticking = false; }
  } endOfTick{world};
  Time::BeginFrame();
  world.playing = true;

  world.StepOperations();
  world.RunStarts();
  RunHooks(world, FramePhase::BeforeUpdate);

  // Time left over from earlier frames counts too. With a step of 0.02, a delta of 0.05 runs two
  // fixed steps and carries 0.01 into the next frame.
  world.fixedAccumulator += Time::DeltaTime();
  for (int step = 0; step < kMaxFixedStepsPerFrame && world.fixedAccumulator >= world.fixedStep;
       ++step) {
    world.fixedAccumulator -= world.fixedStep;
    world.Walk("FixedUpdate", true, [](Component& c) { c.FixedUpdate(); });
  }
  // Reached with a full step left only when the cap stopped the loop. A delta of 0.25 at step 0.02
  // runs 8 steps (0.16), and the remaining 0.09 is dropped so that slow frames don't pile up more
  // work.
  if (world.fixedAccumulator >= world.fixedStep) world.fixedAccumulator = 0.0;

  world.Walk("Update", true, [](Component& c) { c.Update(); });
  RunHooks(world, FramePhase::AfterUpdate);
  world.Walk("LateUpdate", true, [](Component& c) { c.LateUpdate(); });
  RunHooks(world, FramePhase::AfterLateUpdate);
  world.Walk("OnGui", true, [](Component& c) { c.OnGui(); });
  RunHooks(world, FramePhase::EndOfFrame);

  world.FlushDestroys();
  ObjectHeap::FlushFrameEnd();
}

float FrameLoop::FixedDeltaTime() { return SceneWorld::Get().fixedStep; }

void FrameLoop::SetFixedDeltaTime(float step) {
  // Infinity and NaN are refused along with zero and negative steps.
  if (!(std::isfinite(step) && step > 0.0f)) {
    throw ArgumentError(fmt::format("the fixed step must be above 0, not {}", step));
  }
  SceneWorld::Get().fixedStep = step;
}

bool FrameLoop::IsPlaying() { return SceneWorld::Get().playing; }

void FrameLoop::SetTargetFrameRate(int rate) { gTargetFrameRate = rate; }
int FrameLoop::TargetFrameRate() { return gTargetFrameRate; }
void FrameLoop::SetVSyncCount(int count) { gVSyncCount = std::max(0, count); }
int FrameLoop::VSyncCount() { return gVSyncCount; }

// Deadlines advance by whole periods, so an uneven frame doesn't shift the ones after it. At rate
// 50, a first call at 10.00 returns 0.02, and a call at 10.03 returns 0.01 because the deadline is
// then 10.04.
double FramePacer::WaitSeconds(double now, int rate) {
  if (rate <= 0) {
    // Forgets the old deadline, so pacing starts afresh from the current time once a positive rate
    // returns.
    _started = false;
    return 0.0;
  }
  if (!_started) {
    _started = true;
    _next = now;
  }
  _next += 1.0 / rate;
  if (now >= _next) {
    _next = now;
    return 0.0;
  }
  return _next - now;
}

MulticastDelegate<void()>& FrameLoop::Hook(FramePhase phase) {
  return SceneWorld::Get().hooks[static_cast<size_t>(phase)];
}

void FrameLoop::SendAppPause(bool paused) {
  SceneWorld::Get().Walk("OnAppPause", false, [paused](Component& c) { c.OnAppPause(paused); });
}

void FrameLoop::SendAppQuit() {
  SceneWorld::Get().Walk("OnAppQuit", false, [](Component& c) { c.OnAppQuit(); });
}

void FrameLoop::SendLowMemory() {
  SceneWorld::Get().Walk("OnLowMemory", false, [](Component& c) { c.OnLowMemory(); });
  LowMemory()();
}

MulticastDelegate<void()>& FrameLoop::LowMemory() {
  // Kept outside SceneWorld, unlike the phase hooks.
  static MulticastDelegate<void()> listeners;
  return listeners;
}

}  // namespace velk
