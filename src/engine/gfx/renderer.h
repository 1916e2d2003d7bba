// Components that put geometry into the cameras' view: the renderer base (materials, a private
// material copy on first access, the per-renderer property block, shadow flags, layers), mesh
// filters, mesh renderers and skinned mesh renderers. Every enabled, active renderer is listed
// for the pipeline, a mesh renderer of one material in the crowd of its mesh and material (see
// `RendererCrowd`); its scene object owns it.
#pragma once

#include <span>
#include <vector>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/math/bounds.h"
#include "engine/reflect/macros.h"
#include "engine/reflect/slim_list.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {

class Camera;
class RendererCrowd;
class Transform;

enum class ShadowCastingMode : uint8_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class VELK_REFLECT Renderer : public Component {
 public:
  Material* GetSharedMaterial(int index = 0) const;
  void SetSharedMaterial(Material* material);
  int MaterialCount() const { return static_cast<int>(_materials.size()); }
  std::vector<Material*> GetSharedMaterials() const;
  void SetSharedMaterials(std::span<Material* const> materials);
  /// The renderer's own copy of its first material, made on first use ("<name> (Instance)").
  Material* GetMaterial();
  std::vector<Material*> GetMaterials();
  /// Replaces the first material (forgetting a copy made earlier).
  void SetMaterial(Material* material) { SetSharedMaterial(material); }

  /// Copies the renderer's block into `out` (an empty block when it has none).
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  /// Copies `block` in; null or an empty block removes it.
  void SetPropertyBlock(const MaterialPropertyBlock* block);
  /// Sets one matrix of the renderer's block in place, as copying in the block with that one value
  /// changed would: for owners that change one value of their block every frame.
  VELK_NATIVE void SetPropertyBlockMatrix(int id, const Matrix4x4& value);
  bool HasPropertyBlock() const { return !_block.IsEmpty(); }
  VELK_NATIVE const PropertySheet& PropertyValues() const { return _block; }
  /// The layout of the block's values (`PropertySheet::Layout`).
  VELK_NATIVE uint32_t BlockLayout() const { return _block.Layout(); }

  ShadowCastingMode GetShadowCastingMode() const { return _shadowCasting; }
  void SetShadowCastingMode(ShadowCastingMode mode) {
    _shadowCasting = mode;
    SyncCrowdMember();
  }
  bool GetReceiveShadows() const { return _receiveShadows; }
  void SetReceiveShadows(bool receive) {
    _receiveShadows = receive;
    SyncCrowdMember();
  }
  uint32_t GetRenderingLayerMask() const { return _renderingLayerMask; }
  void SetRenderingLayerMask(uint32_t mask) {
    _renderingLayerMask = mask;
    SyncCrowdMember();
  }
  int GetSortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) {
    _sortingOrder = order;
    SyncCrowdMember();
  }
  /// The baked lightmap this renderer samples (an index into `LightmapSettings::lightmaps`, -1
  /// for none) and where its second UV set lies within it (scale xy, offset zw).
  int GetLightmapIndex() const { return _lightmapIndex; }
  void SetLightmapIndex(int index);
  Vector4 GetLightmapScaleOffset() const { return _lightmapScaleOffset; }
  void SetLightmapScaleOffset(Vector4 scaleOffset) { _lightmapScaleOffset = scaleOffset; }
  bool GetForceRenderingOff() const { return _forceOff; }
  void SetForceRenderingOff(bool off) {
    _forceOff = off;
    SyncCrowdMember();
  }
  /// The scene object's layer.
  int GetLayer() const;
  /// The object's transform, as `GetTransform` (kept while the renderer is enabled: cameras ask
  /// for it several times a frame).
  VELK_NATIVE Transform* DrawTransform() const;

  /// The world-space box around the geometry.
  Bounds GetBounds();
  /// A local box carried into the space that `matrix` maps to (the box around the moved box).
  VELK_NATIVE static Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);
  Bounds GetLocalBounds();
  /// Some camera drew it in the last frame drawn.
  bool IsVisible() const;
  /// The crowd that lists it for the cameras, or null when it is listed on its own.
  VELK_NATIVE RendererCrowd* Crowd() const { return _crowd; }

  /// The geometry to draw this frame (built first when the renderer makes its own).
  VELK_NATIVE virtual Mesh* GetDrawMesh() = 0;
  /// Object-to-world matrix of the geometry.
  VELK_NATIVE virtual Matrix4x4 DrawMatrix() const;
  /// Called before a camera draws the renderer (camera-facing geometry is built here).
  VELK_NATIVE virtual void PrepareForCamera(const Camera& camera) {}
  /// The world box that cameras cull the renderer by when it is not the drawn geometry's: true
  /// with `worldBounds` set, so that the geometry is built only once a camera sees it.
  VELK_NATIVE virtual bool CullBounds(Bounds& worldBounds) { return false; }
  VELK_NATIVE void MarkVisible();
  VELK_NATIVE static int VisibleClock();
  VELK_NATIVE static void AdvanceVisibleClock();

  /// Every enabled renderer on an active object: those listed on their own in the order they
  /// were enabled, then the crowds' members.
  VELK_NATIVE static std::vector<Renderer*> ActiveRenderers();
  /// The same into `out` (emptied first), which a caller reuses from frame to frame.
  VELK_NATIVE static void CollectActiveRenderers(std::vector<Renderer*>& out);
  /// Only the renderers listed on their own (the cameras walk the crowds apart).
  VELK_NATIVE static void CollectListedRenderers(std::vector<Renderer*>& out);

 protected:
  Renderer() = default;
  ~Renderer() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override { SyncCrowdMember(); }
  /// The mesh that would make it a member of a crowd, ignoring a filter that is going away;
  /// null for renderers that crowds do not take.
  virtual Mesh* CrowdMesh(const Component* leaving) const { return nullptr; }
  /// Lists it again after a change of what decides where it is listed (material, mesh,
  /// lightmap), when it is enabled.
  void Relist(const Component* leaving = nullptr);

 private:
  friend class RendererCrowd;
  friend class MeshFilter;
  static void CompactRegistry();
  void Unregister();
  /// The mesh and material of the crowd it belongs in; false when it is to be listed on its own.
  bool CrowdKey(const Component* leaving, Mesh*& mesh, Material*& material) const;
  void SyncCrowdMember() {
    if (_crowd) WriteCrowdMember();
  }
  uint32_t CrowdSlot() const { return static_cast<uint32_t>(_listSlot); }
  void WriteCrowdMember();

  /// The private copy of the first material, when `GetMaterial` made one.
  Material* MaterialCopy() const;
  void ForgetMaterialCopy();

  // A mesh renderer takes 112 bytes, a step of the heap's sizes. The rest of the component's
  // first line holds what few renderers use (the lightmap's placement); the second what a
  // crowd's member is written and looked up through, with the materials (in one word while there
  // is one) and the block (one word).
  VELK_FIELD ShadowCastingMode _shadowCasting = ShadowCastingMode::On;
  VELK_FIELD bool _receiveShadows = true;
  VELK_FIELD bool _forceOff = false;
  /// `GetMaterial` made a private copy, kept apart (`MaterialCopy`): few renderers have one.
  bool _hasMaterialCopy = false;
  VELK_FIELD int _lightmapIndex = -1;
  VELK_FIELD Vector4 _lightmapScaleOffset{1, 1, 0, 0};
  VELK_FIELD SlimList<Ref<Material>> _materials;
  PropertySheet _block;
  /// The crowd that lists it instead of the list of renderers, or null.
  RendererCrowd* _crowd = nullptr;
  /// The object's transform while the renderer is enabled (an enabled component's object is
  /// alive): cameras read it for every renderer, and a weak handle's table lookup was the larger
  /// part of that.
  Transform* _drawTransform = nullptr;
  VELK_FIELD uint32_t _renderingLayerMask = 1;
  VELK_FIELD int _sortingOrder = 0;
  int _visibleFrame = -1;
  /// Its place in `_crowd`'s members, or in the list of enabled renderers when it has no crowd;
  /// -1 in neither.
  int32_t _listSlot = -1;
};

