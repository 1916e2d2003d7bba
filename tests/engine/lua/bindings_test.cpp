// The bound fixture classes as scripts see them, and as native callers see their patches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"
#include "fixture.h"

namespace velk {
namespace {

using testing::HasSubstr;
using testing::Not;

// Gives each test a runtime of its own, as gtest builds a new fixture object per test. Static
// members of the fixture classes are not reset here, so a test that changes them sets or clears
// them itself.
class BindingsTest : public testing::Test {
 protected:
  void TearDown() override {
    // A test may have closed the runtime already, which leaves this reference false, as
    // ClosingTheRuntimeEmptiesItsSlots checks. Otherwise it is closed before the reference is
    // dropped and the heap flushed.
    if (runtime) runtime->Close();
    runtime.Reset();
    ObjectHeap::FlushFrameEnd();
  }

  /// Runs a chunk and returns its results.
  LuaValueList Run(std::string_view code) { return runtime->Execute(code, "test"); }

  /// Runs a chunk that must fail; returns the error's text.
  std::string Fails(std::string_view code) {
    // Only ScriptError counts as the expected failure; another exception type passes through and
    // fails the test by itself.
    try {
      runtime->Execute(code, "test");
    } catch (const ScriptError& error) {
      return error.what();
    }
    // Marks the test as failed but does not stop it; the caller's substring check then runs
    // against an empty text and fails as well.
    ADD_FAILURE() << "no error from: " << code;
    return {};
  }

