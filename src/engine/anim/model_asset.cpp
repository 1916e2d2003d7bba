/*
 * Turns the bytes of a glTF model, binary or text, into engine objects and builds scene objects
 * from them. `FromBytes` parses with tinygltf, which is kept off the file system, then a
 * `ModelReader` copies images, materials, meshes, nodes, skins and clips into the asset, in that
 * order because later steps look up the results of earlier ones. Geometry, poses and curves are
 * converted to the engine's left-handed axes while they are read, so `Instantiate` uses them as
 * they are. A step that fails leaves its reason in `error` and no asset is returned.
 */
#include "engine/anim/model_asset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include <tiny_gltf.h>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace detail {

// One node of the model, already in engine axes. `parent`, `children`, `mesh` and `skin` are
// indices into the model's lists, with -1 for none; a node whose `parent` is -1 has nothing above
// it.
struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  Vector3 scale{1.0f, 1.0f, 1.0f};
  int mesh = -1;
  int skin = -1;
};

// The node indices of a skin's joints. Their order matters: the joint numbers stored in vertices
// and the bind poses both count along this list.
struct ModelSkin {
  std::vector<int> joints;
};

// What `Instantiate` needs besides the assets themselves. `nodes` keeps the order of the source,
// so source indices stay valid; `roots` may leave out nodes that the chosen scene does not use.
struct ModelNodes {
  std::vector<ModelNode> nodes;
  std::vector<int> roots;
  std::vector<ModelSkin> skins;
  /// Per mesh: the material index of each sub-mesh (-1: the default material).
  std::vector<std::vector<int>> meshMaterials;
};

}  // namespace detail

namespace {

/// Models are large but not unbounded: counts beyond these are refused before memory is taken.
constexpr size_t kMaxVertices = size_t(1) << 22;
// Caps the element count of any one accessor, whatever it holds, not just indices; see `Span`.
constexpr size_t kMaxIndices = size_t(1) << 24;
// Caps the keys of one animation channel.
constexpr size_t kMaxKeys = size_t(1) << 20;

// The format is right-handed; the engine is left-handed. Mirroring x converts points, directions
// and rotations; it also turns every triangle over, so the mesh reader swaps two corners of each
// to keep the format's counter-clockwise fronts the engine's clockwise ones.
Vector3 ToEngine(Vector3 v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps the turn about x and reverses the turns about y and z, hence the two changed
// signs.
Quaternion ToEngine(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }
// Applies the mirror on both sides: once to take engine input to the format's axes, once to bring
// the result back. A translation of (3, 1, 0) becomes (-3, 1, 0), and an unrotated scale is
// unchanged.
Matrix4x4 ToEngine(const Matrix4x4& m) {
  Matrix4x4 mirror = Matrix4x4::Scale({-1.0f, 1.0f, 1.0f});
  return mirror * m * mirror;
}

// These four stand in for tinygltf's file access, so loading a model touches no file. Buffers have
// to come inside the model's own bytes.
bool NoFileExists(const std::string&, void*) { return false; }
std::string KeepPath(const std::string& path, void*) { return path; }
// The message is appended because tinygltf gathers several errors in one string; `FromBytes` hands
// that string on when loading fails.
bool RefuseRead(std::vector<unsigned char>*, std::string* error, const std::string& path, void*) {
  if (error) *error += "external file \"" + path + "\" refused: a model carries its buffers";
  return false;
}
bool RefuseWrite(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
  if (error) *error += "models are never written";
  return false;
}

/// Keeps the encoded picture; the content layer's decoder reads it later.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  // tinygltf would otherwise decode pictures itself. The size stays unknown at this point, so
  // width and height are set to -1 and `ReadImages` works from the bytes alone.
  if (size <= 0) return false;
  image->image.assign(bytes, bytes + size);
  image->width = -1;
  image->height = -1;
  return true;
}

/// Reads accessors with every offset and size checked against the buffers.
class Accessors {
 public:
  // Keeps a reference, so the model has to outlive this reader.
  explicit Accessors(const tinygltf::Model& model) : _model(model) {}

  /// The floats of an accessor, `components` per element (normalised integers become 0..1 or
  /// -1..1). False, with `error`, for a bad accessor.
  bool Floats(int index, int components, std::vector<float>& out, std::string& error) const {
    const tinygltf::Accessor* accessor = Find(index, error);
    if (!accessor) return false;
    // The caller states the shape it expects. A mismatch is an error, because the flat output is
    // later indexed in steps of `components`.
    if (tinygltf::GetNumComponentsInType(uint32_t(accessor->type)) != components) {
      error = fmt::format("accessor {} has {} components, {} wanted", index,
                          tinygltf::GetNumComponentsInType(uint32_t(accessor->type)), components);
      return false;
    }
    const unsigned char* base = nullptr;
    size_t stride = 0;
    // Comes before the resize, so `count` has been checked against the buffer before memory is
    // sized by it.
    if (!Span(*accessor, base, stride, error)) return false;
    out.resize(accessor->count * size_t(components));
    for (size_t i = 0; i < accessor->count; ++i) {
      // `stride` may exceed the element's own size when several attributes are interleaved in one
      // view.
      const unsigned char* element = base + i * stride;
      for (int c = 0; c < components; ++c) {
        out[i * size_t(components) + size_t(c)] =
            Component(element, accessor->componentType, c, accessor->normalized);
      }
    }
    return true;
  }

