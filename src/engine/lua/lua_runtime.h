// One script state and everything native code does with it: loading chunks, finding and calling
// script functions, memory and collection, and closing. The owner (the script host) holds it by
// `Ref`; closing ends it at once for everybody: references into it turn inert, patches are taken
// away, and the state itself is freed at the frame's end, so closing from inside a script call is
// safe.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_value.h"

struct lua_State;

namespace velk {

class LuaRuntime final : public Object {
 public:
  /// Finds the text of a chunk for `require`: the module name as the script wrote it in, the
  /// chunk's bytes out, or nothing when this loader does not know the name.
  using Loader = std::function<std::optional<std::string>(std::string_view name)>;
  /// A native module's opener: pushes the module's table and returns 1.
  using Opener = int (*)(lua_State*);

  /// What a new state opens of the standard libraries. Content scripts are downloaded: they get
  /// base, coroutine, table, string, math, utf8 and the time functions of `os`, `load` reads text
  /// only, and `require` finds the preloaded modules and the added loaders, nothing on disk.
  /// Tools that run their own files (the drive's own state, the configuration reader) get all.
  enum class Libraries { Content, Tool };

  /// A new state with the standard libraries, the native modules and the `Native` global.
  static Ref<LuaRuntime> Create(Libraries libraries = Libraries::Content);
  ~LuaRuntime() override;

  /// The runtime that owns `state` (any coroutine of it), or null once it closed.
  static LuaRuntime* From(lua_State* state) noexcept;

  bool IsOpen() const noexcept { return IsAlive(); }
  /// Ends the runtime now: every reference into it turns inert and every patch slot is emptied.
  /// The state is freed at the frame's end, once the script call that asked is over.
  void Close() { Destroy(); }
  /// The main state, or null once closed.
  lua_State* State() const noexcept;

  /// Adds a loader that `require` asks after the preloaded modules (and, in a tool's state,
  /// before the file system); loaders added first are asked first. Chunks load as text only.
  void AddLoader(Loader loader);
  /// A standard library that content does not get ("debug", "io", "os" in full), opened afresh
  /// and returned without being made a global, for a tool's own chunk that runs in this state.
  LuaValue OpenToolLibrary(std::string_view name);
  /// Makes `require(name)` open a native module.
  void AddBuiltinModule(std::string_view name, Opener opener);

  /// Runs a chunk under `chunkName` and returns every result. Syntax and run-time errors throw
  /// `ScriptError` with the traceback.
  LuaValueList Execute(std::string_view code, std::string_view chunkName);

  /// The value under a global name or a dotted path ("NetSystem.OnNoticeNetState"); nil when a
  /// step is missing at the end. Indexing a missing table in the middle throws `ScriptError`.
  LuaValue Find(std::string_view path);
  /// The value under a global name or dotted path converted to `T`: a number, a list, a map, a
  /// record by field name, a typed delegate over the function there. Failures throw.
  template <class T>
  T Get(std::string_view path) {
    lua_detail::ReadScope scope(*this, path);
    return LuaConvert<T>::Read(scope.State(), scope.Index());
  }
  /// The function under a global name or dotted path; throws `ScriptError` when it is none.
  LuaFunction FindFunction(std::string_view path);
  /// Calls the function under a global name or dotted path with typed arguments and result.
  template <class R = void, class... A>
  R Call(std::string_view path, A&&... args) {
    return FindFunction(path).Call<R>(std::forward<A>(args)...);
  }
  /// The same with a dynamic argument list; every result comes back.
  LuaValueList CallList(std::string_view path, std::span<const LuaValue> args);
  /// Calls what is under a global name or dotted path, as `CallList` does, and writes every result
  /// into `results` (emptied first), whose storage a caller may keep from call to call. False,
  /// and no call, when the value there is no function.
  bool CallListInto(std::string_view path, std::span<const LuaValue> args, LuaValueList& results);

  LuaTable Globals();
  LuaTable NewTable();
  void SetGlobal(std::string_view name, const LuaValue& value);

  /// Memory in use by the state.
  int64_t MemoryBytes() const noexcept { return _bytes; }
  int64_t MemoryKilobytes() const noexcept { return _bytes / 1024; }
  /// Allocations the state made since it was created (for checks that a path allocates nothing).
  uint64_t AllocationCount() const noexcept { return _allocations; }
  /// The periodic housekeeping: one step of incremental collection.
  void Tick();
  /// A full collection.
  void Collect();

 protected:
  void OnDestroy() override;

 private:
  explicit LuaRuntime(Libraries libraries);
  void OpenContentLibraries();
  void InstallSearcher();
  static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize) noexcept;
  static int SearchLoaders(lua_State* state);

  lua_State* _state = nullptr;
  std::vector<Loader> _loaders;
  int64_t _bytes = 0;
  uint64_t _allocations = 0;
};

}  // namespace velk
