// Named shader values: the storage behind materials, per-renderer property blocks and the
// persistent global properties. Names are interned once into integer ids (`PropertyToID`).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"

namespace velk {

/// The id of a shader property name; equal names give equal ids for the life of the process.
/// Ids run from 1 to `kMaxPropertyId`; `ArgumentError` once that many names are known.
int PropertyToID(std::string_view name);
/// The name behind an id, or the empty string for an id never handed out.
const std::string& PropertyName(int id);

enum class PropertyKind : uint8_t {
  None,
  Float,
  Vector,
  Matrix,
  Texture,
  Buffer,
  FloatArray,
  VectorArray,
  MatrixArray,
};

namespace detail {

/// Floats in one heap block that starts with their count and room: a pointer wide where a vector
/// takes three, for the values that most sheets never hold.
struct FloatBlock {
  uint32_t size = 0;
  uint32_t capacity = 0;

  float* Values() { return reinterpret_cast<float*>(this + 1); }
  const float* Values() const { return reinterpret_cast<const float*>(this + 1); }
  /// `block` when it has room for `count` floats, else a new block (the old one freed, its values
  /// kept when `keep`); the size becomes `count`.
  static FloatBlock* Sized(FloatBlock* block, size_t count, bool keep);
  static void Free(FloatBlock* block) noexcept;
  static std::span<const float> View(const FloatBlock* block) {
    return block ? std::span<const float>(block->Values(), block->size) : std::span<const float>();
  }
};

}  // namespace detail

/// One stored value. Numbers (ints too) are floats; a float read as a vector is (f, 0, 0, 0) and a
/// vector read as a float is its x, so a name written both ways reads back what was written last.
/// A matrix, an array, a texture or a buffer is held behind one pointer, kept in the bytes of the
/// four floats, which only floats and vectors use. The two kind bytes come after the floats, so
/// that a sheet's entry can keep its id in the two bytes that the floats' alignment leaves at the
/// end (see `PropertyEntry`).
struct PropertyValue {
 private:
  /// What the bytes of `value` point to; apart from `kind`, which a reader may test as it likes.
  enum class Holds : uint8_t { Nothing, Floats, Texture, Buffer };

 public:
  /// A float or a vector. For the other kinds these bytes hold what the value points to: read
  /// them only for `Float` and `Vector`.
  std::array<float, 4> value{};
  PropertyKind kind = PropertyKind::None;

 private:
  Holds _holds = Holds::Nothing;

 public:
  PropertyValue() = default;
  PropertyValue(const PropertyValue& other) { CopyFrom(other); }
  PropertyValue(PropertyValue&& other) noexcept;
  PropertyValue& operator=(const PropertyValue& other);
  PropertyValue& operator=(PropertyValue&& other) noexcept;
  ~PropertyValue() { Drop(); }

  /// Floats in the value (1, 4, 16, or the array's length).
  std::span<const float> Floats() const;
  /// A matrix's 16 floats or an array's, else none.
  std::span<const float> Array() const { return detail::FloatBlock::View(Block()); }
  /// The texture or buffer (null for other kinds, or once it is destroyed).
  Texture* GetTexture() const;
  GraphicsBuffer* GetBuffer() const;

 private:
  friend class PropertySheet;
  friend bool operator==(const PropertyValue& a, const PropertyValue& b);

  void* Held() const {
    void* held = nullptr;
    if (_holds != Holds::Nothing) std::memcpy(&held, value.data(), sizeof held);
    return held;
  }
  /// Holds `held` (null with `Nothing`) in the bytes of `value`.
  void SetHeld(Holds holds, void* held) {
    _holds = holds;
    value = {};
    if (holds != Holds::Nothing) std::memcpy(value.data(), &held, sizeof held);
  }
  detail::FloatBlock* Block() const {
    return _holds == Holds::Floats ? static_cast<detail::FloatBlock*>(Held()) : nullptr;
  }
  /// The texture or buffer as held, alive or not (for comparisons).
  const void* HeldObject() const { return _holds >= Holds::Texture ? Held() : nullptr; }
  /// Lets go of what it holds; the floats read zero.
  void Drop() noexcept;
  /// Becomes a value of `kind` whose floats read zero; a block of floats is kept for another
  /// kind that holds floats, so that rewriting a matrix or an array allocates nothing.
  void Become(PropertyKind kind);
  /// Room for `count` floats (their old values kept), for a kind that holds floats.
  float* SizeFloats(size_t count);
  /// Holds `object` (a texture or a buffer, counted), for a value that `Become` made.
  void HoldObject(Holds holds, Object* object);
  /// Becomes a copy of `other`, keeping its own block of floats where the copy holds floats.
  void CopyFrom(const PropertyValue& other);
};

/// A value of a sheet with its id, read as a pair (`first` the id, `second` the value, and
/// `auto& [id, value]`). The id lies in the value's tail padding: an entry takes 20 bytes, not
/// the 24 of a pair, which is why ids stay below `kMaxPropertyId`.
struct PropertyEntry {
  PropertyEntry(int id, PropertyValue&& value)
      : second(std::move(value)), first(static_cast<uint16_t>(id)) {}

