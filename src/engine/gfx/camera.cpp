/*
 * Turns a camera's settings into matrices, pixel rectangles and point conversions, and keeps the
 * list of enabled cameras. Conversions chain through viewport space: a screen point goes through
 * the pixel rectangle, then back through the projection and the view, while a world point takes
 * the reverse path. No result is cached here, so a call works from the current transform, target
 * size and matrices set by hand. `OnEnable` and `OnDisable` maintain one process-wide list of weak
 * references, from which `AllCameras` and `Main` pick.
 */
#include "engine/gfx/camera.h"

#include <algorithm>

#include "engine/base/error.h"
#include "engine/gfx/pipeline/render_pipeline.h"

namespace velk {
namespace {

// Entries stay in the order in which the cameras were enabled, and that order decides which tagged
// camera `Main` finds first.
std::vector<Weak<Camera>>& Registry() {
  static std::vector<Weak<Camera>> cameras;
  return cameras;
}

/// A clip-space point back to camera space.
Vector3 Unproject(const Matrix4x4& inverseProjection, float x, float y, float z) {
  Vector4 p = inverseProjection * Vector4(x, y, z, 1.0f);
  // The inverse projection gives a homogeneous point; dividing by w turns it into a position.
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

}  // namespace

Camera::Camera() = default;

// A perspective projection breaks down at 0 and at 180 degrees, so the angle is kept between them.
void Camera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, 0.00001f, 179.0f); }

int Camera::TargetWidth() const {
  if (_target) return _target->Width();
  auto* device = GraphicsDevice::Current();
  return device ? device->Width() : 1;
}

int Camera::TargetHeight() const {
  if (_target) return _target->Height();
  auto* device = GraphicsDevice::Current();
  return device ? device->Height() : 1;
}

