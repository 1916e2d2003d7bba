// The run-time description of a marked class: its names, its place in the class tree and its
// members. The class-table generator writes one `ClassInfo` per marked class as constant data; the
// script bindings, prefab and data-asset serialisation, cloning and lookup by type name all read
// it.
//
// Calling convention of every invoker (methods, constructors, property accessors): `self` is the
// object as a pointer to the declaring class (`ClassInfo::FromObject`) or a value struct's address,
// ignored for statics; `args[i]` is the address of a value of parameter i's type, for out
// parameters storage that the call assigns; `result` is raw storage of the result type's size and
// alignment, which the call constructs (the caller destroys it through the result's `TypeOps`).
// Nothing is allocated on the way, so a caller that keeps its arguments on the stack calls for
// free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <typeinfo>

#include "engine/reflect/type_desc.h"

namespace velk {

struct PatchSlot;

using Invoker = void (*)(void* self, void* const* args, void* result);

enum class ParamMode : uint8_t {
  In,
  Out,  // not passed by scripts; an extra result after the return value
  Ref,  // passed, and returned again as an extra result
};

struct ParamInfo {
  const char* name;
  const TypeDesc* type;
  ParamMode mode = ParamMode::In;
  /// An object parameter taken as `T&`: null is refused before the call.
  bool notNull = false;
  /// The parameter has a default value in C++: a null `args[i]` takes it, so scripts may leave
  /// out trailing parameters that have one.
  bool hasDefault = false;
};

enum MethodFlags : uint8_t {
  kMethodStatic = 1 << 0,
  kMethodConst = 1 << 1,
  kMethodVirtual = 1 << 2,
  kMethodConstructor = 1 << 3,
};

/// One overload. Overloads of a name lie next to each other in `ClassInfo::methods`.
struct MethodInfo {
  const char* name;  // as scripts see it
  std::span<const ParamInfo> params;
  const TypeDesc* result;  // Void for none; a constructor's is Ref<T> or the value struct
  Invoker invoke;
  /// Calls exactly this class's version (a qualified, non-virtual call): what a script patch uses
  /// to reach the overridden version of a base class. Null when the method is not virtual.
  Invoker invokeExact = nullptr;
  /// The method's patch slot, or null when it has none (inline, constructor, coroutine).
  PatchSlot* slot = nullptr;
  uint8_t flags = 0;
  /// Parameters a script passes (In and Ref), and how many of those it must pass.
  uint8_t scriptArity = 0;
  uint8_t minArity = 0;
  const ClassInfo* owner = nullptr;

  bool IsStatic() const { return flags & kMethodStatic; }
  bool IsConst() const { return flags & kMethodConst; }
  bool IsVirtual() const { return flags & kMethodVirtual; }
};

enum FieldFlags : uint8_t {
  kFieldSerialized = 1 << 0,  // VELK_FIELD, or a public field of a value struct
  kFieldScript = 1 << 1,      // visible to scripts
  kFieldReadOnly = 1 << 2,    // const: scripts read it, loaders skip it
  kFieldStatic = 1 << 3,      // `address` is the static variable
};

struct FieldInfo {
  const char* name;  // as scripts and stored files see it: the C++ name
  const TypeDesc* type;
  uint32_t offset = 0;  // from the declaring class's address; instance fields
  uint8_t flags = 0;
  void* address = nullptr;  // static fields

  bool IsStatic() const { return flags & kFieldStatic; }
  void* At(void* self) const { return IsStatic() ? address : static_cast<char*>(self) + offset; }
  const void* At(const void* self) const {
    return IsStatic() ? address : static_cast<const char*>(self) + offset;
  }
};

/// A getter and/or setter seen by scripts as one name. The getter takes no argument; the setter
/// takes the value as its only argument.
struct PropertyInfo {
  const char* name;
  const TypeDesc* type;
  Invoker get = nullptr;  // null: write-only
  Invoker set = nullptr;  // null: read-only
  bool isStatic = false;
};

/// A named constant (a static constexpr member): read-only, the same for every instance.
struct ConstantInfo {
  const char* name;
  const TypeDesc* type;
  const void* address;
};

enum class ClassKind : uint8_t {
  Object,  // derives from velk::Object: has identity, crosses as a reference
  Value,   // a copyable struct: crosses as a copy, converts from a table by field name
  Static,  // statics only, never instantiated
  /// An abstract class of virtual methods that object classes implement beside their base: it
  /// crosses as the object that implements it, and any object that implements it is taken.
  Interface,
};

struct ClassInfo {
  const char* name;      // short: "FsmManager"
  const char* fullName;  // dotted script path: "Velk.Fsm.FsmManager"; namespace velk is the root
  const char* cppName;   // "Velk::Fsm::FsmManager"
  ClassKind kind;
  const std::type_info* type;
  uint32_t size;
  uint32_t align;