  /// Unsigned integers (indices, joints).
  bool Integers(int index, int components, std::vector<uint32_t>& out, std::string& error) const {
    const tinygltf::Accessor* accessor = Find(index, error);
    if (!accessor) return false;
    if (tinygltf::GetNumComponentsInType(uint32_t(accessor->type)) != components) {
      error = fmt::format("accessor {} has the wrong shape", index);
      return false;
    }
    int type = accessor->componentType;
    // Signed and float types are refused: an index or joint number has to be a whole number from 0
    // up.
    if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      error = fmt::format("accessor {} holds no unsigned integers", index);
      return false;
    }
    const unsigned char* base = nullptr;
    size_t stride = 0;
    if (!Span(*accessor, base, stride, error)) return false;
    out.resize(accessor->count * size_t(components));
    int size = tinygltf::GetComponentSizeInBytes(uint32_t(type));
    for (size_t i = 0; i < accessor->count; ++i) {
      for (int c = 0; c < components; ++c) {
        // Components lie packed within an element, so only the step from element to element uses
        // `stride`.
        const unsigned char* at = base + i * stride + size_t(c * size);
        uint32_t value = 0;
        if (size == 1) value = *at;
        // Puts the two bytes together low byte first, as the format stores them: 0x34 followed by
        // 0x12 gives 0x1234.
        if (size == 2) value = uint32_t(at[0] | (at[1] << 8));
        // Copied rather than read through a cast pointer, because the address need not be aligned
        // for a 32-bit value.
        if (size == 4) std::memcpy(&value, at, 4);
        out[i * size_t(components) + size_t(c)] = value;
      }
    }
    return true;
  }

  size_t Count(int index) const {
    return index >= 0 && index < int(_model.accessors.size()) ? _model.accessors[index].count : 0;
  }

 private:
  const tinygltf::Accessor* Find(int index, std::string& error) const {
    if (index < 0 || index >= int(_model.accessors.size())) {
      error = fmt::format("no accessor {}", index);
      return nullptr;
    }
    const tinygltf::Accessor& accessor = _model.accessors[index];
    // A sparse accessor lists replacements for some of its elements. They are not applied here, so
    // reading the base values alone would give wrong data; the accessor is refused instead.
    if (accessor.sparse.isSparse) {
      error = fmt::format("accessor {} is sparse", index);
      return nullptr;
    }
    return &accessor;
  }

  // Finds where an accessor's first element lies and how far apart the elements are, and proves
  // that the last one ends inside both its view and its buffer. `base` and `stride` may be used
  // only when this returns true.
  bool Span(const tinygltf::Accessor& accessor, const unsigned char*& base, size_t& stride,
            std::string& error) const {
    if (accessor.bufferView < 0 || accessor.bufferView >= int(_model.bufferViews.size())) {
      error = "an accessor without a buffer view";
      return false;
    }
    const tinygltf::BufferView& view = _model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= int(_model.buffers.size())) {
      error = "a buffer view without a buffer";
      return false;
    }
    const std::vector<unsigned char>& data = _model.buffers[view.buffer].data;
    int componentSize = tinygltf::GetComponentSizeInBytes(uint32_t(accessor.componentType));
    int components = tinygltf::GetNumComponentsInType(uint32_t(accessor.type));
    // tinygltf gives a size of -1 for types it does not know; that must not reach the unsigned
    // arithmetic below.
    if (componentSize <= 0 || components <= 0) {
      error = "an accessor of an unknown type";
      return false;
    }
    size_t elementSize = size_t(componentSize) * size_t(components);
    // A stride of 0 means the elements are tightly packed: three floats then give 12 bytes.
    stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize || accessor.count > kMaxIndices) {
      error = "an accessor whose elements overlap or are too many";
      return false;
    }
    uint64_t viewEnd = uint64_t(view.byteOffset) + view.byteLength;
    uint64_t start = uint64_t(view.byteOffset) + accessor.byteOffset;
    // The last element needs only its own bytes, not a whole stride. Three 12-byte elements at
    // stride 24 end 2 * 24 + 12 = 60 bytes after `start`, not 72. The empty case is apart because
    // `count - 1` would wrap around.
    uint64_t end =
        accessor.count == 0 ? start : start + (accessor.count - 1) * uint64_t(stride) + elementSize;
    if (viewEnd > data.size() || end > viewEnd) {
      error = "an accessor reaches outside its buffer";
      return false;
    }
    base = data.data() + start;
    return true;
  }

  // Reads component `c` of one element as a float. The wider types go through `memcpy`, since
  // interleaved data gives no promise of alignment.
  static float Component(const unsigned char* element, int type, int c, bool normalized) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float value;
        std::memcpy(&value, element + c * 4, 4);
        return value;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        float value = element[c];
        return normalized ? value / 255.0f : value;
      }
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        float value = float(int8_t(element[c]));
        // The signed range has one more step below zero than above: -128 / 127 is about -1.008, so
        // the result is held at -1. The 16-bit case does the same.
        return normalized ? std::max(value / 127.0f, -1.0f) : value;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t raw;
        std::memcpy(&raw, element + c * 2, 2);
        return normalized ? float(raw) / 65535.0f : float(raw);
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t raw;
        std::memcpy(&raw, element + c * 2, 2);
        return normalized ? std::max(float(raw) / 32767.0f, -1.0f) : float(raw);
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t raw;
        std::memcpy(&raw, element + c * 4, 4);
        return float(raw);
      }
      default:
        return 0.0f;
    }
  }

  const tinygltf::Model& _model;
};

}  // namespace

// Fills one asset from one parsed model, for a single call of `Read`. Lists in the asset keep the
// index order of the source, so a source index can be used directly on them.
class ModelReader {
 public:
  ModelReader(ModelAsset& asset, const tinygltf::Model& model)
      : _asset(asset), _model(model), _accessors(model) {}

  bool Read(std::string& error) {
    // The node description has to exist before the steps run: `ReadMeshes` already stores its
    // material indices there.
    _asset._nodes = std::make_unique<detail::ModelNodes>();
    // The order is needed: materials look up textures, nodes check mesh indices, skins look at
    // nodes and at the meshes drawn with them, and clips take their paths from the finished node
    // names. `&&` stops at the first step that fails.
    return ReadImages(error) && ReadMaterials(error) && ReadMeshes(error) && ReadNodes(error) &&
           ReadSkins(error) && ReadAnimations(error);
  }

