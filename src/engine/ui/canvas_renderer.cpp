// The drawing half of `Canvas`: gathering, batching, clipping and drawing its graphics.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/texture.h"
#include "engine/math/mathf.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dev_overlay.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

// Reach of the overlay projection on both sides of zero, so a graphic's z may lie between -10000
// and 10000.
constexpr float kOverlayDepth = 10000.0f;

/// What the canvas saw of one graphic when it last batched.
struct GraphicRecord {
  Weak<Graphic> graphic;
  // Serves as the identity in comparisons. It may dangle, so Build asks the weak handle first and
  // dereferences this pointer only when that still answers.
  Graphic* raw = nullptr;
  Matrix4x4 matrix;
  uint32_t version = 0;
  float alpha = 1.0f;

  // Matrix and alpha are baked into the batch vertices, so a change in either needs a rebuild. A
  // change inside the graphic itself is noticed only through its version number.
  bool Same(const GraphicRecord& other) const {
    return raw == other.raw && version == other.version && alpha == other.alpha &&
           matrix == other.matrix;
  }
};

/// One graphic on its way into a batch.
struct BatchItem {
  // Index into the records, which keep their order while the items are sorted.
  size_t record = 0;
  Material* material = nullptr;
  Texture* texture = nullptr;
  int key = 0;
  // Drawing layer worked out from overlaps; it stays 0 when the canvas has a single material and
  // texture pair.
  int depth = 0;
  // Bounds in x and y after the record's matrix, taken before clipping, so a clipped graphic may
  // count as overlapping more than it shows.
  Rect bounds;
};

// A vertex with its matrix, tint and group alpha already applied, so cutting an edge needs nothing
// but interpolation.
struct ClipVertex {
  Vector3 position;
  Color color;
  Vector4 uv0;
  Vector4 uv1;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  return {Vector3::Lerp(a.position, b.position, t), Color::Lerp(a.color, b.color, t),
          Vector4::Lerp(a.uv0, b.uv0, t), Vector4::Lerp(a.uv1, b.uv1, t)};
}

/// The camera whose pass draws canvases now; world-space canvases draw into its picture.
Camera* gDrawingCamera = nullptr;

// Weak handles in registration order, so the list owns no canvas and readers must check each
// entry. RegisterCanvas adds to it and OnDisable removes from it.
std::vector<Weak<Canvas>>& Canvases() {
  static std::vector<Weak<Canvas>> canvases;
  return canvases;
}

}  // namespace

// Holds one canvas's batches together with the scratch lists that build them. Gather fills `seen`;
// when that differs from `records`, UpdateBatches swaps the two and calls Build, which orders the
// items, appends them through AddGraphic and closes each batch with Flush. The lists are cleared
// rather than recreated, so they keep their capacity between builds.
struct CanvasBatches {
  struct Batch {
    Ref<Mesh> mesh;
    Ref<Material> material;
    Ref<Texture> texture;
    PropertySheet block;
  };

  std::vector<GraphicRecord> records;
  std::vector<GraphicRecord> seen;
  // May hold more entries than `batchCount`: the surplus stays from a larger build so its meshes
  // can be reused, and must not be drawn.
  std::vector<Batch> batches;
  int batchCount = 0;
  int rebuilds = 0;
  int graphics = 0;

  std::vector<BatchItem> items;
  // Runs parallel to `keyTextures`: the same index in both gives the pair that an item's key
  // stands for.
  std::vector<Material*> keyMaterials;
  std::vector<Texture*> keyTextures;
  std::vector<Vector3> positions;
  std::vector<Color> colors;
  std::vector<Vector2> uv0;
  std::vector<Vector2> uv1;
  std::vector<Vector4> tangents;
  std::vector<int> indices;
  std::vector<ClipVertex> polygon;
  std::vector<ClipVertex> clipped;

  void Gather(Transform& at, float alpha);
  void Build();
  void AddGraphic(const GraphicRecord& record);
  void AddVertex(const ClipVertex& v);
  void AddClippedTriangle(const ClipVertex (&corners)[3], const Rect& clip);
  void Flush(size_t batch, Material* material, Texture* texture);
};

