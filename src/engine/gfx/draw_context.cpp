/*
 * Turns a mesh, a material and property values into device draws. `Prepare` picks the shader
 * variant and the vertex streams, `ResolveUniforms` finds the values, and the draw is then
 * submitted. The lists a draw points at are members reused by the next one, so each draw must
 * reach the device before another is prepared. Instanced draws also write a record per instance
 * into a shared vertex buffer: plan the record, map, write, then `SubmitInstanced` unmaps and
 * draws. Device handles kept here are good for one device epoch only.
 */
#include "engine/gfx/draw_context.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/compute_shader.h"
#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/renderer_crowd.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/float4.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// The two matrix ids are compared with each uniform in `ResolveUniforms`, which answers them from
// the draw's own matrix instead of from a property sheet.
const int kObjectToWorld = PropertyToID("velk_ObjectToWorld");
const int kWorldToObject = PropertyToID("velk_WorldToObject");
const int kMainTex = PropertyToID("_MainTex");

constexpr size_t kMatrixFloats = 16;

/// A crowd's instanced draw as its records are copied: each listed member's world matrix and row.
struct CrowdRecords {
  // Member numbers in drawing order; record i belongs to `listed[i]`, not to member i.
  const uint32_t* listed;
  size_t count;
  /// The crowd's members.
  size_t members;
  // Indexed by member number, like `rows` and `filled`.
  const RendererCrowd::KeptWorld* worlds;
  /// The rows, `width` floats a member, and whether each is filled.
  const float* rows;
  const uint8_t* filled;
  size_t width;
  // Floats from one record to the next: the 16 of the matrix plus `width`.
  size_t record;
  float* records;
};

/// Copies the records of the listed members from `from` on, up to the first that the crowd lacks
/// or whose row is not filled (returned; `count` when there is none): a tight walk, the rest left
/// to the caller.
[[gnu::noinline]] size_t CopyCrowdRecords(const CrowdRecords& r, size_t from) {
  // The fields are read into locals once, so that the stores through `out` do not make the loop
  // load them again.
  const uint32_t* const listed = r.listed;
  const size_t count = r.count;
  const RendererCrowd::KeptWorld* const worlds = r.worlds;
  const float* const rows = r.rows;
  const uint8_t* const filled = r.filled;
  const size_t width = r.width;
  const size_t blocks = width / 4;
  const size_t record = r.record;
  const size_t members = r.members;
  // Starting at `from` lets the caller deal with the member that stopped the walk and resume at
  // the same record.
  float* out = r.records + from * record;
  for (size_t i = from; i < count; ++i, out += record) {
    const uint32_t member = listed[i];
    // Checked before the mark and the matrix are read, since both are indexed by the member's
    // number.
    if (member >= members) [[unlikely]]
      return i;
    if (filled[member] == 0) [[unlikely]]
      return i;
    const simd::Columns world = worlds[member].Columns();
    simd::Store(out, world.c0);
    simd::Store(out + 4, world.c1);
    simd::Store(out + 8, world.c2);
    simd::Store(out + 12, world.c3);
    // Four floats at a time: a row is a few such moves.
    const float* const start = rows + member * width;
    const float* row = start;
    float* to = out + kMatrixFloats;
#pragma clang loop unroll(disable) vectorize(disable)
    for (size_t b = 0; b < blocks; ++b, row += 4, to += 4)
      std::memcpy(to, row, sizeof(float) * 4);
    // The floats left over when the width is no multiple of four: a width of 10 is two blocks,
    // then floats 8 and 9.
    for (size_t f = blocks * 4; f < width; ++f)
      out[kMatrixFloats + f] = start[f];
  }
  return count;
}

Texture* DefaultArray() {
  static Ref<Texture2DArray> texture = [] {
    auto t = MakeRef<Texture2DArray>(1, 1, 1);
    t->SetPixel(0, 0, 0, Color::White());
    return t;
  }();
  return texture.Get();
}

// Finds a property's value, the nearest source first: the draw's block, the material, the shader's
// defaults, then the globals. The first sheet that holds the id wins, and null sources are
// skipped. The result is empty when no sheet has it, so callers test it before use.
PropertyRef Lookup(int id, const PropertySheet* block, const Material* material,
                   const Shader* shader) {
  if (block) {
    if (const PropertyRef value = block->Find(id)) return value;
  }
  if (material) {
    if (const PropertyRef value = material->Properties().Find(id)) return value;
  }
  if (shader) {
    if (const PropertyRef value = shader->Defaults().Find(id)) return value;
  }
  return Shader::Globals().Find(id);
}

bool IsIntType(ShaderDataType type) {
  return type == ShaderDataType::Int || type == ShaderDataType::IVec2 ||
         type == ShaderDataType::IVec3 || type == ShaderDataType::IVec4 ||
         type == ShaderDataType::UInt;
}

