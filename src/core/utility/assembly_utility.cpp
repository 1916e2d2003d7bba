/*
 * Keeps modules in a registry that owns them, and caches for each name a list of plain pointers to
 * the module's types. Replacing or removing a module has to drop its cached list too, or those
 * pointers would dangle. The filtering queries go through GetTypes, so they share its cache and
 * its warning for an unknown name. Their tests follow the base and marker links between type
 * descriptions.
 */
#include "core/utility/assembly_utility.h"

#include <unordered_map>

#include "core/text/u_string.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/reflect/class_info.h"

namespace Velk::Utility {

namespace {

// The transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, std::unique_ptr<Assembly>, std::less<>>& Assemblies() {
  static std::map<std::string, std::unique_ptr<Assembly>, std::less<>> assemblies;
  return assemblies;
}

/// The game-code module from the reflected classes, in registration order.
std::unique_ptr<Assembly> GameAssembly() {
  auto assembly = std::make_unique<Assembly>();
  assembly->name = AssemblyUtility::kGameAssembly;
  // These pointers survive the growth of the type list, because each description is its own
  // allocation and only the owning pointers move.
  std::unordered_map<const velk::ClassInfo*, AssemblyType*> byClass;
  const auto classes = velk::AllClasses();
  for (const velk::ClassInfo* info : classes)
    byClass[info] = &assembly->Add(info->name, info->fullName);
  // Linking needs a second pass, as a class may be listed before its base. A base that is not
  // listed at all is left out.
  for (const velk::ClassInfo* info : classes) {
    if (!info->base) continue;
    auto base = byClass.find(info->base);
    if (base != byClass.end()) byClass[info]->bases.push_back(base->second);
  }
  return assembly;
}

}  // namespace

std::map<std::string, TypeList, std::less<>> AssemblyUtility::_cache;

// Searches upwards through the bases and compares by address, so two descriptions with equal names
// are still different types. The links must not form a cycle, or the search would not end.
bool AssemblyType::IsAssignableTo(const AssemblyType& parent) const {
  if (this == &parent) return true;
  for (const AssemblyType* base : bases) {
    if (base && base->IsAssignableTo(parent)) return true;
  }
  return false;
}

bool AssemblyType::HasAttribute(const AssemblyType& attribute) const {
  for (const AssemblyType* marker : attributes) {
    if (marker && marker->IsAssignableTo(attribute)) return true;
  }
  for (const AssemblyType* base : bases) {
    if (base && base->HasAttribute(attribute)) return true;
  }
  return false;
}

AssemblyType& Assembly::Add(std::string typeName, std::string fullName) {
  auto type = std::make_unique<AssemblyType>();
  // The simple name is copied here when it stands in for an empty full name, so this has to
  // precede the move below.
  type->fullName = fullName.empty() ? typeName : std::move(fullName);
  type->name = std::move(typeName);
  types.push_back(std::move(type));
  return *types.back();
}

void AssemblyUtility::RegisterAssembly(std::unique_ptr<Assembly> assembly) {
  if (!assembly) return;
  if (auto cached = _cache.find(assembly->name); cached != _cache.end()) _cache.erase(cached);
  std::string name = assembly->name;
  Assemblies()[std::move(name)] = std::move(assembly);
}

// Removing "VelkGame" lasts only until the next lookup, which builds it again.
void AssemblyUtility::UnregisterAssembly(std::string_view assemblyName) {
  if (auto cached = _cache.find(assemblyName); cached != _cache.end()) _cache.erase(cached);
  if (auto found = Assemblies().find(assemblyName); found != Assemblies().end()) {
    Assemblies().erase(found);
  }
}

const Assembly* AssemblyUtility::GetAssembly(std::string_view assemblyName) {
  auto& assemblies = Assemblies();
  auto found = assemblies.find(assemblyName);
  // A module registered under the game's name wins; the reflected one is built only when none is
  // there.
  if (found == assemblies.end() && assemblyName == kGameAssembly) {
    found = assemblies.emplace(std::string(kGameAssembly), GameAssembly()).first;
  }
  return found == assemblies.end() ? nullptr : found->second.get();
}

const TypeList& AssemblyUtility::GetTypes(std::string_view assemblyName) {
  if (auto cached = _cache.find(assemblyName); cached != _cache.end()) return cached->second;
  const Assembly* assembly = GetAssembly(assemblyName);
  if (!assembly) {
    velk::LogWarning("Not found assembly : {}", assemblyName);
    // A fresh empty list each time: an unknown name is never cached.
    static thread_local TypeList empty;
    empty.clear();
    return empty;
  }
  // The list is a snapshot: types added to the module later do not show until it is registered
  // again.
  TypeList types;
  types.reserve(assembly->types.size());
  for (const auto& type : assembly->types)
    types.push_back(type.get());
  // Map entries do not move, so the returned reference holds until the module is replaced or
  // removed.
  return _cache.emplace(std::string(assemblyName), std::move(types)).first->second;
}

TypeList AssemblyUtility::GetAssignableTypes(std::string_view assemblyName,
                                             const AssemblyType& parentType) {
  TypeList result;
  for (const AssemblyType* type : GetTypes(assemblyName)) {
    // Simple names are compared, so for a parent "A.Panel" a derived "B.Panel" is left out as
    // well.
    if (type->name != parentType.name && type->IsAssignableTo(parentType)) result.push_back(type);
  }
  return result;
}

TypeList AssemblyUtility::GetAttributeTypes(std::string_view assemblyName,
                                            const AssemblyType& attributeType) {
  TypeList result;
  for (const AssemblyType* type : GetTypes(assemblyName)) {
    if (type->HasAttribute(attributeType)) result.push_back(type);
  }
  return result;
}

TypeList AssemblyUtility::GetAssignableAttributeTypes(std::string_view assemblyName,
                                                      const AssemblyType& parentType,
                                                      const AssemblyType& attributeType,
                                                      bool checkError) {
  TypeList result;
  for (const AssemblyType* type : GetTypes(assemblyName)) {
    // The name test comes before the error check, so a type sharing the parent's name never raises
    // the error.
    if (!type->HasAttribute(attributeType) || type->name == parentType.name) continue;
    if (type->IsAssignableTo(parentType)) {
      result.push_back(type);
    } else if (checkError) {
      throw velk::StateError(
          UString::Format("class {0} must inherit from {1}.", type->fullName, parentType.fullName));
    }
  }
  return result;
}

}  // namespace Velk::Utility
