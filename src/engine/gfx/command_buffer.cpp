/*
 * Records rendering commands to run later, and queues meshes drawn directly through `Graphics` for
 * the frame. A `CommandBuffer` method wraps its arguments in a closure passed to `Add`; `Execute`
 * runs the closures against the draw context, the device or the shader globals, and render target
 * identifiers are resolved only then. Temporary targets live in one table shared by all buffers.
 * The queued draws go into `FrameDraws`, and `RecycleFrameDraws` moves them to a spare list so
 * that `NextFrameDraw` can reuse their storage. These lists are unlocked statics, so calls must
 * not overlap between threads.
 */
#include "engine/gfx/command_buffer.h"

#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/compute_shader.h"
#include "engine/gfx/device.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"

namespace velk {
namespace {

// Live temporary targets by name id. Entries are made while commands run, not while they are
// recorded, and one buffer can use a target that another one created.
std::unordered_map<int, Ref<RenderTexture>>& Named() {
  static std::unordered_map<int, Ref<RenderTexture>> named;
  return named;
}

/// The texture behind an identifier while a buffer runs (null: the screen).
RenderTexture* Resolve(const RenderTargetIdentifier& id, const CommandContext& context) {
  // The order of the tests is the precedence: the camera target flag, then a texture, then a name.
  // An identifier with none of them also means the camera's target.
  if (id.cameraTarget) return context.cameraTarget;
  if (id.texture) return IsNull(id.texture) ? nullptr : id.texture;
  if (id.nameId >= 0) {
    auto it = Named().find(id.nameId);
    // `Execute` catches this and logs it, so only the command that used the unknown name is lost.
    if (it == Named().end()) throw KeyError("no temporary target " + PropertyName(id.nameId));
    return it->second.Get();
  }
  return context.cameraTarget;
}

// Cleared buffers waiting to be handed out again by `CommandBufferPool::Get`.
std::vector<Ref<CommandBuffer>>& UnusedBuffers() {
  static std::vector<Ref<CommandBuffer>> unused;
  return unused;
}

}  // namespace

// The draws queued for the current frame, in call order, until `RecycleFrameDraws` empties the
// list.
std::vector<QueuedDraw>& FrameDraws() {
  static std::vector<QueuedDraw> draws;
  return draws;
}

namespace {

/// The draws of earlier frames, the next one to refill last.
std::vector<QueuedDraw>& SpentDraws() {
  static std::vector<QueuedDraw> spent;
  return spent;
}

// Tells whether a block refers to a texture or buffer, which a spare draw would otherwise keep
// hold of until it is refilled.
bool HoldsReferences(const PropertySheet& block) {
  for (const auto& [id, value] : block.Values()) {
    if (value.GetTexture() || value.GetBuffer()) return true;
  }
  return false;
}

}  // namespace

// Appends a draw to the frame, reusing a spare one if there is any. The caller must assign or
// clear `block`, since a spare draw may still carry old numbers in it. The reference is good only
// until the next call, which may grow the list and move its elements.
QueuedDraw& NextFrameDraw() {
  std::vector<QueuedDraw>& spent = SpentDraws();
  if (spent.empty()) return FrameDraws().emplace_back();
  QueuedDraw& draw = FrameDraws().emplace_back(std::move(spent.back()));
  spent.pop_back();
  return draw;
}

// Ends the frame's queue: each draw moves to the spare list, stripped of its references but
// keeping its allocated storage. With draws A, B and C the spare list receives C, B, A, and since
// `NextFrameDraw` takes from the back, A is refilled first and tends to find room of the right
// size.
void RecycleFrameDraws() {
  std::vector<QueuedDraw>& draws = FrameDraws();
  std::vector<QueuedDraw>& spent = SpentDraws();
  const QueuedDraw defaults;
  // Last first, so that the next frame's first draw refills this frame's first one.
  for (auto draw = draws.rbegin(); draw != draws.rend(); ++draw) {
    QueuedDraw& kept = spent.emplace_back(std::move(*draw));
    kept.mesh.Reset();
    kept.material.Reset();
    kept.arguments.Reset();
    // Clearing a vector keeps its capacity, so a similar number of matrices next frame needs no
    // new allocation.
    kept.matrices.clear();
    // Plain numbers stay for the next copy to write over; a texture or buffer is let go.
    if (HoldsReferences(kept.block)) kept.block.Clear();
    // These must return to the values of a fresh draw, because not every caller sets them all:
    // `Graphics::DrawMesh` leaves the shadow flags alone.
    kept.subMesh = defaults.subMesh;
    kept.castShadows = defaults.castShadows;
    kept.receiveShadows = defaults.receiveShadows;
    kept.layer = defaults.layer;
    kept.argumentsOffset = defaults.argumentsOffset;
  }
  draws.clear();
}

// Gives back the targets that buffers asked for by name and did not release themselves. The names
// are unknown afterwards, and resolving one throws until `GetTemporaryRT` runs for it again.
void ReleaseNamedTemporaries() {
  for (auto& [id, texture] : Named())
    RenderTexture::ReleaseTemporary(texture.Get());
  Named().clear();
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier target) {
  Ref<RenderTexture> keep(target.texture);
  Add([target, keep](const CommandContext& context) {
    // A recorded texture that is gone by now skips the command; `Resolve` would return null for
    // it, and the following draws would land on the screen.
    if (target.texture && !keep) return;
    DrawContext::Get().SetRenderTarget(Resolve(target, context));
  });
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color background,
                                      float depth) {
  Add([=](const CommandContext&) {
    // `Clear` takes colour before depth, the reverse of this method's parameters.
    DrawContext::Get().Clear(clearColor, clearDepth, background, depth);
  });
}

void CommandBuffer::SetViewport(const Rect& pixels) {
  Add([pixels](const CommandContext&) {
    // The casts cut off fractions, so a viewport 99.9 pixels wide becomes 99.
    DrawContext::Get().SetViewport({static_cast<int>(pixels.x), static_cast<int>(pixels.y),
                                    static_cast<int>(pixels.width),
                                    static_cast<int>(pixels.height)});
  });
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  Add([view, projection](const CommandContext&) {
    DrawContext::Get().SetViewProjection(view, projection);
  });
}

// `Execute` does not restore the flag, so a buffer that turns it on should also record the command
// that turns it off.
void CommandBuffer::SetInvertCulling(bool invert) {
  Add([invert](const CommandContext&) { GraphicsDevice::Get().SetInvertCulling(invert); });
}

void CommandBuffer::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMesh,
                             int pass, MaterialPropertyBlock* properties) {
  Ref<Mesh> m(mesh);
  Ref<Material> mat(material);
  // The property values are copied at recording, so the caller may change or reuse its block
  // before the buffer runs. The mesh and material are held by reference instead.
  PropertySheet values = properties ? properties->Values() : PropertySheet();
  Add([=](const CommandContext&) {
    DrawContext::Get().DrawMesh(m.Get(), subMesh, mat.Get(), pass, matrix, &values);
  });
}

