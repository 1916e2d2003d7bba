#include "engine/gfx/property_sheet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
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

const SheetLayout::Slot* SheetLayout::FindAmongMany(int id) const {
  const Slot* first = Slots();
  const Slot* last = first + count;
  const Slot* it =
      std::lower_bound(first, last, id, [](const Slot& slot, int key) { return slot.id < key; });
  return it == last || it->id != id ? nullptr : it;
}

}  // namespace detail

namespace {

using detail::SheetLayout;
using Slot = SheetLayout::Slot;

/// Floats a value of `kind` takes in its sheet: what the others hold lies behind a pointer.
constexpr uint16_t kPointerFloats = sizeof(void*) / sizeof(float);
uint16_t WidthOf(PropertyKind kind) {
  switch (kind) {
    case PropertyKind::None:
      return 0;
    case PropertyKind::Float:
      return 1;
    case PropertyKind::Vector:
      return 4;
    case PropertyKind::Matrix:
      return 16;
    default:
      return kPointerFloats;
  }
}

bool IsArray(PropertyKind kind) { return kind >= PropertyKind::FloatArray; }
bool HoldsObject(PropertyKind kind) {
  return kind == PropertyKind::Texture || kind == PropertyKind::Buffer;
}
bool HoldsPointer(PropertyKind kind) { return IsArray(kind) || HoldsObject(kind); }

void* ReadPointer(const float* at) {
  void* pointer = nullptr;
  std::memcpy(&pointer, at, sizeof pointer);
  return pointer;
}

void WritePointer(float* at, const void* pointer) { std::memcpy(at, &pointer, sizeof pointer); }

/// The layouts one write or removal away from each layout, found without the table's lock: a
/// block's values are written one by one after each clear, every time it is written, and a
/// steady frame must neither wait nor allocate for that. Open addressing over a fixed table; once
/// it is three quarters full, further steps are looked up in the layouts' map under the lock.
class StepTable {
 public:
  static constexpr size_t kSize = size_t{1} << 13;

  static uint64_t Key(const SheetLayout& from, int id, PropertyKind kind) {
    // The kind shifted by one, so that no key is 0 (an empty entry).
    return (uint64_t{from.serial} << 32) | (static_cast<uint64_t>(id) << 8) |
           (static_cast<uint64_t>(kind) + 1);
  }

  const SheetLayout* Find(uint64_t key) const {
    for (size_t i = Home(key), probes = 0; probes < kSize; i = (i + 1) & (kSize - 1), ++probes) {
      const uint64_t held = _entries[i].key.load(std::memory_order_acquire);
      if (held == key) return _entries[i].to.load(std::memory_order_relaxed);
      if (held == 0) return nullptr;
    }
    return nullptr;
  }

  /// Under the layouts' lock.
  void Add(uint64_t key, const SheetLayout* to) {
    if (_count * 4 >= kSize * 3) return;
    size_t i = Home(key);
    while (_entries[i].key.load(std::memory_order_relaxed) != 0) {
      if (_entries[i].key.load(std::memory_order_relaxed) == key) return;
      i = (i + 1) & (kSize - 1);
    }
    // The layout first, then the key that makes the entry seen.
    _entries[i].to.store(to, std::memory_order_relaxed);
    _entries[i].key.store(key, std::memory_order_release);
    ++_count;
  }

 private:
  static size_t Home(uint64_t key) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 51) & (kSize - 1);
  }

  struct Entry {
    std::atomic<uint64_t> key{0};
    std::atomic<const SheetLayout*> to{nullptr};
  };
  std::array<Entry, kSize> _entries{};
  size_t _count = 0;
};

struct LayoutTable {
  std::mutex mutex;
  /// By each value's id and kind in the order of the ids.
  std::map<std::vector<uint32_t>, const SheetLayout*> layouts;
  /// The numbers of the sets of ids.
  std::map<std::vector<uint16_t>, uint32_t> numbers;
  StepTable steps;
};

LayoutTable& Layouts() {
  // Sheets may outlive any static: the table stays for the whole process.
  static auto* table = new LayoutTable();
  return *table;
}

constinit const SheetLayout gEmptyLayout{};

const SheetLayout& EmptyLayout() { return gEmptyLayout; }