/// Writes `needed` values from `source` into `out` (floats, or ints for integer uniforms),
/// padding with zeros.
void Convert(std::span<const float> source, size_t needed, bool integer, float* out) {
  for (size_t i = 0; i < needed; ++i) {
    float v = i < source.size() ? source[i] : 0.0f;
    if (integer) {
      int32_t n = static_cast<int32_t>(v);
      // The integer's bits go into the float's slot, because the device reads the data by the
      // uniform's type: 3.0 is stored as the bits of the integer 3, and 2.7 is cut to 2.
      std::memcpy(&out[i], &n, sizeof(n));
    } else {
      out[i] = v;
    }
  }
}

/// Writes `needed` floats of a per-instance value into `out`, padding with zeros: a float or a
/// vector (most of a block's values) is read where it lies, without asking for its span.
void LayOutValue(const PropertyValue& value, size_t needed, float* out) {
  if (value.kind == PropertyKind::Float && needed == 1) {
    out[0] = value.Data()[0];
  } else if (value.kind == PropertyKind::Vector && needed == 4) {
    std::memcpy(out, value.Data(), sizeof(float) * 4);
  } else if (value.kind == PropertyKind::Float || value.kind == PropertyKind::Vector) {
    // Sizes that do not match: a float asked for as four gives v, 0, 0, 0, and a vector asked for
    // as two gives its first two components.
    const size_t held = value.kind == PropertyKind::Float ? 1 : 4;
    for (size_t i = 0; i < needed; ++i)
      out[i] = i < held ? value.Data()[i] : 0.0f;
  } else {
    Convert(value.Floats(), needed, false, out);
  }
}

// A null texture becomes handle 0, the device's number for none.
GpuHandle TextureHandle(Texture* texture) { return texture ? texture->GpuTexture() : 0; }

/// Points the draw at one sub-mesh's indices; false when the mesh has no such sub-mesh.
bool DrawSubMesh(const Mesh& mesh, int subMesh, GpuDraw& draw) {
  // On failure the draw is left untouched, and the callers drop it.
  if (subMesh < 0 || subMesh >= mesh.SubMeshCount()) return false;
  SubMeshDescriptor sub = mesh.GetSubMesh(subMesh);
  draw.topology = ToDeviceTopology(sub.topology);
  draw.first = static_cast<uint32_t>(sub.indexStart);
  draw.count = static_cast<uint32_t>(sub.indexCount);
  return true;
}

}  // namespace

// Hands out the one shared context, first dropping the kept device objects when the current device
// is not the one they were made under. Going through here at each use is what keeps a handle of an
// ended device from reaching a new one.
DrawContext& DrawContext::Get() {
  static DrawContext context;
  if (context._epoch != GraphicsDevice::CurrentEpoch()) context.Reset();
  return context;
}

void DrawContext::Reset() {
  _epoch = GraphicsDevice::CurrentEpoch();
  _instanceBuffer = 0;
  _instanceCapacity = 0;
  _instanceOffset = 0;
  _recordsMapped = false;
  // The handles are forgotten, not destroyed: they belong to another epoch, and their numbers
  // could mean other buffers on the current device.
  _retiredBuffers.clear();
  _target = nullptr;
  _blitMesh.Reset();
}

// Destroys the instance buffers that were outgrown since the last call and starts writing records
// at the front again. Reusing the front is sound because `MapBuffer` promises that draws made
// before still read what they were given.
void DrawContext::BeginFrame() {
  auto* device = GraphicsDevice::Current();
  if (device) {
    for (GpuHandle buffer : _retiredBuffers)
      device->DestroyBuffer(buffer);
  }
  _retiredBuffers.clear();
  _instanceOffset = 0;
}

void DrawContext::SetRenderTarget(RenderTexture* target) {
  auto& device = GraphicsDevice::Get();
  // Stored before the viewport is set, because `TargetWidth` and `TargetHeight` read it. A
  // viewport for part of the target has to be set after this call, which always selects the whole
  // target.
  _target = target;
  device.SetRenderTarget(target ? target->GpuTarget() : 0);
  device.SetViewport({0, 0, TargetWidth(), TargetHeight()});
}

void DrawContext::SetExtraKeywords(std::span<const std::string> keywords) {
  // Set for every batch of a camera: the kept names are reused while they stay the same.
  if (std::equal(keywords.begin(), keywords.end(), _extraKeywords.begin(), _extraKeywords.end())) {
    return;
  }
  _extraKeywords.assign(keywords.begin(), keywords.end());
}

void DrawContext::SetViewport(const RectInt& rect) { GraphicsDevice::Get().SetViewport(rect); }

void DrawContext::Clear(bool color, bool depth, Color background, float depthValue) {
  GraphicsDevice::Get().Clear(color, depth,
                              {background.r, background.g, background.b, background.a}, depthValue);
}

int DrawContext::TargetWidth() const {
  return _target ? _target->Width() : GraphicsDevice::Get().Width();
}

int DrawContext::TargetHeight() const {
  return _target ? _target->Height() : GraphicsDevice::Get().Height();
}

