#include "engine/gfx/renderer_crowd.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "engine/gfx/culling.h"
#include "engine/gfx/layer_mask.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/math/float4.h"
#include "engine/scene/transform.h"
#include "engine/scene/transform_world.h"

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

void RendererCrowd::VariantRows::Reset(uint64_t variant, uint32_t width, size_t members,
                                       size_t room) {
  _variant = variant;
  _width = width;
  _values.clear();
  _filled.clear();
  Resize(members, room);
  _present.clear();
  _defaults.clear();
  _places.clear();
  _placesKnown = false;
}

void RendererCrowd::VariantRows::Resize(size_t members, size_t room) {
  if (_filled.capacity() < members || _values.capacity() < members * _width) {
    _values.reserve(std::max(room, members) * _width);
    _filled.reserve(std::max(room, members));
  }
  _values.resize(members * _width);
  _filled.resize(members);
}

void RendererCrowd::VariantRows::KeepPresent(uint32_t layout, uint64_t present) {
  for (const LayoutPresent& known : _present) {
    if (known.layout == layout) return;
  }
  _present.push_back({layout, present});
}

void RendererCrowd::VariantRows::TakeMatrix(size_t member, int property, const Matrix4x4& value) {
  if (_variant == 0) return;
  if (!_placesKnown) {
    Unfill(member);
    return;
  }
  if (!Filled(member)) return;
  float* row = Values(member);
  for (const Place& place : _places) {
    if (place.property != property) continue;
    for (uint32_t f = 0; f < place.comps; ++f)
      row[place.at + f] = f < 16 ? value.Data()[f] : 0.0f;
  }
}

void RendererCrowd::VariantRows::Swap(size_t a, size_t b) {
  if (a == b) return;
  std::swap_ranges(_values.begin() + a * _width, _values.begin() + (a + 1) * _width,
                   _values.begin() + b * _width);
  std::swap(_filled[a], _filled[b]);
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
  rows.Reset(variant, width, _members.size(), _members.capacity());
  return rows;
}

namespace {

/// At most this many fixed matrices a crowd: chains whose turns differ more widely end at their
/// own transform instead.
constexpr size_t kMaxFolds = 16;
/// Culls in a row that find a folded transform changed before the crowd stops folding turned
/// transforms (which then move often), and how many culls it folds only identities.
constexpr uint32_t kChangesInARow = 3;
constexpr uint32_t kIdentitiesOnly = 256;

/// The world matrix of a source's parent, brought up to date once and read for the members under
/// it for the rest of one crowd's cull (which makes and ends no transform) while no transform's
/// pose or parent changes (`Transform::ChangeCount`). A crowd's cull starts with `CheckFolds`,
/// which forgets it.
struct KeptParent {
  const Transform* parent = nullptr;
  const Matrix4x4* world = nullptr;
  uint64_t changes = 0;
};
KeptParent gKeptParent;

}  // namespace

void RendererCrowd::CheckFolds() {
  gKeptParent = {};
  const uint64_t changes = Transform::FoldedChangeCount();
  if (_identitiesOnly > 0) --_identitiesOnly;
  if (changes == _foldsChecked) {
    _changesInARow = 0;
    return;
  }
  _foldsChecked = changes;
  if (++_changesInARow >= kChangesInARow) {
    _changesInARow = 0;
    _identitiesOnly = kIdentitiesOnly;
  }
  _folds.clear();
  _foldSpreads.clear();
  for (Member& member : _members) {
    member.source = nullptr;
    member.fold = 0;
  }
}

// Transforms at the identity are passed over: their world matrix is their parent's. One that is
// not, with a parent, is folded into the fixed matrix when none is yet; the next one is the
// source. The world matrix is then the one the transforms work out themselves, to the bit:
// `simd::ComposeAffine` of the source's and the folded one's local matrix, copied down the
// identities. A turned transform written since its world matrix was last worked out moves, likely
// every frame (a soldier's holder): it ends the chain, and the member looks its chain up again at
// the next cull, when it may have come to rest (a body root just placed).
void RendererCrowd::LookUpChain(Member& member) {
  const Transform* at = member.renderer->DrawTransform();
  const Matrix4x4* folded = nullptr;
  Matrix4x4 local;
  uint16_t fold = 0;
  bool again = false;
  while (const Transform* parent = at->HeldParent()) {
    if (!at->HasIdentityPose()) {
      if (folded || _identitiesOnly > 0) break;
      if (at->IsWorldStale()) {
        again = true;
        break;
      }
      local = at->LocalMatrix();
      auto same = std::find_if(_folds.begin(), _folds.end(), [&](const Matrix4x4& kept) {
        return std::memcmp(kept.Data(), local.Data(), sizeof(float) * 16) == 0;
      });
      if (same == _folds.end()) {
        if (_folds.size() >= kMaxFolds) break;
        _folds.push_back(local);
        _foldSpreads.push_back(simd::SpreadOf(simd::ColumnsOf(local)));
        same = _folds.end() - 1;
      }
      fold = static_cast<uint16_t>(same - _folds.begin() + 1);
      folded = &*same;
    }
    at->MarkFolded();
    at = parent;
  }
  member.source = at;
  member.fold = again ? kLookUpAgain : fold;
}

/// How the cull works out its members' world matrices, in registers.
struct CrowdWorlds {
  /// The kept parent's matrix, kept first when it is another or has changed.
  static const Matrix4x4& ParentWorld(const Transform& parent) {
    const uint64_t now = Transform::ChangeCount();
    if (&parent != gKeptParent.parent || now != gKeptParent.changes) [[unlikely]] {
      gKeptParent = {&parent, &parent.GetLocalToWorldMatrix(), now};
    }
    return *gKeptParent.world;
  }

