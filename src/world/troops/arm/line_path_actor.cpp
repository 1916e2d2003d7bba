/*
 * Draws one march line as a flat ribbon with a begin marker, an end marker and an arrow. DrawLine
 * rounds the corners and stores the values; it draws at once if the line object exists, and
 * otherwise sets `need2DrawLine` for CreateGo, which runs when the asset has loaded.
 * DrawLineImmediate builds the mesh, places the markers and then applies the styles through the
 * three property blocks made in Start. Tick moves the progress and fade of the player's own line
 * and times the arrow. Disable puts the animated values back, so that the object can carry another
 * line.
 */
#include "world/troops/arm/line_path_actor.h"

#include <algorithm>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/defines/game_define.h"
#include "core/utility/bezier.h"
#include "core/utility/game_utility.h"
#include "engine/anim/template_instance.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr float kSamePointSqrDistance = 9.9999994e-11f;
constexpr float kMinLength = 0.00001f;
// Both tables below need one row per line type, and TypeRow clamps to this count.
constexpr int kTypeCount = 11;
constexpr const char* kLineChild = "line";
// The leading space is part of the name that Find is given; without it the lookup asks for another
// child.
constexpr const char* kBeginChild = " lineBeginRoot";
constexpr const char* kEndChild = "lineendRoot";
constexpr const char* kArrowChild = "effect_ui_daoda";

/// The ribbon's vertex parameters per line type; the third value is a share of the scroll speed.
struct LineColour {
  float r, g, scroll, a;
};
constexpr LineColour kMarchLineColor[kTypeCount] = {
    {0, 0, 0, 1},    {0, 0, 1, 2},    {1, 1, 1, 3.5f}, {0, 1, 1, 3.5f},
    {2, 1, 1, 3.5f}, {3, 1, 1, 3.5f}, {2, 1, 1, 3.5f}, {0, 2, 0.5f, 1},
    {2, 2, 0.5f, 1}, {2, 2, 0.5f, 1}, {3, 2, 0.5f, 1},
};
const velk::Color kMarkerColor[kTypeCount] = {
    {1, 1, 1, 1},
    {1, 1, 1, 1},
    {0.71f, 0.71f, 0.71f, 1},
    {1, 1, 1, 1},
    {0.3372f, 0.7411f, 1, 1},
    {1, 0.2431f, 0.3686f, 1},
    {0.2f, 0.4f, 1, 1},
    {1, 1, 1, 1},
    {0.3372f, 0.7411f, 1, 1},
    {0.2f, 0.4f, 1, 1},
    {1, 0.2431f, 0.3686f, 1},
};
const velk::Color kOwnEndMarkerColor{0.5058f, 0.9764f, 0.0117f, 1.0f};

// Keeps a value outside the tables from reading past them: -1 uses row 0, and 15 uses row 10.
int TypeRow(MarchLineType type) { return std::clamp(int(type), 0, kTypeCount - 1); }

// A null transform is skipped, so a line object that lacks a marker or the arrow still works.
void Show(velk::Transform* transform, bool visible) {
  if (transform) transform->GetSceneObject()->SetActive(visible);
}

velk::Renderer* FirstRenderer(velk::Transform* root) {
  return root ? root->GetSceneObject()->GetComponentInChildren<velk::Renderer>(true) : nullptr;
}

}  // namespace

LinePathActor::LinePathActor() = default;
LinePathActor::~LinePathActor() = default;

velk::Mesh* LinePathActor::LineMesh() const { return _mesh.Get(); }
velk::Transform* LinePathActor::BeginMarker() const { return beginPosTrans.Get(); }
velk::Transform* LinePathActor::EndMarker() const { return endPosTrans.Get(); }
velk::Transform* LinePathActor::Arrow() const { return arrowTrans.Get(); }
bool LinePathActor::IsLoaded() const { return bool(_lineObject); }

void LinePathActor::SetParentTrans(velk::Transform* parent) { _parent = parent; }

