/*
 * Drives coroutines across frames. A runner keeps one heap entry per started routine, holding a
 * stack of nested bodies and the wait the innermost one yielded last. Update and EndOfFrame pick
 * the entries whose wait is over and hand them to Advance, which steps the top body until it
 * yields a real wait, ends or fails. Entries are only marked as stopped while code may still be
 * running in them; Compact frees them once the shared depth counter is back at zero.
 */
#include "engine/base/routine.h"

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"

namespace velk {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_handle) _handle.destroy();
    _handle = std::exchange(other._handle, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

bool Routine::Step() {
  if (!_handle || _handle.done()) return false;
  // The old wait is destroyed before the body resumes, so a predicate or object it held is
  // released even if the body never yields again.
  _handle.promise().current = Yield();
  _handle.resume();
  // The promise stored the exception because it may not escape the coroutine itself. Taking it out
  // with exchange means it is thrown once; the body is already at its final suspend point, so
  // later calls return false.
  if (std::exception_ptr error = std::exchange(_handle.promise().error, nullptr)) {
    std::rethrow_exception(error);
  }
  return !_handle.done();
}

bool Routine::Done() const { return !_handle || _handle.done(); }

Yield& Routine::Current() {
  if (!_handle) throw StateError("the routine has no body");
  return _handle.promise().current;
}

Yield Routine::TakeCurrent() { return std::move(Current()); }

bool Yield::Satisfied() const {
  switch (_kind) {
    case Kind::Until:
      return !_until || _until();
    case Kind::Poll:
      // A non-null raw pointer whose reference tests false is an object that was destroyed. This
      // must come before the IsDone call, which would go through a pointer to the dead object.
      if (_object.Raw() && !_object) return true;
      return !_poll || _poll->IsDone();
    default:
      return true;
  }
}

struct RoutineRunner::Entry {
  RoutineId id;
  Weak<const Object> owner;
  bool owned = false;
  bool stopped = false;
  CancellationToken token;
  // The routine and those nested in it, innermost last.
  std::vector<Routine> stack;
  // The wait of the innermost routine, and when it was taken.
  Yield::Kind kind = Yield::Kind::NextFrame;
  int frame = 0;
  double deadline = 0.0;
};

RoutineRunner::RoutineRunner() = default;

RoutineRunner::~RoutineRunner() {
  // Frames may start or stop routines from their destructors; keep the list intact while they run.
  ++_depth;
  for (auto& entry : _entries)
    entry->stopped = true;
  // Destroying from a local vector lets a destructor call Start, which appends to _entries,
  // without changing the vector being cleared.
  std::vector<std::unique_ptr<Entry>> entries = std::move(_entries);
  entries.clear();
  _entries.clear();
}

bool RoutineRunner::Abandoned(const Entry& entry) {
  // An entry without an owner also has an empty weak reference, so the owned flag is what tells
  // "never had one" from "owner is gone".
  return (entry.owned && !entry.owner) || entry.token.IsCancellationRequested();
}

RoutineId RoutineRunner::Start(Routine routine, const Object* owner, CancellationToken token) {
  auto entry = std::make_unique<Entry>();
  // Numbers count up from 1 and are not reused, so 0 stays free to mean no routine and an old id
  // cannot match a newer one.
  entry->id = RoutineId{_nextId++};
  entry->owner = owner;
  entry->owned = owner != nullptr;
  entry->token = std::move(token);
  entry->stack.push_back(std::move(routine));
  Entry& started = *entry;
  _entries.push_back(std::move(entry));
  if (Abandoned(started)) {
    started.stopped = true;
  } else {
    Advance(started);
  }
  // The id is copied first because Compact may free the entry that the reference points to.
  const RoutineId id = started.id;
  Compact();
  return id;
}

bool RoutineRunner::Stop(RoutineId id) {
  for (auto& entry : _entries) {
    if (entry->id == id && !entry->stopped) {
      entry->stopped = true;
      Compact();
      return true;
    }
  }
  return false;
}

void RoutineRunner::StopAll() {
  for (auto& entry : _entries)
    entry->stopped = true;
  Compact();
}

void RoutineRunner::StopAllOwnedBy(const Object* owner) {
  const Weak<const Object> weak(owner);
  for (auto& entry : _entries) {
    // The owned test keeps ownerless routines running even when the owner passed in is null.
    if (entry->owned && entry->owner.Handle() == weak.Handle()) entry->stopped = true;
  }
  Compact();
}

bool RoutineRunner::IsRunning(RoutineId id) const {
  for (const auto& entry : _entries) {
    if (entry->id == id) return !entry->stopped && !entry->stack.empty();
  }
  return false;
}

size_t RoutineRunner::Count() const {
  size_t count = 0;
  for (const auto& entry : _entries)
    count += !entry->stopped && !entry->stack.empty();
  return count;
}

bool RoutineRunner::Ready(Entry& entry) const {
  if (entry.kind == Yield::Kind::EndOfFrame) return false;
  // Every wait lasts at least until the next frame, even zero seconds: one taken in frame 10 is
  // ready in frame 11 at the earliest.
  if (Time::FrameCount() <= entry.frame) return false;
  switch (entry.kind) {
    case Yield::Kind::Seconds:
      return Time::GameTimeAsDouble() >= entry.deadline;
    case Yield::Kind::RealSeconds:
      return Time::RealtimeSinceStartupAsDouble() >= entry.deadline;
    case Yield::Kind::Until:
    case Yield::Kind::Poll:
      return entry.stack.back().Current().Satisfied();
    case Yield::Kind::Running:
      return !IsRunning(entry.stack.back().Current().Running());
    default:
      return true;
  }
}

void RoutineRunner::Update() {
  ++_depth;
  // Routines started during this pass first resume in the next one.
  const size_t count = _entries.size();
  for (size_t i = 0; i < count; ++i) {
    // Start may grow the vector during the pass, which is why the loop uses indices; the entry
    // itself stays put on the heap. Nothing is removed meanwhile, since Compact does nothing while
    // the depth is raised.
    Entry& entry = *_entries[i];
    if (entry.stopped || entry.stack.empty()) continue;
    if (Abandoned(entry)) {
      entry.stopped = true;
      continue;
    }
    if (Ready(entry)) Advance(entry);
  }
  --_depth;
  Compact();
}

void RoutineRunner::EndOfFrame() {
  ++_depth;
  const size_t count = _entries.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = *_entries[i];
    if (entry.stopped || entry.stack.empty() || entry.kind != Yield::Kind::EndOfFrame) continue;
    if (Abandoned(entry)) {
      entry.stopped = true;
      continue;
    }
    // Each entry is resumed at most once a pass, so one that asks for the end of the frame again
    // (or starts during this pass) waits for the next frame's.
    Advance(entry);
  }
  --_depth;
  Compact();
}

