/*
 * Renders the mirrored scene into a texture with a second camera at the start of each frame. Init,
 * run on creation and on each enable, prepares camera, material and texture, and disables the
 * component when the reflected camera or a suitable material is lacking. While enabled,
 * BeginCameraRendering places the second camera through RenderRefection, then draws it between
 * switching global render state on and back. A message that the additive scene's cameras are
 * visible starts a short task that enables the component again.
 */
#include "render/mirror/n_art_mirror_reflection.h"

#include <cmath>
#include <string>

#include "core/events/event_manager.h"
#include "core/events/scene_messages.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "render/pipeline/u_render_utility.h"

namespace {

const int kReflectionMap = velk::PropertyToID("_ReflectionMap");
const int kMirrorNoShadow = velk::PropertyToID("_MIRROR_NO_SHADOW");
constexpr int kCameraDepth = -100;
constexpr int kReflectionDepth = -90;
constexpr int kEnableDelayFrames = 3;
constexpr float kMinNormal = 0.00001f;

/// The reflection about the plane y = 0.
velk::Matrix4x4 Reflection() {
  velk::Matrix4x4 r = velk::Matrix4x4::Identity();
  // Only y changes sign: (3, 2, 5) becomes (3, -2, 5).
  r.m11 = -1.0f;
  return r;
}

/// `projection` with its near plane replaced by `plane` (in camera space, which looks down -z).
velk::Matrix4x4 Oblique(velk::Matrix4x4 projection, velk::Vector4 plane) {
  auto sign = [](float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; };
  // The far corner of the view volume on the side the plane's normal points to, brought from clip
  // space back to camera space.
  velk::Vector4 corner = projection.Inverse() * velk::Vector4(sign(plane.x), sign(plane.y), 1, 1);
  // The scale makes the dot product of `c` and the corner 2. The new depth row is `c` minus the w
  // row, so a point on the plane gets 0 - w, the near limit, and the corner, whose w is 1, gets 2
  // - 1 = 1, the far limit.
  float scale = 2.0f / velk::Vector4::Dot(plane, corner);
  velk::Vector4 c = plane * scale;
  projection.m20 = c.x - projection.m30;
  projection.m21 = c.y - projection.m31;
  projection.m22 = c.z - projection.m32;
  projection.m23 = c.w - projection.m33;
  return projection;
}

}  // namespace

void NArtMirrorReflection::OnCreate() {
  Init();
  Listen(true);
}

void NArtMirrorReflection::Listen(bool listen) {
  MessageListener listener(this, &NArtMirrorReflection::SetCameraVisible);
  if (listen) {
    EventManager::Instance()->AddListener(EEventType::ControlAdditiveSceneCam, listener);
  } else if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::ControlAdditiveSceneCam, listener);
  }
}

void NArtMirrorReflection::OnEnable() {
  velk::RenderPipeline::BeginFrameRendering().Add(
      {this, &NArtMirrorReflection::BeginCameraRendering});
  velk::RenderPipeline::EndFrameRendering().Add({this, &NArtMirrorReflection::EndFrameRendering});
  Init();
}

void NArtMirrorReflection::OnDisable() {
  velk::RenderPipeline::BeginFrameRendering().Remove(
      {this, &NArtMirrorReflection::BeginCameraRendering});
  velk::RenderPipeline::EndFrameRendering().Remove(
      {this, &NArtMirrorReflection::EndFrameRendering});
}

void NArtMirrorReflection::OnDestroy() {
  StopEnableTask();
  if (refTexture) refTexture->ReleaseGpu();
  Listen(false);
  // The reflection camera sits on a scene object of its own, which does not go with this one and
  // is destroyed here.
  if (velk::Camera* reflection = RefCamera.Get()) {
    if (velk::SceneObject* object = reflection->GetSceneObject()) object->Destroy();
  }
}