 private:
  bool ReadImages(std::string& error) {
    for (size_t i = 0; i < _model.images.size(); ++i) {
      const tinygltf::Image& image = _model.images[i];
      std::vector<unsigned char> bytes = image.image;
      // Used when the image callback kept no bytes: the picture is then copied from its buffer
      // view, provided the view lies inside its buffer. If that fails too, an empty span goes to
      // the decoder.
      if (bytes.empty() && image.bufferView >= 0 &&
          image.bufferView < int(_model.bufferViews.size())) {
        const tinygltf::BufferView& view = _model.bufferViews[image.bufferView];
        if (view.buffer >= 0 && view.buffer < int(_model.buffers.size()) &&
            uint64_t(view.byteOffset) + view.byteLength <=
                _model.buffers[view.buffer].data.size()) {
          const auto* begin = _model.buffers[view.buffer].data.data() + view.byteOffset;
          bytes.assign(begin, begin + view.byteLength);
        }
      }
      std::string why;
      std::optional<Image> pixels =
          DecodeImage(std::as_bytes(std::span(bytes.data(), bytes.size())), why);
      if (!pixels) {
        // A picture that cannot be read leaves its materials untextured.
        LogWarning("model {}: picture {} cannot be read ({})", _asset.GetName(), i, why);
        // Empty entries hold the place, so that later pictures keep their source index in both
        // lists.
        _asset._images.emplace_back();
        _asset._textures.emplace_back();
        continue;
      }
      // The picture's index is part of the name, which keeps the textures of one model apart, as
      // in `name#image0` and `name#image1`.
      Ref<TextureAsset> texture =
          TextureAsset::Create(fmt::format("{}#image{}", _asset.GetName(), i), std::move(*pixels));
      _asset._textures.emplace_back(AssetTexture::For(texture.Get()));
      _asset._images.emplace_back(std::move(texture));
    }
    (void)error;
    return true;
  }

  // A material may name the shader it is drawn with (`"extras": {"shader": name}`); a name that
  // the shader library does not know falls back to the lit shader, with a warning.
  Shader* ShaderOf(const tinygltf::Material& source) const {
    if (source.extras.IsObject() && source.extras.Has("shader")) {
      const tinygltf::Value& name = source.extras.Get("shader");
      if (name.IsString()) {
        // A name the library does not know gives null here and goes on to the warning and the lit
        // shader.
        if (Shader* shader = Shader::Find(name.Get<std::string>())) return shader;
        LogWarning("model {}: material {} wants the shader {}, which is missing", _asset.GetName(),
                   source.name, name.Get<std::string>());
      }
    }
    return Shader::Find("Velk/Lit");
  }

  // Makes one material for each source material, in order, because primitives refer to them by
  // index.
  bool ReadMaterials(std::string& error) {
    for (const tinygltf::Material& source : _model.materials) {
      auto material = MakeRef<Material>(ShaderOf(source));
      material->SetName(source.name);
      const auto& factor = source.pbrMetallicRoughness.baseColorFactor;
      if (factor.size() == 4) {
        material->SetMainColor(
            Color(float(factor[0]), float(factor[1]), float(factor[2]), float(factor[3])));
      }
      int textureIndex = source.pbrMetallicRoughness.baseColorTexture.index;
      if (textureIndex >= 0 && textureIndex < int(_model.textures.size())) {
        // A material names a texture, and the texture names its picture; `_textures` is indexed by
        // picture, not by texture. A bad index on the way, or a picture that could not be read,
        // leaves the material untextured.
        int image = _model.textures[textureIndex].source;
        if (image >= 0 && image < int(_asset._textures.size()) && _asset._textures[image]) {
          material->SetMainTexture(_asset._textures[image].Get());
        }
      }
      // Only `MASK` changes the material. With any other mode, the keyword and the cutoff keep
      // what the shader gives them.
      if (source.alphaMode == "MASK") {
        material->EnableKeyword("_ALPHATEST_ON");
        material->SetFloat("_Cutoff", float(source.alphaCutoff));
      }
      if (source.doubleSided) material->SetFloat("_Cull", 0.0f);
      _asset._materials.push_back(std::move(material));
    }
    (void)error;
    return true;
  }

  /// The vertex arrays of one mesh as its primitives are read one after the other, each
  /// primitive a sub-mesh; and which arrays any primitive gave.
  struct MeshArrays {
    // The arrays from here to `weights` run in step: after each primitive they have the same
    // length, one entry for each vertex of the mesh so far.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<BoneWeight> weights;
    // `subIndices`, `subBase` and `materials` have one entry for each primitive that was read. A
    // skipped primitive adds none, so a sub-mesh's number can be lower than its primitive's.
    std::vector<std::vector<int>> subIndices;
    std::vector<int> subBase;
    std::vector<int> materials;
    bool anyNormals = false;
    bool anyTangents = false;
    bool anyUvs = false;
    bool anyColors = false;
    bool anyWeights = false;
  };

  // Gives the accessor index of an attribute, or -1 when the primitive lacks it.
  static int AttributeOf(const tinygltf::Primitive& primitive, const char* name) {
    auto found = primitive.attributes.find(name);
    return found == primitive.attributes.end() ? -1 : found->second;
  }