void LinePathActor::Start() {
  Actor::Start();
  // Kept as an inverse so that Tick multiplies instead of dividing.
  lineFadeInverseTime = 1.0f / lineFadeTime;
  // The blocks must exist before the load is requested, because CreateGo may draw and SetPathStyle
  // uses them without a null check.
  beginPosBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
  endPosBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
  _lineRenerMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  bDrawLineFinish = false;
  assetRef = ResManager::Instance()->AsyncLoad(
      GameDefine::linePathResStr, ResManager::LoadCallback(this, &LinePathActor::CreateGo));
}

void LinePathActor::CreateGo(velk::Object* loaded) {
  // The line may be authored as a prefab or as a model.
  if (!velk::IsTemplateAsset(loaded)) {
    velk::LogError("LinePathActor.CreateGo failed go == null");
    return;
  }
  velk::SceneObject* line = velk::InstantiateTemplate(loaded, _parent.Get());
  if (!line) {
    velk::LogError("LinePathActor.CreateGo failed go == null");
    return;
  }
  _lineObject = line;
  velk::Transform* root = line->GetTransform();
  root->SetLocalPosition(velk::Vector3::Zero());
  lineMeshRoot = root->Find(kLineChild);
  if (velk::Transform* ribbon = lineMeshRoot.Get()) {
    _lineMeshFilter = ribbon->GetSceneObject()->GetComponent<velk::MeshFilter>();
    _lineRender = ribbon->GetSceneObject()->GetComponent<velk::Renderer>();
  } else {
    // Only logged: markers and arrow still work, and the ribbon's mesh is built but has no filter
    // to go to.
    velk::LogError("LinePathActor: {} has no child \"{}\"", GameDefine::linePathResStr, kLineChild);
  }
  beginPosTrans = root->Find(kBeginChild);
  endPosTrans = root->Find(kEndChild);
  arrowTrans = root->Find(kArrowChild);
  beginRender = FirstRenderer(beginPosTrans.Get());
  endRender = FirstRenderer(endPosTrans.Get());
  Show(arrowTrans.Get(), false);
  ScaleLineTrans();
  // Catches up on a DrawLine that came while the asset was loading. The visibility test must
  // follow, since drawing shows the ribbon and markers even if the actor was disabled in the
  // meantime.
  if (need2DrawLine) DrawLineImmediate();
  if (!GetIsEnable()) SetCacheLineVisble(false);
}

// Compares with the points as they were passed in, not with the rounded path, and their order
// counts.
bool LinePathActor::SameAsLastDraw(const std::vector<velk::Vector2>& pos) const {
  if (pos.size() != lastDrawPos.size()) return false;
  for (size_t i = 0; i < pos.size(); ++i)
    if ((pos[i] - lastDrawPos[i]).SqrMagnitude() > kSamePointSqrDistance) return false;
  return true;
}

bool LinePathActor::DrawLine(MarchLineType type, int64_t owner,
                             const std::vector<velk::Vector2>& pos, float height,
                             LineArrowType arrow, float scale, float armSpeed, float escapleTime) {
  // A preview line is often asked for again with the same points. Only the points are compared, so
  // a new height, scale or arrow alone does not redraw it.
  if (bDrawLineFinish && type == MarchLineType::PreLookLine && SameAsLastDraw(pos)) return true;
  bNeedUpdateProcess = type == MarchLineType::SelfMarchLine;
  escapeProcessTime = std::max(0.0f, escapleTime);
  moveSpeed = armSpeed;
  lineScale = scale;
  std::vector<velk::Vector2> rounded =
      Bezier::EvaluateQuadPath(pos, offsetCornerDistance, lineSteps);
  // Rounding must leave at least two points, as the end marker and the ribbon need a last segment.
  if (rounded.size() < 2) return false;
  uid = owner;
  point = std::move(rounded);
  lineType = type;
  arrowType = arrow;
  yOffect = height;
  // This moves the parent itself, so anything else below it changes height too.
  if (velk::Transform* parent = _parent.Get()) {
    velk::Vector3 at = parent->GetPosition();
    at.y = height;
    parent->SetPosition(at);
  }
  lastDrawPos = pos;
  if (IsLoaded()) {
    ScaleLineTrans();
    DrawLineImmediate();
  } else {
    need2DrawLine = true;
  }
  return true;
}