// Keeps both matrices, so that `Blit` can put them back, and publishes them with their product and
// the camera's position as global properties. Globals come last in `Lookup`, so a block, a
// material or a shader default with the same id hides them.
void DrawContext::SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection) {
  _view = view;
  _projection = projection;
  auto& globals = Shader::Globals();
  static const int kV = PropertyToID("velk_MatrixV");
  static const int kP = PropertyToID("velk_MatrixP");
  static const int kVP = PropertyToID("velk_MatrixVP");
  static const int kInvV = PropertyToID("velk_MatrixInvV");
  static const int kCamera = PropertyToID("velk_CameraPosition");
  globals.SetMatrix(kV, view);
  globals.SetMatrix(kP, projection);
  // The view is applied first, then the projection.
  globals.SetMatrix(kVP, projection * view);
  Matrix4x4 cameraToWorld = view.Inverse();
  globals.SetMatrix(kInvV, cameraToWorld);
  // The inverse view carries the camera's origin into the world, so its translation is the
  // camera's position.
  Vector3 position = cameraToWorld.GetPosition();
  globals.SetVector(kCamera, {position.x, position.y, position.z, 1.0f});
}

// Checks that the draw can be made at all and fills in its program, state, index buffer and
// `_streams`. A null result means that nothing is to be drawn: something is missing, the pass is
// out of range or disabled, or there is no variant. It leaves `draw.streams` unset on purpose,
// because instanced draws still add to `_streams`, and a span taken now could point at storage
// that the vector has given up.
const ShaderVariant* DrawContext::Prepare(Mesh* mesh, Material* material, int pass, bool instanced,
                                          GpuDraw& draw) {
  if (IsNull(mesh) || IsNull(material)) return nullptr;
  Shader* shader = material->GetShader();
  if (IsNull(shader) || pass < 0 || pass >= shader->PassCount()) return nullptr;
  const ShaderPass& shaderPass = shader->GetPass(pass);
  if (!material->GetShaderPassEnabled(shaderPass.name)) return nullptr;
  if (!mesh->PrepareGpu() || !mesh->IndexBuffer()) return nullptr;
  const ShaderVariant* variant =
      shader->GetVariant(pass, material->Keywords(), _extraKeywords, instanced);
  if (!variant) return nullptr;
  draw.program = variant->program;
  draw.state = material->ResolveState(shaderPass);
  _streams.clear();
  for (int s = 0; s < kVertexStreamCount; ++s) {
    // A negative location marks a stream that the variant does not take.
    if (variant->streamLocations[s] < 0) continue;
    GpuVertexStream stream = mesh->Stream(static_cast<VertexStream>(s));
    stream.location = variant->streamLocations[s];
    _streams.push_back(stream);
  }
  draw.indexBuffer = mesh->IndexBuffer();
  draw.indexFormat = IndexFormat::UInt32;
  return variant;
}

// Fills the draw's uniforms, textures and buffers from the variant's declarations. Without
// `objectToWorld`, as for instanced draws and compute, both object matrices resolve to identity.
// The spans set at the end point into members, so they hold only until the next call.
void DrawContext::ResolveUniforms(const ShaderVariant& variant, Material* material,
                                  const PropertySheet* block, const Matrix4x4* objectToWorld,
                                  GpuDraw& draw) {
  const Shader* shader = material ? material->GetShader() : nullptr;
  size_t needed = 0;
  for (const auto& u : variant.uniforms) {
    needed += static_cast<size_t>(ComponentCount(u.info.type)) * u.info.arraySize;
  }
  // Sized in full before any pointer into it is taken, since growing it later would leave the
  // earlier `data` pointers dangling. A matrix and an array of three vectors need 16 + 12 = 28
  // floats, and the array starts at float 16.
  _scratch.assign(needed, 0.0f);
  _uniforms.clear();
  size_t at = 0;
  Matrix4x4 inverse;
  if (objectToWorld) inverse = objectToWorld->Inverse();
  for (const auto& u : variant.uniforms) {
    size_t count = static_cast<size_t>(ComponentCount(u.info.type)) * u.info.arraySize;
    float* out = &_scratch[at];
    // Advanced before the lookup, so a uniform without a value still keeps its place and the next
    // one's storage does not move.
    at += count;
    if (u.property == kObjectToWorld || u.property == kWorldToObject) {
      const Matrix4x4& m = u.property == kObjectToWorld
                               ? (objectToWorld ? *objectToWorld : Matrix4x4::Identity())
                               : (objectToWorld ? inverse : Matrix4x4::Identity());
      Convert({m.Data(), 16}, count, false, out);
    } else if (const PropertyRef value = Lookup(u.property, block, material, shader)) {
      Convert(value->Floats(), count, IsIntType(u.info.type), out);
    } else {
      // A uniform found in no sheet is left out of the draw's list instead of being sent as zeros.
      continue;
    }
    _uniforms.push_back({u.info.location, u.info.type, u.info.arraySize, out});
  }
  _textures.clear();
  for (const auto& s : variant.samplers) {
    const PropertyRef value = Lookup(s.property, block, material, shader);
    Texture* texture = value ? value->GetTexture() : nullptr;
    bool shadow = s.info.type == ShaderDataType::Sampler2DShadow;
    if (!texture) {
      texture = shadow                                          ? Texture::FarDepth()
                : s.info.type == ShaderDataType::Sampler2DArray ? DefaultArray()
                                                                : Texture::White();
    }
    _textures.push_back({s.info.location, TextureHandle(texture), shadow});
  }
  _buffers.clear();
  for (const auto& b : variant.blocks) {
    const PropertyRef value = Lookup(b.property, block, material, shader);
    GraphicsBuffer* buffer = value ? value->GetBuffer() : nullptr;
    // A block without a buffer gets no binding.
    if (!buffer) continue;
    // A counter block is bound to the buffer's separate counter, not to its contents.
    _buffers.push_back({b.binding, b.counter ? buffer->GpuCounter() : buffer->GpuBuffer()});
  }
  draw.uniforms = _uniforms;
  draw.textures = _textures;
  draw.buffers = _buffers;
}

