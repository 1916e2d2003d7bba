/*
 * Owns a Lua state from creation to close and runs native requests against it. The constructor
 * sets up the allocator, the back pointer in the state's extra space, the libraries, the module
 * searcher and the native modules, in that order. Later calls obtain the state through `State`,
 * which is null once the runtime is no longer alive. Chunks and path lookups run under
 * `ProtectedCall`, which turns script errors into `ScriptError`. `From` leads C functions called
 * by scripts back from a state to its runtime.
 */
#include "engine/lua/lua_runtime.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "engine/base/error.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/modules/modules.h"

namespace velk {
namespace lua_detail {

// Message handler for `lua_pcall`. It runs before the stack unwinds, which is why the traceback is
// taken here and not after the call has returned. Error values that are neither strings nor
// numbers are tried through `__tostring` and otherwise described by their type.
int Traceback(lua_State* state) {
  const char* message = lua_tostring(state, 1);
  if (!message) {
    if (luaL_callmeta(state, 1, "__tostring") && lua_type(state, -1) == LUA_TSTRING) {
      message = lua_tostring(state, -1);
    } else {
      message = lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
    }
  }
  std::string explained = ExplainMissingMethod(message);
  luaL_traceback(state, state, explained.c_str(), 1);
  return 1;
}

// Expects the function and its arguments on top. With the function at 4 and two arguments, top is
// 6 and `function` is 4; the handler goes in at 4, and once it is removed the results start at 4.
// On failure the stack is cut back to 3 before the throw, so callers find nothing of the call
// left.
void ProtectedCall(lua_State* state, int argumentCount, int resultCount) {
  int function = lua_gettop(state) - argumentCount;
  lua_pushcfunction(state, &Traceback);
  lua_insert(state, function);
  int status = lua_pcall(state, argumentCount, resultCount, function);
  if (status == LUA_OK) {
    lua_remove(state, function);
    return;
  }
  std::string message(ToView(state, -1));
  lua_settop(state, function - 1);
  throw ScriptError(message);
}

lua_State* MainState(lua_State* state) {
  auto* runtime = *static_cast<LuaRuntime**>(lua_getextraspace(state));
  lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(state, -1);
  lua_pop(state, 1);
  return runtime ? main : state;
}

namespace {

// Walks a dotted path from the globals; indexing nil in the middle raises.
int WalkPath(lua_State* state) {
  std::string_view path = ToView(state, 1);
  size_t start = 0;
  lua_pushglobaltable(state);
  // For "a.b" the first round takes "a" and sets `start` to 2; the second takes "b" and sets it to
  // 4, past the size of 3, which ends the loop. Parts are string keys, so "list.1" does not reach
  // the integer key 1.
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) dot = path.size();
    std::string_view part = path.substr(start, dot - start);
    if (lua_isnil(state, -1)) {
      std::string prefix(path.substr(0, start == 0 ? 0 : start - 1));
      return luaL_error(state, "attempt to index a nil value ('%s') looking up '%s'",
                        prefix.c_str(), std::string(path).c_str());
    }
    lua_pushlstring(state, part.data(), part.size());
    // Honours `__index`, unlike the raw reads of `LuaTable`, so it may run script code or raise.
    // `WalkPath` is therefore called through `ProtectedCall`.
    lua_gettable(state, -2);
    lua_remove(state, -2);
    start = dot + 1;
  }
  return 1;
}

// Lua aborts the process when a panic function returns, so this one leaves by throwing.
int Panic(lua_State* state) {
  std::string message(ToView(state, -1));
  throw StateError("unprotected script error: " + message);
}

}  // namespace
}  // namespace lua_detail

using namespace lua_detail;

Ref<LuaRuntime> LuaRuntime::Create(Libraries libraries) {
  return Ref<LuaRuntime>(new LuaRuntime(libraries));
}

