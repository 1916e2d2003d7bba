// What the characters ask of the scripts: records (tables keyed by the field names, as the scripts
// deliver weapons and attribute sets) read into described objects, and calls of functions that a
// game's scripts may leave out.
#pragma once

namespace velk {
class LuaTable;
class Object;
}  // namespace velk

namespace Velk::ShootingGame {

/// Fills the object's serialised fields from `table`. Missing keys keep the object's values; a
/// value of the wrong kind throws `ArgumentError` naming the field.
void ReadScriptRecord(const velk::LuaTable& table, velk::Object& target);

/// Calls the global script function `name` without arguments when it exists and gives its
/// boolean answer; false without a script state or without such a function (nothing is logged).
bool CallOptionalScriptTest(const char* name);
/// Calls the global script function `name` without arguments when it exists.
void CallOptionalScript(const char* name);

}  // namespace Velk::ShootingGame