Rect Camera::GetPixelRect() const {
  float w = static_cast<float>(TargetWidth());
  float h = static_cast<float>(TargetHeight());
  // The edges are clamped, not the size, so a viewport hanging over the border is cut: x -0.25
  // with width 1 gives edges 0 and 0.75, three quarters of the target.
  float x0 = std::clamp(_rect.x, 0.0f, 1.0f);
  float y0 = std::clamp(_rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(_rect.x + _rect.width, 0.0f, 1.0f);
  float y1 = std::clamp(_rect.y + _rect.height, 0.0f, 1.0f);
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

int Camera::PixelWidth() const { return static_cast<int>(GetPixelRect().width); }
int Camera::PixelHeight() const { return static_cast<int>(GetPixelRect().height); }

float Camera::GetAspect() const {
  if (_aspect > 0.0f) return _aspect;
  Rect pixels = GetPixelRect();
  // An empty viewport gives 1 instead of a division by zero.
  return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

void Camera::SetAspect(float aspect) {
  // The negated test refuses NaN as well; 0 is reserved as the unset state that `ResetAspect`
  // restores.
  if (!(aspect > 0.0f)) throw ArgumentError("aspect must be above 0");
  _aspect = aspect;
}

void Camera::AddToStack(Camera* overlay) {
  if (!overlay || overlay == this) return;
  // Removing first keeps an overlay in the stack once; adding it again moves it to the end.
  RemoveFromStack(overlay);
  _stack.emplace_back(overlay);
}

void Camera::RemoveFromStack(Camera* overlay) {
  // Entries whose camera no longer exists are dropped in the same pass.
  _stack.erase(
      std::remove_if(_stack.begin(), _stack.end(),
                     [overlay](const Weak<Camera>& c) { return !c || c.Get() == overlay; }),
      _stack.end());
}

Matrix4x4 Camera::GetProjectionMatrix() const { return GetProjectionMatrix(GetAspect()); }

Matrix4x4 Camera::GetProjectionMatrix(float aspect) const {
  // A projection set by hand wins over everything, then an aspect set by hand, and only then the
  // argument.
  if (_customProjection) return _projection;
  if (_aspect > 0.0f) aspect = _aspect;
  if (_orthographic) {
    // The size is half the visible height: size 5 at aspect 2 shows 20 units across and 10 up.
    float h = _orthographicSize;
    float w = h * aspect;
    return Matrix4x4::Ortho(-w, w, -h, h, _near, _far);
  }
  return Matrix4x4::Perspective(_fieldOfView, aspect, _near, _far);
}

void Camera::SetProjectionMatrix(const Matrix4x4& projection) {
  _projection = projection;
  _customProjection = true;
}

Matrix4x4 Camera::GetCameraToWorldMatrix() const {
  if (_customView) return _view.Inverse();
  Transform* transform = GetTransform();
  // The scale is fixed at one, so scaling the object does not distort the view.
  Matrix4x4 pose =
      transform ? Matrix4x4::TRS(transform->GetPosition(), transform->GetRotation(), Vector3::One())
                : Matrix4x4::Identity();
  // Flips z, because the camera looks along its transform's +z while camera space looks down -z.
  return pose * Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::GetWorldToCameraMatrix() const {
  return _customView ? _view : GetCameraToWorldMatrix().Inverse();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4& view) {
  _view = view;
  _customView = true;
}

Matrix4x4 Camera::GpuProjectionMatrix(const Matrix4x4& projection, bool) { return projection; }

Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
  const Vector4 view = GetWorldToCameraMatrix() * Vector4(position, 1.0f);
  const Vector2 viewport = CameraToViewportPoint(GetProjectionMatrix(), view);
  // Negating z makes the distance positive in front of the camera and negative behind it.
  return {viewport.x, viewport.y, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position) const {
  Matrix4x4 inverse = GetProjectionMatrix().Inverse();
  float x = position.x * 2.0f - 1.0f;
  float y = position.y * 2.0f - 1.0f;
  Vector3 nearPoint = Unproject(inverse, x, y, -1.0f);
  Vector3 farPoint = Unproject(inverse, x, y, 1.0f);
  float span = farPoint.z - nearPoint.z;
  // Finds where the line between the two points reaches the wanted distance: with z at -1 and
  // -101, a distance of 11 gives t = 0.1.
  float t = span != 0.0f ? (-position.z - nearPoint.z) / span : 0.0f;
  Vector3 camera = nearPoint + (farPoint - nearPoint) * t;
  return GetCameraToWorldMatrix().MultiplyPoint(camera);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position) const {
  Rect pixels = GetPixelRect();
  return {pixels.width > 0 ? (position.x - pixels.x) / pixels.width : 0.0f,
          pixels.height > 0 ? (position.y - pixels.y) / pixels.height : 0.0f, position.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 position) const {
  Rect pixels = GetPixelRect();
  return {pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height, position.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
  return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(Vector3 position) const {
  // The ray starts on the near plane, not at the camera's position, and the z passed in is
  // ignored.
  Vector3 from = ViewportToWorldPoint({position.x, position.y, _near});
  Vector3 to = ViewportToWorldPoint({position.x, position.y, _far});
  return Ray(from, (to - from).Normalized());
}

Ray Camera::ScreenPointToRay(Vector3 position) const {
  return ViewportPointToRay(ScreenToViewportPoint(position));
}

void Camera::AddCommandBuffer(CameraEvent event, CommandBuffer* buffer) {
  if (IsNull(buffer)) return;
  _buffers.emplace_back(event, Ref<CommandBuffer>(buffer));
}

void Camera::RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer) {
  // A buffer added twice for the same event loses both entries; entries for other events stay.
  std::erase_if(_buffers, [&](const auto& entry) {
    return entry.first == event && entry.second.Raw() == buffer;
  });
}

void Camera::RemoveCommandBuffers(CameraEvent event) {
  std::erase_if(_buffers, [&](const auto& entry) { return entry.first == event; });
}

std::vector<CommandBuffer*> Camera::GetCommandBuffers(CameraEvent event) const {
  std::vector<CommandBuffer*> out;
  for (const auto& [when, buffer] : _buffers) {
    if (when == event && buffer) out.push_back(buffer.Get());
  }
  return out;
}

void Camera::Render() { RenderPipeline::RenderCamera(*this); }

void Camera::OnEnable() { Registry().emplace_back(this); }

void Camera::OnDisable() {
  std::erase_if(Registry(), [this](const Weak<Camera>& c) { return !c || c.Get() == this; });
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out;
  CollectAllCameras(out);
  return out;
}

void Camera::CollectAllCameras(std::vector<Camera*>& out) {
  out.clear();
  for (const auto& weak : Registry()) {
    Camera* camera = weak.Get();
    if (camera && camera->IsActiveAndEnabled()) out.push_back(camera);
  }
}

Camera* Camera::Main() {
  for (Camera* camera : AllCameras()) {
    SceneObject* object = camera->GetSceneObject();
    if (object && object->CompareTag("MainCamera")) return camera;
  }
  return nullptr;
}

}  // namespace velk