LuaRuntime::LuaRuntime(Libraries libraries) {
  // The allocator already runs during this call and updates the counters, which the member
  // initialisers have zeroed by then.
  _state = lua_newstate(&LuaRuntime::Allocate, this);
  if (!_state) throw StateError("cannot create a script state");
  *static_cast<LuaRuntime**>(lua_getextraspace(_state)) = this;
  lua_atpanic(_state, &Panic);
  if (libraries == Libraries::Tool) {
    luaL_openlibs(_state);
  } else {
    OpenContentLibraries();
  }
  InstallSearcher();
  InstallBindings(_state);
  AddBuiltinModule("rapidjson", &OpenJsonModule);
  AddBuiltinModule("pb", &OpenPbModule);
}

namespace {

constexpr luaL_Reg kContentLibraries[] = {
    {LUA_GNAME, luaopen_base},          {LUA_LOADLIBNAME, luaopen_package},
    {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
    {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
    {LUA_UTF8LIBNAME, luaopen_utf8},
};

// What content keeps of `os`: the clock and the calendar, nothing that touches the machine.
constexpr const char* kOsTimeFunctions[] = {"clock", "date", "difftime", "time"};

// Base functions that read the file system.
constexpr const char* kFileFunctions[] = {"dofile", "loadfile"};

// Package entries that reach the file system or native libraries.
constexpr const char* kPackageFileEntries[] = {"loadlib", "searchpath", "path", "cpath"};

// Module names ignore case, as asset paths do, so "ui/beaconpanel" and "UI/BeaconPanel" are one
// module, loaded once under the spelling first asked for. Upvalues: the library's `require` and
// the table of first spellings by lower-case name. Only the stack holds values here, since the
// call below may raise.
int RequireAnyCase(lua_State* state) {
  size_t length = 0;
  const char* name = luaL_checklstring(state, 1, &length);
  luaL_Buffer lower;
  luaL_buffinit(state, &lower);
  for (size_t i = 0; i < length; ++i) {
    luaL_addchar(&lower, static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
  }
  luaL_pushresult(&lower);
  lua_pushvalue(state, -1);
  // If "UI/Panel" came first, the table maps "ui/panel" to it, and a later "ui/PANEL" is replaced
  // by "UI/Panel" in slot 1. The library's `require` thus sees one key for all spellings.
  if (lua_rawget(state, lua_upvalueindex(2)) == LUA_TSTRING) {
    lua_replace(state, 1);
    lua_pop(state, 1);
  } else {
    lua_pop(state, 1);
    lua_pushvalue(state, 1);
    lua_rawset(state, lua_upvalueindex(2));
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// load(chunk [, name [, mode [, env]]]) with the mode always "t": a precompiled chunk could break
// the state, and content has no need of one.
int LoadText(lua_State* state) {
  // An environment counts as given even when nil, so one left out stays left out.
  const int count = std::max(lua_gettop(state), 3);
  // `load(s)` becomes s, nil, "t" with three arguments; `load(s, n, m, nil)` keeps four, so its
  // nil environment is passed on.
  lua_settop(state, count);
  lua_pushliteral(state, "t");
  lua_replace(state, 3);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, count, LUA_MULTRET);
  return lua_gettop(state);
}

}  // namespace

void LuaRuntime::OpenContentLibraries() {
  for (const luaL_Reg& library : kContentLibraries) {
    luaL_requiref(_state, library.name, library.func, 1);
    lua_pop(_state, 1);
  }
  for (const char* name : kFileFunctions) {
    lua_pushnil(_state);
    lua_setglobal(_state, name);
  }
  lua_getglobal(_state, "load");
  lua_pushcclosure(_state, &LoadText, 1);
  lua_setglobal(_state, "load");

  // Called directly and not through `luaL_requiref`, so the full table gets neither into the
  // globals nor into `package.loaded`. It is only the source for the copy below.
  luaopen_os(_state);
  lua_createtable(_state, 0, static_cast<int>(std::size(kOsTimeFunctions)));
  for (const char* name : kOsTimeFunctions) {
    lua_getfield(_state, -2, name);
    lua_setfield(_state, -2, name);
  }
  lua_setglobal(_state, LUA_OSLIBNAME);
  lua_pop(_state, 1);

  lua_getglobal(_state, LUA_LOADLIBNAME);
  for (const char* name : kPackageFileEntries) {
    lua_pushnil(_state);
    lua_setfield(_state, -2, name);
  }
  // Only the preloaded modules; the loaders' searcher is added behind it.
  lua_getfield(_state, -1, "searchers");
  // Clearing from the end keeps the list a sequence at each step.
  for (lua_Integer i = luaL_len(_state, -1); i >= 2; --i) {
    lua_pushnil(_state);
    lua_rawseti(_state, -2, i);
  }
  lua_pop(_state, 2);
}

void LuaRuntime::InstallSearcher() {
  // Our searcher goes right behind the preloaded modules.
  lua_getglobal(_state, LUA_LOADLIBNAME);
  lua_getfield(_state, -1, "searchers");
  lua_Integer count = luaL_len(_state, -1);
  // Moves entries up from the last so that none is overwritten: with four searchers, 4 goes to 5,
  // 3 to 4 and 2 to 3. A content state has only one left by now, so nothing moves and the new
  // searcher is simply the second.
  for (lua_Integer i = count; i >= 2; --i) {
    lua_rawgeti(_state, -1, i);
    lua_rawseti(_state, -2, i + 1);
  }
  lua_pushcfunction(_state, &Guarded<&LuaRuntime::SearchLoaders>);
  lua_rawseti(_state, -2, 2);
  lua_pop(_state, 2);

  // `require` of a module in another spelling takes the spelling that was asked for first.
  lua_getglobal(_state, "require");
  lua_newtable(_state);
  // The order of the pushes fixes the upvalue numbers that `RequireAnyCase` reads: `require` is 1,
  // the spelling table is 2.
  lua_pushcclosure(_state, &RequireAnyCase, 2);
  lua_setglobal(_state, "require");
}

LuaValue LuaRuntime::OpenToolLibrary(std::string_view name) {
  static constexpr luaL_Reg kToolLibraries[] = {
      {LUA_DBLIBNAME, luaopen_debug}, {LUA_IOLIBNAME, luaopen_io}, {LUA_OSLIBNAME, luaopen_os}};
  lua_State* state = State();
  if (!state) throw StateError("the script state is closed");
  for (const luaL_Reg& library : kToolLibraries) {
    if (name != library.name) continue;
    library.func(state);
    LuaValue table = LuaValue::FromStack(state, -1);
    lua_pop(state, 1);
    return table;
  }
  throw ArgumentError(fmt::format("no tool library '{}'", name));
}

LuaRuntime::~LuaRuntime() {
  if (!_state) return;
  // Finalisers that run during the close see no runtime.
  *static_cast<LuaRuntime**>(lua_getextraspace(_state)) = nullptr;
  // The close frees its blocks through `Allocate`, which still writes to this object, so it has to
  // happen while the members exist.
  lua_close(_state);
}

void LuaRuntime::OnDestroy() { ClearPatches(this); }

// Lua copies the main thread's extra space into each new coroutine, so the pointer is found from
// inside one too. It stays set between closing and destruction, hence the second test.
LuaRuntime* LuaRuntime::From(lua_State* state) noexcept {
  if (!state) return nullptr;
  auto* runtime = *static_cast<LuaRuntime**>(lua_getextraspace(state));
  return runtime && runtime->IsAlive() ? runtime : nullptr;
}

lua_State* LuaRuntime::State() const noexcept { return IsAlive() ? _state : nullptr; }

void* LuaRuntime::Allocate(void* self, void* block, size_t oldSize, size_t newSize) noexcept {
  auto* runtime = static_cast<LuaRuntime*>(self);
  // Without a block the old size is a type tag, not a size.
  int64_t previous = block ? static_cast<int64_t>(oldSize) : 0;
  if (newSize == 0) {
    std::free(block);
    runtime->_bytes -= previous;
    return nullptr;
  }
  void* moved = std::realloc(block, newSize);
  // On failure the old block remains valid and in use by Lua, so the counters are left alone.
  if (!moved) return nullptr;
  ++runtime->_allocations;
  // Growing a block from 32 to 48 bytes adds 16; a new block counts in full, since `previous` is
  // 0.
  runtime->_bytes += static_cast<int64_t>(newSize) - previous;
  return moved;
}

// Follows the searcher protocol of `require`. A found module returns the loaded chunk and its
// name, which `require` passes on to the chunk; an unknown one returns a text that `require` adds
// to its error message.
int LuaRuntime::SearchLoaders(lua_State* state) {
  std::string name(luaL_checkstring(state, 1));
  auto* runtime = From(state);
  if (!runtime) return luaL_error(state, "the script state is closed");
  // A loader added while this walk runs is asked from the next `require` on.
  size_t count = runtime->_loaders.size();
  for (size_t i = 0; i < count; ++i) {
    std::optional<std::string> code = runtime->_loaders[i](name);
    if (!code) continue;
    std::string chunkName = "@" + name;
    if (luaL_loadbufferx(state, code->data(), code->size(), chunkName.c_str(), "t") != LUA_OK) {
      return luaL_error(state, "error loading module '%s':\n\t%s", name.c_str(),
                        lua_tostring(state, -1));
    }
    lua_pushstring(state, name.c_str());
    return 2;
  }
  lua_pushfstring(state, "no native loader knows '%s'", name.c_str());
  return 1;
}

void LuaRuntime::AddLoader(Loader loader) {
  // An empty `std::function` would throw when called during a search, so it is not added.
  if (loader) _loaders.push_back(std::move(loader));
}

void LuaRuntime::AddBuiltinModule(std::string_view name, Opener opener) {
  lua_State* state = State();
  if (!state) throw StateError("the script state is closed");
  // This is the table that the first searcher reads. The opener is only stored here and runs when
  // a script requires the module.
  luaL_getsubtable(state, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  lua_pushcfunction(state, opener);
  lua_setfield(state, -2, std::string(name).c_str());
  lua_pop(state, 1);
}

LuaValueList LuaRuntime::Execute(std::string_view code, std::string_view chunkName) {
  lua_State* state = State();
  if (!state) throw StateError("the script state is closed");
  // The chunk may close this runtime or drop the last outside reference to it; the hold keeps
  // `state` usable for the lines after the call.
  Ref<LuaRuntime> keep(this);
  int base = lua_gettop(state);
  std::string name = "@" + std::string(chunkName);
  if (luaL_loadbufferx(state, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
    std::string message(ToView(state, -1));
    lua_settop(state, base);
    throw ScriptError(message);
  }
  ProtectedCall(state, 0, LUA_MULTRET);
  LuaValueList results;
  // The chunk lay at `base + 1`, so its results start there: base 2 and top 5 mean three values,
  // at 3, 4 and 5.
  int top = lua_gettop(state);
  results.reserve(static_cast<size_t>(top - base));
  for (int i = base + 1; i <= top; ++i)
    results.push_back(LuaValue::FromStack(state, i));
  lua_settop(state, base);
  return results;
}

LuaValue LuaRuntime::Find(std::string_view path) {
  lua_State* state = State();
  if (!state) throw StateError("the script state is closed");
  Ref<LuaRuntime> keep(this);
  int base = lua_gettop(state);
  lua_pushcfunction(state, &WalkPath);
  lua_pushlstring(state, path.data(), path.size());
  ProtectedCall(state, 1, 1);
  LuaValue value = LuaValue::FromStack(state, -1);
  lua_settop(state, base);
  return value;
}

namespace lua_detail {

// Each of the three constructors leaves exactly one value above `_base`, which the destructor cuts
// off again. If the lookup throws, the destructor does not run, but `ProtectedCall` has already
// cleared the stack down to `_base`.
ReadScope::ReadScope(LuaRuntime& runtime, std::string_view path) {
  _state = runtime.State();
  if (!_state) throw StateError("the script state is closed");
  _keep = Ref<Object>(&runtime);
  _base = lua_gettop(_state);
  lua_pushcfunction(_state, &WalkPath);
  lua_pushlstring(_state, path.data(), path.size());
  ProtectedCall(_state, 1, 1);
}

ReadScope::ReadScope(const LuaRef& table, std::string_view key) {
  LuaRuntime* runtime = table.Runtime();
  if (!runtime) throw StateError("the script state is closed");
  _keep = Ref<Object>(runtime);
  _state = runtime->State();
  _base = lua_gettop(_state);
  table.Push(_state);
  if (lua_istable(_state, -1)) {
    lua_pushlstring(_state, key.data(), key.size());
    lua_rawget(_state, -2);
  } else {
    lua_pushnil(_state);
  }
  // Takes the table out from under the value, or from under the nil pushed when the reference
  // holds no table.
  lua_remove(_state, -2);
}

ReadScope::ReadScope(const LuaRef& table, int64_t key) {
  LuaRuntime* runtime = table.Runtime();
  if (!runtime) throw StateError("the script state is closed");
  _keep = Ref<Object>(runtime);
  _state = runtime->State();
  _base = lua_gettop(_state);
  table.Push(_state);
  if (lua_istable(_state, -1)) {
    lua_rawgeti(_state, -1, key);
  } else {
    lua_pushnil(_state);
  }
  lua_remove(_state, -2);
}

ReadScope::~ReadScope() {
  if (_state) lua_settop(_state, _base);
}

}  // namespace lua_detail

LuaFunction LuaRuntime::FindFunction(std::string_view path) {
  LuaValue value = Find(path);
  if (value.GetKind() != LuaValue::Kind::Function) {
    throw ScriptError(fmt::format("'{}' is not a function (it is {})", path, value.KindName()));
  }
  return value.AsFunction();
}

LuaValueList LuaRuntime::CallList(std::string_view path, std::span<const LuaValue> args) {
  return FindFunction(path).CallList(args);
}

bool LuaRuntime::CallListInto(std::string_view path, std::span<const LuaValue> args,
                              LuaValueList& results) {
  // Emptied before anything can fail, so neither a throw nor a false result leaves values of an
  // earlier call. `args` must not view this storage.
  results.clear();
  lua_State* state = State();
  if (!state) throw StateError("the script state is closed");
  Ref<LuaRuntime> keep(this);
  const int base = lua_gettop(state);
  // Restores the stack on each way out, including the false return and a throw from a conversion.
  struct Restore {
    lua_State* state;
    int top;
    ~Restore() { lua_settop(state, top); }
  } restore{state, base};
  if (!lua_checkstack(state, static_cast<int>(args.size()) + 4)) {
    throw StateError("script stack overflow");
  }
  lua_pushcfunction(state, &WalkPath);
  lua_pushlstring(state, path.data(), path.size());
  ProtectedCall(state, 1, 1);
  if (lua_type(state, -1) != LUA_TFUNCTION) return false;
  // The function found already lies at `base + 1`, so the arguments go straight on top of it and
  // no registry reference is made for the call.
  for (const LuaValue& arg : args)
    arg.Push(state);
  ProtectedCall(state, static_cast<int>(args.size()), LUA_MULTRET);
  const int top = lua_gettop(state);
  for (int i = base + 1; i <= top; ++i)
    results.push_back(LuaValue::FromStack(state, i));
  return true;
}

LuaTable LuaRuntime::Globals() {
  lua_State* state = State();
  if (!state) return {};
  lua_pushglobaltable(state);
  LuaTable table(LuaRef::FromStack(state, -1));
  lua_pop(state, 1);
  return table;
}

LuaTable LuaRuntime::NewTable() {
  lua_State* state = State();
  if (!state) return {};
  lua_newtable(state);
  // The reference is taken before the pop, because afterwards nothing else keeps the new table
  // from the collector.
  LuaTable table(LuaRef::FromStack(state, -1));
  lua_pop(state, 1);
  return table;
}

void LuaRuntime::SetGlobal(std::string_view name, const LuaValue& value) {
  lua_State* state = State();
  if (!state) throw StateError("the script state is closed");
  value.Push(state);
  lua_setglobal(state, std::string(name).c_str());
}

void LuaRuntime::Tick() {
  if (lua_State* state = State()) lua_gc(state, LUA_GCSTEP, 0);
}

void LuaRuntime::Collect() {
  if (lua_State* state = State()) lua_gc(state, LUA_GCCOLLECT);
}

}  // namespace velk
