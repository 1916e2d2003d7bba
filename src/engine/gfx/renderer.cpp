#include "engine/gfx/renderer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/gfx/culling.h"
#include "engine/gfx/renderer_crowd.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

/// The enabled renderers in the order they were enabled; a disabled one leaves a gap until the
/// gaps make up half the list. A renderer leaves the list when it is disabled and, at the latest,
/// when it is freed, so the entries need no handle of their own.
struct RendererList {
  std::vector<Renderer*> entries;
  size_t holes = 0;
};

RendererList& Registry() {
  static RendererList renderers;
  return renderers;
}

int gVisibleClock = 0;

// A soldier's body is a mesh renderer: the heap's size classes step by 16 bytes here.
static_assert(sizeof(MeshRenderer) <= 112);
// And a mesh filter, where they step by 8.
static_assert(sizeof(MeshFilter) == sizeof(Component) + sizeof(Ref<Mesh>));

/// The filters that made their own copy of their mesh: only callers that edit a model's geometry
/// ask for one, so the many filters of a crowd keep no flag for it. Kept for the whole process, as
/// filters may outlive any static.
std::unordered_set<const MeshFilter*>& CopiedMeshFilters() {
  static auto* filters = new std::unordered_set<const MeshFilter*>();
  return *filters;
}

/// The private material copies that renderers made (`Renderer::GetMaterial`), by renderer: only
/// callers that change one renderer's look ask for one, so the many renderers of a crowd keep no
/// room for it. Kept for the whole process, as renderers may outlive any static.
std::unordered_map<const Renderer*, Ref<Material>>& MaterialCopies() {
  static auto* copies = new std::unordered_map<const Renderer*, Ref<Material>>();
  return *copies;
}

Bounds Transformed(const Bounds& local, const Matrix4x4& m) {
  // Every renderer of every camera comes through here, and the crowds' cull sums the same.
  return CarryBounds(local, m);
}

}  // namespace

Material* Renderer::MaterialCopy() const {
  if (!_hasMaterialCopy) return nullptr;
  auto found = MaterialCopies().find(this);
  return found == MaterialCopies().end() ? nullptr : found->second.Get();
}

void Renderer::ForgetMaterialCopy() {
  if (!std::exchange(_hasMaterialCopy, false)) return;
  MaterialCopies().erase(this);
}

Material* Renderer::GetSharedMaterial(int index) const {
  if (index < 0 || index >= static_cast<int>(_materials.size())) return nullptr;
  if (index == 0 && _hasMaterialCopy) {
    if (Material* copy = MaterialCopy()) return copy;
  }
  return _materials[index].Get();
}

void Renderer::SetSharedMaterial(Material* material) {
  if (_materials.empty()) _materials.resize(1);
  _materials[0] = Ref<Material>(material);
  ForgetMaterialCopy();
  Relist();
}

std::vector<Material*> Renderer::GetSharedMaterials() const {
  std::vector<Material*> out;
  for (int i = 0; i < MaterialCount(); ++i)
    out.push_back(GetSharedMaterial(i));
  return out;
}

void Renderer::SetSharedMaterials(std::span<Material* const> materials) {
  _materials.resize(materials.size());
  for (size_t i = 0; i < materials.size(); ++i)
    _materials[i] = Ref<Material>(materials[i]);
  ForgetMaterialCopy();
  Relist();
}

Material* Renderer::GetMaterial() {
  if (Material* copy = MaterialCopy()) return copy;
  Material* shared = _materials.empty() ? nullptr : _materials[0].Get();
  if (!shared) return nullptr;
  Ref<Material> copy = Material::Copy(*shared);
  copy->SetName(shared->GetName() + " (Instance)");
  Material* made = copy.Get();
  MaterialCopies()[this] = std::move(copy);
  _hasMaterialCopy = true;
  Relist();
  return made;
}

std::vector<Material*> Renderer::GetMaterials() {
  std::vector<Material*> out;
  if (!_materials.empty()) out.push_back(GetMaterial());
  for (int i = 1; i < MaterialCount(); ++i)
    out.push_back(_materials[i].Get());
  return out;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const { out.Values() = _block; }

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block) {
  if (block) {
    // The many bodies of a crowd that show alike keep their values once.
    _block.ShareValues(block->Values());
  } else {
    _block.Clear();
  }
  if (_crowd) {
    _crowd->BlockChanged(CrowdSlot());
    WriteCrowdMember();
  }
}

