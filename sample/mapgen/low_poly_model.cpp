/*
 * Gathers triangles into one vertex list per material, then writes them as a single glTF document
 * with the binary data inside it as base64. The material index links the two halves: adding a
 * material opens its list, each triangle call appends corners to that list, and the writer walks
 * materials and lists in step. For each material the writer puts the picture, vertex streams and
 * indices into a local buffer, which hands back indices for the JSON to refer to. The writer
 * leaves the model unchanged, so more triangles may be added and the text written again.
 */
#include "low_poly_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using velk::Vector3;

// glTF writes component types and view targets as OpenGL's enum numbers, so these values are fixed
// by the format.
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Three bytes become four digits of six bits each. Missing bytes at the end count as zero and
// their digits become '=': the single byte 0x4D gives the digits 19 and 16, so "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t b0 = bytes[i];
    const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
    text += kDigits[(triple >> 18) & 63];
    text += kDigits[(triple >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(triple >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return text;
}

/// The binary buffer of the model with its views and accessors, as JSON fragments.
class Buffer {
 public:
  /// Adds floats of `components` per element and returns the accessor's index.
  int AddFloats(const std::vector<float>& values, int components, const char* type,
                bool withBounds) {
    const size_t count = values.size() / size_t(components);
    std::string bounds;
    if (withBounds && count > 0) {
      std::vector<float> low(size_t(components), std::numeric_limits<float>::max());
      std::vector<float> high(size_t(components), std::numeric_limits<float>::lowest());
      // Values are interleaved, so the remainder picks the component: with three per element,
      // value 4 is the second element's y. The bounds therefore cover the values as stored, after
      // any mirroring by the caller.
      for (size_t i = 0; i < values.size(); ++i) {
        low[i % size_t(components)] = std::min(low[i % size_t(components)], values[i]);
        high[i % size_t(components)] = std::max(high[i % size_t(components)], values[i]);
      }
      bounds = fmt::format(",\"min\":[{}],\"max\":[{}]", fmt::join(low, ","), fmt::join(high, ","));
    }
    const int view = AddView(values.data(), values.size() * sizeof(float), kArrayBuffer);
    _accessors.push_back(
        fmt::format("{{\"bufferView\":{},\"componentType\":{},\"count\":{},\"type\":\"{}\"{}}}",
                    view, kFloat, count, type, bounds));
    return int(_accessors.size()) - 1;
  }

  int AddIndices(const std::vector<uint32_t>& indices) {
    const int view =
        AddView(indices.data(), indices.size() * sizeof(uint32_t), kElementArrayBuffer);
    _accessors.push_back(
        fmt::format("{{\"bufferView\":{},\"componentType\":{},\"count\":{},\"type\":\"SCALAR\"}}",
                    view, kUnsignedInt, indices.size()));
    return int(_accessors.size()) - 1;
  }

  /// A picture's encoded bytes as a buffer view; returns the view's index.
  int AddBytes(const std::vector<std::byte>& bytes) {
    return AddView(bytes.data(), bytes.size(), 0);
  }

  std::string Accessors() const { return fmt::format("{}", fmt::join(_accessors, ",")); }
  std::string Views() const { return fmt::format("{}", fmt::join(_views, ",")); }
  size_t Size() const { return _bytes.size(); }
  std::string DataUri() const { return "data:application/octet-stream;base64," + Base64(_bytes); }

 private:
  // Appends a block and its view. A target of 0 leaves the key out, as for pictures, which are
  // neither vertex nor index data.
  int AddView(const void* data, size_t size, int target) {
    // Floats and 32-bit indices must start on a multiple of 4, but a picture can have any length.
    // After a 5-byte picture three zeros are added and the next view starts at 8; the padding
    // belongs to neither view's byteLength.
    while (_bytes.size() % 4 != 0)
      _bytes.push_back(0);
    const size_t offset = _bytes.size();
    _bytes.resize(offset + size);
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (size > 0) std::memcpy(_bytes.data() + offset, data, size);
    std::string targetText = target ? fmt::format(",\"target\":{}", target) : std::string();
    _views.push_back(fmt::format("{{\"buffer\":0,\"byteOffset\":{},\"byteLength\":{}{}}}", offset,
                                 size, targetText));
    return int(_views.size()) - 1;
  }

  std::vector<uint8_t> _bytes;
  std::vector<std::string> _views;
  std::vector<std::string> _accessors;
};

// The backslash keeps a quote in the text from ending the JSON string: a"b is written as "a\"b".
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int LowPolyModel::AddMaterial(ModelMaterial material) {
  _materials.push_back(std::move(material));
  // Keeps both vectors the same length, since one index serves for a material and its triangles.
  _parts.emplace_back();
  return int(_materials.size()) - 1;
}

void LowPolyModel::Triangle(int material, Vector3 a, Vector3 b, Vector3 c, velk::Color color) {
  // For a = (0,0,0), b = (0,1,0), c = (1,0,0) the cross product is (0,0,-1), towards the viewer
  // who sees the corners run clockwise. Swapping b and c would turn the normal round.
  const Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
  Triangle(material, {a, normal, color, {}}, {b, normal, color, {}}, {c, normal, color, {}});
}

// Splits along the a-c diagonal. Each half computes its own normal, so four corners that are not
// in one plane show a crease there.
void LowPolyModel::Quad(int material, Vector3 a, Vector3 b, Vector3 c, Vector3 d,
                        velk::Color color) {
  Triangle(material, a, b, c, color);
  Triangle(material, a, c, d, color);
}

void LowPolyModel::Triangle(int material, const ModelVertex& a, const ModelVertex& b,
                            const ModelVertex& c) {
  // A bad index throws before anything is added; a negative one becomes huge in the cast and
  // throws too. Corners are added only in threes, which the triangle count and the index loop rely
  // on.
  auto& vertices = _parts.at(size_t(material)).vertices;
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
}

size_t LowPolyModel::TriangleCount() const {
  size_t count = 0;
  for (const Part& part : _parts)
    count += part.vertices.size() / 3;
  return count;
}

std::string LowPolyModel::ToGltf(const std::string& name) const {
  Buffer buffer;
  std::vector<std::string> primitives;
  std::vector<std::string> materials;
  std::vector<std::string> images;
  std::vector<std::string> textures;
  for (size_t m = 0; m < _materials.size(); ++m) {
    const ModelMaterial& material = _materials[m];
    std::string texture;
    if (!material.picture.rgba.empty()) {
      const int view = buffer.AddBytes(velk::EncodePng(material.picture));
      images.push_back(fmt::format("{{\"bufferView\":{},\"mimeType\":\"image/png\"}}", view));
      // Images and textures grow together, so a texture's index is also its image's. It can differ
      // from the material's: if only materials 0 and 2 have pictures, material 2 uses texture 1.
      textures.push_back(fmt::format("{{\"source\":{}}}", images.size() - 1));
      texture = fmt::format(",\"baseColorTexture\":{{\"index\":{}}}", textures.size() - 1);
    }
    const velk::Color& c = material.color;
    std::string extras = material.shader.empty() ? std::string()
                                                 : fmt::format(",\"extras\":{{\"shader\":{}}}",
                                                               Quoted(material.shader));
    // Optional fragments bring their own leading comma, so an empty one still leaves valid JSON.
    // The texture goes inside the pbrMetallicRoughness object, the other two after it.
    materials.push_back(
        fmt::format("{{\"name\":{},\"pbrMetallicRoughness\":{{\"baseColorFactor\":[{},{},{},{}],"
                    "\"metallicFactor\":0,\"roughnessFactor\":1{}}}{}{}}}",
                    Quoted(material.name), c.r, c.g, c.b, c.a, texture,
                    material.doubleSided ? ",\"doubleSided\":true" : "", extras));

    const auto& vertices = _parts[m].vertices;
    // Skipped only after the material is written: primitives refer to materials by m, so dropping
    // an unused one would shift all later indices.
    if (vertices.empty()) continue;
    std::vector<float> positions, normals, colors, uvs;
    // Indices start again at 0 for each material, because each primitive has its own vertex
    // accessors.
    std::vector<uint32_t> indices;
    for (const ModelVertex& v : vertices) {
      // The format is right-handed: mirroring x takes a point into it.
      positions.insert(positions.end(), {-v.position.x, v.position.y, v.position.z});
      normals.insert(normals.end(), {-v.normal.x, v.normal.y, v.normal.z});
      colors.insert(colors.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
      // The format's texture rows run from the top.
      uvs.insert(uvs.end(), {v.uv.x, 1.0f - v.uv.y});
    }
    // The mirror turns every triangle over; its last two corners swap places so that its front
    // is counter-clockwise, as the format has it.
    for (uint32_t t = 0; t + 2 < uint32_t(vertices.size()); t += 3)
      indices.insert(indices.end(), {t, t + 2, t + 1});
    // Separate statements fix the order of the blocks in the buffer. As arguments of one call they
    // could run in any order, and the same model could give different text.
    const int position = buffer.AddFloats(positions, 3, "VEC3", true);
    const int normal = buffer.AddFloats(normals, 3, "VEC3", false);
    const int color = buffer.AddFloats(colors, 4, "VEC4", false);
    const int uv = buffer.AddFloats(uvs, 2, "VEC2", false);
    const int index = buffer.AddIndices(indices);
    primitives.push_back(fmt::format(
        "{{\"attributes\":{{\"POSITION\":{},\"NORMAL\":{},\"COLOR_0\":{},\"TEXCOORD_0\":{}}},"
        "\"indices\":{},\"material\":{}}}",
        position, normal, color, uv, index, m));
  }
  std::string pictures;
  // Without pictures both keys are left out, as glTF does not allow empty arrays there.
  if (!images.empty()) {
    pictures = fmt::format(",\"images\":[{}],\"textures\":[{}]", fmt::join(images, ","),
                           fmt::join(textures, ","));
  }
  // Runs after the loop because the buffer's size and data must include every block. Doubled
  // braces stand for literal ones in fmt.
  return fmt::format(
      "{{\"asset\":{{\"version\":\"2.0\",\"generator\":\"velk-mapgen\"}},\"scene\":0,"
      "\"scenes\":[{{\"nodes\":[0]}}],\"nodes\":[{{\"name\":{},\"mesh\":0}}],"
      "\"meshes\":[{{\"name\":{},\"primitives\":[{}]}}],\"materials\":[{}]{},"
      "\"accessors\":[{}],\"bufferViews\":[{}],\"buffers\":[{{\"byteLength\":{},\"uri\":\"{}\"}}]}}"
      "\n",
      Quoted(name), Quoted(name), fmt::join(primitives, ","), fmt::join(materials, ","), pictures,
      buffer.Accessors(), buffer.Views(), buffer.Size(), buffer.DataUri());
}
