// The operations behind each `TypeDesc`, as constant tables per C++ type. Included by the generated
// class tables only: one small instantiation per distinct field or parameter type, never per
// method.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "engine/reflect/type_desc.h"

namespace velk::reflect {

// The parentheses value-initialise, so a scalar starts at zero. `at` must be raw storage of T's
// size and alignment: a value already there would not be destroyed.
template <class T>
void Construct(void* at) {
  ::new (at) T();
}
template <class T>
void Destroy(void* at) {
  static_cast<T*>(at)->~T();
}
// Assigns, so both addresses must hold constructed values.
template <class T>
void Copy(void* to, const void* from) {
  *static_cast<T*>(to) = *static_cast<const T*>(from);
}

/// Construct, destroy and copy: value structs and anything else without kind-specific operations.
template <class T>
inline constexpr TypeOps kValueOps{&Construct<T>, &Destroy<T>, &Copy<T>};

inline constexpr TypeOps kStringOps{
    .construct = &Construct<std::string>,
    .destroy = &Destroy<std::string>,
    .copy = &Copy<std::string>,
    .getString = [](const void* at) -> std::string_view {
      return *static_cast<const std::string*>(at);
    },
    .setString = [](void* at,
                    std::string_view text) { static_cast<std::string*>(at)->assign(text); },
};

// There is no `copy`, so `CopyValue` falls back to the bytes. The view that `setString` stores
// does not own its text, so the caller's buffer must outlive its use.
inline constexpr TypeOps kStringViewOps{
    .getString = [](const void* at) { return *static_cast<const std::string_view*>(at); },
    .setString = [](void* at,
                    std::string_view text) { *static_cast<std::string_view*>(at) = text; },
};

/// `const char*` parameters: the caller's text must end in a zero byte.
inline constexpr TypeOps kCStringOps{
    .getString = [](const void* at) -> std::string_view {
      // A null pointer reads as empty text, since making a string_view from null is undefined.
      const char* text = *static_cast<const char* const*>(at);
      return text ? std::string_view(text) : std::string_view();
    },
    .setString = [](void* at,
                    std::string_view text) { *static_cast<const char**>(at) = text.data(); },
};

/// A byte array, of `uint8_t` or `std::byte`: scripts see a string.
template <class B>
inline constexpr TypeOps kByteArrayOps{
    .construct = &Construct<std::vector<B>>,
    .destroy = &Destroy<std::vector<B>>,
    .copy = &Copy<std::vector<B>>,
    .getString = [](const void* at) -> std::string_view {
      const auto& bytes = *static_cast<const std::vector<B>*>(at);
      return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    },
    .setString =
        [](void* at, std::string_view text) {
          auto& bytes = *static_cast<std::vector<B>*>(at);
          bytes.resize(text.size());
          // An empty vector or view may have a null address, which memcpy must not be given even
          // for zero bytes.
          if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
        },
};
using Bytes = std::vector<uint8_t>;
inline constexpr const TypeOps& kBytesOps = kByteArrayOps<uint8_t>;

// An object that is no longer alive reads as null, but `IsAlive` is asked through the pointer, so
// its memory must still be there. `setObject` relies on the caller's class check, as static_cast
// makes none.
template <class T>
inline constexpr TypeOps kPointerOps{
    .getObject = [](const void* at) -> Object* {
      T* object = *static_cast<T* const*>(at);
      return object && object->IsAlive() ? static_cast<Object*>(object) : nullptr;
    },
    .setObject = [](void* at, Object* object) { *static_cast<T**>(at) = static_cast<T*>(object); },
};

/// A pointer to an interface: it names the object that implements it.
template <class I>
inline constexpr TypeOps kInterfaceOps{
    .getObject = [](const void* at) -> Object* {
      // The cast goes by the run-time type and gives null for a null pointer, or when the
      // implementer is not an Object.
      auto* object = dynamic_cast<Object*>(*static_cast<I* const*>(at));
      return object && object->IsAlive() ? object : nullptr;
    },
    .setObject = [](void* at, Object* object) { *static_cast<I**>(at) = dynamic_cast<I*>(object); },
};

// Unlike the raw pointer operations these have a `copy`, so that `CopyValue` goes through Ref's
// assignment instead of copying the bytes.
template <class T>
inline constexpr TypeOps kRefOps{
    .construct = &Construct<Ref<T>>,
    .destroy = &Destroy<Ref<T>>,
    .copy = &Copy<Ref<T>>,
    .getObject = [](const void* at) -> Object* { return static_cast<const Ref<T>*>(at)->Get(); },
    .setObject =
        [](void* at, Object* object) {
          *static_cast<Ref<T>*>(at) = Ref<T>(static_cast<T*>(object));
        },
};

template <class T>
inline constexpr TypeOps kWeakOps{
    .construct = &Construct<Weak<T>>,
    .destroy = &Destroy<Weak<T>>,
    .copy = &Copy<Weak<T>>,
    .getObject = [](const void* at) -> Object* { return static_cast<const Weak<T>*>(at)->Get(); },
    .setObject =
        [](void* at, Object* object) {
          *static_cast<Weak<T>*>(at) = Weak<T>(static_cast<T*>(object));
        },
};

template <class L>
inline constexpr TypeOps kListOps{
    .construct = &Construct<L>,
    .destroy = &Destroy<L>,
    .copy = &Copy<L>,
    .size = [](const void* at) -> size_t { return static_cast<const L*>(at)->size(); },
    .clear = [](void* at) { static_cast<L*>(at)->clear(); },
    .element = [](void* at, size_t index) -> void* {
      // The index is not checked. The address may go stale at the next resize: a SlimList growing
      // from 1 to 2 moves its entry out of its own word into a block.
      return static_cast<void*>(&(*static_cast<L*>(at))[index]);
    },
    .resize = [](void* at, size_t count) { static_cast<L*>(at)->resize(count); },
};

/// Fixed arrays: a list whose length cannot change.
template <class A>
inline constexpr TypeOps kArrayOps{
    .construct = &Construct<A>,
    .destroy = &Destroy<A>,
    .copy = &Copy<A>,
    .size = [](const void* at) -> size_t { return static_cast<const A*>(at)->size(); },
    .clear = [](void* at) { *static_cast<A*>(at) = A{}; },
    .element = [](void* at, size_t index) -> void* {
      // `clear` resets the values and not the length, so the same indices stay valid after it.
      return static_cast<void*>(&(*static_cast<A*>(at))[index]);
    },
    .resize =
        [](void* at, size_t count) {
          // The present length is accepted, so code that resizes before filling works here too:
          // for an array of 3, a count of 3 does nothing, while 2 or 4 throws.
          if (count != std::tuple_size_v<A>) {
            throw ArgumentError("a fixed array of " + std::to_string(std::tuple_size_v<A>) +
                                " cannot hold " + std::to_string(count));
          }
        },
};

template <class M>
inline constexpr TypeOps kMapOps{
    .construct = &Construct<M>,
    .destroy = &Destroy<M>,
    .copy = &Copy<M>,
    .size = [](const void* at) -> size_t { return static_cast<const M*>(at)->size(); },
    .clear = [](void* at) { static_cast<M*>(at)->clear(); },
    .forEach =
        [](const void* at, void* context, void (*visit)(void*, const void*, const void*)) {
          // Bound by reference, so that `visit` gets the addresses of the entries themselves, not
          // of copies that end with each step.
          for (const auto& [key, value] : *static_cast<const M*>(at))
            visit(context, &key, &value);
        },
    .findOrInsert = [](void* at, const void* key) -> void* {
      auto& map = *static_cast<M*>(at);
      return &map[*static_cast<const typename M::key_type*>(key)];
    },
    .find = [](void* at, const void* key) -> void* {
      auto& map = *static_cast<M*>(at);
      auto found = map.find(*static_cast<const typename M::key_type*>(key));
      return found == map.end() ? nullptr : &found->second;
    },
    .erase = [](void* at, const void* key) -> bool {
      return static_cast<M*>(at)->erase(*static_cast<const typename M::key_type*>(key)) != 0;
    },
};

// Left undefined for other types; the specialisation recovers the key type from the OrderedMap's
// own arguments.
template <class M>
struct OrderedMapTraits;
template <class K, class V, class H, class E>
struct OrderedMapTraits<OrderedMap<K, V, H, E>> {
  using Key = K;
};

/// Ordered maps: walked, and seen by scripts, in the order of insertion.
template <class M>
inline constexpr TypeOps kOrderedMapOps{
    .construct = &Construct<M>,
    .destroy = &Destroy<M>,
    .copy = &Copy<M>,
    .size = [](const void* at) -> size_t { return static_cast<const M*>(at)->Count(); },
    .clear = [](void* at) { static_cast<M*>(at)->Clear(); },
    .forEach =
        [](const void* at, void* context, void (*visit)(void*, const void*, const void*)) {
          for (const auto& entry : *static_cast<const M*>(at))
            visit(context, &entry.key, &entry.value);
        },
    .findOrInsert = [](void* at, const void* key) -> void* {
      using K = typename OrderedMapTraits<M>::Key;
      return &(*static_cast<M*>(at))[*static_cast<const K*>(key)];
    },
    .find = [](void* at, const void* key) -> void* {
      using K = typename OrderedMapTraits<M>::Key;
      return static_cast<M*>(at)->Find(*static_cast<const K*>(key));
    },
    .erase = [](void* at, const void* key) -> bool {
      using K = typename OrderedMapTraits<M>::Key;
      return static_cast<M*>(at)->Remove(*static_cast<const K*>(key));
    },
    .insertionOrder = true,
};

/// Optional values: a list of at most one element.
template <class O>
inline constexpr TypeOps kOptionalOps{
    .construct = &Construct<O>,
    .destroy = &Destroy<O>,
    .copy = &Copy<O>,
    .size = [](const void* at) -> size_t { return static_cast<const O*>(at)->has_value() ? 1 : 0; },
    .clear = [](void* at) { static_cast<O*>(at)->reset(); },
    .element = [](void* at, size_t) -> void* { return &**static_cast<O*>(at); },
    .resize =
        [](void* at, size_t count) {
          // A count above zero keeps a value that is already there and default-constructs one only
          // in an empty optional. `element` dereferences without a test, so on an empty optional
          // this has to come first.
          auto& optional = *static_cast<O*>(at);
          if (count == 0) {
            optional.reset();
          } else if (!optional) {
            optional.emplace();
          }
        },
};

template <class V, size_t... I>
void* VariantEmplace(V& variant, size_t index, std::index_sequence<I...>) {
  void* at = nullptr;
  (void)((index == I ? (at = &variant.template emplace<I>(), true) : false) || ...);
  return at;
}

/// Variants: the active alternative and its address; `setAlternative` makes another one active.
template <class V>
inline constexpr TypeOps kVariantOps{
    .construct = &Construct<V>,
    .destroy = &Destroy<V>,
    .copy = &Copy<V>,
    .alternative = [](const void* at) -> size_t { return static_cast<const V*>(at)->index(); },
    .alternativeValue = [](void* at) -> void* {
      // The address lasts until the variant is next given an alternative. A variant left without a
      // value by an exception makes std::visit throw.
      return std::visit([](auto& value) -> void* { return &value; }, *static_cast<V*>(at));
    },
    .setAlternative = [](void* at, size_t index) -> void* {
      // The old value is destroyed even when `index` is already active, so the result is a fresh
      // default to fill.
      return VariantEmplace(*static_cast<V*>(at), index,
                            std::make_index_sequence<std::variant_size_v<V>>());
    },
};

template <class D>
struct DelegateOps;

// Bridges both directions: Body lets typed C++ calls reach a DynamicCallable, and CallWith lets a
// caller that has only addresses call the delegate, whatever it was made from.
template <class R, class... A>
struct DelegateOps<Delegate<R(A...)>> {
  // Invoke needs a default-made R to pass by address, and CallWith assigns to one; a reference
  // allows neither.
  static_assert(!std::is_reference_v<R>, "a described delegate returns a value");
  using D = Delegate<R(A...)>;

