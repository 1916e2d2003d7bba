// A device that draws nothing: it hands out handles, keeps buffer contents so that uploads read
// back, remembers each target's last clear colour, and counts what would have been drawn.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/gfx/device.h"

namespace velk {
namespace {

// Implements a graphics device whose state is a few tables in CPU memory. The free functions scan
// shader text in place of a compiler: `ActiveLines` drops the branches that conditionals rule out,
// the scanners for uniforms and instanced values read what is left, and `CreateProgram` reports
// their findings. `NullDevice` takes its handles from one counter and keys buffers and clear
// colours by them. Draws only add to the statistics, and are refused while a buffer they read is
// mapped. `CreateNullDevice` hands the device out behind the general interface.
uint64_t TrianglesOf(Topology topology, uint64_t count) {
  switch (topology) {
    case Topology::Triangles:
      // Leftover vertices make no triangle: 7 give 2.
      return count / 3;
    case Topology::TriangleStrip:
      // Each vertex after the first two adds a triangle, so 5 give 3. The test keeps the unsigned
      // subtraction from wrapping for counts of 0 and 1.
      return count >= 3 ? count - 2 : 0;
    default:
      return 0;
  }
}

// The match is exact, so callers pass a bare type name, without precision or spaces. A type
// outside the table is still reported, as `Other`.
ShaderDataType DataTypeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, ShaderDataType> kTypes[] = {
      {"float", ShaderDataType::Float},
      {"vec2", ShaderDataType::Vec2},
      {"vec3", ShaderDataType::Vec3},
      {"vec4", ShaderDataType::Vec4},
      {"int", ShaderDataType::Int},
      {"ivec2", ShaderDataType::IVec2},
      {"ivec3", ShaderDataType::IVec3},
      {"ivec4", ShaderDataType::IVec4},
      {"uint", ShaderDataType::UInt},
      {"mat3", ShaderDataType::Mat3},
      {"mat4", ShaderDataType::Mat4},
      {"sampler2D", ShaderDataType::Sampler2D},
      {"sampler2DArray", ShaderDataType::Sampler2DArray},
      {"sampler2DShadow", ShaderDataType::Sampler2DShadow},
  };
  for (const auto& [text, type] : kTypes) {
    if (text == name) return type;
  }
  return ShaderDataType::Other;
}

// Returns a view into the caller's characters, valid only as long as they are. Blank text ends as
// an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

/// The lines of a program that its conditional blocks keep, as the compiler's preprocessor would
/// see them: `#ifdef`, `#ifndef`, `#else` and `#endif` are followed against the names the program
/// defines. A condition this cannot decide (an `#if` or `#elif` expression) keeps its branch and
/// the ones after it, so what the scanners below find stays a superset of what a compiler reads.
std::string ActiveLines(std::string_view text) {
  enum class Branch { kTaken, kSkipped, kUndecided };
  struct Block {
    // Whether the text around the block was kept when the block opened. Because of this, `active`
    // needs to look at the innermost block only.
    bool outerActive;
    Branch branch;
    bool anyTaken;
    // Set once a condition could not be decided. A later `#else` can then be neither ruled in nor
    // out, and is kept as undecided.
    bool anyUndecided;
  };
  std::vector<std::string_view> defined;
  std::vector<Block> blocks;
  auto active = [&] {
    return blocks.empty() ||
           (blocks.back().outerActive && blocks.back().branch != Branch::kSkipped);
  };
  auto firstWord = [](std::string_view rest) {
    rest = Trim(rest);
    // A word that runs to the end gives npos, which the minimum turns into the full length.
    // Stopping at a parenthesis makes `#define F(x) x` define `F`.
    return rest.substr(0, std::min(rest.size(), rest.find_first_of(" \t(")));
  };
  std::string kept;
  kept.reserve(text.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // The last line may lack a newline; the whole rest is then consumed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view line = Trim(raw);
    const std::string_view directive = line.starts_with("#") ? Trim(line.substr(1)) : "";
    const std::string_view word = firstWord(directive);
    const std::string_view name = firstWord(directive.substr(word.size()));
    if (word == "ifdef" || word == "ifndef") {
      const bool isDefined = std::find(defined.begin(), defined.end(), name) != defined.end();
      // One comparison serves both directives: for an undefined name, `#ifndef` compares false
      // with false and holds.
      const bool holds = isDefined == (word == "ifdef");
      // A block is pushed even inside a skipped one, so that its `#endif` closes it and not the
      // outer block. `active()` is read before the push and so describes the surroundings.
      blocks.push_back({active(), holds ? Branch::kTaken : Branch::kSkipped, holds, false});
    } else if (word == "if") {
      blocks.push_back({active(), Branch::kUndecided, false, true});
    } else if ((word == "elif" || word == "else") && !blocks.empty()) {
      Block& block = blocks.back();
      if (block.branch == Branch::kTaken) block.anyTaken = true;
      if (block.anyTaken) {
        block.branch = Branch::kSkipped;
      } else if (word == "elif" || block.anyUndecided) {
        // With A undefined, `#ifdef A`, `#elif X`, `#else` skips the first branch and keeps both
        // others.
        block.branch = Branch::kUndecided;
        block.anyUndecided = true;
      } else {
        block.branch = Branch::kTaken;
      }
    } else if (word == "endif") {
      if (!blocks.empty()) blocks.pop_back();
    } else if (active()) {
      // Definitions in skipped branches do not count. The directive line itself stays in the
      // result, where `DeclaredUniforms` looks for the instancing define.
      if (word == "define") defined.push_back(name);
      if (word == "undef") std::erase(defined, name);
      kept += raw;
      kept += '\n';
    }
  }
  return kept;
}

/// A value declared with `VELK_INSTANCED(type, name)`.
struct InstancedValue {
  std::string_view type;
  std::string_view name;
};

/// Every `VELK_INSTANCED(type, name)` use of a vertex program (not the macro's definitions).
std::vector<InstancedValue> InstancedValues(std::string_view vertex) {
  std::vector<InstancedValue> values;
  constexpr std::string_view kMacro = "VELK_INSTANCED(";
  for (size_t at = vertex.find(kMacro); at != std::string::npos; at = vertex.find(kMacro, at)) {
    const size_t lineStart = vertex.rfind('\n', at);
    const std::string_view line = vertex.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    // Moved past the macro before any `continue`, or the search would find the same use forever.
    at += kMacro.size();
    if (Trim(line).starts_with("#")) continue;
    const size_t close = vertex.find(')', at);
    const size_t comma = vertex.find(',', at);
    // A comma after the parenthesis belongs to later text, and the second length below would wrap.
    if (close == std::string::npos || comma == std::string::npos || comma > close) continue;
    values.push_back(
        {Trim(vertex.substr(at, comma - at)), Trim(vertex.substr(comma + 1, close - comma - 1))});
  }
  return values;
}

/// The per-instance values of an instanced vertex program, as a real compiler would report its
/// attributes. Without them the pipeline could not batch renderers whose blocks hold
/// per-instance values, and the null backend would count more draws than a real one.
std::vector<GpuAttributeInfo> InstancedAttributes(const std::string& vertex) {
  std::vector<GpuAttributeInfo> attributes;
  if (vertex.find("#define INSTANCING_ON") == std::string::npos) return attributes;
  int location = 12;
  const std::string active = ActiveLines(vertex);
  for (const InstancedValue& value : InstancedValues(active)) {
    const ShaderDataType kind = DataTypeOf(value.type);
    attributes.push_back({std::string(value.name), kind, location});
    // A matrix attribute takes one location for each column: after a `mat4` at 12 the next value
    // goes to 16, after a `mat3` there to 15.
    location += kind == ShaderDataType::Mat4 ? 4 : kind == ShaderDataType::Mat3 ? 3 : 1;
  }
  return attributes;
}

/// The uniforms a program declares, as a real compiler would report the ones it reads: every
/// `uniform type name;` line that either stage's conditional blocks keep, and each
/// `VELK_INSTANCED` value of a program built without instancing. Declared is more than read
/// (nothing here drops unused ones), so the null backend batches no block that a real one would
/// draw apart.
std::vector<GpuUniformInfo> DeclaredUniforms(const GpuProgramSource& source) {
  std::vector<GpuUniformInfo> uniforms;
  auto add = [&](std::string_view type, std::string_view name, int arraySize) {
    // A name that both stages declare is reported once, with the type and size of its first
    // declaration; the vertex stage is scanned first.
    for (const auto& known : uniforms) {
      if (known.name == name) return;
    }
    // Locations are places in the list, so an array takes one whatever its size.
    const int location = static_cast<int>(uniforms.size());
    uniforms.push_back({std::string(name), DataTypeOf(type), location, arraySize});
  };
  constexpr std::string_view kPrecisions[] = {"lowp ", "mediump ", "highp "};
  const std::string vertex = ActiveLines(source.vertex);
  const std::string fragment = ActiveLines(source.fragment);
  for (const std::string* stage : {&vertex, &fragment}) {
    std::string_view text = *stage;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = Trim(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (!line.starts_with("uniform ") || !line.ends_with(";")) continue;
      // Cuts the keyword and the semicolon: `uniform vec4 _Color;` leaves `vec4 _Color`. The tests
      // above ensure at least 9 characters, so the length cannot wrap.
      line = Trim(line.substr(8, line.size() - 9));
      for (std::string_view precision : kPrecisions) {
        if (line.starts_with(precision)) line = Trim(line.substr(precision.size()));
      }
      const size_t space = line.find_first_of(" \t");
      if (space == std::string_view::npos) continue;
      const std::string_view type = line.substr(0, space);
      std::string_view name = Trim(line.substr(space));
      int arraySize = 1;
      if (const size_t bracket = name.find('['); bracket != std::string_view::npos) {
        const std::string_view count = name.substr(bracket + 1);
        // `atoi` needs a terminated string, hence the copy, and stops at the closing bracket:
        // `[32]` gives 32. A size given by a constant's name parses as 0 and is reported as 1.
        arraySize = std::max(1, std::atoi(std::string(count).c_str()));
        name = Trim(name.substr(0, bracket));
      }
      add(type, name, arraySize);
    }
  }
  // A program built with instancing reports these values as attributes instead.
  if (vertex.find("#define INSTANCING_ON") == std::string::npos) {
    for (const InstancedValue& value : InstancedValues(vertex))
      add(value.type, value.name, 1);
  }
  return uniforms;
}

class NullDevice final : public GraphicsDevice {
 public:
  explicit NullDevice(const GraphicsDeviceOptions& options)
      : _width(options.width), _height(options.height) {
    _caps.maxTextureSize = 4096;
    _caps.maxVertexAttributes = 16;
    _caps.compute = true;
    _caps.shaderLevel = 45;
    _caps.floatTargets = true;
    _caps.vendor = "Velk";
    _caps.renderer = "null";
    _caps.version = "null 1.0";
    _caps.vendorId = 1;
    _caps.deviceId = 1;
    // Has to follow the assignments above, which would otherwise overwrite whatever it changed.
    ApplyCapabilityLimits(options, _caps);
    // Target 0 is current until `SetRenderTarget` picks another, so it needs a colour from the
    // start.
    _clearColors[0] = {0, 0, 0, 0};
  }

