/*
 * Puts patches into the slots of Shape's methods by hand and checks when a native call reaches the
 * runner in place of the C++ body. The fixture registers the test's thread and a recording runner,
 * and the tests then fill a slot, call the method on an object and look at what the runner saw and
 * answered. Slots belong to the class table and not to an object.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "fixture.h"

namespace velk {
namespace {

using Velk::Test::Circle;
using Velk::Test::Point;
using Velk::Test::Shape;

// Stands in for the script layer: records the call and answers with fixed values.
class RecordingRunner : public PatchRunner {
 public:
  // Arguments and result are untyped addresses, to be cast by the kinds in the method's table. A
  // string result is assigned, so `result` must already point at a live string; for a void method
  // it is left alone.
  void Run(const PatchSlot& slot, void* self, void* const* args, void* result) override {
    ++calls;
    lastSelf = self;
    const MethodInfo& method = *slot.method;
    lastMethod = method.name;
    if (method.params.size() > 0 && method.params[0].type->kind == ValueKind::Int32) {
      lastInt = *static_cast<int32_t*>(args[0]);
    }
    if (std::string(method.name) == "TryGetCenter") {
      *static_cast<Point*>(args[0]) = Point(7, 8);
    }
    // The argument was recorded above, before this overwrites it: Grow(size = 1) leaves 1 in
    // lastInt and 100 in the caller's variable.
    if (std::string(method.name) == "Grow") *static_cast<int32_t*>(args[0]) = 100;
    if (method.result->kind == ValueKind::Int32) *static_cast<int32_t*>(result) = -1;
    if (method.result->kind == ValueKind::Bool) *static_cast<bool*>(result) = false;
    if (method.result->kind == ValueKind::String) *static_cast<std::string*>(result) = "patched";
  }
  int calls = 0;
  void* lastSelf = nullptr;
  std::string lastMethod;
  int32_t lastInt = 0;
};

class PatchSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPatchThread();
    SetPatchRunner(&runner);
  }
  // The runner is a member of the fixture, so it must be unregistered before the fixture is
  // destroyed.
  void TearDown() override { SetPatchRunner(nullptr); }

  // The overload index follows the order in the table. The slot is dereferenced unchecked, so the
  // method must have one.
  static PatchSlot& SlotOf(const char* method, size_t overload = 0) {
    return *ClassOf<Shape>().FindMethods(method)[overload].slot;
  }

  RecordingRunner runner;
  int patch = 0;  // any address will do as the script layer's handle
};

TEST_F(PatchSlots, EmptySlotRunsTheBody) {
  Ref<Shape> shape = MakeRef<Shape>();
  EXPECT_EQ(shape->Scale(4), 8);
  EXPECT_EQ(shape->Describe(), "shape");
  EXPECT_EQ(runner.calls, 0);
}

TEST_F(PatchSlots, AFilledSlotReplacesTheMethodForNativeCallers) {
  Ref<Shape> shape = MakeRef<Shape>();
  SlotOf("Scale", 0).patch = &patch;
  EXPECT_EQ(shape->Scale(4), -1);
  EXPECT_EQ(runner.lastInt, 4);
  EXPECT_EQ(runner.lastSelf, static_cast<void*>(shape.Get()));
  // Only that overload is patched.
  EXPECT_EQ(shape->Scale(2.0), 5.0);
  EXPECT_EQ(runner.calls, 1);

  // Out and by-reference parameters are written by the patch.
  SlotOf("TryGetCenter").patch = &patch;
  Point center;
  EXPECT_FALSE(shape->TryGetCenter(center));
  EXPECT_EQ(center.y, 8.0f);
  SlotOf("Grow").patch = &patch;
  int size = 1;
  shape->Grow(size, 1);
  EXPECT_EQ(size, 100);

  // Virtual calls reach the patch of the version that runs; a non-public method has a slot too.
  const MethodInfo& onScaled = ClassOf<Shape>().patchOnly[0];
  EXPECT_STREQ(onScaled.name, "OnScaled");
  onScaled.slot->patch = &patch;
  // Scale has to run its own body again, since that body is what calls OnScaled; a patched Scale
  // would skip it.
  SlotOf("Scale", 0).patch = nullptr;
  EXPECT_EQ(shape->Scale(3), 6);
  EXPECT_EQ(runner.lastMethod, "OnScaled");

  ClearPatchSlots();
  EXPECT_EQ(shape->Scale(4), 8);
  EXPECT_EQ(shape->Describe(), "shape");
}

TEST_F(PatchSlots, FireOnThePatchThreadOnly) {
  Ref<Shape> shape = MakeRef<Shape>();
  SlotOf("Describe", 1).patch = &patch;
  EXPECT_EQ(shape->Describe(), "patched");
  std::string elsewhere;
  // Joining before the comparison makes the write to `elsewhere` complete and visible here.
  std::thread([&] { elsewhere = shape->Describe(); }).join();
  EXPECT_EQ(elsewhere, "shape");
}

TEST_F(PatchSlots, InlineMethodsAndConstructorsHaveNone) {
  const ClassInfo& circle = ClassOf<Circle>();
  EXPECT_EQ(circle.FindMethods("Radius")[0].slot, nullptr);
  EXPECT_EQ(circle.constructors[0].slot, nullptr);
  EXPECT_NE(circle.FindMethods("Area")[0].slot, nullptr);
}

}  // namespace
}  // namespace velk
