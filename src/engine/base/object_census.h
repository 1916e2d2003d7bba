// A walk over every live object of the process, for developer summaries of what is loaded (the
// textures, meshes and clips in memory). Main thread only: objects made or destroyed by other
// threads during the walk may be missed or seen.
#pragma once

#include <functional>
#include <type_traits>

namespace velk {

class Object;

/// Calls `visit` with every object that exists and is not destroyed, in slot order. Objects that
/// `visit` makes are not visited; objects it destroys are skipped once destroyed.
void ForEachLiveObject(const std::function<void(Object&)>& visit);

/// Calls `visit` with every live object of class `T` or a class derived from it.
template <class T>
void ForEachLiveObjectOf(const std::function<void(T&)>& visit) {
  static_assert(std::is_base_of_v<Object, T>);
  ForEachLiveObject([&visit](Object& object) {
    if (auto* typed = dynamic_cast<T*>(&object)) visit(*typed);
  });
}

}  // namespace velk
