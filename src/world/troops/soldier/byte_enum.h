// An enumeration's value kept in one byte, for the state that thousands of figures carry.
#pragma once

#include <cstdint>
#include <type_traits>

/// A value of the enumeration `E` in one byte. Every value from 0 to 254 is kept as it is, which
/// covers every enumerator of the enumerations kept so; any other value, which only a script or a
/// bad record can give, is kept as 255.
template <class E>
class ByteEnum {
  static_assert(std::is_enum_v<E>);

 public:
  constexpr ByteEnum(E value = E{}) : _value(Pack(value)) {}
  constexpr operator E() const { return static_cast<E>(_value); }

 private:
  static constexpr uint8_t kOther = 255;
  static constexpr uint8_t Pack(E value) {
    const auto raw = static_cast<std::underlying_type_t<E>>(value);
    return raw >= 0 && raw < kOther ? static_cast<uint8_t>(raw) : kOther;
  }
  uint8_t _value;
};