  // The operations here build it from non-null bodies only, which is why its methods call through
  // `_body` without a test.
  class Body final : public DelegateCallable<R, A...> {
   public:
    explicit Body(std::shared_ptr<const DynamicCallable> body) : _body(std::move(body)) {}
    R Invoke(A... args) const override {
      // One address per argument, in order: for two it is {&a, &b, null}. For a reference
      // parameter the address is that of the caller's own variable. The null at the end keeps the
      // array from having length zero when there are no arguments.
      void* argv[sizeof...(A) + 1] = {
          const_cast<void*>(static_cast<const void*>(std::addressof(args)))..., nullptr};
      if constexpr (std::is_void_v<R>) {
        _body->Call(argv, nullptr);
      } else {
        // `Call` assigns its result, so the storage must already hold an R. If the body writes
        // nothing, this initial value is returned.
        R result{};
        _body->Call(argv, &result);
        return result;
      }
    }
    bool Alive() const override { return _body->Alive(); }
    // Separate adapters are equal when the bodies they wrap say so; a delegate body of another
    // class is unequal.
    bool Equals(const DelegateCallable<R, A...>& other) const override {
      auto* body = dynamic_cast<const Body*>(&other);
      return body && _body->Equals(*body->_body);
    }
    const DynamicCallable* Dynamic() const { return _body.get(); }

