#include "engine/gfx/property_sheet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "engine/base/error.h"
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
  if (table.names.size() >= static_cast<size_t>(kMaxPropertyId)) {
    throw ArgumentError(fmt::format(
        "no room for the shader property name \"{}\": {} names are known", name, kMaxPropertyId));
  }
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

namespace detail {

FloatBlock* FloatBlock::Sized(FloatBlock* block, size_t count, bool keep) {
  if (block && block->capacity >= count) {
    block->size = static_cast<uint32_t>(count);
    return block;
  }
  void* memory = ::operator new(sizeof(FloatBlock) + count * sizeof(float));
  auto* grown = new (memory) FloatBlock{static_cast<uint32_t>(count), static_cast<uint32_t>(count)};
  if (block && keep) std::copy_n(block->Values(), block->size, grown->Values());
  Free(block);
  return grown;
}

void FloatBlock::Free(FloatBlock* block) noexcept {
  if (block) ::operator delete(block);
}

}  // namespace detail

// The bytes of `value` may hold a pointer: they are moved as bytes, never as floats.
PropertyValue::PropertyValue(PropertyValue&& other) noexcept
    : kind(other.kind), _holds(other._holds) {
  std::memcpy(value.data(), other.value.data(), sizeof value);
  other._holds = Holds::Nothing;
  other.value = {};
}

PropertyValue& PropertyValue::operator=(const PropertyValue& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

PropertyValue& PropertyValue::operator=(PropertyValue&& other) noexcept {
  std::swap(kind, other.kind);
  std::swap(_holds, other._holds);
  std::array<std::byte, sizeof value> bytes;
  std::memcpy(bytes.data(), value.data(), sizeof value);
  std::memcpy(value.data(), other.value.data(), sizeof value);
  std::memcpy(other.value.data(), bytes.data(), sizeof value);
  return *this;
}

void PropertyValue::CopyFrom(const PropertyValue& other) {
  switch (other._holds) {
    case Holds::Nothing:
      Drop();
      value = other.value;
      break;
    case Holds::Floats: {
      const std::span<const float> floats = other.Array();
      detail::FloatBlock* kept = Block();
      if (!kept) Drop();
      auto* block = detail::FloatBlock::Sized(kept, floats.size(), false);
      std::copy(floats.begin(), floats.end(), block->Values());
      SetHeld(Holds::Floats, block);
      break;
    }
    case Holds::Texture:
    case Holds::Buffer: {
      // Taken before the old one goes: they may be the same object.
      auto* object = static_cast<Object*>(other.Held());
      if (object) object->AddRef();
      Drop();
      SetHeld(other._holds, object);
      break;
    }
  }
  kind = other.kind;
}

void PropertyValue::Drop() noexcept {
  void* held = Held();
  switch (_holds) {
    case Holds::Nothing:
      break;
    case Holds::Floats:
      detail::FloatBlock::Free(static_cast<detail::FloatBlock*>(held));
      break;
    case Holds::Texture:
    case Holds::Buffer:
      if (held) static_cast<Object*>(held)->Release();
      break;
  }
  SetHeld(Holds::Nothing, nullptr);
}

void PropertyValue::Become(PropertyKind newKind) {
  const bool floats = newKind == PropertyKind::Matrix || newKind >= PropertyKind::FloatArray;
  // Dropping zeroes the floats; a kept block's pointer stays where they were.
  if (!floats || _holds != Holds::Floats) Drop();
  kind = newKind;
}

float* PropertyValue::SizeFloats(size_t count) {
  auto* block = detail::FloatBlock::Sized(Block(), count, true);
  SetHeld(Holds::Floats, block);
  return block->Values();
}

void PropertyValue::HoldObject(Holds holds, Object* object) {
  if (object) object->AddRef();
  SetHeld(holds, object);
}

bool operator==(const PropertyValue& a, const PropertyValue& b) {
  if (a.kind != b.kind || a._holds != b._holds) return false;
  switch (a._holds) {
    case PropertyValue::Holds::Nothing:
      return a.value == b.value;
    case PropertyValue::Holds::Floats:
      return std::ranges::equal(a.Array(), b.Array());
    default:
      return a.HeldObject() == b.HeldObject();
  }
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
      return Array();
    default:
      return {};
  }
}

