/*
 * Carries actions from any thread to the main thread and limits how many go to the thread pool.
 * Initialize makes one Loom, held by a static slot, and a scene component that calls its Update
 * each frame. Queued actions wait in two lists, immediate and delayed, each under its own mutex; a
 * third mutex guards the pointer to the live Loom, its owner slot and the initialized flag.
 * Actions run with none of these mutexes held, so they may queue more work.
 */
#include "core/threading/loom.h"

#include "core/logging/logger.h"
#include "core/time/clock.h"
#include "engine/base/clock.h"
#include "engine/jobs/thread_pool.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace {

constexpr float kDelayedWalkInterval = 0.3f;

// The live Loom, shared with pool threads.
std::mutex& CurrentLock() {
  static std::mutex lock;
  return lock;
}
// The Loom made by Initialize, owned here until it is destroyed.
velk::Ref<Loom>& OwnedSlot() {
  static velk::Ref<Loom> owned;
  return owned;
}
// The live Loom: the owned one while it is enabled.
Loom* current = nullptr;
bool initialized = false;

// The per-frame driver on the persistent object "Loom". It ends when its Loom does.
class LoomHost : public velk::Component {
 public:
  explicit LoomHost(Loom* loom) : _loom(loom) {}

 protected:
  void Update() override {
    Loom* loom = _loom.Get();
    if (!loom) {
      if (velk::SceneObject* object = GetSceneObject()) object->DestroyLater();
      return;
    }
    loom->Update(velk::Time::DeltaTime());
  }
  void OnDisable() override {
    if (Loom* loom = _loom.Get()) loom->OnDisable();
  }
  void OnDestroy() override {
    if (_loom) Loom::DestroyCurrent();
    velk::Component::OnDestroy();
  }

 private:
  // Weak, so that the component does not keep a destroyed Loom alive; the owner slot does the
  // owning.
  velk::Weak<Loom> _loom;
};

// Takes the reference under the lock, so the Loom cannot be freed between reading the pointer and
// using it on another thread.
velk::Ref<Loom> LiveLoom() {
  std::lock_guard lock(CurrentLock());
  return velk::Ref<Loom>(current);
}

}  // namespace

void Loom::Initialize() {
  std::lock_guard lock(CurrentLock());
  if (initialized) return;
  initialized = true;
  OwnedSlot() = velk::MakeRef<Loom>();
  current = OwnedSlot().Raw();
  velk::SceneObject* host = velk::SceneObject::Create("Loom");
  host->KeepAcrossSceneLoads();
  host->AddComponent<LoomHost>(current);
}

Loom* Loom::Current() {
  Initialize();
  return TryCurrent();
}

// Returns a plain pointer that keeps nothing alive, unlike LiveLoom.
Loom* Loom::TryCurrent() {
  std::lock_guard lock(CurrentLock());
  return current && current->IsAlive() ? current : nullptr;
}

void Loom::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void Loom::QueueOnMainThread(Action action, float time) {
  velk::Ref<Loom> loom = LiveLoom();
  if (!loom) return;
  if (time == 0.0f) {
    std::lock_guard lock(loom->_actionsLock);
    loom->_actions.push_back(std::move(action));
    return;
  }
  // The due time is absolute: queued at game time 10 with a delay of 2, the action is due at 12
  // and runs in the first delayed walk from then on.
  const float due = static_cast<float>(Velk::Time::GameTime()) + time;
  std::lock_guard lock(loom->_delayedLock);
  loom->_delayed.push_back({due, std::move(action)});
}

void Loom::RunAsync(Action a) {
  Initialize();
  if (numThreads.load() < maxThreads) {
    // Counted at submission, not when the action starts, so actions still waiting in the pool use
    // up the limit too. With 8 counted and a limit of 8, the next action goes to the main-thread
    // queue.
    numThreads.fetch_add(1);
    velk::ThreadPool::Shared().Run([a = std::move(a)]() mutable { RunAction(std::move(a)); });
    return;
  }
  QueueOnMainThread(std::move(a));
}

