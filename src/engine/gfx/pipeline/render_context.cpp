// The context that passes draw through: command buffers, the skybox and the renderers of a call,
// which it lists, sorts and draws in instanced runs wherever the shader allows.
#include <algorithm>
#include <memory>

#include "engine/gfx/culling.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/pipeline/draw_lists.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer_crowd.h"

namespace velk {
namespace {

using detail::CrowdSetDraw;
using detail::DrawItem;
using detail::FitMemo;
using detail::kCrowdDraw;
using detail::kUnknownLayout;
using detail::LayerIn;

/// Does a pass of this shader match one of the tags asked for?
int MatchPass(Shader& shader, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    for (int p = 0; p < shader.PassCount(); ++p) {
      const auto& tags = shader.GetPass(p).tags;
      auto it = tags.find("LightMode");
      std::string mode = it == tags.end() ? "SRPDefaultUnlit" : it->second;
      if (mode == name) return p;
    }
  }
  return -1;
}

/// The pass of a shader that a call's tags name, kept for the last shader asked about: the draws
/// of a call share a few shaders.
class PassLookup {
 public:
  explicit PassLookup(const std::vector<std::string>& names) : _names(names) {}
  int For(Shader& shader) {
    if (&shader != _shader) {
      _shader = &shader;
      _pass = MatchPass(shader, _names);
    }
    return _pass;
  }

