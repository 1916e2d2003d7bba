// The one place that turns a mesh, a material and values into device draws: it picks the shader
// variant, resolves every uniform (per-draw values, then the property block, the material, the
// globals and the shader's defaults), feeds mesh and per-instance streams, and binds textures and
// buffers. Cameras, command buffers, the pipeline's passes and immediate draws all go through it.
// One context exists per device; `DrawContext::Get` makes it on first use.
#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/gfx/device.h"
#include "engine/gfx/property_sheet.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace velk {

class ComputeShader;
class GraphicsBuffer;
class Material;
class Mesh;
class RenderTexture;
class RendererCrowd;
class Shader;
class Transform;
struct ShaderVariant;

/// One instanced draw: matrices, optionally each instance's own values, optionally one block whose
/// arrays hold per-instance values by index (as instanced draws from the game pass them).
struct InstancedDrawArgs {
  std::span<const Matrix4x4> matrices;
  std::span<const PropertySheet* const> instanceValues;
  const PropertySheet* block = nullptr;
};

class DrawContext {
 public:
  static DrawContext& Get();
  /// Forgets GPU objects (the device changed).
  void Reset();

  /// Starts a frame: the per-frame scratch space for instance data is reused.
  void BeginFrame();

  /// Render target: null draws to the screen. Sets the viewport to the whole target.
  void SetRenderTarget(RenderTexture* target);
  RenderTexture* CurrentTarget() const { return _target; }
  void SetViewport(const RectInt& rect);
  void Clear(bool color, bool depth, Color background, float depthValue = 1.0f);
  int TargetWidth() const;
  int TargetHeight() const;

  /// The camera's matrices, as globals ("velk_MatrixV", "velk_MatrixP", "velk_MatrixVP",
  /// "velk_CameraPosition").
  void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection);
  const Matrix4x4& View() const { return _view; }
  const Matrix4x4& Projection() const { return _projection; }

  /// Draws one sub-mesh with one pass. False when nothing could be drawn (no variant, no mesh).
  bool DrawMesh(Mesh* mesh, int subMesh, Material* material, int pass, const Matrix4x4& matrix,
                const PropertySheet* block = nullptr);
  /// Draws many copies in one instanced draw when the shader has instanced variants, else one
  /// draw each. Returns the number of device draws made.
  int DrawMeshInstanced(Mesh* mesh, int subMesh, Material* material, int pass,
                        const InstancedDrawArgs& args);
  /// Draws members of a crowd (their places in it) in one instanced draw, each at its world matrix
  /// kept in the crowd with the values of its renderer's block, kept laid out in the crowd for the
  /// variant. Returns the number of device draws made.
  int DrawCrowdInstanced(Mesh* mesh, int subMesh, Material* material, int pass,
                         RendererCrowd& crowd, std::span<const uint32_t> members);
  /// One draw whose counts come from `arguments` (five 32-bit values) at a byte offset.
  bool DrawMeshIndirect(Mesh* mesh, int subMesh, Material* material, int pass,
                        GraphicsBuffer* arguments, uint32_t offset,
                        const PropertySheet* block = nullptr);
  /// A full-target triangle with `source` as "_MainTex" through the material's pass (or a plain
  /// copy without a material).
  void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr,
            int pass = 0);
  /// Keywords added to every draw's material keywords until cleared (per-renderer switches such
  /// as "_RECEIVE_SHADOWS_OFF" and "LIGHTMAP_ON").
  void SetExtraKeywords(std::span<const std::string> keywords);
  /// Runs a compute kernel with `groups` thread groups.
  void Dispatch(ComputeShader* shader, int kernel, int x, int y, int z);

 private:
  DrawContext() = default;
  struct Resolved;
  const ShaderVariant* Prepare(Mesh* mesh, Material* material, int pass, bool instanced,
                               GpuDraw& draw);
  void ResolveUniforms(const ShaderVariant& variant, Material* material, const PropertySheet* block,
                       const Matrix4x4* objectToWorld, GpuDraw& draw);
  /// Room for `floats` of instance records in the device's instance buffer, mapped so that the
  /// records are written straight into it. `SubmitInstanced` ends the mapping and draws.
  float* MapInstanceRecords(size_t floats);
  /// Ends the records' mapping when no draw follows (their writing was cut short by an error).
  struct RecordsMapping;
  /// Where each per-instance value of an instanced variant goes in an instance's record, and
  /// what an instance that lacks it takes (the block's array by instance, else one value for the
  /// draw). Returns the floats of a record.
  size_t PlanInstanceRecord(const ShaderVariant& variant, Material* material,
                            const PropertySheet* block);
  /// Lays `own`'s values out as the planned slots take them, at `out` for a record whose first
  /// `skipped` floats are left out, setting bit i of `present` for each i-th value it holds.
  void WriteInstanceValues(const PropertySheet& own, float* out, size_t skipped,
                           uint64_t* present) const;
  /// The same for a sheet of `layout` (`PropertySheet::Layout`), into a record without its
  /// matrix, by the steps found for that layout in this draw (found on its first sheet): returns
  /// the bits of the values it holds.
  uint64_t WriteLaidOutValues(const PropertySheet& own, uint32_t layout, float* out);
  /// Ends the mapping of the records written since `MapInstanceRecords`, `record` floats an
  /// instance, and makes the draw. False (and no draw) when the device lost them.
  bool SubmitInstanced(const ShaderVariant& variant, GpuDraw& draw, size_t record);

  RenderTexture* _target = nullptr;
  Matrix4x4 _view = Matrix4x4::Identity();
  Matrix4x4 _projection = Matrix4x4::Identity();
  uint32_t _epoch = 0;
  GpuHandle _instanceBuffer = 0;
  size_t _instanceCapacity = 0;
  size_t _instanceOffset = 0;
  /// Where the records being written lie in `_instanceBuffer`, while it is mapped.
  uint32_t _recordsOffset = 0;
  bool _recordsMapped = false;
  std::vector<GpuHandle> _retiredBuffers;
  std::vector<float> _scratch;
  /// Where an instanced variant's per-instance values go in an instance's record.
  struct InstanceSlot {
    int property;
    uint32_t at;
    uint32_t comps;
    /// Its place among the variant's per-instance values.
    uint32_t index;
  };
  /// A value that the draw's block holds by instance.
  struct InstanceArray {
    PropertyRef value;
    uint32_t at;
    uint32_t comps;
    uint32_t stride;
  };
  std::vector<InstanceSlot> _instanceSlots;
  /// For the sheets of one layout in the planned draw, where each of their values that the
  /// variant takes goes: its place among the sheet's values, and its slot.
  struct LayoutSteps {
    uint32_t layout;
    uint32_t first;
    uint32_t count;
    uint64_t present;
  };
  struct LayoutStep {
    uint32_t entry;
    uint32_t at;
    uint32_t comps;
  };
  std::vector<LayoutSteps> _layouts;
  std::vector<LayoutStep> _layoutSteps;
  std::vector<InstanceArray> _instanceArrays;
  std::vector<float> _instanceDefaults;
  std::vector<GpuUniformValue> _uniforms;
  std::vector<GpuTextureBinding> _textures;
  std::vector<GpuBufferBinding> _buffers;
  std::vector<GpuVertexStream> _streams;
  Ref<Mesh> _blitMesh;
  std::vector<std::string> _extraKeywords;
};

}  // namespace velk