void NArtMirrorReflection::Init() {
  if (!Camera) Camera = velk::Weak<velk::Camera>(velk::Camera::Main());
  velk::Camera* reflected = Camera.Get();
  if (!reflected) {
    SetEnabled(false);
    Logger::LogWarning("NArtMirrorReflection: !Camera");
  }
  if (!RefMat) {
    if (auto* renderer = GetComponent<velk::Renderer>())
      RefMat = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
  }
  if (!RefMat) {
    SetEnabled(false);
    Logger::LogWarning("NArtMirrorReflection: !RefMat");
  } else if (!RefMat->HasProperty(kReflectionMap)) {
    SetEnabled(false);
    Logger::LogWarning("NArtMirrorReflection: wrong Shader");
  }
  // Only a missing camera ends Init early; with a missing or wrong material the component is
  // disabled, yet camera and texture are still made.
  if (!reflected) return;
  if (!RefCamera) {
    velk::SceneObject* object = velk::SceneObject::Create("refCamera");
    velk::Camera* camera = object->AddComponent<velk::Camera>();
    // The lens values are copied once, at creation; later changes to the reflected camera's field
    // of view or clip planes do not reach the reflection camera.
    camera->SetFieldOfView(reflected->GetFieldOfView());
    camera->SetNearClipPlane(reflected->GetNearClipPlane());
    camera->SetFarClipPlane(reflected->GetFarClipPlane());
    camera->SetOrthographic(reflected->GetOrthographic());
    camera->SetOrthographicSize(reflected->GetOrthographicSize());
    camera->SetCullingMask(reflected->GetCullingMask());
    camera->SetClearFlags(reflected->GetClearFlags());
    camera->SetBackgroundColor(reflected->GetBackgroundColor());
    camera->SetRect(reflected->GetRect());
    camera->Settings() = reflected->Settings();
    // These overrides have to follow the wholesale copy above, which would otherwise undo them.
    auto& settings = camera->Settings();
    settings.renderType = velk::CameraRenderType::Base;
    settings.renderShadows = false;
    settings.requiresDepthTexture = false;
    settings.requiresColorTexture = false;
    settings.useRenderScale = false;
    settings.useExternalShadow = false;
    settings.renderPostProcessing = false;
    settings.useColorGradingFeature = false;
    // Kept disabled because BeginCameraRendering draws it explicitly.
    camera->SetEnabled(false);
    reflected->SetDepth(kCameraDepth);
    camera->SetDepth(kReflectionDepth);
    RefCamera = velk::Weak<velk::Camera>(camera);
  }
  if (!refTexture) {
    // Rounded down: a 1920 by 1081 view at 0.5 gives 960 by 540. The lower limit of 1 below keeps
    // a tiny view from asking for an empty texture.
    int width = static_cast<int>(std::floor(pixelDownScale * reflected->PixelWidth()));
    int height = static_cast<int>(std::floor(pixelDownScale * reflected->PixelHeight()));
    refTexture = URenderUtility::GetRenderTexture(std::max(1, width), std::max(1, height), 8,
                                                  static_cast<int>(velk::TextureFormat::RGBA8));
    refTexture->SetName("_ReflectionMap");
    refTexture->SetWrapMode(velk::TextureWrapMode::Repeat);
    RefCamera->SetTargetTexture(refTexture.Get());
    if (RefMat) RefMat->SetTexture(kReflectionMap, refTexture.Get());
  }
}

