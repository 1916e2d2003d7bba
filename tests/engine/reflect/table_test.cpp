/*
 * Uses the fixture's classes through their tables alone and compares the outcome with what C++
 * gives directly. Values cross as untyped addresses: an invoker takes the object, an array of
 * argument addresses and a place for the result, and a field is reached by its offset from the
 * object. The address must therefore be that of the class whose table is used, which is why
 * several tests convert a Circle to a Shape first. The helper Call wraps this convention for
 * methods that return a value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/field_walker.h"
#include "fixture.h"

namespace velk {
namespace {

using Velk::Test::Circle;
using Velk::Test::EColor;
using Velk::Test::Point;
using Velk::Test::Shape;

// An unmarked class below a marked one.
class Ellipse : public Circle {};

/// Calls an overload with arguments given as addresses; the result lands in `R`.
template <class R>
R Call(const MethodInfo& method, void* self, std::vector<void*> args) {
  // NOLINTNEXTLINE(bugprone-sizeof-expression): R may be a pointer
  alignas(R) unsigned char storage[sizeof(R)];
  // The storage is raw memory, so the invoker has to construct the result in it. The value is
  // copied out and the original then destroyed by hand; without that, a std::string or Ref result
  // would leak what it owns.
  method.invoke(self, args.data(), storage);
  R* result = reinterpret_cast<R*>(storage);
  R value = *result;
  result->~R();
  return value;
}

TEST(ClassTables, NamesLookupsAndTheClassTree) {
  const ClassInfo& shape = ClassOf<Shape>();
  const ClassInfo& circle = ClassOf<Circle>();
  EXPECT_STREQ(shape.name, "Shape");
  EXPECT_STREQ(shape.fullName, "Velk.Test.Shape");
  EXPECT_STREQ(shape.cppName, "Velk::Test::Shape");
  EXPECT_EQ(shape.kind, ClassKind::Object);
  EXPECT_EQ(ClassOf<Point>().kind, ClassKind::Value);
  EXPECT_EQ(FindClass("Velk.Test.Circle"), &circle);
  EXPECT_EQ(FindClass(typeid(Circle)), &circle);
  EXPECT_EQ(FindClass("Velk.Test.Nothing"), nullptr);

  EXPECT_EQ(circle.base, &shape);
  EXPECT_EQ(shape.base, &kObjectClass);
  EXPECT_TRUE(circle.IsA(shape));
  EXPECT_TRUE(circle.IsA(kObjectClass));
  EXPECT_FALSE(shape.IsA(circle));
  EXPECT_FALSE(ClassOf<Point>().IsA(shape));

  Ref<Circle> exact = MakeRef<Circle>(2.0f);
  Ref<Ellipse> unmarked = MakeRef<Ellipse>();
  EXPECT_EQ(ClassOf(exact.Get()), &circle);
  // The lookup goes by what the object really is, and a class without a table gets that of its
  // nearest marked base: an Ellipse is described as a Circle.
  EXPECT_EQ(ClassOf(unmarked.Get()), &circle);
  EXPECT_EQ(ClassOf(static_cast<Object*>(nullptr)), nullptr);
  ObjectView view = ViewOf(exact.Get());
  EXPECT_EQ(view.self, static_cast<void*>(exact.Get()));
}

// The flags tell the ways in apart: the public _name is open to scripts but not serialised, the
// private fields marked VELK_FIELD are both, and the static is marked as such. The constants
// kMaxSides and kLabel do not appear among the fields.
TEST(ClassTables, FieldsInDeclarationOrderWithTheirKinds) {
  const ClassInfo& shape = ClassOf<Shape>();
  struct Expected {
    const char* name;
    ValueKind kind;
    uint8_t flags;
  };
  const Expected expected[] = {
      {"sCreated", ValueKind::Int32, kFieldScript | kFieldStatic},
      {"_name", ValueKind::String, kFieldScript},
      {"_color", ValueKind::Enum, kFieldSerialized | kFieldScript},
      {"_id", ValueKind::Int64, kFieldSerialized | kFieldScript},
      {"_outline", ValueKind::List, kFieldSerialized | kFieldScript},
      {"_tags", ValueKind::Map, kFieldSerialized | kFieldScript},
      {"_parent", ValueKind::Weak, kFieldSerialized | kFieldScript},
  };
  // The sizes must agree before the loop, which uses one index for both arrays.
  ASSERT_EQ(shape.fields.size(), std::size(expected));
  for (size_t i = 0; i < shape.fields.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(shape.fields[i].name, expected[i].name);
    EXPECT_EQ(shape.fields[i].type->kind, expected[i].kind);
    EXPECT_EQ(shape.fields[i].flags, expected[i].flags);
  }
  // A private field that is not marked stays out.
  EXPECT_EQ(shape.FindField("_scratch"), nullptr);
  // The nested descriptions point at the very tables that ClassOf returns, so they can be compared
  // by address.
  EXPECT_EQ(shape.FindField("_outline")->type->element->classInfo, &ClassOf<Point>());
  EXPECT_EQ(shape.FindField("_tags")->type->key->kind, ValueKind::String);
  EXPECT_EQ(shape.FindField("_parent")->type->classInfo, &shape);
  // Value structs serialise their public fields.
  EXPECT_EQ(ClassOf<Point>().FindField("y")->flags, kFieldSerialized | kFieldScript);
}

// One object is changed during a walk over its fields, then copied field by field into another,
// and the results are read back both through the tables and through the class's own accessor.
TEST(ClassTables, FieldWalkReadsAndWritesThroughOffsets) {
  Ref<Circle> circle = MakeRef<Circle>(4.0f);
  const ClassInfo& info = ClassOf<Circle>();
  std::vector<std::string> names;
  ForEachField(info, ViewOf(circle.Get()).self, FieldSet::Serialized,
               [&](const FieldInfo& field, void* at) {
                 names.push_back(field.name);
                 // `at` is the address of the field inside this object, so writing there changes
                 // the object itself; 200 becomes EColor::Blue, which GetColor confirms below.
                 if (field.type->kind == ValueKind::Int64) WriteInteger(*field.type, at, 99);
                 if (field.type->kind == ValueKind::Enum) WriteInteger(*field.type, at, 200);
                 if (std::string(field.name) == "_outline") {
                   // The list starts empty, so it must be resized to 2 before the entry at index 1
                   // has an address.
                   field.type->ops->resize(at, 2);
                   auto* second = static_cast<Point*>(field.type->ops->element(at, 1));
                   second->x = 5;
                 }
               });
  // Base class fields come first; the radius is read through its offset.
  EXPECT_EQ(names, (std::vector<std::string>{"_color", "_id", "_outline", "_tags", "_parent",
                                             "_radius", "_inner"}));
  const FieldInfo* radius = info.FindField("_radius");
  // _radius is declared by Circle, so its offset counts from the Circle address. Fields of Shape
  // are read further down from a pointer converted to Shape.
  EXPECT_EQ(ReadNumber(*radius->type, radius->At(circle.Get())), 4.0);
  EXPECT_EQ(circle->GetColor(), EColor::Blue);

  Ref<Circle> copy = MakeRef<Circle>(1.0f);
  // The destination comes first: the copy was made with radius 1 and must end with 4, and its
  // outline must have the two points of the source.
  CopyFields(info, copy.Get(), circle.Get());
  const FieldInfo* outline = ClassOf<Shape>().FindField("_outline");
  const void* copied = outline->At(static_cast<Shape*>(copy.Get()));
  ASSERT_EQ(outline->type->ops->size(copied), 2u);
  EXPECT_EQ(ReadNumber(*radius->type, radius->At(copy.Get())), 4.0);

  // Values that do not fit their field are refused, not cut.
  const FieldInfo* color = ClassOf<Shape>().FindField("_color");
  // The enumeration is stored in a uint8_t, whose largest value is 255. Cutting 256 to eight bits
  // would give 0, a wrong value with no sign of the loss.
  EXPECT_THROW(WriteInteger(*color->type, color->At(static_cast<Shape*>(copy.Get())), 256),
               OverflowError);
  // Integers keep every bit through a read and a write, also unsigned ones past 2^63.
  constexpr TypeDesc kUInt64{.kind = ValueKind::UInt64, .size = 8, .align = 8, .name = "uint64_t"};
  // This is 2^64 - 2, and the same 64 bits read as a signed number mean -2. The round trip must
  // give the first value back whatever form it takes in between.
  uint64_t big = ~uint64_t{0} - 1;
  uint64_t back = 0;
  WriteInteger(kUInt64, &back, ReadInteger(kUInt64, &big));
  EXPECT_EQ(back, big);
  const FieldInfo* id = ClassOf<Shape>().FindField("_id");
  // The field holds whole numbers, and 1.5 would lose its fraction.
  EXPECT_THROW(WriteNumber(*id->type, id->At(static_cast<Shape*>(copy.Get())), 1.5), OverflowError);
}

// Covers the call convention case by case: which overload an index means, what a null argument
// stands for, how results come back through parameters, and what is passed as the object for
// statics and constructors.
TEST(ClassTables, OverloadsDefaultsAndOutParameters) {
  const ClassInfo& shape = ClassOf<Shape>();
  auto scale = shape.FindMethods("Scale");
  ASSERT_EQ(scale.size(), 2u);
  EXPECT_EQ(scale[0].params[0].type->kind, ValueKind::Int32);
  EXPECT_EQ(scale[1].params[0].type->kind, ValueKind::Double);

  Ref<Circle> circle = MakeRef<Circle>(1.0f);
  // The invokers take a void pointer and cannot adjust it, so the object is first turned into the
  // address of its Shape part.
  void* self = ClassOf<Shape>().FromObject(circle.Get());
  int32_t three = 3;
  double half = 0.5;
  // The overloads have different bodies, which shows that the right one ran: the integer one turns
  // 3 into 6, the floating one 0.5 into 1.25.
  EXPECT_EQ(Call<int>(scale[0], self, {&three}), 6);
  EXPECT_EQ(Call<double>(scale[1], self, {&half}), 1.25);

  // A defaulted parameter left out (null) takes its C++ default.
  auto describe = shape.FindMethods("Describe");
  ASSERT_EQ(describe.size(), 2u);
  EXPECT_EQ(describe[0].scriptArity, 2);
  EXPECT_EQ(describe[0].minArity, 1);
  std::string prefix = "a:";
  // The null in second place makes precision 2, which is the number after the slash.
  EXPECT_EQ(Call<std::string>(describe[0], self, {&prefix, nullptr}), "a:shape/2");
  float huge = 1e30f;
  // A static method has no object, so null is passed for it. The default limit is infinity, which
  // leaves 1e30 as it is.
  EXPECT_EQ(Call<float>(shape.FindMethods("Clamp")[0], nullptr, {&huge, nullptr}), 1e30f);

  // Out parameters are not passed by scripts and are written by the call; by-reference ones are.
  const MethodInfo& center = shape.FindMethods("TryGetCenter")[0];
  EXPECT_EQ(center.params[0].mode, ParamMode::Out);
  EXPECT_EQ(center.scriptArity, 0);
  Point point;
  EXPECT_TRUE(Call<bool>(center, self, {&point}));
  EXPECT_EQ(point.x, 1.5f);
  const MethodInfo& grow = shape.FindMethods("Grow")[0];
  EXPECT_EQ(grow.params[0].mode, ParamMode::Ref);
  EXPECT_EQ(grow.scriptArity, 2);
  int32_t size = 4, step = 3;
  // The call writes 4 + 3 = 7 through the address of `size`. There is no result, so its place is
  // null, and the temporary vector lives until the call has returned.
  grow.invoke(self, std::vector<void*>{&size, &step}.data(), nullptr);
  EXPECT_EQ(size, 7);

  // Virtual methods dispatch; the exact invoker reaches the base's own version.
  const MethodInfo& area = shape.FindMethods("Area")[0];
  EXPECT_EQ(Call<float>(area, self, {}), 3.0f);
  float base;
  // The object is a Circle, whose own Area gave 3 just above; invokeExact skips the virtual
  // dispatch and runs the body in Shape, which gives 0.
  area.invokeExact(self, nullptr, &base);
  EXPECT_EQ(base, 0.0f);

  // Statics, constructors, operators, and members kept native.
  std::vector<Ref<Shape>> shapes{MakeRef<Shape>(), circle};
  EXPECT_EQ(Call<Shape*>(shape.FindMethods("Largest")[0], nullptr, {&shapes}), circle.Get());
  std::string circleName = "Velk.Test.Circle";
  // The plain Shape stands first in the list, so getting the circle shows that the name was used
  // to choose.
  EXPECT_EQ(Call<Shape*>(shape.FindMethods("FirstOf")[0], nullptr, {&circleName, &shapes}),
            circle.Get());
  // A span of bytes is kept as a byte array that scripts fill from a string.
  const MethodInfo& sumBytes = shape.FindMethods("SumBytes")[0];
  ASSERT_EQ(sumBytes.params[0].type->kind, ValueKind::Bytes);
  std::vector<std::byte> bytes;
  // The parameter is a span in C++, but the caller supplies a std::vector of bytes that owns the
  // data and must live through the call. The byte 0xff has to survive the way in and out
  // unchanged.
  sumBytes.params[0].type->ops->setString(&bytes, "\x01\x02\xff");
  EXPECT_EQ(sumBytes.params[0].type->ops->getString(&bytes), "\x01\x02\xff");
  int32_t end = 2;
  // An end of 2 adds the first two bytes, 1 + 2 = 3, and leaves out the 0xff.
  EXPECT_EQ(Call<int32_t>(sumBytes, nullptr, {&bytes, &end}), 3);
  float radius = 2.0f;
  const MethodInfo& make = ClassOf<Circle>().constructors[0];
  // A constructor is called like a static method and hands back an owning Ref, so the object lives
  // on after Call destroys its own copy.
  Ref<Circle> made = Call<Ref<Circle>>(make, nullptr, {&radius});
  EXPECT_EQ(made->Radius(), 2.0f);
  EXPECT_EQ(make.minArity, 0);
  Point a(1, 2), b(3, 4);
  // The addition operator is listed as "__add", with the left operand as the object and the right
  // one as its argument: y is 2 + 4 = 6.
  Point sum = Call<Point>(ClassOf<Point>().FindMethods("__add")[0], &a, {&b});
  EXPECT_EQ(sum.y, 6.0f);
  EXPECT_TRUE(shape.FindMethods("NativeHandle").empty());
  // Inherited methods are found along the chain.
  EXPECT_EQ(ClassOf<Circle>().FindMethodsInChain("Scale").size(), 2u);
}

// GetColor and SetColor together become the property Color and are no longer listed as methods, so
// a script has one way to the value.
TEST(ClassTables, PropertiesConstantsAndEnumerations) {
  const ClassInfo& shape = ClassOf<Shape>();
  const PropertyInfo* color = shape.FindProperty("Color");
  ASSERT_NE(color, nullptr);
  ASSERT_TRUE(color->get && color->set);
  EXPECT_TRUE(shape.FindMethods("GetColor").empty());
  Ref<Shape> object = MakeRef<Shape>();
  EColor red = EColor::Red;
  void* setArgs[] = {&red};
  // A new Shape is Green, so reading Red afterwards proves that the setter ran. Setter and getter
  // follow the invoker's convention, with null for the part they do not need.
  color->set(object.Get(), setArgs, nullptr);
  EColor read;
  color->get(object.Get(), nullptr, &read);
  EXPECT_EQ(read, EColor::Red);

  const ConstantInfo* sides = shape.FindConstant("kMaxSides");
  ASSERT_NE(sides, nullptr);
  EXPECT_EQ(ReadInteger(*sides->type, sides->address), 12);
  const ConstantInfo* label = shape.FindConstant("kLabel");
  EXPECT_EQ(label->type->ops->getString(label->address), "shape");

  const EnumInfo* colors = FindEnum("Velk.Test.EColor");
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->underlying, ValueKind::UInt8);
  // 200 is above the signed 8-bit range and must come back positive, while Round in the signed
  // EKind below must stay -1.
  EXPECT_EQ(colors->FindName("Blue")->value, 200);
  EXPECT_STREQ(colors->FindValue(2)->name, "Green");
  const EnumInfo* kinds = shape.FindEnum("EKind");
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(FindEnum("Velk.Test.Shape.EKind"), kinds);
  EXPECT_EQ(kinds->FindName("Round")->value, -1);
}

// Stands in for a script function: records what it is called with.
class Recorder : public DynamicCallable {
 public:
  explicit Recorder(std::vector<float>* calls) : _calls(calls) {}
  // The event has a single float parameter, so the first address is that of a float.
  void Call(void* const* args, void*) const override {
    _calls->push_back(*static_cast<float*>(args[0]));
  }
  bool Alive() const override { return true; }
  // Equality is identity: two recorders that write to the same vector still differ, which lets one
  // be removed while the other stays.
  bool Equals(const DynamicCallable& other) const override { return this == &other; }

 private:
  // The vector is not owned and must outlive any call made through the event.
  std::vector<float>* _calls;
};

// Two functions are added, so the native call with 1 and the table's call with 2 are recorded
// twice each, which makes four entries. After one function is removed, the call with 3 adds a
// single entry, the fifth.
TEST(ClassTables, EventsTakeAndDropFunctions) {
  const FieldInfo* resized = ClassOf<Circle>().FindField("resized");
  ASSERT_NE(resized, nullptr);
  ASSERT_EQ(resized->type->kind, ValueKind::Event);
  // For an event, the alternatives hold the parameter types of its functions.
  ASSERT_EQ(resized->type->alternativeCount, 1u);
  EXPECT_EQ(resized->type->alternatives[0]->kind, ValueKind::Float);
  Ref<Circle> circle = MakeRef<Circle>();
  void* event = resized->At(circle.Get());
  const TypeOps& ops = *resized->type->ops;
  std::vector<float> calls;
  auto first = std::make_shared<Recorder>(&calls);
  auto second = std::make_shared<Recorder>(&calls);
  ops.addCallable(event, first);
  ops.addCallable(event, second);
  EXPECT_TRUE(ops.isBound(event));
  // Native callers and the table's call reach every listed function.
  circle->resized(1.0f);
  float size = 2.0f;
  void* args[] = {&size};
  ops.callDelegate(event, args, nullptr);
  EXPECT_EQ(calls, (std::vector<float>{1.0f, 1.0f, 2.0f, 2.0f}));
  EXPECT_TRUE(ops.removeCallable(event, *first));
  // A second removal finds nothing and reports it with false.
  EXPECT_FALSE(ops.removeCallable(event, *first));
  circle->resized(3.0f);
  EXPECT_EQ(calls.back(), 3.0f);
  EXPECT_EQ(calls.size(), 5u);
}

// Lazy has no mark and so no table: Palette's base is Object directly, and the public members it
// gets from the template are listed as its own.
TEST(ClassTables, MembersOfATemplateBaseBelongToTheMarkedClass) {
  using Velk::Test::Palette;
  const ClassInfo& palette = ClassOf<Palette>();
  EXPECT_EQ(palette.base, &kObjectClass);
  const PropertyInfo* instance = palette.FindProperty("Instance");
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->isStatic);
  EXPECT_EQ(instance->type->classInfo, &palette);
  Palette* got = nullptr;
  // The property is static, so no object is passed; the getter writes the pointer to the one
  // shared instance into `got`.
  instance->get(nullptr, nullptr, &got);
  EXPECT_EQ(got, Palette::Instance());
  // The class's own member hides the template's.
  ASSERT_EQ(palette.FindMethods("Generation").size(), 1u);
  // Both versions of Generation exist in C++, but a single one is listed: Palette's, which returns
  // 2 where the template's returns 1. Depth, which Palette does not redefine, still comes from the
  // template.
  EXPECT_EQ(Call<int>(palette.FindMethods("Generation")[0], got, {}), 2);
  EXPECT_EQ(Call<int>(palette.FindMethods("Depth")[0], got, {}), 1);
}

}  // namespace
}  // namespace velk