// Visits parents before children and siblings by index, which gives the back-to-front order that
// Build has to preserve. An inactive object cuts off its whole subtree. Nested canvases are walked
// like any other object, so their graphics land in the root's list.
void CanvasBatches::Gather(Transform& at, float alpha) {
  SceneObject* object = at.GetSceneObject();
  if (!object || !object->IsActiveInHierarchy()) return;
  if (CanvasGroup::EnabledCount() > 0) {
    if (auto* group = object->GetComponent<CanvasGroup>(); group && group->IsActiveAndEnabled()) {
      // A group of 0.5 below one of 0.4 yields 0.2; if it ignores its parents it starts afresh at
      // 0.5.
      alpha = group->GetIgnoreParentGroups() ? group->GetAlpha() : alpha * group->GetAlpha();
    }
  }
  if (auto* graphic = object->GetComponent<Graphic>(); graphic && graphic->IsActive()) {
    GraphicRecord record;
    record.graphic = Weak<Graphic>(graphic);
    record.raw = graphic;
    record.matrix = at.GetLocalToWorldMatrix();
    record.version = graphic->BatchVersion();
    record.alpha = alpha;
    seen.push_back(record);
  }
  const int children = at.ChildCount();
  for (int i = 0; i < children; ++i)
    Gather(*at.GetChild(i), alpha);
}

void CanvasBatches::AddVertex(const ClipVertex& v) {
  positions.push_back(v.position);
  colors.push_back(v.color);
  uv0.push_back({v.uv0.x, v.uv0.y});
  uv1.push_back({v.uv1.x, v.uv1.y});
  // The second halves of both texture coordinate sets travel in the tangent stream.
  tangents.push_back({v.uv0.z, v.uv0.w, v.uv1.z, v.uv1.w});
}

// Cuts the triangle against one rectangle edge after another, each pass reading `polygon` and
// writing `clipped`. The rectangle must be in the same space as the transformed positions. The
// result stays convex, and a triangle wholly outside ends up empty and adds nothing.
void CanvasBatches::AddClippedTriangle(const ClipVertex (&corners)[3], const Rect& clip) {
  polygon.assign(std::begin(corners), std::end(corners));
  // Each edge of the clip rectangle cuts the polygon in turn.
  for (int edge = 0; edge < 4 && !polygon.empty(); ++edge) {
    // Edges 0 to 3 are the left, right, bottom and top limits: edge 1 gives axis 0 with values
    // kept below XMax, edge 2 gives axis 1 with values kept above YMin.
    const int axis = edge / 2;
    const bool keepAbove = edge % 2 == 0;
    const float limit = axis == 0 ? (keepAbove ? clip.XMin() : clip.XMax())
                                  : (keepAbove ? clip.YMin() : clip.YMax());
    auto inside = [&](const ClipVertex& v) {
      const float value = axis == 0 ? v.position.x : v.position.y;
      return keepAbove ? value >= limit : value <= limit;
    };
    clipped.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
      const ClipVertex& a = polygon[i];
      const ClipVertex& b = polygon[(i + 1) % polygon.size()];
      const bool aIn = inside(a);
      const bool bIn = inside(b);
      if (aIn) clipped.push_back(a);
      // The ends lie on different sides here, so `bv - av` cannot be zero. With a at 2, b at 10
      // and the limit at 4, the cut lies at (4 - 2) / (10 - 2) = 0.25 of the way, and colour and
      // texture coordinates are blended by the same fraction.
      if (aIn != bIn) {
        const float av = axis == 0 ? a.position.x : a.position.y;
        const float bv = axis == 0 ? b.position.x : b.position.y;
        clipped.push_back(Lerp(a, b, (limit - av) / (bv - av)));
      }
    }
    polygon.swap(clipped);
  }
  if (polygon.size() < 3) return;
  const int base = static_cast<int>(positions.size());
  for (const ClipVertex& v : polygon)
    AddVertex(v);
  // A fan from the first corner covers a convex polygon: five corners give the triangles 0-1-2,
  // 0-2-3 and 0-3-4.
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    indices.push_back(base);
    indices.push_back(base + static_cast<int>(i));
    indices.push_back(base + static_cast<int>(i) + 1);
  }
}