void Renderer::SetPropertyBlockMatrix(int id, const Matrix4x4& value) {
  const size_t held = _block.Count();
  _block.SetMatrix(id, value);
  // A value the block held already (a turning joint, every frame) leaves its layout, and so its
  // crowd's member, as they were: only the rows take the matrix.
  if (_block.Count() == held) {
    if (_crowd) _crowd->MatrixChanged(CrowdSlot(), id, value);
    return;
  }
  if (_crowd) {
    _crowd->BlockChanged(CrowdSlot());
    WriteCrowdMember();
  }
}

void Renderer::SetLightmapIndex(int index) {
  _lightmapIndex = index;
  Relist();
}

bool Renderer::IsVisible() const {
  const int frame = _crowd ? _crowd->_members[CrowdSlot()].visibleFrame : _visibleFrame;
  return frame >= 0 && frame + 1 >= VisibleClock();
}

int Renderer::GetLayer() const {
  SceneObject* object = GetSceneObject();
  return object ? object->GetLayer() : 0;
}

Transform* Renderer::DrawTransform() const {
  return _drawTransform ? _drawTransform : GetTransform();
}

Matrix4x4 Renderer::DrawMatrix() const {
  Transform* transform = DrawTransform();
  return transform ? transform->GetLocalToWorldMatrix() : Matrix4x4::Identity();
}

Bounds Renderer::GetLocalBounds() {
  Mesh* mesh = GetDrawMesh();
  return mesh ? mesh->GetBounds() : Bounds();
}

Bounds Renderer::GetBounds() { return Transformed(GetLocalBounds(), DrawMatrix()); }

Bounds Renderer::TransformBounds(const Bounds& local, const Matrix4x4& matrix) {
  return Transformed(local, matrix);
}

void Renderer::MarkVisible() {
  if (_crowd) {
    _crowd->_members[CrowdSlot()].visibleFrame = gVisibleClock;
  } else {
    _visibleFrame = gVisibleClock;
  }
}
int Renderer::VisibleClock() { return gVisibleClock; }
void Renderer::AdvanceVisibleClock() { ++gVisibleClock; }

Renderer::~Renderer() {
  Unregister();
  ForgetMaterialCopy();
}

void Renderer::OnEnable() {
  Unregister();
  _drawTransform = GetTransform();
  Relist();
}

bool Renderer::CrowdKey(const Component* leaving, Mesh*& mesh, Material*& material) const {
  // Lightmapped renderers carry their placement as a value of their own; renderers of several
  // materials draw several things.
  if (_lightmapIndex >= 0 || _materials.size() != 1) return false;
  material = GetSharedMaterial(0);
  mesh = CrowdMesh(leaving);
  return !IsNull(material) && !IsNull(mesh);
}

void Renderer::Relist(const Component* leaving) {
  // Only an enabled renderer is listed anywhere.
  if (!_drawTransform) return;
  Mesh* mesh = nullptr;
  Material* material = nullptr;
  const bool crowded = CrowdKey(leaving, mesh, material);
  if (crowded && _crowd && _crowd->GetMesh() == mesh && _crowd->GetMaterial() == material) {
    WriteCrowdMember();
    return;
  }
  if (!crowded && !_crowd && _listSlot >= 0) return;
  // Left first: leaving may end the crowd it leaves, never the one it joins.
  Unregister();
  if (crowded) {
    RendererCrowd* crowd = &RendererCrowd::For(mesh, material);
    _listSlot = static_cast<int32_t>(crowd->Join(*this));
    _crowd = crowd;
    _crowd->_members[CrowdSlot()].visibleFrame = _visibleFrame;
    WriteCrowdMember();
    return;
  }
  auto& list = Registry();
  _listSlot = static_cast<int32_t>(list.entries.size());
  list.entries.push_back(this);
}