  GraphicsBackend Backend() const override { return GraphicsBackend::Null; }
  const GpuCapabilities& Capabilities() const override { return _caps; }

  GpuHandle CreateBuffer(GpuBufferKind, size_t bytes, const void* data) override {
    GpuHandle handle = ++_next;
    auto& storage = _buffers[handle];
    // `resize` fills with zeros, so a buffer made without data reads back as zeros.
    storage.resize(bytes);
    if (data) std::memcpy(storage.data(), data, bytes);
    return handle;
  }
  void UpdateBuffer(GpuHandle buffer, size_t offset, size_t bytes, const void* data) override {
    auto& storage = Buffer(buffer);
    if (offset + bytes > storage.size()) throw IndexError("buffer update past its end");
    std::memcpy(storage.data() + offset, data, bytes);
  }
  // The span points into the buffer's own storage, so writes land at once and unmapping copies
  // nothing. It stays valid while other buffers are created, since the map does not move its
  // elements, and ends with `DestroyBuffer`. A buffer has one mapping at a time, even for separate
  // ranges.
  std::span<std::byte> MapBuffer(GpuHandle buffer, size_t offset, size_t bytes) override {
    auto& storage = Buffer(buffer);
    if (bytes == 0) throw ArgumentError("empty buffer mapping");
    if (offset + bytes > storage.size()) throw IndexError("buffer mapping past its end");
    if (IsMapped(buffer)) throw StateError("buffer mapped twice");
    _mapped.push_back(buffer);
    return {reinterpret_cast<std::byte*>(storage.data()) + offset, bytes};
  }
  bool UnmapBuffer(GpuHandle buffer) override {
    auto found = std::find(_mapped.begin(), _mapped.end(), buffer);
    if (found == _mapped.end()) throw StateError("buffer unmapped while not mapped");
    _mapped.erase(found);
    return true;
  }
  void ReadBuffer(GpuHandle buffer, size_t offset, size_t bytes, void* out) override {
    auto& storage = Buffer(buffer);
    if (offset + bytes > storage.size()) throw IndexError("buffer read past its end");
    std::memcpy(out, storage.data() + offset, bytes);
  }
  void CopyBuffer(GpuHandle src, size_t srcOffset, GpuHandle dst, size_t dstOffset,
                  size_t bytes) override {
    auto& from = Buffer(src);
    auto& to = Buffer(dst);
    if (srcOffset + bytes > from.size() || dstOffset + bytes > to.size()) {
      throw IndexError("buffer copy past an end");
    }
    // Both ranges may overlap in one buffer, which `memcpy` does not allow.
    std::memmove(to.data() + dstOffset, from.data() + srcOffset, bytes);
  }
  void DestroyBuffer(GpuHandle buffer) override {
    // Destroying a mapped buffer ends its mapping too, so no dead handle lingers in the list that
    // `Draw` checks.
    std::erase(_mapped, buffer);
    _buffers.erase(buffer);
  }

