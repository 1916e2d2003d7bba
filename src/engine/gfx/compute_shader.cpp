/*
 * Reads compute source into kernels, compiles a kernel when its program is first asked for, and
 * collects the values it runs with. `Find` loads and parses a file once, then serves it from a
 * table that keeps it alive. Setters write into a sheet shared by the kernels or into one kernel's
 * own sheet, and `Values` merges the two. `Variant` keeps its result, good or failed, for one
 * device epoch, so a new device means a new compile. `Dispatch` hands the work to the current
 * `DrawContext`.
 */
#include "engine/gfx/compute_shader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/draw_context.h"

namespace velk {
namespace {

// Takes what follows a directive, trimmed of blanks and a carriage return: "@kernel CSCulling "
// with `skip` 7 gives "CSCulling". A line shorter than `skip` gives an empty string.
std::string Rest(const std::string& line, size_t skip) {
  std::string rest = line.substr(std::min(skip, line.size()));
  size_t first = rest.find_first_not_of(" \t");
  size_t last = rest.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
}

// Keyed by the name asked of `Find`, which may differ from the name the file declares. The
// references held here keep the raw pointers `Find` returns valid.
std::unordered_map<std::string, Ref<ComputeShader>>& Loaded() {
  static std::unordered_map<std::string, Ref<ComputeShader>> loaded;
  return loaded;
}

}  // namespace

Ref<ComputeShader> ComputeShader::Parse(std::string_view text, std::string_view origin) {
  Ref<ComputeShader> shader(new ComputeShader());
  std::istringstream in{std::string(text)};
  std::string line;
  // Where plain lines go. It is null until a section opens and again after `@compute`, and lines
  // read then are dropped.
  std::string* code = nullptr;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.rfind("@compute", 0) == 0) {
      shader->_name = Rest(line, 8);
      code = nullptr;
    } else if (line.rfind("@common", 0) == 0) {
      code = &shader->_common;
    } else if (line.rfind("@kernel", 0) == 0) {
      // Growing the vector can move earlier kernels, so `code` is pointed at the new kernel's text
      // right after.
      shader->_kernels.push_back({});
      shader->_kernels.back().name = Rest(line, 7);
      code = &shader->_kernels.back().code;
      *code += fmt::format("#line {}\n", lineNumber + 1);
    } else if (!line.empty() && line[0] == '@') {
      throw FormatError(fmt::format("{}:{}: unknown directive {}", origin, lineNumber, line));
    } else if (code) {
      *code += line;
      *code += '\n';
    }
  }
  // Checked after the whole text is read, so `@compute` may stand anywhere in the file.
  if (shader->_name.empty()) throw FormatError(fmt::format("{}: no @compute name", origin));
  for (const auto& kernel : shader->_kernels) {
    if (kernel.name.empty()) throw FormatError(fmt::format("{}: a kernel without a name", origin));
  }
  return shader;
}

ComputeShader* ComputeShader::Find(std::string_view name) {
  auto& loaded = Loaded();
  auto it = loaded.find(std::string(name));
  if (it != loaded.end() && it->second) return it->second.Get();
  std::string text;
  try {
    text = ShaderLibrary::ReadInclude(std::string(name) + ".compute");
  } catch (const IoError&) {
    // A missing file is not logged or remembered, so a later call looks for it again.
    return nullptr;
  }
  try {
    auto shader = Parse(text, name);
    loaded[std::string(name)] = shader;
    return shader.Get();
  } catch (const Error& error) {
    // A source that fails to parse is not stored either: each further call reads it again and logs
    // again.
    LogError("Compute shader {} cannot be read: {}", name, error.what());
    return nullptr;
  }
}

ComputeShader::~ComputeShader() { ReleaseGpu(); }

void ComputeShader::OnDestroy() {
  ReleaseGpu();
  Object::OnDestroy();
}

void ComputeShader::ReleaseGpu() {
  auto* device = GraphicsDevice::Current();
  for (auto& kernel : _kernels) {
    // A program made under an earlier epoch is not this device's to destroy, since its handle
    // could now name something else. Such handles are just forgotten.
    if (device && kernel.variant.program &&
        kernel.variant.epoch == GraphicsDevice::CurrentEpoch()) {
      device->DestroyProgram(kernel.variant.program);
    }
    // Clearing the state lets this run twice, from `OnDestroy` and then the destructor, without
    // destroying a program again.
    kernel.variant = {};
    kernel.compiled = false;
  }
}

int ComputeShader::FindKernel(std::string_view name) const {
  for (size_t i = 0; i < _kernels.size(); ++i) {
    if (_kernels[i].name == name) return static_cast<int>(i);
  }
  LogError("Compute shader {} has no kernel {}", _name, name);
  return -1;
}

