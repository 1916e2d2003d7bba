// A planar reflection on a reflecting surface (water, a polished floor): once per frame, before
// the cameras draw, a reflection camera mirrored about the horizontal plane renders into a
// texture that the surface's material samples as "_ReflectionMap". The reflection camera draws
// with culling inverted, "_MIRROR_NO_SHADOW" raised and its near plane tilted onto the surface.
#pragma once

#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;
#include "core/utility/task_manager.h"

namespace velk {
class Camera;
class CommandBuffer;
class Material;
class RenderTexture;
}  // namespace velk

class VELK_REFLECT NArtMirrorReflection : public velk::Component {
 public:
  /// The camera reflected; the main camera when not set.
  VELK_FIELD velk::Weak<velk::Camera> Camera;
  VELK_FIELD velk::Weak<velk::Camera> RefCamera;
  /// The material that receives the reflection; the object's renderer's when not set.
  VELK_FIELD velk::Ref<velk::Material> RefMat;
  VELK_FIELD float pixelDownScale = 0.5f;

  velk::RenderTexture* GetRefTexture() const { return refTexture.Get(); }
  /// Fills what is missing: the reflected camera, the material, the reflection camera and texture.
  void Init();
  /// Renders the reflection for this frame (subscribed to the frame's start while enabled).
  void BeginCameraRendering();
  void EndFrameRendering() {}
  /// Runs the buffer now, then empties it for the next commands.
  VELK_NATIVE static void ExecuteCommand(velk::CommandBuffer& cmd);
  /// Places the reflection camera: mirrored position, view and an oblique near plane.
  void RenderRefection();
  /// The surface's plane in the reflection camera's space.
  velk::Vector4 CameraSpacePlane(const velk::Camera& camera) const;
  /// Shows the additive scene's cameras again: the mirror comes back three frames later.
  void SetCameraVisible(IMessage* message);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Listen(bool listen);
  void StopEnableTask();
  static velk::Routine EnableLater(velk::Weak<NArtMirrorReflection> mirror);

  velk::Ref<velk::RenderTexture> refTexture;
  velk::Ref<Task> _enableMirrorTask;
};