// Appends one graphic to the shared vertex and index lists. Vertices are written with the matrix
// applied, which lets graphics with different transforms share a mesh, and the group alpha scales
// only the tint's alpha.
void CanvasBatches::AddGraphic(const GraphicRecord& record) {
  Graphic& graphic = *record.raw;
  const VertexHelper& mesh = graphic.Mesh();
  const Color tint = graphic.GetTint();
  const Color factor{tint.r, tint.g, tint.b, tint.a * record.alpha};
  auto* maskable = dynamic_cast<MaskableGraphic*>(&graphic);
  const bool clip = maskable && maskable->GetMaskable() && maskable->IsClipped();
  const Rect clipRect = clip ? maskable->GetClipRect() : Rect{};
  auto vertex = [&](uint32_t index) {
    const UIVertex& v = mesh.Vertices()[index];
    const Color c(v.color);
    return ClipVertex{record.matrix.MultiplyPoint3x4(v.position),
                      {c.r * factor.r, c.g * factor.g, c.b * factor.b, c.a * factor.a},
                      v.uv0,
                      v.uv1};
  };
  const auto& source = mesh.Indices();
  const uint32_t count = static_cast<uint32_t>(mesh.Vertices().size());
  // Unclipped graphics keep their shared vertices, with indices offset by what the batch already
  // holds. The clipped path below works triangle by triangle, so corners are no longer shared
  // there.
  if (!clip) {
    const int base = static_cast<int>(positions.size());
    for (uint32_t i = 0; i < count; ++i)
      AddVertex(vertex(i));
    for (uint32_t index : source) {
      if (index < count) indices.push_back(base + static_cast<int>(index));
    }
    // A modifier that left a partial triangle must not shift the ones after it.
    indices.resize(indices.size() - indices.size() % 3);
    return;
  }
  for (size_t i = 0; i + 2 < source.size(); i += 3) {
    // One index out of range drops the whole triangle, since its corners could not be read.
    if (source[i] >= count || source[i + 1] >= count || source[i + 2] >= count) continue;
    const ClipVertex corners[3] = {vertex(source[i]), vertex(source[i + 1]), vertex(source[i + 2])};
    AddClippedTriangle(corners, clipRect);
  }
}

// Moves the accumulated lists into the batch's mesh, creating the mesh only the first time this
// slot is used. The streams must have equal lengths, which AddVertex ensures by appending to all
// five at once.
void CanvasBatches::Flush(size_t batch, Material* material, Texture* texture) {
  if (batches.size() <= batch) batches.resize(batch + 1);
  Batch& b = batches[batch];
  if (!b.mesh) {
    b.mesh = MakeRef<Mesh>();
    b.mesh->SetName("canvas batch");
  }
  Mesh& mesh = *b.mesh;
  mesh.Clear();
  mesh.SetVertices(positions);
  mesh.SetColors(colors);
  mesh.SetUVs(0, uv0);
  mesh.SetUVs(1, uv1);
  mesh.SetTangents(tangents);
  mesh.SetIndices(indices, MeshTopology::Triangles, 0, false);
  b.material = Ref<Material>(material);
  b.texture = Ref<Texture>(texture);
  b.block.SetTexture(PropertyToID("_MainTex"), texture);
  // Emptied because the next batch counts its base index from the size of `positions`, which has
  // to start at zero again.
  positions.clear();
  colors.clear();
  uv0.clear();
  uv1.clear();
  tangents.clear();
  indices.clear();
}