void Loom::RunAction(Action action) {
  if (LiveLoom()) {
    try {
      action();
    } catch (const std::exception& error) {
      Logger::LogError(error.what());
    } catch (...) {
      Logger::LogError("unknown exception in a pool action");
    }
  }
  // Reached also when the action threw or was skipped for want of a live Loom; without it the slot
  // would stay taken.
  numThreads.fetch_sub(1);
}

void Loom::RunGuarded(const Action& action) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& error) {
    Logger::LogError(std::string("Loom action failed: ") + error.what());
  } catch (...) {
    Logger::LogError("Loom action failed with an unknown exception");
  }
}

void Loom::RunBatch() {
  {
    std::lock_guard lock(_actionsLock);
    _currentActions.clear();
    // Swapping under the lock lets the actions run without it. An action queued by one of them
    // lands in `_actions` and waits for the next batch.
    _currentActions.swap(_actions);
  }
  for (const Action& action : _currentActions)
    RunGuarded(action);
  // Frees what the finished actions captured now rather than at the next batch.
  _currentActions.clear();
}

void Loom::Update(float frameTime) {
  // An action may destroy this Loom; the reference keeps its members valid until the method
  // returns.
  velk::Ref<Loom> keep(this);
  RunBatch();
  _lastCheckDelayTime += frameTime;
  if (_lastCheckDelayTime < kDelayedWalkInterval) return;
  // Due items leave the list before they run, newest first, so one that throws cannot fire again
  // and one that queues another delayed action does not see it run in this walk.
  std::vector<Action> due;
  {
    std::lock_guard lock(_delayedLock);
    const float now = static_cast<float>(Velk::Time::GameTime());
    // Walking backwards keeps the remaining indices valid after each erase and gives the
    // newest-first order.
    for (size_t i = _delayed.size(); i-- > 0;) {
      if (!_delayed[i].action) continue;
      if (_delayed[i].time > now) continue;
      due.push_back(std::move(_delayed[i].action));
      _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const Action& action : due)
    RunGuarded(action);
  // Starts again from zero without carrying the excess: two frames of 0.25 s reach 0.5, trigger a
  // walk, and the extra 0.2 is dropped.
  _lastCheckDelayTime = 0;
}

void Loom::OnDisable() {
  std::lock_guard lock(CurrentLock());
  // The owner slot and `initialized` stay set, so Initialize makes no second Loom until OnDestroy
  // has cleared them.
  if (current == this) current = nullptr;
}

void Loom::DestroyCurrent() {
  velk::Ref<Loom> loom;
  {
    std::lock_guard lock(CurrentLock());
    loom = OwnedSlot();
  }
  // Called after the lock is released, because OnDestroy takes the same non-recursive mutex.
  if (loom) loom->Destroy();
}

void Loom::OnDestroy() {
  velk::Ref<Loom> keep(this);
  RunBatch();
  std::vector<Action> pending;
  {
    std::lock_guard lock(_delayedLock);
    for (size_t i = _delayed.size(); i-- > 0;) {
      // The due time is not checked here: what is still waiting runs now, newest first.
      if (_delayed[i].action) pending.push_back(std::move(_delayed[i].action));
    }
    _delayed.clear();
  }
  for (const Action& action : pending)
    RunGuarded(action);
  velk::Ref<Loom> owned;
  {
    std::lock_guard lock(CurrentLock());
    if (current == this) current = nullptr;
    if (OwnedSlot().Raw() == this) {
      // Moved to a local declared outside the lock's scope, so this reference is dropped only
      // after the mutex is released.
      owned = std::move(OwnedSlot());
      initialized = false;
    }
  }
  velk::Object::OnDestroy();
}

size_t Loom::PendingCount() {
  size_t count = 0;
  {
    std::lock_guard lock(_actionsLock);
    count += _actions.size();
  }
  std::lock_guard lock(_delayedLock);
  return count + _delayed.size();
}
