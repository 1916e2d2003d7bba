// A shader with its values: named properties, keywords, a render queue and the blend state that
// "_SrcBlend" / "_DstBlend" (and "_ZWrite", "_Cull", "_ZTest") choose. Renderers share materials;
// a copy (`Material::Copy`) is a material of its own.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/base/object.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/shader.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT Material : public Object {
 public:
  explicit Material(Shader* shader);
  /// A copy of another material: shader, values, keywords, queue and name.
  static Ref<Material> Copy(const Material& source);

  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  Shader* GetShader() const { return _shader.Get(); }
  /// Swaps the shader; the render queue goes back to the new shader's own.
  void SetShader(Shader* shader);

  /// The explicit queue, or the shader's when none was set.
  int GetRenderQueue() const;
  /// -1 goes back to the shader's queue.
  void SetRenderQueue(int queue) { _queue = queue; }
  int RawRenderQueue() const { return _queue; }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  void SetKeyword(std::string_view keyword, bool enabled);
  bool IsKeywordEnabled(std::string_view keyword) const;
  VELK_NATIVE const std::set<std::string>& Keywords() const { return _keywords; }

  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
  void SetFloat(int id, float value);
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  void SetInt(int id, int value) { SetFloat(id, static_cast<float>(value)); }
  void SetVector(std::string_view name, Vector4 value) { SetVector(PropertyToID(name), value); }
  void SetVector(int id, Vector4 value);
  void SetColor(std::string_view name, Color value) { SetColor(PropertyToID(name), value); }
  void SetColor(int id, Color value);
  void SetMatrix(std::string_view name, const Matrix4x4& value);
  void SetTexture(std::string_view name, Texture* texture) {
    SetTexture(PropertyToID(name), texture);
  }
  void SetTexture(int id, Texture* texture);
  void SetBuffer(std::string_view name, GraphicsBuffer* buffer);
  void SetFloatArray(std::string_view name, std::span<const float> values);
  void SetVectorArray(std::string_view name, std::span<const Vector4> values);

  /// The material's value, else the shader's default, else zero.
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
  float GetFloat(int id) const;
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  Vector4 GetVector(std::string_view name) const { return GetVector(PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  Color GetColor(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const { return GetTexture(PropertyToID(name)); }
  Texture* GetTexture(int id) const;
  /// The shader declares it or the material holds a value for it.
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
  bool HasProperty(int id) const;

  /// "_Color" and "_MainTex", and the tiling of a texture ("<name>_ST": scale xy, offset zw).
  Color GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(Color color) { SetColor("_Color", color); }
  Texture* GetMainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* texture) { SetTexture("_MainTex", texture); }
  void SetTextureScale(std::string_view name, Vector2 scale);
  void SetTextureOffset(std::string_view name, Vector2 offset);
  Vector2 GetTextureScale(std::string_view name) const;
  Vector2 GetTextureOffset(std::string_view name) const;

  /// A tag of the shader, or one set on the material (which wins).
  std::string GetTag(std::string_view tag, std::string_view fallback = "") const;
  void SetOverrideTag(std::string_view tag, std::string_view value);

  void CopyPropertiesFromMaterial(const Material& source);
  int PassCount() const;
  void SetShaderPassEnabled(std::string_view passName, bool enabled);
  bool GetShaderPassEnabled(std::string_view passName) const;

  VELK_NATIVE const PropertySheet& Properties() const { return _values; }
  /// The state of a pass with the material's overrides applied.
  VELK_NATIVE RenderState ResolveState(const ShaderPass& pass) const;
  /// Changes with every edit, for batching caches.
  uint64_t Version() const { return _version; }

 private:
  Material() = default;
  void Touch() { ++_version; }
  Ref<Shader> _shader;
  std::string _name;
  PropertySheet _values;
  std::set<std::string> _keywords;
  std::map<std::string, std::string> _tags;
  std::set<std::string> _disabledPasses;
  int _queue = -1;
  uint64_t _version = 1;
};

/// Per-renderer values laid over a shared material. Renderers copy a block when it is given to
/// them and when it is read back, so a caller may keep and reuse one.
class VELK_REFLECT MaterialPropertyBlock : public Object {
 public:
  void SetFloat(std::string_view name, float value) { _values.SetFloat(PropertyToID(name), value); }
  void SetFloat(int id, float value) { _values.SetFloat(id, value); }
  void SetInt(std::string_view name, int value) { _values.SetInt(PropertyToID(name), value); }
  void SetInt(int id, int value) { _values.SetInt(id, value); }
  void SetVector(std::string_view name, Vector4 value) {
    _values.SetVector(PropertyToID(name), value);
  }
  void SetVector(int id, Vector4 value) { _values.SetVector(id, value); }
  void SetColor(std::string_view name, Color value) { _values.SetColor(PropertyToID(name), value); }
  void SetColor(int id, Color value) { _values.SetColor(id, value); }
  void SetMatrix(std::string_view name, const Matrix4x4& value) {
    _values.SetMatrix(PropertyToID(name), value);
  }
  void SetMatrix(int id, const Matrix4x4& value) { _values.SetMatrix(id, value); }
  void SetTexture(std::string_view name, Texture* texture) {
    _values.SetTexture(PropertyToID(name), texture);
  }
  void SetBuffer(std::string_view name, GraphicsBuffer* buffer) {
    _values.SetBuffer(PropertyToID(name), buffer);
  }
  void SetFloatArray(std::string_view name, std::span<const float> values) {
    _values.SetFloatArray(PropertyToID(name), values);
  }
  void SetFloatArray(int id, std::span<const float> values) { _values.SetFloatArray(id, values); }
  void SetVectorArray(std::string_view name, std::span<const Vector4> values) {
    _values.SetVectorArray(PropertyToID(name), values);
  }
  void SetMatrixArray(std::string_view name, std::span<const Matrix4x4> values) {
    _values.SetMatrixArray(PropertyToID(name), values);
  }

  /// Unset values read as zero.
  float GetFloat(std::string_view name) const { return _values.GetFloat(PropertyToID(name)); }
  float GetFloat(int id) const { return _values.GetFloat(id); }
  int GetInt(std::string_view name) const { return _values.GetInt(PropertyToID(name)); }
  Vector4 GetVector(std::string_view name) const { return _values.GetVector(PropertyToID(name)); }
  Vector4 GetVector(int id) const { return _values.GetVector(id); }
  Color GetColor(std::string_view name) const { return _values.GetColor(PropertyToID(name)); }
  Color GetColor(int id) const { return _values.GetColor(id); }
  Matrix4x4 GetMatrix(std::string_view name) const { return _values.GetMatrix(PropertyToID(name)); }
  Texture* GetTexture(std::string_view name) const {
    return _values.GetTexture(PropertyToID(name));
  }
  std::vector<float> GetFloatArray(std::string_view name) const {
    return _values.GetFloatArray(PropertyToID(name));
  }
  bool HasProperty(std::string_view name) const { return _values.Has(PropertyToID(name)); }
  bool HasProperty(int id) const { return _values.Has(id); }

  bool IsEmpty() const { return _values.IsEmpty(); }
  void Clear() { _values.Clear(); }

  VELK_NATIVE const PropertySheet& Values() const { return _values; }
  VELK_NATIVE PropertySheet& Values() { return _values; }

 private:
  PropertySheet _values;
};

}  // namespace velk