// The ribbon is left out because CreatePathMesh already works `lineScale` into its width; scaling
// its transform as well would apply it twice.
void LinePathActor::ScaleLineTrans() {
  const velk::Vector3 scale = velk::Vector3::One() * lineScale;
  for (velk::Transform* marker : {beginPosTrans.Get(), arrowTrans.Get(), endPosTrans.Get()})
    if (marker) marker->SetLocalScale(scale);
}

void LinePathActor::DrawLineImmediate() {
  need2DrawLine = false;
  if (!IsLoaded()) return;
  Show(lineMeshRoot.Get(), true);
  CreatePathMesh(point, lineType);
  if (lastDrawPos.size() >= 2) {
    // The begin marker takes its direction from the points as given, the end marker from the
    // rounded path. Both put the outer point first and so face away from the line.
    formatPointTrans(beginPosTrans.Get(), lastDrawPos[0], lastDrawPos[1]);
    formatPointTrans(endPosTrans.Get(), point.back(), point[point.size() - 2]);
  }
  // Must follow formatPointTrans, which shows both markers; the style then hides those that the
  // type does not have. The arrow comes last, as it copies the end marker's position.
  SetPathStyle(lineType);
  SetArrowStyle(arrowType);
  bDrawLineFinish = true;
}

// Each point gives two vertices, one on either side, and each segment two triangles: 3 points make
// 6 vertices and 12 indices.
void LinePathActor::CreatePathMesh(const std::vector<velk::Vector2>& points, MarchLineType type) {
  const size_t n = points.size();
  _vertices.resize(2 * n);
  _colors.resize(2 * n);
  _uvs.resize(2 * n);
  _indices.clear();
  float length = 0.0f;
  for (size_t i = 1; i < n; ++i)
    length += (points[i] - points[i - 1]).Magnitude();
  // The time comes from the rounded path: 20 units at speed 4 take 5 s.
  if (type == MarchLineType::SelfMarchLine && moveSpeed > 0.0f)
    pathMoveTotalTime = length / moveSpeed;
  // A line of no length or no width repeats its texture nowhere.
  textureRepeat = lineScale > 0.0f ? length / tiling / lineScale : 0.0f;
  const LineColour& colour = kMarchLineColor[TypeRow(type)];
  // These are parameters and not a visible colour: blue carries the scroll speed and alpha the
  // texture repeat, each scaled by the type's row.
  const velk::Color vertexColor(colour.r, colour.g, colour.scroll * speed,
                                textureRepeat * colour.a);
  const float halfWidth = roadWidth * lineScale * 0.5f;
  float walked = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    // Adds the segments on both sides of the point, so a corner gets a direction between them and
    // the ribbon does not break there. Segments (1, 0) and (0, 1) give about (0.71, 0.71); an end
    // point has only one segment to use.
    velk::Vector2 tangent = velk::Vector2::Zero();
    if (i + 1 < n) tangent = tangent + (points[i + 1] - points[i]);
    if (i > 0) {
      tangent = tangent + (points[i] - points[i - 1]);
      walked += (points[i] - points[i - 1]).Magnitude();
    }
    tangent = tangent.Normalized();
    const velk::Vector2 p = points[i];
    // Steps sideways at a right angle to the tangent. For a line along +x with half width 0.5, the
    // first vertex lies at z + 0.5 and the second at z - 0.5.
    _vertices[2 * i] =
        velk::Vector3(p.x - tangent.y * halfWidth, 0.0f, p.y + tangent.x * halfWidth) + posOffset;
    _vertices[2 * i + 1] =
        velk::Vector3(p.x + tangent.y * halfWidth, 0.0f, p.y - tangent.x * halfWidth) + posOffset;
    _colors[2 * i] = vertexColor;
    _colors[2 * i + 1] = vertexColor;
    // `u` runs from 0 to 1 by distance walked, so uneven point spacing does not stretch it; a line
    // of almost no length gets 0 instead of a division by zero.
    const float u = length > kMinLength ? walked / length : 0.0f;
    _uvs[2 * i] = {u, 0.0f};
    _uvs[2 * i + 1] = {u, 1.0f};
    if (i + 1 < n) {
      const int v = int(2 * i);
      // The two triangles share the edge between `v + 1` and `v + 2`; the first segment gives 0,
      // 2, 1 and 1, 2, 3.
      _indices.insert(_indices.end(), {v, v + 2, v + 1, v + 1, v + 2, v + 3});
    }
  }
  velk::MeshFilter* filter = _lineMeshFilter.Get();
  // One mesh is kept for the actor's life and refilled. It is cleared first, so that triangles of
  // a longer earlier line do not refer to vertices that are gone.
  if (!_mesh) _mesh = velk::MakeRef<velk::Mesh>();
  _mesh->Clear();
  _mesh->SetVertices(_vertices);
  _mesh->SetTriangles(_indices);
  _mesh->SetColors(_colors);
  _mesh->SetUVs(0, _uvs);
  if (filter && filter->GetSharedMesh() != _mesh.Get()) filter->SetSharedMesh(_mesh.Get());
}