// Turns the records into batches in three passes: collect the drawable items with their keys and
// bounds, order them by depth and key, then append neighbours that agree in both and flush at each
// change.
void CanvasBatches::Build() {
  ++rebuilds;
  items.clear();
  keyMaterials.clear();
  keyTextures.clear();
  bool mixed = false;
  for (size_t r = 0; r < records.size(); ++r) {
    Graphic* graphic = records[r].raw;
    if (!records[r].graphic.Get()) continue;
    auto* maskable = dynamic_cast<MaskableGraphic*>(graphic);
    if (maskable && maskable->IsCulled()) continue;
    const VertexHelper& mesh = graphic->Mesh();
    if (mesh.IndexCount() == 0) continue;
    BatchItem item;
    item.record = r;
    item.material = graphic->GetMaterialForRendering();
    item.texture = graphic->GetMainTexture();
    if (!item.material) continue;
    // Keys number the distinct material and texture pairs in order of appearance.
    item.key = -1;
    for (size_t k = 0; k < keyMaterials.size(); ++k) {
      if (keyMaterials[k] == item.material && keyTextures[k] == item.texture) {
        item.key = static_cast<int>(k);
        break;
      }
    }
    if (item.key < 0) {
      item.key = static_cast<int>(keyMaterials.size());
      keyMaterials.push_back(item.material);
      keyTextures.push_back(item.texture);
    }
    // The first pair gets key 0, so any other key proves that there are at least two. With a
    // single pair the pairwise overlap test is skipped, as hierarchy order already gives one
    // batch.
    mixed = mixed || item.key != 0;
    // Starts inverted so that the first vertex sets both corners.
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    for (const UIVertex& v : mesh.Vertices()) {
      const Vector3 p = records[r].matrix.MultiplyPoint3x4(v.position);
      lo = Vector2::Min(lo, {p.x, p.y});
      hi = Vector2::Max(hi, {p.x, p.y});
    }
    item.bounds = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    items.push_back(item);
  }
  if (mixed) {
    // A graphic must draw after every graphic of another batch that it overlaps; graphics that
    // overlap nothing of another kind may join an earlier batch of their own kind.
    for (size_t i = 0; i < items.size(); ++i) {
      // Take image A, text B over A, and image C apart from both: the depths are 0, 1 and 0, so A
      // and C share a batch and B follows. An image over B would get depth 2. Earlier items
      // already have their final depth, and the work grows with the square of the item count.
      int depth = 0;
      for (size_t j = 0; j < i; ++j) {
        if (!items[i].bounds.Overlaps(items[j].bounds)) continue;
        depth = std::max(depth, items[j].depth + (items[j].key != items[i].key ? 1 : 0));
      }
      items[i].depth = depth;
    }
    // Items of equal depth but different keys never overlap, so ordering them by key cannot change
    // the picture. Those equal in both may overlap, and the stable sort keeps them in hierarchy
    // order.
    std::stable_sort(items.begin(), items.end(), [](const BatchItem& a, const BatchItem& b) {
      return a.depth != b.depth ? a.depth < b.depth : a.key < b.key;
    });
  }
  size_t batch = 0;
  graphics = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    AddGraphic(records[items[i].record]);
    ++graphics;
    const bool last = i + 1 == items.size();
    if (last || items[i + 1].key != items[i].key || items[i + 1].depth != items[i].depth) {
      // A run that was clipped away entirely takes no slot, which keeps the used batches
      // contiguous from index 0.
      if (!indices.empty()) Flush(batch++, items[i].material, items[i].texture);
    }
  }
  batchCount = static_cast<int>(batch);
}

// Constructor and destructor are defined in this file because the unique_ptr needs the complete
// CanvasBatches type to destroy it.
Canvas::Canvas() : _batches(std::make_unique<CanvasBatches>()) {}

Canvas::~Canvas() = default;

void Canvas::OnDisable() {
  // Sweeps out handles of destroyed canvases along with this one.
  std::erase_if(Canvases(), [this](const Weak<Canvas>& c) { return !c || c.Get() == this; });
  UIBehaviour::OnDisable();
}

Camera* Canvas::GetWorldCamera() const { return _worldCamera.Get(); }

void Canvas::SetWorldCamera(Camera* camera) { _worldCamera = Weak<Camera>(camera); }

// The walk starts at the parent, so the canvas does not find itself. A disabled canvas above does
// not count, which makes a nested canvas a root for as long as the one above is off.
bool Canvas::IsRootCanvas() const {
  const Transform* transform = GetTransform();
  for (const Transform* at = transform ? transform->GetParent() : nullptr; at;
       at = at->GetParent()) {
    const SceneObject* object = at->GetSceneObject();
    const Canvas* above = object ? object->GetComponent<Canvas>() : nullptr;
    if (above && above->IsActiveAndEnabled()) return false;
  }
  return true;
}

// Gathers afresh on each call and compares the result with the last batched list entry by entry.
// An inactive canvas gathers nothing, so its next update drops the old batches.
bool Canvas::UpdateBatches() {
  CanvasBatches& b = *_batches;
  b.seen.clear();
  if (Transform* transform = GetTransform(); transform && IsActive()) b.Gather(*transform, 1.0f);
  bool same = b.seen.size() == b.records.size();
  for (size_t i = 0; same && i < b.seen.size(); ++i)
    same = b.seen[i].Same(b.records[i]);
  // Two empty lists compare equal, so the rebuild count forces the first build even for a canvas
  // without graphics.
  if (same && b.rebuilds > 0) return false;
  b.records.swap(b.seen);
  // The next frame gathers into the other list: it must not have to grow then.
  b.seen.reserve(b.records.capacity());
  b.Build();
  return true;
}

int Canvas::BatchCount() const { return _batches->batchCount; }
int Canvas::BatchRebuildCount() const { return _batches->rebuilds; }
int Canvas::BatchedGraphicCount() const { return _batches->graphics; }