 private:
  const std::vector<std::string>& _names;
  const Shader* _shader = nullptr;
  int _pass = -1;
};

/// The material a draw is made with in a call and its pass: the call's override material and pass,
/// or the material itself with the pass its shader has for the call's tags. `pass` below 0: the
/// draw is not made in this call.
struct CallPass {
  Material* use = nullptr;
  int pass = -1;
};

CallPass PassFor(const DrawingSettings& drawing, Material* material, PassLookup& lookup) {
  if (drawing.overrideMaterial) {
    return {drawing.overrideMaterial.Get(), drawing.overrideMaterialPassIndex};
  }
  return {material, lookup.For(*material->GetShader())};
}

bool QueueInRange(const FilteringSettings& filtering, int queue) {
  return queue >= filtering.renderQueueRange.lowerBound &&
         queue <= filtering.renderQueueRange.upperBound;
}

/// Squared distance from `eye` to a world matrix's position, read from its elements in place: the
/// position copied out on its own stalled the listing loop on every renderer.
float SquaredDistance(const Matrix4x4& matrix, const Vector3& eye) {
  const float* at = matrix.Data();
  const float dx = at[12] - eye.x;
  const float dy = at[13] - eye.y;
  const float dz = at[14] - eye.z;
  return dx * dx + dy * dy + dz * dz;
}

/// The per-renderer keywords laid over a draw's material keywords.
const std::vector<std::string>& ExtraKeywords(bool receiveShadows, bool lightmapped) {
  static const std::vector<std::string> kChoices[4] = {
      {}, {"_RECEIVE_SHADOWS_OFF"}, {"LIGHTMAP_ON"}, {"_RECEIVE_SHADOWS_OFF", "LIGHTMAP_ON"}};
  return kChoices[(receiveShadows ? 0 : 1) + (lightmapped ? 2 : 0)];
}

/// Whether the variant reads the value as one for the whole draw (a uniform, texture or buffer).
bool ReadsPerDraw(const ShaderVariant& variant, int id) {
  for (const auto& u : variant.uniforms) {
    if (u.property == id) return true;
  }
  for (const auto& s : variant.samplers) {
    if (s.property == id) return true;
  }
  for (const auto& b : variant.blocks) {
    if (b.property == id) return true;
  }
  return false;
}

/// Whether a renderer's block can join an instanced draw: the variant takes each of its values
/// per instance or does not read it at all. A shadow caster that ignores the colour must not
/// draw every coloured renderer on its own.
bool BlockFitsInstancing(const PropertySheet& block, const ShaderVariant& variant) {
  for (const auto& [id, value] : block.Values()) {
    bool perInstance = false;
    for (const auto& a : variant.instanceAttributes)
      perInstance = perInstance || a.property == id;
    if (!perInstance && ReadsPerDraw(variant, id)) return false;
  }
  return true;
}

/// What a call asks of every member of a crowd that it lists, the same for the whole crowd.
struct MemberFilter {
  uint32_t layerMask = 0;
  uint32_t renderingLayerMask = 0;
  bool castersOnly = false;
  /// Transparent draws: the member's sorting order is its draws' group.
  bool byGroup = false;
  /// The cull's distances serve; else each member's is worked out from its world matrix.
  bool cullDistances = false;
  int subMeshes = 1;
  int visibleClock = 0;
  Vector3 eye;
};

/// The set of a listed member's draws, and what it was found for.
struct KnownSet {
  uint32_t layout = 0;
  bool shadows = false;
  bool joins = false;
  bool known = false;
  uint32_t set = 0;
};

/// Where the next listed draw's key and member go.
struct ListedDraws {
  SetDraw* keys;
  uint32_t* members;
};

/// Lists the draws of one run of a crowd's members that pass `filter`, a key and a member a
/// sub-mesh, and marks each of those members seen. Their sets come from `lookUp` (the last set
/// found, its member, its group: the set found for that member), asked only when a member's block
/// layout, shadow switch or group differs from the last one's: the walk itself is a few compares
/// and stores a member, its state in registers. `kPlain`: the filter's common case (a call that
/// sorts by material, not for shadow casters only, by the cull's distances, of a mesh of one
/// sub-mesh), with the rest of the filter left out of the walk.
template <bool kPlain, class LookUp>
[[gnu::noinline]] ListedDraws ListMembers(std::span<const CrowdMemberList::Member> refs,
                                          RendererCrowd& crowd, const MemberFilter& filter,
                                          LookUp& lookUp, ListedDraws out) {
  const std::span<RendererCrowd::Member> all = crowd.Members();
  const size_t size = all.size();
  const uint32_t layerMask = filter.layerMask;
  const uint32_t renderingLayerMask = filter.renderingLayerMask;
  const bool castersOnly = !kPlain && filter.castersOnly;
  const bool cullDistances = kPlain || filter.cullDistances;
  const bool byGroup = !kPlain && filter.byGroup;
  const int subMeshes = kPlain ? 1 : filter.subMeshes;
  const int visibleClock = filter.visibleClock;
  SetDraw* keys = out.keys;
  uint32_t* members = out.members;
  KnownSet known;
  // -1 until a set is found, then the found set's shadow switch.
  int knownShadows = -1;
  uint32_t knownLayout = 0;
  int knownGroup = -1;
  uint32_t knownSet = 0;
  for (const CrowdMemberList::Member& ref : refs) {
    // A member that left since the cull is not drawn; the one that took its place may be
    // drawn twice in this frame.
    if (ref.member >= size) continue;
    if (!LayerIn(layerMask, ref.layer)) continue;
    RendererCrowd::Member& member = all[ref.member];
    if ((member.renderingLayerMask & renderingLayerMask) == 0) continue;
    if (castersOnly && member.shadowCasting == ShadowCastingMode::Off) continue;
    const float distance =
        cullDistances ? member.cullDistance : SquaredDistance(crowd.World(ref.member), filter.eye);
    const int group = byGroup ? member.sortingOrder : -1;
    if (member.blockLayout != knownLayout || int{member.receiveShadows} != knownShadows ||
        group != knownGroup) [[unlikely]] {
      known = lookUp(known, member, group);
      knownShadows = known.shadows ? 1 : 0;
      knownLayout = known.layout;
      knownGroup = group;
      knownSet = known.set;
    }
    // Most meshes have one sub-mesh: a draw a member.
    *keys++ = {knownSet, distance};
    *members++ = ref.member;
    for (int s = 1; s < subMeshes; ++s) {
      *keys++ = {knownSet + static_cast<uint32_t>(s), distance};
      *members++ = ref.member;
    }
    // Every listed draw is drawn below, alone or in a run: the member is marked while its
    // line is at hand rather than looked up again after its draw.
    member.visibleFrame = visibleClock;
  }
  return {keys, members};
}

/// One `DrawRenderers` call, in the lists of its context: what the call draws is listed (the
/// culled renderers, then the crowds' members), sorted, and drawn in runs.
class RendererDraws {
 public:
  RendererDraws(DrawLists& lists, RenderStats& stats, const DrawingSettings& drawing,
                const FilteringSettings& filtering, Vector3 eye)
      : _lists(lists),
        _stats(stats),
        _drawing(drawing),
        _filtering(filtering),
        _eye(eye),
        _passes(drawing.passNames) {
    _lists.items.clear();
    _lists.order.clear();
    _lists.placed.clear();
    _lists.crowdListed = 0;
    _lists.crowdSets.clear();
    _lists.crowdSetDraws.clear();
    _lists.listedCrowds.clear();
    _lists.memo.clear();
  }

