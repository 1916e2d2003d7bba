/*
 * Keeps one private script state for tools, made on demand and remade after Dispose, and runs
 * script files in it.
 */
#include "script/lua_helper.h"

#include "core/io/u_file.h"
#include "engine/base/error.h"

velk::LuaRuntime& LuaHelper::Env() {
  if (!_luaEnv || !_luaEnv->IsOpen())
    _luaEnv = velk::LuaRuntime::Create(velk::LuaRuntime::Libraries::Tool);
  return *_luaEnv;
}

void LuaHelper::Require(const std::string& fileName) {
  try {
    velk::LuaRuntime& env = Env();
    std::optional<UFile::Bytes> bytes = UFile::ReadFile(fileName);
    if (!bytes) throw velk::IoError("cannot read " + fileName);
    // Runs first so that the file can already call ReadOnly.readOnly while it loads.
    env.Execute(readOnlyStr, "chunk");
    env.Execute(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                "code");
  } catch (const std::exception& e) {
    Logger::LogError(e.what());
  }
}

void LuaHelper::Dispose() {
  if (_luaEnv) _luaEnv->Close();
  _luaEnv.Reset();
}
