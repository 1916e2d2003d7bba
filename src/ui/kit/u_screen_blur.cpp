/*
 * A request only sets a flag; the next late update drops the old result and either takes the
 * shared capture or hooks the end of a camera's rendering. That camera's picture is copied into
 * `cameraRT`, and the late update of the following frame blurs it into `_tex2D`, offers it for
 * sharing and calls the finish callback. `_isCapture` tells whether a request is waiting and
 * `_stage` whether a hook is installed. Textures come from a pool and are counted, so each one
 * taken must be given back or handed to the shared cache. Set-up must have found a camera and a
 * size, otherwise requests finish without a capture.
 */
#include "ui/kit/u_screen_blur.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/material.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_manager.h"
#include "shell/quality/game_quality.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/fx_shaders.h"
#include "ui/kit/ui_prefab_manifest.h"

namespace Velk::UI {

namespace {

constexpr const char* kBlurShader = "VelkUI/Blur";
constexpr const char* kBoxBlurShader = "VelkUI/BoxBlur";
constexpr const char* kBlitShader = "VelkUI/UI-Flipped";
constexpr const char* kAdjustShader = "VelkUI/UI-ColorAdjustment";
constexpr const char* kUICameraTag = "UICamera";
constexpr const char* kShadowProxyTag = "ShadowProxyCamera";
constexpr const char* kCacheQuery = "UIManager.IsPanelNeedCacheCapture";
constexpr float kAnchorEpsilon = 1e-10f;

// Returns an empty reference when the shader is missing, so users of these materials test them
// before drawing.
velk::Ref<velk::Material> MakeMaterial(const char* shaderName) {
  velk::Shader* shader = fx_shaders::Find(shaderName);
  if (!shader) {
    velk::LogError("UScreenBlur : shader {} is missing.", shaderName);
    return {};
  }
  return velk::MakeRef<velk::Material>(shader);
}

// Compares the squared distance, so the limit of 1e-10 stands for anchors about 0.00001 apart.
bool SameAnchor(velk::Vector2 a, velk::Vector2 b) {
  velk::Vector2 d{a.x - b.x, a.y - b.y};
  return d.x * d.x + d.y * d.y < kAnchorEpsilon;
}

// Goes up in `Temporary` and down in `GiveBack`, or when a result passes to the shared cache.
// Pooled textures taken or returned by another way would make the count wrong.
int32_t gOutstanding = 0;

velk::Ref<velk::RenderTexture> Temporary(int width, int height, velk::TextureFormat format) {
  ++gOutstanding;
  return velk::RenderTexture::GetTemporary(width, height, 0, format);
}

/// Gives a pooled texture back and forgets it.
void GiveBack(velk::Ref<velk::RenderTexture>& texture) {
  if (!texture) return;
  --gOutstanding;
  velk::RenderTexture::ReleaseTemporary(texture.Get());
  texture.Reset();
}

}  // namespace

UScreenBlur::UScreenBlur() = default;
UScreenBlur::~UScreenBlur() = default;

void UScreenBlur::OnCreate() {
  if (auto* manifest = GetComponentInParent<::UI::StaticBindComponent::UIPrefabManifest>(true)) {
    // The first blur of a panel registers itself; a further one leaves that entry alone but still
    // takes the same panel as its root.
    if (!manifest->ScreenBlur()) manifest->ScreenBlur(this);
    panelRoot = manifest->GetSceneObject();
  }
  InitParams();
}

int32_t UScreenBlur::OutstandingTextures() { return gOutstanding; }

void UScreenBlur::InitParams() {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  bool packed = device && device->SupportsRenderTargetFormat(velk::TextureFormat::R11G11B10F);
  // The packed float format has no alpha channel and takes 32 bits per pixel, as RGBA8 does; RGBA8
  // is the fallback where the device cannot render to it.
  format = packed ? velk::TextureFormat::R11G11B10F : velk::TextureFormat::RGBA8;
  BoxBlurMat = MakeMaterial(kBoxBlurShader);
  blitMat = MakeMaterial(kBlitShader);
  // Content sets the blur material; panels that scripts build take the built-in one.
  if (!BlurMat) BlurMat = MakeMaterial(kBlurShader);
}

void UScreenBlur::Start() {
  if (!BlurMat) velk::LogError("UScreenBlur : {0} is null.", "BlurMat");
  _rect = GetComponent<velk::RectTransform>();
  if (!camera) {
    if (velk::SceneObject* tagged = velk::SceneObject::FindWithTag(kUICameraTag)) {
      camera = tagged->GetComponent<velk::Camera>();
    }
  }
  velk::Camera* uiCamera = camera.Get();
  if (!uiCamera) {
    velk::LogError("uicamera no find");
    // Leaving here skips `InitRect`, so a size that was not set beforehand stays 0 and a later
    // request ends without a capture, unless a shared one exists.
    return;
  }
  velk::Transform* parent = uiCamera->GetTransform()->GetParent();
  // Null when the camera's parent is not a rect transform; the rect then keeps its size and is
  // only centred on its anchors.
  uiCanvas = dynamic_cast<velk::RectTransform*>(parent);
  InitRect();
  _image = GetComponent<velk::RawImage>();
  std::string panelName = panelRoot ? panelRoot->GetName() : std::string();
  auto answer = LuaManager::Instance()->CallLuaFunc(kCacheQuery, {velk::LuaValue(panelName)});
  // Only an explicit false turns sharing off; a failed call or an empty answer leaves it on.
  if (answer && !answer->empty() && !answer->front().AsBool()) _isCacheCapture = false;
}

bool UScreenBlur::checkisFullRect(int32_t w, int32_t h) const {
  velk::RectTransform* rect = _rect.Get();
  if (!rect) return false;
  if (!SameAnchor(rect->GetAnchorMin(), {0.0f, 0.0f})) return false;
  if (!SameAnchor(rect->GetAnchorMax(), {1.0f, 1.0f})) return false;
  auto* panelRect = panelRoot ? panelRoot->GetComponent<velk::RectTransform>() : nullptr;
  if (!panelRect) return false;
  velk::Rect panel = panelRect->GetRect();
  // Both sides may differ by up to 10 units: against a panel 1920 wide, 1912 still counts as full
  // and 1905 does not.
  return std::abs(static_cast<float>(w) - panel.width) <= kFullRectTolerance &&
         std::abs(static_cast<float>(h) - panel.height) <= kFullRectTolerance;
}

void UScreenBlur::InitRect() {
  velk::RectTransform* rect = _rect.Get();
  if (!rect) return;
  velk::Rect own = rect->GetRect();
  rectWidth = static_cast<int32_t>(std::floor(own.width));
  rectHeight = static_cast<int32_t>(std::floor(own.height));
  // Has to be tested before the anchors change below: with both anchors at the centre the same
  // rect no longer counts as full. A smaller rect keeps its own floored size and gets no listener.
  if (!checkisFullRect(rectWidth, rectHeight)) return;
  // The capture is sized by the screen, while the rect itself takes the size of the canvas root in
  // canvas units.
  rectWidth = GameSettings::GetScreenWidth();
  rectHeight = GameSettings::GetScreenHeight();
  if (velk::RectTransform* canvas = uiCanvas.Get()) {
    velk::Rect root = canvas->GetRect();
    rect->SetSizeDelta({root.width, root.height});
  }
  rect->SetAnchorMin({0.5f, 0.5f});
  rect->SetAnchorMax({0.5f, 0.5f});
  ChangeRectPos(nullptr);
  if (EventManager* events = EventManager::Instance()) {
    events->AddListener(EEventType::OnOrientationChange,
                        MessageListener(this, &UScreenBlur::ChangeRectPos));
    bAddListener = true;
  }
}

void UScreenBlur::ChangeRectPos(::IMessage* /*message*/) {
  velk::RectTransform* rect = _rect.Get();
  if (!rect) return;
  // The position is zeroed first so that the offset to the canvas is measured from the anchored
  // centre and not from an earlier correction. If the canvas then lies 40 units higher in local
  // space, the rect moves to (0, 40); x stays 0.
  rect->SetAnchoredPosition({0.0f, 0.0f});
  velk::RectTransform* canvas = uiCanvas.Get();
  if (!canvas) return;
  velk::Vector3 local = rect->InverseTransformPoint(canvas->GetPosition());
  rect->SetAnchoredPosition({0.0f, local.y});
}

void UScreenBlur::manualReset(FinishAction finishCb) {
  if (!IsActiveAndEnabled()) {
    if (finishCb) finishCb();
    return;
  }
  screenFinishAction = std::move(finishCb);
  // False means that a request is waiting. Nothing is captured here; a second request before the
  // late update replaces the callback of the first.
  _isCapture = false;
}

void UScreenBlur::LateUpdate() {
  if (_isCapture) {
    AdvanceCapture();
    return;
  }
  // Set before anything can call the finish callback: a callback that asks for another capture
  // clears the flag again, and setting it later would lose that request.
  _isCapture = true;
  // A request while a capture runs restarts it; the result it would have made is dropped.
  EndCapture();
  ReleaseResult();
  if (_isCacheCapture) {
    CameraManager* cameras = CameraManager::TryInstance();
    velk::RenderTexture* shared = cameras ? cameras->GetCurCameraCapture() : nullptr;
    if (shared) {
      // No capture or blur is needed here, and the panel is not moved. The mark makes
      // `ReleaseResult` give back a reference on the shared capture and not return the texture to
      // the pool.
      _tex2D = velk::Ref<velk::RenderTexture>(shared);
      _resultIsShared = true;
      if (_image) _image->SetTexture(_tex2D.Get());
      Finish();
      return;
    }
  }
  if (rectWidth <= 0 || rectHeight <= 0) {
    // Set-up never found a camera or a size: there is nothing to capture into.
    Finish();
    return;
  }
  _tex2D = Temporary(rectWidth, rectHeight, format);
  CaptureScreenImmediate();
  if (_image) _image->SetTexture(_tex2D.Get());
}

void UScreenBlur::CaptureScreenImmediate() {
  if (velk::SceneObject* root = panelRoot.Get()) {
    // Moved before the camera renders, so that the panel does not appear in its own background.
    // This class does not move it back.
    root->GetTransform()->SetLocalPosition({kOutOfViewX, 0.0f, 0.0f});
  }
  GameQuality* quality = GameQuality::TryInstance();
  if (quality && quality->GetISUICanBlur() && camera) {
    CaptureScreen();
    return;
  }
  // With blur switched off or no camera, the callback runs within this same late update and no
  // hook is installed.
  Finish();
}

void UScreenBlur::CaptureScreen() {
  if (!_tex2D) return;
  // The size may not exceed the texture that was really obtained, and the reduced size is kept for
  // the blur.
  rectWidth = std::clamp(rectWidth, 0, _tex2D->Width());
  rectHeight = std::clamp(rectHeight, 0, _tex2D->Height());
  if (rectWidth == 0 || rectHeight == 0) {
    Finish();
    return;
  }
  cameraRT = Temporary(rectWidth, rectHeight, format);
  velk::Camera* target = camera.Get();
  // An overlay camera draws on top of a base camera's picture, so the hook goes to a base camera:
  // the last one in the list that is enabled and not tagged as the shadow proxy. If there is none,
  // the overlay camera itself stays the target.
  if (target->GetRenderType() == velk::CameraRenderType::Overlay) {
    auto all = velk::Camera::AllCameras();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      velk::Camera* candidate = *it;
      if (!candidate->IsActiveAndEnabled()) continue;
      if (candidate->GetRenderType() != velk::CameraRenderType::Base) continue;
      if (candidate->GetSceneObject()->CompareTag(kShadowProxyTag)) continue;
      target = candidate;
      break;
    }
  }
  _hooked = target;
  velk::RenderPipeline::EndCameraRendering().Add(
      velk::Delegate<void(velk::ScriptableRenderContext*, velk::Camera*)>(
          this, &UScreenBlur::CaptureAction));
  _stage = Stage::Hooked;
}

