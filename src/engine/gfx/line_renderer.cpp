/*
 * Turns point lists into camera-facing strips of triangles for lines, whose points are set by the
 * caller, and trails, whose points are sampled from the transform as it moves. PrepareForCamera
 * rebuilds the renderer's single mesh for one eye position, so it has to run before GetDrawMesh,
 * and the mesh fits the camera prepared last. Both renderers share BuildRibbon and one default
 * material.
 */
#include "engine/gfx/line_renderer.h"

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/gfx/camera.h"

namespace velk {
namespace {

Material* DefaultRibbonMaterial() {
  static Ref<Material> material;
  if (!material) material = MakeRef<Material>(Shader::Find("Velk/Sprite"));
  return material.Get();
}

Vector3 EyeOf(const Camera& camera) {
  Transform* transform = camera.GetTransform();
  return transform ? transform->GetPosition() : Vector3::Zero();
}

}  // namespace

// Expects one value in `along` per point, from 0 at the start style to 1 at the end style. Fewer
// than two points leave the mesh empty, and GetDrawMesh then returns null.
void BuildRibbon(Mesh& mesh, std::span<const Vector3> points, std::span<const float> along,
                 const RibbonStyle& style, Vector3 eye) {
  mesh.Clear();
  if (points.size() < 2) return;
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<int> indices;
  size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    Vector3 tangent = i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1];
    // Inner points take the direction between both neighbours, so adjoining segments share one
    // edge at a bend. The end points have a single neighbour to go by.
    if (i > 0 && i + 1 < n) tangent = points[i + 1] - points[i - 1];
    // The side is perpendicular to both the line and the view direction, which turns the strip's
    // flat face to the eye.
    Vector3 side = Vector3::Cross(tangent, eye - points[i]).Normalized();
    float t = along[i];
    float width = style.startWidth + (style.endWidth - style.startWidth) * t;
    Color color = Color::LerpUnclamped(style.startColor, style.endColor, t);
    vertices.push_back(points[i] - side * (width * 0.5f));
    vertices.push_back(points[i] + side * (width * 0.5f));
    colors.push_back(color);
    colors.push_back(color);
    uvs.emplace_back(t, 0.0f);
    uvs.emplace_back(t, 1.0f);
    if (i + 1 < n) {
      int base = static_cast<int>(i * 2);
      // Point i owns vertices 2i and 2i + 1, one on either side. For i = 1 the triangles are 2, 3,
      // 5 and 2, 5, 4, joining it to point 2.
      const int quad[6] = {base, base + 1, base + 3, base, base + 3, base + 2};
      indices.insert(indices.end(), quad, quad + 6);
    }
  }
  mesh.SetVertices(vertices);
  mesh.SetColors(colors);
  mesh.SetUVs(0, uvs);
  mesh.SetTriangles(indices);
}

LineRenderer::LineRenderer() : _mesh(MakeRef<Mesh>()) {
  SetSharedMaterial(DefaultRibbonMaterial());
  SetShadowCastingMode(ShadowCastingMode::Off);
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) throw ArgumentError("a line cannot have fewer than 0 points");
  _positions.resize(static_cast<size_t>(count));
}

Vector3 LineRenderer::GetPosition(int index) const {
  CheckIndex(index, _positions.size(), "position");
  return _positions[index];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  CheckIndex(index, _positions.size(), "position");
  _positions[index] = position;
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
  _positions.assign(positions.begin(), positions.end());
}

Matrix4x4 LineRenderer::DrawMatrix() const {
  return useWorldSpace ? Matrix4x4::Identity() : Renderer::DrawMatrix();
}

void LineRenderer::PrepareForCamera(const Camera& camera) {
  std::vector<Vector3> points = _positions;
  // The closing point goes into the local copy, so the stored positions and their count stay
  // unchanged.
  if (loop && points.size() > 2) points.push_back(points.front());
  std::vector<float> along(points.size(), 0.0f);
  float total = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) {
    total += Vector3::Distance(points[i], points[i - 1]);
    along[i] = total;
  }
  for (float& a : along)
    a = total > 0.0f ? a / total : 0.0f;
  // The eye is brought into the space of the points, which is local unless useWorldSpace makes the
  // matrix identity.
  Vector3 eye = DrawMatrix().Inverse().MultiplyPoint(EyeOf(camera));
  BuildRibbon(*_mesh, points, along, style, eye);
}

Mesh* LineRenderer::GetDrawMesh() { return _mesh->VertexCount() > 0 ? _mesh.Get() : nullptr; }

TrailRenderer::TrailRenderer() : _mesh(MakeRef<Mesh>()) {
  SetSharedMaterial(DefaultRibbonMaterial());
  SetShadowCastingMode(ShadowCastingMode::Off);
}

std::vector<Vector3> TrailRenderer::GetPositions() const {
  std::vector<Vector3> out;
  for (const auto& p : _points)
    out.push_back(p.position);
  return out;
}

void TrailRenderer::Sample() {
  float now = Time::GameTime();
  // Old points expire before the emitting check, so a trail that has stopped emitting still fades
  // away.
  std::erase_if(_points, [&](const Point& p) { return now - p.born > time; });
  Transform* transform = GetTransform();
  if (!emitting || !transform) return;
  Vector3 at = transform->GetPosition();
  if (_points.empty() ||
      Vector3::Distance(_points.back().position, at) >= std::max(minVertexDistance, 0.0f)) {
    _points.push_back({at, now});
  }
}

void TrailRenderer::PrepareForCamera(const Camera& camera) {
  float now = Time::GameTime();
  std::vector<Vector3> points;
  std::vector<float> along;
  // The newest point is the trail's start.
  for (auto it = _points.rbegin(); it != _points.rend(); ++it) {
    points.push_back(it->position);
    // Style follows age, not length: a point 2 seconds old with a time of 5 gets 0.4. A time of 0
    // gives 1 and avoids the division.
    along.push_back(time > 0.0f ? std::clamp((now - it->born) / time, 0.0f, 1.0f) : 1.0f);
  }
  BuildRibbon(*_mesh, points, along, style, EyeOf(camera));
}

Mesh* TrailRenderer::GetDrawMesh() { return _mesh->VertexCount() > 0 ? _mesh.Get() : nullptr; }

}  // namespace velk
