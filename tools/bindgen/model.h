// What the generator learns from a header: the marked classes and enumerations, their members and
// the types those use, in a form the writers can turn into tables and script annotations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bindgen {

/// One described type, as the tables spell it. Types are shared: `Module::types` owns them.
struct Type {
  std::string kind;      // the ValueKind enumerator: "Int32", "List", ...
  std::string cpp;       // storage type, fully qualified: "std::vector<int>", "Castle *"
  std::string lua;       // annotation type: "integer", "Castle", "integer[]"
  std::string classSym;  // Struct, Pointer, Ref, Weak: the ClassInfo symbol
  std::string enumSym;   // Enum: the EnumInfo symbol
  std::string ops;       // a TypeOps expression, or empty
  const Type* element = nullptr;
  const Type* key = nullptr;
  std::vector<const Type*> alternatives;  // Variant
  std::string symbol;                     // the TypeDesc constant
};

struct EnumEntry {
  std::string name;
  int64_t value;
};

struct Enum {
  std::string name;
  std::string fullName;
  std::string cppName;
  std::string symbol;
  std::string underlying;  // ValueKind enumerator
  std::vector<EnumEntry> entries;
  bool own = false;  // declared in one of the module's headers, not only used by them
};

struct Param {
  std::string name;
  const Type* type = nullptr;
  std::string mode = "In";  // In, Out, Ref
  bool objectByReference = false;
  bool hasDefault = false;
  std::string defaultExpr;
};

struct Method {
  std::string name;     // script name
  std::string cppName;  // C++ name
  std::vector<Param> params;
  const Type* result = nullptr;  // null: void
  bool pointerResult = false;    // an object returned by reference
  bool isStatic = false;
  bool isConst = false;
  bool isVirtual = false;
  bool isPure = false;
  bool isConstructor = false;
  bool isPublic = true;
  bool isFriend = false;  // a hidden-friend operator, called unqualified
  bool referenceResult = false;
  std::string slot;      // patch slot symbol, empty when none
  std::string property;  // non-empty: the property this accessor belongs to
  std::string usr;
  std::string doc;  // the documentation comment's text, markers removed
};

struct Field {
  std::string name;
  std::string doc;
  const Type* type = nullptr;
  uint32_t offset = 0;
  bool serialized = false;
  bool script = false;
  bool readOnly = false;
  bool isStatic = false;
  bool isPublic = false;
};

struct Constant {
  std::string name;
  const Type* type = nullptr;
  std::string doc;
  std::string value;  // a number's or a text's value as the reference shows it; empty if unknown
};

struct Class {
  std::string name;
  std::string doc;
  std::string fullName;
  std::string cppName;
  std::string symbol;
  std::string kind;  // Object, Value, Static, Interface
  std::string baseCpp;
  std::string baseSymbol;
  std::vector<std::string> ancestorSymbols;   // root first, this class last
  std::vector<std::string> interfaceSymbols;  // the interfaces it implements itself
  std::vector<std::string> interfaceNames;    // the same, as scripts name them
  // Plain (unmarked) bases of a value class, as scripts name them: the reference shows them, as
  // its hand-written part declares them (the event bus's IMessage); the tables know nothing of
  // them.
  std::vector<std::string> plainBaseNames;
  bool abstract = false;
  bool defaultConstructible = false;
  bool explicitConstructors = false;
  std::vector<Method> methods;  // public ones, in declaration order
  std::vector<Method> hidden;   // non-public, out-of-line: patch slots only
  std::vector<Field> fields;
  std::vector<Constant> constants;
  std::vector<std::string> enums;  // symbols of nested enumerations
  std::string mangled;             // for the TypeOps symbols of object classes
  std::string scope;               // the enclosing namespace, "velk" or "Velk::Fsm" or empty
  const Type* selfType = nullptr;  // Value: the struct; Object: Ref<T>
  std::set<std::string> declared;  // method names the class (or a nearer base) declares
};

struct Module {
  std::string name;                      // the build target
  std::vector<std::string> headers;      // as included: "engine/scene/castle.h"
  std::vector<std::string> headerFiles;  // the same, as the parse names them
  std::vector<Class> classes;
  std::vector<Enum> enums;  // every enumeration the tables use, nested ones included
  std::vector<std::unique_ptr<Type>> types;
  std::vector<std::string> externClasses;  // ClassInfo symbols defined elsewhere
  std::vector<std::string> externOps;      // object TypeOps symbols used here
  std::vector<std::string> errors;
  std::vector<std::string> includes;  // files the parse read, for the depfile
};

/// A symbol-safe spelling of a qualified name: each part with its length ("4Velk3Fsm").
std::string Mangle(const std::vector<std::string>& parts);
/// FNV-1a, 64 bits, as hex: names patch slots after the method's USR in both passes.
std::string SlotSymbol(const std::string& usr);

}  // namespace bindgen