// Draws one copy and tells whether a draw was made. The block's values go before the material's,
// and the matrix serves the object matrices whatever the sheets hold.
bool DrawContext::DrawMesh(Mesh* mesh, int subMesh, Material* material, int pass,
                           const Matrix4x4& matrix, const PropertySheet* block) {
  GpuDraw draw;
  const ShaderVariant* variant = Prepare(mesh, material, pass, false, draw);
  if (!variant || !DrawSubMesh(*mesh, subMesh, draw)) return false;
  ResolveUniforms(*variant, material, block, &matrix, draw);
  draw.streams = _streams;
  GraphicsDevice::Get().Draw(draw);
  return true;
}

// Reserves room for that many floats in the shared instance buffer and maps it. Calls in one frame
// take ranges one after another; the start is kept in `_recordsOffset` for `SubmitInstanced`,
// which must end this mapping before the next one begins.
float* DrawContext::MapInstanceRecords(size_t floats) {
  auto& device = GraphicsDevice::Get();
  const size_t bytes = floats * sizeof(float);
  // With a capacity of 65536 and an offset of 65000, 1000 bytes do not fit behind but do fit the
  // buffer, so writing restarts at 0. Only a request larger than the whole buffer makes a new one.
  if (_instanceOffset + bytes > _instanceCapacity) {
    if (bytes <= _instanceCapacity) {
      // Start over at the front: the device orders the rewrite after the draws that read it.
      _instanceOffset = 0;
    } else {
      // Not destroyed yet, because draws made earlier in the frame were given this buffer;
      // `BeginFrame` does it.
      if (_instanceBuffer) _retiredBuffers.push_back(_instanceBuffer);
      // At least doubled, and at least 65536 bytes: from a capacity of 65536, a request of 200000
      // gives 200000 and one of 70000 gives 131072.
      _instanceCapacity = std::max<size_t>(_instanceCapacity * 2, std::max<size_t>(bytes, 1 << 16));
      _instanceBuffer = device.CreateBuffer(GpuBufferKind::Vertex, _instanceCapacity, nullptr);
      _instanceOffset = 0;
    }
  }
  std::span<std::byte> room = device.MapBuffer(_instanceBuffer, _instanceOffset, bytes);
  // Set only once the mapping exists, so that a throw from `MapBuffer` leaves nothing for
  // `RecordsMapping` to end.
  _recordsMapped = true;
  _recordsOffset = static_cast<uint32_t>(_instanceOffset);
  // Keep records 16-byte aligned.
  _instanceOffset += (bytes + 15) & ~size_t{15};
  return reinterpret_cast<float*>(room.data());
}

/// Held while instance records are written into the mapped buffer: if their writing throws, the
/// mapping ends here, so that the next draw does not read a buffer still mapped.
struct DrawContext::RecordsMapping {
  explicit RecordsMapping(DrawContext& context) : context(context) {}
  RecordsMapping(const RecordsMapping&) = delete;
  RecordsMapping& operator=(const RecordsMapping&) = delete;
  ~RecordsMapping() {
    // The usual case: `SubmitInstanced` has already cleared the flag and unmapped the buffer
    // itself.
    if (!context._recordsMapped) return;
    context._recordsMapped = false;
    // Already unwinding from the first error: the mapping's own end cannot add another.
    try {
      GraphicsDevice::Get().UnmapBuffer(context._instanceBuffer);
    } catch (...) {
    }
  }
  DrawContext& context;
};

