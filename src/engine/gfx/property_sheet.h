// Named shader values: the storage behind materials, per-renderer property blocks and the
// persistent global properties. Names are interned once into integer ids (`PropertyToID`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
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

/// The largest id a sheet holds; `PropertyToID` hands out no more.
inline constexpr int kMaxPropertyId = 0xFFFF;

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

/// Floats in one heap block that starts with their count and room: a pointer wide, for the
/// arrays that most sheets never hold.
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

/// The ids and kinds of a sheet's values, in the order of the ids, with where each value's
/// floats lie among the sheet's. Sheets that hold the same ids as the same kinds share one
/// layout, made the first time such a sheet appears and kept for the process, so that a sheet
/// keeps only its floats.
struct SheetLayout {
  struct Slot {
    uint16_t id = 0;
    PropertyKind kind = PropertyKind::None;
    /// The first of its floats among the sheet's.
    uint16_t at = 0;
  };

  /// The values; their slots follow the layout in its block.
  uint32_t count = 0;
  /// The floats of all the values.
  uint32_t floats = 0;
  /// The number `PropertySheet::Layout` gives: the same for layouts of the same ids.
  uint32_t number = 0;
  /// Its place among the layouts, by which the layouts a step from it are found.
  uint32_t serial = 0;
  /// Some value holds an array, a texture or a buffer.
  bool holdsPointers = false;

  const Slot* Slots() const { return reinterpret_cast<const Slot*>(this + 1); }
  std::span<const Slot> SlotSpan() const { return {Slots(), count}; }
  /// The slot of `id`, or null.
  const Slot* Find(int id) const {
    // Most sheets hold a handful of values, which a walk finds sooner than a halving search.
    constexpr uint32_t kWalked = 8;
    const Slot* slots = Slots();
    if (count > kWalked) return FindAmongMany(id);
    for (uint32_t i = 0; i < count; ++i) {
      if (slots[i].id >= id) return slots[i].id == id ? &slots[i] : nullptr;
    }
    return nullptr;
  }
  const Slot* FindAmongMany(int id) const;
};

// Packed to four bytes, so that the floats follow the size with no gap.
#pragma pack(push, 4)
/// What a sheet's room holds before its floats: the layout of the sheet's values and the room's
/// size in floats (marked when sheets share the room).
struct SheetRoom {
  const SheetLayout* layout;
  uint32_t size;
};
#pragma pack(pop)
static_assert(sizeof(SheetRoom) == 12);

}  // namespace detail

/// One value as a sheet holds it, read in place: valid until the sheet it came from is written
/// or goes. Numbers (ints too) are floats; a float read as a vector is (f, 0, 0, 0) and a vector
/// read as a float is its x, so a name written both ways reads back what was written last.
class PropertyValue {
 public:
  PropertyKind kind = PropertyKind::None;

  PropertyValue() = default;

  /// Floats in the value (1, 4, 16, or the array's length).
  std::span<const float> Floats() const;
  /// The first of a float's, a vector's or a matrix's floats where they lie (for the others, the
  /// bytes that point to what they hold): read `Floats` unless the kind is known.
  const float* Data() const { return _at; }
  /// A matrix's 16 floats or an array's, else none.
  std::span<const float> Array() const;
  /// The texture or buffer (null for other kinds, or once it is destroyed).
  Texture* GetTexture() const;
  GraphicsBuffer* GetBuffer() const;

  friend bool operator==(const PropertyValue& a, const PropertyValue& b);

 private:
  friend class PropertySheet;
  PropertyValue(PropertyKind valueKind, const float* at) : kind(valueKind), _at(at) {}

  /// What a matrix array, texture or buffer points to, alive or not.
  void* Held() const {
    void* held = nullptr;
    std::memcpy(&held, _at, sizeof held);
    return held;
  }

  const float* _at = nullptr;
};

/// A value found in a sheet, or none: read as a pointer to it (`if (value) value->Floats()`).
class PropertyRef {
 public:
  PropertyRef() = default;
  PropertyRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads as a null pointer
  explicit PropertyRef(const PropertyValue& value) : _value(value) {}

  explicit operator bool() const { return _value.kind != PropertyKind::None; }
  const PropertyValue* operator->() const { return &_value; }
  const PropertyValue& operator*() const { return _value; }
  friend bool operator==(const PropertyRef& ref, std::nullptr_t) { return !ref; }

 private:
  PropertyValue _value;
};

/// A value of a sheet with its id, read as a pair (`first` the id, `second` the value, and
/// `auto& [id, value]`).
struct PropertyEntry {
  int first = 0;
  PropertyValue second;
};

/// Values by id, in the order of the ids: a sheet holds a handful of values, and reading all of
/// them (as an instanced draw does for every instance) then walks one block of memory. A sheet
/// is its layout (shared by every sheet of the same ids and kinds) and its floats, in one heap
/// block with its room, which starts with the layout: it takes one pointer in each material,
/// block and renderer that holds one (an empty sheet points at one empty room that all share),
/// and four bytes a float in its block, where each value took twenty. A matrix, an array, a
/// texture or a buffer takes the floats of a pointer to what it holds. Writing an id outside 1
/// to `kMaxPropertyId` (one `PropertyToID` never handed out) is an `ArgumentError`; reading one
/// finds nothing.
class PropertySheet {
 public:
  using Entry = PropertyEntry;