void CommandBuffer::DrawRenderer(Renderer* renderer, Material* material, int subMesh, int pass) {
  // Held weakly, so a recorded draw does not keep the renderer alive; if it is gone when the
  // buffer runs, nothing is drawn.
  Weak<Renderer> target(renderer);
  Ref<Material> mat(material);
  Add([=](const CommandContext&) {
    Renderer* r = target.Get();
    if (!r) return;
    // Without an override material the renderer's own one for that submesh is used, as it is at
    // execution.
    Material* use = mat ? mat.Get() : r->GetSharedMaterial(subMesh);
    Mesh* mesh = r->GetDrawMesh();
    if (!mesh || !use) return;
    // Unlike in `DrawMesh`, the properties and the matrix are read when the command runs, so
    // changes made to the renderer after recording are seen.
    PropertySheet values = r->PropertyValues();
    DrawContext::Get().DrawMesh(mesh, subMesh, use, pass, r->DrawMatrix(), &values);
  });
}

void CommandBuffer::DrawMeshInstanced(Mesh* mesh, int subMesh, Material* material, int pass,
                                      std::span<const Matrix4x4> matrices,
                                      MaterialPropertyBlock* properties) {
  Ref<Mesh> m(mesh);
  Ref<Material> mat(material);
  // A span does not own its elements, so the matrices are copied for a run that may come after the
  // caller's array is gone.
  std::vector<Matrix4x4> list(matrices.begin(), matrices.end());
  PropertySheet values = properties ? properties->Values() : PropertySheet();
  Add([=](const CommandContext&) {
    DrawContext::Get().DrawMeshInstanced(m.Get(), subMesh, mat.Get(), pass, {list, {}, &values});
  });
}

