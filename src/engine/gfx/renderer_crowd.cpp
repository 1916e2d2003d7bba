#include "engine/gfx/renderer_crowd.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"

namespace velk {
namespace {

struct Key {
  const Mesh* mesh;
  const Material* material;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& key) const {
    return std::hash<const void*>()(key.mesh) * 31 ^ std::hash<const void*>()(key.material);
  }
};

struct Crowds {
  std::vector<std::unique_ptr<RendererCrowd>> all;
  std::unordered_map<Key, RendererCrowd*, KeyHash> byKey;
  /// Cameras drawing now: while any is, lists of the frame may name a crowd, so none ends.
  int users = 0;
};

Crowds& Registry() {
  static Crowds crowds;
  return crowds;
}

}  // namespace

RendererCrowd::RendererCrowd(Mesh* mesh, Material* material) : _mesh(mesh), _material(material) {}

RendererCrowd::~RendererCrowd() = default;

RendererCrowd& RendererCrowd::For(Mesh* mesh, Material* material) {
  Crowds& crowds = Registry();
  auto found = crowds.byKey.find({mesh, material});
  if (found != crowds.byKey.end()) return *found->second;
  crowds.all.push_back(std::make_unique<RendererCrowd>(mesh, material));
  RendererCrowd* made = crowds.all.back().get();
  crowds.byKey.emplace(Key{mesh, material}, made);
  return *made;
}

const std::vector<std::unique_ptr<RendererCrowd>>& RendererCrowd::All() { return Registry().all; }

void RendererCrowd::DropEmpty() {
  Crowds& crowds = Registry();
  if (crowds.users > 0) return;
  std::erase_if(crowds.all, [&](const std::unique_ptr<RendererCrowd>& crowd) {
    if (crowd->Size() != 0) return false;
    // Keyed by the pointers it was made for: a mesh or material destroyed meanwhile reads as
    // null, and its key would stay behind naming the ended crowd.
    crowds.byKey.erase({crowd->_mesh.Raw(), crowd->_material.Raw()});
    return true;
  });
}

void RendererCrowd::BeginUse() { ++Registry().users; }

void RendererCrowd::EndUse() {
  Crowds& crowds = Registry();
  if (--crowds.users == 0) DropEmpty();
}

uint64_t RendererCrowd::NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

void RendererCrowd::VariantRows::Prefetch(size_t member) const {
  const float* start = Start(member);
  __builtin_prefetch(start);
  if (_linesARow > 1) __builtin_prefetch(start + 16);
}

void RendererCrowd::VariantRows::Reset(uint64_t variant, uint32_t width, size_t members) {
  _variant = variant;
  _width = width;
  _linesARow = static_cast<uint32_t>((kMarkFloats + width + 15) / 16);
  _lines.assign(members * _linesARow, Line{});
}

void RendererCrowd::VariantRows::Swap(size_t a, size_t b) {
  if (a == b) return;
  std::swap_ranges(_lines.begin() + a * _linesARow, _lines.begin() + (a + 1) * _linesARow,
                   _lines.begin() + b * _linesARow);
}

RendererCrowd::VariantRows& RendererCrowd::RowsFor(uint64_t variant, uint32_t width) {
  for (uint8_t i = 0; i < 2; ++i) {
    if (_rows[i]._variant == variant) {
      _lastRows = i;
      return _rows[i];
    }
  }
  _lastRows ^= 1;
  VariantRows& rows = _rows[_lastRows];
  rows.Reset(variant, width, _members.size());
  return rows;
}

uint32_t RendererCrowd::Join(Renderer& renderer) {
  const auto slot = static_cast<uint32_t>(_members.size());
  Member& member = _members.emplace_back();
  member.renderer = &renderer;
  member.blockSerial = NextSerial();
  for (VariantRows& rows : _rows) {
    if (rows._variant != 0) rows.Resize(_members.size());
  }
  return slot;
}

void RendererCrowd::Leave(uint32_t slot) {
  const size_t last = _members.size() - 1;
  if (slot != last) {
    _members[slot] = _members[last];
    _members[slot].renderer->_crowdSlot = slot;
  }
  _members.pop_back();
  for (VariantRows& rows : _rows) {
    if (rows._variant == 0) continue;
    rows.Swap(slot, last);
    rows.Resize(last);
  }
}

}  // namespace velk