bool ComputeShader::HasKernel(std::string_view name) const {
  for (const auto& kernel : _kernels) {
    if (kernel.name == name) return true;
  }
  return false;
}

// Returns null for a kernel that does not compile. The pointer leads into the kernel itself, so
// its contents change when the program is released or rebuilt for a new epoch.
const ShaderVariant* ComputeShader::Variant(int index) {
  CheckIndex(index, _kernels.size(), "kernel");
  auto& kernel = _kernels[index];
  if (kernel.compiled && kernel.variant.epoch == GraphicsDevice::CurrentEpoch()) {
    return kernel.variant.failed ? nullptr : &kernel.variant;
  }
  auto& device = GraphicsDevice::Get();
  // Set before compiling, so a failure is remembered too: later calls in this epoch return null
  // without compiling or logging again.
  kernel.compiled = true;
  kernel.variant = {};
  kernel.variant.epoch = GraphicsDevice::CurrentEpoch();
  GpuProgramSource source;
  // GLSL wants `#version` ahead of everything else, so sources must not bring their own. The
  // shared code comes before the kernel's, which can then use its declarations.
  source.compute =
      "#version 310 es\n#define VELK_COMPUTE 1\nprecision highp float;\n"
      "precision highp int;\nprecision highp image2D;\n" +
      _common + kernel.code;
  std::string error;
  kernel.variant.program = device.CreateProgram(source, kernel.variant.info, error);
  if (!kernel.variant.program) {
    kernel.variant.failed = true;
    LogError("Compute shader {} kernel {} does not compile: {}", _name, kernel.name, error);
    return nullptr;
  }
  for (const auto& uniform : kernel.variant.info.uniforms) {
    ShaderVariant::Uniform entry{PropertyToID(uniform.name), uniform};
    (IsSamplerType(uniform.type) ? kernel.variant.samplers : kernel.variant.uniforms)
        .push_back(entry);
  }
  for (const auto& block : kernel.variant.info.storageBlocks) {
    constexpr std::string_view kCounter = "_Counter";
    std::string_view name = block.name;
    // A block "_Visible_Counter" is stored under the id of "_Visible" with `counter` set, beside
    // the block "_Visible" itself. A block named just "_Counter" stays an ordinary one, as no
    // buffer name would be left.
    bool counter = name.size() > kCounter.size() && name.ends_with(kCounter);
    if (counter) name.remove_suffix(kCounter.size());
    kernel.variant.blocks.push_back({PropertyToID(name), block.binding, counter});
  }
  return &kernel.variant;
}

std::array<int, 3> ComputeShader::GetKernelThreadGroupSizes(int kernel) {
  const auto* variant = Variant(kernel);
  // A kernel that does not compile reports 1, 1, 1, so callers can still divide by the sizes.
  return variant ? variant->info.localSize : std::array<int, 3>{1, 1, 1};
}

const PropertySheet& ComputeShader::Values(int index) const {
  CheckIndex(index, _kernels.size(), "kernel");
  auto& kernel = const_cast<Kernel&>(_kernels[index]);
  // Values are only ever set, never taken away, so writing both sets over the last merge gives
  // what a fresh one would, and a dispatch of unchanged values makes none of their arrays again.
  kernel.merged.Merge(_values);
  // Merged second, so a kernel's own buffer or texture wins over a shared value of the same id.
  kernel.merged.Merge(kernel.resources);
  return kernel.merged;
}

void ComputeShader::SetFloat(std::string_view name, float value) {
  _values.SetFloat(PropertyToID(name), value);
}
void ComputeShader::SetInt(std::string_view name, int value) {
  _values.SetInt(PropertyToID(name), value);
}
void ComputeShader::SetVector(std::string_view name, Vector4 value) {
  _values.SetVector(PropertyToID(name), value);
}
void ComputeShader::SetMatrix(std::string_view name, const Matrix4x4& value) {
  _values.SetMatrix(PropertyToID(name), value);
}
void ComputeShader::SetFloats(std::string_view name, std::span<const float> values) {
  _values.SetFloatArray(PropertyToID(name), values);
}
void ComputeShader::SetBuffer(int kernel, std::string_view name, GraphicsBuffer* buffer) {
  CheckIndex(kernel, _kernels.size(), "kernel");
  _kernels[kernel].resources.SetBuffer(PropertyToID(name), buffer);
}
void ComputeShader::SetTexture(int kernel, std::string_view name, Texture* texture) {
  CheckIndex(kernel, _kernels.size(), "kernel");
  _kernels[kernel].resources.SetTexture(PropertyToID(name), texture);
}

void ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
  // Throws on a bad index here, before anything reaches the draw context.
  CheckIndex(kernel, _kernels.size(), "kernel");
  DrawContext::Get().Dispatch(this, kernel, groupsX, groupsY, groupsZ);
}

}  // namespace velk
