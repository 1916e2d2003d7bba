/*
 * Holds mesh arrays on the CPU and packs them into one vertex and one index buffer when a draw
 * needs them. Vertices come first: the other per-vertex setters and `SetIndices` check against
 * their count. Edits to the streams or indices raise `_version`, and `PrepareGpu` rebuilds when
 * that differs from `_gpuVersion`. `_epoch` ties the buffer handles to the graphics device period
 * they were made in. `Stream` then describes where each attribute lies in the last upload, or
 * gives a constant for one that is absent.
 */
#include "engine/gfx/mesh.h"

#include <cstring>

#include "engine/base/error.h"

namespace velk {

Topology ToDeviceTopology(MeshTopology topology) {
  switch (topology) {
    case MeshTopology::Lines:
      return Topology::Lines;
    case MeshTopology::LineStrip:
      return Topology::LineStrip;
    case MeshTopology::Points:
      return Topology::Points;
    default:
      return Topology::Triangles;
  }
}

namespace {

/// Adds one square face with outward normal `n`, two triangles wound clockwise seen from outside.
void AddFace(Vector3 n, float half, std::vector<Vector3>& positions, std::vector<Vector3>& normals,
             std::vector<Vector2>& uvs, std::vector<int>& indices) {
  // The helper axis must not be parallel to the normal, or the cross product below would be zero;
  // faces pointing up or down therefore use z instead of y.
  Vector3 t1 = std::abs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  Vector3 t2 = Vector3::Cross(n, t1);
  Vector3 c = n * half;
  int base = static_cast<int>(positions.size());
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // Each face gets four vertices of its own, so normals stay flat across cube edges. For n = (0,
  // 0, -1), t1 is +y and t2 is +x, so u runs right and v runs up, and the corners go bottom left,
  // top left, top right, bottom right.
  for (const auto& corner : corners) {
    positions.push_back(c + t1 * (corner[0] * half) + t2 * (corner[1] * half));
    normals.push_back(n);
    uvs.emplace_back((corner[1] + 1) * 0.5f, (corner[0] + 1) * 0.5f);
  }
  const int order[6] = {0, 2, 3, 0, 1, 2};
  for (int i : order)
    indices.push_back(base + i);
}

Ref<Mesh> MakeMesh(std::span<const Vector3> normalsOfFaces, float size, const char* name) {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<int> indices;
  for (Vector3 n : normalsOfFaces)
    AddFace(n, size * 0.5f, positions, normals, uvs, indices);
  auto mesh = MakeRef<Mesh>();
  mesh->SetName(name);
  // Must precede the normals, UVs and triangles, which are checked against the vertex count.
  // `SetTriangles` also computes the bounds.
  mesh->SetVertices(positions);
  mesh->SetNormals(normals);
  mesh->SetUVs(0, uvs);
  mesh->SetTriangles(indices);
  return mesh;
}

}  // namespace

// May run after `OnDestroy` has already freed the buffers; the handles are zero by then, so
// nothing is destroyed twice.
Mesh::~Mesh() { FreeGpu(); }

void Mesh::OnDestroy() {
  FreeGpu();
  Object::OnDestroy();
}

// Destroys the buffers only if they were made in the current device epoch; handles from another
// epoch are just forgotten. Setting `_gpuVersion` to 0 forces a rebuild, because `_version` starts
// at 1.
void Mesh::FreeGpu() {
  auto* device = GraphicsDevice::Current();
  if (device && _epoch == GraphicsDevice::CurrentEpoch()) {
    if (_vertexBuffer) device->DestroyBuffer(_vertexBuffer);
    if (_indexBuffer) device->DestroyBuffer(_indexBuffer);
  }
  _vertexBuffer = 0;
  _indexBuffer = 0;
  _gpuVersion = 0;
}

void Mesh::Touch() { ++_version; }

// A count of zero is allowed and means the stream is absent: a mesh of 4 vertices takes 0 or 4
// normals, not 3. Setters call this before assigning, so a throw leaves the old stream in place.
void Mesh::CheckCount(size_t count, const char* what) const {
  if (count != 0 && count != _vertices.size()) {
    throw ArgumentError(
        fmt::format("mesh {} has {} {} for {} vertices", _name, count, what, _vertices.size()));
  }
}

const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
  CheckIndex(channel, _uvs.size(), "uv channel");
  return _uvs[channel];
}