/// The layout of `slots` (their places worked out here), made when first asked for; the table's
/// lock is held.
const SheetLayout& Intern(LayoutTable& table, std::vector<Slot> slots) {
  if (slots.empty()) return EmptyLayout();
  std::vector<uint32_t> key;
  key.reserve(slots.size());
  for (const Slot& slot : slots)
    key.push_back((uint32_t{slot.id} << 8) | static_cast<uint32_t>(slot.kind));
  auto found = table.layouts.find(key);
  if (found != table.layouts.end()) return *found->second;
  // Kept for the whole process, as sheets may outlive any static.
  void* memory = ::operator new(sizeof(SheetLayout) + sizeof(Slot) * slots.size());
  auto* layout = new (memory) SheetLayout();
  auto* placed = reinterpret_cast<Slot*>(layout + 1);
  uint32_t at = 0;
  std::vector<uint16_t> ids;
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].at = static_cast<uint16_t>(at);
    at += WidthOf(slots[i].kind);
    ids.push_back(slots[i].id);
    layout->holdsPointers = layout->holdsPointers || HoldsPointer(slots[i].kind);
    new (placed + i) Slot(slots[i]);
  }
  layout->count = static_cast<uint32_t>(slots.size());
  layout->floats = at;
  layout->serial = static_cast<uint32_t>(table.layouts.size() + 1);
  auto [number, made] =
      table.numbers.try_emplace(std::move(ids), static_cast<uint32_t>(table.numbers.size() + 1));
  layout->number = number->second;
  table.layouts.emplace(std::move(key), layout);
  return *layout;
}

/// `from` with `id` made a value of `kind`, or removed when `kind` is None.
const SheetLayout& Step(const SheetLayout& from, int id, PropertyKind kind) {
  LayoutTable& table = Layouts();
  const uint64_t key = StepTable::Key(from, id, kind);
  if (const SheetLayout* to = table.steps.Find(key)) return *to;
  std::lock_guard lock(table.mutex);
  std::vector<Slot> slots(from.Slots(), from.Slots() + from.count);
  auto it = std::lower_bound(slots.begin(), slots.end(), id,
                             [](const Slot& slot, int wanted) { return slot.id < wanted; });
  const bool held = it != slots.end() && it->id == id;
  if (kind == PropertyKind::None) {
    if (held) slots.erase(it);
  } else if (held) {
    it->kind = kind;
  } else {
    slots.insert(it, Slot{static_cast<uint16_t>(id), kind, 0});
  }
  const SheetLayout& to = Intern(table, std::move(slots));
  table.steps.Add(key, &to);
  return to;
}

using detail::SheetRoom;

/// The mark on the size of a room that sheets share.
constexpr uint32_t kSharedRoom = 0x80000000u;

/// The room of every sheet that has had no values: its layout is the empty one and it has no
/// floats. Never written.
constinit SheetRoom gEmptyRoom{&gEmptyLayout, 0};

SheetRoom* EmptyRoom() { return &gEmptyRoom; }

/// A room of its own for one sheet, for `floats` floats, read by `layout`.
SheetRoom* NewRoom(const SheetLayout* layout, uint32_t floats) {
  void* memory = ::operator new(sizeof(SheetRoom) + sizeof(float) * size_t{floats});
  return new (memory) SheetRoom{layout, floats};
}

float* FloatsOf(SheetRoom* room) { return reinterpret_cast<float*>(room + 1); }

/// What lies before a shared room: how many sheets share it. Shared rooms hold floats only; the
/// sheets of equal values find one by the hash of its layout and floats.
struct SharedHead {
  uint32_t sharers = 0;
};

SharedHead* HeadOf(SheetRoom* room) { return reinterpret_cast<SharedHead*>(room) - 1; }

struct SharedRooms {
  std::mutex mutex;
  std::unordered_multimap<uint32_t, SheetRoom*> byHash;
};

SharedRooms& Shared() {
  // Sheets may outlive any static: the table stays for the whole process.
  static auto* rooms = new SharedRooms();
  return *rooms;
}

uint32_t HashOf(const SheetLayout* layout, const float* floats, uint32_t count) {
  uint64_t hash = reinterpret_cast<uintptr_t>(layout) * 0x9E3779B97F4A7C15ull;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, floats + i, sizeof bits);
    hash = (hash ^ bits) * 0x100000001B3ull;
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

/// The hash a shared room is listed by: its floats are not written while it is shared.
uint32_t HashOf(SheetRoom* room) {
  return HashOf(room->layout, FloatsOf(room), room->layout->floats);
}

