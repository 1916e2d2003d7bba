// A bound method call from a script against a hand-written, type-checked C function that does the
// same: both find the method on the object, check the object and two numbers, call the same native
// method and push its number.
#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "engine/base/object.h"
#include "engine/lua/lua_runtime.h"
#include "mixer.h"

namespace {

constexpr int kCallsPerIteration = 1000;
constexpr const char* kHandMixer = "Bench.HandMixer";

int HandMix(lua_State* state) {
  auto* mixer = *static_cast<Bench::Mixer**>(luaL_checkudata(state, 1, kHandMixer));
  double a = luaL_checknumber(state, 2);
  double b = luaL_checknumber(state, 3);
  lua_pushnumber(state, mixer->Mix(a, b));
  return 1;
}

// Pushes a userdata for the hand-written binding, whose methods sit in a plain table.
void PushHandMixer(lua_State* state, Bench::Mixer* mixer) {
  *static_cast<Bench::Mixer**>(lua_newuserdatauv(state, sizeof(Bench::Mixer*), 0)) = mixer;
  if (luaL_newmetatable(state, kHandMixer)) {
    lua_newtable(state);
    lua_pushcfunction(state, &HandMix);
    lua_setfield(state, -2, "Mix");
    lua_setfield(state, -2, "__index");
  }
  lua_setmetatable(state, -2);
}

constexpr const char* kLoop =
    "return function(m, n) local s = 0 for i = 1, n do s = s + m:Mix(i, 0.5) end return s end";

void RunCalls(benchmark::State& state, bool bound) {
  auto runtime = velk::LuaRuntime::Create();
  auto mixer = velk::MakeRef<Bench::Mixer>();
  velk::LuaFunction loop = runtime->Execute(kLoop, "bench")[0].AsFunction();
  lua_State* L = runtime->State();
  if (bound) {
    runtime->SetGlobal("mixer", velk::LuaValue(velk::Ref<velk::Object>(mixer)));
  } else {
    PushHandMixer(L, mixer.Get());
    lua_setglobal(L, "mixer");
  }
  lua_getglobal(L, "mixer");
  velk::LuaRef target = velk::LuaRef::FromStack(L, -1);
  lua_pop(L, 1);
  auto call = [&] {
    loop.Push(L);
    target.Push(L);
    lua_pushinteger(L, kCallsPerIteration);
    lua_call(L, 2, 1);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  };
  call();  // the first lookup of a bound method fills the object's and the class's caches
  for (auto _ : state)
    call();
  // Allocations of one more batch, by the state and by native code, outside the timing.
  uint64_t before = runtime->AllocationCount() + bench_alloc::Count();
  call();
  uint64_t after = runtime->AllocationCount() + bench_alloc::Count();
  state.counters["allocs/call"] = static_cast<double>(after - before) / kCallsPerIteration;
}

void BM_HandWrittenCall(benchmark::State& state) { RunCalls(state, false); }
BENCHMARK(BM_HandWrittenCall);

void BM_BoundCall(benchmark::State& state) { RunCalls(state, true); }
BENCHMARK(BM_BoundCall);

}  // namespace

VELK_RATIO("bound method call vs hand-written C function", "BM_BoundCall", "BM_HandWrittenCall",
           1.3);
VELK_COUNT("allocations a bound method call", "BM_BoundCall", "allocs/call", 0);