// Draws a mesh once per matrix and returns how many device draws that took: one when the shader
// supports instancing, up to one per matrix when it does not, and 0 when nothing was drawn.
// `instanceValues` is either empty or as long as the matrices, and its entries may be null for
// instances without values of their own.
int DrawContext::DrawMeshInstanced(Mesh* mesh, int subMesh, Material* material, int pass,
                                   const InstancedDrawArgs& args) {
  size_t count = args.matrices.size();
  if (count == 0 || IsNull(material) || IsNull(material->GetShader())) return 0;
  bool perInstance = !args.instanceValues.empty();
  if (perInstance && args.instanceValues.size() != count) {
    throw ArgumentError("instanced draw with a value set per matrix expected");
  }
  if (!material->GetShader()->SupportsInstancing()) {
    // Without instanced variants each copy is a draw of its own; array values become scalars.
    int draws = 0;
    PropertySheet values;
    for (size_t i = 0; i < count; ++i) {
      values.Clear();
      if (args.block) {
        for (const auto& [id, value] : args.block->Values()) {
          // Copy i takes element i of an array, and a copy beyond the array's end takes nothing
          // from it.
          if (value.kind == PropertyKind::FloatArray && i < value.Array().size()) {
            // Set under the same id, so the shader without instancing reads the element as an
            // ordinary uniform.
            values.SetFloat(id, value.Array()[i]);
          } else if (value.kind == PropertyKind::VectorArray && i * 4 + 3 < value.Array().size()) {
            // Four floats to an element: copy 2 reads floats 8 to 11, so the array must hold at
            // least 12.
            const float* f = &value.Array()[i * 4];
            values.SetVector(id, {f[0], f[1], f[2], f[3]});
          } else if (value.kind < PropertyKind::FloatArray) {
            values.Merge(*args.block);
          }
        }
      }
      if (perInstance && args.instanceValues[i]) values.Merge(*args.instanceValues[i]);
      draws += DrawMesh(mesh, subMesh, material, pass, args.matrices[i], &values) ? 1 : 0;
    }
    return draws;
  }
  GpuDraw draw;
  const ShaderVariant* variant = Prepare(mesh, material, pass, true, draw);
  if (!variant || !DrawSubMesh(*mesh, subMesh, draw)) return 0;
  draw.instanceCount = static_cast<uint32_t>(count);
  // No object matrix is given, because each instance brings its own in its record.
  ResolveUniforms(*variant, material, args.block, nullptr, draw);

  const size_t record = PlanInstanceRecord(*variant, material, args.block);
  const size_t width = record - kMatrixFloats;
  // Stands before the mapping is made, so that a throw anywhere in the loop below ends it.
  RecordsMapping mapping(*this);
  float* const records = MapInstanceRecords(record * count);
  for (size_t i = 0; i < count; ++i) {
    float* out = records + i * record;
    // The mapped range may only be written, never read back, so each record is built by plain
    // stores. Later stores win: defaults, then the block's arrays, then the instance's own values.
    std::memcpy(out, args.matrices[i].Data(), sizeof(float) * kMatrixFloats);
    std::copy_n(_instanceDefaults.data(), width, out + kMatrixFloats);
    for (const InstanceArray& array : _instanceArrays) {
      std::span<const float> all = array.value->Array();
      // Only a whole element is taken: instance 3 with a stride of 4 needs 16 floats. An instance
      // beyond the array keeps the zeros that the plan put there.
      if ((i + 1) * array.stride <= all.size())
        Convert(all.subspan(i * array.stride, array.stride), array.comps, false, out + array.at);
    }
    if (perInstance && args.instanceValues[i]) {
      WriteInstanceValues(*args.instanceValues[i], out, 0, nullptr);
    }
  }
  return SubmitInstanced(*variant, draw, record) ? 1 : 0;
}

// Lays out one instance's record, the matrix and then the variant's attributes in declared order,
// and returns its length in floats. An attribute of four floats and one of a single float start at
// 16 and 20, and the record is 21 long. The slots, defaults and arrays it leaves in members are
// what the writing methods work from, so it must run before them and again for each instanced
// draw.
size_t DrawContext::PlanInstanceRecord(const ShaderVariant& variant, Material* material,
                                       const PropertySheet* block) {
  const Shader* shader = material->GetShader();
  // What an instance takes for a value that its own sheet lacks is the same for every instance
  // (found once a draw), unless the draw's block holds an array of values by instance.
  size_t record = kMatrixFloats;
  _instanceDefaults.clear();
  _instanceSlots.clear();
  // The steps hold offsets into one variant's record, so those of the previous draw cannot be
  // kept.
  _layouts.clear();
  _layoutSteps.clear();
  _instanceArrays.clear();
  for (const auto& a : variant.instanceAttributes) {
    const auto comps = static_cast<uint32_t>(a.components);
    const auto at = static_cast<uint32_t>(record);
    // The last number is the attribute's place in declared order. It survives the sort below and
    // names the attribute's bit in the marks of present values.
    _instanceSlots.push_back({a.property, at, comps, static_cast<uint32_t>(_instanceSlots.size())});
    _instanceDefaults.resize(_instanceDefaults.size() + comps, 0.0f);
    record += comps;
    const PropertyRef arrayValue = block ? block->Find(a.property) : PropertyRef();
    if (arrayValue && arrayValue->kind >= PropertyKind::FloatArray) {
      // Floats per instance in the array, which may differ from the attribute's own size;
      // `Convert` cuts or pads with zeros.
      const uint32_t stride = arrayValue->kind == PropertyKind::FloatArray    ? 1
                              : arrayValue->kind == PropertyKind::VectorArray ? 4
                                                                              : 16;
      _instanceArrays.push_back({arrayValue, at, comps, stride});
    } else if (const PropertyRef value = Lookup(a.property, block, material, shader)) {
      // Defaults are stored without the matrix, hence the offset less 16.
      Convert(value->Floats(), comps, false, &_instanceDefaults[at - kMatrixFloats]);
    }
  }
  // An instance's sheet and the slots are both in the order of the ids, so the instance's values
  // are matched to their slots in one walk of each.
  std::sort(_instanceSlots.begin(), _instanceSlots.end(),
            [](const InstanceSlot& a, const InstanceSlot& b) { return a.property < b.property; });
  return record;
}