void Renderer::WriteCrowdMember() {
  RendererCrowd::Member& member = _crowd->_members[CrowdSlot()];
  member.renderer = this;
  // An object's layer is 0 to 31.
  member.layer = static_cast<uint8_t>(GetLayer());
  member.renderingLayerMask = _renderingLayerMask;
  member.blockLayout = _block.Layout();
  member.sortingOrder = _sortingOrder;
  member.shadowCasting = _shadowCasting;
  member.receiveShadows = _receiveShadows;
  member.forceOff = _forceOff;
}

void Renderer::OnDisable() {
  Unregister();
  _drawTransform = nullptr;
}

void Renderer::Unregister() {
  const int32_t listed = std::exchange(_listSlot, -1);
  if (RendererCrowd* crowd = _crowd) {
    const auto slot = static_cast<uint32_t>(listed);
    _visibleFrame = crowd->_members[slot].visibleFrame;
    _crowd = nullptr;
    crowd->Leave(slot);
    if (crowd->Size() == 0) RendererCrowd::DropEmpty();
    return;
  }
  auto& list = Registry();
  const auto slot = static_cast<size_t>(listed);
  if (slot >= list.entries.size() || list.entries[slot] != this) return;
  list.entries[slot] = nullptr;
  ++list.holes;
  if (list.holes * 2 > list.entries.size()) CompactRegistry();
}

void Renderer::CompactRegistry() {
  auto& list = Registry();
  size_t kept = 0;
  for (Renderer* renderer : list.entries) {
    if (!renderer) continue;
    renderer->_listSlot = static_cast<int32_t>(kept);
    list.entries[kept++] = renderer;
  }
  list.entries.resize(kept);
  list.holes = 0;
}

std::vector<Renderer*> Renderer::ActiveRenderers() {
  std::vector<Renderer*> out;
  CollectActiveRenderers(out);
  return out;
}

void Renderer::CollectListedRenderers(std::vector<Renderer*>& out) {
  out.clear();
  for (Renderer* renderer : Registry().entries) {
    if (renderer && renderer->IsAlive() && renderer->IsActiveAndEnabled()) out.push_back(renderer);
  }
}

void Renderer::CollectActiveRenderers(std::vector<Renderer*>& out) {
  CollectListedRenderers(out);
  for (const auto& crowd : RendererCrowd::All()) {
    for (const RendererCrowd::Member& member : crowd->Members()) {
      Renderer* renderer = member.renderer;
      if (renderer->IsAlive() && renderer->IsActiveAndEnabled()) out.push_back(renderer);
    }
  }
}

void MeshFilter::SetSharedMesh(Mesh* mesh) {
  _mesh = Ref<Mesh>(mesh);
  TellRenderer(nullptr);
}

MeshFilter::~MeshFilter() { CopiedMeshFilters().erase(this); }

void MeshFilter::OnDestroy() { TellRenderer(this); }

void MeshFilter::TellRenderer(const Component* leaving) {
  if (auto* renderer = GetComponent<MeshRenderer>()) renderer->Relist(leaving);
}

Mesh* MeshFilter::GetMesh() {
  if (_mesh && !CopiedMeshFilters().contains(this)) {
    auto copy = MakeRef<Mesh>();
    copy->SetName(_mesh->GetName() + " Instance");
    copy->SetVertices(_mesh->GetVertices());
    copy->SetNormals(_mesh->GetNormals());
    copy->SetTangents(_mesh->GetTangents());
    copy->SetColors(_mesh->GetColors());
    copy->SetUVs(0, _mesh->GetUVs(0));
    copy->SetUVs(1, _mesh->GetUVs(1));
    copy->SetBoneWeights(_mesh->GetBoneWeights());
    copy->SetBindPoses(_mesh->GetBindPoses());
    copy->SetSubMeshCount(_mesh->SubMeshCount());
    for (int s = 0; s < _mesh->SubMeshCount(); ++s) {
      auto sub = _mesh->GetSubMesh(s);
      copy->SetIndices(_mesh->GetIndices(s), sub.topology, s, false, sub.baseVertex);
    }
    copy->SetBounds(_mesh->GetBounds());
    _mesh = copy;
    CopiedMeshFilters().insert(this);
    TellRenderer(nullptr);
  }
  return _mesh.Get();
}

Mesh* MeshRenderer::CrowdMesh(const Component* leaving) const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter && filter != leaving ? filter->GetSharedMesh() : nullptr;
}

