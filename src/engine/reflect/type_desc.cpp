/*
 * Moves values between typed storage and the int64_t or double that generic code works with, and
 * copies described values and whole objects. The integer pair resolves an enumeration to its
 * underlying kind and switches on that; the number pair handles float and double itself and leaves
 * integer writes to `WriteInteger`, so that the narrower kinds' range checks stay there. Copying
 * uses a type's own `copy` operation when it has one and raw bytes otherwise. No state is kept,
 * and the description passed must match what lies at the address.
 */
#include "engine/reflect/type_desc.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/base/error.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/field_walker.h"

namespace velk {
namespace {

// Goes through memcpy, so `at` need not be aligned for T; T must be trivially copyable.
template <class T>
T Load(const void* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <class T>
void Store(void* at, T value) {
  std::memcpy(at, &value, sizeof(T));
}

// An enumeration without `enumInfo` stays Enum, which neither the switches nor `IsInteger` accept,
// so its use ends in an ArgumentError.
ValueKind IntegerKind(const TypeDesc& type) {
  if (type.kind == ValueKind::Enum && type.enumInfo) return type.enumInfo->underlying;
  return type.kind;
}

[[noreturn]] void ThrowNotNumber(const TypeDesc& type) {
  throw ArgumentError(std::string("not a number type: ") + type.name);
}

// For kinds of up to 32 bits, whose limits all fit int64_t: 300 for a uint8_t is above 255 and
// throws before anything is stored.
template <class T>
void StoreChecked(const TypeDesc& type, void* at, int64_t value) {
  if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      value > static_cast<int64_t>(std::numeric_limits<T>::max())) {
    throw OverflowError(fmt::format("{} does not fit {}", value, type.name));
  }
  Store<T>(at, static_cast<T>(value));
}

}  // namespace

int64_t ReadInteger(const TypeDesc& type, const void* at) {
  switch (IntegerKind(type)) {
    case ValueKind::Bool:
      return Load<bool>(at) ? 1 : 0;
    case ValueKind::Int8:
      return Load<int8_t>(at);
    case ValueKind::UInt8:
      return Load<uint8_t>(at);
    case ValueKind::Int16:
      return Load<int16_t>(at);
    case ValueKind::UInt16:
      return Load<uint16_t>(at);
    case ValueKind::Int32:
      return Load<int32_t>(at);
    case ValueKind::UInt32:
      return Load<uint32_t>(at);
    case ValueKind::Int64:
      return Load<int64_t>(at);
    // Kept bit for bit: scripts have 64-bit signed integers only.
    case ValueKind::UInt64:
      return static_cast<int64_t>(Load<uint64_t>(at));
    default:
      break;
  }
  throw ArgumentError(std::string("not an integer type: ") + type.name);
}

void WriteInteger(const TypeDesc& type, void* at, int64_t value) {
  switch (IntegerKind(type)) {
    case ValueKind::Bool:
      if (value != 0 && value != 1) {
        throw OverflowError(fmt::format("{} is not a bool", value));
      }
      Store<bool>(at, value == 1);
      return;
    case ValueKind::Int8:
      return StoreChecked<int8_t>(type, at, value);
    case ValueKind::UInt8:
      return StoreChecked<uint8_t>(type, at, value);
    case ValueKind::Int16:
      return StoreChecked<int16_t>(type, at, value);
    case ValueKind::UInt16:
      return StoreChecked<uint16_t>(type, at, value);
    case ValueKind::Int32:
      return StoreChecked<int32_t>(type, at, value);
    case ValueKind::UInt32:
      return StoreChecked<uint32_t>(type, at, value);
    case ValueKind::Int64:
      return Store<int64_t>(at, value);
    case ValueKind::UInt64:
      return Store<uint64_t>(at, static_cast<uint64_t>(value));
    default:
      break;
  }
  throw ArgumentError(std::string("not an integer type: ") + type.name);
}

double ReadNumber(const TypeDesc& type, const void* at) {
  if (type.kind == ValueKind::Float) return Load<float>(at);
  if (type.kind == ValueKind::Double) return Load<double>(at);
  // Converted straight from unsigned: by way of `ReadInteger`, 2^63 would come out as -2^63.
  if (type.kind == ValueKind::UInt64) return static_cast<double>(Load<uint64_t>(at));
  ValueKind kind = IntegerKind(type);
  if (!IsInteger(kind) && kind != ValueKind::Bool) ThrowNotNumber(type);
  return static_cast<double>(ReadInteger(type, at));
}

void WriteNumber(const TypeDesc& type, void* at, double value) {
  if (type.kind == ValueKind::Float) {
    // A finite value beyond the float's range has no float; converting it would be undefined.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
      throw OverflowError(fmt::format("{} does not fit {}", value, type.name));
    }
    return Store<float>(at, static_cast<float>(value));
  }
  if (type.kind == ValueKind::Double) return Store<double>(at, value);
  ValueKind kind = IntegerKind(type);
  if (!IsInteger(kind) && kind != ValueKind::Bool) ThrowNotNumber(type);
  // 2^63 is the first double past int64's range.
  constexpr double kLimit = 9223372036854775808.0;
  // Refuses NaN, infinities, fractions such as 2.5 and whatever the cast to int64_t could not
  // hold; -2^63 itself passes. A narrower kind's range is checked later: 300.0 gets through here,
  // and `WriteInteger` refuses it for a uint8_t.
  if (!std::isfinite(value) || std::trunc(value) != value || value < -kLimit || value >= kLimit) {
    throw OverflowError(fmt::format("{} does not fit {}", value, type.name));
  }
  WriteInteger(type, at, static_cast<int64_t>(value));
}

void CopyValue(const TypeDesc& type, void* to, const void* from) {
  // memcpy must not be given overlapping memory.
  if (to == from) return;
  if (type.ops && type.ops->copy) {
    type.ops->copy(to, from);
    return;
  }
  std::memcpy(to, from, type.size);
}

// Recurses to the root class first, so base fields are copied before derived ones. Static fields
// are skipped, and those without the serialized flag keep what `to` had.
void CopyFields(const ClassInfo& type, void* to, const void* from) {
  if (type.base) {
    CopyFields(*type.base, detail::BaseSelf(type, to),
               detail::BaseSelf(type, const_cast<void*>(from)));
  }
  for (const FieldInfo& field : type.fields) {
    if (field.IsStatic() || !(field.flags & kFieldSerialized)) continue;
    CopyValue(*field.type, field.At(to), field.At(from));
  }
}

}  // namespace velk