// Turns the marker along the direction from `prelastPos` to `lastPos` and sets it at `lastPos`,
// raised by the line's height.
void LinePathActor::formatPointTrans(velk::Transform* marker, velk::Vector2 lastPos,
                                     velk::Vector2 prelastPos) {
  if (!marker) return;
  const velk::Vector3 a{lastPos.x, 0.0f, lastPos.y};
  const velk::Vector3 b{prelastPos.x, 0.0f, prelastPos.y};
  const velk::Vector3 dir = (a - b).Normalized();
  const float yaw = GameUtility::CalcVectorAngle(dir, velk::Vector3::Right());
  marker->SetPosition({a.x, pointTransYOffset + yOffect, a.z});
  marker->SetRotation(velk::Quaternion::Euler(0.0f, yaw, 0.0f));
  Show(marker, true);
}

void LinePathActor::SetPathStyle(MarchLineType type) {
  const int row = TypeRow(type);
  beginPosBlock->SetColor("_Color", kMarkerColor[row]);
  endPosBlock->SetColor(
      "_Color", type == MarchLineType::SelfMarchLine ? kOwnEndMarkerColor : kMarkerColor[row]);
  if (velk::Renderer* renderer = beginRender.Get()) renderer->SetPropertyBlock(beginPosBlock.Get());
  if (velk::Renderer* renderer = endRender.Get()) renderer->SetPropertyBlock(endPosBlock.Get());
  // A preview line has no end marker, and types from `WhiteDirectMarchLine` on have no begin
  // marker.
  Show(endPosTrans.Get(), type != MarchLineType::PreLookLine);
  Show(beginPosTrans.Get(), int(type) < int(MarchLineType::WhiteDirectMarchLine));
  _lineRenerMPB->SetInt("_pathLineCompare", type == MarchLineType::PreLookLine ? 0 : 4);
  if (velk::Renderer* renderer = _lineRender.Get()) renderer->SetPropertyBlock(_lineRenerMPB.Get());
}

void LinePathActor::SetArrowStyle(LineArrowType arrow) {
  velk::Transform* arrowRoot = arrowTrans.Get();
  if (arrow == LineArrowType::GreenArrow) {
    // Showing it again restarts its effect.
    Show(arrowRoot, false);
    Show(arrowRoot, true);
    // Starts the arrow's timer in Tick.
    escapeShowTime = 0.0f;
  } else {
    Show(arrowRoot, false);
  }
  if (arrowRoot && endPosTrans) arrowRoot->SetPosition(endPosTrans->GetPosition());
}