// Casts a ray from the camera through the screen point onto the plane through the transform's
// position, with its local z axis as normal. `world` is left untouched when the result is false.
bool Canvas::ScreenToWorldPlane(Vector2 screenPoint, const Transform& plane, Vector3& world) const {
  if (_renderMode != RenderMode::WorldSpace) return false;
  Camera* camera = GetWorldCamera();
  if (!camera) camera = Camera::Main();
  if (!camera) return false;
  const Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f});
  const Vector3 normal = plane.TransformDirection({0.0f, 0.0f, 1.0f});
  float enter = 0.0f;
  if (!Plane(normal, plane.GetPosition()).Raycast(ray, enter)) return false;
  world = ray.GetPoint(enter);
  return true;
}

// Scales pixels so that the screen's height fills the camera's view at the plane distance. With a
// 90 degree field of view, distance 100 and a 1600 by 800 screen, the half height is 100 and a
// pixel measures 0.25 units, so pixel (0, 0) lands at (-200, -100, 100) in camera space.
Matrix4x4 Canvas::CanvasToWorld() const {
  Camera* camera = GetWorldCamera();
  if (_renderMode != RenderMode::ScreenSpaceCamera || !camera) return Matrix4x4::Identity();
  const float distance = _planeDistance;
  const float halfHeight = camera->GetOrthographic()
                               ? camera->GetOrthographicSize()
                               : distance * std::tan(camera->GetFieldOfView() * 0.5f * kDeg2Rad);
  // The picture is centred horizontally only while the camera's aspect equals the ratio of
  // `_screenSize`, because one unit size serves both axes.
  const float halfWidth = halfHeight * camera->GetAspect();
  // The lower bound of 1 avoids a division by zero for a screen without height.
  const float unit = 2.0f * halfHeight / std::max(_screenSize.y, 1.0f);
  // Pixels from the bottom left onto the plane, whose centre lies on the camera's axis.
  const Matrix4x4 plane = Matrix4x4::Translate({-halfWidth, -halfHeight, distance}) *
                          Matrix4x4::Scale({unit, unit, unit});
  return camera->GetTransform()->GetLocalToWorldMatrix() * plane;
}

void Canvas::Render() {
  CanvasBatches& b = *_batches;
  if (b.batchCount == 0 || !GraphicsDevice::Current()) return;
  DrawContext& draw = DrawContext::Get();
  // Stays null for an overlay and for a camera canvas without a camera. CanvasToWorld returns the
  // identity in both cases, which matches the pixel projection chosen below.
  Camera* camera = _renderMode == RenderMode::ScreenSpaceCamera ? GetWorldCamera() : nullptr;
  if (_renderMode == RenderMode::WorldSpace) {
    // Only a camera's pass draws a world-space canvas.
    camera = gDrawingCamera;
    if (!camera) return;
  }
  const Matrix4x4 matrix = CanvasToWorld();
  if (camera) {
    draw.SetViewProjection(camera->GetWorldToCameraMatrix(), camera->GetProjectionMatrix());
  } else {
    // Maps pixel (0, 0) to the bottom left corner and `_screenSize` to the top right.
    draw.SetViewProjection(
        Matrix4x4::Identity(),
        Matrix4x4::Ortho(0.0f, _screenSize.x, 0.0f, _screenSize.y, -kOverlayDepth, kOverlayDepth));
  }
  // Batches are drawn in index order, which carries the overlap order found by Build. The loop
  // stops at `batchCount`, before any slots left from a larger build.
  for (int i = 0; i < b.batchCount; ++i) {
    CanvasBatches::Batch& batch = b.batches[static_cast<size_t>(i)];
    Material* material = batch.material.Get();
    if (!material || !batch.mesh) continue;
    // A texture that was destroyed since the batch was built draws as white.
    if (!batch.texture.Get()) batch.block.SetTexture(PropertyToID("_MainTex"), Texture::White());
    draw.DrawMesh(batch.mesh.Get(), 0, material, 0, matrix, &batch.block);
  }
}

void Canvas::ForceUpdateCanvases() {
  // Layout and graphic rebuilds come first, so the gathering below reads this update's matrices
  // and versions instead of the previous ones.
  CanvasUpdateRegistry::PerformUpdate();
  for (const Weak<Canvas>& weak : Canvases()) {
    Canvas* canvas = weak.Get();
    // Nested canvases are passed over because their root gathers their graphics; batching them
    // here as well would be wasted work.
    if (canvas && canvas->IsActive() && canvas->IsRootCanvas()) canvas->UpdateBatches();
  }
}

