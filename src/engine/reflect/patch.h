// Patch slots: one per out-of-line method of a marked class. The build compiles a copy of each
// source file in which every such method begins with
//
//   if (slot.patch) [[unlikely]] {
//     if (detail::OnPatchThread()) return RunSlotPatch<slot, R>(this, &args...);
//   }
//
// (a by-value parameter is passed as `detail::Keep(std::move(arg))`, see `Kept`),
// so a script patch replaces the method for native callers too. An empty slot costs one load and
// one branch not taken: the guard takes no address and calls out of line with the method's own
// parameters in their own order, so the unpatched path needs no stack frame, moves no register
// and falls straight through into the body (the thread is asked only once the slot is filled). A
// slot fires on the patch thread only (the main thread, where scripts run); elsewhere the
// method's own body runs.
//
// The script layer owns what a slot holds and how a patch runs: it installs a `PatchRunner`, fills
// slots through `MethodInfo::slot`, and empties them all (`ClearPatchSlots`) when its state closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/base/object.h"

namespace velk {

struct MethodInfo;

namespace detail {
/// True on the patch thread. Read inline by every guard that finds its slot filled.
extern constinit thread_local bool tOnPatchThread [[gnu::tls_model("initial-exec")]];
inline bool OnPatchThread() noexcept { return tOnPatchThread; }
}  // namespace detail

struct PatchSlot {
  /// Opaque to this layer: the script layer's handle of the patch function; null when unpatched.
  void* patch = nullptr;
  /// The method the slot belongs to (its parameter and result types).
  const MethodInfo* method = nullptr;
};

/// Runs patches; installed by the script layer.
class PatchRunner {
 public:
  virtual ~PatchRunner() = default;
  /// Calls the patch in `slot`. `self` is the object as a pointer to the method's class (null for
  /// a static method); `args[i]` is the address of parameter i (out and by-reference parameters
  /// are written through it; null for an unnamed parameter); `result` is a default-constructed
  /// value of the result type (for an object or other non-copyable value returned by reference, a
  /// null pointer to set), null for void.
  virtual void Run(const PatchSlot& slot, void* self, void* const* args, void* result) = 0;
  /// Called for every slot when the runner is removed: release `slot.patch`.
  virtual void Release(PatchSlot& slot) { slot.patch = nullptr; }
};

/// Installs the runner and makes the calling thread the patch thread (null removes the runner,
/// emptying every slot first).
void SetPatchRunner(PatchRunner* runner);
PatchRunner* GetPatchRunner();
/// Empties every registered slot, releasing each through the runner.
void ClearPatchSlots();
/// Makes the calling thread the one on which slots fire (the main thread, once).
void SetPatchThread();

namespace detail {

[[noreturn]] void ThrowNoPatchResult(const PatchSlot& slot);
void RunPatchSlot(const PatchSlot& slot, const void* self, void* const* args, void* result);

/// A by-value parameter crosses as a copy made on the patched path only, and `RunPatch` takes its
/// address: taking the parameter's own address in the guard would make every call, patched or
/// not, keep it in memory.
template <class T>
struct Kept {
  T value;
};
template <class T>
Kept<std::decay_t<T>> Keep(T&& value) {
  return {std::forward<T>(value)};
}

template <class T>
void* PatchArg(T* arg) noexcept {
  return const_cast<void*>(static_cast<const void*>(arg));
}
inline void* PatchArg(std::nullptr_t) noexcept { return nullptr; }
template <class T>
void* PatchArg(Kept<T>& arg) noexcept {
  return PatchArg(&arg.value);
}

/// The parameter type behind what a guard hands on: a pointer's pointee or a kept copy's type.
template <class T>
struct PassedArg {
  using type = std::remove_pointer_t<T>;
};
template <class T>
struct PassedArg<Kept<T>> {
  using type = T;
};

/// Results that name an object (taken by reference) cross as pointers; other values as copies.
template <class R>
inline constexpr bool kIsObjectClass = std::is_base_of_v<Object, std::remove_cvref_t<R>>;
/// A value returned by reference that a patch can give as a copy.
template <class R>
inline constexpr bool kIsCopiedReference =
    !kIsObjectClass<R> && std::is_default_constructible_v<std::remove_cvref_t<R>> &&
    std::is_copy_assignable_v<std::remove_cvref_t<R>>;

}  // namespace detail

/// The body of the injected guard: runs the patch and returns its result in place of the method's.
/// Out of line and cold, so that it weighs nothing on the unpatched path.
template <class R, class... A>
[[gnu::noinline, gnu::cold]] R RunPatch(const PatchSlot& slot, const void* self, A... args) {
  void* argv[sizeof...(A) + 1] = {detail::PatchArg(args)..., nullptr};
  if constexpr (std::is_void_v<R>) {
    detail::RunPatchSlot(slot, self, argv, nullptr);
  } else if constexpr (std::is_reference_v<R> && !detail::kIsCopiedReference<R>) {
    std::remove_reference_t<R>* target = nullptr;
    detail::RunPatchSlot(slot, self, argv, &target);
    if (!target) detail::ThrowNoPatchResult(slot);
    return static_cast<R>(*target);
  } else if constexpr (std::is_reference_v<R>) {
    // A value returned by reference lives until the next call of the same patched method.
    static thread_local std::remove_cvref_t<R> kept{};
    kept = std::remove_cvref_t<R>{};
    detail::RunPatchSlot(slot, self, argv, &kept);
    return kept;
  } else {
    R result{};
    detail::RunPatchSlot(slot, self, argv, &result);
    return result;
  }
}

/// The guard's call for one slot: `RunPatch`, reached with the method's own parameters in the
/// method's own registers.
template <PatchSlot& Slot, class R, class... A>
[[gnu::noinline, gnu::cold]] R RunSlotPatch(const void* self, A... args) {
  return RunPatch<R>(Slot, self, std::move(args)...);
}

/// The base version of a patched override whose base is not public: generated code cannot call
/// it, but the override's own guard can, so the guard lends the running patch a thunk that calls
/// `Base::Method` on `this`. Thunks nest with the patches that run; `Native.base` finds the
/// innermost one for its class and method.
struct BaseThunk {
  const PatchSlot* slot;  // the patched override's slot
  const void* self;       // the object, as a pointer to the override's class
  const char* baseClass;  // C++ name of the class whose version the thunk calls
  void (*call)(void* target, void* const* args, void* result);
  void* target;
  const BaseThunk* outer = nullptr;
};

/// The innermost thunk lent for `method` of `baseClass` (C++ name), or null outside its patch.
const BaseThunk* FindBaseThunk(const char* baseClass, const char* method) noexcept;
/// Calls the innermost thunk that the script layer chose with `SelectBaseThunk`; an invoker.
void InvokeSelectedBase(void* self, void* const* args, void* result);
/// Chooses the thunk that the next `InvokeSelectedBase` calls (null for none).
void SelectBaseThunk(const BaseThunk* thunk) noexcept;

namespace detail {

struct BaseThunkScope {
  explicit BaseThunkScope(BaseThunk& thunk) noexcept;
  ~BaseThunkScope();
  BaseThunkScope(const BaseThunkScope&) = delete;
  BaseThunkScope& operator=(const BaseThunkScope&) = delete;
};

template <class T>
using Pointee = typename PassedArg<T>::type;

/// Calls `base` with the parameters behind `args` and stores its result as `RunPatch` reads one.
template <class R, class F, class... A, size_t... I>
void CallBase(F& base, void* const* args, void* result, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    base(*static_cast<Pointee<A>*>(args[I])...);
  } else if constexpr (std::is_reference_v<R> && !kIsCopiedReference<R>) {
    *static_cast<std::remove_reference_t<R>**>(result) =
        &base(*static_cast<Pointee<A>*>(args[I])...);
  } else {
    *static_cast<std::remove_cvref_t<R>*>(result) = base(*static_cast<Pointee<A>*>(args[I])...);
  }
}

}  // namespace detail

/// The guard of an override whose base version is not public: `RunPatch`, with `base` lent to
/// the patch while it runs.
template <class R, class F, class... A>
R RunPatchWithBase(const PatchSlot& slot, const void* self, const char* baseClass, F base,
                   A... args) {
  BaseThunk thunk{&slot, self, baseClass,
                  [](void* target, void* const* argv, void* result) {
                    detail::CallBase<R, F, A...>(*static_cast<F*>(target), argv, result,
                                                 std::index_sequence_for<A...>{});
                  },
                  &base};
  detail::BaseThunkScope scope(thunk);
  return RunPatch<R>(slot, self, std::move(args)...);
}

}  // namespace velk