void UScreenBlur::CaptureAction(velk::ScriptableRenderContext* context, velk::Camera* rendered) {
  // The event fires for every camera that finishes rendering; only the hooked one is copied.
  if (!cameraRT || !context || rendered != _hooked.Get()) return;
  auto commands = velk::CommandBufferPool::Get("UScreenBlur");
  commands->Blit(velk::RenderTargetIdentifier::CameraTarget(),
                 velk::RenderTargetIdentifier(cameraRT.Get()));
  context->ExecuteCommandBuffer(*commands);
  velk::CommandBufferPool::Release(commands.Get());
}

void UScreenBlur::AdvanceCapture() {
  switch (_stage) {
    case Stage::Idle:
      return;
    case Stage::Hooked:
      // The delegate is built again from the same object and method, which is how the event finds
      // the entry to remove. A hook left in place would copy the screen in later frames too.
      velk::RenderPipeline::EndCameraRendering().Remove(
          velk::Delegate<void(velk::ScriptableRenderContext*, velk::Camera*)>(
              this, &UScreenBlur::CaptureAction));
      _hooked.Reset();
      _stage = Stage::Idle;
      // The capture was drawn last frame. The picture is blurred before the caller hears of it:
      // a panel shown at once must not show the texture still empty (black, as long as the frame
      // of a slow blur lasts).
      if (BlurMat && cameraRT) Blur(cameraRT.Get(), rectWidth, rectHeight);
      velk::DrawContext::Get().SetRenderTarget(nullptr);
      if (_isCacheCapture && _tex2D) {
        if (CameraManager* cameras = CameraManager::TryInstance()) {
          cameras->CacheCameraCapture(_tex2D.Get());
          // Kept only while a scene's camera helper is there to hold it; asking adds our own
          // reference on it, which the cache's own stands for.
          _resultIsShared = cameras->GetCurCameraCapture() == _tex2D.Get();
          if (_resultIsShared) {
            cameras->ReleaseCameraCapture();
            // The cache gives it back to the pool after its last reference.
            --gOutstanding;
          }
        }
      }
      GiveBack(cameraRT);
      // Comes last, when the stage is idle and the camera copy is back in the pool, so the
      // callback may release the result or request a new capture.
      Finish();
      return;
  }
}

