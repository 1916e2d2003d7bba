// Gives a UI panel a blurred picture of the screen behind it as its background. The component
// sits on a raw image inside the panel; on request it takes one capture of what the cameras draw
// with its panel moved out of view, shrinks and blurs it through pooled render textures and shows
// the result. Panels that the scripts name share one capture kept by the camera manager.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/gfx/device.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Camera;
class CommandBuffer;
class Material;
class RawImage;
class RectTransform;
class RenderTexture;
class SceneObject;
class ScriptableRenderContext;
class Texture;
}  // namespace velk
class IMessage;

namespace Velk::UI {

class VELK_REFLECT UScreenBlur : public velk::Component {
 public:
  using FinishAction = velk::Delegate<void()>;

  VELK_NATIVE static constexpr int32_t kMaxIteration = 20;
  /// Where the panel goes while the screen behind it is captured.
  VELK_NATIVE static constexpr float kOutOfViewX = 10000.0f;
  VELK_NATIVE static constexpr float kFullRectTolerance = 10.0f;

  UScreenBlur();
  ~UScreenBlur() override;

  /// Requests a capture for the next late update; an inactive component calls `finishCb` now.
  void manualReset(FinishAction finishCb);
  /// Gives the result back (to the pool, or one reference on the shared capture) and ends a
  /// capture that is still running.
  void ReleaseCapture();
  /// Blurs `source` into `_tex2D`.
  VELK_NATIVE void Blur(velk::Texture* source, int32_t width, int32_t height);
  VELK_NATIVE static void ConvertToTexture2D(velk::RenderTexture* rt, velk::RenderTexture* target);
  /// Moves the panel out of view and starts the capture (or reports it done at once).
  VELK_NATIVE void CaptureScreenImmediate();
  VELK_NATIVE bool checkisFullRect(int32_t w, int32_t h) const;
  VELK_NATIVE void InitRect();
  VELK_NATIVE void InitParams();
  /// A capture is running (from its hook to its blur, the frame after).
  bool IsCapturing() const { return _stage != Stage::Idle; }
  velk::RenderTexture* GetResult() const { return _tex2D.Get(); }
  /// Pooled textures that blurs have taken and not yet given back (the shared capture's excepted).
  VELK_NATIVE static int32_t OutstandingTextures();

  VELK_FIELD float downScaleF = 0.8f;
  VELK_FIELD int32_t BlurIteration = 15;
  VELK_FIELD float BlurRadius = 3.0f;
  VELK_FIELD bool boxFilter = false;
  VELK_FIELD bool _adjuistColor = false;
  VELK_FIELD float _Brightness = 1.0f;
  VELK_FIELD float _Saturation = 1.0f;
  VELK_FIELD float _Contrast = 1.0f;
  VELK_FIELD velk::Ref<velk::Material> BlurMat;
  VELK_FIELD velk::Ref<velk::Material> BoxBlurMat;
  VELK_FIELD velk::Ref<velk::Material> adjuistMat;
  VELK_FIELD int32_t rectWidth = 0;
  VELK_FIELD int32_t rectHeight = 0;
  VELK_FIELD velk::Weak<velk::Camera> camera;
  VELK_FIELD velk::Weak<velk::SceneObject> panelRoot;
  VELK_FIELD velk::Ref<velk::Material> blitMat;
  VELK_NATIVE FinishAction screenFinishAction;
  VELK_NATIVE velk::TextureFormat format = velk::TextureFormat::RGBA8;

 protected:
  void OnCreate() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  /// The frames of a capture: the hooked camera draws, then the blur and the finish callback.
  enum class Stage : uint8_t { Idle, Hooked };

  void ChangeRectPos(::IMessage* message);
  void CaptureScreen();
  void CaptureAction(velk::ScriptableRenderContext* context, velk::Camera* rendered);
  void AdvanceCapture();
  void EndCapture();
  void ReleaseResult();
  void Finish();

  velk::Weak<velk::RawImage> _image;
  velk::Ref<velk::RenderTexture> _tex2D;
  bool _isCapture = true;
  bool _isCacheCapture = true;
  bool _resultIsShared = false;
  velk::Weak<velk::RectTransform> _rect;
  velk::Weak<velk::RectTransform> uiCanvas;
  bool bAddListener = false;
  velk::Ref<velk::RenderTexture> cameraRT;
  velk::Weak<velk::Camera> _hooked;
  Stage _stage = Stage::Idle;
};

}  // namespace Velk::UI