void NArtMirrorReflection::BeginCameraRendering() {
  velk::Camera* reflected = Camera.Get();
  velk::Camera* reflection = RefCamera.Get();
  if (!reflected || !reflection || !reflected->GetSceneObject()->IsActiveInHierarchy()) return;
  auto buffer =
      velk::CommandBufferPool::Get("Mirror " + std::to_string(GetSceneObject()->InstanceId()));
  RenderRefection();
  buffer->SetGlobalInt(kMirrorNoShadow, 1);
  buffer->SetInvertCulling(true);
  // The state must be in force before RenderCamera, so the buffer is run now rather than after.
  // Culling is inverted because mirroring reverses the winding of triangles, and front faces would
  // otherwise be dropped.
  ExecuteCommand(*buffer);
  velk::RenderPipeline::RenderCamera(*reflection);
  // Puts the global state back so that the cameras drawn afterwards are not affected; the shadow
  // flag is lowered to -1, not 0.
  buffer->SetInvertCulling(false);
  buffer->SetGlobalInt(kMirrorNoShadow, -1);
  ExecuteCommand(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void NArtMirrorReflection::ExecuteCommand(velk::CommandBuffer& cmd) {
  velk::Graphics::ExecuteCommandBuffer(&cmd);
  cmd.Clear();
}

void NArtMirrorReflection::RenderRefection() {
  velk::Camera* reflected = Camera.Get();
  velk::Camera* reflection = RefCamera.Get();
  if (!reflected || !reflection) return;
  const velk::Matrix4x4 mirror = Reflection();
  velk::Transform* from = reflected->GetTransform();
  velk::Transform* to = reflection->GetTransform();
  to->SetPosition(mirror.MultiplyPoint(from->GetPosition()));
  to->SetRotation(velk::Quaternion::LookRotation(mirror.MultiplyVector(from->GetForward()),
                                                 mirror.MultiplyVector(from->GetUp())));
  // World points are mirrored first and then seen through the reflected camera's view. The matrix
  // is set explicitly because position and rotation alone cannot express a mirroring.
  reflection->SetWorldToCameraMatrix(reflected->GetWorldToCameraMatrix() * mirror);
  // Drops the previous frame's oblique projection; without this the near plane would be tilted
  // again on top of the last tilt.
  reflection->ResetProjectionMatrix();
  // CameraSpacePlane reads the camera's view matrix, so the mirrored view has to be set before
  // this.
  reflection->SetProjectionMatrix(
      Oblique(reflection->GetProjectionMatrix(), CameraSpacePlane(*reflection)));
}

velk::Vector4 NArtMirrorReflection::CameraSpacePlane(const velk::Camera& camera) const {
  const velk::Matrix4x4 view = camera.GetWorldToCameraMatrix();
  velk::Vector3 point = view.MultiplyPoint(GetTransform()->GetPosition());
  // The normal is the world's up, whatever the surface's own rotation. For a level camera 5 above
  // a surface at height 0, the mirrored view gives point (0, -5, 0) and normal (0, -1, 0), so the
  // plane is (0, -1, 0, -5): the eye lies 5 behind it.
  velk::Vector3 normal = view.MultiplyVector(velk::Vector3::Up());
  float length = normal.Magnitude();
  normal = length > kMinNormal ? normal / length : velk::Vector3::Zero();
  return {normal.x, normal.y, normal.z, -velk::Vector3::Dot(point, normal)};
}

void NArtMirrorReflection::SetCameraVisible(IMessage* message) {
  auto* visibility = dynamic_cast<AdditiveSceneCameraVisible*>(message);
  if (!visibility || !visibility->visible) return;
  if (!GetSceneObject()->IsActiveInHierarchy()) return;
  // A repeated message restarts the wait, so at most one task is pending.
  StopEnableTask();
  _enableMirrorTask = TaskManager::CreateTask(EnableLater(velk::Weak<NArtMirrorReflection>(this)));
}

void NArtMirrorReflection::StopEnableTask() {
  if (_enableMirrorTask) _enableMirrorTask->Stop();
  _enableMirrorTask.Reset();
}

// Holds the mirror weakly, since it may be destroyed during the wait; the task then ends without
// effect.
velk::Routine NArtMirrorReflection::EnableLater(velk::Weak<NArtMirrorReflection> mirror) {
  for (int frame = 0; frame < kEnableDelayFrames; ++frame)
    co_yield velk::NextFrame{};
  if (NArtMirrorReflection* live = mirror.Get()) live->SetEnabled(true);
}
