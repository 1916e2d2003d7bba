// The records that the characters ask of the scripts (tables keyed by the field names, as the
// scripts deliver weapons and attribute sets), read into described objects.
#pragma once

namespace velk {
class LuaTable;
class Object;
}  // namespace velk

namespace Velk::ShootingGame {

/// Fills the object's serialised fields from `table`. Missing keys keep the object's values; a
/// value of the wrong kind throws `ArgumentError` naming the field.
void ReadScriptRecord(const velk::LuaTable& table, velk::Object& target);

}  // namespace Velk::ShootingGame
