// Walks the fields of a described object or struct, base classes first, in declaration order: the
// one loop under prefab and data-asset serialisation and cloning. Containers and nested structs are
// reached through the field's `TypeDesc` (see type_desc.h).
#pragma once

#include <cstdint>

#include "engine/reflect/class_info.h"

namespace velk {

/// Which fields a walk visits: those with any of these flags (static fields never).
enum class FieldSet : uint8_t {
  Serialized = kFieldSerialized,
  Script = kFieldScript,
  All = kFieldSerialized | kFieldScript,
};

/// Calls `visit(const FieldInfo&, void* address)` for each instance field of `type` and its bases.
/// `self` points to an object of `type` as that class (`ClassInfo::FromObject`) or to a value
/// struct.
template <class F>
void ForEachField(const ClassInfo& type, void* self, FieldSet set, F&& visit);

/// The object's own class and the pointer to it as that class; for walking an `Object*`.
struct ObjectView {
  const ClassInfo* type = nullptr;
  void* self = nullptr;
};
/// Null type when the object is null or has no marked class.
ObjectView ViewOf(Object* object);

/// Copies every serialised field of `from` onto `to`, both of class `type`: a clone's field copy.
/// References are copied as they are; remapping references inside a template is the caller's walk.
void CopyFields(const ClassInfo& type, void* to, const void* from);

namespace detail {
/// The pointer to the base class part of an object of `type` (single inheritance among marked
/// classes keeps this the same address; the table records any offset).
void* BaseSelf(const ClassInfo& type, void* self);
}  // namespace detail

template <class F>
void ForEachField(const ClassInfo& type, void* self, FieldSet set, F&& visit) {
  if (type.base) ForEachField(*type.base, detail::BaseSelf(type, self), set, visit);
  const auto mask = static_cast<uint8_t>(set);
  for (const FieldInfo& field : type.fields) {
    if (field.IsStatic() || !(field.flags & mask)) continue;
    visit(field, field.At(self));
  }
}

}  // namespace velk
