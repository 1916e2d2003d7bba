// A walk over every live object of the process, and a count of them by class: for developer
// summaries of what is loaded (the textures, meshes and clips in memory) and for leak checks. Main
// thread only: objects made or destroyed by other threads during the walk may be missed or seen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace velk {

class Object;

/// Calls `visit` with every object that exists and is not destroyed: the objects with handle
/// slots in slot order, then those that holders keep without one (a scene's objects and their
/// components), each after its holder. Objects that `visit` makes are not visited; objects it
/// destroys are skipped once destroyed. It may release objects, but not free them
/// (`ObjectHeap::FlushFrameEnd`).
void ForEachLiveObject(const std::function<void(Object&)>& visit);

/// Calls `visit` with every live object of class `T` or a class derived from it.
template <class T>
void ForEachLiveObjectOf(const std::function<void(T&)>& visit) {
  static_assert(std::is_base_of_v<Object, T>);
  ForEachLiveObject([&visit](Object& object) {
    if (auto* typed = dynamic_cast<T*>(&object)) visit(*typed);
  });
}

/// How many objects of one most-derived class are alive.
struct ClassCount {
  std::string className;  ///< The C++ class name with its namespaces, as `typeid` gives it.
  size_t live = 0;
};

/// The live objects counted by their most-derived class, by class name. Objects that were
/// destroyed but are still owned are in `ObjectHeap::LiveCount` and in no class here: the slot
/// table lets go of them when they are destroyed.
std::vector<ClassCount> CountLiveObjectsByClass();

/// A C++ name as `typeid(...).name()` gives it, demangled; the mangled text when it cannot be.
std::string DemangledName(const char* mangled);

namespace detail {
struct Census;
}  // namespace detail

/// What a holder's `Object::ListHeld` fills for the census: the objects that it keeps in its
/// lists, of which the census takes those that have no slot to be found by.
class HeldObjects {
 public:
  void Add(Object* object);

 private:
  friend struct detail::Census;
  explicit HeldObjects(std::vector<Object*>& found) : _found(found) {}

  std::vector<Object*>& _found;
};

}  // namespace velk