// Writes the values of one instance's sheet over the defaults already in `out`, ignoring ids that
// the variant has no slot for. `skipped` is taken off each slot's offset, for an `out` that begins
// that many floats into the record. `present`, when given, gathers a bit for each slot written.
void DrawContext::WriteInstanceValues(const PropertySheet& own, float* out, size_t skipped,
                                      uint64_t* present) const {
  auto slot = _instanceSlots.begin();
  for (const auto& [id, value] : own.Values()) {
    while (slot != _instanceSlots.end() && slot->property < id)
      ++slot;
    // Walks ahead with a second iterator, since several slots may carry the same id and each must
    // get the value.
    for (auto same = slot; same != _instanceSlots.end() && same->property == id; ++same) {
      LayOutValue(value, same->comps, out + (same->at - skipped));
      // The marks have 64 bits, so slots from 64 on are written but not marked.
      if (present && same->index < 64) *present |= uint64_t{1} << same->index;
    }
  }
}

// Does the work of `WriteInstanceValues` for a row without its matrix, but matches ids to slots
// only once per layout in a draw. The matches are kept as steps and replayed by entry number, so
// sheets with the same layout number must hold the same ids and kinds of order. Returns the marks
// of the slots that the sheet fills.
uint64_t DrawContext::WriteLaidOutValues(const PropertySheet& own, uint32_t layout, float* out) {
  auto known = std::find_if(_layouts.begin(), _layouts.end(),
                            [&](const LayoutSteps& steps) { return steps.layout == layout; });
  if (known == _layouts.end()) {
    // A layout's steps lie together in the shared list: if the first layout takes three, the
    // second begins at 3.
    LayoutSteps steps{layout, static_cast<uint32_t>(_layoutSteps.size()), 0, 0};
    auto slot = _instanceSlots.begin();
    const auto& values = own.Values();
    for (size_t entry = 0; entry < values.size(); ++entry) {
      const int id = values[entry].first;
      while (slot != _instanceSlots.end() && slot->property < id)
        ++slot;
      for (auto same = slot; same != _instanceSlots.end() && same->property == id; ++same) {
        _layoutSteps.push_back({static_cast<uint32_t>(entry),
                                same->at - static_cast<uint32_t>(kMatrixFloats), same->comps});
        if (same->index < 64) steps.present |= uint64_t{1} << same->index;
      }
    }
    steps.count = static_cast<uint32_t>(_layoutSteps.size()) - steps.first;
    _layouts.push_back(steps);
    // Looked up after the insertion, which may have moved the list and made the old iterator void.
    known = _layouts.end() - 1;
  }
  const auto& values = own.Values();
  for (uint32_t s = known->first; s < known->first + known->count; ++s) {
    const LayoutStep& step = _layoutSteps[s];
    LayOutValue(values[step.entry].second, step.comps, out + step.at);
  }
  return known->present;
}

