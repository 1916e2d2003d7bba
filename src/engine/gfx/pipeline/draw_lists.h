// The lists in which a render context builds the draws of one call, and what they hold. The
// pipeline keeps one set for each camera frame, so that a steady frame allocates none of them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/gfx/draw_context.h"
#include "engine/gfx/layer_mask.h"
#include "engine/gfx/pipeline/draw_order.h"
#include "engine/gfx/property_sheet.h"
#include "engine/math/matrix4x4.h"

namespace velk {

class Material;
class Mesh;
class Renderer;
class RendererCrowd;
class Transform;
struct ShaderVariant;

namespace detail {

/// One thing to draw: a renderer's sub-mesh with a material pass.
struct DrawItem {
  Renderer* renderer = nullptr;
  Mesh* mesh = nullptr;
  int subMesh = 0;
  Material* material = nullptr;
  int pass = 0;
  int queue = 0;
  float distance = 0.0f;
  bool receiveShadows = true;
  Matrix4x4 matrix;
  /// The renderer's values (with its lightmap placement when it has one).
  const PropertySheet* values = nullptr;
  int lightmap = -1;
  /// The layout of `values` (0: empty), or `kUnknownLayout` for a sheet made for the draw.
  uint32_t layout = 0;
};

constexpr uint32_t kUnknownLayout = UINT32_MAX;

/// A listed draw's index names a crowd's member (in the list of crowd draws) when this bit is set.
constexpr uint32_t kCrowdDraw = 1u << 31;

/// How the draws of one set of a crowd's (`DrawLists::crowdSets`) are made: the crowd, the
/// sub-mesh and the renderers' shadow switch they share, and whether they join instanced draws
/// (their shader takes instances and their blocks' values fit them). Draws of sets of equal `run`
/// share instanced draws; every draw of a set that does not join is drawn alone.
struct CrowdSetDraw {
  /// The crowd's place in `DrawLists::listedCrowds`.
  uint32_t crowd = 0;
  int32_t subMesh = 0;
  bool receiveShadows = true;
  bool joins = false;
  /// The same for sets whose draws share instanced draws.
  uint64_t run = 0;
};

/// Whether a block of one layout joins an instanced draw of a variant (the same for every block
/// of that layout).
struct FitMemo {
  const ShaderVariant* variant;
  uint32_t layout;
  bool fits;
};

}  // namespace detail

/// The lists a context builds its draws in, kept from frame to frame: a steady frame allocates
/// none of them.
struct DrawLists {
  std::vector<detail::DrawItem> items;
  std::vector<DrawOrder> order;
  /// The listed draws' indexes in drawing order.
  std::vector<uint32_t> sequence;
  DrawOrderScratch sortScratch;
  /// Lightmapped renderers carry their placement in the lightmap as a per-renderer value; the
  /// map itself is shared by every renderer of that index.
  std::deque<PropertySheet> placed;
  /// The listed draws of crowds' members, the first `crowdListed` of these: each one's sort key
  /// (its set and distance) and its member's place in its crowd (the room only grows, so that a
  /// steady frame writes each draw once); the sets of keys that the draws share, and how each
  /// set's draws are made.
  std::vector<SetDraw> crowdKeys;
  std::vector<uint32_t> crowdMembers;
  size_t crowdListed = 0;
  std::vector<DrawSet> crowdSets;
  std::vector<detail::CrowdSetDraw> crowdSetDraws;
  /// The crowds that the sets name, each once.
  std::vector<RendererCrowd*> listedCrowds;
  std::vector<Matrix4x4> matrices;
  std::vector<const PropertySheet*> values;
  /// The members of one instanced draw of a crowd, in its first places (room for the most an
  /// instanced draw takes).
  std::vector<uint32_t> members;
  std::vector<detail::FitMemo> memo;
};

}  // namespace velk