   private:
    std::shared_ptr<const DynamicCallable> _body;
  };

  template <size_t... I>
  static void CallWith(const D& delegate, void* const* args, void* result,
                       std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      delegate(*static_cast<std::remove_reference_t<A>*>(args[I])...);
    } else {
      *static_cast<R*>(result) = delegate(*static_cast<std::remove_reference_t<A>*>(args[I])...);
    }
  }

  static constexpr TypeOps kOps{
      .construct = &Construct<D>,
      .destroy = &Destroy<D>,
      .copy = &Copy<D>,
      .bindCallable =
          [](void* at, std::shared_ptr<const DynamicCallable> body) {
            *static_cast<D*>(at) = body ? D(std::make_shared<const Body>(std::move(body))) : D();
          },
      .callable = [](const void* at) -> const DynamicCallable* {
        // The cast tells a body made by `bindCallable` from other kinds, and a null body gives
        // null as well. The pointer returned is borrowed and does not keep the body alive.
        auto* body = dynamic_cast<const Body*>(static_cast<const D*>(at)->Body());
        return body ? body->Dynamic() : nullptr;
      },
      .callDelegate =
          [](const void* at, void* const* args, void* result) {
            CallWith(*static_cast<const D*>(at), args, result, std::index_sequence_for<A...>());
          },
      .isBound = [](const void* at) { return static_cast<const D*>(at)->IsBound(); },
  };
};

