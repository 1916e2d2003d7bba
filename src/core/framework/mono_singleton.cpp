/*
 * Supplies the object name and the persistent parent that a singleton component needs when it is
 * created on demand.
 */
#include "core/framework/mono_singleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace singleton_detail {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Template arguments go first, since they may contain `::` themselves: `a::B<c::D>` becomes
  // `a::B`, then `B`.
  if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

velk::Transform* BootRoot() {
  velk::SceneObject* boot = velk::SceneObject::Find("Boot");
  if (!boot) {
    boot = velk::SceneObject::Create("Boot");
    boot->KeepAcrossSceneLoads();
  }
  return boot->GetTransform();
}

}  // namespace singleton_detail
