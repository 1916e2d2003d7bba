/*
 * Turns a path into a row of dot matrices and draws them every frame. A route from the navigation
 * or a given point list goes through LayOut, which fills posList with evenly spaced positions and
 * hands them to SetPosData. The scripts can also call SetPosData directly, and posList then keeps
 * the last path. Update draws uploadMatrixs as it stands until the list is replaced or cleared.
 */
#include "home/drawing/home_point_draw_helper.h"

#include <array>
#include <cmath>
#include <string>

#include "core/defines/game_define.h"
#include "engine/base/error.h"
#include "engine/gfx/command_buffer.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/scene/layers.h"
#include "home/buildings/home_nav_mesh_helper.h"

namespace {

constexpr size_t kRoom = 64;
// A segment no longer than this gets a zero direction in LayOut, which avoids dividing by a length
// near zero.
constexpr float kShortest = 0.00001f;

}  // namespace

void HomePointDrawHelper::OnCreate() {
  uploadMatrixs.reserve(kRoom);
  posList.reserve(kRoom);
  _layer = velk::Layers::NameToLayer(GameDefine::HOME_TERRIAN_LAYER);
}

// The negated comparison also refuses NaN. A new size or spacing reaches the dots only at the next
// layout, while the material counts from the next Update.
void HomePointDrawHelper::SetParamData(velk::Material* mat, float pointScale, float perPoint) {
  // A spacing of zero would lay dots for ever.
  if (!(perPoint > 0.0f) || !std::isfinite(perPoint)) {
    throw velk::ArgumentError("HomePointDrawHelper.SetParamData: the dot spacing " +
                              std::to_string(perPoint) + " is not positive");
  }
  homeTerrainMaterial = velk::Ref<velk::Material>(mat);
  scale = pointScale;
  per = perPoint;
}

void HomePointDrawHelper::DrawPointLine(float x, float z, float tx, float tz) {
  std::optional<std::vector<velk::Vector3>> path;
  if (HomeNavMeshHelper* navigation = HomeNavMeshHelper::TryInstance())
    path = navigation->GetPathPos(x, z, tx, tz);
  // Without a navigation helper LayOut gets an empty span. Otherwise the span points into `path`,
  // which must outlive the call.
  LayOut(path ? std::span<const velk::Vector3>(*path) : std::span<const velk::Vector3>());
}

void HomePointDrawHelper::GetDrawPoints(const std::vector<velk::Vector3>& posArr) {
  LayOut(posArr);
}

void HomePointDrawHelper::LayOut(std::span<const velk::Vector3> path) {
  posList.clear();
  // An empty path leaves uploadMatrixs as it was, so the dots drawn before stay until
  // ClearAllPoint.
  if (path.empty()) return;
  // The field may have been written directly; a spacing that is not positive never advances.
  if (!(per > 0.0f) || !std::isfinite(per)) {
    throw velk::ArgumentError("HomePointDrawHelper: the dot spacing " + std::to_string(per) +
                              " is not positive");
  }
  const float d = per;
  posList.push_back(path.front());
  // The distance still to go to the next dot when a segment ends, so that the spacing runs on
  // around a bend. With a spacing of 1.5, a segment of length 4 gets dots at 1.5 and 3 and leaves
  // a carry of 0.5; the next segment's first dot then lies 0.5 from its start.
  float carry = 0.0f;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const velk::Vector3 from = path[i];
    const velk::Vector3 to = path[i + 1];
    velk::Vector3 u(to.x - from.x, 0.0f, to.z - from.z);
    float length = u.Magnitude();
    u = length > kShortest ? u / length : velk::Vector3();
    velk::Vector3 q(from.x, kDotHeight, from.z);
    if (carry > 0.0f && length > carry) {
      q = q + u * carry;
      posList.push_back(q);
      length -= carry;
      carry = 0.0f;
    } else if (carry > 0.0f) {
      // The segment is too short for a dot: the spacing starts again from its start point.
      if (length > 0.0f) carry = d - length;
      continue;
    }
    while (length > 0.0f) {
      length -= d;
      if (length < 0.0f) {
        carry = -length;
        break;
      }
      q = q + u * d;
      posList.push_back(q);
    }
  }
  // The path's end gets a dot whatever the spacing. Like the first dot it keeps its own height,
  // while those between lie at kDotHeight.
  posList.push_back(path.back());
  SetPosData(posList, velk::Vector3(), scale);
}

void HomePointDrawHelper::SetPosData(const std::vector<velk::Vector3>& tilePosList,
                                     velk::Vector3 rotateVec, float dotScale) {
  const velk::Quaternion rotation = velk::Quaternion::Euler(rotateVec);
  const velk::Vector3 size(dotScale, dotScale, dotScale);
  uploadMatrixs.clear();
  for (const velk::Vector3& p : tilePosList)
    uploadMatrixs.push_back(velk::Matrix4x4::TRS(p, rotation, size));
}

void HomePointDrawHelper::ClearAllPoint() { uploadMatrixs.clear(); }

velk::Mesh* HomePointDrawHelper::TileMesh() {
  if (_tileMesh) return _tileMesh.Get();
  _tileMesh = velk::MakeRef<velk::Mesh>();
  const std::array<velk::Vector3, 4> vertices = {
      {{-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}}};
  const std::array<velk::Vector2, 4> uv = {
      {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}}};
  const std::array<int, 6> triangles = {0, 1, 2, 2, 3, 0};
  _tileMesh->SetVertices(vertices);
  _tileMesh->SetUVs(0, uv);
  _tileMesh->SetTriangles(triangles);
  _tileMesh->UploadMeshData();
  return _tileMesh.Get();
}

void HomePointDrawHelper::Update() {
  if (!homeTerrainMaterial || uploadMatrixs.empty()) return;
  velk::Graphics::DrawMeshInstanced(TileMesh(), 0, homeTerrainMaterial.Get(), uploadMatrixs,
                                    nullptr, false, true, _layer);
}