void UScreenBlur::Finish() {
  // Moved out before the call, so that a callback which requests another capture can store its own
  // action without it being cleared here.
  FinishAction action = std::move(screenFinishAction);
  screenFinishAction = {};
  if (action) action();
}

// Shrinks the picture step by step, then enlarges it again by the same number of steps, blurring
// at each size. With factor 0.8 and 3 iterations a width of 1000 goes 800, 640, 512 and back 640,
// 800, 1000. On a missing input it returns early and leaves `_tex2D` as it was.
void UScreenBlur::Blur(velk::Texture* source, int32_t width, int32_t height) {
  if (!source || !_tex2D || !blitMat || !BlurMat || width <= 0 || height <= 0) return;
  velk::Ref<velk::RenderTexture> current = Temporary(width, height, format);
  velk::Graphics::Blit(source, current.Get(), blitMat.Get(), 0);
  velk::Material* pass = boxFilter && BoxBlurMat ? BoxBlurMat.Get() : BlurMat.Get();
  // The field itself is lowered to the limit of 20. Zero or less skips both loops and leaves a
  // plain copy.
  BlurIteration = std::min(BlurIteration, kMaxIteration);
  const float factor = downScaleF;
  const float upFactor = 1.0f / factor;
  int32_t w = width;
  int32_t h = height;
  auto step = [&](int32_t stepWidth, int32_t stepHeight) {
    // One step holds up to three pooled textures: the incoming picture until it is resized, and
    // two of the new size, because a pass cannot read the texture it writes. The second pass ends
    // in `a`, which becomes the next input.
    auto a = Temporary(stepWidth, stepHeight, format);
    auto b = Temporary(stepWidth, stepHeight, format);
    // Resizing goes through the copy pass: a plain device copy cannot filter every format.
    velk::Graphics::Blit(current.Get(), a.Get(), blitMat.Get(), 0);
    GiveBack(current);
    BlurMat->SetVector("_Radius", {0.0f, BlurRadius, 0.0f, 0.0f});
    velk::Graphics::Blit(a.Get(), b.Get(), pass, 0);
    BlurMat->SetVector("_Radius", {BlurRadius, 0.0f, 0.0f, 0.0f});
    velk::Graphics::Blit(b.Get(), a.Get(), pass, 0);
    GiveBack(b);
    current = a;
  };
  for (int32_t i = 0; i < BlurIteration; ++i) {
    // The floor keeps sizes whole and the lower bound of 1 keeps a tiny picture from reaching an
    // empty texture.
    w = std::max(1, static_cast<int32_t>(std::floor(static_cast<float>(w) * factor)));
    h = std::max(1, static_cast<int32_t>(std::floor(static_cast<float>(h) * factor)));
    step(w, h);
  }
  for (int32_t i = 0; i < BlurIteration; ++i) {
    // Rounding down can leave the last step short of the full size: 999 shrinks to 799, 639, 511
    // and grows to 638, 797, 996. The copy into `opaque` below stretches the rest.
    w = std::min(width, static_cast<int32_t>(std::floor(static_cast<float>(w) * upFactor)));
    h = std::min(height, static_cast<int32_t>(std::floor(static_cast<float>(h) * upFactor)));
    step(std::max(1, w), std::max(1, h));
  }
  auto opaque = Temporary(width, height, velk::TextureFormat::RGBA8);
  velk::Graphics::Blit(current.Get(), opaque.Get(), blitMat.Get(), 1);
  if (_adjuistColor) {
    if (!adjuistMat) adjuistMat = MakeMaterial(kAdjustShader);
    if (adjuistMat) {
      // The adjusted picture needs a texture of its own, since `opaque` is being read, and is then
      // copied back so that the final copy has one source either way.
      auto adjusted = Temporary(width, height, format);
      adjuistMat->SetFloat("_Brightness", _Brightness);
      adjuistMat->SetFloat("_Saturation", _Saturation);
      adjuistMat->SetFloat("_Contrast", _Contrast);
      velk::Graphics::Blit(opaque.Get(), adjusted.Get(), adjuistMat.Get(), 0);
      velk::Graphics::Blit(adjusted.Get(), opaque.Get());
      GiveBack(adjusted);
    }
  }
  ConvertToTexture2D(opaque.Get(), _tex2D.Get());
  GiveBack(current);
  GiveBack(opaque);
}

