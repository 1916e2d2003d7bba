// A recorded list of drawing commands, run later by the pipeline (a pass, a camera event) or at
// once through `Graphics::ExecuteCommandBuffer`. Recording keeps references to what it names, so
// a buffer stays valid while it waits; commands on objects destroyed meanwhile do nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/device.h"
#include "engine/gfx/property_sheet.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"

namespace velk {

class ComputeShader;
class GraphicsBuffer;
class Material;
class MaterialPropertyBlock;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;

/// Where a command draws: a render texture, a temporary target by name id, or the target of the
/// camera (or screen) the buffer runs for.
struct RenderTargetIdentifier {
  RenderTargetIdentifier() = default;
  RenderTargetIdentifier(RenderTexture* texture) : texture(texture) {}
  RenderTargetIdentifier(int nameId) : nameId(nameId) {}
  static RenderTargetIdentifier CameraTarget() {
    RenderTargetIdentifier id;
    id.cameraTarget = true;
    return id;
  }

  RenderTexture* texture = nullptr;
  int nameId = -1;
  bool cameraTarget = false;
};

/// What a running buffer needs from whoever runs it.
struct CommandContext {
  /// The target of `CameraTarget` (null: the screen).
  RenderTexture* cameraTarget = nullptr;
  const Matrix4x4* cameraView = nullptr;
  const Matrix4x4* cameraProjection = nullptr;
};

class VELK_REFLECT CommandBuffer : public Object {
 public:
  CommandBuffer() = default;
  explicit CommandBuffer(std::string name) : _name(std::move(name)) {}

  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int Count() const { return static_cast<int>(_commands.size()); }
  /// Forgets every command.
  void Clear() { _commands.clear(); }

  VELK_NATIVE void SetRenderTarget(RenderTargetIdentifier target);
  void ClearRenderTarget(bool clearDepth, bool clearColor, Color background, float depth = 1.0f);
  /// A pixel rectangle of the current target.
  void SetViewport(const Rect& pixels);
  void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
  void SetInvertCulling(bool invert);

  void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMesh = 0,
                int pass = 0, MaterialPropertyBlock* properties = nullptr);
  /// Draws the renderer's geometry with another material (or its own when null).
  void DrawRenderer(Renderer* renderer, Material* material, int subMesh = 0, int pass = 0);
  void DrawMeshInstanced(Mesh* mesh, int subMesh, Material* material, int pass,
                         std::span<const Matrix4x4> matrices,
                         MaterialPropertyBlock* properties = nullptr);
  void DrawMeshInstancedIndirect(Mesh* mesh, int subMesh, Material* material, int pass,
                                 GraphicsBuffer* arguments, int argumentsOffset = 0,
                                 MaterialPropertyBlock* properties = nullptr);
  /// Copies `source` into `destination` through the material's pass (a plain copy without one).
  VELK_NATIVE void Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination,
                        Material* material = nullptr, int pass = 0);

  /// A pooled target under a property id: bound as a global texture of that name until released.
  void GetTemporaryRT(int nameId, int width, int height, int depthBits = 0,
                      FilterMode filter = FilterMode::Bilinear,
                      TextureFormat format = TextureFormat::RGBA8);
  void ReleaseTemporaryRT(int nameId);

  void SetGlobalFloat(int nameId, float value);
  void SetGlobalInt(int nameId, int value);
  void SetGlobalVector(int nameId, Vector4 value);
  void SetGlobalColor(int nameId, Color value);
  void SetGlobalMatrix(int nameId, const Matrix4x4& value);
  VELK_NATIVE void SetGlobalTexture(int nameId, RenderTargetIdentifier texture);
  void SetGlobalTexture(int nameId, Texture* texture);
  void SetGlobalBuffer(int nameId, GraphicsBuffer* buffer);
  void SetGlobalFloatArray(int nameId, std::span<const float> values);
  void SetGlobalVectorArray(int nameId, std::span<const Vector4> values);
  void SetGlobalMatrixArray(int nameId, std::span<const Matrix4x4> values);
  void EnableShaderKeyword(std::string_view keyword);
  void DisableShaderKeyword(std::string_view keyword);

  void SetComputeFloatParam(ComputeShader* shader, std::string_view name, float value);
  void SetComputeIntParam(ComputeShader* shader, std::string_view name, int value);
  void SetComputeVectorParam(ComputeShader* shader, std::string_view name, Vector4 value);
  void SetComputeMatrixParam(ComputeShader* shader, std::string_view name, const Matrix4x4& value);
  void SetComputeBufferParam(ComputeShader* shader, int kernel, std::string_view name,
                             GraphicsBuffer* buffer);
  void SetComputeTextureParam(ComputeShader* shader, int kernel, std::string_view name,
                              Texture* texture);
  void DispatchCompute(ComputeShader* shader, int kernel, int groupsX, int groupsY, int groupsZ);
  void SetBufferCounterValue(GraphicsBuffer* buffer, uint32_t value);
  void CopyCounterValue(GraphicsBuffer* source, GraphicsBuffer* destination, uint32_t offset);

  /// Runs every command in order. Errors of one command are logged and the rest go on.
  VELK_NATIVE void Execute(const CommandContext& context);

 private:
  using Command = std::function<void(const CommandContext&)>;
  void Add(Command command) { _commands.push_back(std::move(command)); }
  std::string _name;
  std::vector<Command> _commands;
};

/// Reusable command buffers: `Get` hands one out (named), `Release` empties it and takes it back.
class CommandBufferPool {
 public:
  static Ref<CommandBuffer> Get(std::string_view name = "");
  static void Release(CommandBuffer* buffer);
};

/// Immediate drawing outside the camera loop.
class VELK_REFLECT Graphics {
 public:
  /// Runs a command buffer now, with the screen as its camera target.
  static void ExecuteCommandBuffer(CommandBuffer* buffer);
  /// Copies a texture into a target (null: the screen), through a material pass or plainly.
  static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr,
                   int pass = 0);
  /// Queues an instanced draw for every camera of this frame (up to 1023 matrices a call; longer
  /// lists are split). `layer` filters it by the cameras' culling masks.
  static void DrawMeshInstanced(Mesh* mesh, int subMesh, Material* material,
                                std::span<const Matrix4x4> matrices,
                                MaterialPropertyBlock* properties = nullptr,
                                bool castShadows = true, bool receiveShadows = true, int layer = 0);
  /// Queues an indirect draw for every camera of this frame.
  static void DrawMeshInstancedIndirect(Mesh* mesh, int subMesh, Material* material,
                                        GraphicsBuffer* arguments, int argumentsOffset = 0,
                                        MaterialPropertyBlock* properties = nullptr,
                                        bool castShadows = false, bool receiveShadows = false,
                                        int layer = 0);
  /// Queues one mesh draw for every camera of this frame.
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer = 0,
                       int subMesh = 0, MaterialPropertyBlock* properties = nullptr);
  static constexpr int kMaxInstancesPerDraw = 1023;
};

}  // namespace velk