void CommandBuffer::DrawMeshInstancedIndirect(Mesh* mesh, int subMesh, Material* material, int pass,
                                              GraphicsBuffer* arguments, int argumentsOffset,
                                              MaterialPropertyBlock* properties) {
  Ref<Mesh> m(mesh);
  Ref<Material> mat(material);
  // Only a reference to the argument buffer is kept; its contents are not copied at recording, as
  // the property values are.
  Ref<GraphicsBuffer> args(arguments);
  PropertySheet values = properties ? properties->Values() : PropertySheet();
  Add([=](const CommandContext&) {
    DrawContext::Get().DrawMeshIndirect(m.Get(), subMesh, mat.Get(), pass, args.Get(),
                                        static_cast<uint32_t>(argumentsOffset), &values);
  });
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination,
                         Material* material, int pass) {
  Ref<Material> mat(material);
  Ref<RenderTexture> keepSource(source.texture);
  Ref<RenderTexture> keepDestination(destination.texture);
  Add([=](const CommandContext& context) {
    // Resolving here, not at recording, lets a name refer to a target that an earlier command in
    // the same buffer creates.
    RenderTexture* from = Resolve(source, context);
    RenderTexture* to = Resolve(destination, context);
    if (from) {
      DrawContext::Get().Blit(from, to, mat.Get(), pass);
      return;
    }
    // The screen as the source: its colour is copied out first (a material needs a texture).
    GraphicsDevice& device = GraphicsDevice::Get();
    const RectInt screen{0, 0, device.Width(), device.Height()};
    if (!to) return;  // the screen onto itself
    // Without a material the device copies straight from the screen, for which the empty handle
    // stands, fitting it to the size of the target.
    if (IsNull(mat.Get())) {
      device.Blit(GpuHandle{}, screen, to->GpuTarget(), {0, 0, to->Width(), to->Height()});
      return;
    }
    // Same size as the screen and no depth bits, since only colour is carried over to the
    // material.
    Ref<RenderTexture> copy = RenderTexture::GetTemporary(screen.width, screen.height, 0);
    device.Blit(GpuHandle{}, screen, copy->GpuTarget(), screen);
    DrawContext::Get().Blit(copy.Get(), to, mat.Get(), pass);
    RenderTexture::ReleaseTemporary(copy.Get());
  });
}

void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depthBits,
                                   FilterMode filter, TextureFormat format) {
  Add([=](const CommandContext&) {
    auto& named = Named();
    // A name stands for one target. Asking for it again gives the earlier one back first;
    // overwriting the entry alone would lose track of a target that nobody then releases.
    if (auto it = named.find(nameId); it != named.end()) {
      RenderTexture::ReleaseTemporary(it->second.Get());
    }
    auto texture = RenderTexture::GetTemporary(width, height, depthBits, format);
    texture->SetFilterMode(filter);
    named[nameId] = texture;
    // Also publishes the target as a global texture under the same id, so shaders can sample it
    // without a separate `SetGlobalTexture`.
    Shader::Globals().SetTexture(nameId, texture.Get());
  });
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
  Add([nameId](const CommandContext&) {
    auto& named = Named();
    auto it = named.find(nameId);
    // Unlike in `Resolve`, an unknown name is no error here, so a second release of the same name
    // does nothing.
    if (it == named.end()) return;
    RenderTexture::ReleaseTemporary(it->second.Get());
    named.erase(it);
  });
}

