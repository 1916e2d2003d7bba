// Mesh renderers that draw the same mesh with the same one material, kept together in dense
// arrays: a camera reads what it needs of each (its world matrix, its flags and its per-instance
// values laid out for the instanced draw) in order, a few cache lines a renderer, instead of
// visiting every renderer, object, filter and property block where it lies. A member's world
// matrix is worked out from the nearest ancestor that moves on its own (a soldier's holder)
// times the fixed matrix of the transforms in between (its body root and body child), which the
// crowd keeps: those in between are marked (`Transform::MarkFolded`), and a change to any of
// them makes the crowds look their members' chains up again. A member stays a renderer in every
// other respect: it is culled by its own box, sorted, instanced and drawn as before. The renderers
// make and end the crowds themselves (`Renderer::OnEnable` and the setters): an enabled mesh
// renderer that qualifies joins the crowd of its mesh and material and leaves it when it is
// disabled or when anything that qualified it changes. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/float4.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace velk {

class CarriedBoxes;
class Material;
class Mesh;
class Renderer;
class Transform;
enum class ShadowCastingMode : uint8_t;

class RendererCrowd {
 public:
  /// What a camera reads of a member each frame, in the members' order: 40 bytes, so that eight
  /// members take five cache lines. Its world matrix is kept apart (`World`): the cull works it
  /// out, and the draws read it there. The member's own transform is its renderer's
  /// (`Renderer::DrawTransform`), read only when its chain is looked up.
  struct Member {
    Renderer* renderer = nullptr;
    /// The transform whose world matrix, times the crowd's fixed matrix `fold` (none: 0), is
    /// the member's; null until the cull looks it up.
    const Transform* source = nullptr;
    uint32_t renderingLayerMask = 0;
    uint32_t blockLayout = 0;
    int32_t sortingOrder = 0;
    int32_t visibleFrame = -1;
    /// The squared distance from the eye of the crowd's last cull to the member's position, worked
    /// out by the cull beside the flags, which a camera's listing reads anyway.
    float cullDistance = 0.0f;
    /// One past the place of the member's fixed matrix among the crowd's, 0 for none.
    uint16_t fold = 0;
    /// The object's layer (0 to 31), which the object tells its renderer of.
    uint8_t layer = 0;
    ShadowCastingMode shadowCasting : 2 {};
    bool receiveShadows : 1 = true;
    bool forceOff : 1 = false;
  };
  static_assert(sizeof(Member) == 40);

  /// The members' values laid out as one instanced shader variant takes them (its per-instance
  /// values in its order), a row a member in the members' order: what an instanced draw writes
  /// after a member's world matrix, ready to be copied. A row is filled from the member's block
  /// when it is first drawn after the block was set, with the draw's own value (the material's,
  /// the shader's or a global) for each value the block lacks; those are laid in again when they
  /// change. Rows hold the values alone, one after the other; whether a row is filled is a byte
  /// of its own, and which values a filled row took from its block follows from the block's
  /// layout (`Renderer::BlockLayout`), which its member keeps.
  class VariantRows {
   public:
    uint64_t Variant() const { return _variant; }
    uint32_t Width() const { return _width; }
    size_t Size() const { return _filled.size(); }
    /// The row of the member at a place (`Width()` floats).
    float* Values(size_t member) { return _values.data() + member * _width; }
    bool Filled(size_t member) const { return _filled[member] != 0; }
    /// The row now holds the member's values, those of `present` (bit i: the variant's i-th
    /// per-instance value) from its block, whose layout is `layout`.
    void MarkFilled(size_t member, uint32_t layout, uint64_t present) {
      _filled[member] = 1;
      if (_present.empty() || _present.back().layout != layout) KeepPresent(layout, present);
    }
    /// Which values rows filled from blocks of `layout` took from them.
    uint64_t PresentFor(uint32_t layout) const {
      for (const LayoutPresent& known : _present) {
        if (known.layout == layout) return known.present;
      }
      return 0;
    }
    /// The rows' values and their filled marks, for a walk that reads many rows: row m lies
    /// `m * Width()` floats on.
    const float* FirstValues() const { return _values.data(); }
    const uint8_t* FilledMarks() const { return _filled.data(); }
    /// The values laid in for those that blocks lack, as the filled rows hold them.
    std::span<const float> Defaults() const { return _defaults; }
    void SetDefaults(std::span<const float> defaults) {
      _defaults.assign(defaults.begin(), defaults.end());
    }
    /// Where a per-instance value goes in a row (its first float among the values, and how many
    /// it takes), as the draw that fills the rows plans them.
    struct Place {
      int property;
      uint32_t at;
      uint32_t comps;
    };
    bool PlacesKnown() const { return _placesKnown; }
    void SetPlaces(std::span<const Place> places) {
      _places.assign(places.begin(), places.end());
      _placesKnown = true;
    }