  [[no_unique_address]] PropertyValue second;
  uint16_t first;

  template <size_t I>
  decltype(auto) get() const {
    if constexpr (I == 0) {
      return int{first};
    } else {
      return static_cast<const PropertyValue&>(second);
    }
  }
};
static_assert(sizeof(PropertyEntry) == 20, "an entry is five words");

/// The largest id an entry holds; `PropertyToID` hands out no more.
inline constexpr int kMaxPropertyId = 0xFFFF;

/// Values by id, kept in one array sorted by id: a sheet holds a handful of values, and reading
/// all of them (as an instanced draw does for every instance) then walks one block of memory. The
/// array is reached through one pointer with its count and room beside it: a sheet takes 16 bytes
/// in each material, block and renderer that holds one. Writing an id outside 1 to
/// `kMaxPropertyId` (one `PropertyToID` never handed out) is an `ArgumentError`; reading one finds
/// nothing.
class PropertySheet {
 public:
  using Entry = PropertyEntry;

  PropertySheet() = default;
  PropertySheet(const PropertySheet& other);
  PropertySheet(PropertySheet&& other) noexcept;
  PropertySheet& operator=(const PropertySheet& other);
  PropertySheet& operator=(PropertySheet&& other) noexcept;
  ~PropertySheet();

  void SetFloat(int id, float value);
  void SetInt(int id, int value) { SetFloat(id, static_cast<float>(value)); }
  void SetVector(int id, Vector4 value);
  void SetColor(int id, Color value) { SetVector(id, {value.r, value.g, value.b, value.a}); }
  void SetMatrix(int id, const Matrix4x4& value);
  void SetTexture(int id, Texture* texture);
  void SetBuffer(int id, GraphicsBuffer* buffer);
  void SetFloatArray(int id, std::span<const float> values);
  void SetVectorArray(int id, std::span<const Vector4> values);
  void SetMatrixArray(int id, std::span<const Matrix4x4> values);
  void SetValue(int id, const PropertyValue& value) { At(id) = value; }

  /// Unset values read as zero (and a null texture).
  float GetFloat(int id) const;
  int GetInt(int id) const;
  Vector4 GetVector(int id) const;
  Color GetColor(int id) const;
  Matrix4x4 GetMatrix(int id) const;
  Texture* GetTexture(int id) const;
  GraphicsBuffer* GetBuffer(int id) const;
  std::vector<float> GetFloatArray(int id) const;
  std::vector<Vector4> GetVectorArray(int id) const;
  std::vector<Matrix4x4> GetMatrixArray(int id) const;

  bool Has(int id) const { return Find(id) != nullptr; }
  PropertyKind KindOf(int id) const;
  const PropertyValue* Find(int id) const;
  void Remove(int id);
  /// Keeps the room, as rewriting a sheet of the same values is the common case.
  void Clear();
  bool IsEmpty() const { return _count == 0; }
  size_t Count() const { return _count; }
  /// Writes every value of `other` over this one's.
  void Merge(const PropertySheet& other);
  /// A number for the set of ids the sheet holds, equal for sheets that name the same values
  /// whatever they hold, and 0 for an empty sheet (numbers are handed out as sets first appear).
  uint32_t Layout() const;

  /// Every value with its id, in the order of the ids.
  std::span<const Entry> Values() const { return {_entries, _count}; }

  friend bool operator==(const PropertySheet& a, const PropertySheet& b);

 private:
  /// The value of `id`, made (empty) when there is none.
  PropertyValue& At(int id);
  PropertyValue& Slot(int id, PropertyKind kind);
  /// Room for `count` entries, the ones held moved over.
  void Reserve(uint32_t count);

  Entry* _entries = nullptr;
  uint32_t _count = 0;
  uint32_t _capacity = 0;
};

}  // namespace velk

// Read as a pair by structured bindings.
template <>
struct std::tuple_size<velk::PropertyEntry> : std::integral_constant<size_t, 2> {};
template <>
struct std::tuple_element<0, velk::PropertyEntry> {
  using type = int;
};
template <>
struct std::tuple_element<1, velk::PropertyEntry> {
  using type = const velk::PropertyValue&;
};