/// Delegates: scripts give functions, and get back the function a delegate was made from.
template <class D>
inline constexpr const TypeOps& kDelegateOps = DelegateOps<D>::kOps;

template <class E>
struct EventOps;

// An event's entries are single void delegates, so the Body of DelegateOps serves here unchanged.
template <class... A>
struct EventOps<MulticastDelegate<void(A...)>> {
  using E = MulticastDelegate<void(A...)>;
  using Single = Delegate<void(A...)>;
  using Body = typename DelegateOps<Single>::Body;

  template <size_t... I>
  static void CallWith(const E& event, void* const* args, std::index_sequence<I...>) {
    event(*static_cast<std::remove_reference_t<A>*>(args[I])...);
  }

  static constexpr TypeOps kOps{
      .construct = &Construct<E>,
      .destroy = &Destroy<E>,
      .copy = &Copy<E>,
      .callDelegate =
          [](const void* at, void* const* args, void*) {
            CallWith(*static_cast<const E*>(at), args, std::index_sequence_for<A...>());
          },
      .isBound = [](const void* at) { return !static_cast<const E*>(at)->Empty(); },
      .addCallable =
          [](void* at, std::shared_ptr<const DynamicCallable> body) {
            // A null body is dropped, since Body would later call through it.
            if (body)
              static_cast<E*>(at)->Add(Single(std::make_shared<const Body>(std::move(body))));
          },
      .removeCallable = [](void* at, const DynamicCallable& body) -> bool {
        // A probe that holds the body without owning it: events compare bodies by `Equals`.
        std::shared_ptr<const DynamicCallable> probe(std::shared_ptr<void>(), &body);
        // `Remove` is given a new adapter, so the match rests on Body::Equals, which compares the
        // wrapped bodies and not the adapters' addresses. Letting go of the probe deletes nothing,
        // and it must not outlive `body`.
        return static_cast<E*>(at)->Remove(Single(std::make_shared<const Body>(std::move(probe))));
      },
  };
};

