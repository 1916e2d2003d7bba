#include "engine/gfx/property_sheet.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/texture.h"

namespace velk {
namespace {

struct NameTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;
};

NameTable& Names() {
  static NameTable table;
  return table;
}

}  // namespace

int PropertyToID(std::string_view name) {
  auto& table = Names();
  std::lock_guard lock(table.mutex);
  auto it = table.ids.find(std::string(name));
  if (it != table.ids.end()) return it->second;
  int id = static_cast<int>(table.names.size()) + 1;
  table.names.emplace_back(name);
  table.ids.emplace(std::string(name), id);
  return id;
}

const std::string& PropertyName(int id) {
  static const std::string kEmpty;
  auto& table = Names();
  std::lock_guard lock(table.mutex);
  if (id < 1 || static_cast<size_t>(id) > table.names.size()) return kEmpty;
  return table.names[static_cast<size_t>(id) - 1];
}

std::span<const float> PropertyValue::Floats() const {
  switch (kind) {
    case PropertyKind::Float:
      return {value.data(), 1};
    case PropertyKind::Vector:
      return {value.data(), 4};
    case PropertyKind::Matrix:
    case PropertyKind::FloatArray:
    case PropertyKind::VectorArray:
    case PropertyKind::MatrixArray:
      return array;
    default:
      return {};
  }
}

namespace {

template <class Entries>
auto LowerBound(Entries& values, int id) {
  return std::lower_bound(values.begin(), values.end(), id,
                          [](const auto& entry, int key) { return entry.first < key; });
}

}  // namespace

PropertyValue& PropertySheet::At(int id) {
  _records.Drop();
  auto it = LowerBound(_values, id);
  if (it == _values.end() || it->first != id) it = _values.emplace(it, id, PropertyValue{});
  return it->second;
}

void PropertySheet::Remove(int id) {
  _records.Drop();
  auto it = LowerBound(_values, id);
  if (it != _values.end() && it->first == id) _values.erase(it);
}

PropertyValue& PropertySheet::Slot(int id, PropertyKind kind) {
  auto& slot = At(id);
  slot.kind = kind;
  slot.value = {};
  if (kind != PropertyKind::Texture) slot.texture.Reset();
  if (kind != PropertyKind::Buffer) slot.buffer.Reset();
  if (kind != PropertyKind::Matrix && kind < PropertyKind::FloatArray) slot.array.clear();
  return slot;
}

void PropertySheet::SetFloat(int id, float value) {
  Slot(id, PropertyKind::Float).value[0] = value;
}

void PropertySheet::SetVector(int id, Vector4 value) {
  auto& slot = Slot(id, PropertyKind::Vector);
  slot.value[0] = value.x;
  slot.value[1] = value.y;
  slot.value[2] = value.z;
  slot.value[3] = value.w;
}

void PropertySheet::SetMatrix(int id, const Matrix4x4& value) {
  auto& array = Slot(id, PropertyKind::Matrix).array;
  array.resize(16);
  std::memcpy(array.data(), value.Data(), sizeof(float) * 16);
}

void PropertySheet::SetTexture(int id, Texture* texture) {
  Slot(id, PropertyKind::Texture).texture = Ref<Texture>(texture);
}

void PropertySheet::SetBuffer(int id, GraphicsBuffer* buffer) {
  Slot(id, PropertyKind::Buffer).buffer = Ref<GraphicsBuffer>(buffer);
}

void PropertySheet::SetFloatArray(int id, std::span<const float> values) {
  Slot(id, PropertyKind::FloatArray).array.assign(values.begin(), values.end());
}

void PropertySheet::SetVectorArray(int id, std::span<const Vector4> values) {
  auto& array = Slot(id, PropertyKind::VectorArray).array;
  array.resize(values.size() * 4);
  for (size_t i = 0; i < values.size(); ++i) {
    array[i * 4] = values[i].x;
    array[i * 4 + 1] = values[i].y;
    array[i * 4 + 2] = values[i].z;
    array[i * 4 + 3] = values[i].w;
  }
}

void PropertySheet::SetMatrixArray(int id, std::span<const Matrix4x4> values) {
  auto& array = Slot(id, PropertyKind::MatrixArray).array;
  array.resize(values.size() * 16);
  for (size_t i = 0; i < values.size(); ++i) {
    std::memcpy(&array[i * 16], values[i].Data(), sizeof(float) * 16);
  }
}

