// Named shaders read from source files, with passes, keywords and detail levels, and the shader
// globals (properties and keywords) that persist across cameras and frames.
//
// A shader file is GLSL ES 3.1 split by directives at the start of a line:
//
//   @shader Velk/Unlit           name (the one `Shader::Find` looks for)
//   @queue Geometry+1            default render queue: a number or Background, Geometry,
//                                AlphaTest, Transparent, Overlay with an optional offset
//   @tags RenderType=Opaque      tags of the shader (or, after @pass, of that pass)
//   @keywords _FOG _SHADOWS      keywords that make variants; each enabled one is #defined
//   @instancing                  the shader has instanced variants (INSTANCING_ON defined)
//   @property _Color color 1 1 1 1     defaults: float, color/vector (4 numbers),
//   @property _MainTex texture white   texture (white, black, gray)
//   @common                      GLSL shared by every stage of every pass
//   @lod 200                     starts a detail level; the first level within the maximum runs
//   @pass Forward                starts a pass; its state follows:
//   @cull back|front|off|[_Cull]   @zwrite on|off|[_ZWrite]   @ztest lequal|...|[_ZTest]
//   @blend off|SrcAlpha OneMinusSrcAlpha|[_SrcBlend] [_DstBlend]   @colormask rgba|0
//   @offset factor units          @stencil write N | equal N | notequal N
//   @vertex / @fragment          the stage's GLSL follows
//
// `#include "name.glsl"` lines are replaced by that file from the shader search paths.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/device.h"
#include "engine/gfx/property_sheet.h"
#include "engine/reflect/macros.h"

namespace velk {

class Texture;

/// The numbers of the render queue's bands.
struct RenderQueue {
  static constexpr int kBackground = 1000;
  static constexpr int kGeometry = 2000;
  static constexpr int kAlphaTest = 2450;
  /// Queues up to this one are drawn front to back as opaques; above it, back to front.
  static constexpr int kGeometryLast = 2500;
  static constexpr int kTransparent = 3000;
  static constexpr int kOverlay = 4000;
};

/// A pass's fixed-function state; the ids name material properties that override a part of it.
struct ShaderPassState {
  RenderState fixed;
  int cullProperty = -1;
  int zWriteProperty = -1;
  int zTestProperty = -1;
  int srcBlendProperty = -1;
  int dstBlendProperty = -1;
};

struct ShaderPass {
  std::string name;
  std::map<std::string, std::string> tags;
  ShaderPassState state;
  std::string vertex;
  std::string fragment;
};

/// One compiled program of a pass and keyword set, with what the renderer needs to feed it.
struct ShaderVariant {
  struct Uniform {
    int property = 0;
    GpuUniformInfo info;
  };
  struct InstanceAttribute {
    int property = 0;
    int location = 0;
    int components = 1;
  };
  GpuHandle program = 0;
  bool failed = false;
  bool instanced = false;
  GpuProgramInfo info;
  std::vector<Uniform> uniforms;
  std::vector<Uniform> samplers;
  std::array<int, 8> streamLocations{-1, -1, -1, -1, -1, -1, -1, -1};
  int instanceMatrixLocation = -1;
  std::vector<InstanceAttribute> instanceAttributes;
  /// Storage blocks: property id of the buffer, binding, and whether it wants the counter.
  struct Block {
    int property = 0;
    int binding = 0;
    bool counter = false;
  };
  std::vector<Block> blocks;
  uint32_t epoch = 0;
  /// A number no other compiled variant has (for what is kept per variant elsewhere).
  uint64_t serial = 0;
};

class VELK_REFLECT Shader : public Object {
 public:
  ~Shader() override;

  /// Reads shader source. Throws `FormatError` with the origin and line for bad directives.
  VELK_NATIVE static Ref<Shader> Parse(std::string_view text, std::string_view origin = "shader");
  /// The shader of that name from the library (loading it on first use), or null.
  static Shader* Find(std::string_view name);

  const std::string& GetName() const { return _name; }
  /// Passes of the detail level in use.
  int PassCount() const;
  VELK_NATIVE const ShaderPass& GetPass(int index) const;
  /// The pass of that name (case-insensitive), or -1.
  int FindPass(std::string_view name) const;
  /// The first pass whose "LightMode" tag is `lightMode`, or -1.
  int FindPassByTag(std::string_view tag, std::string_view value) const;
  std::string GetTag(std::string_view tag, std::string_view fallback = "") const;
  int GetRenderQueue() const { return _queue; }
  bool SupportsInstancing() const { return _instancing; }