  void ListRenderers(const CullingResults& culling);
  void ListCrowds(const CullingResults& culling);
  void Sort();
  void DrawListed(DrawContext& draw);
  /// Draws queued for the frame by code.
  void DrawQueued(DrawContext& draw, uint32_t cameraMask);

 private:
  template <class Values>
  bool FitsLayout(uint32_t layout, Values&& values, const ShaderVariant& variant);
  bool Fits(const DrawItem& item, const ShaderVariant& variant);
  /// Draws the run of listed renderers that starts at `i`; returns where it ends.
  size_t DrawRendererRun(DrawContext& draw, size_t i);
  /// A run of a crowd's members: as a run of single renderers, with each member's matrix and
  /// values read from the crowd's arrays. Returns where the run ends.
  size_t DrawCrowdRun(DrawContext& draw, size_t i);

  DrawLists& _lists;
  RenderStats& _stats;
  const DrawingSettings& _drawing;
  const FilteringSettings& _filtering;
  const Vector3 _eye;
  PassLookup _passes;
  // A crowd's draws in one call share its pass, found again as the listing found it.
  const RendererCrowd* _passFoundFor = nullptr;
  int _foundPass = -1;
};

void RendererDraws::ListRenderers(const CullingResults& culling) {
  std::vector<DrawItem>& items = _lists.items;
  std::vector<DrawOrder>& order = _lists.order;
  std::deque<PropertySheet>& placed = _lists.placed;
  static const int kLightmapST = PropertyToID("velk_LightmapST");
  const auto& lightmaps = LightmapSettings::lightmaps;
  const auto& source = _drawing.shadowCastersOnly ? culling.ShadowCasters() : culling.renderers;
  // The cull's records hold what it already asked of each renderer it kept.
  const bool recorded =
      !_drawing.shadowCastersOnly && culling.visible.size() == culling.renderers.size();
  for (size_t r = 0; r < source.size(); ++r) {
    Renderer* renderer = source[r];
    if (!renderer) continue;
    const VisibleRenderer* seen =
        recorded && culling.visible[r].renderer == renderer ? &culling.visible[r] : nullptr;
    if (!LayerIn(_filtering.layerMask, seen ? seen->layer : renderer->GetLayer())) continue;
    const uint32_t renderingLayers =
        seen ? seen->renderingLayerMask : renderer->GetRenderingLayerMask();
    if ((renderingLayers & _filtering.renderingLayerMask) == 0) continue;
    if (_drawing.shadowCastersOnly && renderer->GetShadowCastingMode() == ShadowCastingMode::Off) {
      continue;
    }
    int materials = seen ? seen->materials : renderer->MaterialCount();
    if (materials == 0) continue;
    Mesh* mesh = seen ? seen->mesh : renderer->GetDrawMesh();
    if (!mesh) continue;
    const PropertySheet* values = &renderer->PropertyValues();
    uint32_t layout = seen ? seen->blockLayout : renderer->BlockLayout();
    int lightmap = seen ? seen->lightmap : renderer->GetLightmapIndex();
    bool placedValues = false;
    bool positioned = false;
    Matrix4x4 matrix;
    float distance = 0.0f;
    int subMeshes = std::max(mesh->SubMeshCount(), materials);
    for (int s = 0; s < subMeshes; ++s) {
      const int slot = std::min(s, materials - 1);
      Material* material = seen && slot == 0 ? seen->material : renderer->GetSharedMaterial(slot);
      if (IsNull(material) || IsNull(material->GetShader())) continue;
      const int queue = material->GetRenderQueue();
      if (!QueueInRange(_filtering, queue)) continue;
      const auto [use, pass] = PassFor(_drawing, material, _passes);
      if (pass < 0) continue;
      // Only renderers that draw in this call pay for their matrix and lightmap values.
      if (!positioned) {
        positioned = true;
        matrix = seen ? seen->matrix : renderer->DrawMatrix();
        distance = SquaredDistance(matrix, _eye);
      }
      if (!placedValues) {
        placedValues = true;
        if (lightmap >= 0 && lightmap < static_cast<int>(lightmaps.size()) && lightmaps[lightmap]) {
          placed.push_back(*values);
          placed.back().SetVector(kLightmapST, renderer->GetLightmapScaleOffset());
          values = &placed.back();
          layout = kUnknownLayout;
        } else {
          lightmap = -1;
        }
      }
      const int sortingOrder = seen ? seen->sortingOrder : renderer->GetSortingOrder();
      const bool receiveShadows = seen ? seen->receiveShadows : renderer->GetReceiveShadows();
      order.push_back(
          {queue, _drawing.sorting == SortingCriteria::CommonTransparent ? sortingOrder : lightmap,
           use, mesh, distance, static_cast<uint32_t>(items.size())});
      // Filled in place: a whole item built aside and copied in stalled on its matrix.
      DrawItem& item = items.emplace_back();
      item.renderer = renderer;
      item.mesh = mesh;
      item.subMesh = std::min(s, mesh->SubMeshCount() - 1);
      item.material = use;
      item.pass = pass;
      item.queue = queue;
      item.distance = distance;
      item.receiveShadows = receiveShadows;
      item.matrix = matrix;
      item.values = values;
      item.lightmap = lightmap;
      item.layout = layout;
    }
  }
}

// A crowd's members come from its arrays: what the crowd shares is worked out once a crowd. A
// member's draw is listed as its key and its place in the crowd: how it is drawn (alone, or in an
// instanced draw with which others) is its key's set's, so that neither finding its run nor
// drawing it reads the member again.
void RendererDraws::ListCrowds(const CullingResults& culling) {
  std::vector<SetDraw>& crowdKeys = _lists.crowdKeys;
  std::vector<uint32_t>& crowdMembers = _lists.crowdMembers;
  std::vector<DrawSet>& crowdSets = _lists.crowdSets;
  std::vector<CrowdSetDraw>& setDraws = _lists.crowdSetDraws;
  std::vector<RendererCrowd*>& listedCrowds = _lists.listedCrowds;
  const bool byGroup = _drawing.sorting == SortingCriteria::CommonTransparent;
  const CrowdMemberList& crowdSource =
      _drawing.shadowCastersOnly ? culling.CrowdShadowCasters() : culling.crowdMembers;
  const int visibleClock = Renderer::VisibleClock();
  for (size_t run = 0; run < crowdSource.Runs().size(); ++run) {
    RendererCrowd& crowd = *crowdSource.Runs()[run].crowd;
    Material* material = crowd.GetMaterial();
    Mesh* mesh = crowd.GetMesh();
    if (IsNull(material) || IsNull(material->GetShader()) || IsNull(mesh)) continue;
    const int crowdQueue = material->GetRenderQueue();
    if (!QueueInRange(_filtering, crowdQueue)) continue;
    const auto [crowdUse, crowdPass] = PassFor(_drawing, material, _passes);
    if (crowdPass < 0) continue;
    const int crowdSubMeshes = std::max(mesh->SubMeshCount(), 1);
    const int crowdLastSubMesh = mesh->SubMeshCount() - 1;
    // The cull's distances serve when it stood where this camera stands (not for a cull made
    // for another camera, or one made since from elsewhere).
    const bool crowdDistances = crowd.CulledFrom(_eye);
    // A list names a crowd once for each run of its members, mostly in one run.
    const auto listed = std::find(listedCrowds.begin(), listedCrowds.end(), &crowd);
    const auto crowdIndex = static_cast<uint32_t>(listed - listedCrowds.begin());
    if (listed == listedCrowds.end()) listedCrowds.push_back(&crowd);
    // A member joins instanced draws when the shader takes instances and its block's values fit
    // the variant its shadow switch picks: found once a crowd for each switch, and for each block
    // layout as it changes from member to member (a crowd's blocks mostly share theirs).
    Shader* shader = crowdUse->GetShader();
    const bool instancing = _drawing.enableInstancing && shader->SupportsInstancing();
    const ShaderVariant* variants[2] = {};
    bool variantFound[2] = {};
    auto variantFor = [&](bool receiveShadows) {
      const int at = receiveShadows ? 1 : 0;
      if (!variantFound[at]) {
        variantFound[at] = true;
        variants[at] = shader->GetVariant(crowdPass, crowdUse->Keywords(),
                                          ExtraKeywords(receiveShadows, false), true);
      }
      return variants[at];
    };
    // The run's draws share every key but the group (a transparent member's sorting order), and
    // how they are drawn: one set for each of those, looked up again only when they change. A
    // set is made for each sub-mesh at once, the first one's number the member's.
    const auto runSets = static_cast<uint32_t>(crowdSets.size());
    uint32_t set = UINT32_MAX;
    auto setOf = [&](int group, bool receiveShadows, bool joins) {
      auto same = [&](uint32_t at) {
        return crowdSets[at].group == group && setDraws[at].receiveShadows == receiveShadows &&
               setDraws[at].joins == joins;
      };
      if (set != UINT32_MAX && same(set)) return set;
      for (set = runSets; set < crowdSets.size(); set += static_cast<uint32_t>(crowdSubMeshes)) {
        if (same(set)) return set;
      }
      for (int s = 0; s < crowdSubMeshes; ++s) {
        const int32_t subMesh = std::min(s, crowdLastSubMesh);
        crowdSets.push_back({crowdQueue, group, crowdUse, mesh});
        const uint64_t joined = uint64_t{crowdIndex} << 33 |
                                uint64_t{static_cast<uint32_t>(subMesh)} << 1 |
                                (receiveShadows ? 1u : 0u);
        setDraws.push_back({crowdIndex, subMesh, receiveShadows, joins, joins ? joined : 0});
      }
      return set;
    };
    // The set of a member whose block layout, shadow switch or group differs from the last
    // member's, off the members' walk.
    auto lookUp = [&](KnownSet known, const RendererCrowd::Member& member, int group)
        __attribute__((noinline)) {
      if (!known.known || member.blockLayout != known.layout ||
          member.receiveShadows != known.shadows) {
        known.known = true;
        known.layout = member.blockLayout;
        known.shadows = member.receiveShadows;
        const ShaderVariant* variant = instancing ? variantFor(known.shadows) : nullptr;
        known.joins = variant != nullptr && FitsLayout(
                                                known.layout,
                                                [&]() -> const PropertySheet& {
                                                  return member.renderer->PropertyValues();
                                                },
                                                *variant);
      }
      known.set = setOf(group, known.shadows, known.joins);
      return known;
    };
    const std::span<const CrowdMemberList::Member> refs = crowdSource.MembersOf(run);
    const size_t before = _lists.crowdListed;
    const size_t most = before + refs.size() * size_t(crowdSubMeshes);
    if (crowdKeys.size() < most) {
      crowdKeys.resize(most);
      crowdMembers.resize(most);
    }
    const MemberFilter filter{_filtering.layerMask,
                              _filtering.renderingLayerMask,
                              _drawing.shadowCastersOnly,
                              byGroup,
                              crowdDistances,
                              crowdSubMeshes,
                              visibleClock,
                              _eye};
    const ListedDraws room{crowdKeys.data() + before, crowdMembers.data() + before};
    const bool plain = crowdDistances && !byGroup && crowdSubMeshes == 1 && !filter.castersOnly;
    const ListedDraws written = plain ? ListMembers<true>(refs, crowd, filter, lookUp, room)
                                      : ListMembers<false>(refs, crowd, filter, lookUp, room);
    _lists.crowdListed = static_cast<size_t>(written.keys - crowdKeys.data());
  }
}

// The keys are sorted, not the items: they are small, and the item's index keeps equal keys in
// the order they were listed. `group` is the lightmap for opaques and the sorting order for
// transparents.
void RendererDraws::Sort() {
  const std::vector<DrawOrder>& order = _lists.order;
  const std::span<const SetDraw> crowdKeys(_lists.crowdKeys.data(), _lists.crowdListed);
  std::vector<uint32_t>& sequence = _lists.sequence;
  if (_drawing.sorting != SortingCriteria::None) {
    SortDrawIndexes(order, _lists.crowdSets, crowdKeys, kCrowdDraw,
                    _drawing.sorting == SortingCriteria::CommonTransparent, _lists.sortScratch,
                    sequence);
  } else {
    sequence.resize(order.size() + crowdKeys.size());
    for (size_t i = 0; i < order.size(); ++i)
      sequence[i] = order[i].index;
    for (size_t k = 0; k < crowdKeys.size(); ++k)
      sequence[order.size() + k] = kCrowdDraw | static_cast<uint32_t>(k);
  }
}

// Whether a block fits is the same for every block of one layout: it is decided once per variant
// and layout, without reading the other blocks. The values are asked for only when their layout
// is new: a crowd's member lies apart from its renderer.
template <class Values>
bool RendererDraws::FitsLayout(uint32_t layout, Values&& values, const ShaderVariant& variant) {
  if (layout == 0) return true;
  if (layout == kUnknownLayout) return BlockFitsInstancing(values(), variant);
  for (const FitMemo& known : _lists.memo) {
    if (known.variant == &variant && known.layout == layout) return known.fits;
  }
  const bool fit = BlockFitsInstancing(values(), variant);
  _lists.memo.push_back({&variant, layout, fit});
  return fit;
}

bool RendererDraws::Fits(const DrawItem& item, const ShaderVariant& variant) {
  return FitsLayout(
      item.layout, [&]() -> const PropertySheet& { return *item.values; }, variant);
}

// Runs of equal mesh, sub-mesh, material and pass become one instanced draw when the shader takes
// instances and each block holds only per-instance values.
void RendererDraws::DrawListed(DrawContext& draw) {
  const std::vector<uint32_t>& sequence = _lists.sequence;
  for (size_t i = 0; i < sequence.size();) {
    i = (sequence[i] & kCrowdDraw) != 0 ? DrawCrowdRun(draw, i) : DrawRendererRun(draw, i);
  }
  draw.SetExtraKeywords({});
}

size_t RendererDraws::DrawRendererRun(DrawContext& draw, size_t i) {
  static const int kLightmap = PropertyToID("velk_Lightmap");
  const std::vector<uint32_t>& sequence = _lists.sequence;
  const std::vector<DrawItem>& items = _lists.items;
  std::vector<Matrix4x4>& matrices = _lists.matrices;
  std::vector<const PropertySheet*>& values = _lists.values;
  const DrawItem& first = items[sequence[i]];
  size_t end = i + 1;
  Shader* shader = first.material->GetShader();
  bool instancing = _drawing.enableInstancing && shader->SupportsInstancing();
  const auto& extra = ExtraKeywords(first.receiveShadows, first.lightmap >= 0);
  draw.SetExtraKeywords(extra);
  const ShaderVariant* variant =
      instancing ? shader->GetVariant(first.pass, first.material->Keywords(), extra, true)
                 : nullptr;
  // A run's items are gathered as it is found.
  matrices.clear();
  values.clear();
  if (variant && Fits(first, *variant)) {
    matrices.push_back(first.matrix);
    values.push_back(first.values);
    while (end < sequence.size() && end - i < Graphics::kMaxInstancesPerDraw) {
      if ((sequence[end] & kCrowdDraw) != 0) break;
      const DrawItem& next = items[sequence[end]];
      if (next.mesh != first.mesh || next.subMesh != first.subMesh ||
          next.material != first.material || next.pass != first.pass ||
          next.receiveShadows != first.receiveShadows || next.lightmap != first.lightmap ||
          !Fits(next, *variant)) {
        break;
      }
      matrices.push_back(next.matrix);
      values.push_back(next.values);
      next.renderer->MarkVisible();
      ++end;
    }
  }
  PropertySheet shared;
  if (first.lightmap >= 0) {
    shared.SetTexture(kLightmap, LightmapSettings::lightmaps[first.lightmap].Get());
  }
  if (end - i > 1) {
    draw.DrawMeshInstanced(first.mesh, first.subMesh, first.material, first.pass,
                           {matrices, values, &shared});
  } else if (first.lightmap >= 0) {
    shared.Merge(*first.values);
    draw.DrawMesh(first.mesh, first.subMesh, first.material, first.pass, first.matrix, &shared);
  } else {
    draw.DrawMesh(first.mesh, first.subMesh, first.material, first.pass, first.matrix,
                  first.values);
  }
  first.renderer->MarkVisible();
  _stats.drawnRenderers += static_cast<int>(end - i);
  ++_stats.batches;
  return end;
}

size_t RendererDraws::DrawCrowdRun(DrawContext& draw, size_t i) {
  const std::vector<uint32_t>& sequence = _lists.sequence;
  const std::vector<SetDraw>& crowdKeys = _lists.crowdKeys;
  const std::vector<uint32_t>& crowdMembers = _lists.crowdMembers;
  const std::vector<CrowdSetDraw>& setDraws = _lists.crowdSetDraws;
  std::vector<uint32_t>& members = _lists.members;
  const uint32_t first = sequence[i] & ~kCrowdDraw;
  const CrowdSetDraw& how = setDraws[crowdKeys[first].set];
  RendererCrowd& crowd = *_lists.listedCrowds[how.crowd];
  // A crowd's draws in one call share its material (or the override), so a run's are equal.
  Material* material =
      _drawing.overrideMaterial ? _drawing.overrideMaterial.Get() : crowd.GetMaterial();
  if (&crowd != _passFoundFor) {
    _passFoundFor = &crowd;
    _foundPass = _drawing.overrideMaterial
                     ? _drawing.overrideMaterialPassIndex
                     : MatchPass(*crowd.GetMaterial()->GetShader(), _drawing.passNames);
  }
  const int pass = _foundPass;
  Mesh* mesh = crowd.GetMesh();
  draw.SetExtraKeywords(ExtraKeywords(how.receiveShadows, false));
  // The room only grows, to the most an instanced draw takes: the run is written in place.
  constexpr size_t kMost = Graphics::kMaxInstancesPerDraw;
  if (members.size() < kMost) members.resize(kMost);
  uint32_t* const out = members.data();
  out[0] = crowdMembers[first];
  size_t end = i + 1;
  if (how.joins) {
    const uint32_t firstSet = crowdKeys[first].set;
    const size_t last = std::min(sequence.size(), i + kMost);
    for (; end < last; ++end) {
      const uint32_t at = sequence[end];
      if ((at & kCrowdDraw) == 0) break;
      const uint32_t next = at & ~kCrowdDraw;
      // Most of a run shares the first draw's set.
      const uint32_t set = crowdKeys[next].set;
      if (set != firstSet) {
        const CrowdSetDraw& nextHow = setDraws[set];
        if (!nextHow.joins || nextHow.run != how.run) break;
      }
      out[end - i] = crowdMembers[next];
    }
  }
  const size_t count = end - i;
  if (count > 1) {
    draw.DrawCrowdInstanced(mesh, how.subMesh, material, pass, crowd,
                            std::span<const uint32_t>(out, count));
  } else {
    draw.DrawMesh(mesh, how.subMesh, material, pass, crowd.World(out[0]),
                  &crowd.Members()[out[0]].renderer->PropertyValues());
  }
  _stats.drawnRenderers += static_cast<int>(count);
  ++_stats.batches;
  return end;
}

void RendererDraws::DrawQueued(DrawContext& draw, uint32_t cameraMask) {
  for (const auto& queued : FrameDraws()) {
    // A material without a shader draws nothing: it may have lost it since the draw was queued.
    if (!queued.material || IsNull(queued.material->GetShader()) || !queued.mesh) continue;
    if (!LayerIn(_filtering.layerMask & cameraMask, queued.layer)) continue;
    if (_drawing.shadowCastersOnly && !queued.castShadows) continue;
    if (!QueueInRange(_filtering, queued.material->GetRenderQueue())) continue;
    const auto [use, pass] = PassFor(_drawing, queued.material.Get(), _passes);
    if (pass < 0) continue;
    draw.SetExtraKeywords(ExtraKeywords(queued.receiveShadows, false));
    if (queued.arguments) {
      draw.DrawMeshIndirect(queued.mesh.Get(), queued.subMesh, use, pass, queued.arguments.Get(),
                            static_cast<uint32_t>(queued.argumentsOffset), &queued.block);
    } else {
      draw.DrawMeshInstanced(queued.mesh.Get(), queued.subMesh, use, pass,
                             {queued.matrices, {}, &queued.block});
    }
    ++_stats.batches;
  }
  draw.SetExtraKeywords({});
}

}  // namespace