  GpuHandle CreateTexture(const GpuTextureDesc&) override { return ++_next; }
  void UploadTexture(GpuHandle, int, const void*) override {}
  void SetTextureSampling(GpuHandle, FilterMode, TextureWrapMode) override {}
  // Nothing is sampled here, so the quality has nothing to change.
  void ApplyTextureQuality() override {}
  void DestroyTexture(GpuHandle) override {}

  GpuHandle CreateRenderTarget(GpuHandle, int, GpuHandle) override {
    GpuHandle handle = ++_next;
    _clearColors[handle] = {0, 0, 0, 0};
    return handle;
  }
  void DestroyRenderTarget(GpuHandle target) override { _clearColors.erase(target); }
  GpuHandle CreateMultisampleTarget(TextureFormat, bool, int, int, int) override {
    return CreateRenderTarget(0, 0, 0);
  }
  void ResolveTarget(GpuHandle multisampled, GpuHandle resolved, int, int) override {
    // A target is one colour here, so resolving copies that colour and the size does not matter.
    _clearColors[resolved] = _clearColors[multisampled];
  }

  GpuHandle CreateProgram(const GpuProgramSource& source, GpuProgramInfo& info,
                          std::string&) override {
    // Drops what an earlier program left in a reused `info`.
    info = {};
    info.uniforms = DeclaredUniforms(source);
    info.attributes = InstancedAttributes(source.vertex);
    return ++_next;
  }
  void DestroyProgram(GpuHandle) override {}