/// Equal as bits: a shared value reads back exactly what each sharer was given (-0 and 0 apart).
bool SameBits(const float* a, const float* b, uint32_t count) {
  return std::memcmp(a, b, sizeof(float) * count) == 0;
}

std::unordered_multimap<uint32_t, SheetRoom*>::iterator Listed(SharedRooms& rooms,
                                                               SheetRoom* room) {
  auto [first, last] = rooms.byHash.equal_range(HashOf(room));
  for (auto it = first; it != last; ++it) {
    if (it->second == room) return it;
  }
  return rooms.byHash.end();
}

/// One sheet fewer shares `room`, which goes with the last; the rooms' lock is held.
void DropSharer(SharedRooms& rooms, SheetRoom* room) {
  SharedHead* head = HeadOf(room);
  if (--head->sharers != 0) return;
  if (auto it = Listed(rooms, room); it != rooms.byHash.end()) rooms.byHash.erase(it);
  ::operator delete(head);
}

void CheckWritable(int id) {
  if (id < 1 || id > kMaxPropertyId) {
    throw ArgumentError(fmt::format("shader property id {} is outside the ids of names (1 to {})",
                                    id, kMaxPropertyId));
  }
}

}  // namespace

std::span<const float> PropertyValue::Floats() const {
  switch (kind) {
    case PropertyKind::Float:
      return {_at, 1};
    case PropertyKind::Vector:
      return {_at, 4};
    default:
      return Array();
  }
}

std::span<const float> PropertyValue::Array() const {
  if (kind == PropertyKind::Matrix) return {_at, 16};
  if (!IsArray(kind)) return {};
  return detail::FloatBlock::View(static_cast<const detail::FloatBlock*>(Held()));
}

Texture* PropertyValue::GetTexture() const {
  if (kind != PropertyKind::Texture) return nullptr;
  // Held as the object it is: a texture's object part is where the texture starts.
  auto* texture = static_cast<Texture*>(static_cast<Object*>(Held()));
  return texture && texture->IsAlive() ? texture : nullptr;
}

GraphicsBuffer* PropertyValue::GetBuffer() const {
  if (kind != PropertyKind::Buffer) return nullptr;
  auto* buffer = static_cast<GraphicsBuffer*>(static_cast<Object*>(Held()));
  return buffer && buffer->IsAlive() ? buffer : nullptr;
}

bool operator==(const PropertyValue& a, const PropertyValue& b) {
  if (a.kind != b.kind) return false;
  if (HoldsObject(a.kind)) return a.Held() == b.Held();
  return std::ranges::equal(a.Floats(), b.Floats());
}

static_assert(sizeof(PropertySheet) == sizeof(void*));

PropertySheet::PropertySheet() : _room(EmptyRoom()) {}

PropertySheet::PropertySheet(const PropertySheet& other) : PropertySheet() { *this = other; }

PropertySheet::PropertySheet(PropertySheet&& other) noexcept
    : _room(std::exchange(other._room, EmptyRoom())) {}

PropertySheet& PropertySheet::operator=(PropertySheet&& other) noexcept {
  std::swap(_room, other._room);
  return *this;
}

PropertySheet::~PropertySheet() { LetGoOfRoom(); }

bool PropertySheet::IsShared() const { return (_room->size & kSharedRoom) != 0; }

uint32_t PropertySheet::Capacity() const { return _room->size & ~kSharedRoom; }

void PropertySheet::SetShape(const SheetLayout* layout) {
  if (_room != &gEmptyRoom) _room->layout = layout;
}

void PropertySheet::LetGoOfRoom() {
  if (IsShared()) {
    SharedRooms& rooms = Shared();
    std::lock_guard lock(rooms.mutex);
    DropSharer(rooms, _room);
  } else if (_room != &gEmptyRoom) {
    DropAllHeld();
    ::operator delete(_room);
  }
  _room = EmptyRoom();
}

void PropertySheet::Unshare() {
  if (!IsShared()) return;
  const SheetLayout* layout = _room->layout;
  SheetRoom* own = NewRoom(layout, layout->floats);
  std::copy_n(Floats(), layout->floats, FloatsOf(own));
  LetGoOfRoom();
  _room = own;
}

