// Lookup of the types of a named code module, optionally only those that can stand for a base
// type or that carry a marker annotation, with a cache per module. Modules describe their types
// at start-up (`RegisterAssembly`); the game-code module "VelkGame" is made on first use from
// the reflected classes, with their bases and no markers. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velk::Utility {

/// A type as the lookup sees it: its names, what it derives from or implements, and the marker
/// annotations written on it.
struct AssemblyType {
  std::string name;
  std::string fullName;
  std::vector<const AssemblyType*> bases;
  std::vector<const AssemblyType*> attributes;

  /// True for the type itself, types derived from it and implementers of it.
  bool IsAssignableTo(const AssemblyType& parent) const;
  /// True when it or one of its bases carries `attribute` or an annotation derived from it.
  bool HasAttribute(const AssemblyType& attribute) const;
};

/// A named unit of types, in their declared order; it owns its type descriptions.
struct Assembly {
  std::string name;
  std::vector<std::unique_ptr<AssemblyType>> types;

  /// Adds a type description and returns it for linking bases and markers.
  AssemblyType& Add(std::string typeName, std::string fullName = {});
};

using TypeList = std::vector<const AssemblyType*>;

class AssemblyUtility {
 public:
  static constexpr const char* kGameAssembly = "VelkGame";
  static constexpr const char* kGameToolsAssembly = "VelkGame.Tools";

  /// Makes a module known (replacing one of the same name, whose cached list is dropped).
  static void RegisterAssembly(std::unique_ptr<Assembly> assembly);
  static void UnregisterAssembly(std::string_view assemblyName);

  /// The loaded module of exactly that name, or null.
  static const Assembly* GetAssembly(std::string_view assemblyName);
  /// The module's types in declared order, cached on the first successful call; for an unknown
  /// name "Not found assembly : " + name is logged as a warning and a new empty list returned.
  static const TypeList& GetTypes(std::string_view assemblyName);
  /// The types that can stand for `parentType`, leaving out every type whose simple name is
  /// `parentType`'s.
  static TypeList GetAssignableTypes(std::string_view assemblyName, const AssemblyType& parentType);
  /// The types that carry the annotation `attributeType`, inherited ones included.
  static TypeList GetAttributeTypes(std::string_view assemblyName,
                                    const AssemblyType& attributeType);
  /// The types that carry the annotation and can stand for `parentType`, name-equal ones left
  /// out. A type with the annotation that cannot stand for `parentType` is skipped, or with
  /// `checkError` ends the call with `StateError` "class {0} must inherit from {1}.".
  static TypeList GetAssignableAttributeTypes(std::string_view assemblyName,
                                              const AssemblyType& parentType,
                                              const AssemblyType& attributeType, bool checkError);

 private:
  static std::map<std::string, TypeList, std::less<>> _cache;
};

/// Display labels (and a colour) that content tools show for a serialised field; nothing reads
/// them at run time.
struct RenameAttribute {
  std::string name;
  std::string htmlColor = "#000000";
};

struct RenameInEditorAttribute {
  std::string name;
};

}  // namespace Velk::Utility