  bool ReadMeshes(std::string& error) {
    for (const tinygltf::Mesh& source : _model.meshes) {
      auto mesh = MakeRef<Mesh>();
      mesh->SetName(source.name);
      MeshArrays arrays;
      for (const tinygltf::Primitive& primitive : source.primitives) {
        // -1 is tinygltf's value for a mode that was not set; the format's default is triangles,
        // so it counts as such.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
          LogWarning("model {}: mesh {} has a primitive that is not triangles; it is skipped",
                     _asset.GetName(), source.name);
          continue;
        }
        if (!ReadPrimitive(source, primitive, arrays, error)) return false;
      }
      FillMesh(*mesh, arrays);
      _asset._meshes.push_back(std::move(mesh));
      // Kept beside the mesh because materials are given to renderers, not to meshes. It is pushed
      // for every mesh, even one with no primitives read, so it stays aligned with `_meshes`.
      _asset._nodes->meshMaterials.push_back(std::move(arrays.materials));
    }
    return true;
  }

  // Appends one primitive's vertices to the shared arrays and records its triangles as a new
  // sub-mesh. The number of positions decides the vertex count, and every other attribute present
  // has to match it.
  bool ReadPrimitive(const tinygltf::Mesh& source, const tinygltf::Primitive& primitive,
                     MeshArrays& arrays, std::string& error) {
    auto attribute = [&](const char* name) { return AttributeOf(primitive, name); };
    int positionAccessor = attribute("POSITION");
    std::vector<float> floats;
    // Positions are required: without them the accessor index is -1, the read fails and the whole
    // model is refused.
    if (!_accessors.Floats(positionAccessor, 3, floats, error)) {
      error = fmt::format("mesh {}: positions: {}", source.name, error);
      return false;
    }
    size_t count = floats.size() / 3;
    size_t base = arrays.positions.size();
    // The limit is on the whole mesh, so the vertices of earlier primitives count too.
    if (base + count > kMaxVertices) {
      error = fmt::format("mesh {} has too many vertices", source.name);
      return false;
    }
    for (size_t v = 0; v < count; ++v) {
      arrays.positions.push_back(
          ToEngine(Vector3(floats[v * 3], floats[v * 3 + 1], floats[v * 3 + 2])));
    }
    // Every array grows to the new length, even for attributes this primitive lacks, so the next
    // primitive starts at the same `base` in all of them. Missing colours are white, which leaves
    // a tint unchanged.
    const size_t size = arrays.positions.size();
    arrays.normals.resize(size);
    arrays.tangents.resize(size);
    arrays.uvs.resize(size);
    arrays.colors.resize(size, Color::White());
    arrays.weights.resize(size);
    // Reads an optional attribute and passes each vertex's floats to `store` together with its
    // place in the mesh arrays. A missing attribute counts as success and leaves the values set by
    // the resize.
    auto readInto = [&](const char* name, int components, auto&& store) -> bool {
      int accessor = attribute(name);
      if (accessor < 0) return true;
      std::vector<float> values;
      // The count has to match exactly: `store` reads `count` elements from `values`, and a
      // shorter list would be read past its end.
      if (!_accessors.Floats(accessor, components, values, error) ||
          values.size() != count * size_t(components)) {
        error = fmt::format("mesh {}: {}: {}", source.name, name,
                            error.empty() ? "count differs from the positions" : error);
        return false;
      }
      for (size_t v = 0; v < count; ++v)
        store(base + v, &values[v * size_t(components)]);
      return true;
    };
    if (attribute("NORMAL") >= 0) arrays.anyNormals = true;
    if (!readInto("NORMAL", 3, [&](size_t at, const float* f) {
          arrays.normals[at] = ToEngine(Vector3(f[0], f[1], f[2]));
        })) {
      return false;
    }
    if (attribute("TANGENT") >= 0) arrays.anyTangents = true;
    if (!readInto("TANGENT", 4, [&](size_t at, const float* f) {
          // x is mirrored like any direction. The fourth value is the sign that gives the
          // bitangent its side; a mirror reverses that side, so the sign turns as well.
          arrays.tangents[at] = Vector4(-f[0], f[1], f[2], -f[3]);
        })) {
      return false;
    }
    if (attribute("TEXCOORD_0") >= 0) arrays.anyUvs = true;
    // Texture rows run downward in the format and upward in the engine.
    if (!readInto("TEXCOORD_0", 2, [&](size_t at, const float* f) {
          // A v of 0.25 in the format becomes 0.75.
          arrays.uvs[at] = Vector2(f[0], 1.0f - f[1]);
        })) {
      return false;
    }
    int colorAccessor = attribute("COLOR_0");
    if (colorAccessor >= 0) {
      arrays.anyColors = true;
      // Colours may have three or four components, so the type is looked up before reading. The
      // clamp only keeps this lookup within the list; a bad index is still refused by `readInto`.
      int components = tinygltf::GetNumComponentsInType(uint32_t(
          _model.accessors[size_t(std::clamp(colorAccessor, 0, int(_model.accessors.size()) - 1))]
              .type));
      // Any other shape asks for four components, which the accessor then does not have, so
      // `Floats` reports the error.
      if (components != 3 && components != 4) components = 4;
      if (!readInto("COLOR_0", components, [&](size_t at, const float* f) {
            arrays.colors[at] = Color(f[0], f[1], f[2], components == 4 ? f[3] : 1.0f);
          })) {
        return false;
      }
    }
    if (!ReadJoints(source, primitive, count, base, arrays, error)) return false;
    std::vector<int> indices;
    if (!ReadIndices(source, primitive, count, indices, error)) return false;
    arrays.subIndices.push_back(std::move(indices));
    // The primitive's indices stay relative to its own first vertex; `base` is kept so that
    // `FillMesh` can pass the offset on.
    arrays.subBase.push_back(int(base));
    arrays.materials.push_back(primitive.material);
    return true;
  }

  /// The four joints and weights a vertex of the primitive, where it has them.
  bool ReadJoints(const tinygltf::Mesh& source, const tinygltf::Primitive& primitive, size_t count,
                  size_t base, MeshArrays& arrays, std::string& error) {
    int jointAccessor = AttributeOf(primitive, "JOINTS_0");
    int weightAccessor = AttributeOf(primitive, "WEIGHTS_0");
    // A second set means up to eight joints a vertex. Dropping it would leave weights that no
    // longer sum to 1, so the mesh is refused.
    if (AttributeOf(primitive, "JOINTS_1") >= 0) {
      error = fmt::format("mesh {} has more than four joints a vertex", source.name);
      return false;
    }
    // Joints without weights, or weights without joints, are no use; the vertices then stay
    // unskinned.
    if (jointAccessor < 0 || weightAccessor < 0) return true;
    arrays.anyWeights = true;
    std::vector<uint32_t> joints;
    std::vector<float> jointWeights;
    if (!_accessors.Integers(jointAccessor, 4, joints, error) ||
        !_accessors.Floats(weightAccessor, 4, jointWeights, error) || joints.size() != count * 4 ||
        jointWeights.size() != count * 4) {
      error = fmt::format("mesh {}: joints: {}", source.name,
                          error.empty() ? "count differs from the positions" : error);
      return false;
    }
    for (size_t v = 0; v < count; ++v) {
      BoneWeight& weight = arrays.weights[base + v];
      for (int j = 0; j < 4; ++j) {
        // These are positions in a skin's joint list, not node indices. The skin is not known yet,
        // so `ReadSkins` checks them later.
        weight.index[j] = int(joints[v * 4 + size_t(j)]);
        weight.weight[j] = jointWeights[v * 4 + size_t(j)];
      }
    }
    return true;
  }

  /// The primitive's triangles over its `count` vertices, turned for the engine.
  bool ReadIndices(const tinygltf::Mesh& source, const tinygltf::Primitive& primitive, size_t count,
                   std::vector<int>& indices, std::string& error) {
    if (primitive.indices >= 0) {
      std::vector<uint32_t> raw;
      if (!_accessors.Integers(primitive.indices, 1, raw, error)) {
        error = fmt::format("mesh {}: indices: {}", source.name, error);
        return false;
      }
      for (uint32_t index : raw) {
        // Checked against this primitive's own vertices, since the indices are local to it.
        if (index >= count) {
          error = fmt::format("mesh {}: an index outside its vertices", source.name);
          return false;
        }
        indices.push_back(int(index));
      }
    } else {
      // Without an index list, the vertices form triangles in the order they come: 0 1 2, then 3 4
      // 5.
      for (size_t v = 0; v < count; ++v)
        indices.push_back(int(v));
    }
    // Whole division drops an unfinished last triangle, so 8 indices become 6. The swap below
    // relies on this, as it touches three entries at a time.
    indices.resize(indices.size() / 3 * 3);
    // The mirror turned the triangle over (see ToEngine).
    for (size_t t = 0; t < indices.size(); t += 3)
      std::swap(indices[t + 1], indices[t + 2]);
    return true;
  }

  // Hands the gathered arrays to the mesh. Vertices go first, as the triangles refer to them, and
  // an optional array is set only if at least one primitive supplied it.
  static void FillMesh(Mesh& mesh, const MeshArrays& arrays) {
    mesh.SetVertices(arrays.positions);
    if (arrays.anyNormals) mesh.SetNormals(arrays.normals);
    if (arrays.anyTangents) mesh.SetTangents(arrays.tangents);
    if (arrays.anyUvs) mesh.SetUVs(0, arrays.uvs);
    if (arrays.anyColors) mesh.SetColors(arrays.colors);
    if (arrays.anyWeights) mesh.SetBoneWeights(arrays.weights);
    // A mesh whose primitives were all skipped still gets one sub-mesh, which is left empty.
    mesh.SetSubMeshCount(std::max<int>(1, int(arrays.subIndices.size())));
    for (size_t s = 0; s < arrays.subIndices.size(); ++s) {
      // The last argument is the sub-mesh's first vertex: with `subBase` 100, a local index 5
      // means vertex 105.
      mesh.SetIndices(arrays.subIndices[s], MeshTopology::Triangles, int(s), false,
                      arrays.subBase[s]);
    }
    mesh.RecalculateBounds();
    // Normals are worked out from the triangles, so this has to follow `SetIndices`. It happens
    // only if no primitive had normals; otherwise it would replace those that were read.
    if (!arrays.anyNormals && !arrays.positions.empty()) mesh.RecalculateNormals();
  }

  // Copies the node tree, converts each local pose, links parents with children, picks the roots
  // and settles the names. It makes sure that the links form a tree, which `PathOf` and
  // `Instantiate` rely on.
  bool ReadNodes(std::string& error) {
    auto& nodes = _asset._nodes->nodes;
    // Sized at once, because a child may come later in the list than its parent and has its
    // `parent` written before its own turn.
    nodes.resize(_model.nodes.size());
    for (size_t i = 0; i < _model.nodes.size(); ++i) {
      const tinygltf::Node& source = _model.nodes[i];
      detail::ModelNode& node = nodes[i];
      // An unnamed node is named after its index, so that it can appear in a path.
      node.name = source.name.empty() ? fmt::format("node{}", i) : source.name;
      // A mesh index outside the list becomes -1: the node stays in the tree but draws nothing.
      // The same goes for a bad skin index.
      node.mesh = source.mesh >= 0 && source.mesh < int(_asset._meshes.size()) ? source.mesh : -1;
      node.skin = source.skin >= 0 && source.skin < int(_model.skins.size()) ? source.skin : -1;
      if (source.matrix.size() == 16) {
        Matrix4x4 m;
        for (int c = 0; c < 4; ++c) {
          // The format stores matrices column by column, so row `r` of column `c` is entry c * 4 +
          // r; the translation sits in entries 12 to 14.
          for (int r = 0; r < 4; ++r)
            m(r, c) = float(source.matrix[size_t(c * 4 + r)]);
        }
        // Mirrored before it is split into position, rotation and scale, so the three parts come
        // out in engine axes and need no further change.
        m = ToEngine(m);
        node.position = m.GetPosition();
        node.rotation = m.Rotation();
        node.scale = m.LossyScale();
      } else {
        if (source.translation.size() == 3) {
          node.position =
              ToEngine(Vector3(float(source.translation[0]), float(source.translation[1]),
                               float(source.translation[2])));
        }
        if (source.rotation.size() == 4) {
          node.rotation = Quaternion::Normalize(
              ToEngine(Quaternion(float(source.rotation[0]), float(source.rotation[1]),
                                  float(source.rotation[2]), float(source.rotation[3]))));
        }
        // Scale has no sign to change: the mirror is applied on both sides and cancels out along
        // each axis.
        if (source.scale.size() == 3) {
          node.scale =
              Vector3(float(source.scale[0]), float(source.scale[1]), float(source.scale[2]));
        }
      }
      for (int child : source.children) {
        // Refuses a child that is out of range, is the node itself or already has a parent. A
        // second parent would give the node two places in the tree.
        if (child < 0 || child >= int(_model.nodes.size()) || child == int(i) ||
            nodes[size_t(child)].parent >= 0) {
          error = fmt::format("node {} has a bad child {}", i, child);
          return false;
        }
        nodes[size_t(child)].parent = int(i);
        node.children.push_back(child);
      }
    }
    // A parent chain that loops never reaches a root: refuse it rather than recurse forever.
    for (size_t i = 0; i < nodes.size(); ++i) {
      size_t steps = 0;
      for (int at = int(i); at >= 0; at = nodes[size_t(at)].parent) {
        // A chain without a loop visits each node at most once. If two nodes are each other's
        // parent, the third step exceeds the count of 2 and the model is refused.
        if (++steps > nodes.size()) {
          error = "the nodes form a loop";
          return false;
        }
      }
    }
    // A model that names no default scene uses its first one.
    int scene = _model.defaultScene >= 0 ? _model.defaultScene : 0;
    if (scene < int(_model.scenes.size())) {
      for (int root : _model.scenes[size_t(scene)].nodes) {
        // A node with a parent is left out of the roots, as it is already reached through that
        // parent.
        if (root >= 0 && root < int(nodes.size()) && nodes[size_t(root)].parent < 0) {
          _asset._nodes->roots.push_back(root);
        }
      }
    } else {
      // With no such scene in the model, each node without a parent becomes a root.
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].parent < 0) _asset._nodes->roots.push_back(int(i));
      }
    }
    // Paths name children: siblings that share a name get a number.
    auto unique = [&](const std::vector<int>& siblings) {
      std::map<std::string, int> seen;
      for (int sibling : siblings) {
        std::string& name = nodes[size_t(sibling)].name;
        int& uses = seen[name];
        // The first use keeps its name and later ones count from 2: three siblings called `Arm`
        // become `Arm`, `Arm 2` and `Arm 3`.
        if (uses++ > 0) name = fmt::format("{} {}", name, uses);
      }
    };
    // The roots are siblings too, since `Instantiate` puts them all under one object. Renaming has
    // to be done before `ReadAnimations`, whose curve paths are built from these names.
    unique(_asset._nodes->roots);
    for (const detail::ModelNode& node : nodes)
      unique(node.children);
    return true;
  }

  // Reads each skin's joints and bind poses and gives the poses to the meshes drawn with it. This
  // is the first point where a mesh meets its skin, so its joint numbers are checked here.
  bool ReadSkins(std::string& error) {
    for (size_t s = 0; s < _model.skins.size(); ++s) {
      const tinygltf::Skin& source = _model.skins[s];
      detail::ModelSkin skin;
      for (int joint : source.joints) {
        if (joint < 0 || joint >= int(_model.nodes.size())) {
          error = fmt::format("skin {} names no node {}", s, joint);
          return false;
        }
        skin.joints.push_back(joint);
      }
      // A skin without matrices keeps an identity bind pose for each joint, which is the format's
      // rule.
      std::vector<Matrix4x4> poses(skin.joints.size(), Matrix4x4::Identity());
      if (source.inverseBindMatrices >= 0) {
        std::vector<float> values;
        if (!_accessors.Floats(source.inverseBindMatrices, 16, values, error) ||
            values.size() != skin.joints.size() * 16) {
          error = fmt::format("skin {}: bind poses: {}", s,
                              error.empty() ? "one a joint wanted" : error);
          return false;
        }
        for (size_t j = 0; j < poses.size(); ++j) {
          Matrix4x4 m;
          for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r)
              m(r, c) = values[j * 16 + size_t(c * 4 + r)];
          }
          // Bind poses need the same mirror as vertices and nodes; otherwise a skinned mesh would
          // be pulled out of shape even at rest.
          poses[j] = ToEngine(m);
        }
      }
      // Every mesh drawn with this skin takes its bind poses.
      for (size_t n = 0; n < _model.nodes.size(); ++n) {
        const detail::ModelNode& node = _asset._nodes->nodes[n];
        if (node.skin == int(s) && node.mesh >= 0) {
          Mesh& mesh = *_asset._meshes[size_t(node.mesh)];
          for (const BoneWeight& weight : mesh.GetBoneWeights()) {
            for (int j = 0; j < 4; ++j) {
              // Joints of weight 0 are padding and may hold any number, so only those that move
              // the vertex are checked.
              if (weight.weight[j] != 0.0f && weight.index[j] >= int(poses.size())) {
                error = fmt::format("mesh {} names a joint its skin lacks", mesh.GetName());
                return false;
              }
            }
          }
          mesh.SetBindPoses(poses);
        }
      }
      _asset._nodes->skins.push_back(std::move(skin));
    }
    return true;
  }

  // Joins the names from the topmost node down to this one with slashes, as in `Hips/Spine/Head`.
  // The object that `Instantiate` puts above the model's roots is not part of the path. The walk
  // ends because `ReadNodes` refused loops.
  std::string PathOf(int node) const {
    const auto& nodes = _asset._nodes->nodes;
    std::string path = nodes[size_t(node)].name;
    for (int at = nodes[size_t(node)].parent; at >= 0; at = nodes[size_t(at)].parent) {
      path = nodes[size_t(at)].name + "/" + path;
    }
    return path;
  }

  // Makes one clip for each animation. A channel drives one property of one node, and becomes one
  // curve for each component of that property.
  bool ReadAnimations(std::string& error) {
    for (size_t a = 0; a < _model.animations.size(); ++a) {
      const tinygltf::Animation& source = _model.animations[a];
      auto clip =
          AnimationClip::Create(source.name.empty() ? fmt::format("clip{}", a) : source.name);
      for (const tinygltf::AnimationChannel& channel : source.channels) {
        if (channel.sampler < 0 || channel.sampler >= int(source.samplers.size()) ||
            channel.target_node < 0 || channel.target_node >= int(_model.nodes.size())) {
          error = fmt::format("animation {} has a bad channel", clip->GetName());
          return false;
        }
        const tinygltf::AnimationSampler& sampler = source.samplers[size_t(channel.sampler)];
        int width = 0;
        std::string property;
        if (channel.target_path == "translation") {
          width = 3;
          property = "localPosition";
        } else if (channel.target_path == "rotation") {
          width = 4;
          property = "localRotation";
        } else if (channel.target_path == "scale") {
          width = 3;
          property = "localScale";
        } else {
          // Other targets, such as morph weights, are skipped with a warning, and the rest of the
          // clip is kept.
          LogWarning("model {}: clip {} drives \"{}\", which is not read", _asset.GetName(),
                     clip->GetName(), channel.target_path);
          continue;
        }
        std::vector<float> times;
        std::vector<float> values;
        if (!_accessors.Floats(sampler.input, 1, times, error) ||
            !_accessors.Floats(sampler.output, width, values, error)) {
          error = fmt::format("clip {}: {}", clip->GetName(), error);
          return false;
        }
        bool cubic = sampler.interpolation == "CUBICSPLINE";
        bool step = sampler.interpolation == "STEP";
        size_t keys = times.size();
        // Cubic keys carry three values each, others one. Ten rotation keys therefore need 10 * 4
        // = 40 floats, or 120 when cubic.
        if (keys == 0 || keys > kMaxKeys ||
            values.size() != keys * size_t(width) * (cubic ? 3 : 1)) {
          error = fmt::format("clip {}: keys and values do not match", clip->GetName());
          return false;
        }
        for (size_t k = 1; k < keys; ++k) {
          // Written as a negated comparison so that a time that is not a number fails as well.
          // Equal times are let through, and the slopes below allow for them.
          if (!(times[k] >= times[k - 1])) {
            error = fmt::format("clip {}: key times go back", clip->GetName());
            return false;
          }
        }
        // Keys in engine axes: the value, and for cubic keys the tangents around it.
        auto convert = [&](const float* v) {
          // The fourth float is read only for rotations; with a width of 3 it would belong to the
          // next value, or lie past the end.
          std::array<float, 4> out{v[0], v[1], v[2], width == 4 ? v[3] : 0.0f};
          // The same sign changes as in `ToEngine`. They apply to tangents too, because negating a
          // curve negates its slope. Scale passes through unchanged.
          if (property == "localPosition") out[0] = -out[0];
          if (property == "localRotation") {
            out[1] = -out[1];
            out[2] = -out[2];
          }
          return out;
        };
        std::vector<std::array<float, 4>> value(keys), in(keys), out(keys);
        for (size_t k = 0; k < keys; ++k) {
          size_t stride = size_t(width) * (cubic ? 3 : 1);
          const float* at = &values[k * stride];
          if (cubic) {
            // A cubic key is stored as in-tangent, value, out-tangent, each `width` floats long.
            in[k] = convert(at);
            value[k] = convert(at + width);
            out[k] = convert(at + 2 * width);
          } else {
            value[k] = convert(at);
          }
        }
        // Cubic keys are left alone: turning a value's sign would mean turning its tangents as
        // well.
        if (property == "localRotation" && !cubic) {
          // q and -q are one turn: keep neighbours on one side so curves take the short way.
          for (size_t k = 1; k < keys; ++k) {
            float dot = 0.0f;
            for (int c = 0; c < 4; ++c)
              dot += value[k][c] * value[k - 1][c];
            // A negative dot product means the two lie on opposite sides. Key k - 1 has already
            // been settled, so one pass lines up the whole chain.
            if (dot < 0.0f) {
              for (float& c : value[k])
                c = -c;
            }
          }
        }
        const std::string path = PathOf(channel.target_node);
        for (int c = 0; c < width; ++c) {
          std::vector<Keyframe> curve(keys);
          for (size_t k = 0; k < keys; ++k) {
            Keyframe& key = curve[k];
            key.time = times[k];
            key.value = value[k][c];
            if (cubic) {
              key.inTangent = in[k][c];
              key.outTangent = out[k][c];
            } else if (step) {
              // Infinite tangents mark a stepped key, which has no slope to its neighbours.
              key.inTangent = key.outTangent = std::numeric_limits<float>::infinity();
            } else {
              // Straight segments: each key's tangents are the slopes to its neighbours.
              if (k + 1 < keys && times[k + 1] > times[k]) {
                // Going from 1 to 3 within 0.5 seconds gives a slope of 4. The time test above
                // avoids dividing by zero for two keys at the same time.
                key.outTangent = (value[k + 1][c] - value[k][c]) / (times[k + 1] - times[k]);
              }
              if (k > 0 && times[k] > times[k - 1]) {
                key.inTangent = (value[k][c] - value[k - 1][c]) / (times[k] - times[k - 1]);
              }
            }
          }
          static constexpr const char* kAxes[] = {".x", ".y", ".z", ".w"};
          // Each component has its own curve, with a name such as `localPosition.x`; a rotation
          // gives four of them.
          clip->SetCurve(path, "", property + kAxes[c], AnimationCurve(std::move(curve)));
        }
      }
      _asset._clips.push_back(std::move(clip));
    }
    return true;
  }

  // Both references are borrowed: the asset and the parsed model have to outlive the reader, as
  // they do in `FromBytes`.
  ModelAsset& _asset;
  const tinygltf::Model& _model;
  Accessors _accessors;
};