Texture* PropertyValue::GetTexture() const {
  // Held as the object it is: a texture's object part is where the texture starts.
  auto* texture =
      _holds == Holds::Texture ? static_cast<Texture*>(static_cast<Object*>(Held())) : nullptr;
  return texture && texture->IsAlive() ? texture : nullptr;
}

GraphicsBuffer* PropertyValue::GetBuffer() const {
  auto* buffer = _holds == Holds::Buffer
                     ? static_cast<GraphicsBuffer*>(static_cast<Object*>(Held()))
                     : nullptr;
  return buffer && buffer->IsAlive() ? buffer : nullptr;
}

namespace {

/// The first entry of [first, last) whose id is not below `id`.
template <class Entry>
Entry* LowerBound(Entry* first, Entry* last, int id) {
  return std::lower_bound(first, last, id,
                          [](const Entry& entry, int key) { return entry.first < key; });
}

}  // namespace

static_assert(sizeof(PropertySheet) == 16);

PropertySheet::PropertySheet(const PropertySheet& other) { *this = other; }

PropertySheet::PropertySheet(PropertySheet&& other) noexcept
    : _entries(std::exchange(other._entries, nullptr)),
      _count(std::exchange(other._count, 0)),
      _capacity(std::exchange(other._capacity, 0)) {}

PropertySheet& PropertySheet::operator=(const PropertySheet& other) {
  if (this == &other) return *this;
  // A copy takes the room it needs, no more, unless it has it already.
  if (_capacity < other._count) {
    Clear();
    ::operator delete(_entries);
    _entries = static_cast<Entry*>(::operator new(sizeof(Entry) * other._count));
    _capacity = other._count;
  }
  const uint32_t kept = std::min(_count, other._count);
  std::copy_n(other._entries, kept, _entries);
  std::uninitialized_copy(other._entries + kept, other._entries + other._count, _entries + kept);
  if (_count > other._count) std::destroy(_entries + other._count, _entries + _count);
  _count = other._count;
  return *this;
}

PropertySheet& PropertySheet::operator=(PropertySheet&& other) noexcept {
  std::swap(_entries, other._entries);
  std::swap(_count, other._count);
  std::swap(_capacity, other._capacity);
  return *this;
}

PropertySheet::~PropertySheet() {
  Clear();
  ::operator delete(_entries);
}

void PropertySheet::Clear() {
  std::destroy_n(_entries, _count);
  _count = 0;
}

void PropertySheet::Reserve(uint32_t count) {
  if (count <= _capacity) return;
  auto* grown = static_cast<Entry*>(::operator new(sizeof(Entry) * count));
  std::uninitialized_move_n(_entries, _count, grown);
  std::destroy_n(_entries, _count);
  ::operator delete(_entries);
  _entries = grown;
  _capacity = count;
}

PropertyValue& PropertySheet::At(int id) {
  if (id < 1 || id > kMaxPropertyId) {
    throw ArgumentError(fmt::format("shader property id {} is outside the ids of names (1 to {})",
                                    id, kMaxPropertyId));
  }
  Entry* it = LowerBound(_entries, _entries + _count, id);
  const auto at = static_cast<uint32_t>(it - _entries);
  if (at < _count && it->first == id) return it->second;
  // Grows as a vector would: most sheets are written value by value once, then copied exactly.
  if (_count == _capacity) Reserve(std::max<uint32_t>(1, _capacity * 2));
  Entry* end = _entries + _count;
  if (at == _count) {
    new (end) Entry(id, PropertyValue{});
  } else {
    new (end) Entry(std::move(end[-1]));
    std::move_backward(_entries + at, end - 1, end);
    _entries[at] = Entry(id, PropertyValue{});
  }
  ++_count;
  return _entries[at].second;
}

void PropertySheet::Remove(int id) {
  Entry* end = _entries + _count;
  Entry* it = LowerBound(_entries, end, id);
  if (it == end || it->first != id) return;
  std::move(it + 1, end, it);
  std::destroy_at(end - 1);
  --_count;
}

PropertyValue& PropertySheet::Slot(int id, PropertyKind kind) {
  auto& slot = At(id);
  slot.Become(kind);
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
  std::memcpy(Slot(id, PropertyKind::Matrix).SizeFloats(16), value.Data(), sizeof(float) * 16);
}

void PropertySheet::SetTexture(int id, Texture* texture) {
  Slot(id, PropertyKind::Texture).HoldObject(PropertyValue::Holds::Texture, texture);
}

