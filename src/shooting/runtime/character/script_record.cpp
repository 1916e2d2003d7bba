/*
 * Copies a Lua table into a described object, guided by the object's field descriptions instead of
 * code for each class. `ReadScriptRecord` walks the top-level fields and hands each entry that is
 * not nil to `ReadInto`, which checks the Lua kind, writes in place and calls itself for lists and
 * nested structs. Writing goes along with the walk, so a refused value leaves the fields visited
 * before it already changed.
 */
#include "shooting/runtime/character/script_record.h"

#include <cmath>
#include <string>

#include "engine/base/error.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/field_walker.h"
#include "engine/reflect/type_desc.h"

namespace Velk::ShootingGame {

namespace {

// `path` serves only the error text and grows with the nesting: the third element of list `b` in
// struct `a` is reported as `a.b[3]`, counted from 1 as in Lua.
void ReadInto(const velk::LuaValue& value, const velk::TypeDesc& type, void* at,
              const std::string& path) {
  using Kind = velk::ValueKind;
  using LuaKind = velk::LuaValue::Kind;
  const LuaKind kind = value.GetKind();
  const auto refuse = [&] {
    throw velk::ArgumentError(path + ": " + std::string(type.name) + " expected, got " +
                              std::string(value.KindName()));
  };
  const bool numeric = kind == LuaKind::Integer || kind == LuaKind::Number;
  if (type.kind == Kind::Bool) {
    if (kind != LuaKind::Boolean) refuse();
    velk::WriteInteger(type, at, value.AsBool() ? 1 : 0);
  } else if (velk::IsInteger(type.kind) || type.kind == Kind::Enum) {
    if (!numeric) refuse();
    if (kind == LuaKind::Integer) {
      velk::WriteInteger(type, at, value.AsInteger());
    } else {
      // A whole number written as a float (3.0) counts; a fraction does not.
      const double number = value.AsNumber();
      // 2.5 truncates to 2 and is refused; NaN is unequal even to itself, so it is refused too.
      if (number != std::trunc(number)) refuse();
      velk::WriteNumber(type, at, number);
    }
  } else if (velk::IsFloat(type.kind)) {
    if (!numeric) refuse();
    velk::WriteNumber(type, at,
                      kind == LuaKind::Integer ? double(value.AsInteger()) : value.AsNumber());
  } else if (type.kind == Kind::String) {
    if (kind != LuaKind::String) refuse();
    type.ops->setString(at, value.AsString());
  } else if (type.kind == Kind::List && type.element && type.ops && type.ops->resize) {
    if (kind != LuaKind::Table) refuse();
    const velk::LuaTable list = value.AsTable();
    const int64_t count = list.Length();
    // The list takes the table's length, so an empty table empties it, whereas a missing key
    // leaves it alone.
    type.ops->resize(at, size_t(count));
    for (int64_t i = 0; i < count; ++i) {
      // Nil is not skipped here as it is for fields: a hole in a list of numbers is refused.
      ReadInto(list.Get(i + 1), *type.element, type.ops->element(at, size_t(i)),
               path + "[" + std::to_string(i + 1) + "]");
    }
  } else if (type.kind == Kind::Struct && type.classInfo) {
    if (kind != LuaKind::Table) refuse();
    const velk::LuaTable record = value.AsTable();
    velk::ForEachField(*type.classInfo, at, velk::FieldSet::Serialized,
                       [&](const velk::FieldInfo& field, void* fieldAt) {
                         // A nested table may be partial too; fields it leaves out keep their
                         // values.
                         const velk::LuaValue entry = record.Get(field.name);
                         if (!entry.IsNil()) {
                           ReadInto(entry, *field.type, fieldAt, path + "." + field.name);
                         }
                       });
  }
  // Other kinds (references, maps, delegates) are not part of a script record.
}

}  // namespace

void ReadScriptRecord(const velk::LuaTable& table, velk::Object& target) {
  const velk::ObjectView view = velk::ViewOf(&target);
  if (!view.type) throw velk::ArgumentError("the record's class is not described");
  velk::ForEachField(*view.type, view.self, velk::FieldSet::Serialized,
                     [&](const velk::FieldInfo& field, void* at) {
                       const velk::LuaValue entry = table.Get(field.name);
                       if (!entry.IsNil()) ReadInto(entry, *field.type, at, field.name);
                     });
}

}  // namespace Velk::ShootingGame