void PropertySheet::ShareValues(const PropertySheet& other) {
  if (&other == this) return;
  const SheetLayout* layout = &other.Shape();
  if (layout->count == 0 || layout->holdsPointers) {
    *this = other;
    return;
  }
  const float* floats = other.Floats();
  const uint32_t count = layout->floats;
  const uint32_t hash = HashOf(layout, floats, count);
  SharedRooms& rooms = Shared();
  std::lock_guard lock(rooms.mutex);
  SheetRoom* found = nullptr;
  auto [first, last] = rooms.byHash.equal_range(hash);
  for (auto it = first; it != last && !found; ++it) {
    if (it->second->layout == layout && SameBits(FloatsOf(it->second), floats, count)) {
      found = it->second;
    }
  }
  if (found && found == _room) return;
  if (!found && IsShared() && HeadOf(_room)->sharers == 1 && Capacity() >= count) {
    // New values in a room no other sheet shares: written where it lies, listed by their hash.
    auto listed = rooms.byHash.extract(Listed(rooms, _room));
    _room->layout = layout;
    std::copy_n(floats, count, Floats());
    listed.key() = hash;
    rooms.byHash.insert(std::move(listed));
    return;
  }
  if (found) {
    ++HeadOf(found)->sharers;
  } else {
    void* memory = ::operator new(sizeof(SharedHead) + sizeof(SheetRoom) + sizeof(float) * count);
    auto* head = new (memory) SharedHead{1};
    found = new (head + 1) SheetRoom{layout, kSharedRoom | count};
    std::copy_n(floats, count, FloatsOf(found));
    rooms.byHash.emplace(hash, found);
  }
  if (IsShared()) {
    DropSharer(rooms, _room);
  } else if (_room != &gEmptyRoom) {
    DropAllHeld();
    ::operator delete(_room);
  }
  _room = found;
}

PropertySheet& PropertySheet::operator=(const PropertySheet& other) {
  if (this == &other) return *this;
  if (IsShared()) LetGoOfRoom();
  const float* from = other.Floats();
  const SheetLayout* layout = &other.Shape();
  if (&Shape() == layout) {
    // The same values: the floats are copied over, each array into this sheet's own block, and
    // each object taken before the one it replaces goes (they may be the same).
    float* to = Floats();
    for (const Slot& slot : layout->SlotSpan()) {
      float* at = to + slot.at;
      const float* source = from + slot.at;
      if (IsArray(slot.kind)) {
        const std::span<const float> floats =
            detail::FloatBlock::View(static_cast<const detail::FloatBlock*>(ReadPointer(source)));
        auto* block = detail::FloatBlock::Sized(static_cast<detail::FloatBlock*>(ReadPointer(at)),
                                                floats.size(), false);
        std::copy(floats.begin(), floats.end(), block->Values());
        WritePointer(at, block);
      } else if (HoldsObject(slot.kind)) {
        auto* object = static_cast<Object*>(ReadPointer(source));
        if (object) object->AddRef();
        auto* old = static_cast<Object*>(ReadPointer(at));
        WritePointer(at, object);
        if (old) old->Release();
      } else {
        std::copy_n(source, WidthOf(slot.kind), at);
      }
    }
    return *this;
  }
  DropAllHeld();
  SetShape(&EmptyLayout());
  // A copy takes the room it needs, no more, unless it has it already.
  Reserve(layout->floats, false);
  SetShape(layout);
  if (layout->floats == 0) return *this;
  float* to = Floats();
  std::copy_n(from, layout->floats, to);
  for (const Slot& slot : layout->SlotSpan()) {
    float* at = to + slot.at;
    if (IsArray(slot.kind)) {
      const auto* source = static_cast<const detail::FloatBlock*>(ReadPointer(at));
      WritePointer(at, nullptr);
      const std::span<const float> floats = detail::FloatBlock::View(source);
      auto* block = detail::FloatBlock::Sized(nullptr, floats.size(), false);
      std::copy(floats.begin(), floats.end(), block->Values());
      WritePointer(at, block);
    } else if (HoldsObject(slot.kind)) {
      if (auto* object = static_cast<Object*>(ReadPointer(at))) object->AddRef();
    }
  }
  return *this;
}

void PropertySheet::Reserve(uint32_t floats, bool keep) {
  if (floats <= Capacity()) return;
  const SheetLayout* layout = _room->layout;
  SheetRoom* grown = NewRoom(layout, floats);
  if (keep) std::copy_n(Floats(), layout->floats, FloatsOf(grown));
  if (_room != &gEmptyRoom) ::operator delete(_room);
  _room = grown;
}