// Draws the listed members of a crowd with one instanced draw, or one by one when the shader has
// no instanced variants, and returns the number of draws made. Its gain over `DrawMeshInstanced`
// is that laid-out values stay in the crowd between draws, so a member's property block is read
// again only when its row is no longer marked as filled.
int DrawContext::DrawCrowdInstanced(Mesh* mesh, int subMesh, Material* material, int pass,
                                    RendererCrowd& crowd, std::span<const uint32_t> members) {
  const size_t count = members.size();
  if (count == 0 || IsNull(material) || IsNull(material->GetShader())) return 0;
  const std::span<RendererCrowd::Member> all = crowd.Members();
  // A missing member throws before anything is drawn. The instanced draw checks each member as
  // it reads it (the list is long, and read once more there): a throw ends its records' mapping
  // before the draw is made.
  auto check = [&](uint32_t member) {
    if (member >= all.size()) throw ArgumentError("instanced draw of a crowd's missing member");
  };
  if (!material->GetShader()->SupportsInstancing()) {
    // All members are checked before the first draw, because here each draw goes out at once and a
    // throw halfway would leave part of the crowd drawn.
    for (const uint32_t member : members)
      check(member);
    int draws = 0;
    for (const uint32_t member : members) {
      draws += DrawMesh(mesh, subMesh, material, pass, crowd.World(member),
                        &all[member].renderer->PropertyValues())
                   ? 1
                   : 0;
    }
    return draws;
  }
  GpuDraw draw;
  const ShaderVariant* variant = Prepare(mesh, material, pass, true, draw);
  if (!variant || !DrawSubMesh(*mesh, subMesh, draw)) return 0;
  draw.instanceCount = static_cast<uint32_t>(count);
  // No block for the draw as a whole: the members' own blocks reach the shader through the
  // records.
  ResolveUniforms(*variant, material, nullptr, nullptr, draw);
  const size_t record = PlanInstanceRecord(*variant, material, nullptr);
  const size_t width = record - kMatrixFloats;
  const size_t attributes = variant->instanceAttributes.size();
  RecordsMapping mapping(*this);
  float* const records = MapInstanceRecords(record * count);
  if (attributes > 64) {
    // Too many values for the kept rows' marks: each member's block is read as it stands.
    for (size_t i = 0; i < count; ++i) {
      const uint32_t member = members[i];
      check(member);
      float* out = records + i * record;
      const Matrix4x4 world = crowd.World(member);
      std::memcpy(out, world.Data(), sizeof(float) * kMatrixFloats);
      std::copy_n(_instanceDefaults.data(), width, out + kMatrixFloats);
      WriteInstanceValues(all[member].renderer->PropertyValues(), out, 0, nullptr);
    }
    return SubmitInstanced(*variant, draw, record) ? 1 : 0;
  }
  // The crowd keeps each member's values laid out for the variant, a row a member, with the
  // draw's own values for those its block lacks: a steady crowd's draw copies its world matrix
  // and its row. The values a block lacks are laid in again when they changed (a material's or a
  // global value), without reading any block.
  RendererCrowd::VariantRows& rows = crowd.RowsFor(variant->serial, static_cast<uint32_t>(width));
  if (!rows.PlacesKnown()) {
    std::vector<RendererCrowd::VariantRows::Place> places;
    places.reserve(_instanceSlots.size());
    // Places are counted from the row's start, so an attribute at float 20 of the record is at 4
    // here.
    for (const InstanceSlot& slot : _instanceSlots)
      places.push_back({slot.property, slot.at - static_cast<uint32_t>(kMatrixFloats), slot.comps});
    rows.SetPlaces(places);
  }
  // Compared as bits: a value that is not a number is the same value when it stays.
  const std::span<const float> laidIn = rows.Defaults();
  if (laidIn.size() != width || (width != 0 && std::memcmp(laidIn.data(), _instanceDefaults.data(),
                                                           width * sizeof(float)) != 0)) {
    for (size_t member = 0; member < rows.Size(); ++member) {
      // A row not yet filled needs nothing now; it takes all the defaults when it is filled below.
      if (!rows.Filled(member)) continue;
      const uint64_t present = rows.PresentFor(all[member].blockLayout);
      float* row = rows.Values(member);
      for (const InstanceSlot& slot : _instanceSlots) {
        // The member's own block supplied this value, so a changed default must not overwrite it.
        if (((present >> slot.index) & 1) != 0) continue;
        const size_t at = slot.at - kMatrixFloats;
        std::copy_n(_instanceDefaults.data() + at, slot.comps, row + at);
      }
    }
    // Stored after the rows are brought up to date, so that the next draw compares with what they
    // really hold.
    rows.SetDefaults(_instanceDefaults);
  }
  const CrowdRecords copy{members.data(),
                          count,
                          all.size(),
                          crowd.Worlds().data(),
                          rows.FirstValues(),
                          rows.FilledMarks(),
                          width,
                          record,
                          records};
  // There is no step to the next i: once its row is filled, the same member is copied by the
  // resumed walk. Each stop therefore fills one row or throws, and a member listed twice is filled
  // only the first time.
  for (size_t i = CopyCrowdRecords(copy, 0); i < count; i = CopyCrowdRecords(copy, i)) {
    // A member the crowd lacks, or a row to fill first: the member's block was set since its row
    // was last filled.
    const uint32_t member = members[i];
    check(member);
    float* row = rows.Values(member);
    // The defaults go in first, so values that the block lacks are not left over from the row's
    // earlier contents.
    std::copy_n(_instanceDefaults.data(), width, row);
    const Renderer& renderer = *all[member].renderer;
    const uint32_t layout = renderer.BlockLayout();
    // The values are written before the mark is set, as they are an argument of the call; if
    // writing throws, the row stays unfilled.
    rows.MarkFilled(member, layout, WriteLaidOutValues(renderer.PropertyValues(), layout, row));
  }
  return SubmitInstanced(*variant, draw, record) ? 1 : 0;
}

