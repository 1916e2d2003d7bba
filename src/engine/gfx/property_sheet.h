// Named shader values: the storage behind materials, per-renderer property blocks and the
// persistent global properties. Names are interned once into integer ids (`PropertyToID`).
#pragma once

#include <array>
#include <cstdint>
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

/// One stored value. Numbers (ints too) are floats; a float read as a vector is (f, 0, 0, 0) and a
/// vector read as a float is its x, so a name written both ways reads back what was written last.
struct PropertyValue {
  PropertyKind kind = PropertyKind::None;
  std::array<float, 16> value{};
  std::vector<float> array;
  Ref<Texture> texture;
  Ref<GraphicsBuffer> buffer;

  /// Floats in the value (1, 4, 16, or the array's length).
  std::span<const float> Floats() const;
};

/// Values by id, kept in one array sorted by id: a sheet holds a handful of values, and reading
/// all of them (as an instanced draw does for every instance) then walks one block of memory.
class PropertySheet {
 public:
  using Entry = std::pair<int, PropertyValue>;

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
  void Clear() { _values.clear(); }
  bool IsEmpty() const { return _values.empty(); }
  size_t Count() const { return _values.size(); }
  /// Writes every value of `other` over this one's.
  void Merge(const PropertySheet& other);
  /// A number for the set of ids the sheet holds, equal for sheets that name the same values
  /// whatever they hold, and 0 for an empty sheet (numbers are handed out as sets first appear).
  uint32_t Layout() const;

  /// Every value with its id, in the order of the ids.
  const std::vector<Entry>& Values() const { return _values; }

  friend bool operator==(const PropertySheet& a, const PropertySheet& b);

 private:
  /// The value of `id`, made (empty) when there is none.
  PropertyValue& At(int id);
  PropertyValue& Slot(int id, PropertyKind kind);
  std::vector<Entry> _values;
};

}  // namespace velk