// Leaves the other streams, indices and bounds alone, so a mesh can be refilled one array at a
// time. Call `RecalculateBounds` or set the indices afterwards to bring the bounds up to date.
void Mesh::SetVertices(std::span<const Vector3> vertices) {
  _vertices.assign(vertices.begin(), vertices.end());
  Touch();
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
  CheckCount(normals.size(), "normals");
  _normals.assign(normals.begin(), normals.end());
  Touch();
}

void Mesh::SetTangents(std::span<const Vector4> tangents) {
  CheckCount(tangents.size(), "tangents");
  _tangents.assign(tangents.begin(), tangents.end());
  Touch();
}

void Mesh::SetColors(std::span<const Color> colors) {
  CheckCount(colors.size(), "colours");
  _colors.assign(colors.begin(), colors.end());
  Touch();
}

void Mesh::SetUVs(int channel, std::span<const Vector2> uvs) {
  CheckIndex(channel, _uvs.size(), "uv channel");
  CheckCount(uvs.size(), "uvs");
  _uvs[channel].assign(uvs.begin(), uvs.end());
  Touch();
}

void Mesh::SetBoneWeights(std::span<const BoneWeight> weights) {
  CheckCount(weights.size(), "bone weights");
  _boneWeights.assign(weights.begin(), weights.end());
  Touch();
}

// Bind poses are not part of the vertex buffer, so changing them does not raise the version or
// cause an upload.
void Mesh::SetBindPoses(std::span<const Matrix4x4> poses) {
  _bindPoses.assign(poses.begin(), poses.end());
}

void Mesh::SetSubMeshCount(int count) {
  if (count < 1) throw ArgumentError("a mesh has at least one sub-mesh");
  _indices.resize(static_cast<size_t>(count));
  _subMeshes.resize(static_cast<size_t>(count));
  // Sub-meshes lie back to back in the shared index buffer, so each start is the sum of the counts
  // before it: counts 6 and 3 give starts 0 and 6.
  int start = 0;
  for (size_t i = 0; i < _subMeshes.size(); ++i) {
    _subMeshes[i].indexStart = start;
    _subMeshes[i].indexCount = static_cast<int>(_indices[i].size());
    start += _subMeshes[i].indexCount;
  }
  Touch();
}

void Mesh::SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh,
                      bool calculateBounds, int baseVertex) {
  CheckIndex(subMesh, _subMeshes.size(), "sub-mesh");
  // Checks every index before storing, so a throw leaves the mesh unchanged. The sum is made in 64
  // bits so that it cannot overflow. With 4 vertices and a base vertex of 2, index 1 passes and
  // index 2 is refused.
  for (int index : indices) {
    long long vertex = static_cast<long long>(index) + baseVertex;
    if (vertex < 0 || vertex >= static_cast<long long>(_vertices.size())) {
      throw ArgumentError(fmt::format("mesh {}: index {} is outside its {} vertices", _name, vertex,
                                      _vertices.size()));
    }
  }
  _indices[subMesh].assign(indices.begin(), indices.end());
  auto& descriptor = _subMeshes[subMesh];
  descriptor.topology = topology;
  descriptor.baseVertex = baseVertex;
  // Called with the count unchanged, only to recompute the starts of all sub-meshes and raise the
  // version. The vectors keep their size, so `descriptor` stays a valid reference.
  SetSubMeshCount(SubMeshCount());
  if (!indices.empty()) {
    // Starts from the first used vertex rather than from an empty box, which would pull the origin
    // into the bounds.
    Bounds bounds(_vertices[indices[0] + baseVertex], {});
    for (int index : indices)
      bounds.Encapsulate(_vertices[index + baseVertex]);
    descriptor.bounds = bounds;
  }
  if (calculateBounds) RecalculateBounds();
}

std::vector<int> Mesh::GetIndices(int subMesh) const {
  CheckIndex(subMesh, _subMeshes.size(), "sub-mesh");
  return _indices[subMesh];
}

// Adds each base vertex, so the result indexes the whole vertex array: 0, 1, 2 with a base of 4
// come back as 4, 5, 6. Lines and points are skipped.
std::vector<int> Mesh::GetTriangles() const {
  std::vector<int> all;
  for (size_t i = 0; i < _indices.size(); ++i) {
    if (_subMeshes[i].topology != MeshTopology::Triangles) continue;
    for (int index : _indices[i])
      all.push_back(index + _subMeshes[i].baseVertex);
  }
  return all;
}

SubMeshDescriptor Mesh::GetSubMesh(int subMesh) const {
  CheckIndex(subMesh, _subMeshes.size(), "sub-mesh");
  return _subMeshes[subMesh];
}

