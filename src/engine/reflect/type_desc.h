// What a value of a described type is, and how to handle one through its address. Fields,
// parameters, results and container elements are all described this way, so that the script layer,
// serialisation and cloning need one reader and one writer per kind, not one per class. The
// generator makes every descriptor as constant data; nobody writes one by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace velk {

class Object;
struct ClassInfo;
struct EnumInfo;

/// The body of a delegate made at run time from a description (a script function): arguments
/// and result pass by address, as invokers take them; the result is assigned into constructed
/// storage.
class DynamicCallable {
 public:
  virtual ~DynamicCallable() = default;
  virtual void Call(void* const* args, void* result) const = 0;
  virtual bool Alive() const = 0;
  virtual bool Equals(const DynamicCallable& other) const = 0;
};

enum class ValueKind : uint8_t {
  Void,
  Bool,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float,
  Double,
  String,      // std::string
  StringView,  // std::string_view or const char*: parameters only, never stored
  Bytes,       // std::vector<uint8_t>; scripts see a string
  Enum,        // `enumInfo`; stored as its underlying integer
  Struct,      // a described value class (`classInfo`), copied across
  Pointer,     // T* (or T& as a parameter) to a described object class or interface
  Ref,         // Ref<T>
  Weak,        // Weak<T>
  List,        // std::vector, std::deque or std::array of `element` (a std::span<const T>
               // parameter takes a vector)
  Map,         // a map from `key` to `element` (std::map, std::unordered_map, velk::OrderedMap)
  Optional,    // std::optional of `element`: a list of at most one (nil when empty)
  Variant,     // std::variant of `alternatives` (std::monostate is Void: nil)
  Delegate,    // velk::Delegate<R(A...)>: `element` is R (null for void), `alternatives` the A...
  Event,       // velk::MulticastDelegate<void(A...)>: `alternatives` the A...
  Any,         // velk::LuaValue: whatever a script passes, kept as it is; never stored
};

/// True for the integer kinds (not Bool, not Enum).
constexpr bool IsInteger(ValueKind kind) {
  return kind >= ValueKind::Int8 && kind <= ValueKind::UInt64;
}
constexpr bool IsFloat(ValueKind kind) {
  return kind == ValueKind::Float || kind == ValueKind::Double;
}
/// Pointer, Ref and Weak: the value names an object.
constexpr bool IsObjectKind(ValueKind kind) {
  return kind == ValueKind::Pointer || kind == ValueKind::Ref || kind == ValueKind::Weak;
}

/// Operations on a value through its address. Entries that do not apply to a kind are null; the
/// scalar kinds have no operations at all (they are copied as bytes).
struct TypeOps {
  /// Default-constructs a value in raw storage.
  void (*construct)(void* at) = nullptr;
  void (*destroy)(void* at) = nullptr;
  /// Assigns a copy: lists and maps copy deeply, Ref and Weak copy the reference.
  void (*copy)(void* to, const void* from) = nullptr;

  // String and Bytes (and StringView, read only).
  std::string_view (*getString)(const void* at) = nullptr;
  void (*setString)(void* at, std::string_view text) = nullptr;

  // Pointer, Ref and Weak. `setObject` takes an object already checked to be of the described class
  // (or null); `getObject` gives null for an empty or dead reference.
  Object* (*getObject)(const void* at) = nullptr;
  void (*setObject)(void* at, Object* object) = nullptr;

  // List and Map.
  size_t (*size)(const void* at) = nullptr;
  void (*clear)(void* at) = nullptr;
  // List: the address of element i (< size); `resize` default-constructs new elements.
  void* (*element)(void* at, size_t index) = nullptr;
  void (*resize)(void* at, size_t count) = nullptr;
  // Map: calls `visit` with the address of each key and value, in the map's order.
  void (*forEach)(const void* at, void* context,
                  void (*visit)(void* context, const void* key, const void* value)) = nullptr;
  // Map: the address of the value under `key` (the address of a key value), inserted
  // default-constructed when missing.
  void* (*findOrInsert)(void* at, const void* key) = nullptr;
  // Map: the address of the value under `key`, or null; and taking `key` away (false when it was
  // not there).
  void* (*find)(void* at, const void* key) = nullptr;
  bool (*erase)(void* at, const void* key) = nullptr;
  // Map: walks in the order of insertion (a velk::OrderedMap). Scripts see such a field as a live
  // view, which walks in that order too; a plain table would lose it.
  bool insertionOrder = false;