namespace {

// Fits `FromBytes` to the function type that the content layer calls, which deals in plain assets.
Ref<Asset> DecodeModelEntry(std::string name, std::span<const std::byte> bytes,
                            std::string& error) {
  return ModelAsset::FromBytes(std::move(name), bytes, error);
}

}  // namespace

// Registers the decoder through a function pointer, so the content layer need not refer to this
// code. It has to run before model entries are decoded.
void ModelAsset::InstallImporter() { SetModelDecoder(&DecodeModelEntry); }

ModelAsset::ModelAsset(std::string name) : Asset(std::move(name), AssetKind::Model) {}
// Defined here because the owning pointer to the nodes can only delete them where `ModelNodes` is
// a complete type.
ModelAsset::~ModelAsset() = default;

Ref<ModelAsset> ModelAsset::FromBytes(std::string name, std::span<const std::byte> bytes,
                                      std::string& error) {
  // tinygltf takes the length as an `unsigned int`, so a larger size would be cut short by the
  // cast below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    error = "the model is too large";
    return nullptr;
  }
  tinygltf::TinyGLTF loader;
  tinygltf::FsCallbacks files{&NoFileExists, &KeepPath, &RefuseRead, &RefuseWrite, nullptr};
  // Both hooks have to be set before loading starts, since tinygltf calls them while it parses.
  loader.SetFsCallbacks(files);
  loader.SetImageLoader(&KeepImageBytes, nullptr);
  tinygltf::Model model;
  std::string errors;
  std::string warnings;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  auto size = static_cast<unsigned int>(bytes.size());
  // A binary model begins with the four letters `glTF`; anything else, short input included, is
  // parsed as text.
  bool binary = bytes.size() >= 4 && std::memcmp(data, "glTF", 4) == 0;
  bool ok = binary ? loader.LoadBinaryFromMemory(&model, &errors, &warnings, data, size)
                   : loader.LoadASCIIFromString(&model, &errors, &warnings,
                                                reinterpret_cast<const char*>(data), size, "");
  if (!ok) {
    error = errors.empty() ? "not a model" : errors;
    return nullptr;
  }
  auto asset = MakeRef<ModelAsset>(std::move(name));
  asset->_bytes = bytes.size();
  ModelReader reader(*asset, model);
  // On failure the partly filled asset is let go with its reference. On success it holds its own
  // copies, so the parsed model can end with this function.
  if (!reader.Read(error)) return nullptr;
  return asset;
}