// Covers all vertices, including those no index uses. The version stays, as bounds are not
// uploaded.
void Mesh::RecalculateBounds() {
  if (_vertices.empty()) {
    _bounds = {};
    return;
  }
  Bounds bounds(_vertices[0], {});
  for (const auto& v : _vertices)
    bounds.Encapsulate(v);
  _bounds = bounds;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> normals(_vertices.size());
  for (size_t s = 0; s < _indices.size(); ++s) {
    if (_subMeshes[s].topology != MeshTopology::Triangles) continue;
    const auto& indices = _indices[s];
    int base = _subMeshes[s].baseVertex;
    // Stops before an incomplete last triangle: with 7 indices, only the two full triangles count.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      int a = indices[i] + base;
      int b = indices[i + 1] + base;
      int c = indices[i + 2] + base;
      // The cross product is left at its full length, twice the triangle's area, so larger
      // triangles weigh more in a shared vertex's normal. Corners (0,0,0), (0,1,0), (1,0,0) give
      // (0,0,-1), the side from which they run clockwise.
      Vector3 n = Vector3::Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  for (auto& n : normals)
    n = n.Normalized();
  _normals = std::move(normals);
  Touch();
}

void Mesh::Clear() {
  _vertices.clear();
  _normals.clear();
  _tangents.clear();
  _colors.clear();
  for (auto& uv : _uvs)
    uv.clear();
  _boneWeights.clear();
  // One empty sub-mesh remains, because a mesh has at least one and index 0 must stay valid for
  // `SetIndices`. The name and bind poses are kept.
  _indices.assign(1, {});
  _subMeshes.assign(1, {});
  _bounds = {};
  Touch();
}

bool Mesh::PrepareGpu() {
  auto* device = GraphicsDevice::Current();
  if (!device || !IsAlive() || _vertices.empty()) return false;
  // Handles from an earlier epoch are dropped before the version check; otherwise an unchanged
  // mesh would go on using buffers of a device period that has ended.
  if (_epoch != GraphicsDevice::CurrentEpoch()) {
    _vertexBuffer = 0;
    _indexBuffer = 0;
    _gpuVersion = 0;
    _epoch = GraphicsDevice::CurrentEpoch();
  }
  if (_gpuVersion == _version && _vertexBuffer) return true;
  FreeGpu();
  _epoch = GraphicsDevice::CurrentEpoch();

  std::vector<uint8_t> bytes;
  // Streams are laid one after another, not interleaved. Four vertices with normals and one UV set
  // put positions at byte 0, normals at 48 and UV0 at 96. An empty stream is marked absent and
  // adds no bytes.
  auto append = [&](VertexStream stream, const void* data, size_t size) {
    auto slot = static_cast<size_t>(stream);
    _hasStream[slot] = size > 0;
    _streamOffsets[slot] = static_cast<uint32_t>(bytes.size());
    if (!size) return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  size_t n = _vertices.size();
  // A stream left at another length than the vertices (a mesh being refilled) is not drawn.
  auto sized = [n](size_t count, size_t bytes) { return count == n ? count * bytes : 0; };
  append(VertexStream::Position, _vertices.data(), n * sizeof(Vector3));
  append(VertexStream::Normal, _normals.data(), sized(_normals.size(), sizeof(Vector3)));
  append(VertexStream::Tangent, _tangents.data(), sized(_tangents.size(), sizeof(Vector4)));
  append(VertexStream::Color, _colors.data(), sized(_colors.size(), sizeof(Color)));
  append(VertexStream::UV0, _uvs[0].data(), sized(_uvs[0].size(), sizeof(Vector2)));
  append(VertexStream::UV1, _uvs[1].data(), sized(_uvs[1].size(), sizeof(Vector2)));
  std::vector<float> weights;
  std::vector<float> boneIndices;
  // The weights and indices of each vertex are split into two streams of four floats. Bone indices
  // become floats too, since `Stream` describes every attribute by a count of floats.
  for (const auto& w : _boneWeights) {
    for (int i = 0; i < 4; ++i) {
      weights.push_back(w.weight[i]);
      boneIndices.push_back(static_cast<float>(w.index[i]));
    }
  }
  size_t boneBytes = sized(_boneWeights.size(), 4 * sizeof(float));
  append(VertexStream::BoneWeights, weights.data(), boneBytes);
  append(VertexStream::BoneIndices, boneIndices.data(), boneBytes);
  _vertexBuffer = device->CreateBuffer(GpuBufferKind::Vertex, bytes.size(), bytes.data());

  std::vector<uint32_t> indices;
  for (size_t s = 0; s < _indices.size(); ++s) {
    for (int index : _indices[s]) {
      // The base vertex is added here, so the uploaded indices are absolute: index 2 with a base
      // of 4 is stored as 6. A draw must not add it again.
      int64_t vertex = int64_t{index} + _subMeshes[s].baseVertex;
      // Indices past shrunk vertices would read outside the buffer: draw them as vertex 0.
      indices.push_back(vertex >= 0 && vertex < static_cast<int64_t>(n) ? uint32_t(vertex) : 0u);
    }
  }
  // Without indices the handle stays 0, yet the mesh still counts as prepared.
  if (!indices.empty()) {
    _indexBuffer = device->CreateBuffer(GpuBufferKind::Index, indices.size() * sizeof(uint32_t),
                                        indices.data());
  }
  _gpuVersion = _version;
  return true;
}

// Reports what the last `PrepareGpu` uploaded, not what the arrays hold now, so call that first.
GpuVertexStream Mesh::Stream(VertexStream stream) const {
  auto slot = static_cast<size_t>(stream);
  GpuVertexStream s;
  s.location = static_cast<int>(stream);
  if (_hasStream[slot] && _vertexBuffer) {
    s.buffer = _vertexBuffer;
    s.offset = _streamOffsets[slot];
    switch (stream) {
      case VertexStream::Position:
      case VertexStream::Normal:
        s.components = 3;
        break;
      case VertexStream::UV0:
      case VertexStream::UV1:
        s.components = 2;
        break;
      default:
        s.components = 4;
        break;
    }
    // Values of one stream sit side by side, so the stride is the size of one element: 12 bytes
    // for a position, 8 for a UV.
    s.stride = static_cast<uint16_t>(s.components * sizeof(float));
    return s;
  }
  // Constants that leave a shader's result sensible without the stream: an upward normal, white
  // vertex colour, and full weight on bone 0, whose index comes from the zero default.
  switch (stream) {
    case VertexStream::Normal:
      s.constant = {0, 1, 0, 0};
      break;
    case VertexStream::Tangent:
      s.constant = {1, 0, 0, 1};
      break;
    case VertexStream::Color:
      s.constant = {1, 1, 1, 1};
      break;
    case VertexStream::BoneWeights:
      s.constant = {1, 0, 0, 0};
      break;
    default:
      s.constant = {0, 0, 0, 0};
      break;
  }
  return s;
}

// Six faces of four vertices make 24 vertices and 36 indices; corners lie at half of `size` on
// each axis.
Ref<Mesh> Mesh::CreateCube(float size) {
  const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  return MakeMesh(faces, size, "Cube");
}

Ref<Mesh> Mesh::CreateQuad(float size) {
  const Vector3 faces[1] = {{0, 0, -1}};
  auto mesh = MakeMesh(faces, size, "Quad");
  // The face sits half a size in front of the origin; bring it back to the origin.
  auto vertices = mesh->GetVertices();
  for (auto& v : vertices)
    v.z = 0;
  // The vertex count is unchanged, so the normals and UVs still fit. `SetVertices` does not touch
  // the mesh bounds, which were computed with the face off the origin, so they are computed again.
  mesh->SetVertices(vertices);
  mesh->RecalculateBounds();
  return mesh;
}

Ref<Mesh> Mesh::CreatePlane(float size) {
  const Vector3 faces[1] = {{0, 1, 0}};
  auto mesh = MakeMesh(faces, size, "Plane");
  // The face sits half a size above the origin; bring it down to the origin.
  auto vertices = mesh->GetVertices();
  for (auto& v : vertices)
    v.y = 0;
  mesh->SetVertices(vertices);
  mesh->RecalculateBounds();
  return mesh;
}

// The static reference keeps the mesh alive, so callers get a pointer they do not own.
Mesh* FullScreenTriangle() {
  static Ref<Mesh> triangle;
  if (!triangle) {
    triangle = MakeRef<Mesh>();
    // The corners reach to 3 so that the long edge passes through (1, 1) and the whole square from
    // -1 to 1 is covered without a diagonal seam. UVs grow to 2 at those corners, which makes them
    // exactly 1 at the edge of the target.
    const Vector3 positions[3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    const Vector2 uvs[3] = {{0, 0}, {0, 2}, {2, 0}};
    const int indices[3] = {0, 1, 2};
    triangle->SetVertices(positions);
    triangle->SetUVs(0, uvs);
    triangle->SetTriangles(indices);
    triangle->SetName("FullScreenTriangle");
  }
  return triangle.Get();
}

}  // namespace velk