// Steps the innermost body in a loop, so entering a nested routine and returning from it cost no
// frame. An exception stops the whole entry: a calling routine cannot catch what its nested
// routine threw.
void RoutineRunner::Advance(Entry& entry) {
  ++_depth;
  try {
    while (!entry.stack.empty() && !entry.stopped) {
      Routine& top = entry.stack.back();
      if (!top.Step()) {
        // The innermost routine ended: its caller goes on at once.
        entry.stack.pop_back();
        continue;
      }
      if (entry.stopped || Abandoned(entry)) break;
      Yield& wait = top.Current();
      entry.kind = wait.GetKind();
      entry.frame = Time::FrameCount();
      if (entry.kind == Yield::Kind::Nested) {
        // The stack takes over the nested body, and the next turn of the loop steps it. An empty
        // routine makes Step return false and is popped at once. The push may move the stack's
        // elements, so top must not be used after it.
        Routine nested = std::move(wait.Nested());
        entry.stack.push_back(std::move(nested));
        continue;
      }
      if (entry.kind == Yield::Kind::Seconds) {
        // The deadline is fixed when the wait is taken: 0.5 seconds yielded at game time 12.0
        // resumes in the first Update at or after 12.5.
        entry.deadline = Time::GameTimeAsDouble() + wait.Seconds();
      } else if (entry.kind == Yield::Kind::RealSeconds) {
        entry.deadline = Time::RealtimeSinceStartupAsDouble() + wait.Seconds();
      }
      break;
    }
  } catch (const std::exception& error) {
    LogError("a routine ended with an error: {}", error.what());
    entry.stopped = true;
  } catch (...) {
    LogError("a routine ended with an unknown error");
    entry.stopped = true;
  }
  if (Abandoned(entry)) entry.stopped = true;
  --_depth;
}

void RoutineRunner::Compact() {
  if (_depth > 0) return;
  // Move the finished entries out before destroying them: a routine's locals may start or stop
  // other routines as they are destroyed.
  std::vector<std::unique_ptr<Entry>> finished;
  for (auto& entry : _entries) {
    if (entry->stopped || entry->stack.empty()) finished.push_back(std::move(entry));
  }
  if (finished.empty()) return;
  // Moving out left null pointers behind. They must go before any frame is destroyed, because a
  // destructor may call Stop or IsRunning, which dereference each element.
  std::erase(_entries, nullptr);
  ++_depth;
  finished.clear();
  --_depth;
  // Destructors may have stopped further routines while their own Compact calls were held off, so
  // look again until nothing is finished.
  Compact();
}

}  // namespace velk
