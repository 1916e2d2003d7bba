// Compute programs read from source files. A file names the shader and holds kernels:
//
//   @compute Velk/GrassCulling
//   @common                      GLSL shared by every kernel
//   @kernel CSCulling            one kernel: GLSL with its layout(local_size_...) and main()
//
// A buffer set under a name binds to the storage block of that name; an append buffer's counter
// binds to the block "<name>_Counter" (one uint). Values set on the shader serve every kernel;
// textures and buffers are set per kernel.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/shader.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT ComputeShader : public Object {
 public:
  ~ComputeShader() override;
  /// Reads compute source. Throws `FormatError` for bad directives.
  VELK_NATIVE static Ref<ComputeShader> Parse(std::string_view text,
                                              std::string_view origin = "compute");
  /// A compute shader from the shader library's search paths or loader (files "*.compute").
  static ComputeShader* Find(std::string_view name);

  const std::string& GetName() const { return _name; }
  /// The kernel's index, or -1 (logged) when there is none of that name.
  int FindKernel(std::string_view name) const;
  bool HasKernel(std::string_view name) const;
  int KernelCount() const { return static_cast<int>(_kernels.size()); }
  /// The thread-group size the kernel declares (compiling it if needed).
  std::array<int, 3> GetKernelThreadGroupSizes(int kernel);

  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, int value);
  void SetVector(std::string_view name, Vector4 value);
  void SetMatrix(std::string_view name, const Matrix4x4& value);
  void SetFloats(std::string_view name, std::span<const float> values);
  void SetBuffer(int kernel, std::string_view name, GraphicsBuffer* buffer);
  void SetTexture(int kernel, std::string_view name, Texture* texture);

  /// Runs the kernel; a bad kernel index throws `IndexError`.
  void Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

  VELK_NATIVE const ShaderVariant* Variant(int kernel);
  VELK_NATIVE const PropertySheet& Values(int kernel) const;

 protected:
  void OnDestroy() override;

 private:
  struct Kernel {
    std::string name;
    std::string code;
    PropertySheet resources;
    PropertySheet merged;
    ShaderVariant variant;
    bool compiled = false;
  };
  ComputeShader() = default;
  void ReleaseGpu();
  std::string _name;
  std::string _common;
  PropertySheet _values;
  std::vector<Kernel> _kernels;
};

}  // namespace velk