void Canvas::RenderOverlays() {
  // Static only to keep its capacity between frames; the raw pointers in it are meant for this
  // call alone.
  static std::vector<Canvas*> order;
  order.clear();
  for (const Weak<Canvas>& weak : Canvases()) {
    Canvas* canvas = weak.Get();
    if (!canvas || !canvas->IsActive() || !canvas->IsRootCanvas()) continue;
    if (canvas->_renderMode == RenderMode::ScreenSpaceCamera && canvas->GetWorldCamera()) continue;
    if (canvas->_renderMode == RenderMode::WorldSpace) continue;
    order.push_back(canvas);
  }
  // Lower orders come first and are drawn over by higher ones. Equal orders keep their
  // registration order.
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) {
    return a->GetSortingOrder() < b->GetSortingOrder();
  });
  if (order.empty()) return;
  DrawContext::Get().SetRenderTarget(nullptr);
  for (Canvas* canvas : order)
    canvas->Render();
}

// Runs once per finished camera and collects two kinds of root canvas: world-space ones whose
// layer the camera sees, and screen-space ones bound to this very camera. Both are sorted together
// by sorting order.
void Canvas::RenderForCamera(Camera& camera) {
  static std::vector<Canvas*> order;
  order.clear();
  for (const Weak<Canvas>& weak : Canvases()) {
    Canvas* canvas = weak.Get();
    if (!canvas || !canvas->IsActive() || !canvas->IsRootCanvas()) continue;
    if (canvas->_renderMode == RenderMode::WorldSpace) {
      // Every camera that sees the canvas's layer draws it, in the scene.
      const SceneObject* object = canvas->GetSceneObject();
      // The mask has one bit per layer: an object on layer 5 is drawn when bit value 32 is set.
      if (object && (camera.GetCullingMask() & (1u << object->GetLayer())) != 0) {
        order.push_back(canvas);
      }
      continue;
    }
    if (canvas->GetWorldCamera() != &camera) continue;
    if (canvas->_renderMode != RenderMode::ScreenSpaceCamera) continue;
    order.push_back(canvas);
  }
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) {
    return a->GetSortingOrder() < b->GetSortingOrder();
  });
  if (order.empty()) return;
  DrawContext::Get().SetRenderTarget(camera.GetTargetTexture());
  // World-space canvases take their view and projection from this pointer and draw nothing while
  // it is null, so it is set just for the loop and cleared afterwards.
  gDrawingCamera = &camera;
  for (Canvas* canvas : order)
    canvas->Render();
  gDrawingCamera = nullptr;
}

void Canvas::InstallFrameHook() {
  static bool installed = false;
  // A second subscription would update and draw each canvas twice per frame.
  if (installed) return;
  installed = true;
  RenderPipeline::BeginFrameRendering() += +[] {
    // Canvases follow the size of what they draw into before layout runs.
    auto* device = GraphicsDevice::Current();
    for (const Weak<Canvas>& weak : Canvases()) {
      Canvas* canvas = weak.Get();
      if (!canvas || !canvas->IsActive() || !canvas->IsRootCanvas()) continue;
      Camera* camera = canvas->GetWorldCamera();
      // A world-space canvas has its own size, so the size of the screen or camera picture must
      // not overwrite it.
      if (canvas->_renderMode == RenderMode::WorldSpace) continue;
      if (canvas->_renderMode == RenderMode::ScreenSpaceCamera && camera) {
        canvas->SetScreenSize(
            {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight())});
      } else if (device) {
        canvas->SetScreenSize(
            {static_cast<float>(device->Width()), static_cast<float>(device->Height())});
      }
    }
    // The overlay's tools lay out their objects for this frame before the layout pass.
    DevOverlay::Instance().RunGuiPass();
    // Comes last in the handler, so the new screen sizes and the objects laid out by the overlay's
    // tools enter this frame's layout and batches.
    ForceUpdateCanvases();
  };
  RenderPipeline::EndCameraRendering() += +[](ScriptableRenderContext*, Camera* camera) {
    if (camera) RenderForCamera(*camera);
  };
  RenderPipeline::EndFrameRendering() += +[] { RenderOverlays(); };
}

// Drops dead handles, then adds the canvas unless it is already listed. Registering twice is
// therefore harmless; a duplicate entry would be drawn twice.
void RegisterCanvas(Canvas& canvas) {
  auto& canvases = Canvases();
  std::erase_if(canvases, [](const Weak<Canvas>& c) { return !c; });
  if (std::none_of(canvases.begin(), canvases.end(),
                   [&](const Weak<Canvas>& c) { return c.Get() == &canvas; })) {
    canvases.emplace_back(&canvas);
  }
}

}  // namespace velk