/// The baked lightmaps of the loaded scenes and their light probes (kept for scenes that carry
/// them; probes are not sampled).
struct VELK_REFLECT LightmapSettings {
  static inline std::vector<Ref<Texture>> lightmaps;
  static inline Ref<Object> lightProbes;
};

/// Holds the mesh that a mesh renderer on the same object draws. A filter is its component and
/// its mesh: whether it made its own copy of the mesh is kept apart, for the few that do.
class VELK_REFLECT MeshFilter : public Component {
 public:
  Mesh* GetSharedMesh() const { return _mesh.Get(); }
  void SetSharedMesh(Mesh* mesh);
  /// The filter's own copy of its mesh, made on first use.
  Mesh* GetMesh();
  void SetMesh(Mesh* mesh) { SetSharedMesh(mesh); }
  ~MeshFilter() override;

 protected:
  void OnDestroy() override;

 private:
  /// The mesh renderer beside it lists itself by the mesh.
  void TellRenderer(const Component* leaving);

  VELK_FIELD Ref<Mesh> _mesh;
};

/// Draws the mesh of the filter beside it. A member of a crowd draws its crowd's mesh, which is
/// its filter's (the filter tells it of every change); one listed on its own looks its filter up.
class VELK_REFLECT MeshRenderer : public Renderer {
 public:
  VELK_NATIVE Mesh* GetDrawMesh() override;

 protected:
  Mesh* CrowdMesh(const Component* leaving) const override;
};

/// Draws a mesh deformed by bones (up to four a vertex), skinned on the CPU so that the result
/// stays readable (`BakeMesh`).
class VELK_REFLECT SkinnedMeshRenderer : public Renderer {
 public:
  Mesh* GetSharedMesh() const { return _mesh.Get(); }
  void SetSharedMesh(Mesh* mesh) { _mesh = Ref<Mesh>(mesh); }
  void SetBones(std::span<Transform* const> bones);
  std::vector<Transform*> GetBones() const;
  Transform* GetRootBone() const { return _rootBone.Get(); }
  void SetRootBone(Transform* bone) { _rootBone = Weak<Transform>(bone); }
  /// Writes the current pose into `out`, in the renderer's local space.
  void BakeMesh(Mesh& out);
  /// Whether the pose is worked out every frame even while no camera sees the renderer. Off,
  /// cameras cull it by its rest pose carried by the root bone and skin it only once they see it.
  bool GetUpdateWhenOffscreen() const { return _updateWhenOffscreen; }
  void SetUpdateWhenOffscreen(bool update) { _updateWhenOffscreen = update; }
  /// The frame whose pose the drawn mesh holds; -1 before the first.
  VELK_NATIVE int PoseFrame() const { return _bakedFrame; }

  VELK_NATIVE Mesh* GetDrawMesh() override;
  VELK_NATIVE bool CullBounds(Bounds& worldBounds) override;

 private:
  VELK_FIELD bool _updateWhenOffscreen = false;
  Ref<Mesh> _mesh;
  Ref<Mesh> _skinned;
  std::vector<Weak<Transform>> _bones;
  Weak<Transform> _rootBone;
  int _bakedFrame = -1;
};

}  // namespace velk