const PropertyValue* PropertySheet::Find(int id) const {
  auto it = LowerBound(_values, id);
  return it == _values.end() || it->first != id ? nullptr : &it->second;
}

PropertyKind PropertySheet::KindOf(int id) const {
  const auto* value = Find(id);
  return value ? value->kind : PropertyKind::None;
}

float PropertySheet::GetFloat(int id) const {
  const auto* value = Find(id);
  if (!value) return 0.0f;
  auto floats = value->Floats();
  return floats.empty() ? 0.0f : floats[0];
}

int PropertySheet::GetInt(int id) const { return static_cast<int>(GetFloat(id)); }

Vector4 PropertySheet::GetVector(int id) const {
  const auto* value = Find(id);
  if (!value) return {};
  auto f = value->Floats();
  float c[4] = {};
  for (size_t i = 0; i < 4 && i < f.size(); ++i)
    c[i] = f[i];
  return {c[0], c[1], c[2], c[3]};
}

Color PropertySheet::GetColor(int id) const {
  Vector4 v = GetVector(id);
  return {v.x, v.y, v.z, v.w};
}

Matrix4x4 PropertySheet::GetMatrix(int id) const {
  Matrix4x4 m;
  const auto* value = Find(id);
  if (!value || value->kind != PropertyKind::Matrix || value->array.size() < 16) return m;
  std::memcpy(m.Data(), value->array.data(), sizeof(float) * 16);
  return m;
}

Texture* PropertySheet::GetTexture(int id) const {
  const auto* value = Find(id);
  return value ? value->texture.Get() : nullptr;
}

GraphicsBuffer* PropertySheet::GetBuffer(int id) const {
  const auto* value = Find(id);
  return value ? value->buffer.Get() : nullptr;
}

std::vector<float> PropertySheet::GetFloatArray(int id) const {
  const auto* value = Find(id);
  if (!value || value->kind != PropertyKind::FloatArray) return {};
  return value->array;
}

std::vector<Vector4> PropertySheet::GetVectorArray(int id) const {
  const auto* value = Find(id);
  std::vector<Vector4> out;
  if (!value || value->kind != PropertyKind::VectorArray) return out;
  for (size_t i = 0; i + 3 < value->array.size(); i += 4) {
    const float* f = &value->array[i];
    out.emplace_back(f[0], f[1], f[2], f[3]);
  }
  return out;
}

std::vector<Matrix4x4> PropertySheet::GetMatrixArray(int id) const {
  const auto* value = Find(id);
  std::vector<Matrix4x4> out;
  if (!value || value->kind != PropertyKind::MatrixArray) return out;
  for (size_t i = 0; i + 15 < value->array.size(); i += 16) {
    Matrix4x4 m;
    std::memcpy(m.Data(), &value->array[i], sizeof(float) * 16);
    out.push_back(m);
  }
  return out;
}

uint32_t PropertySheet::Layout() const {
  if (_values.empty()) return 0;
  static std::mutex mutex;
  static std::map<std::vector<int>, uint32_t> layouts;
  static std::vector<int> ids;
  std::lock_guard lock(mutex);
  ids.clear();
  for (const auto& entry : _values)
    ids.push_back(entry.first);
  auto found = layouts.find(ids);
  if (found != layouts.end()) return found->second;
  const auto layout = static_cast<uint32_t>(layouts.size() + 1);
  layouts.emplace(ids, layout);
  return layout;
}

void PropertySheet::Merge(const PropertySheet& other) {
  for (const auto& [id, value] : other._values)
    At(id) = value;
}

bool operator==(const PropertySheet& a, const PropertySheet& b) {
  if (a._values.size() != b._values.size()) return false;
  for (size_t i = 0; i < a._values.size(); ++i) {
    const auto& [id, value] = a._values[i];
    const auto& [otherId, other] = b._values[i];
    if (otherId != id || other.kind != value.kind || other.value != value.value ||
        other.array != value.array || other.texture.Raw() != value.texture.Raw() ||
        other.buffer.Raw() != value.buffer.Raw()) {
      return false;
    }
  }
  return true;
}

}  // namespace velk