  // Declared in the fixture so that tests can also close it early or capture it through `this`.
  Ref<LuaRuntime> runtime = LuaRuntime::Create();
};

TEST_F(BindingsTest, ArgumentArraysOfAnyValueKeepTheirNilsBothWays) {
  // The `n` field gives the length where a nil leaves a hole. Reversing {1, nil, 'x', u} gives {u,
  // 'x', nil, 1}, so back[1] is u, back[3] is nil and back[4] is 1. Without `n`, as in {true,
  // 2.5}, the entries themselves give the length.
  LuaValueList r =
      Run("local u = Native.Probe.Unit('u')\n"
          "local back = u:Reversed({n = 4, 1, nil, 'x', u})\n"
          "return u:Kinds({n = 4, 1, nil, 'x', u}), u:Kinds({true, 2.5}), back.n, back[1] == u,\n"
          "       back[3], back[4], u:Kinds({})");
  EXPECT_EQ(r[0].AsString(), "integer,nil,string,object");
  EXPECT_EQ(r[1].AsString(), "boolean,number");
  EXPECT_EQ(r[2].AsInteger(), 4);
  EXPECT_TRUE(r[3].AsBool());
  EXPECT_TRUE(r[4].IsNil());
  EXPECT_EQ(r[5].AsInteger(), 1);
  EXPECT_EQ(r[6].AsString(), "");
}

TEST_F(BindingsTest, ValueTypesAreCopiedAndHaveTheirOperators) {
  auto r =
      Run("local P = Native.Probe.Point\n"
          "local a, b = P(1, 2, 3), P(10, 20, 30)\n"
          "local c = a + b\n"
          "local n = -a\n"
          "local copy = a; copy.x = 7\n"  // a userdata copy is shared by the two names...
          "local u = Native.Probe.Unit('u')\n"
          "local p = u.position; p.x = 99\n"  // ...but a field read is a copy of its own
          "return c.x, c.y, c.z, n.z, a.x, u.position.x, a:Dot(P(1, 0, 0)), P.Up().y,\n"
          "       P(1, 2, 3) == P(1, 2, 3), P() == P(0, 0, 1), tostring(a),\n"
          "       P() == Native.Probe.Settings(), (a * 2).y, (2 * a).z");
  // The sum and the negation were taken before `copy.x = 7`, so they still come from (1, 2, 3): c
  // is (11, 22, 33) and n.z is -3.
  EXPECT_DOUBLE_EQ(r[0].ToNumber(), 11);
  EXPECT_DOUBLE_EQ(r[1].ToNumber(), 22);
  EXPECT_DOUBLE_EQ(r[2].ToNumber(), 33);
  EXPECT_DOUBLE_EQ(r[3].ToNumber(), -3);
  // Both names hold one userdata, so the write through `copy` shows in a.x, in the dot product
  // with (1, 0, 0) and in the text of `a` below.
  EXPECT_DOUBLE_EQ(r[4].ToNumber(), 7);
  // The write of 99 went to the copy that reading `u.position` returned; to move the unit, a
  // script has to assign the whole point back to the field.
  EXPECT_DOUBLE_EQ(r[5].ToNumber(), 0);
  EXPECT_DOUBLE_EQ(r[6].ToNumber(), 7);
  EXPECT_DOUBLE_EQ(r[7].ToNumber(), 1);
  // Two separately made points with equal fields compare equal, so equality goes by value and not
  // by userdata identity.
  EXPECT_TRUE(r[8].AsBool());
  EXPECT_FALSE(r[9].AsBool());
  EXPECT_EQ(r[10].AsString(), "Probe.Point(7, 2, 3)");
  EXPECT_FALSE(r[11].AsBool());           // values of another class are unequal, not an error
  EXPECT_DOUBLE_EQ(r[12].ToNumber(), 4);  // hidden-friend operators, either operand first
  EXPECT_DOUBLE_EQ(r[13].ToNumber(), 6);
}

TEST_F(BindingsTest, ClassesShowTheirStaticsConstantsEnumerationsAndProperties) {
  // Called before the counter is set, so that whatever Instance builds on its first use cannot be
  // counted among the objects the script makes.
  Probe::Unit::Instance();
  Probe::Unit::created = 5;
  auto r = Run(
      "local Unit = Native.Probe.Unit\n"
      "local before = Unit.created\n"
      "Unit.created = 0\n"
      "local u = Unit()\n"
      "u.Level = 40\n"
      "u.name = 'scout'\n"
      "u.state = Unit.EState.Moving\n"
      "return before, Unit.created, Unit.kMaxLevel, Native.Probe.EColor.Blue, Unit.EState.Dead,\n"
      "       u.Level, u:Step(2), u.name, u.state, Unit.Instance.name,\n"
      "       Native.Probe.Soldier.Instance == Unit.Instance, Unit.Twice(1 << 61), u.missing");
  // The script reads the 5 set natively, puts the static back to 0 and constructs one unit. The
  // native side and the script then both read 1: they share one variable, not copies.
  EXPECT_EQ(r[0].AsInteger(), 5);
  EXPECT_EQ(Probe::Unit::created, 1);
  EXPECT_EQ(r[1].AsInteger(), 1);
  EXPECT_EQ(r[2].AsInteger(), 99);
  EXPECT_EQ(r[3].AsInteger(), 4);
  EXPECT_EQ(r[4].AsInteger(), 6);
  // The level is read as 40 before `u:Step(2)` in the same return list raises it to 42.
  EXPECT_EQ(r[5].AsInteger(), 40);
  EXPECT_EQ(r[6].AsInteger(), 42);
  EXPECT_EQ(r[7].AsString(), "scout");
  EXPECT_EQ(r[8].AsInteger(), 5);
  EXPECT_EQ(r[9].AsString(), "the one");
  EXPECT_TRUE(r[10].AsBool());  // `Instance` is inherited
  // 2^61 doubled is 2^62, far beyond 32 bits, so the static method has to take and return a 64-bit
  // integer.
  EXPECT_EQ(r[11].AsInteger(), int64_t(1) << 62);
  // Reading an unknown member gives nil, as with a plain table. Assigning to one raises an error,
  // which the bad-call test covers.
  EXPECT_TRUE(r[12].IsNil());
}

// One call per shape of parameter or result: output references, references that are read and
// written, maps, records, overloads, default arguments, optionals, variants and packed arrays. The
// indices of `r` follow the return list from left to right.
TEST_F(BindingsTest, ArgumentShapesCrossBothWays) {
  auto r =
      Run("local u = Native.Probe.Unit('u')\n"
          "u.path[1] = 4; u.path[2] = 5\n"  // a live view: appends reach the native list
          "local found, value = u:TryFind(1)\n"
          "local missing, none = u:TryFind(7)\n"
          "local a, b = u:Swap(1, 2)\n"
          "local inverted = u:Invert({[3] = 1 << 40})\n"
          "u:Configure({name = 'cfg', level = 3, ids = {9, 8}, unknown = true})\n"
          "local settings = u:Current()\n"
          "local other = Native.Probe.Unit('other')\n"
          "u:Link(other)\n"
          "return #u.path, found, value, missing, none, a, b, u:Echo('a\\0b'), u:Sum({1, 2, 3}),\n"
          "       inverted[1 << 40], settings.name, settings.level, settings.ids[2],\n"
          "       u:Partner() == other, rawequal(u:Partner(), other), u:Add(1), u:Add(1, 2), "
          "u:Add('!'),\n"
          "       u:Move({x = 1, y = 2}).y, u:Scaled(3), u:Scaled(3, 3), u:Maybe(true), "
          "u:Maybe(false),\n"
          "       u:Describe(nil), u:Describe(5), u:Describe('x'),\n"
          "       u:CountSet({n = 4, 1, nil, 'x'}), u:Trio(other).n, u:Trio(other)[2], "
          "u:Trio(other)[3] == other");
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_TRUE(r[1].AsBool());
  // The output parameter comes back as a second result. The key is a native index counting from 0,
  // so TryFind(1) finds the 5 that the script stored at path[2].
  EXPECT_EQ(r[2].AsInteger(), 5);
  EXPECT_FALSE(r[3].AsBool());
  // A failed lookup still returns its second result, here 0 and not nil, so scripts must test the
  // first one.
  EXPECT_EQ(r[4].AsInteger(), 0);
  // Swap(1, 2) changes its two arguments in place natively; a script cannot see that in its own
  // variables, so the new values are returned as 2 and 1.
  EXPECT_EQ(r[5].AsInteger(), 2);
  EXPECT_EQ(r[6].AsInteger(), 1);
  // The length is given because a std::string built from a bare literal would stop at the zero
  // byte; the script's text has to keep all three bytes.
  EXPECT_EQ(r[7].AsString(), std::string("a\0b", 3));
  EXPECT_EQ(r[8].AsInteger(), 6);
  // Invert turned {[3] = 2^40} into {[2^40] = 3}, so the key type on the way back must hold more
  // than 32 bits.
  EXPECT_EQ(r[9].AsInteger(), 3);
  EXPECT_EQ(r[10].AsString(), "cfg");
  EXPECT_EQ(r[11].AsInteger(), 3);
  // The ids were {9, 8}, and the second is 8 as scripts count from 1. The `unknown` field in the
  // same table was ignored without an error.
  EXPECT_EQ(r[12].AsInteger(), 8);
  EXPECT_TRUE(r[13].AsBool());
  EXPECT_TRUE(r[14].AsBool());  // one handle per object
  EXPECT_EQ(r[15].AsInteger(), 2);
  EXPECT_EQ(r[16].AsInteger(), 3);
  EXPECT_EQ(r[17].AsString(), "u!");
  EXPECT_DOUBLE_EQ(r[18].ToNumber(), 2);
  EXPECT_EQ(r[19].AsInteger(), 6);  // the default factor
  EXPECT_EQ(r[20].AsInteger(), 9);
  EXPECT_EQ(r[21].AsInteger(), 7);
  EXPECT_TRUE(r[22].IsNil());
  EXPECT_EQ(r[23].AsString(), "none");
  EXPECT_EQ(r[24].AsString(), "int 5");
  EXPECT_EQ(r[25].AsString(), "text x");
  // The result is 100 times the entries that are set plus the length: 2 * 100 + 4.
  EXPECT_EQ(r[26].AsInteger(), 204);  // two of four set: the nils count through `n`
  // A packed result carries its own `n` of 3, which keeps the nil in the middle from hiding the
  // third entry.
  EXPECT_EQ(r[27].AsInteger(), 3);
  EXPECT_TRUE(r[28].IsNil());
  EXPECT_TRUE(r[29].AsBool());
}

TEST_F(BindingsTest, ScriptsListenToAnEventFieldAndLeaveIt) {
  auto unit = MakeRef<Probe::Unit>("u");
  runtime->SetGlobal("u", LuaValue(Ref<Object>(unit)));
  Run("heard = {}\n"
      "listener = function(v) heard[#heard + 1] = v end\n"
      "u.onShout:Add(listener)\n"
      "u.onShout:Add(function(v) heard[#heard + 1] = v * 10 end)");
  unit->Shout(4);
  // Remove finds the listener by the function itself, so the same value must be kept for it. The
  // second call finds nothing and says so with false instead of raising an error.
  auto removed = Run("return u.onShout:Remove(listener), u.onShout:Remove(listener)");
  EXPECT_TRUE(removed[0].AsBool());
  EXPECT_FALSE(removed[1].AsBool());
  unit->Shout(5);
  auto heard = Run("return table.concat(heard, ' ')");
  // Shout(4) reached both listeners in the order they were added, giving 4 and 40. After the
  // removal Shout(5) reached only the second, giving 50.
  EXPECT_EQ(heard[0].AsString(), "4 40 50");
  EXPECT_THAT(Fails("u.onShout:Add(3)"), HasSubstr("function expected"));
  // The view keeps its owner; a destroyed owner is an error, not a crash.
  Run("kept = u.onShout");
  unit->Destroy();
  EXPECT_THAT(Fails("kept:Add(listener)"), HasSubstr("destroyed"));
}

TEST_F(BindingsTest, ScriptFunctionsBecomeDelegatesOfBoundMethodsAndFields) {
  auto unit = MakeRef<Probe::Unit>("u");
  unit->path = {1, 2, 3};
  runtime->SetGlobal("u", LuaValue(Ref<Object>(unit)));
  auto r =
      Run("heard = nil\n"
          "local function listener(text) heard = text end\n"
          "u:Listen(listener)\n"
          "Native.Probe.Unit.doubler = function(x) return x * 2 end\n"
          "return u:Fold(function(x) return x * 10 end), u:Listener() == listener");
  // Fold adds up what the callback returns for each path entry: 10 + 20 + 30 = 60.
  EXPECT_EQ(r[0].AsInteger(), 60);
  EXPECT_TRUE(r[1].AsBool());  // the same function comes back
  // Callbacks run from inside a coroutine too; yielding across the native call is refused.
  auto inCoroutine =
      Run("local co = coroutine.wrap(function() return u:Fold(function(x) return x end) end)\n"
          "local yields = coroutine.wrap(function()\n"
          "  return pcall(u.Fold, u, function(x) coroutine.yield() end)\n"
          "end)\n"
          "return co(), yields()");
  EXPECT_EQ(inCoroutine[0].AsInteger(), 6);
  // The native frame of Fold lies between the callback and its coroutine, and Lua cannot suspend
  // through it. The yield becomes an error, which pcall turns into false.
  EXPECT_FALSE(inCoroutine[1].AsBool());
  unit->Notify("hello");
  EXPECT_EQ(runtime->Find("heard").AsString(), "hello");
  // The function a script assigned to the static field is called here straight from native code:
  // 21 * 2 = 42.
  EXPECT_EQ(Probe::Unit::doubler(21), 42);

  // A native delegate reaches scripts as a function.
  Probe::Unit::doubler = +[](int32_t x) { return x + 1; };
  EXPECT_EQ(Run("return Native.Probe.Unit.doubler(41)")[0].AsInteger(), 42);

  // A callback that raises reaches the script through the method that called it.
  EXPECT_THAT(Fails("u:Fold(function() error('bad step') end)"), HasSubstr("Probe.Unit.Fold: "));
  EXPECT_THAT(Fails("u:Fold(function() error('bad step') end)"), HasSubstr("bad step"));
  // The callback must return an integer; a text is refused when its result is converted, not
  // silently taken as 0.
  EXPECT_THAT(Fails("u:Fold(function() return 'x' end)"), HasSubstr("bad result"));

  // Once the runtime has closed, the delegates that scripts made are inert.
  Run("Native.Probe.Unit.doubler = function(x) return -x end");
  // The unit and the static `doubler` both outlive the runtime, so delegates made from script
  // functions have to survive being called after it has gone.
  runtime->Close();
  unit->Notify("after");
  EXPECT_FALSE(unit->Listener().IsBound());
  // The script's version would give -3. With the runtime closed, the call returns 0 and does not
  // raise.
  EXPECT_EQ(Probe::Unit::doubler(3), 0);
  // The field is static, so it is cleared here to keep the dead delegate from reaching later tests
  // in the same process.
  Probe::Unit::doubler = nullptr;
}

TEST_F(BindingsTest, TablesForValueTypesFillInOrderOrByName) {
  // One table as script source, with the three fields it should produce.
  struct Case {
    const char* table;
    float x, y, z;
  };
  // What a table leaves out keeps the type's default (the colour's alpha of 1, which its
  // constructor gives, is shown in the scripting guide).
  const Case cases[] = {
      {"{1, 2, 3}", 1, 2, 3}, {"{1, 2}", 1, 2, 0}, {"{y = 5}", 0, 5, 0}, {"{}", 0, 0, 0}};
  for (const Case& c : cases) {
    // Adding the table to a zero point forces its conversion to a point and leaves the converted
    // values unchanged as the sum. Results come back as doubles, and the comparison is made in
    // float, the type of the expected fields.
    const auto r = Run(std::string("local p = Native.Probe.Point(0, 0, 0) + ") + c.table +
                       " return p.x, p.y, p.z");
    EXPECT_FLOAT_EQ(r[0].ToNumber(), c.x) << c.table;
    EXPECT_FLOAT_EQ(r[1].ToNumber(), c.y) << c.table;
    EXPECT_FLOAT_EQ(r[2].ToNumber(), c.z) << c.table;
  }
  const char* point = "local p = Native.Probe.Point(0, 0, 0) + ";
  // A table is read either by position or by field name: too many entries and a mix of both are
  // refused, and a value of the wrong type is reported under the field it would have filled.
  EXPECT_THAT(Fails(std::string(point) + "{1, 2, 3, 4}"), HasSubstr("at most 3 values"));
  EXPECT_THAT(Fails(std::string(point) + "{1, y = 2}"), HasSubstr("not both"));
  EXPECT_THAT(Fails(std::string(point) + "{'one'}"), HasSubstr("field 'x'"));
}

TEST_F(BindingsTest, TypedCallsConvertRecordsAndObjects) {
  auto unit = MakeRef<Probe::Unit>("u");
  Run("function MakeSettings() return {name = 'from script', level = 7, ids = {1, 2}} end\n"
      "function Rename(u, name) u.name = name; return u end\n"
      "function MakePoint() return Native.Probe.Point(1, 2, 3) end");
  // The returned table is matched to the record's fields by name, so their order in the table does
  // not matter.
  auto settings = runtime->Call<Probe::Settings>("MakeSettings");
  EXPECT_EQ(settings.name, "from script");
  EXPECT_EQ(settings.level, 7);
  EXPECT_EQ(settings.ids, (std::vector<int32_t>{1, 2}));
  // The object goes through the script and comes back as the same pointer, not as a copy; the new
  // name is therefore visible through `unit` too.
  Probe::Unit* back = runtime->Call<Probe::Unit*>("Rename", unit.Get(), std::string("renamed"));
  EXPECT_EQ(back, unit.Get());
  EXPECT_EQ(unit->name, "renamed");
  EXPECT_FLOAT_EQ(runtime->Call<Probe::Point>("MakePoint").y, 2);
  // A unit is no soldier.
  EXPECT_THROW(runtime->Call<Probe::Soldier*>("Rename", unit.Get(), std::string("x")), Error);
}

TEST_F(BindingsTest, LiveViewsFollowTheNativeList) {
  auto unit = MakeRef<Probe::Unit>("u");
  runtime->SetGlobal("u", LuaValue(Ref<Object>(unit)));
  // The view is taken while the list still has none of these entries. It refers to the field and
  // not to its contents, so the later native assignment shows through it.
  Run("view = u.path");
  unit->path = {1, 2, 3};
  auto r = Run("local sum = 0; for _, v in ipairs(view) do sum = sum + v end; return #view, sum");
  EXPECT_EQ(r[0].AsInteger(), 3);
  EXPECT_EQ(r[1].AsInteger(), 6);
  // With three entries, 1 to 3 can be overwritten and 4 appends, hence the range 1..4. Writing
  // further out would leave a gap and is refused.
  EXPECT_THAT(Fails("view[9] = 1"), HasSubstr("list index 9 is outside 1..4"));
  EXPECT_THAT(Fails("view[1] = 'x'"), HasSubstr("got string"));
  // Both refused writes leave the native list untouched, as the value is checked before anything
  // is stored.
  EXPECT_EQ(unit->path, (std::vector<int32_t>{1, 2, 3}));
  unit->Destroy();
  // The view itself is still a live script value; its owner is checked at each use, so the error
  // comes from `#view` and not from keeping the view.
  EXPECT_THAT(Fails("return #view"), HasSubstr("owner was destroyed"));
}

TEST_F(BindingsTest, InterfacesCrossAsTheObjectsThatImplementThem) {
  // These are globals without `local`, so that later chunks and `Find` can reach them.
  Run("u = Native.Probe.Unit('u'); w = Native.Probe.Watcher(); dead = Native.Probe.Watcher()\n"
      "u:Watch(w)");
  runtime->Find("dead").AsObject()->Destroy();
  // The watcher's methods come through the interface, which its own class does not declare.
  auto r =
      Run("local a = u:Report(2)\n"
          "local b = u:ReportTo(w, 3)\n"
          "w:Seen(10)\n"
          "return a, b, Native.Probe.IWatcher.Total(w), u:Watching() == w");
  // The watcher keeps a running total: Report(2) makes it 2, ReportTo(w, 3) makes it 5 and
  // Seen(10) makes it 15, which the interface's own Total then reads.
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_EQ(r[1].AsInteger(), 5);
  EXPECT_EQ(r[2].AsInteger(), 15);
  EXPECT_TRUE(r[3].AsBool());
  struct Case {
    const char* code;
    const char* message;
  };
  // Covers a wrong class, a plain value, a destroyed object, nil where an object is required, a
  // bad self and an interface called like a constructor. The messages give the interface's name,
  // not that of the class behind it.
  const Case cases[] = {
      {"u:Watch(u)",
       "Probe.Unit.Watch: argument 1 (watcher): Probe.IWatcher expected, got Probe.Unit"},
      {"u:Watch(7)",
       "Probe.Unit.Watch: argument 1 (watcher): Probe.IWatcher expected, got integer"},
      {"u:Watch(dead)", "argument 1 (watcher): the Probe.Watcher (destroyed) was destroyed"},
      {"u:ReportTo(nil, 1)", "Probe.Unit.ReportTo: argument 1 (other): "},
      {"Native.Probe.IWatcher.Total(dead)",
       "Probe.IWatcher.Total: the Probe.Watcher object was "
       "destroyed"},
      {"Native.Probe.IWatcher.Total(u)", "Probe.IWatcher.Total: self must be a Probe.IWatcher"},
      {"Native.Probe.IWatcher()", "Probe.IWatcher(): the class has no public constructor"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Fails(c.code), HasSubstr(c.message)) << c.code;
  }
  // A watcher that went away is let go of, not called.
  runtime->Find("w").AsObject()->Destroy();
  // The unit's own reference did not keep the destroyed watcher usable: it reads as nil, and a
  // report that needs a watcher raises an error.
  EXPECT_TRUE(Run("return u:Watching()")[0].IsNil());
  EXPECT_THAT(Fails("u:Report(1)"), HasSubstr("no watcher"));
  // Typed calls take and give interfaces the same way.
  auto watcher = MakeRef<Probe::Watcher>();
  auto unit = MakeRef<Probe::Unit>("plain");
  Run("function Back(x) return x end");
  // The conversion to the interface may shift the pointer, so the result is compared with this
  // pointer and not with the watcher's own address.
  Probe::IWatcher* asInterface = watcher.Get();
  EXPECT_EQ(runtime->Call<Probe::IWatcher*>("Back", asInterface), asInterface);
  // The same script function returns a unit here, which does not implement the interface, so the
  // conversion of the result throws.
  EXPECT_THROW(runtime->Call<Probe::IWatcher*>("Back", unit.Get()), Error);
}

TEST_F(BindingsTest, OrderedMapAndQueueFieldsAreLiveViewsInTheirOwnOrder) {
  auto unit = MakeRef<Probe::Unit>("u");
  auto other = MakeRef<Probe::Unit>("other");
  // The keys are set out of numeric order on purpose: a walk that sorted them, or followed a hash
  // table, would not give 30, 10, 20.
  unit->tags.Set(30, "c");
  unit->tags.Set(10, "a");
  unit->tags.Set(20, "b");
  unit->queue = {1, 2};
  runtime->SetGlobal("u", LuaValue(Ref<Object>(unit)));
  runtime->SetGlobal("other", LuaValue(Ref<Object>(other)));
  Run("tags = u.tags; queue = u.queue\n"
      "function Walk(map)\n"
      "  local seen = {}\n"
      "  for k, v in pairs(map) do seen[#seen + 1] = k .. '=' .. v end\n"
      "  return table.concat(seen, ',')\n"
      "end");
  // An absent key reads as nil, and so does `tags.x`, whose key has the wrong type. Writing with
  // such a key raises an error further down.
  auto r = Run("return Walk(tags), #tags, tags[10], tags[99], tags.x");
  EXPECT_EQ(r[0].AsString(), "30=c,10=a,20=b");
  EXPECT_EQ(r[1].AsInteger(), 3);
  EXPECT_EQ(r[2].AsString(), "a");
  EXPECT_TRUE(r[3].IsNil());
  EXPECT_TRUE(r[4].IsNil());
  // Writes by key keep each entry's place; nil takes a key away, also while a walk goes on.
  r =
      Run("tags[40] = 'd'; tags[30] = 'C'; tags[10] = nil\n"
          "local walked = 0\n"
          "for k in pairs(tags) do walked = walked + 1; tags[40] = nil end\n"
          "tags[40] = 'd'\n"
          "queue[3] = 3\n"
          "return Walk(tags), walked, #queue, queue[3]");
  // Overwriting 30 keeps it first, and 10 is gone. When 40 is set again it lands after 20 and not
  // in the place 10 left, so the place freed last is taken first.
  EXPECT_EQ(r[0].AsString(), "30=C,20=b,40=d");
  // The walk visits 30, whose step removes 40, then 20, and ends there: removing an entry not yet
  // reached neither breaks the walk nor shows the entry.
  EXPECT_EQ(r[1].AsInteger(), 2);
  EXPECT_EQ(unit->tags.Keys(), (std::vector<int32_t>{30, 20, 40}));
  // Index 3 is one past the end of a queue of two, so the write appends, as it does for a list.
  EXPECT_EQ(r[2].AsInteger(), 3);
  EXPECT_EQ(unit->queue, (std::deque<int32_t>{1, 2, 3}));
  // A map given as a value keeps its order too: it is a view of its own copy, whose new key takes
  // the slot that 10 left.
  r =
      Run("local copy = u:CopyTags(); copy[1] = 'z'\n"
          "local before = Walk(u.tags)\n"
          "other:ReplaceTags(copy)\n"
          "return Walk(copy), before, #copy");
  EXPECT_EQ(r[0].AsString(), "30=C,1=z,20=b,40=d");
  // This walk ran after the copy had received key 1, and the unit's own map does not show it.
  EXPECT_EQ(r[1].AsString(), "30=C,20=b,40=d");
  EXPECT_EQ(r[2].AsInteger(), 4);
  // Passing the view to a native method hands over the entries in the view's order, with 1 still
  // between 30 and 20.
  EXPECT_EQ(other->tags.Keys(), (std::vector<int32_t>{30, 1, 20, 40}));
  // A whole table has no order: integer keys go in ascending. A view copies in its own order.
  Run("other.tags = u.tags; u.tags = {[9] = 'i', [2] = 'b', [5] = 'e'}; u.queue = {7}");
  // The first assignment read `u.tags` before the second replaced it, so `other` has the old three
  // keys, and they take the place of all that ReplaceTags had put there.
  EXPECT_EQ(other->tags.Keys(), (std::vector<int32_t>{30, 20, 40}));
  // The script wrote 9, 2, 5. Sorting makes the result repeatable, since Lua promises no order
  // when it walks a table.
  EXPECT_EQ(unit->tags.Keys(), (std::vector<int32_t>{2, 5, 9}));
  EXPECT_EQ(unit->queue, (std::deque<int32_t>{7}));
  // Bad keys and values leave the map as it was.
  EXPECT_THAT(Fails("tags.x = 'y'"), HasSubstr("key: "));
  EXPECT_THAT(Fails("tags[1] = {}"), HasSubstr("[integer]: string expected, got table"));
  // Key 1 alone would have been valid. The whole table has to convert before the field is
  // assigned, so one bad value leaves the old keys 2, 5, 9 in place.
  EXPECT_THAT(Fails("u.tags = {[1] = 'a', [2] = false}"),
              HasSubstr("tags: [integer]: string expected, got boolean"));
  EXPECT_EQ(unit->tags.Keys(), (std::vector<int32_t>{2, 5, 9}));
  // Typed conversions: a table of entries, read in the same sorted order.
  Run("function Tags() return {[3] = 'c', [1] = 'a'} end\n"
      "function Back(x) return x end\n"
      "function Count(map) local n = 0 for _ in pairs(map) do n = n + 1 end return n end");
  auto typed = runtime->Call<OrderedMap<int32_t, std::string>>("Tags");
  EXPECT_EQ(typed.Keys(), (std::vector<int32_t>{1, 3}));
  // A native map passed as an argument can be walked with pairs in the script, just like a map
  // field.
  EXPECT_EQ(runtime->Call<int32_t>("Count", unit->tags), 3);
  EXPECT_EQ(runtime->Call<std::deque<int32_t>>("Back", std::deque<int32_t>{4, 5}),
            (std::deque<int32_t>{4, 5}));
  unit->Destroy();
  EXPECT_THAT(Fails("return #tags"), HasSubstr("owner was destroyed"));
  EXPECT_THAT(Fails("for k in pairs(tags) do end"), HasSubstr("owner was destroyed"));
}

TEST_F(BindingsTest, BadCallsNameTheClassMethodAndArgument) {
  Run("u = Native.Probe.Unit('u'); dead = Native.Probe.Unit('dead')");
  // Destroyed from the native side while the script still holds its global, so the handle stays
  // but there is no living object behind it.
  runtime->Find("dead").AsObject()->Destroy();
  struct Case {
    const char* code;
    const char* message;
  };
  // The messages have a fixed shape: class and member, then the argument's position and parameter
  // name, then the nested field or index. For instance `u:Sum({1, 'two'})` fails inside the list
  // and so names `[2]`. `u.Step(3)` passes 3 as self, which is why its message points at the colon
  // call.
  const Case cases[] = {
      {"u:Step('x')", "Probe.Unit.Step: argument 1 (by): "},
      {"u:Step()", "Probe.Unit.Step: takes 1 argument, got 0"},
      {"u:Step(1, 2)", "Probe.Unit.Step: takes 1 argument, got 2"},
      {"u:Step(1.5)", "Probe.Unit.Step: argument 1 (by): "},
      {"u:Step(1 << 40)", "does not fit"},
      {"u.Step(3)", "Probe.Unit.Step: self must be a Probe.Unit, got integer (call with ':')"},
      {"u:Add({})", "Probe.Unit.Add: no overload takes (table)"},
      {"u:Move(nil)", "Probe.Unit.Move: argument 1 (by): "},
      {"u:Link(Native.Probe.Point())", "Probe.Unit.Link: argument 1 (other): "},
      {"u:Configure({level = 'high'})",
       "Probe.Unit.Configure: argument 1 (settings): field 'level'"},
      {"u:Sum({1, 'two'})", "Probe.Unit.Sum: argument 1 (values): [2]: "},
      {"dead:Step(1)", "Probe.Unit.Step: the Probe.Unit object was destroyed"},
      {"return dead.name", "Probe.Unit.name: the object was destroyed"},
      {"dead.Level = 3", "Probe.Unit.Level: the object was destroyed"},
      {"u:Link(dead)",
       "Probe.Unit.Link: argument 1 (other): the Probe.Unit (destroyed) was destroyed"},
      {"u.nothing = 1", "Probe.Unit.nothing: no writable property or field"},
      {"Native.Probe.Unit.kMaxLevel = 1", "Probe.Unit.kMaxLevel: no writable static"},
      {"Native.Probe.Unit(1, 2)", "Probe.Unit(): no overload takes (integer, integer)"},
      {"Native.patch(Native.Probe.Unit, 'Nope', print)", "Probe.Unit has no method 'Nope'"},
      {"Native.patch({}, 'Step', print)",
       "Native.patch: argument 1 must be a class table, got table"},
      {"Native.patch(Native.Probe.Unit, 4, print)",
       "Native.patch: argument 2 must be a method's name, got integer"},
      {"Native.patch(Native.Probe.Unit, 'Step', 3)",
       "Native.patch: argument 3 must be a function, or nil to take the patch away, got integer"},
      {"Native.patch(Native.Probe.Unit, 'Step', {})", "argument 3 must be a function"},
      {"Native.base(Native.Probe.Unit)",
       "Native.base: argument 2 must be a method's name, got no value"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Fails(c.code), HasSubstr(c.message)) << c.code;
  }
  // A destroyed object does not equal nil in Lua, so scripts ask isnull, which is true for both.
  // Turning the destroyed handle into text must not raise, as error messages and logs do it.
  auto r = Run("return Native.isnull(dead), Native.isnull(u), Native.isnull(nil), tostring(dead)");
  EXPECT_TRUE(r[0].AsBool());
  EXPECT_FALSE(r[1].AsBool());
  EXPECT_TRUE(r[2].AsBool());
  EXPECT_EQ(r[3].AsString(), "Probe.Unit (destroyed)");
}

TEST_F(BindingsTest, PatchesInterceptNativeCallersUntilTakenAway) {
  auto unit = MakeRef<Probe::Unit>("u");
  unit->path = {10, 20};
  Run("local Unit = Native.Probe.Unit\n"
      "Native.patch(Unit, 'Step', function(self, by) return by * 100 end)\n"
      "Native.patch(Unit, 'Twice', function(value) return value + 1 end)\n"
      "Native.patch(Unit, 'Add', function(self, a, b)\n"
      "  if b then return -1 end\n"
      "  if type(a) == 'string' then return 'patched ' .. a end\n"
      "  return -2\n"
      "end)\n"
      "Native.patch(Unit, 'TryFind', function(self, key) return true, key * 7 end)\n"
      "Native.patch(Unit, 'Guard', function(self, damage) return 0 end)\n"
      "Native.patch(Unit, 'Title', function(self) return string.rep('ab', 20) end)\n"
      "Native.patch(Unit, 'GetLevel', function(self) return 77 end)");
  int32_t found = 0;
  // The patched versions of Step never touch the level, so it is still 1 when the patches are
  // taken away below.
  EXPECT_EQ(unit->Step(2), 200);
  EXPECT_EQ(Probe::Unit::Twice(20), 21);
  // One patch stands in for all overloads of Add and tells them apart by its arguments: a second
  // argument gives -1, a text gives 'patched x' and a lone integer gives -2.
  EXPECT_EQ(unit->Add(5), -2);
  EXPECT_EQ(unit->Add(5, 6), -1);
  EXPECT_EQ(unit->Add(std::string("x")), "patched x");
  // The patch's second result fills the caller's output parameter: 6 * 7 = 42.
  EXPECT_TRUE(unit->TryFind(6, found));
  EXPECT_EQ(found, 42);
  EXPECT_EQ(unit->Hit(10), 0);      // a protected method, patched for its native caller
  EXPECT_EQ(unit->GetLevel(), 77);  // a property accessor, under its C++ name
  runtime->SetGlobal("patched", LuaValue(Ref<Object>(unit)));
  // Reading the property from a script goes through the same accessor, so it sees the patch as
  // native callers do.
  EXPECT_EQ(Run("return patched.Level")[0].AsInteger(), 77);
  // A returned text outlives the call that made it.
  const char* title = unit->Title();
  // Forces a collection while the raw pointer is held. The Lua string behind the result may be
  // freed here, so the text must be kept alive some other way for the comparison below.
  runtime->Collect();
  std::string expected;
  for (int i = 0; i < 20; ++i)
    expected += "ab";
  EXPECT_EQ(std::string(title), expected);

  // An error in a patch reaches the native caller with the traceback.
  Run("Native.patch(Native.Probe.Unit, 'Step', function() error('no steps today') end)");
  // Step is called directly from C++, so the script's error has to travel through the patched
  // method as a ScriptError for this handler to see it.
  try {
    unit->Step(1);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("no steps today"));
    EXPECT_THAT(error.what(), HasSubstr("stack traceback"));
  }