   private:
    friend class RendererCrowd;
    struct LayoutPresent {
      uint32_t layout;
      uint64_t present;
    };
    /// Keeps which values rows filled from blocks of `layout` take from them, unless known.
    void KeepPresent(uint32_t layout, uint64_t present);
    /// Empties the rows and lays them out for `variant`, for `members` members, with room for
    /// `room` (the members' own room: rows grow as the members do, not on from their first size).
    void Reset(uint64_t variant, uint32_t width, size_t members, size_t room);
    void Resize(size_t members, size_t room);
    void Swap(size_t a, size_t b);
    /// The member's block was set: its row is filled again before it is next drawn.
    void Unfill(size_t member) {
      if (_variant != 0) _filled[member] = 0;
    }
    /// One matrix the member's block held before was set: a filled row takes it in place.
    void TakeMatrix(size_t member, int property, const Matrix4x4& value);

    uint64_t _variant = 0;
    uint32_t _width = 0;
    std::vector<float> _values;
    std::vector<uint8_t> _filled;
    /// The layouts of the blocks that filled rows came from (a crowd's bodies share a few).
    std::vector<LayoutPresent> _present;
    std::vector<float> _defaults;
    std::vector<Place> _places;
    bool _placesKnown = false;
  };

  RendererCrowd(Mesh* mesh, Material* material);
  ~RendererCrowd();
  RendererCrowd(const RendererCrowd&) = delete;
  RendererCrowd& operator=(const RendererCrowd&) = delete;

  Mesh* GetMesh() const { return _mesh.Get(); }
  Material* GetMaterial() const { return _material.Get(); }
  size_t Size() const { return _members.size(); }
  std::span<Member> Members() { return _members; }
  std::span<const Member> Members() const { return _members; }

  /// A member's world matrix as the crowd keeps it: its top three rows, column by column. Every
  /// member's world matrix is affine, its bottom row exactly (0, 0, 0, 1) (the transforms' and
  /// the crowd's own products make it so, `simd::ComposeColumns`), so that 48 bytes hold it
  /// whole.
  struct KeptWorld {
    float floats[12];

    // Each column is moved whole, three floats on from the one before, so that the next one
    // writes over its bottom row; the last, which has no next one, is moved back by one.
    void Keep(const simd::Columns& world) {
      simd::Store(floats, world.c0);
      simd::Store(floats + 3, world.c1);
      simd::Store(floats + 6, world.c2);
      simd::Store(floats + 8, __builtin_shufflevector(world.c2, world.c3, 2, 4, 5, 6));
    }
    simd::Columns Columns() const {
      const simd::Float4 last = simd::Load(floats + 8);
      return {simd::ColumnOf(simd::Load(floats)), simd::ColumnOf(simd::Load(floats + 3)),
              simd::ColumnOf(simd::Load(floats + 6)),
              simd::ColumnOf(__builtin_shufflevector(last, last, 1, 2, 3, 0), true)};
    }
  };
  static_assert(sizeof(KeptWorld) == 48);

