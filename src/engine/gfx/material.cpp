/*
 * Keeps a material's own values on top of its shader's defaults and turns them into the state a
 * pass is drawn with. Float, vector, colour and texture reads try the material's sheet first, then
 * the shader's defaults, then a zero or null result. Edits to values, keywords, shader and pass
 * switches end in `Touch`, which moves the version that caches compare. `ResolveState` uses the
 * same lookup, so a shader default can choose blending or culling just as a value set on the
 * material can.
 */
#include "engine/gfx/material.h"

#include "engine/base/error.h"

namespace velk {
namespace {

std::string SuffixST(std::string_view name) { return std::string(name) + "_ST"; }

}  // namespace

Material::Material(Shader* shader) : _shader(shader) {
  if (shader) _name = shader->GetName();
}

// Tags and disabled passes are copied too. The version is not: the copy starts counting afresh, so
// versions of two materials say nothing about each other.
Ref<Material> Material::Copy(const Material& source) {
  Ref<Material> copy(new Material());
  copy->_shader = source._shader;
  copy->_name = source._name;
  copy->_values = source._values;
  copy->_keywords = source._keywords;
  copy->_tags = source._tags;
  copy->_disabledPasses = source._disabledPasses;
  copy->_queue = source._queue;
  return copy;
}

// Values, keywords, tags and the name survive the swap. Only an explicit queue is dropped, since
// -1 lets the new shader's queue show through.
void Material::SetShader(Shader* shader) {
  _shader = Ref<Shader>(shader);
  _queue = -1;
  Touch();
}

int Material::GetRenderQueue() const {
  if (_queue >= 0) return _queue;
  return _shader ? _shader->GetRenderQueue() : RenderQueue::kGeometry;
}

void Material::EnableKeyword(std::string_view keyword) {
  _keywords.emplace(keyword);
  Touch();
}

void Material::DisableKeyword(std::string_view keyword) {
  _keywords.erase(std::string(keyword));
  Touch();
}

void Material::SetKeyword(std::string_view keyword, bool enabled) {
  enabled ? EnableKeyword(keyword) : DisableKeyword(keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return _keywords.contains(std::string(keyword));
}

void Material::SetFloat(int id, float value) {
  _values.SetFloat(id, value);
  Touch();
}

void Material::SetVector(int id, Vector4 value) {
  _values.SetVector(id, value);
  Touch();
}

void Material::SetColor(int id, Color value) {
  _values.SetColor(id, value);
  Touch();
}

// Names become ids here, so a value set by name and one set by id land in the same slot.
void Material::SetMatrix(std::string_view name, const Matrix4x4& value) {
  _values.SetMatrix(PropertyToID(name), value);
  Touch();
}

void Material::SetTexture(int id, Texture* texture) {
  _values.SetTexture(id, texture);
  Touch();
}

void Material::SetBuffer(std::string_view name, GraphicsBuffer* buffer) {
  _values.SetBuffer(PropertyToID(name), buffer);
  Touch();
}

void Material::SetFloatArray(std::string_view name, std::span<const float> values) {
  _values.SetFloatArray(PropertyToID(name), values);
  Touch();
}

void Material::SetVectorArray(std::string_view name, std::span<const Vector4> values) {
  _values.SetVectorArray(PropertyToID(name), values);
  Touch();
}

float Material::GetFloat(int id) const {
  if (_values.Has(id)) return _values.GetFloat(id);
  return _shader ? _shader->Defaults().GetFloat(id) : 0.0f;
}

Vector4 Material::GetVector(int id) const {
  if (_values.Has(id)) return _values.GetVector(id);
  return _shader ? _shader->Defaults().GetVector(id) : Vector4();
}

Color Material::GetColor(std::string_view name) const {
  Vector4 v = GetVector(PropertyToID(name));
  return {v.x, v.y, v.z, v.w};
}

// Unlike the float, vector and texture getters, this reads the material's own sheet only and does
// not ask the shader for a default.
Matrix4x4 Material::GetMatrix(std::string_view name) const {
  return _values.GetMatrix(PropertyToID(name));
}

Texture* Material::GetTexture(int id) const {
  if (_values.Has(id)) return _values.GetTexture(id);
  return _shader ? _shader->Defaults().GetTexture(id) : nullptr;
}

bool Material::HasProperty(int id) const {
  return _values.Has(id) || (_shader && _shader->HasProperty(id));
}

// Scale and offset share one vector, so the current one is read first and only xy replaced. With
// nothing stored, scale (2, 3) gives (2, 3, 0, 0); a later offset (0.5, 0) gives (2, 3, 0.5, 0).
void Material::SetTextureScale(std::string_view name, Vector2 scale) {
  Vector4 st = HasProperty(SuffixST(name)) ? GetVector(SuffixST(name)) : Vector4(1, 1, 0, 0);
  st.x = scale.x;
  st.y = scale.y;
  SetVector(SuffixST(name), st);
}

void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
  Vector4 st = HasProperty(SuffixST(name)) ? GetVector(SuffixST(name)) : Vector4(1, 1, 0, 0);
  st.z = offset.x;
  st.w = offset.y;
  SetVector(SuffixST(name), st);
}

// The check matters because a missing vector reads as zero, which would shrink the tiling to
// nothing instead of leaving it at 1.
Vector2 Material::GetTextureScale(std::string_view name) const {
  if (!HasProperty(SuffixST(name))) return {1, 1};
  Vector4 st = GetVector(SuffixST(name));
  return {st.x, st.y};
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  Vector4 st = GetVector(SuffixST(name));
  return {st.z, st.w};
}

std::string Material::GetTag(std::string_view tag, std::string_view fallback) const {
  auto it = _tags.find(std::string(tag));
  if (it != _tags.end()) return it->second;
  return _shader ? _shader->GetTag(tag, fallback) : std::string(fallback);
}

// An empty value removes the override, so `GetTag` falls through to the shader's tag again.
void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
  if (value.empty()) {
    _tags.erase(std::string(tag));
  } else {
    _tags[std::string(tag)] = value;
  }
}