Mesh* MeshRenderer::GetDrawMesh() {
  if (const RendererCrowd* crowd = Crowd()) return crowd->GetMesh();
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter ? filter->GetSharedMesh() : nullptr;
}

void SkinnedMeshRenderer::SetBones(std::span<Transform* const> bones) {
  _bones.clear();
  for (Transform* bone : bones)
    _bones.emplace_back(bone);
  _bakedFrame = -1;
}

std::vector<Transform*> SkinnedMeshRenderer::GetBones() const {
  std::vector<Transform*> out;
  for (const auto& bone : _bones)
    out.push_back(bone.Get());
  return out;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
  if (!_mesh) return;
  const auto& vertices = _mesh->GetVertices();
  const auto& normals = _mesh->GetNormals();
  const auto& weights = _mesh->GetBoneWeights();
  const auto& poses = _mesh->GetBindPoses();
  Matrix4x4 toLocal = DrawMatrix().Inverse();
  std::vector<Matrix4x4> skin(_bones.size(), Matrix4x4::Identity());
  for (size_t b = 0; b < _bones.size(); ++b) {
    Transform* bone = _bones[b].Get();
    Matrix4x4 pose = b < poses.size() ? poses[b] : Matrix4x4::Identity();
    skin[b] = bone ? toLocal * bone->GetLocalToWorldMatrix() * pose : Matrix4x4::Identity();
  }
  std::vector<Vector3> positions(vertices.size());
  std::vector<Vector3> skinnedNormals(normals.size());
  bool weighted = weights.size() == vertices.size() && !skin.empty();
  for (size_t v = 0; v < vertices.size(); ++v) {
    if (!weighted) {
      positions[v] = vertices[v];
      if (v < normals.size()) skinnedNormals[v] = normals[v];
      continue;
    }
    Vector3 p;
    Vector3 n;
    for (int i = 0; i < 4; ++i) {
      float w = weights[v].weight[i];
      int index = weights[v].index[i];
      if (w == 0.0f || index < 0 || index >= static_cast<int>(skin.size())) continue;
      p += skin[index].MultiplyPoint3x4(vertices[v]) * w;
      if (v < normals.size()) n += skin[index].MultiplyVector(normals[v]) * w;
    }
    positions[v] = p;
    if (v < normals.size()) skinnedNormals[v] = n.Normalized();
  }
  out.Clear();
  out.SetVertices(positions);
  out.SetNormals(skinnedNormals);
  out.SetColors(_mesh->GetColors());
  out.SetUVs(0, _mesh->GetUVs(0));
  out.SetUVs(1, _mesh->GetUVs(1));
  out.SetSubMeshCount(_mesh->SubMeshCount());
  for (int s = 0; s < _mesh->SubMeshCount(); ++s) {
    auto sub = _mesh->GetSubMesh(s);
    out.SetIndices(_mesh->GetIndices(s), sub.topology, s, false, sub.baseVertex);
  }
  out.RecalculateBounds();
}

bool SkinnedMeshRenderer::CullBounds(Bounds& worldBounds) {
  if (_updateWhenOffscreen || !_mesh || _bones.empty()) return false;
  // The rest pose goes where the root bone takes it, so that a model that its bones carry away
  // from its object is culled where it stands.
  Matrix4x4 restToWorld = DrawMatrix();
  if (const Transform* root = _rootBone.Get()) {
    const auto& poses = _mesh->GetBindPoses();
    for (size_t b = 0; b < _bones.size() && b < poses.size(); ++b) {
      if (_bones[b].Get() != root) continue;
      restToWorld = root->GetLocalToWorldMatrix() * poses[b];
      break;
    }
  }
  worldBounds = TransformBounds(_mesh->GetBounds(), restToWorld);
  return true;
}

Mesh* SkinnedMeshRenderer::GetDrawMesh() {
  if (!_mesh) return nullptr;
  if (_bones.empty()) return _mesh.Get();
  if (!_skinned) _skinned = MakeRef<Mesh>();
  if (_bakedFrame != Time::FrameCount()) {
    BakeMesh(*_skinned);
    _bakedFrame = Time::FrameCount();
  }
  return _skinned.Get();
}

}  // namespace velk
