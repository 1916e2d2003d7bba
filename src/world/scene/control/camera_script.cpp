/*
 * Forwards each read to the script host on the spot and caches nothing, so every read costs a
 * script call and gives the current answer.
 */
#include "world/scene/control/camera_script.h"

#include "script/lua_manager.h"

namespace camera_script {

velk::Vector2 Vector2Of(const std::string& name, const velk::LuaValueList& args) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaVector2Func(name, args) : velk::Vector2();
}

velk::Rect RectOf(const std::string& name, const velk::LuaValueList& args) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaRectFunc(name, args) : velk::Rect();
}

}  // namespace camera_script