// Replaces the whole value sheet and keyword set rather than merging; shader, queue, tags and
// disabled passes stay as they were.
void Material::CopyPropertiesFromMaterial(const Material& source) {
  _values = source._values;
  _keywords = source._keywords;
  Touch();
}

int Material::PassCount() const { return _shader ? _shader->PassCount() : 0; }

// Only disabled passes are stored, in lower case, so a name that was never mentioned counts as
// enabled and "ShadowCaster" matches "shadowcaster".
void Material::SetShaderPassEnabled(std::string_view passName, bool enabled) {
  std::string key(passName);
  for (auto& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (enabled) {
    _disabledPasses.erase(key);
  } else {
    _disabledPasses.insert(key);
  }
  Touch();
}

bool Material::GetShaderPassEnabled(std::string_view passName) const {
  std::string key(passName);
  for (auto& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !_disabledPasses.contains(key);
}

// Starts from the pass's fixed state and replaces the parts tied to a property; a negative
// property id means the part is fixed. Floats are truncated and clamped before the cast to an
// enum, so a cull value of 7 becomes 2.
RenderState Material::ResolveState(const ShaderPass& pass) const {
  RenderState state = pass.state.fixed;
  const auto& s = pass.state;
  if (s.cullProperty >= 0) {
    state.cull =
        static_cast<CullMode>(std::clamp(static_cast<int>(GetFloat(s.cullProperty)), 0, 2));
  }
  if (s.zWriteProperty >= 0) state.depthWrite = GetFloat(s.zWriteProperty) != 0.0f;
  if (s.zTestProperty >= 0) {
    state.depthTest =
        static_cast<CompareFunction>(std::clamp(static_cast<int>(GetFloat(s.zTestProperty)), 0, 8));
  }
  // A property that neither the material nor the shader knows would read as 0 and pass for a real
  // blend factor, so the fixed factor is kept instead.
  auto blendOf = [this](int id, BlendFactor fixed) {
    if (id < 0) return fixed;
    if (!HasProperty(id)) return fixed;
    return static_cast<BlendFactor>(std::clamp(static_cast<int>(GetFloat(id)), 0, 10));
  };
  state.srcBlend = blendOf(s.srcBlendProperty, state.srcBlend);
  state.dstBlend = blendOf(s.dstBlendProperty, state.dstBlend);
  // One/Zero is no blending at all; anything else blends.
  state.blend = state.srcBlend != BlendFactor::One || state.dstBlend != BlendFactor::Zero;
  return state;
}

}  // namespace velk