  /// The detail level limit of this shader; -1 follows the global one.
  int GetMaximumLOD() const { return _maximumLod; }
  void SetMaximumLOD(int lod) { _maximumLod = lod; }
  static int GlobalMaximumLOD();
  static void SetGlobalMaximumLOD(int lod);
  /// The detail level in use (the first within the limit), or -1 when none fits.
  int ActiveLOD() const;
  bool IsSupported() const { return ActiveLOD() >= 0; }

  VELK_NATIVE const PropertySheet& Defaults() const { return _defaults; }
  bool HasProperty(int id) const { return _declared.contains(id); }
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
  const std::vector<std::string>& DeclaredKeywords() const { return _keywords; }

  /// The program for a pass with these material keywords (and the global ones), compiled on
  /// first use. A compile error is logged once; the variant then reads as failed.
  VELK_NATIVE const ShaderVariant* GetVariant(int pass, const std::set<std::string>& keywords,
                                              bool instanced);
  /// The same with `extra` keywords on top of the material's (per-renderer switches).
  VELK_NATIVE const ShaderVariant* GetVariant(int pass, const std::set<std::string>& keywords,
                                              std::span<const std::string> extra, bool instanced);
  /// Variants compiled so far (for warm-up accounting).
  size_t VariantCount() const { return _variants.size(); }

  VELK_NATIVE static PropertySheet& Globals();
  static void SetGlobalFloat(std::string_view name, float value);
  static void SetGlobalInt(std::string_view name, int value);
  static void SetGlobalVector(std::string_view name, Vector4 value);
  static void SetGlobalColor(std::string_view name, Color value);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& value);
  static void SetGlobalTexture(std::string_view name, Texture* texture);
  static void SetGlobalFloatArray(std::string_view name, std::span<const float> values);
  static void SetGlobalVectorArray(std::string_view name, std::span<const Vector4> values);
  static void SetGlobalMatrixArray(std::string_view name, std::span<const Matrix4x4> values);
  static float GetGlobalFloat(std::string_view name);
  static Vector4 GetGlobalVector(std::string_view name);
  static Texture* GetGlobalTexture(std::string_view name);
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static void SetKeyword(std::string_view keyword, bool enabled);
  static bool IsKeywordEnabled(std::string_view keyword);
  VELK_NATIVE static const std::set<std::string>& GlobalKeywords();

 protected:
  void OnDestroy() override;

 private:
  struct Level {
    int lod = 0;
    std::vector<ShaderPass> passes;
  };
  Shader() = default;
  const Level* ActiveLevel() const;
  void ReleaseVariants();
  ShaderVariant Compile(const ShaderPass& pass, const std::vector<std::string>& defines,
                        bool instanced) const;

  std::string _name;
  std::string _common;
  std::map<std::string, std::string> _tags;
  std::vector<Level> _levels;
  std::vector<std::string> _keywords;
  std::set<int> _declared;
  PropertySheet _defaults;
  int _queue = RenderQueue::kGeometry;
  int _maximumLod = -1;
  bool _instancing = false;
  std::map<std::pair<const ShaderPass*, uint64_t>, ShaderVariant> _variants;
};

/// Variants to compile ahead of use, a few a frame, so that the first draw does not stall.
class VELK_REFLECT ShaderVariantCollection : public Object {
 public:
  VELK_NATIVE void Add(Shader* shader, int pass, std::set<std::string> keywords,
                       bool instanced = false);
  int VariantCount() const { return static_cast<int>(_entries.size()); }
  /// Compiles up to `maxVariants` of those not compiled yet; returns how many are left.
  int WarmUp(int maxVariants);
  bool IsWarmedUp() const { return _next >= _entries.size(); }

 private:
  struct Entry {
    Ref<Shader> shader;
    int pass;
    std::set<std::string> keywords;
    bool instanced;
  };
  std::vector<Entry> _entries;
  size_t _next = 0;
};

/// Where shaders come from: files under search paths (named by their @shader line), shaders
/// registered by code, and a loader that the asset layer installs for shaders in content.
class ShaderLibrary {
 public:
  using Loader = std::function<std::optional<std::string>(std::string_view name)>;

  static void AddSearchPath(const std::string& directory);
  static void SetLoader(Loader loader);
  static void Register(Shader* shader);
  static Shader* Find(std::string_view name);
  /// The text of an include file from the search paths; throws `IoError` when missing.
  static std::string ReadInclude(std::string_view name);
  /// Drops every shader (a content restart reloads them).
  static void Clear();
};

}  // namespace velk