  /// The source's world matrix as `Transform::LocalToWorldMatrixOnce` works it out: one that
  /// moved since its world matrix was kept (a holder, every frame) from its pose under its
  /// parent, by the transforms' own rule; any other through its kept one, brought up to date.
  [[gnu::always_inline]] static simd::Columns SourceWorld(const Transform& source) {
    if (!source.IsWorldStale()) return simd::ColumnsOf(source.GetLocalToWorldMatrix());
    const Transform* parent = source.HeldParent();
    const Matrix4x4* parentWorld = parent ? &ParentWorld(*parent) : nullptr;
    // Read where they lie: copies of them went through the stack, and the scale's read back
    // waited for its copy.
    const Vector3& position = source.LocalPositionRef();
    const Quaternion& rotation = source.LocalRotationRef();
    const Vector3& scale = source.LocalScaleRef();
    // A holder stands off its parent's origin: one comparison tells that its pose is not the
    // identity, and its matrix is the rule's other case, without the rule's whole test.
    if (position.x != 0.0f) [[likely]] {
      const simd::Columns local = simd::TrsColumns(position, rotation, scale);
      return parentWorld ? simd::ComposeColumns(simd::ColumnsOf(*parentWorld), local) : local;
    }
    return detail::WorldColumnsOf(parentWorld, position, rotation, scale);
  }

  /// A member whose chain is to be looked up (again), off the walk's path: its world matrix,
  /// kept in the crowd.
  [[gnu::noinline]] static void LookUp(RendererCrowd& crowd, size_t i) {
    RendererCrowd::Member& member = crowd._members[i];
    if (!member.source) crowd.LookUpChain(member);
    if (member.fold != RendererCrowd::kLookUpAgain) {
      Keep(crowd, i, Folded(crowd, member));
      return;
    }
    // A source that just moved and ends a chain to be looked up again is settled (its world
    // matrix worked out and kept nowhere but here), so that it no longer counts as just moved
    // when it has come to rest.
    crowd._worlds[i].Keep(simd::ColumnsOf(member.source->SettleWorldMatrix()));
    member.source = nullptr;
    member.fold = 0;
  }

  /// Whether the member's world matrix follows from its source as last looked up.
  static bool Known(const RendererCrowd::Member& member) {
    return member.source && member.fold != RendererCrowd::kLookUpAgain;
  }

  [[gnu::always_inline]] static simd::Columns Folded(const RendererCrowd& crowd,
                                                     const RendererCrowd::Member& member) {
    const simd::Columns source = SourceWorld(*member.source);
    if (member.fold == 0) return source;
    return simd::ComposeColumns(source, crowd._foldSpreads[member.fold - 1]);
  }

  [[gnu::always_inline]] static void Keep(RendererCrowd& crowd, size_t i,
                                          const simd::Columns& world) {
    crowd._worlds[i].Keep(world);
  }
};

// A source that moves is read without keeping its world matrix: the crowd keeps the member's.
// The members that the camera would draw are written while each member's line is at hand, a
// store each, whether or not the run turns out to be in view: the cull keeps or drops them once
// it has placed the run's boxes.
RendererCrowd::Seen* RendererCrowd::UpdateWorlds(size_t first, size_t end, Vector3 eye,
                                                 uint32_t mask, CarriedBoxes& boxes, Seen* seen) {
  const simd::Float4 from{eye.x, eye.y, eye.z, 0.0f};
  // Gathered in registers, not through the reference, which the kept matrices might alias.
  CarriedBoxes gathered = boxes;
  for (size_t i = first; i < end; ++i) {
    Member& member = _members[i];
    if (member.forceOff) continue;
    simd::Columns world;
    if (CrowdWorlds::Known(member)) [[likely]] {
      world = CrowdWorlds::Folded(*this, member);
      CrowdWorlds::Keep(*this, i, world);
    } else {
      CrowdWorlds::LookUp(*this, i);
      world = _worlds[i].Columns();
    }
    // The listing's sum, (dx dx + dy dy) + dz dz, from the position's lanes.
    const simd::Float4 d = world.c3 - from;
    const simd::Float4 squares = d * d;
    member.cullDistance = (squares[0] + squares[1]) + squares[2];
    gathered.Add(world);
    const int32_t layer = member.layer;
    *seen = {static_cast<uint32_t>(i), layer};
    seen += detail::LayerIn(mask, layer) && member.shadowCasting != ShadowCastingMode::ShadowsOnly;
  }
  boxes = gathered;
  return seen;
}

uint32_t RendererCrowd::Join(Renderer& renderer) {
  const auto slot = static_cast<uint32_t>(_members.size());
  Member& member = _members.emplace_back();
  member.renderer = &renderer;
  // Drawn from here until its first cull (by a pass that lists every caster of the frame).
  const Transform* transform = renderer.DrawTransform();
  _worlds.emplace_back().Keep(
      simd::ColumnsOf(transform ? transform->LocalToWorldMatrixOnce() : Matrix4x4::Identity()));
  for (VariantRows& rows : _rows) {
    if (rows._variant != 0) rows.Resize(_members.size(), _members.capacity());
  }
  return slot;
}

void RendererCrowd::Leave(uint32_t slot) {
  const size_t last = _members.size() - 1;
  if (slot != last) {
    _members[slot] = _members[last];
    _members[slot].renderer->_listSlot = static_cast<int32_t>(slot);
    _worlds[slot] = _worlds[last];
  }
  _members.pop_back();
  _worlds.pop_back();
  for (VariantRows& rows : _rows) {
    if (rows._variant == 0) continue;
    rows.Swap(slot, last);
    rows.Resize(last, _members.capacity());
  }
}

}  // namespace velk