  void SetRenderTarget(GpuHandle target) override {
    // Only changes count: from 0, setting 3, 3 and 0 makes two switches.
    if (target != _target) ++_stats.targetSwitches;
    _target = target;
  }
  void SetViewport(const RectInt&) override {}
  void Clear(bool color, bool, std::array<float, 4> rgba, float) override {
    ++_stats.clears;
    // A clear that leaves colour alone is counted but keeps the remembered colour.
    if (color) _clearColors[_target] = rgba;
  }
  void Draw(const GpuDraw& draw) override {
    // Checked before anything is counted, so a refused draw leaves the statistics as they were.
    // With nothing mapped, the walk over the draw's buffers is skipped.
    if (!_mapped.empty() && ReadsMapped(draw)) throw StateError("draw reads a mapped buffer");
    ++_stats.draws;
    uint64_t instances = draw.indirectBuffer ? IndirectInstances(draw) : draw.instanceCount;
    _stats.instances += instances;
    // 36 indices as a triangle list in 10 instances add 120.
    _stats.triangles += TrianglesOf(draw.topology, draw.count) * instances;
  }
  void Dispatch(const GpuDispatch&) override { ++_stats.dispatches; }
  void ReadPixels(const RectInt& rect, uint8_t* out) override {
    // Every pixel gets the current target's colour, wherever the rectangle lies. `out` needs room
    // for four bytes a pixel, rows tightly packed.
    auto rgba = _clearColors[_target];
    for (int i = 0; i < rect.width * rect.height; ++i) {
      for (int c = 0; c < 4; ++c) {
        // Clamped first, as converting an out-of-range float to a byte is undefined. 0.5 becomes
        // 128.
        float v = std::clamp(rgba[c], 0.0f, 1.0f);
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): v is clamped to [0, 1], never negative.
        out[i * 4 + c] = static_cast<uint8_t>(v * 255.0f + 0.5f);
      }
    }
  }
  void Blit(GpuHandle src, const RectInt&, GpuHandle dst, const RectInt&) override {
    _clearColors[dst] = _clearColors[src];
  }
  void BlitDepth(GpuHandle, GpuHandle, int, int) override {}
  void Present() override {}
  void SetSwapInterval(int) override {}
  int Width() const override { return _width; }
  int Height() const override { return _height; }
  void Resize(int width, int height) override {
    _width = width;
    _height = height;
  }