ScriptableRenderContext::ScriptableRenderContext(RenderingData& data)
    : _data(data), _ownLists(std::make_unique<DrawLists>()), _lists(_ownLists.get()) {}

ScriptableRenderContext::ScriptableRenderContext(RenderingData& data, DrawLists& lists)
    : _data(data), _lists(&lists) {}

ScriptableRenderContext::~ScriptableRenderContext() = default;

void ScriptableRenderContext::ExecuteCommandBuffer(CommandBuffer& buffer) {
  const auto& cd = _data.cameraData;
  buffer.Execute({cd.colorTarget, &cd.view, &cd.projection});
}

void ScriptableRenderContext::RestoreCameraTarget() {
  auto& draw = DrawContext::Get();
  const auto& cd = _data.cameraData;
  draw.SetRenderTarget(cd.colorTarget);
  draw.SetViewport(cd.pixelRect);
  draw.SetViewProjection(cd.view, cd.projection);
}

void ScriptableRenderContext::DrawSkybox(Camera& camera) {
  Material* sky = RenderSettings::skybox.Get();
  if (!sky) return;
  static Ref<Mesh> cube;
  if (!cube) cube = Mesh::CreateCube(1.0f);
  Transform* transform = camera.GetTransform();
  Vector3 at = transform ? transform->GetPosition() : Vector3::Zero();
  float size = camera.GetFarClipPlane() * 0.5f;
  DrawContext::Get().DrawMesh(cube.Get(), 0, sky, 0,
                              Matrix4x4::TRS(at, Quaternion::Identity(), {size, size, size}));
}

void ScriptableRenderContext::DrawRenderers(const CullingResults& culling,
                                            const DrawingSettings& drawing,
                                            const FilteringSettings& filtering) {
  auto& draw = DrawContext::Get();
  Camera* camera = _data.cameraData.camera;
  Vector3 eye =
      camera && camera->GetTransform() ? camera->GetTransform()->GetPosition() : Vector3::Zero();
  RendererDraws draws(*_lists, _stats, drawing, filtering, eye);
  draws.ListRenderers(culling);
  draws.ListCrowds(culling);
  draws.Sort();
  draws.DrawListed(draw);
  draws.DrawQueued(draw, camera ? camera->GetCullingMask() : 0xFFFFFFFFu);
}

}  // namespace velk