void LinePathActor::SetRibbonValues(float progress, float alpha) {
  _progress = progress;
  _alpha = alpha;
  _lineRenerMPB->SetFloat("_Progress", progress);
  _lineRenerMPB->SetFloat("_Alpha", alpha);
  if (velk::Renderer* renderer = _lineRender.Get()) renderer->SetPropertyBlock(_lineRenerMPB.Get());
}

// The blocks live on between calls, so the colours from SetPathStyle stay beside the alpha.
void LinePathActor::SetMarkerAlpha(float alpha) {
  beginPosBlock->SetFloat("_Alpha", alpha);
  endPosBlock->SetFloat("_Alpha", alpha);
  if (velk::Renderer* renderer = beginRender.Get()) renderer->SetPropertyBlock(beginPosBlock.Get());
  if (velk::Renderer* renderer = endRender.Get()) renderer->SetPropertyBlock(endPosBlock.Get());
}

void LinePathActor::Tick(float deltaTime) {
  if (bNeedUpdateProcess && pathMoveTotalTime > 0.0f) {
    // Starts from the elapsed time given to DrawLine, so a line drawn in mid-march shows the right
    // progress at once. With a fade of 1 s on a 10 s march, alpha is 0.25 at 0.25 s and again at
    // 9.75 s.
    escapeProcessTime += deltaTime;
    float alpha = 1.0f;
    if (escapeProcessTime <= lineFadeTime) {
      alpha = escapeProcessTime * lineFadeInverseTime;
    } else if (escapeProcessTime >= pathMoveTotalTime - lineFadeTime) {
      alpha = (pathMoveTotalTime - escapeProcessTime) * lineFadeInverseTime;
    }
    SetRibbonValues(escapeProcessTime / pathMoveTotalTime, alpha);
    SetMarkerAlpha(alpha);
  }
  // In both arrow timers -1 means not running. The first holds the arrow for `showArrowTime`, then
  // starts the second, which counts down from 1 and hides the arrow at 0; at an
  // `arrowFadeOutSpeed` of 2 that takes 0.5 s.
  if (escapeShowTime != -1.0f) {
    escapeShowTime += deltaTime;
    if (escapeShowTime >= showArrowTime) {
      escapeShowTime = -1.0f;
      escapeFadeValue = 1.0f;
    }
  } else if (escapeFadeValue != -1.0f) {
    escapeFadeValue -= arrowFadeOutSpeed * deltaTime;
    if (escapeFadeValue <= 0.0f) {
      escapeFadeValue = -1.0f;
      SetArrowStyle(LineArrowType::None);
    }
  }
}

// The arrow is left out because it has its own timing.
void LinePathActor::SetCacheLineVisble(bool visible) {
  Show(lineMeshRoot.Get(), visible);
  Show(beginPosTrans.Get(), visible);
  Show(endPosTrans.Get(), visible);
}

void LinePathActor::Enable() {
  Actor::Enable();
  SetCacheLineVisble(true);
}

void LinePathActor::Disable() {
  Actor::Disable();
  // Must run before `bNeedUpdateProcess` is cleared. Without it, a following line that Tick does
  // not animate would keep the last progress and a partly faded alpha.
  if (bNeedUpdateProcess && IsLoaded()) {
    SetRibbonValues(0.0f, 1.0f);
    SetMarkerAlpha(1.0f);
  }
  bNeedUpdateProcess = false;
  SetCacheLineVisble(false);
  Show(arrowTrans.Get(), false);
}

void LinePathActor::Destroy() {
  _mesh.Reset();
  // The instance goes before the asset reference is released, since it was made from that asset.
  if (velk::SceneObject* line = _lineObject.Get()) line->Destroy();
  _lineObject.Reset();
  if (assetRef) assetRef->Release();
  assetRef.Reset();
  Actor::Destroy();
}