void PropertySheet::DropHeld(const detail::SheetLayout::Slot& slot) {
  if (!HoldsPointer(slot.kind)) return;
  float* at = Floats() + slot.at;
  void* held = ReadPointer(at);
  WritePointer(at, nullptr);
  if (!held) return;
  if (IsArray(slot.kind)) {
    detail::FloatBlock::Free(static_cast<detail::FloatBlock*>(held));
  } else {
    static_cast<Object*>(held)->Release();
  }
}

void PropertySheet::DropAllHeld() {
  for (const Slot& slot : Shape().SlotSpan())
    DropHeld(slot);
}

void PropertySheet::Clear() {
  if (IsShared()) {
    LetGoOfRoom();
  } else {
    DropAllHeld();
  }
  SetShape(&EmptyLayout());
}

void PropertySheet::Relayout(const SheetLayout* layout, int changed) {
  const Slot* before = Shape().Find(changed);
  const Slot* after = layout->Find(changed);
  // The values below the changed one keep their places; those above it move by its change of
  // width.
  const uint32_t at = before ? before->at : after->at;
  const uint32_t oldWidth = before ? WidthOf(before->kind) : 0;
  const uint32_t newWidth = after ? WidthOf(after->kind) : 0;
  const uint32_t tail = Shape().floats - at - oldWidth;
  if (layout->floats > Capacity()) {
    // Grows as a vector would: most sheets are written value by value once, then copied exactly.
    Reserve(std::max(layout->floats, Capacity() * 2), true);
  }
  float* floats = Floats();
  if (tail != 0 && oldWidth != newWidth) {
    std::memmove(floats + at + newWidth, floats + at + oldWidth, sizeof(float) * tail);
  }
  std::fill_n(floats + at, newWidth, 0.0f);
  SetShape(layout);
}

float* PropertySheet::Place(int id, PropertyKind kind) {
  CheckWritable(id);
  Unshare();
  const detail::SheetLayout::Slot* held = Shape().Find(id);
  if (held && held->kind == kind) return Floats() + held->at;
  const SheetLayout& to = Step(Shape(), id, kind);
  if (held && IsArray(held->kind) && IsArray(kind)) {
    // Another array kind keeps the block of floats where the pointer lies.
    const uint16_t at = held->at;
    SetShape(&to);
    return Floats() + at;
  }
  if (held) DropHeld(*held);
  Relayout(&to, id);
  return Floats() + to.Find(id)->at;
}

void PropertySheet::Remove(int id) {
  const detail::SheetLayout::Slot* held = Shape().Find(id);
  if (!held) return;
  Unshare();
  DropHeld(*held);
  Relayout(&Step(Shape(), id, PropertyKind::None), id);
}

void PropertySheet::SetFloat(int id, float value) { *Place(id, PropertyKind::Float) = value; }

void PropertySheet::SetVector(int id, Vector4 value) {
  float* at = Place(id, PropertyKind::Vector);
  at[0] = value.x;
  at[1] = value.y;
  at[2] = value.z;
  at[3] = value.w;
}

void PropertySheet::SetMatrix(int id, const Matrix4x4& value) {
  std::memcpy(Place(id, PropertyKind::Matrix), value.Data(), sizeof(float) * 16);
}

void PropertySheet::HoldObject(int id, PropertyKind kind, Object* object) {
  float* at = Place(id, kind);
  // Taken before the old one goes: they may be the same object.
  if (object) object->AddRef();
  auto* old = static_cast<Object*>(ReadPointer(at));
  WritePointer(at, object);
  if (old) old->Release();
}

void PropertySheet::SetTexture(int id, Texture* texture) {
  HoldObject(id, PropertyKind::Texture, texture);
}

void PropertySheet::SetBuffer(int id, GraphicsBuffer* buffer) {
  HoldObject(id, PropertyKind::Buffer, buffer);
}

float* PropertySheet::SizedArray(int id, PropertyKind kind, size_t count) {
  float* at = Place(id, kind);
  auto* block =
      detail::FloatBlock::Sized(static_cast<detail::FloatBlock*>(ReadPointer(at)), count, false);
  WritePointer(at, block);
  return block->Values();
}

void PropertySheet::SetFloatArray(int id, std::span<const float> values) {
  float* out = SizedArray(id, PropertyKind::FloatArray, values.size());
  std::copy(values.begin(), values.end(), out);
}