void PropertySheet::SetBuffer(int id, GraphicsBuffer* buffer) {
  Slot(id, PropertyKind::Buffer).HoldObject(PropertyValue::Holds::Buffer, buffer);
}

void PropertySheet::SetFloatArray(int id, std::span<const float> values) {
  float* out = Slot(id, PropertyKind::FloatArray).SizeFloats(values.size());
  std::copy(values.begin(), values.end(), out);
}

void PropertySheet::SetVectorArray(int id, std::span<const Vector4> values) {
  float* out = Slot(id, PropertyKind::VectorArray).SizeFloats(values.size() * 4);
  for (size_t i = 0; i < values.size(); ++i) {
    out[i * 4] = values[i].x;
    out[i * 4 + 1] = values[i].y;
    out[i * 4 + 2] = values[i].z;
    out[i * 4 + 3] = values[i].w;
  }
}

void PropertySheet::SetMatrixArray(int id, std::span<const Matrix4x4> values) {
  float* out = Slot(id, PropertyKind::MatrixArray).SizeFloats(values.size() * 16);
  for (size_t i = 0; i < values.size(); ++i) {
    std::memcpy(&out[i * 16], values[i].Data(), sizeof(float) * 16);
  }
}

// An id that no entry can hold is compared as an int, so it is found nowhere without a test of
// its own.
const PropertyValue* PropertySheet::Find(int id) const {
  const Entry* end = _entries + _count;
  const Entry* it = LowerBound(static_cast<const Entry*>(_entries), end, id);
  return it == end || it->first != id ? nullptr : &it->second;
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
  if (!value || value->kind != PropertyKind::Matrix || value->Array().size() < 16) return m;
  std::memcpy(m.Data(), value->Array().data(), sizeof(float) * 16);
  return m;
}

Texture* PropertySheet::GetTexture(int id) const {
  const auto* value = Find(id);
  return value ? value->GetTexture() : nullptr;
}

GraphicsBuffer* PropertySheet::GetBuffer(int id) const {
  const auto* value = Find(id);
  return value ? value->GetBuffer() : nullptr;
}

std::vector<float> PropertySheet::GetFloatArray(int id) const {
  const auto* value = Find(id);
  if (!value || value->kind != PropertyKind::FloatArray) return {};
  const std::span<const float> floats = value->Array();
  return {floats.begin(), floats.end()};
}

std::vector<Vector4> PropertySheet::GetVectorArray(int id) const {
  const auto* value = Find(id);
  std::vector<Vector4> out;
  if (!value || value->kind != PropertyKind::VectorArray) return out;
  const std::span<const float> floats = value->Array();
  for (size_t i = 0; i + 3 < floats.size(); i += 4) {
    const float* f = &floats[i];
    out.emplace_back(f[0], f[1], f[2], f[3]);
  }
  return out;
}

std::vector<Matrix4x4> PropertySheet::GetMatrixArray(int id) const {
  const auto* value = Find(id);
  std::vector<Matrix4x4> out;
  if (!value || value->kind != PropertyKind::MatrixArray) return out;
  const std::span<const float> floats = value->Array();
  for (size_t i = 0; i + 15 < floats.size(); i += 16) {
    Matrix4x4 m;
    std::memcpy(m.Data(), &floats[i], sizeof(float) * 16);
    out.push_back(m);
  }
  return out;
}

uint32_t PropertySheet::Layout() const {
  if (_count == 0) return 0;
  static std::mutex mutex;
  static std::map<std::vector<int>, uint32_t> layouts;
  static std::vector<int> ids;
  std::lock_guard lock(mutex);
  ids.clear();
  for (const Entry& entry : Values())
    ids.push_back(entry.first);
  auto found = layouts.find(ids);
  if (found != layouts.end()) return found->second;
  const auto layout = static_cast<uint32_t>(layouts.size() + 1);
  layouts.emplace(ids, layout);
  return layout;
}

void PropertySheet::Merge(const PropertySheet& other) {
  for (const auto& [id, value] : other.Values())
    At(id) = value;
}

bool operator==(const PropertySheet& a, const PropertySheet& b) {
  if (a._count != b._count) return false;
  for (size_t i = 0; i < a._count; ++i) {
    const auto& [id, value] = a._entries[i];
    const auto& [otherId, other] = b._entries[i];
    if (otherId != id || !(other == value)) {
      return false;
    }
  }
  return true;
}

}  // namespace velk
