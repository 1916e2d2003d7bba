// Script functions as delegates, and delegates as script functions. A delegate made from a script
// function compares by that function, and does nothing once the function's runtime has closed.
#pragma once

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/delegate.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_ref.h"
#include "engine/reflect/type_ops.h"

namespace velk {

template <class R, class... A>
class LuaDelegateCallable final : public DelegateCallable<R, A...> {
 public:
  explicit LuaDelegateCallable(LuaFunction function) : _function(std::move(function)) {}

  R Invoke(A... args) const override { return _function.Call<R>(std::forward<A>(args)...); }
  bool Alive() const override { return _function.IsValid(); }
  bool Equals(const DelegateCallable<R, A...>& other) const override {
    auto* lua = dynamic_cast<const LuaDelegateCallable*>(&other);
    return lua && lua->_function == _function;
  }
  const LuaFunction& Function() const noexcept { return _function; }

 private:
  LuaFunction _function;
};

/// A delegate that calls `function`; empty for an empty function.
template <class Signature>
Delegate<Signature> MakeLuaDelegate(LuaFunction function);

/// The script function behind the body of a described delegate (one that a script gave to a
/// described method or field); empty for any other body.
LuaFunction ScriptFunctionOf(const DynamicCallable* body);

/// The script function that a delegate calls, whether `MakeLuaDelegate` made it or a script gave
/// it to a described method; empty for a native delegate. Lets native code read what a callback
/// returns that has no described type, such as a table.
template <class R, class... A>
LuaFunction ScriptFunctionOf(const Delegate<R(A...)>& delegate);

template <class R, class... A>
struct MakeLuaDelegateImpl;

template <class R, class... A>
struct MakeLuaDelegateImpl<R(A...)> {
  static Delegate<R(A...)> Make(LuaFunction function) {
    if (!function.IsValid()) return {};
    return Delegate<R(A...)>(
        std::make_shared<const LuaDelegateCallable<R, A...>>(std::move(function)));
  }
};

template <class Signature>
Delegate<Signature> MakeLuaDelegate(LuaFunction function) {
  return MakeLuaDelegateImpl<Signature>::Make(std::move(function));
}

template <class R, class... A>
LuaFunction ScriptFunctionOf(const Delegate<R(A...)>& delegate) {
  if (auto* lua = dynamic_cast<const LuaDelegateCallable<R, A...>*>(delegate.Body())) {
    return lua->Function();
  }
  return ScriptFunctionOf(reflect::kDelegateOps<Delegate<R(A...)>>.callable(&delegate));
}

namespace lua_detail {

/// Pushes a native function for scripts: `call` reads its arguments from the stack and pushes its
/// results; `body` lives as long as the script function does.
void PushNativeClosure(lua_State* state, std::shared_ptr<void> body,
                       int (*call)(lua_State* state, void* body));
/// Rethrows the exception in flight with "argument N: " in front of its message.
[[noreturn]] void RethrowForArgument(int position);

template <class T>
T ReadArgument(lua_State* state, int position) {
  try {
    return LuaConvert<std::remove_cvref_t<T>>::Read(state, position);
  } catch (const std::exception&) {
    RethrowForArgument(position);
  }
}

}  // namespace lua_detail

/// Delegates cross into scripts as functions: one made from a script function gives that
/// function back, any other becomes a native function. A script function (or nil) read back
/// becomes a delegate.
template <class R, class... A>
struct LuaConvert<Delegate<R(A...)>> {
  using D = Delegate<R(A...)>;

  static void Push(lua_State* s, const D& delegate) {
    if (!delegate.Body()) {
      lua_detail::PushNil(s);
      return;
    }
    if (auto* lua = dynamic_cast<const LuaDelegateCallable<R, A...>*>(delegate.Body())) {
      lua->Function().Push(s);
      return;
    }
    lua_detail::PushNativeClosure(s, std::make_shared<D>(delegate), &CallFromScript);
  }

  static D Read(lua_State* s, int i) {
    return MakeLuaDelegate<R(A...)>(
        LuaFunction(lua_detail::ReadRef(s, i, lua_detail::RefKind::Function)));
  }

 private:
  static int CallFromScript(lua_State* s, void* body) {
    const D& delegate = *static_cast<const D*>(body);
    return Invoke(s, delegate, std::index_sequence_for<A...>());
  }

  template <size_t... I>
  static int Invoke(lua_State* s, const D& delegate, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments left to right.
    std::tuple<std::remove_cvref_t<A>...> args{
        lua_detail::ReadArgument<A>(s, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<R>) {
      delegate(std::get<I>(args)...);
      return 0;
    } else {
      LuaConvert<std::remove_cvref_t<R>>::Push(s, delegate(std::get<I>(args)...));
      return 1;
    }
  }
};

}  // namespace velk