void UScreenBlur::ConvertToTexture2D(velk::RenderTexture* rt, velk::RenderTexture* target) {
  if (!rt || !target) return;
  velk::Graphics::Blit(rt, target);
}

// Does not touch `screenFinishAction`: when a new request restarts a capture, the stored action
// already belongs to that request.
void UScreenBlur::EndCapture() {
  if (_stage == Stage::Hooked) {
    velk::RenderPipeline::EndCameraRendering().Remove(
        velk::Delegate<void(velk::ScriptableRenderContext*, velk::Camera*)>(
            this, &UScreenBlur::CaptureAction));
  }
  _hooked.Reset();
  _stage = Stage::Idle;
  GiveBack(cameraRT);
}

void UScreenBlur::ReleaseResult() {
  if (!_tex2D) return;
  // A shared texture is no longer in the outstanding count, so only its reference goes back to the
  // camera manager; an own one returns to the pool through `GiveBack`.
  if (_resultIsShared) {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->ReleaseCameraCapture();
    _tex2D.Reset();
  } else {
    GiveBack(_tex2D);
  }
  _resultIsShared = false;
  // The pool hands the texture to others: the image must not keep showing it.
  if (velk::RawImage* image = _image.Get()) image->SetTexture(nullptr);
}

void UScreenBlur::ReleaseCapture() {
  EndCapture();
  ReleaseResult();
}

void UScreenBlur::OnDestroy() {
  // Also removes the camera hook, which would otherwise still point at this object after its
  // destruction.
  ReleaseCapture();
  // Only a rect that covered its whole panel added the listener, so the flag decides whether there
  // is one to remove.
  if (bAddListener) {
    if (EventManager* events = EventManager::TryInstance()) {
      events->RemoveListener(EEventType::OnOrientationChange,
                             MessageListener(this, &UScreenBlur::ChangeRectPos));
    }
    bAddListener = false;
  }
}

}  // namespace Velk::UI