  /// The nearest marked base, or null, and the conversion of a pointer to this class into a
  /// pointer to that base.
  const ClassInfo* base;
  void* (*toBase)(void* self) = nullptr;
  /// The chain from the root to this class: `ancestors[depth] == this`.
  const ClassInfo* const* ancestors = nullptr;
  uint32_t depth = 0;

  /// Object classes and interfaces: converts between `Object*` and a pointer to this class.
  /// `FromObject` must be given an object that is this class (check with `isInstance` first).
  void* (*fromObject)(Object* object) = nullptr;
  Object* (*toObject)(void* self) = nullptr;
  /// Object classes and interfaces: whether an object is this class, derives from it or implements
  /// it (a dynamic cast).
  bool (*isInstance)(Object* object) = nullptr;
  /// Value classes: the descriptor of the struct itself (size, construct, copy, destroy).
  const TypeDesc* valueType = nullptr;
  /// Whether a script may construct one: the constructors below, or `MakeRef` of a default one.
  std::span<const MethodInfo> constructors;
  /// Sorted by name; the overloads of one name are adjacent, in declaration order.
  std::span<const MethodInfo> methods;
  /// Methods that scripts do not call by name but may patch: non-public out-of-line ones
  /// (`invoke` null) and property accessors, under their C++ names.
  std::span<const MethodInfo> patchOnly;
  /// Instance and static fields, in declaration order.
  std::span<const FieldInfo> fields;
  std::span<const PropertyInfo> properties;
  std::span<const ConstantInfo> constants;
  /// Enumerations declared inside the class.
  std::span<const EnumInfo* const> enums;
  /// The marked interfaces that this class implements itself (its bases' are theirs).
  std::span<const ClassInfo* const> interfaces;

  /// True when this class is `other` or derives from it. Constant time.
  bool IsA(const ClassInfo& other) const {
    return other.depth <= depth && ancestors[other.depth] == &other;
  }
  /// True when this class or one of its bases implements the interface `other`. Walks the chain.
  bool Implements(const ClassInfo& other) const;
  /// What a reference to `other` may hold: this class derives from it or implements it.
  bool Fits(const ClassInfo& other) const {
    return other.kind == ClassKind::Interface ? Implements(other) : IsA(other);
  }
  /// The overloads of a method declared by this class (not its bases); empty when none.
  std::span<const MethodInfo> FindMethods(std::string_view methodName) const;
  /// The overloads of the nearest class in the chain (this one first) that declares the name.
  std::span<const MethodInfo> FindMethodsInChain(std::string_view methodName) const;
  const FieldInfo* FindField(std::string_view fieldName) const;
  const PropertyInfo* FindProperty(std::string_view propertyName) const;
  const ConstantInfo* FindConstant(std::string_view constantName) const;
  const EnumInfo* FindEnum(std::string_view enumName) const;

  void* FromObject(Object* object) const { return fromObject(object); }
};

/// Calls `method`, found in the chain of `cls`, on `object` (which is a `cls`) and destroys what it
/// returns: the form of calls made for their effect alone, such as messages and animation events.
void InvokeForEffect(const MethodInfo& method, const ClassInfo& cls, Object* object,
                     void* const* args);

/// The generated tables of one source folder, linked into the registry before `main`.
struct ClassTable {
  std::span<const ClassInfo* const> classes;
  std::span<const EnumInfo* const> enums;  // namespace-level enumerations
  ClassTable* next = nullptr;
};

/// Called by the static initialiser of each generated table.
void RegisterClassTable(ClassTable& table);

/// A marked class by its dotted full name ("Velk.Fsm.FsmManager", "LuaManager"), or null.
const ClassInfo* FindClass(std::string_view fullName);
/// The class of exactly this C++ type, or null when it is not marked.
const ClassInfo* FindClass(const std::type_info& type);
/// An enumeration by its dotted full name (nested ones as "Outer.EInner"), or null.
const EnumInfo* FindEnum(std::string_view fullName);
/// The exact run-time class of an object: its own class when marked, else the nearest marked base.
/// Null for null or for an object with no marked class in its chain.
const ClassInfo* ClassOf(const Object* object);
/// Every registered class, in registration order.
std::span<const ClassInfo* const> AllClasses();

/// The root of every object class: `velk::Object`, with no members of its own.
extern const ClassInfo kObjectClass;

/// The class of a marked C++ type; defined by the generated table of the type's folder.
template <class T>
const ClassInfo& ClassOf();

}  // namespace velk