  // Variant: the index of the active alternative, its address, and making alternative `index`
  // active (default-constructed) to get its address.
  size_t (*alternative)(const void* at) = nullptr;
  void* (*alternativeValue)(void* at) = nullptr;
  void* (*setAlternative)(void* at, size_t index) = nullptr;

  // Delegate: makes the delegate at `at` call `body` (empty for null), gives back the body it was
  // made with (null for one made otherwise), calls it (arguments and result as `DynamicCallable`
  // takes them; nothing happens when it is unbound) and tells whether it is bound.
  void (*bindCallable)(void* at, std::shared_ptr<const DynamicCallable> body) = nullptr;
  const DynamicCallable* (*callable)(const void* at) = nullptr;
  void (*callDelegate)(const void* at, void* const* args, void* result) = nullptr;
  bool (*isBound)(const void* at) = nullptr;

  // Event: adds a body to the list (duplicates allowed) and takes away the last one equal to
  // `body`; `callDelegate` calls them all in order and `isBound` tells whether any is listed.
  void (*addCallable)(void* at, std::shared_ptr<const DynamicCallable> body) = nullptr;
  bool (*removeCallable)(void* at, const DynamicCallable& body) = nullptr;
};

struct TypeDesc {
  ValueKind kind = ValueKind::Void;
  uint32_t size = 0;
  uint32_t align = 1;
  /// The C++ spelling, for messages and the script annotations.
  const char* name = "";
  /// Struct: the value class. Pointer, Ref, Weak: the class pointed to. Null (and `ops` null) for
  /// a class that the tables saw only declared and that no table describes: such a value has no
  /// script form, and using one is an error at run time.
  const ClassInfo* classInfo = nullptr;
  const EnumInfo* enumInfo = nullptr;
  /// List: the element. Map: the value.
  const TypeDesc* element = nullptr;
  /// Map: the key.
  const TypeDesc* key = nullptr;
  /// Null for trivially copyable kinds without further operations.
  const TypeOps* ops = nullptr;
  /// Variant: the alternatives in order.
  const TypeDesc* const* alternatives = nullptr;
  uint32_t alternativeCount = 0;
};

/// The result type of a method that returns nothing.
inline constexpr TypeDesc kVoidType{};

/// An enumeration's name/value table, in declaration order.
struct EnumEntry {
  const char* name;
  int64_t value;
};

struct EnumInfo {
  const char* name;      // "ESceneType"
  const char* fullName;  // dotted, as scripts and lookups see it: "Velk.Res.ELoadMode"
  const char* cppName;   // "Velk::Res::ELoadMode"
  ValueKind underlying;  // one of the integer kinds
  const EnumEntry* entries;
  uint32_t count;

  /// The first entry with that value, or null.
  const EnumEntry* FindValue(int64_t value) const;
  /// The entry of that name (exact, case-sensitive), or null.
  const EnumEntry* FindName(std::string_view entryName) const;
};

/// Reads an integer, bool or enumeration at `at` widened to 64 bits. Throws `ArgumentError` for
/// another kind.
int64_t ReadInteger(const TypeDesc& type, const void* at);
/// Writes an integer, bool or enumeration. Throws `OverflowError` when the value does not fit the
/// kind (a bool takes 0 or 1), `ArgumentError` for another kind. An unsigned 64-bit value is
/// taken bit for bit, as `ReadInteger` gives it.
void WriteInteger(const TypeDesc& type, void* at, int64_t value);
/// Reads any number (integers, floats, enumerations, bool) as a double.
double ReadNumber(const TypeDesc& type, const void* at);
/// Writes a float or double; integer kinds take the value when it is integral and fits.
void WriteNumber(const TypeDesc& type, void* at, double value);

/// Copies one value onto another of the same type (a deep copy for lists, maps and structs).
void CopyValue(const TypeDesc& type, void* to, const void* from);

}  // namespace velk
