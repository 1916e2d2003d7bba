// Geometry built from arrays. The arrays stay readable on the CPU (vertices, normals, colours as
// unclamped floats, indices per sub-mesh); the GPU copy is rebuilt on the first draw after a
// change.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/device.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace velk {

/// Up to four bones per vertex.
struct VELK_REFLECT BoneWeight {
  VELK_FIELD std::array<int, 4> index{};
  VELK_FIELD std::array<float, 4> weight{};
};

enum class MeshTopology : uint8_t { Triangles, Lines, LineStrip, Points };
Topology ToDeviceTopology(MeshTopology topology);

struct SubMeshDescriptor {
  /// First index in the mesh's whole index list, and how many.
  int indexStart = 0;
  int indexCount = 0;
  int baseVertex = 0;
  MeshTopology topology = MeshTopology::Triangles;
  Bounds bounds;
};

/// The fixed attribute locations that shaders declare for mesh streams.
enum class VertexStream : uint8_t {
  Position = 0,
  Normal = 1,
  Tangent = 2,
  Color = 3,
  UV0 = 4,
  UV1 = 5,
  BoneWeights = 6,
  BoneIndices = 7,
};
inline constexpr int kVertexStreamCount = 8;
/// Instanced programs take their object-to-world matrix at locations 8 to 11.
inline constexpr int kInstanceMatrixLocation = 8;

class VELK_REFLECT Mesh : public Object {
 public:
  Mesh() = default;
  ~Mesh() override;

  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  int VertexCount() const { return static_cast<int>(_vertices.size()); }
  const std::vector<Vector3>& GetVertices() const { return _vertices; }
  const std::vector<Vector3>& GetNormals() const { return _normals; }
  const std::vector<Vector4>& GetTangents() const { return _tangents; }
  const std::vector<Color>& GetColors() const { return _colors; }
  const std::vector<Vector2>& GetUVs(int channel = 0) const;
  const std::vector<BoneWeight>& GetBoneWeights() const { return _boneWeights; }
  const std::vector<Matrix4x4>& GetBindPoses() const { return _bindPoses; }

  /// Replaces the vertices; the other streams must then match their count (or be empty).
  void SetVertices(std::span<const Vector3> vertices);
  void SetNormals(std::span<const Vector3> normals);
  void SetTangents(std::span<const Vector4> tangents);
  void SetColors(std::span<const Color> colors);
  void SetUVs(int channel, std::span<const Vector2> uvs);
  void SetBoneWeights(std::span<const BoneWeight> weights);
  void SetBindPoses(std::span<const Matrix4x4> poses);

  int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
  void SetSubMeshCount(int count);
  /// Indices of a sub-mesh, relative to its base vertex. Throws `ArgumentError` for an index
  /// outside the vertices and `IndexError` for a sub-mesh that does not exist.
  void SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh = 0,
                  bool calculateBounds = true, int baseVertex = 0);
  void SetTriangles(std::span<const int> triangles, int subMesh = 0, bool calculateBounds = true) {
    SetIndices(triangles, MeshTopology::Triangles, subMesh, calculateBounds);
  }
  std::vector<int> GetIndices(int subMesh = 0) const;
  /// Every sub-mesh's triangles, one after another.
  std::vector<int> GetTriangles() const;
  VELK_NATIVE SubMeshDescriptor GetSubMesh(int subMesh) const;
  uint32_t GetIndexStart(int subMesh) const { return GetSubMesh(subMesh).indexStart; }
  uint32_t GetIndexCount(int subMesh) const { return GetSubMesh(subMesh).indexCount; }
  uint32_t GetBaseVertex(int subMesh) const { return GetSubMesh(subMesh).baseVertex; }

  const Bounds& GetBounds() const { return _bounds; }
  void SetBounds(const Bounds& bounds) { _bounds = bounds; }
  void RecalculateBounds();
  /// Smooth normals from the triangles (clockwise fronts).
  void RecalculateNormals();
  void Clear();
  /// Geometry stays readable; this only sends it to the GPU now.
  void UploadMeshData() { PrepareGpu(); }

  /// Sends changed arrays to the GPU; false without a device or vertices.
  VELK_NATIVE bool PrepareGpu();
  /// The stream of a vertex attribute, or a constant default when the mesh lacks it.
  VELK_NATIVE GpuVertexStream Stream(VertexStream stream) const;
  VELK_NATIVE GpuHandle IndexBuffer() const { return _indexBuffer; }
  /// A change counter, for caches that derive data from the mesh.
  VELK_NATIVE uint64_t Version() const { return _version; }

  /// A unit cube centred on the origin, with normals and UVs.
  static Ref<Mesh> CreateCube(float size = 1.0f);
  /// A quad in the XY plane facing -z, from (-size/2) to (size/2).
  static Ref<Mesh> CreateQuad(float size = 1.0f);
  /// A flat square in the XZ plane facing up.
  static Ref<Mesh> CreatePlane(float size = 1.0f);

 protected:
  void OnDestroy() override;

 private:
  void Touch();
  void FreeGpu();
  void CheckCount(size_t count, const char* what) const;

  std::string _name;
  std::vector<Vector3> _vertices;
  std::vector<Vector3> _normals;
  std::vector<Vector4> _tangents;
  std::vector<Color> _colors;
  std::array<std::vector<Vector2>, 2> _uvs;
  std::vector<BoneWeight> _boneWeights;
  std::vector<Matrix4x4> _bindPoses;
  std::vector<std::vector<int>> _indices{1};
  std::vector<SubMeshDescriptor> _subMeshes{1};
  Bounds _bounds;
  uint64_t _version = 1;
  uint64_t _gpuVersion = 0;
  uint32_t _epoch = 0;
  GpuHandle _vertexBuffer = 0;
  GpuHandle _indexBuffer = 0;
  std::array<uint32_t, kVertexStreamCount> _streamOffsets{};
  std::array<bool, kVertexStreamCount> _hasStream{};
};

/// One triangle that covers clip space, with texture coordinates 0..1 over the target: what
/// full-screen passes draw. Made on first use and kept.
Mesh* FullScreenTriangle();

}  // namespace velk
