/*
 * Routes calls of filled patch slots to one installed runner, and keeps a per-thread stack of base
 * versions that a running patch may call. RunPatchSlot loads the runner, which all threads share,
 * and hands it the slot, object and arguments. The base thunks go another way: a scope pushes one,
 * FindBaseThunk looks it up, and SelectBaseThunk must name it before InvokeSelectedBase runs on
 * the same thread.
 */
#include "engine/reflect/patch.h"

#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/error.h"
#include "engine/reflect/class_info.h"

namespace velk {
namespace {

std::atomic<PatchRunner*> gRunner{nullptr};

template <class F>
void ForEachSlot(F&& f) {
  for (const ClassInfo* info : AllClasses()) {
    for (const MethodInfo& method : info->methods) {
      if (method.slot) f(*method.slot);
    }
    for (const MethodInfo& method : info->patchOnly) {
      if (method.slot) f(*method.slot);
    }
  }
}

}  // namespace

// Thunks of the patches running on this thread, innermost first, and the one chosen to call.
constinit thread_local const BaseThunk* tBaseThunks = nullptr;
constinit thread_local const BaseThunk* tSelectedBase = nullptr;

const BaseThunk* FindBaseThunk(const char* baseClass, const char* method) noexcept {
  // Starting at the innermost thunk means that a patch re-entered for the same method gets the
  // thunk of its latest call.
  for (const BaseThunk* thunk = tBaseThunks; thunk; thunk = thunk->outer) {
    const MethodInfo* patched = thunk->slot->method;
    if (patched && std::strcmp(thunk->baseClass, baseClass) == 0 &&
        std::strcmp(patched->name, method) == 0) {
      return thunk;
    }
  }
  return nullptr;
}

void SelectBaseThunk(const BaseThunk* thunk) noexcept { tSelectedBase = thunk; }

void InvokeSelectedBase(void*, void* const* args, void* result) {
  // Taking the choice out before the call makes one selection serve one call; a base call nested
  // inside it must select its own thunk.
  const BaseThunk* thunk = std::exchange(tSelectedBase, nullptr);
  if (!thunk) throw StateError("a base version is called outside the patch that it belongs to");
  thunk->call(thunk->target, args, result);
}

namespace detail {

BaseThunkScope::BaseThunkScope(BaseThunk& thunk) noexcept {
  thunk.outer = tBaseThunks;
  tBaseThunks = &thunk;
}

// Pops the head without checking which thunk it is, so scopes must end in the reverse order of
// their creation.
BaseThunkScope::~BaseThunkScope() { tBaseThunks = tBaseThunks->outer; }

constinit thread_local bool tOnPatchThread = false;

[[noreturn]] void ThrowNoPatchResult(const PatchSlot& slot) {
  const char* name = slot.method ? slot.method->name : "?";
  throw StateError(std::string("the patch of ") + name + " returned no object");
}

void RunPatchSlot(const PatchSlot& slot, const void* self, void* const* args, void* result) {
  PatchRunner* runner = gRunner.load(std::memory_order_acquire);
  if (!runner) {
    const char* name = slot.method ? slot.method->name : "?";
    throw StateError(std::string("patch slot of ") + name + " is set with no runner");
  }
  runner->Run(slot, const_cast<void*>(self), args, result);
}

}  // namespace detail

void SetPatchRunner(PatchRunner* runner) {
  // The old runner must still be installed here, because ClearPatchSlots loads it to release each
  // handle.
  if (!runner) ClearPatchSlots();
  if (runner) SetPatchThread();
  gRunner.store(runner, std::memory_order_release);
}

PatchRunner* GetPatchRunner() { return gRunner.load(std::memory_order_acquire); }

void ClearPatchSlots() {
  PatchRunner* runner = GetPatchRunner();
  ForEachSlot([runner](PatchSlot& slot) {
    if (!slot.patch) return;
    if (runner) {
      runner->Release(slot);
    }
    slot.patch = nullptr;
  });
}

void SetPatchThread() { detail::tOnPatchThread = true; }

}  // namespace velk
