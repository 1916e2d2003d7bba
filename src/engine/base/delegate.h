// Callbacks that compare by target and method, hold their target weakly and survive being replaced
// while they run. A script function becomes a delegate through a `DelegateCallable` that the script
// layer supplies; it compares by the function it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace velk {

template <class Signature>
class Delegate;

/// The type-erased body of a delegate.
template <class R, class... A>
class DelegateCallable {
 public:
  virtual ~DelegateCallable() = default;
  virtual R Invoke(A... args) const = 0;
  /// False once the target is gone; the delegate then does nothing.
  virtual bool Alive() const = 0;
  /// Same target and same method (or the same script function).
  virtual bool Equals(const DelegateCallable& other) const = 0;
  /// Agrees with `Equals`: equal bodies hash alike. Bodies that cannot tell more share one value.
  virtual size_t Hash() const { return 0; }
};

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  using Callable = DelegateCallable<R, A...>;

  Delegate() noexcept = default;
  Delegate(std::nullptr_t) noexcept {}
  explicit Delegate(std::shared_ptr<const Callable> callable) noexcept
      : _callable(std::move(callable)) {}

  /// A free or static function.
  Delegate(R (*function)(A...))
      : _callable(function ? std::make_shared<Free>(function) : nullptr) {}

  /// A method of an object, held weakly.
  template <class T>
    requires std::is_base_of_v<Object, T>
  Delegate(T* target, R (T::*method)(A...))
      : _callable(std::make_shared<Member<T>>(target, method)) {}

  /// A closure that lives as long as `owner` (null: as long as the delegate). Two closures are
  /// equal only when one is a copy of the other.
  template <class F>
  static Delegate Closure(const Object* owner, F&& function) {
    return Delegate(std::make_shared<Lambda<std::decay_t<F>>>(owner, std::forward<F>(function)));
  }

  /// Calls the target. Does nothing (and returns a default value) when it is gone or empty.
  R operator()(A... args) const {
    // A local copy keeps the body alive if the call replaces this delegate.
    std::shared_ptr<const Callable> keep = _callable;
    if (!keep || !keep->Alive()) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R{};
      }
    }
    return keep->Invoke(std::forward<A>(args)...);
  }

  /// True when there is a target and it is alive.
  bool IsBound() const noexcept { return _callable && _callable->Alive(); }
  explicit operator bool() const noexcept { return IsBound(); }
  const Callable* Body() const noexcept { return _callable.get(); }

  friend bool operator==(const Delegate& a, const Delegate& b) noexcept {
    if (a._callable == b._callable) return true;
    if (!a._callable || !b._callable) return false;
    return a._callable->Equals(*b._callable);
  }

 private:
  struct Free final : Callable {
    explicit Free(R (*f)(A...)) : function(f) {}
    R Invoke(A... args) const override { return function(std::forward<A>(args)...); }
    bool Alive() const override { return true; }
    bool Equals(const Callable& other) const override {
      auto* o = dynamic_cast<const Free*>(&other);
      return o && o->function == function;
    }
    size_t Hash() const override { return std::hash<R (*)(A...)>()(function); }
    R (*function)(A...);
  };

  template <class T>
  struct Member final : Callable {
    Member(T* t, R (T::*m)(A...)) : target(t), method(m) {}
    R Invoke(A... args) const override {
      return (target.operator->()->*method)(std::forward<A>(args)...);
    }
    bool Alive() const override { return bool(target); }
    bool Equals(const Callable& other) const override {
      auto* o = dynamic_cast<const Member*>(&other);
      return o && o->target == target && o->method == method;
    }
    // By target alone: the methods of one target are few.
    size_t Hash() const override {
      const ObjectHandle handle = target.Handle();
      return std::hash<uint64_t>()((uint64_t(handle.slot) << 32) | handle.generation);
    }
    Weak<T> target;
    R (T::*method)(A...);
  };

  template <class F>
  struct Lambda final : Callable {
    Lambda(const Object* o, F&& f) : owner(o), hasOwner(o != nullptr), function(std::move(f)) {}
    Lambda(const Object* o, const F& f) : owner(o), hasOwner(o != nullptr), function(f) {}
    R Invoke(A... args) const override { return function(std::forward<A>(args)...); }
    bool Alive() const override { return !hasOwner || bool(owner); }
    bool Equals(const Callable& other) const override { return this == &other; }
    size_t Hash() const override { return std::hash<const void*>()(this); }
    Weak<const Object> owner;
    bool hasOwner;
    F function;
  };

  std::shared_ptr<const Callable> _callable;
};

/// Hashes delegates in agreement with their equality, for sets and maps keyed by listener.
struct DelegateHash {
  template <class Signature>
  size_t operator()(const Delegate<Signature>& delegate) const {
    const auto* body = delegate.Body();
    return body ? body->Hash() : 0;
  }
};

/// A list of delegates, called in the order added. Duplicates are allowed; `Remove` takes away the
/// last equal one. Adding or removing during a call affects the next call, not this one.
template <class Signature>
class MulticastDelegate;

template <class... A>
class MulticastDelegate<void(A...)> {
 public:
  using Target = Delegate<void(A...)>;

  void Add(Target target) {
    if (target.Body()) Writable().push_back(std::move(target));
  }
  bool Remove(const Target& target) {
    if (!_targets) return false;
    for (size_t i = _targets->size(); i-- > 0;) {
      if ((*_targets)[i] == target) {
        std::vector<Target>& targets = Writable();
        targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  bool Contains(const Target& target) const {
    return _targets && std::find(_targets->begin(), _targets->end(), target) != _targets->end();
  }
  void Clear() {
    if (_targets) Writable().clear();
  }
  size_t Count() const { return _targets ? _targets->size() : 0; }
  bool Empty() const { return Count() == 0; }

  void operator()(A... args) const {
    if (Empty()) return;
    // The call walks the list as it is now; a change made meanwhile copies it first.
    const std::shared_ptr<std::vector<Target>> walked = _targets;
    for (const Target& target : *walked)
      target(args...);
  }

  MulticastDelegate& operator+=(Target target) {
    Add(std::move(target));
    return *this;
  }
  MulticastDelegate& operator-=(const Target& target) {
    Remove(target);
    return *this;
  }

 private:
  /// The list to change: the one held, unless a call (or a copy of this delegate) walks it too.
  std::vector<Target>& Writable() {
    if (!_targets) {
      _targets = std::make_shared<std::vector<Target>>();
    } else if (_targets.use_count() > 1) {
      _targets = std::make_shared<std::vector<Target>>(*_targets);
    }
    return *_targets;
  }

  // Shared with the calls that walk it, so that a call copies nothing.
  std::shared_ptr<std::vector<Target>> _targets;
};

}  // namespace velk