  // Passing nil as the function takes a patch away; all seven are removed so that the checks below
  // run the native bodies again.
  Run("for _, name in ipairs({'Step', 'Twice', 'Add', 'TryFind', 'Guard', 'Title', 'GetLevel'}) "
      "do\n"
      "  Native.patch(Native.Probe.Unit, name, nil)\n"
      "end");
  // The native body adds to the untouched level: 1 + 2 = 3, which GetLevel confirms at the end.
  EXPECT_EQ(unit->Step(2), 3);
  EXPECT_EQ(Probe::Unit::Twice(20), 40);
  EXPECT_EQ(unit->Add(5, 6), 11);
  EXPECT_TRUE(unit->TryFind(1, found));
  // With the native body back, native index 1 of {10, 20} gives 20.
  EXPECT_EQ(found, 20);
  EXPECT_EQ(unit->Hit(10), 5);
  EXPECT_STREQ(unit->Title(), "unit");
  EXPECT_EQ(unit->GetLevel(), 3);
}

TEST_F(BindingsTest, PatchOfAnOverrideReachesTheBaseVersion) {
  // The patch sits on the override in Soldier, while `base` is taken from Unit, so calling it must
  // not end up in the soldier's version or in the patch again.
  auto soldier = MakeRef<Probe::Soldier>();
  Run("local base = Native.base(Native.Probe.Unit, 'Step')\n"
      "Native.patch(Native.Probe.Soldier, 'Step', function(self, by) return base(self, by) + 1000 "
      "end)");
  // The base version adds `by` to the level (1): the soldier's own version would add 10 times it.
  EXPECT_EQ(soldier->Step(2), 1003);
  // A call through a reference to the base class is dispatched to the soldier and still meets the
  // patch: the level goes from 3 to 4, plus 1000.
  Probe::Unit& asUnit = *soldier;
  EXPECT_EQ(asUnit.Step(1), 1004);
}

TEST_F(BindingsTest, APatchThatWrapsItsOwnMethodReachesTheBodyItReplaced) {
  auto unit = MakeRef<Probe::Unit>("u");
  Run("local Unit = Native.Probe.Unit\n"
      "local step, twice = Native.base(Unit, 'Step'), Native.base(Unit, 'Twice')\n"
      "Native.patch(Unit, 'Step', function(self, by) return step(self, by) * 10 end)\n"
      "Native.patch(Unit, 'Twice', function(value) return twice(value) + 1 end)");
  // The body adds `by` to the level (from 1) and returns it; the static one doubles.
  EXPECT_EQ(unit->Step(2), 30);
  EXPECT_EQ(unit->Step(2), 50) << "the patch is back in its slot after the call";
  EXPECT_EQ(Probe::Unit::Twice(20), 41);
  // Taken away from inside the body's call, the patch stays away.
  runtime->SetGlobal("u", LuaValue(Ref<Object>(unit)));
  Run("local Unit = Native.Probe.Unit\n"
      "local step = Native.base(Unit, 'Step')\n"
      "Native.patch(Unit, 'Step', function(self, by)\n"
      "  Native.patch(Unit, 'Step', nil)\n"
      "  return step(self, by) + 100\n"
      "end)");
  // The level is 5 after the two calls above: the body makes it 7 and the patch, already removed,
  // still finishes and adds 100. The next call runs the body alone and gives 9.
  EXPECT_EQ(unit->Step(2), 107);
  EXPECT_EQ(unit->Step(2), 9);
}

TEST_F(BindingsTest, PatchOfAProtectedOverrideReachesTheBaseVersion) {
  auto soldier = MakeRef<Probe::Soldier>();
  auto other = MakeRef<Probe::Soldier>();
  runtime->SetGlobal("other", LuaValue(Ref<Object>(other)));
  // `base` is a global on purpose, so that a later chunk can try to call it outside a patch.
  Run("base = Native.base(Native.Probe.Unit, 'Guard')\n"
      "Native.patch(Native.Probe.Soldier, 'Guard', function(self, damage)\n"
      "  if damage < 0 then return base(other, 1) end\n"
      "  return base(self, damage) + 100\n"
      "end)");
  // The unit's version halves the hit; the soldier's own would take all of it.
  EXPECT_EQ(soldier->Hit(10), 105);
  // The base version is lent to the patch for its own object only, and only while it runs.
  EXPECT_THROW(soldier->Hit(-1), ScriptError);
  EXPECT_THROW(Run("base(other, 4)"), ScriptError);
  // The refused calls leave the patch working: 30 / 2 + 100 = 115.
  EXPECT_EQ(soldier->Hit(30), 115);
  Run("Native.patch(Native.Probe.Soldier, 'Guard', nil)");
  // Without the patch the soldier's own Guard answers again and lets all 10 through.
  EXPECT_EQ(soldier->Hit(10), 10);
}

TEST_F(BindingsTest, ClosingTheRuntimeEmptiesItsSlots) {
  auto unit = MakeRef<Probe::Unit>("u");
  runtime->SetGlobal("u", LuaValue(Ref<Object>(unit)));
  // Lets a script close its own runtime. The lambda returns an empty list, since a native function
  // has to give back its results even when there are none.
  runtime->SetGlobal("Close", LuaValue(LuaNativeFunction([this](std::span<const LuaValue>) {
                       runtime->Close();
                       return LuaValueList{};
                     })));
  // The patch closes the runtime that runs it, then goes on.
  Run("Native.patch(Native.Probe.Unit, 'Step', function(self, by) Close(); return by * 2 end)\n"
      "result = u:Step(4)");
  // The runtime closed itself in the middle of the call, and the fixture's reference already reads
  // as false; the teardown relies on that.
  EXPECT_FALSE(runtime);
  // The patch is gone and had never changed the level, so the body gives 1 + 4 = 5, where the
  // patch would have returned 8.
  EXPECT_EQ(unit->Step(4), 5);  // the body again
}

// Every bound method of every fixture class, called with wrong arguments and on destroyed
// objects: each call fails with a script error and nothing breaks.
TEST_F(BindingsTest, EveryBoundMethodRefusesBadCallsSafely) {
  // Counts the members visited natively, one per method, property or field. The script's own
  // `calls` counts the single attempts made through Try.
  int calls = 0;
  std::string code =
      "wrong = {'text', 1.5, {}, function() end, true, Native.Probe.Point()}\n"
      "calls = 0\n"
      "dead = Native.Probe.Soldier(); deadPoint = Native.Probe.Point()\n"
      "function Try(f, ...) local ok = pcall(f, ...); calls = calls + 1; return ok end\n";
  // pcall inside Try keeps a refused call from ending the chunk, so one script can go through many
  // bad calls in a row.
  runtime->Execute(code, "setup");
  runtime->Find("dead").AsObject()->Destroy();
  for (const ClassInfo* cls : AllClasses()) {
    std::string_view name = cls->fullName;
    // AllClasses can also list classes outside the fixture; calling those blindly with odd
    // arguments could have side effects, so only names starting with `Probe.` are taken.
    if (name.rfind("Probe.", 0) != 0) continue;
    for (const MethodInfo& ctor : cls->constructors) {
      // Wrong types and one argument too many for each constructor.
      runtime->Execute(fmt::format("local C = Native.{}\n"
                                   "for _, w in ipairs(wrong) do\n"
                                   "  local given = {{}}\n"
                                   "  for j = 1, {} + 1 do given[j] = w end\n"
                                   "  Try(C, table.unpack(given, 1, {} + 1))\n"
                                   "end\n",
                                   name, ctor.scriptArity, ctor.scriptArity),
                       "constructors");
    }
    // A value class has no destroyed state, so a live point stands in for it; object classes get
    // the destroyed soldier. The other of the two serves as a self of the wrong kind.
    std::string self = cls->kind == ClassKind::Value ? "deadPoint" : "dead";
    std::string otherSelf = cls->kind == ClassKind::Value ? "dead" : "deadPoint";
    for (const MethodInfo& method : cls->methods) {
      // Skips names with two leading underscores, the form Lua uses for metamethods.
      if (method.name[0] == '_' && method.name[1] == '_') continue;
      std::string call = fmt::format("Native.{}.{}", name, method.name);
      // Instances: a destroyed object (or a copy), another class, nil and plain values as self.
      std::string selves = method.IsStatic()
                               ? "{false}"
                               : fmt::format("{{{}, {}, 7, 'x', {{}}, nil}}", self, otherSelf);
      // Too many arguments, each argument of a wrong type, and the right count of zeros.
      std::string script = fmt::format(
          "local f, n, selves = {0}, {1}, {2}\n"
          "for s = 1, #selves + 1 do\n"
          "  local function Call(...)\n"
          "    if selves[1] == false then return Try(f, ...) end\n"
          "    return Try(f, selves[s], ...)\n"
          "  end\n"
          "  local args = {{}}\n"
          "  for i = 1, n + 3 do args[i] = 0 end\n"
          "  Call(table.unpack(args, 1, n + 3))\n"
          "  for i = 1, n do for _, w in ipairs(wrong) do\n"
          "    local given = {{}}\n"
          "    for j = 1, n do given[j] = (j == i) and w or 0 end\n"
          "    Call(table.unpack(given, 1, n))\n"
          "  end end\n"
          "  Call(table.unpack(args, 1, n))\n"
          "end\n",
          call, method.scriptArity, selves);
      // `#selves` does not count the trailing nil, so the loop runs one step further to try nil as
      // self. A static method has {false} instead and is called with no self. For a method with
      // two arguments each self gets 1 + 2 * 6 + 1 = 14 calls: too many arguments, six wrong
      // values in each position, and plain zeros.
      runtime->Execute(script, call);
      ++calls;
    }
    // Every property and field: written with wrong values, read and written on a destroyed object.
    std::vector<std::string> members;
    for (const PropertyInfo& property : cls->properties)
      members.emplace_back(property.name);
    for (const FieldInfo& field : cls->fields)
      members.emplace_back(field.name);
    for (const std::string& member : members) {
      // Goes through both the class table and the instance, since a member may be static or belong
      // to the object. The name is passed as a string key, so names that are not valid Lua
      // identifiers work too.
      runtime->Execute(fmt::format("local C, key = Native.{}, '{}'\n"
                                   "Try(function() return C[key] end)\n"
                                   "Try(function() return {}[key] end)\n"
                                   "for _, w in ipairs(wrong) do\n"
                                   "  Try(function() C[key] = w end)\n"
                                   "  Try(function() {}[key] = w end)\n"
                                   "end\n",
                                   name, member, self, self),
                       member);
      ++calls;
    }
  }
  // Lower bounds only: they catch a filter or class list that matches nothing, with which the
  // loops above would pass without trying a single call.
  EXPECT_GT(calls, 10);
  EXPECT_GT(runtime->Find("calls").AsInteger(), 100);
  // Nothing changed behind the failures.
  EXPECT_EQ(Run("return Native.Probe.Unit('x'):Add(2, 3)")[0].AsInteger(), 5);
}

TEST_F(BindingsTest, ErrorsAndTextsUseTheScriptsOwnTerms) {
  Run("u = Native.Probe.Unit('u')");
  struct Case {
    const char* code;
    const char* message;
  };
  // Type names in messages must read as a script author writes them. Numbers are not turned into
  // texts, although Lua would do so itself, so `u.name = 5` is an error.
  const Case cases[] = {
      {"u.name = 5", "string expected, got integer"},
      {"u.state = 'Moving'", "Probe.Unit.EState expected, got string"},
      {"u:Describe({})", "nil or integer or string expected, got table"},
      {"u.onShout = 1", "event cannot come from a script"},
      {"u:Link(Native.Probe.Point())", "Probe.Unit expected, got Probe.Point"},
      // A missing method names the class that lacks it, whichever way it is called.
      {"u:SetTxt('x')", "Probe.Unit has no method 'SetTxt'"},
      {"u.SetTxt(u, 'x')", "Probe.Unit has no method 'SetTxt'"},
      {"Native.Probe.Point(1, 2, 3):Lenght()", "Probe.Point has no method 'Lenght'"},
  };
  for (const Case& c : cases) {
    // The text is kept because each message is checked three times: for the expected part and for
    // two C++ prefixes that must not leak into it.
    std::string message = Fails(c.code);
    EXPECT_THAT(message, HasSubstr(c.message)) << c.code;
    EXPECT_THAT(message, Not(HasSubstr("std::"))) << c.code;
    EXPECT_THAT(message, Not(HasSubstr("velk::"))) << c.code;
  }
  // A missing member still reads as nil, and other nil calls keep their own message.
  EXPECT_TRUE(Run("return u.SetTxt == nil")[0].AsBool());
  // The better message belongs to bound classes alone; calling a missing field of an ordinary
  // table still gives Lua's own text.
  EXPECT_THAT(Fails("local t = {}; t.go()"), HasSubstr("attempt to call a nil value (field 'go')"));

  // Values show what they hold.
  auto r =
      Run("local s = Native.Probe.Settings(); s.name = 'a'; s.level = 4; s.enabled = true\n"
          "return tostring(Native.Probe.Point(1, 2.5, -3)), tostring(s)");
  // Whole numbers print without a decimal part, and fields appear in constructor order.
  EXPECT_EQ(r[0].AsString(), "Probe.Point(1, 2.5, -3)");
  // Only the start and the end of the record are compared, so the text of the fields in between
  // can change without breaking this test.
  EXPECT_THAT(r[1].AsString(), HasSubstr("Probe.Settings(\"a\", 4, "));
  EXPECT_THAT(r[1].AsString(), HasSubstr(", true)"));
}

}  // namespace
}  // namespace velk