 private:
  std::vector<uint8_t>& Buffer(GpuHandle buffer) {
    auto it = _buffers.find(buffer);
    if (it == _buffers.end()) throw KeyError("unknown buffer");
    return it->second;
  }
  bool IsMapped(GpuHandle buffer) const {
    return std::find(_mapped.begin(), _mapped.end(), buffer) != _mapped.end();
  }
  /// A real device refuses such a draw: what it would read is still being written.
  bool ReadsMapped(const GpuDraw& draw) const {
    // Handle 0 is never in `_mapped`, since handles start at 1 and `MapBuffer` throws for unknown
    // ones; a draw without these buffers passes.
    if (IsMapped(draw.indexBuffer) || IsMapped(draw.indirectBuffer)) return true;
    for (const GpuVertexStream& stream : draw.streams) {
      if (stream.buffer && IsMapped(stream.buffer)) return true;
    }
    for (const GpuBufferBinding& binding : draw.buffers) {
      if (IsMapped(binding.buffer)) return true;
    }
    return false;
  }
  // The instance count is the second word of an indirect command. All 20 bytes must lie inside the
  // buffer, or `ReadBuffer` throws.
  uint64_t IndirectInstances(const GpuDraw& draw) {
    uint32_t args[5] = {};
    ReadBuffer(draw.indirectBuffer, draw.indirectOffset, sizeof(args), args);
    return args[1];
  }

  GpuCapabilities _caps;
  int _width;
  int _height;
  // The last handle given out. Buffers, textures, targets and programs share it and numbers are
  // not reused, so a stale handle cannot name a newer object.
  GpuHandle _next = 0;
  GpuHandle _target = 0;
  std::unordered_map<GpuHandle, std::vector<uint8_t>> _buffers;
  // Holds each mapped buffer once; `MapBuffer` refuses a second entry.
  std::vector<GpuHandle> _mapped;
  std::unordered_map<GpuHandle, std::array<float, 4>> _clearColors;
};

}  // namespace

// `NullDevice` is local to this source file, so other files obtain one through here.
std::unique_ptr<GraphicsDevice> CreateNullDevice(const GraphicsDeviceOptions& options) {
  return std::make_unique<NullDevice>(options);
}

}  // namespace velk