void PropertySheet::SetVectorArray(int id, std::span<const Vector4> values) {
  float* out = SizedArray(id, PropertyKind::VectorArray, values.size() * 4);
  for (size_t i = 0; i < values.size(); ++i) {
    out[i * 4] = values[i].x;
    out[i * 4 + 1] = values[i].y;
    out[i * 4 + 2] = values[i].z;
    out[i * 4 + 3] = values[i].w;
  }
}

void PropertySheet::SetMatrixArray(int id, std::span<const Matrix4x4> values) {
  float* out = SizedArray(id, PropertyKind::MatrixArray, values.size() * 16);
  for (size_t i = 0; i < values.size(); ++i) {
    std::memcpy(&out[i * 16], values[i].Data(), sizeof(float) * 16);
  }
}

void PropertySheet::SetValue(int id, const PropertyValue& value) {
  // The value may lie in this sheet, where making room for it would move it: its floats are
  // taken first.
  std::array<float, 16> small{};
  const std::span<const float> floats = value.Floats();
  switch (value.kind) {
    case PropertyKind::None:
      Remove(id);
      return;
    case PropertyKind::Float:
      SetFloat(id, floats[0]);
      return;
    case PropertyKind::Vector:
      SetVector(id, {floats[0], floats[1], floats[2], floats[3]});
      return;
    case PropertyKind::Matrix:
      std::copy(floats.begin(), floats.end(), small.begin());
      std::copy(small.begin(), small.end(), Place(id, PropertyKind::Matrix));
      return;
    case PropertyKind::Texture:
    case PropertyKind::Buffer:
      HoldObject(id, value.kind, static_cast<Object*>(value.Held()));
      return;
    case PropertyKind::FloatArray:
    case PropertyKind::VectorArray:
    case PropertyKind::MatrixArray: {
      // An array lies in a block of its own, which the slot's move leaves where it is; only
      // rewriting a value with itself must not size the block it reads.
      if (const PropertyRef held = Find(id); held && held->Data() == value.Data()) return;
      float* out = SizedArray(id, value.kind, floats.size());
      std::copy(floats.begin(), floats.end(), out);
      return;
    }
  }
}

PropertyKind PropertySheet::KindOf(int id) const {
  const detail::SheetLayout::Slot* slot = Shape().Find(id);
  return slot ? slot->kind : PropertyKind::None;
}

float PropertySheet::GetFloat(int id) const {
  const PropertyRef value = Find(id);
  if (!value) return 0.0f;
  auto floats = value->Floats();
  return floats.empty() ? 0.0f : floats[0];
}

int PropertySheet::GetInt(int id) const { return static_cast<int>(GetFloat(id)); }

Vector4 PropertySheet::GetVector(int id) const {
  const PropertyRef value = Find(id);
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
  const PropertyRef value = Find(id);
  if (!value || value->kind != PropertyKind::Matrix) return m;
  std::memcpy(m.Data(), value->Data(), sizeof(float) * 16);
  return m;
}

Texture* PropertySheet::GetTexture(int id) const {
  const PropertyRef value = Find(id);
  return value ? value->GetTexture() : nullptr;
}

GraphicsBuffer* PropertySheet::GetBuffer(int id) const {
  const PropertyRef value = Find(id);
  return value ? value->GetBuffer() : nullptr;
}

std::vector<float> PropertySheet::GetFloatArray(int id) const {
  const PropertyRef value = Find(id);
  if (!value || value->kind != PropertyKind::FloatArray) return {};
  const std::span<const float> floats = value->Array();
  return {floats.begin(), floats.end()};
}

std::vector<Vector4> PropertySheet::GetVectorArray(int id) const {
  const PropertyRef value = Find(id);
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
  const PropertyRef value = Find(id);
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

void PropertySheet::Merge(const PropertySheet& other) {
  // Every value written over itself leaves the sheet as it was.
  if (&other == this) return;
  for (const auto& [id, value] : other.Values())
    SetValue(id, value);
}

bool operator==(const PropertySheet& a, const PropertySheet& b) {
  if (&a.Shape() != &b.Shape()) return false;
  const PropertySheet::ValueRange mine = a.Values();
  const PropertySheet::ValueRange theirs = b.Values();
  for (size_t i = 0; i < mine.size(); ++i) {
    if (!(mine[i].second == theirs[i].second)) return false;
  }
  return true;
}

}  // namespace velk