  /// The member's world matrix as the last cull (or its joining) worked it out.
  Matrix4x4 World(size_t member) const { return simd::ToMatrix(_worlds[member].Columns()); }
  /// Every member's, in the members' order.
  std::span<const KeptWorld> Worlds() const { return _worlds; }
  /// A member that a camera draws, as its cull lists it: its place and its layer.
  struct Seen {
    uint32_t member = 0;
    int32_t layer = 0;
  };
  /// The cull's walk of a run of members, from `first` up to `end`: works out each one's world
  /// matrix (looking up its chain first when it has not been) and keeps it for `World`, its
  /// squared distance from `eye` into its `cullDistance`, and adds it to `boxes`; and writes from
  /// `seen` on, in order, each member that a camera of culling mask `mask` draws if its box is in
  /// view (in the mask and not casting shadows only). Members forced off are passed over.
  /// Returns where the written members end.
  Seen* UpdateWorlds(size_t first, size_t end, Vector3 eye, uint32_t mask, CarriedBoxes& boxes,
                     Seen* seen);
  /// Forgets the members' chains when a transform that they lean on has changed since they were
  /// looked up; a cull calls it before `UpdateWorld`.
  void CheckFolds();

  /// The rows of `variant` `width` floats wide, or the ones to fill for it (those used less
  /// recently: a crowd is drawn by its shadow and colour passes), emptied when they change hands.
  VariantRows& RowsFor(uint64_t variant, uint32_t width);

  /// Where the eye of the last cull of the members stood (their `cullDistance` is from there).
  void SetCullEye(Vector3 eye) { _cullEye = eye; }
  bool CulledFrom(Vector3 eye) const {
    return _cullEye.x == eye.x && _cullEye.y == eye.y && _cullEye.z == eye.z;
  }

  /// The crowd of `mesh` and `material`, made when there is none.
  static RendererCrowd& For(Mesh* mesh, Material* material);
  /// Every crowd, in the order they were made (empty ones until the next `DropEmpty`).
  static const std::vector<std::unique_ptr<RendererCrowd>>& All();
  /// Ends the crowds that have no member left, unless a camera is drawing.
  static void DropEmpty();
  /// Held by a camera while it draws: its lists name crowds and places in them, so no crowd ends
  /// meanwhile (an emptied one ends when the last camera is done).
  static void BeginUse();
  static void EndUse();

 private:
  friend class Renderer;
  friend struct CrowdWorlds;
  /// Adds the renderer as the last member and returns its place.
  uint32_t Join(Renderer& renderer);
  /// Removes the member at `slot`; the last member takes its place (and is told so).
  void Leave(uint32_t slot);
  /// The renderer at `slot` has a new block: its rows are filled again when next drawn.
  void BlockChanged(uint32_t slot) {
    for (VariantRows& rows : _rows)
      rows.Unfill(slot);
  }
  /// The renderer at `slot` set one matrix that its block held already (a turning joint, every
  /// frame): its rows take it where they hold it.
  void MatrixChanged(uint32_t slot, int property, const Matrix4x4& value) {
    for (VariantRows& rows : _rows)
      rows.TakeMatrix(slot, property, value);
  }
  /// Finds the member's source and fixed matrix, marking the transforms folded into it.
  void LookUpChain(Member& member);

  Ref<Mesh> _mesh;
  Ref<Material> _material;
  std::vector<Member> _members;
  /// Each member's world matrix, in the members' order.
  std::vector<KeptWorld> _worlds;
  /// The fixed matrices that members' chains fold to (a few: bodies of one model share theirs).
  std::vector<Matrix4x4> _folds;
  /// The same, spread as the members' products take them.
  std::vector<simd::SpreadColumns> _foldSpreads;
  /// `Transform::FoldedChangeCount` when the members' chains were last good.
  uint64_t _foldsChecked = 0;
  /// Culls in a row that found a folded transform changed, and the culls left in which only
  /// transforms at the identity are folded.
  uint32_t _changesInARow = 0;
  uint32_t _identitiesOnly = 0;
  /// A member's `fold` when its chain ended at a transform that had just moved.
  static constexpr uint16_t kLookUpAgain = UINT16_MAX;
  VariantRows _rows[2];
  uint8_t _lastRows = 0;
  /// No cull yet: no eye stands here.
  Vector3 _cullEye{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
};

}  // namespace velk