  /// Every value with its id, in the order of the ids; valid until the sheet is written.
  class ValueRange {
   public:
    class iterator {
     public:
      using iterator_category = std::random_access_iterator_tag;
      using value_type = PropertyEntry;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = PropertyEntry;

      iterator() = default;
      PropertyEntry operator*() const { return _range->operator[](_index); }
      iterator& operator++() {
        ++_index;
        return *this;
      }
      iterator operator++(int) {
        iterator was = *this;
        ++_index;
        return was;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a._index == b._index; }
      friend difference_type operator-(const iterator& a, const iterator& b) {
        return static_cast<difference_type>(a._index) - static_cast<difference_type>(b._index);
      }

     private:
      friend class ValueRange;
      iterator(const ValueRange* range, size_t index) : _range(range), _index(index) {}
      const ValueRange* _range = nullptr;
      size_t _index = 0;
    };

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    PropertyEntry operator[](size_t index) const {
      const detail::SheetLayout::Slot& slot = _slots[index];
      return {slot.id, PropertyValue(slot.kind, _floats + slot.at)};
    }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

   private:
    friend class PropertySheet;
    ValueRange(const detail::SheetLayout* layout, const float* floats)
        : _slots(layout->Slots()), _count(layout->count), _floats(floats) {}
    const detail::SheetLayout::Slot* _slots;
    size_t _count;
    const float* _floats;
  };

  PropertySheet();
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
  /// Writes a copy of a value read from a sheet (this one's too).
  void SetValue(int id, const PropertyValue& value);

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

  bool Has(int id) const { return Shape().Find(id) != nullptr; }
  PropertyKind KindOf(int id) const;
  PropertyRef Find(int id) const {
    const detail::SheetLayout::Slot* slot = Shape().Find(id);
    return slot ? PropertyRef(PropertyValue(slot->kind, Floats() + slot->at)) : PropertyRef();
  }
  void Remove(int id);
  /// Keeps the room, as rewriting a sheet of the same values is the common case.
  void Clear();
  bool IsEmpty() const { return Shape().count == 0; }
  size_t Count() const { return Shape().count; }
  /// Writes every value of `other` over this one's.
  void Merge(const PropertySheet& other);
  /// Becomes a copy of `other` that keeps its floats once with every sheet that took equal values
  /// this way, until it or they are written: for the blocks of the many renderers that show
  /// alike. A sheet whose values hold an array, a texture or a buffer is copied as by `=`.
  void ShareValues(const PropertySheet& other);
  /// A number for the set of ids the sheet holds, equal for sheets that name the same values
  /// whatever they hold, and 0 for an empty sheet (numbers are handed out as sets first appear).
  uint32_t Layout() const { return Shape().number; }

  /// Every value with its id, in the order of the ids.
  ValueRange Values() const { return {&Shape(), Floats()}; }

  friend bool operator==(const PropertySheet& a, const PropertySheet& b);

 private:
  const detail::SheetLayout& Shape() const { return *_room->layout; }
  /// The room's floats, which follow its head.
  float* Floats() const { return reinterpret_cast<float*>(_room + 1); }
  /// Room for floats: 0 in the empty room.
  uint32_t Capacity() const;
  /// The layout of the values the room's floats are read by. Only the empty layout goes into
  /// the empty room.
  void SetShape(const detail::SheetLayout* layout);
  /// Floats in a room that other sheets may share (see `ShareValues`): written only once
  /// `Unshare` gave the sheet a room of its own.
  bool IsShared() const;
  void Unshare();
  /// Gives back its room (a shared one to its sharers), with what its values hold.
  void LetGoOfRoom();
  /// The floats of `id`'s value, made as a value of `kind` whose floats read zero unless it was
  /// one already; a block of floats is kept for another array kind, so that rewriting an array
  /// allocates nothing.
  float* Place(int id, PropertyKind kind);
  /// Takes `layout`, one step from the sheet's: `changed` is the id whose value is made, removed
  /// or made another kind (what it held let go of first, its floats zero); the other values keep
  /// theirs.
  void Relayout(const detail::SheetLayout* layout, int changed);
  /// Room for `floats` floats; the ones held are kept when `keep`.
  void Reserve(uint32_t floats, bool keep);
  /// Lets go of what the value in `slot` holds (an array's floats, a texture or a buffer).
  void DropHeld(const detail::SheetLayout::Slot& slot);
  void DropAllHeld();
  /// A float array, vector array or matrix array of `count` floats.
  float* SizedArray(int id, PropertyKind kind, size_t count);
  void HoldObject(int id, PropertyKind kind, Object* object);

  /// The layout and the room's size (marked when shared), followed by the floats; the empty
  /// room before the first write.
  detail::SheetRoom* _room;
};

}  // namespace velk
