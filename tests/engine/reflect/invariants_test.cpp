// Checks every class table linked into this program, the fixture's and the maths module's: what the
// script layer and the loaders rely on without checking it themselves.
#include <gtest/gtest.h>

#include <string>

#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"

namespace velk {
namespace {

// Checks a type and, through recursion, the types it is built from, while `where` grows into a
// path such as "Velk.Test.Shape._tags value". It does not descend into the fields of a class it
// meets, so a class that refers to itself, as Shape does through _parent, cannot make it loop.
void CheckType(const TypeDesc* type, const std::string& where) {
  // A failed ASSERT returns from this call alone, before the name is read through a null pointer;
  // the caller goes on with its next check.
  ASSERT_NE(type, nullptr) << where;
  SCOPED_TRACE(where + ": " + type->name);
  // Methods that return nothing still have a result type, and it has no size or alignment to
  // check.
  if (type->kind == ValueKind::Void) return;
  EXPECT_GT(type->size, 0u);
  EXPECT_GT(type->align, 0u);
  switch (type->kind) {
    case ValueKind::String:
    case ValueKind::StringView:
    case ValueKind::Bytes:
      ASSERT_NE(type->ops, nullptr);
      EXPECT_TRUE(type->ops->getString && type->ops->setString);
      break;
    case ValueKind::Enum:
      EXPECT_NE(type->enumInfo, nullptr);
      break;
    case ValueKind::Struct:
      EXPECT_NE(type->classInfo, nullptr);
      ASSERT_NE(type->ops, nullptr);
      EXPECT_TRUE(type->ops->construct && type->ops->copy && type->ops->destroy);
      break;
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak:
      // Null only for a class that no linked table describes.
      if (type->classInfo) {
        // A class only declared where it was used is taken for an object class: it must be one,
        // or an interface, which crosses by pointer only.
        const ClassKind kind = type->classInfo->kind;
        EXPECT_TRUE(kind == ClassKind::Object ||
                    (kind == ClassKind::Interface && type->kind == ValueKind::Pointer));
        ASSERT_NE(type->ops, nullptr);
        EXPECT_TRUE(type->ops->getObject && type->ops->setObject);
      }
      break;
    case ValueKind::List:
    case ValueKind::Optional:
      // The element may itself be a list, a map or a struct, so it gets the full check.
      CheckType(type->element, where + " element");
      ASSERT_NE(type->ops, nullptr);
      EXPECT_TRUE(type->ops->size && type->ops->element && type->ops->resize);
      break;
    case ValueKind::Map:
      CheckType(type->key, where + " key");
      // For a map, `element` is the type of the values and `key` that of the keys.
      CheckType(type->element, where + " value");
      ASSERT_NE(type->ops, nullptr);
      EXPECT_TRUE(type->ops->forEach && type->ops->findOrInsert && type->ops->find &&
                  type->ops->erase);
      break;
    case ValueKind::Variant:
      ASSERT_GT(type->alternativeCount, 0u);
      for (uint32_t i = 0; i < type->alternativeCount; ++i) {
        CheckType(type->alternatives[i], where + " alternative");
      }
      break;
    // Kinds without a case of their own, such as plain numbers, need no more than the size and
    // alignment checked above.
    default:
      break;
  }
}

// `invokable` is false for methods listed for patching alone, which may lack an invoker; the rest
// of the checks hold for both sorts.
void CheckMethods(const ClassInfo& info, std::span<const MethodInfo> methods, bool invokable) {
  for (size_t i = 0; i < methods.size(); ++i) {
    const MethodInfo& method = methods[i];
    const std::string where = std::string(info.fullName) + "." + method.name;
    EXPECT_EQ(method.owner, &info) << where;
    if (invokable) EXPECT_NE(method.invoke, nullptr) << where;
    // The slot must lead back to this very method, because a patch runner receives just the slot
    // and learns the parameter and result types from it.
    if (method.slot) EXPECT_EQ(method.slot->method, &method) << where;
    CheckType(method.result, where + " result");
    int passed = 0;
    for (const ParamInfo& param : method.params) {
      CheckType(param.type, where + " " + param.name);
      // Out parameters are results to a script, so they do not count as passed:
      // TryGetCenter(center) gives 0, while Grow(size, step), with its by-reference size, gives 2.
      if (param.mode != ParamMode::Out) ++passed;
    }
    EXPECT_EQ(method.scriptArity, passed) << where;
    EXPECT_LE(method.minArity, method.scriptArity) << where;
  }
}

TEST(ClassTableInvariants, EveryLinkedTable) {
  auto classes = AllClasses();
  // With an empty list the loop below would pass without checking anything.
  ASSERT_GT(classes.size(), 10u);
  for (const ClassInfo* info : classes) {
    SCOPED_TRACE(info->fullName);
    // Both lookups must return this same table by address, so two tables under one full name
    // cannot both pass.
    EXPECT_EQ(FindClass(info->fullName), info);
    EXPECT_EQ(FindClass(*info->type), info);
    ASSERT_NE(info->ancestors, nullptr);
    // The ancestors are indexed by depth, with the class itself at its own depth: if Shape sat at
    // depth 1, Circle would be at 2 and ancestors[2] would be Circle.
    EXPECT_EQ(info->ancestors[info->depth], info);
    if (info->base) {
      EXPECT_EQ(info->base->depth + 1, info->depth);
      EXPECT_TRUE(info->IsA(*info->base));
    }
    if (info->kind == ClassKind::Object) {
      EXPECT_TRUE(info->IsA(kObjectClass));
      EXPECT_TRUE(info->fromObject && info->toObject && info->isInstance);
    }
    if (info->kind == ClassKind::Value) EXPECT_NE(info->valueType, nullptr);
    if (info->kind == ClassKind::Interface) {
      EXPECT_TRUE(info->fromObject && info->toObject && info->isInstance);
      EXPECT_EQ(info->base, nullptr);
      EXPECT_TRUE(info->constructors.empty());
      EXPECT_TRUE(info->fields.empty());
    }
    for (const ClassInfo* implemented : info->interfaces) {
      ASSERT_NE(implemented, nullptr) << "the table of an interface it implements is not linked";
      EXPECT_EQ(implemented->kind, ClassKind::Interface);
      EXPECT_TRUE(info->Implements(*implemented));
    }
    // The order is by name, and equal neighbours are allowed because overloads share a name.
    // Sorting puts them side by side.
    for (size_t i = 1; i < info->methods.size(); ++i) {
      EXPECT_LE(std::string_view(info->methods[i - 1].name), info->methods[i].name);
    }
    CheckMethods(*info, info->methods, true);
    CheckMethods(*info, info->constructors, true);
    CheckMethods(*info, info->patchOnly, false);
    for (const FieldInfo& field : info->fields) {
      CheckType(field.type, std::string(info->fullName) + "." + field.name);
      if (field.IsStatic()) EXPECT_NE(field.address, nullptr) << field.name;
      if (!field.IsStatic() && info->kind != ClassKind::Static) {
        // The field has to end within the object: at offset 8 with 4 bytes it fits a size of 12,
        // but not one of 11.
        EXPECT_LE(field.offset + field.type->size, info->size) << field.name;
      }
    }
    for (const PropertyInfo& property : info->properties) {
      // One accessor is enough, as for a property with a getter and no setter.
      EXPECT_TRUE(property.get || property.set) << property.name;
      CheckType(property.type, std::string(info->fullName) + "." + property.name);
    }
    for (const ConstantInfo& constant : info->constants)
      EXPECT_NE(constant.address, nullptr);
    for (const EnumInfo* nested : info->enums) {
      EXPECT_EQ(FindEnum(nested->fullName), nested);
      // An enumeration without entries must have a null array, and one with entries must not.
      EXPECT_EQ(nested->count == 0, nested->entries == nullptr) << nested->name;
    }
  }
}

}  // namespace
}  // namespace velk