/// Events: scripts add and remove functions; a call reaches every listed one.
template <class E>
inline constexpr const TypeOps& kEventOps = EventOps<E>::kOps;

// An unchecked downcast, so the object must already be known to be a T; `IsInstance` can tell.
// Null stays null.
template <class T>
void* FromObject(Object* object) {
  return static_cast<T*>(object);
}
// `self` must be the address of the T itself: it gets its type back first, and only then can the
// step to Object adjust the address.
template <class T>
Object* ToObject(void* self) {
  return static_cast<T*>(self);
}
/// An interface meets its object through a cross cast.
template <class I>
void* FromInterfaceObject(Object* object) {
  // Null when the object does not implement I.
  return dynamic_cast<I*>(object);
}
template <class I>
Object* InterfaceToObject(void* self) {
  return dynamic_cast<Object*>(static_cast<I*>(self));
}
template <class T>
bool IsInstance(Object* object) {
  // True for classes derived from T too, and false for null.
  return dynamic_cast<T*>(object) != nullptr;
}
template <class T, class Base>
void* ToBase(void* self) {
  // Two casts, as a base part may lie at an offset inside T: with two non-empty bases, at least
  // one cannot start where T does, and reading `self` directly as that Base would hit the wrong
  // bytes.
  return static_cast<Base*>(static_cast<T*>(self));
}

/// Names a type in an expression: `Id<T*>{}`, `Id<int>(2)` (a parameter's default).
template <class T>
using Id = T;

/// The argument at `args[i]` as its C++ type.
template <class T>
T& Arg(void* const* args, int index) {
  return *static_cast<T*>(args[index]);
}
/// A `T&` object parameter: its storage holds a `T*` that the caller checked for null.
template <class T>
T& ObjectArg(void* const* args, int index) {
  // Two dereferences: the first gives the stored pointer, the second the object.
  return **static_cast<T**>(args[index]);
}

/// Stores a call's result in the caller's raw storage. Objects returned by reference cross as
/// pointers, other values returned by reference as copies.
template <class F>
void ReturnOf(void* result, F&& call);

/// An object returned by reference, stored as a pointer (the class may be only declared here).
template <class F>
void ReturnPointer(void* result, F&& call) {
  // Does not ask whether the class derives from Object, as `ReturnOf` does, because that question
  // needs a complete class.
  auto* pointer = &call();
  ::new (result) decltype(pointer)(pointer);
}

/// The same as `ReturnOf`, naming the result type.
template <class R, class F>
void Return(void* result, F&& call) {
  ReturnOf(result, std::forward<F>(call));
}

template <class F>
void ReturnOf(void* result, F&& call) {
  using R = decltype(call());
  // The middle case must come before the last, which would copy the object. For a `const
  // std::string&` the last case builds a std::string of its own, so the result no longer depends
  // on the one referred to. Both use placement new: `result` must not hold a live value, and the
  // caller destroys what is put there. A void call leaves it untouched.
  if constexpr (std::is_void_v<R>) {
    call();
  } else if constexpr (std::is_reference_v<R> &&
                       std::is_base_of_v<Object, std::remove_cvref_t<R>>) {
    ::new (result) std::remove_reference_t<R>*(&call());
  } else {
    ::new (result) std::remove_cvref_t<R>(call());
  }
}

}  // namespace velk::reflect