// Ends the mapping of the records, describes them to the device as per-instance streams and makes
// the draw. `MapInstanceRecords` must have run for this draw, and `record` must be the planned
// length, since both the stride and the offsets follow from it. False means that the records were
// lost and nothing was drawn.
bool DrawContext::SubmitInstanced(const ShaderVariant& variant, GpuDraw& draw, size_t record) {
  // Cleared before unmapping, so that `RecordsMapping` does not end the same mapping twice, even
  // if this call throws.
  _recordsMapped = false;
  if (!GraphicsDevice::Get().UnmapBuffer(_instanceBuffer)) {
    LogWarning("the device lost an instanced draw's records: it is left out of this frame");
    return false;
  }
  const uint32_t base = _recordsOffset;
  auto stride = static_cast<uint16_t>(record * sizeof(float));
  // A variant may take no instance matrix. The record holds one all the same, so the attributes
  // start at float 16 either way.
  if (variant.instanceMatrixLocation >= 0) {
    for (int c = 0; c < 4; ++c) {
      GpuVertexStream column;
      column.location = variant.instanceMatrixLocation + c;
      column.buffer = _instanceBuffer;
      // The columns lie 0, 16, 32 and 48 bytes into the record, in consecutive locations.
      column.offset = base + static_cast<uint32_t>(c * 4 * sizeof(float));
      column.stride = stride;
      column.components = 4;
      column.divisor = 1;
      _streams.push_back(column);
    }
  }
  size_t at = kMatrixFloats;
  // The same declared order as in `PlanInstanceRecord`, not the sorted slots: `at` has to come to
  // the same offsets as the plan did.
  for (const auto& a : variant.instanceAttributes) {
    // A matrix attribute takes one location per column.
    const int columns = a.components == 16 ? 4 : a.components == 9 ? 3 : 1;
    // Nine components make three columns of three, so with the attribute at float 16 they start at
    // 16, 19 and 22.
    const int perColumn = a.components / columns;
    for (int c = 0; c < columns; ++c) {
      GpuVertexStream stream;
      stream.location = a.location + c;
      stream.buffer = _instanceBuffer;
      stream.offset = base + static_cast<uint32_t>((at + size_t(c * perColumn)) * sizeof(float));
      stream.stride = stride;
      stream.components = static_cast<uint8_t>(std::min(perColumn, 4));
      stream.divisor = 1;
      _streams.push_back(stream);
    }
    at += static_cast<size_t>(a.components);
  }
  // Taken only after the last stream is added, when `_streams` can no longer move.
  draw.streams = _streams;
  GraphicsDevice::Get().Draw(draw);
  return true;
}

// Makes a draw whose index and instance counts lie in a GPU buffer, at `offset` bytes. Of the
// sub-mesh only the topology is used, as its range comes from the arguments too. The object
// matrices are identity, so placing the instances is left to the shader and its buffers.
bool DrawContext::DrawMeshIndirect(Mesh* mesh, int subMesh, Material* material, int pass,
                                   GraphicsBuffer* arguments, uint32_t offset,
                                   const PropertySheet* block) {
  if (IsNull(arguments)) return false;
  GpuDraw draw;
  const ShaderVariant* variant = Prepare(mesh, material, pass, false, draw);
  if (!variant || subMesh < 0 || subMesh >= mesh->SubMeshCount()) return false;
  draw.topology = ToDeviceTopology(mesh->GetSubMesh(subMesh).topology);
  draw.indirectBuffer = arguments->GpuBuffer();
  draw.indirectOffset = offset;
  Matrix4x4 identity = Matrix4x4::Identity();
  ResolveUniforms(*variant, material, block, &identity, draw);
  draw.streams = _streams;
  GraphicsDevice::Get().Draw(draw);
  return true;
}

// Draws `source` over the whole of `destination`, or of the default target when that is null, with
// the given material or a plain copy. The view and projection are put back afterwards, but the
// destination stays the current target with a full viewport, so a caller that goes on drawing
// elsewhere must set its target again.
void DrawContext::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
  if (!_blitMesh) {
    _blitMesh = MakeRef<Mesh>();
    // One triangle larger than the screen, whose corners at 3 are clipped away. The coordinates
    // run to 2 so that the visible part, -1 to 1, gets exactly 0 to 1.
    const Vector3 positions[3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    const Vector2 uvs[3] = {{0, 0}, {0, 2}, {2, 0}};
    const int indices[3] = {0, 1, 2};
    _blitMesh->SetVertices(positions);
    _blitMesh->SetUVs(0, uvs);
    _blitMesh->SetTriangles(indices);
  }
  Ref<Material> copy;
  if (IsNull(material)) {
    static Ref<Material> plain;
    if (!plain) plain = MakeRef<Material>(Shader::Find("Hidden/Velk/Blit"));
    material = plain.Get();
    // The caller's pass number belongs to a material that was not given.
    pass = 0;
  }
  // Copied before the identity matrices replace the members.
  Matrix4x4 view = _view;
  Matrix4x4 projection = _projection;
  SetRenderTarget(destination);
  SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
  PropertySheet values;
  // In the draw's own block, so it goes before any main texture that the material holds.
  values.SetTexture(kMainTex, source);
  DrawMesh(_blitMesh.Get(), 0, material, pass, Matrix4x4::Identity(), &values);
  SetViewProjection(view, projection);
}

// Runs a compute kernel over x by y by z groups; a count of zero or less runs nothing. Without a
// material or shader to ask, values come from the kernel's own sheet and then from the globals.
void DrawContext::Dispatch(ComputeShader* shader, int kernel, int x, int y, int z) {
  if (IsNull(shader)) return;
  const ShaderVariant* variant = shader->Variant(kernel);
  if (!variant || x <= 0 || y <= 0 || z <= 0) return;
  // Serves only to carry the three resolved lists over to the dispatch; it is never drawn.
  GpuDraw resolved;
  ResolveUniforms(*variant, nullptr, &shader->Values(kernel), nullptr, resolved);
  GpuDispatch dispatch;
  dispatch.program = variant->program;
  dispatch.groups = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)};
  dispatch.uniforms = resolved.uniforms;
  dispatch.textures = resolved.textures;
  dispatch.buffers = resolved.buffers;
  GraphicsDevice::Get().Dispatch(dispatch);
}

}  // namespace velk
