// A non-owning reference to a callable, for functions that call it before they return (parallel
// loops). Cheaper than std::function and never allocates.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace velk {

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, A...>)
  // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): the constraint keeps out copies.
  FunctionRef(F&& f) noexcept
      : _object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        _call([](void* object, A... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<A>(args)...);
        }) {}

  R operator()(A... args) const { return _call(_object, std::forward<A>(args)...); }

 private:
  void* _object;
  R (*_call)(void*, A...);
};

}  // namespace velk