// Like the other global setters, this changes state shared by all shaders when the buffer runs,
// not when it is recorded, and `Execute` does not put the old value back.
void CommandBuffer::SetGlobalFloat(int nameId, float value) {
  Add([=](const CommandContext&) { Shader::Globals().SetFloat(nameId, value); });
}
void CommandBuffer::SetGlobalInt(int nameId, int value) {
  Add([=](const CommandContext&) { Shader::Globals().SetInt(nameId, value); });
}
void CommandBuffer::SetGlobalVector(int nameId, Vector4 value) {
  Add([=](const CommandContext&) { Shader::Globals().SetVector(nameId, value); });
}
void CommandBuffer::SetGlobalColor(int nameId, Color value) {
  Add([=](const CommandContext&) { Shader::Globals().SetColor(nameId, value); });
}
void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
  Add([=](const CommandContext&) { Shader::Globals().SetMatrix(nameId, value); });
}
void CommandBuffer::SetGlobalTexture(int nameId, RenderTargetIdentifier texture) {
  Ref<RenderTexture> keep(texture.texture);
  // The identifier is looked up at execution, so for a named target the `GetTemporaryRT` command
  // has to run earlier.
  Add([=](const CommandContext& context) {
    Shader::Globals().SetTexture(nameId, Resolve(texture, context));
  });
}
void CommandBuffer::SetGlobalTexture(int nameId, Texture* texture) {
  // The closure holds this reference, so the texture can be set even if the caller drops its own
  // before the buffer runs.
  Ref<Texture> keep(texture);
  Add([=](const CommandContext&) { Shader::Globals().SetTexture(nameId, keep.Get()); });
}
void CommandBuffer::SetGlobalBuffer(int nameId, GraphicsBuffer* buffer) {
  Ref<GraphicsBuffer> keep(buffer);
  Add([=](const CommandContext&) { Shader::Globals().SetBuffer(nameId, keep.Get()); });
}
void CommandBuffer::SetGlobalFloatArray(int nameId, std::span<const float> values) {
  // The values are copied because the caller's memory behind the span need not last until
  // execution; the vector and matrix versions do the same.
  std::vector<float> copy(values.begin(), values.end());
  Add([=](const CommandContext&) { Shader::Globals().SetFloatArray(nameId, copy); });
}
void CommandBuffer::SetGlobalVectorArray(int nameId, std::span<const Vector4> values) {
  std::vector<Vector4> copy(values.begin(), values.end());
  Add([=](const CommandContext&) { Shader::Globals().SetVectorArray(nameId, copy); });
}
void CommandBuffer::SetGlobalMatrixArray(int nameId, std::span<const Matrix4x4> values) {
  std::vector<Matrix4x4> copy(values.begin(), values.end());
  Add([=](const CommandContext&) { Shader::Globals().SetMatrixArray(nameId, copy); });
}
void CommandBuffer::EnableShaderKeyword(std::string_view keyword) {
  // The keyword is stored as a string of its own, since the characters behind a view may be gone
  // when the command runs.
  Add([k = std::string(keyword)](const CommandContext&) { Shader::EnableKeyword(k); });
}
void CommandBuffer::DisableShaderKeyword(std::string_view keyword) {
  Add([k = std::string(keyword)](const CommandContext&) { Shader::DisableKeyword(k); });
}

