// The scripts' camera settings, read through the script host's typed getters. Without a running
// script state every read gives zero, as a getter that the scripts do not answer does.
#pragma once

#include <string>

#include "engine/lua/lua_value.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace camera_script {

velk::Vector2 Vector2Of(const std::string& name, const velk::LuaValueList& args = {});
velk::Rect RectOf(const std::string& name, const velk::LuaValueList& args = {});

}  // namespace camera_script
