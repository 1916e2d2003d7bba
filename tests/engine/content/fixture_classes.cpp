/*
 * Builds by hand the reflection tables for the fixture classes and registers them while the
 * program's static objects are initialised. A TypeDesc describes how a value is stored, a
 * ClassInfo describes a class, and fields tie the two together by pointing at the descriptor of
 * each member. The tables refer to one another by address, sometimes in cycles, so several are
 * declared before they are defined. The compiler does not check that a kind, name or descriptor
 * fits its member, so any change to the fixture classes must be repeated here.
 */
#include "fixture_classes.h"

#include "engine/reflect/class_info.h"
#include "engine/reflect/type_ops.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk::test {
namespace {

using namespace velk::reflect;

// Size and alignment come from T, but the kind is passed separately and must be the one that fits
// T: Scalar<float> with ValueKind::Double would compile and describe the wrong layout.
template <class T>
constexpr TypeDesc Scalar(ValueKind kind, const char* name) {
  return {.kind = kind, .size = sizeof(T), .align = alignof(T), .name = name};
}

// The values skip 1 on purpose of the table: Angry is entry 1 but has value 2, so code that uses a
// value as an index, or an index as a value, gives a wrong result.
constexpr EnumEntry kMoodEntries[] = {{"Calm", 0}, {"Angry", 2}};
// The kind is that of the underlying integer, and the 2 is the number of entries, which must grow
// with the array above.
constexpr EnumInfo kMoodInfo{"Mood",           "Test.Mood",  "velk::test::Mood",
                             ValueKind::Int32, kMoodEntries, 2};

constexpr TypeDesc kBool = Scalar<bool>(ValueKind::Bool, "bool");
constexpr TypeDesc kInt32 = Scalar<int32_t>(ValueKind::Int32, "int32_t");
constexpr TypeDesc kUInt64 = Scalar<uint64_t>(ValueKind::UInt64, "uint64_t");
constexpr TypeDesc kFloat = Scalar<float>(ValueKind::Float, "float");
constexpr TypeDesc kDouble = Scalar<double>(ValueKind::Double, "double");
// In this positional form the fifth slot is the class info, the seventh the element type, the
// eighth the key type and the ninth the operations. A string needs only the last, so the nulls
// between them hold the places.
constexpr TypeDesc kString{ValueKind::String,
                           sizeof(std::string),
                           alignof(std::string),
                           "std::string",
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           &kStringOps};
constexpr TypeDesc kBytes{ValueKind::Bytes, sizeof(Bytes), alignof(Bytes), "Bytes",   nullptr,
                          nullptr,          nullptr,       nullptr,        &kBytesOps};
// The size and alignment are written as numbers and must agree with the Int32 that kMoodInfo names
// as the underlying kind.
constexpr TypeDesc kMood{
    .kind = ValueKind::Enum, .size = 4, .align = 4, .name = "Mood", .enumInfo = &kMoodInfo};

// A Waypoint holds a list of Waypoints, so its fields need the list descriptor, which needs the
// element descriptor, which needs the class info, which needs the fields. Declaring two of them
// early breaks the circle, since only their addresses are taken.
extern const ClassInfo kWaypointInfo;
extern const TypeDesc kWaypointList;
constexpr TypeOps kWaypointOps = kValueOps<Waypoint>;
const TypeDesc kWaypoint{ValueKind::Struct, sizeof(Waypoint), alignof(Waypoint),
                         "Waypoint",        &kWaypointInfo,   nullptr,
                         nullptr,           nullptr,          &kWaypointOps};
// The element slot says what the list holds, while the operations are made for the whole vector
// type. Both must name the same element.
const TypeDesc kWaypointList{ValueKind::List,
                             sizeof(std::vector<Waypoint>),
                             alignof(std::vector<Waypoint>),
                             "std::vector<Waypoint>",
                             nullptr,
                             nullptr,
                             &kWaypoint,
                             nullptr,
                             &kListOps<std::vector<Waypoint>>};
// Offsets come from offsetof, so moving a member in the struct needs no change here. The quoted
// names do not follow a rename and must be edited by hand.
const FieldInfo kWaypointFields[] = {
    {"x", &kFloat, offsetof(Waypoint, x), kFieldSerialized},
    {"y", &kFloat, offsetof(Waypoint, y), kFieldSerialized},
    {"wait", &kInt32, offsetof(Waypoint, wait), kFieldSerialized},
    {"branches", &kWaypointList, offsetof(Waypoint, branches), kFieldSerialized},
};
// The ancestor list includes the class itself, so a class without a base has one entry and not
// none.
const ClassInfo* const kWaypointAncestors[] = {&kWaypointInfo};
// A value class links back to its own descriptor through valueType. It has no constructors and
// none of the object conversion hooks that the object classes below fill in.
const ClassInfo kWaypointInfo{.name = "Waypoint",
                              .fullName = "Test.Waypoint",
                              .cppName = "velk::test::Waypoint",
                              .kind = ClassKind::Value,
                              .type = &typeid(Waypoint),
                              .size = sizeof(Waypoint),
                              .align = alignof(Waypoint),
                              .base = nullptr,
                              .ancestors = kWaypointAncestors,
                              .valueType = &kWaypoint,
                              .fields = kWaypointFields};

using LimitMap = std::map<std::string, int32_t>;
using NameMap = std::map<int32_t, std::string>;
// For a map, the element slot holds the mapped type and the key slot the key type, the reverse of
// the order in std::map: LimitMap maps strings to integers, so kInt32 comes before kString.
const TypeDesc kLimits{ValueKind::Map, sizeof(LimitMap), alignof(LimitMap),
                       "LimitMap",     nullptr,          nullptr,
                       &kInt32,        &kString,         &kMapOps<LimitMap>};
// The mirror image of kLimits, with integer keys and string values, so mixing up the two slots
// would show in one map or the other.
const TypeDesc kNames{ValueKind::Map, sizeof(NameMap), alignof(NameMap), "NameMap",        nullptr,
                      nullptr,        &kString,        &kInt32,          &kMapOps<NameMap>};
// A stand-in for the content classes' own table: only what a reference check asks of it.
const ClassInfo kTextAssetInfo{.name = "TextAsset",
                               .fullName = "TextAsset",
                               .kind = ClassKind::Object,
                               .isInstance = &IsInstance<TextAsset>};
// The class slot names the class the reference may point to; its isInstance hook can tell whether
// an object fits. That class info is not in kClasses and is reached here only through this
// pointer.
const TypeDesc kIcon{ValueKind::Ref,
                     sizeof(Ref<TextAsset>),
                     alignof(Ref<TextAsset>),
                     "Ref<TextAsset>",
                     &kTextAssetInfo,
                     nullptr,
                     nullptr,
                     nullptr,
                     &kRefOps<TextAsset>};

// Both are needed early: the reference descriptors come first and point at them, and Step refers
// to itself through _next.
extern const ClassInfo kStepInfo;
extern const ClassInfo kJumpStepInfo;
const TypeDesc kStepRef{ValueKind::Ref, sizeof(Ref<Step>), alignof(Ref<Step>),
                        "Ref<Step>",    &kStepInfo,        nullptr,
                        nullptr,        nullptr,           &kRefOps<Step>};
const TypeDesc kJumpStepRef{ValueKind::Ref,
                            sizeof(Ref<JumpStep>),
                            alignof(Ref<JumpStep>),
                            "Ref<JumpStep>",
                            &kJumpStepInfo,
                            nullptr,
                            nullptr,
                            nullptr,
                            &kRefOps<JumpStep>};
// The element is a reference to Step, so the list can also hold JumpStep objects. The descriptor
// records only the base class, and the real class of an element has to come from the object
// itself.
const TypeDesc kStepList{ValueKind::List,
                         sizeof(std::vector<Ref<Step>>),
                         alignof(std::vector<Ref<Step>>),
                         "std::vector<Ref<Step>>",
                         nullptr,
                         nullptr,
                         &kStepRef,
                         nullptr,
                         &kListOps<std::vector<Ref<Step>>>};
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
// _next points to another Step, so steps can form chains, and nothing in the table rules out two
// references to the same step.
const FieldInfo kStepFields[] = {
    {"_weight", &kInt32, offsetof(Step, _weight), kFieldSerialized},
    {"_next", &kStepRef, offsetof(Step, _next), kFieldSerialized},
};
// Only the field JumpStep adds. _weight and _next stay in kStepFields and are reached through the
// base link; their offsets count from the start of Step, not of JumpStep.
const FieldInfo kJumpStepFields[] = {
    {"_height", &kFloat, offsetof(JumpStep, _height), kFieldSerialized},
};
#pragma clang diagnostic pop
// A constructor is described as a static method: it ignores the object and argument pointers and
// passes Return a function that makes the new object, along with the result pointer. The result
// descriptor must name the same Ref type as Return, because the caller sees only an untyped
// pointer.
const MethodInfo kStepConstructors[] = {
    {.name = "Step",
     .result = &kStepRef,
     .invoke = [](void*, void* const*,
                  void* result) { Return<Ref<Step>>(result, [] { return MakeRef<Step>(); }); },
     .flags = kMethodConstructor | kMethodStatic}};
// Gives a Ref<JumpStep>, not a Ref<Step>, so the result descriptor is kJumpStepRef. That is the
// only use of that descriptor.
const MethodInfo kJumpStepConstructors[] = {{.name = "JumpStep",
                                             .result = &kJumpStepRef,
                                             .invoke =
                                                 [](void*, void* const*, void* result) {
                                                   Return<Ref<JumpStep>>(
                                                       result, [] { return MakeRef<JumpStep>(); });
                                                 },
                                             .flags = kMethodConstructor | kMethodStatic}};
const ClassInfo* const kStepAncestors[] = {&kStepInfo};
// Ordered from the root down, with the class itself last. The position of each class is its depth:
// Step at 0 and JumpStep at 1, which matches the depth set in kJumpStepInfo.
const ClassInfo* const kJumpStepAncestors[] = {&kStepInfo, &kJumpStepInfo};
const ClassInfo kStepInfo{.name = "Step",
                          .fullName = "Test.Step",
                          .cppName = "velk::test::Step",
                          .kind = ClassKind::Object,
                          .type = &typeid(Step),
                          .size = sizeof(Step),
                          .align = alignof(Step),
                          .base = nullptr,
                          .ancestors = kStepAncestors,
                          .fromObject = &FromObject<Step>,
                          .toObject = &ToObject<Step>,
                          .isInstance = &IsInstance<Step>,
                          .constructors = kStepConstructors,
                          .fields = kStepFields};
// A derived class needs four things that agree: base, toBase for converting the pointer, the
// ancestor list and the depth. Changing the base class means changing all of them, and the field
// list as well.
const ClassInfo kJumpStepInfo{.name = "JumpStep",
                              .fullName = "Test.JumpStep",
                              .cppName = "velk::test::JumpStep",
                              .kind = ClassKind::Object,
                              .type = &typeid(JumpStep),
                              .size = sizeof(JumpStep),
                              .align = alignof(JumpStep),
                              .base = &kStepInfo,
                              .toBase = &ToBase<JumpStep, Step>,
                              .ancestors = kJumpStepAncestors,
                              .depth = 1,
                              .fromObject = &FromObject<JumpStep>,
                              .toObject = &ToObject<JumpStep>,
                              .isInstance = &IsInstance<JumpStep>,
                              .constructors = kJumpStepConstructors,
                              .fields = kJumpStepFields};

using HomeOptional = std::optional<Waypoint>;
// The element slot holds the wrapped type, as it does for a list, while size and alignment are
// those of the whole optional rather than of Waypoint.
const TypeDesc kHome{.kind = ValueKind::Optional,
                     .size = sizeof(HomeOptional),
                     .align = alignof(HomeOptional),
                     .name = "std::optional<Waypoint>",
                     .element = &kWaypoint,
                     .ops = &kOptionalOps<HomeOptional>};
using TagVariant = std::variant<std::monostate, float, std::string>;
// The order must follow TagVariant, because position is all that links the two: index 0 is
// monostate, described as void, 1 is float and 2 is the string.
const TypeDesc* const kTagAlternatives[] = {&kVoidType, &kFloat, &kString};
// The count is written by hand and must match both the array above and the variant's number of
// types.
const TypeDesc kTag{.kind = ValueKind::Variant,
                    .size = sizeof(TagVariant),
                    .align = alignof(TagVariant),
                    .name = "TagVariant",
                    .ops = &kVariantOps<TagVariant>,
                    .alternatives = kTagAlternatives,
                    .alternativeCount = 3};

// Takes the name text and the offset from the same member, so those two cannot drift apart; the
// descriptor must still be chosen to fit. The class is fixed to Settings, which is why the macro
// is undefined after the table and defined again for Mover. _transient is spelled out because it
// carries kFieldScript in place of kFieldSerialized.
#define FIELD(name, type) \
  { #name, &(type), offsetof(Settings, name), kFieldSerialized }
// offsetof on a class with a vtable is conditionally supported; clang gives the right offsets.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
const FieldInfo kSettingsFields[] = {
    FIELD(_count, kInt32),    FIELD(_speed, kFloat),
    FIELD(_loop, kBool),      FIELD(_title, kString),
    FIELD(_mood, kMood),      FIELD(_path, kWaypointList),
    FIELD(_limits, kLimits),  FIELD(_names, kNames),
    FIELD(_big, kUInt64),     FIELD(_ratio, kDouble),
    FIELD(_blob, kBytes),     FIELD(_icon, kIcon),
    FIELD(_steps, kStepList), FIELD(_home, kHome),
    FIELD(_tag, kTag),        {"_transient", &kInt32, offsetof(Settings, _transient), kFieldScript},
};
#pragma clang diagnostic pop
#undef FIELD

// Used only as the result type of the constructor below; no field holds a Ref<Settings>. Its class
// slot is null, unlike those of kIcon and kStepRef.
const TypeDesc kSettingsRef{ValueKind::Ref,
                            sizeof(Ref<Settings>),
                            alignof(Ref<Settings>),
                            "Ref<Settings>",
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            &kRefOps<Settings>};
const MethodInfo kSettingsConstructors[] = {{.name = "Settings",
                                             .result = &kSettingsRef,
                                             .invoke =
                                                 [](void*, void* const*, void* result) {
                                                   Return<Ref<Settings>>(
                                                       result, [] { return MakeRef<Settings>(); });
                                                 },
                                             .flags = kMethodConstructor | kMethodStatic}};

// The ancestor list takes this address before the definition, which in turn points back at the
// list.
extern const ClassInfo kSettingsInfo;
const ClassInfo* const kSettingsAncestors[] = {&kSettingsInfo};
// Its fields cover scalars, an enum, text, bytes, lists, maps, a reference, an optional and a
// variant, so this one class reaches nearly every kind of descriptor above.
const ClassInfo kSettingsInfo{.name = "Settings",
                              .fullName = "Test.Settings",
                              .cppName = "velk::test::Settings",
                              .kind = ClassKind::Object,
                              .type = &typeid(Settings),
                              .size = sizeof(Settings),
                              .align = alignof(Settings),
                              .base = nullptr,
                              .ancestors = kSettingsAncestors,
                              .fromObject = &FromObject<Settings>,
                              .toObject = &ToObject<Settings>,
                              .isInstance = &IsInstance<Settings>,
                              .constructors = kSettingsConstructors,
                              .fields = kSettingsFields};

// Stand-ins for the scene classes' own tables: only what a reference check asks of them.
const ClassInfo kTransformInfo{.name = "Transform",
                               .fullName = "Transform",
                               .kind = ClassKind::Object,
                               .isInstance = &IsInstance<Transform>};
const ClassInfo kSceneObjectInfo{.name = "SceneObject",
                                 .fullName = "SceneObject",
                                 .kind = ClassKind::Object,
                                 .isInstance = &IsInstance<SceneObject>};
// Mover has a weak reference to another Mover, so the descriptor of _buddy needs this address
// before the class info is defined.
extern const ClassInfo kMoverInfo;

// The operations come from T and the class slot from info, and nothing checks that they agree, so
// each call must pass the info of the class it names as T.
template <class T>
constexpr TypeDesc WeakOf(const ClassInfo* info, const char* name) {
  return {ValueKind::Weak, sizeof(Weak<T>), alignof(Weak<T>), name,        info,
          nullptr,         nullptr,         nullptr,          &kWeakOps<T>};
}
const TypeDesc kTargetType = WeakOf<Transform>(&kTransformInfo, "Weak<Transform>");
// Points at the class's own info, which lets a Mover refer to another Mover or to itself. Being
// weak, such a link does not keep its target alive.
const TypeDesc kBuddyType = WeakOf<Mover>(&kMoverInfo, "Weak<Mover>");
const TypeDesc kNodeType = WeakOf<SceneObject>(&kSceneObjectInfo, "Weak<SceneObject>");

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
// The same macro as before, now with offsets taken from Mover.
#define FIELD(name, type) \
  { #name, &(type), offsetof(Mover, name), kFieldSerialized }
// Weak references to a component, to another Mover and to a scene object stand beside a strong
// reference in _icon. The mood, path and icon descriptors are shared with Settings, so a change to
// one of those affects both classes.
const FieldInfo kMoverFields[] = {
    FIELD(_speed, kFloat),     FIELD(_mood, kMood),     FIELD(_target, kTargetType),
    FIELD(_buddy, kBuddyType), FIELD(_node, kNodeType), FIELD(_path, kWaypointList),
    FIELD(_icon, kIcon),
};
#undef FIELD
#pragma clang diagnostic pop

const TypeDesc kMoverRef{ValueKind::Ref,
                         sizeof(Ref<Mover>),
                         alignof(Ref<Mover>),
                         "Ref<Mover>",
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         &kRefOps<Mover>};
// Follows the same pattern as the other constructors: no object, no arguments, and a new
// Ref<Mover> as the result.
const MethodInfo kMoverConstructors[] = {
    {.name = "Mover",
     .result = &kMoverRef,
     .invoke = [](void*, void* const*,
                  void* result) { Return<Ref<Mover>>(result, [] { return MakeRef<Mover>(); }); },
     .flags = kMethodConstructor | kMethodStatic}};
const ClassInfo* const kMoverAncestors[] = {&kMoverInfo};
// The described hierarchy starts at Mover: base is null and the ancestor list holds only the class
// itself, so no inherited fields are listed.
const ClassInfo kMoverInfo{.name = "Mover",
                           .fullName = "Test.Mover",
                           .cppName = "velk::test::Mover",
                           .kind = ClassKind::Object,
                           .type = &typeid(Mover),
                           .size = sizeof(Mover),
                           .align = alignof(Mover),
                           .base = nullptr,
                           .ancestors = kMoverAncestors,
                           .fromObject = &FromObject<Mover>,
                           .toObject = &ToObject<Mover>,
                           .isInstance = &IsInstance<Mover>,
                           .constructors = kMoverConstructors,
                           .fields = kMoverFields};

// Only what is listed here goes into the registered table. A new fixture class needs an entry as
// well as its own ClassInfo; the infos for TextAsset, Transform and SceneObject are left out and
// serve only the reference descriptors.
const ClassInfo* const kClasses[] = {&kSettingsInfo, &kWaypointInfo, &kMoverInfo, &kStepInfo,
                                     &kJumpStepInfo};
const EnumInfo* const kEnums[] = {&kMoodInfo};
// Must stay above gRegistered: within one source file, variables initialised at run time are set
// up in order of definition, and the registration uses this table.
ClassTable gTable{kClasses, kEnums};
// The comma expression turns the call into an initialiser, so registration needs no call from a
// test. The value is never read, hence maybe_unused.
[[maybe_unused]] const bool gRegistered = (RegisterClassTable(gTable), true);

}  // namespace
}  // namespace velk::test