void CommandBuffer::SetComputeFloatParam(ComputeShader* shader, std::string_view name,
                                         float value) {
  // The compute commands hold their shader and test it when they run; with a null shader the
  // command does nothing, so optional shaders need no check by the caller.
  Ref<ComputeShader> cs(shader);
  Add([=, n = std::string(name)](const CommandContext&) {
    if (cs) cs->SetFloat(n, value);
  });
}
void CommandBuffer::SetComputeIntParam(ComputeShader* shader, std::string_view name, int value) {
  Ref<ComputeShader> cs(shader);
  Add([=, n = std::string(name)](const CommandContext&) {
    if (cs) cs->SetInt(n, value);
  });
}
void CommandBuffer::SetComputeVectorParam(ComputeShader* shader, std::string_view name,
                                          Vector4 value) {
  Ref<ComputeShader> cs(shader);
  Add([=, n = std::string(name)](const CommandContext&) {
    if (cs) cs->SetVector(n, value);
  });
}
void CommandBuffer::SetComputeMatrixParam(ComputeShader* shader, std::string_view name,
                                          const Matrix4x4& value) {
  Ref<ComputeShader> cs(shader);
  Add([=, n = std::string(name)](const CommandContext&) {
    if (cs) cs->SetMatrix(n, value);
  });
}
// The binding belongs to one kernel, unlike the plain number setters above, so a buffer used by
// two kernels needs two commands.
void CommandBuffer::SetComputeBufferParam(ComputeShader* shader, int kernel, std::string_view name,
                                          GraphicsBuffer* buffer) {
  Ref<ComputeShader> cs(shader);
  Ref<GraphicsBuffer> b(buffer);
  Add([=, n = std::string(name)](const CommandContext&) {
    if (cs) cs->SetBuffer(kernel, n, b.Get());
  });
}
void CommandBuffer::SetComputeTextureParam(ComputeShader* shader, int kernel, std::string_view name,
                                           Texture* texture) {
  Ref<ComputeShader> cs(shader);
  Ref<Texture> t(texture);
  Add([=, n = std::string(name)](const CommandContext&) {
    if (cs) cs->SetTexture(kernel, n, t.Get());
  });
}
void CommandBuffer::DispatchCompute(ComputeShader* shader, int kernel, int groupsX, int groupsY,
                                    int groupsZ) {
  Ref<ComputeShader> cs(shader);
  // Parameters take effect in recording order, so those a dispatch needs must be recorded before
  // it.
  Add([=](const CommandContext&) {
    if (cs) cs->Dispatch(kernel, groupsX, groupsY, groupsZ);
  });
}
void CommandBuffer::SetBufferCounterValue(GraphicsBuffer* buffer, uint32_t value) {
  Ref<GraphicsBuffer> b(buffer);
  Add([=](const CommandContext&) {
    if (b) b->SetCounterValue(value);
  });
}
void CommandBuffer::CopyCounterValue(GraphicsBuffer* source, GraphicsBuffer* destination,
                                     uint32_t offset) {
  Ref<GraphicsBuffer> from(source);
  Ref<GraphicsBuffer> to(destination);
  Add([=](const CommandContext&) {
    // Both buffers are needed; if either is missing the copy is skipped without a log entry.
    if (from && to) GraphicsBuffer::CopyCount(from.Get(), to.Get(), offset);
  });
}

// Runs the commands in the order they were recorded and leaves them in place, so the same buffer
// can be executed again until it is cleared.
void CommandBuffer::Execute(const CommandContext& context) {
  for (size_t i = 0; i < _commands.size(); ++i) {
    // The guard is around each command, so one that throws is logged with its index, counted from
    // 0, and the rest still run with whatever state it left behind.
    try {
      _commands[i](context);
    } catch (const std::exception& error) {
      LogError("Command buffer {}: command {} failed: {}", _name, i, error.what());
    }
  }
}

Ref<CommandBuffer> CommandBufferPool::Get(std::string_view name) {
  auto& pool = UnusedBuffers();
  Ref<CommandBuffer> buffer;
  // Takes the most recently released buffer first and skips entries whose buffer no longer exists,
  // so the loop may discard several before it finds one or runs out.
  while (!pool.empty() && !buffer) {
    buffer = pool.back();
    pool.pop_back();
  }
  if (!buffer) buffer = MakeRef<CommandBuffer>();
  buffer->SetName(std::string(name));
  return buffer;
}

// Empties the buffer and offers it for reuse. The caller must not record into it afterwards, since
// `Get` may already have handed it to someone else.
void CommandBufferPool::Release(CommandBuffer* buffer) {
  if (IsNull(buffer)) return;
  buffer->Clear();
  auto& pool = UnusedBuffers();
  // Without this search, a buffer released twice would be in the pool twice and go to two users at
  // once.
  if (std::find(pool.begin(), pool.end(), Ref<CommandBuffer>(buffer)) == pool.end()) {
    pool.emplace_back(buffer);
  }
}

void Graphics::ExecuteCommandBuffer(CommandBuffer* buffer) {
  if (IsNull(buffer)) return;
  // Runs at once with a default context, not with one that carries a particular camera's target.
  buffer->Execute({});
}

// Takes effect immediately through the draw context, unlike the queued mesh draws below.
void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
  DrawContext::Get().Blit(source, destination, material, pass);
}