Mesh* ModelAsset::GetMesh(int index) const {
  // The index is checked while it is still signed; a cast first would turn -1 into a huge number.
  CheckIndex(index, _meshes.size(), "mesh");
  return _meshes[size_t(index)].Get();
}

AnimationClip* ModelAsset::GetClip(int index) const {
  CheckIndex(index, _clips.size(), "clip");
  return _clips[size_t(index)].Get();
}

// Names need not be unique within a model: the first clip that matches is returned, and null if
// there is none.
AnimationClip* ModelAsset::FindClip(std::string_view name) const {
  for (const Ref<AnimationClip>& clip : _clips) {
    if (clip && clip->GetName() == name) return clip.Get();
  }
  return nullptr;
}

Material* ModelAsset::GetMaterial(int index) const {
  CheckIndex(index, _materials.size(), "material");
  return _materials[size_t(index)].Get();
}

// Builds a new object tree from the asset in two passes: first all the objects, then their
// renderers. Meshes, materials and clips are shared with the asset and with other instances, not
// copied.
SceneObject* ModelAsset::Instantiate(Transform* parent) {
  if (!IsAlive() || !_nodes) return nullptr;
  std::string rootName = GetName();
  // Shortens the asset's name to its last part without the extension: `props/crate.glb` gives
  // `crate`. A dot at the very start is kept, so the name cannot become empty that way.
  if (size_t slash = rootName.find_last_of('/'); slash != std::string::npos) {
    rootName = rootName.substr(slash + 1);
  }
  if (size_t dot = rootName.find_last_of('.'); dot != std::string::npos && dot > 0) {
    rootName = rootName.substr(0, dot);
  }
  SceneObject* root = SceneObject::Create(rootName, parent);
  // Components see a whole tree in their first callbacks.
  root->SetActive(false);
  const auto& nodes = _nodes->nodes;
  // Indexed like the nodes. Entries stay null for nodes that no chosen root leads to.
  std::vector<SceneObject*> made(nodes.size(), nullptr);
  // Used as a stack, with roots and children pushed in reverse, so that objects are created in
  // source order and each parent before its children.
  std::vector<int> pending(_nodes->roots.rbegin(), _nodes->roots.rend());
  std::vector<int> order;
  while (!pending.empty()) {
    int index = pending.back();
    pending.pop_back();
    const detail::ModelNode& node = nodes[size_t(index)];
    Transform* under = node.parent >= 0 && made[size_t(node.parent)]
                           ? made[size_t(node.parent)]->GetTransform()
                           : root->GetTransform();
    SceneObject* object = SceneObject::Create(node.name, under);
    object->GetTransform()->SetLocalPosition(node.position);
    object->GetTransform()->SetLocalRotation(node.rotation);
    object->GetTransform()->SetLocalScale(node.scale);
    made[size_t(index)] = object;
    order.push_back(index);
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      pending.push_back(*child);
    }
  }
  // A second pass, because a skin may use joints that come later in the tree than the mesh; by now
  // all their objects exist.
  for (int index : order) {
    const detail::ModelNode& node = nodes[size_t(index)];
    if (node.mesh < 0) continue;
    Mesh* mesh = _meshes[size_t(node.mesh)].Get();
    std::vector<Material*> materials;
    // One entry for each sub-mesh, in order. Null marks a primitive without a valid material and
    // is filled in below.
    for (int material : _nodes->meshMaterials[size_t(node.mesh)]) {
      materials.push_back(material >= 0 && material < int(_materials.size())
                              ? _materials[size_t(material)].Get()
                              : nullptr);
    }
    // One lit material serves all models. It is made at the first need and then kept, so changing
    // it would show on every object that uses it.
    static Ref<Material> fallback;
    if (!fallback) fallback = MakeRef<Material>(Shader::Find("Velk/Lit"));
    for (Material*& material : materials) {
      if (!material) material = fallback.Get();
    }
    Renderer* renderer = nullptr;
    if (node.skin >= 0 && node.skin < int(_nodes->skins.size())) {
      auto* skinned = made[size_t(index)]->AddComponent<SkinnedMeshRenderer>();
      skinned->SetSharedMesh(mesh);
      std::vector<Transform*> bones;
      for (int joint : _nodes->skins[size_t(node.skin)].joints) {
        // A joint outside the chosen scene stays as a null entry. Leaving it out would shift the
        // bones after it away from their bind poses and vertex indices.
        bones.push_back(made[size_t(joint)] ? made[size_t(joint)]->GetTransform() : nullptr);
      }
      skinned->SetBones(bones);
      if (!bones.empty()) skinned->SetRootBone(bones.front());
      renderer = skinned;
    } else {
      made[size_t(index)]->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
      renderer = made[size_t(index)]->AddComponent<MeshRenderer>();
    }
    renderer->SetSharedMaterials(materials);
  }
  if (!_clips.empty()) {
    // The player sits on the root because the clips' paths start just below it.
    auto* player = root->AddComponent<Animation>();
    for (const Ref<AnimationClip>& clip : _clips)
      player->AddClip(clip.Get());
    player->SetClip(_clips.front().Get());
  }
  // Done last, once renderers, bones and clips are in place, so that the first callbacks find them
  // ready.
  root->SetActive(true);
  return root;
}

// Destroys meshes and pictures outright instead of only dropping the references, since instances
// may still hold some. Pictures that could not be read left empty entries, hence the null tests.
// The base class goes last.
void ModelAsset::OnDestroy() {
  for (const Ref<Mesh>& mesh : _meshes) {
    if (mesh) mesh->Destroy();
  }
  for (const Ref<Asset>& image : _images) {
    if (image) image->Destroy();
  }
  Asset::OnDestroy();
}

}  // namespace velk