void Graphics::DrawMeshInstanced(Mesh* mesh, int subMesh, Material* material,
                                 std::span<const Matrix4x4> matrices,
                                 MaterialPropertyBlock* properties, bool castShadows,
                                 bool receiveShadows, int layer) {
  if (IsNull(mesh) || IsNull(material) || matrices.empty()) return;
  const PropertySheet* values = properties ? &properties->Values() : nullptr;
  // Splits a long list into draws of at most the limit: if it were 100, 250 matrices would give
  // draws of 100, 100 and 50.
  for (size_t first = 0; first < matrices.size(); first += kMaxInstancesPerDraw) {
    size_t count = std::min<size_t>(kMaxInstancesPerDraw, matrices.size() - first);
    QueuedDraw& draw = NextFrameDraw();
    draw.mesh = Ref<Mesh>(mesh);
    draw.subMesh = subMesh;
    draw.material = Ref<Material>(material);
    draw.matrices.assign(matrices.begin() + first, matrices.begin() + first + count);
    // A recycled draw can still hold numbers from an earlier frame, so having no properties must
    // be made explicit.
    if (!values) {
      draw.block.Clear();
    } else if (count == matrices.size()) {
      // One draw takes the whole block; copied over the last frame's, it keeps that one's room.
      draw.block = *values;
    } else {
      draw.block.Clear();
      // Per-instance arrays follow their matrices into each part of a split list.
      for (const auto& [id, value] : values->Values()) {
        // In a split list every float or vector array counts as per-instance data and is cut to
        // match; other kinds of value go whole into each part.
        if (value.kind == PropertyKind::FloatArray || value.kind == PropertyKind::VectorArray) {
          // Array lengths are counted in floats, and a vector takes four. For 100 instances
          // starting at instance 100, a vector array supplies floats 400 up to 800.
          size_t stride = value.kind == PropertyKind::FloatArray ? 1 : 4;
          const std::span<const float> all = value.Array();
          // Clamping both ends to the array's length lets a short array give a shorter or empty
          // part instead of reading past its end.
          size_t begin = std::min(all.size(), first * stride);
          size_t end = std::min(all.size(), (first + count) * stride);
          std::vector<float> part(all.begin() + begin, all.begin() + end);
          if (stride == 1) {
            draw.block.SetFloatArray(id, part);
          } else {
            std::vector<Vector4> vectors;
            // Regroups the floats in fours; the bound leaves out an incomplete group at the end of
            // a short array.
            for (size_t i = 0; i + 3 < part.size(); i += 4) {
              vectors.emplace_back(part[i], part[i + 1], part[i + 2], part[i + 3]);
            }
            draw.block.SetVectorArray(id, vectors);
          }
        } else {
          draw.block.SetValue(id, value);
        }
      }
    }
    draw.castShadows = castShadows;
    draw.receiveShadows = receiveShadows;
    draw.layer = layer;
  }
}

void Graphics::DrawMeshInstancedIndirect(Mesh* mesh, int subMesh, Material* material,
                                         GraphicsBuffer* arguments, int argumentsOffset,
                                         MaterialPropertyBlock* properties, bool castShadows,
                                         bool receiveShadows, int layer) {
  if (IsNull(mesh) || IsNull(material) || IsNull(arguments)) return;
  QueuedDraw& draw = NextFrameDraw();
  draw.mesh = Ref<Mesh>(mesh);
  draw.subMesh = subMesh;
  draw.material = Ref<Material>(material);
  if (properties) {
    draw.block = properties->Values();
  } else {
    draw.block.Clear();
  }
  // The matrix list stays empty here, as `RecycleFrameDraws` left it; the argument buffer
  // describes the draw instead.
  draw.arguments = Ref<GraphicsBuffer>(arguments);
  draw.argumentsOffset = argumentsOffset;
  draw.castShadows = castShadows;
  draw.receiveShadows = receiveShadows;
  draw.layer = layer;
}

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer,
                        int subMesh, MaterialPropertyBlock* properties) {
  if (IsNull(mesh) || IsNull(material)) return;
  QueuedDraw& draw = NextFrameDraw();
  draw.mesh = Ref<Mesh>(mesh);
  draw.subMesh = subMesh;
  draw.material = Ref<Material>(material);
  // Appending gives exactly one matrix only because `RecycleFrameDraws` emptied the list before
  // the draw was reused.
  draw.matrices.push_back(matrix);
  if (properties) {
    draw.block = properties->Values();
  } else {
    // Keeps values from whichever draw used this entry before from showing up on this mesh.
    draw.block.Clear();
  }
  draw.layer = layer;
}

}  // namespace velk
