/*
 * Each request for a picture drops what the previous one held, remembers the new path or URL,
 * starts an asynchronous load and lets a callback put the texture on the base image. The
 * remembered path and URL are the shared state: they suppress repeated requests, reject stale
 * downloads and tell the mesh step whether a picture is still awaited. Grey and animation work
 * beside this, through the mesh mark, the colour and the material. Destruction clears everything
 * first and then shuts the callbacks out.
 */
#include "ui/kit/u_raw_image.h"

#include "assets/facade/res_manager.h"
#include "assets/images/u_image_downloader.h"
#include "engine/base/log.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"
#include "ui/kit/u_image.h"

namespace Velk::UI {
URawImage::~URawImage() = default;

void URawImage::SetTexture(const std::string& path, bool needNativeSize) {
  if (path == curResPath) return;
  // Clearing comes first because it also empties `curResPath` and `curUrl`; a path stored before
  // it would be lost. With false the old texture stays on screen until the new one arrives, and
  // the emptied URL makes a download still under way fail its check.
  ClearTexture(false);
  curResPath = path;
  imageNativeFlag = needNativeSize;
  // Without an old texture to keep on screen the image now waits, and shows nothing meanwhile.
  if (!GetTexture()) SetVerticesDirty();
  ResManager* resources = ResManager::TryInstance();
  if (!resources) {
    velk::LogError("Raw image {}: no resource manager to load {}", GetName(), path);
    return;
  }
  _imageReference =
      resources->AsyncLoadAsset(path, ResManager::LoadCallback(this, &URawImage::OnTextureLoaded));
}

void URawImage::OnTextureLoaded(velk::Object* loaded) {
  if (bDestroy) return;
  velk::Texture* texture = velk::TextureOf(loaded);
  if (!texture) return;
  velk::RawImage::SetTexture(texture);
  if (imageNativeFlag) SetNativeSize();
}

void URawImage::SetTextureWithAnim(const std::string& path, bool needNativeSize, bool isAnim,
                                   int32_t row, int32_t column, float speed) {
  SetTexture(path, needNativeSize);
  if (!isAnim) {
    if (_hasLastMaterial) {
      velk::RawImage::SetMaterial(lastMaterial.Get());
      lastMaterial = nullptr;
      _hasLastMaterial = false;
    }
    return;
  }
  // The flag, not the pointer, says whether a material was saved, since an image without its own
  // material saves null. Saving only once keeps a second animated call from storing the animation
  // material as the one to restore.
  if (!_hasLastMaterial) {
    lastMaterial = _material.Get();
    _hasLastMaterial = true;
    velk::RawImage::SetMaterial(UBuiltinMaterial::animBuiltinGraphicMaterial());
  }
  // The animation material is shared: every image animating through it shows the last values.
  velk::Material* material = GetMaterial();
  if (!material) {
    velk::LogError("Raw image {}: no animation material", GetName());
    return;
  }
  material->SetInt("_row", row);
  material->SetInt("_column", column);
  material->SetFloat("_speed", speed);
}

void URawImage::SetNetTexture(const std::string& url, bool needNativeSize) {
  if (url.empty() || url == curUrl) return;
  ClearTexture(true);
  curUrl = url;
  SetVerticesDirty();
  UImageDownloader::Instance()->DownloadImage(
      url, UImageDownloader::ImageCallback::Closure(
               this, [this, needNativeSize](velk::TextureAsset* texture, const std::string& from) {
                 OnTextureDownloaded(texture, from, needNativeSize);
               }));
}

void URawImage::OnTextureDownloaded(velk::TextureAsset* texture, const std::string& url,
                                    bool needNativeSize) {
  // A download that ends after another request finds a different `curUrl` and is dropped. A null
  // texture for the current URL empties the image.
  if (bDestroy || !GetSceneObject() || url != curUrl) return;
  velk::RawImage::SetTexture(texture ? velk::AssetTexture::For(texture) : nullptr);
  if (needNativeSize) SetNativeSize();
}

void URawImage::ClearTexture(bool clearTex) {
  if (bDestroy) return;
  curResPath.clear();
  if (!curUrl.empty()) {
    if (UImageDownloader* downloader = UImageDownloader::TryInstance())
      downloader->ReleaseTexture(curUrl);
    curUrl.clear();
  }
  if (clearTex) velk::RawImage::SetTexture(nullptr);
  // An image that waited for its picture no longer does.
  if (!GetTexture()) SetVerticesDirty();
  if (_imageReference) _imageReference->Release();
  _imageReference = nullptr;
}

void URawImage::SetGray(bool gray, float r) {
  _gray = gray ? 1 : 2;
  SetVerticesDirty();
  // A nearly zero `origin` means that no colour was stored yet, so the current one becomes the
  // base.
  if (origin.r * origin.r + origin.g * origin.g + origin.b * origin.b + origin.a * origin.a <
      1e-10f)
    origin = GetColor();
  velk::Color color = origin;
  if (gray && r < 1.0f) color.a = r;
  // The base class's setter leaves `origin` alone: from alpha 1, grey with `r` 0.4 shows alpha
  // 0.4, and removing the grey brings back 1.
  velk::RawImage::SetColor(color);
}

void URawImage::SetColor(velk::Color color) {
  velk::RawImage::SetColor(color);
  origin = color;
}

void URawImage::SetNativeSize() {
  velk::RawImage::SetNativeSize();
  velk::Texture* texture = GetTexture();
  velk::SceneObject* object = GetSceneObject();
  if (!texture || !object) return;
  for (INativeSize* sized : object->GetComponents<INativeSize>())
    sized->SetNativeSize(float(texture->Width()), float(texture->Height()));
}

velk::Texture* URawImage::GetMainTexture() const { return GetTexture(); }

velk::Material* URawImage::GetMaterial() const {
  if (_material) return _material.Get();
  // Content without the built-in UI material draws with the toolkit's own.
  if (velk::Material* builtin = UBuiltinMaterial::defaultBuiltinGraphicMaterial()) return builtin;
  return velk::RawImage::GetMaterial();
}

void URawImage::OnDestroy() {
  // Must run before `bDestroy` is set, because `ClearTexture` does nothing afterwards and the
  // asset reference and the download would stay held.
  ClearTexture(true);
  velk::RawImage::OnDestroy();
  bDestroy = true;
}

bool URawImage::IsWaitingForTexture() const {
  return !GetTexture() && !(curResPath.empty() && curUrl.empty());
}

void URawImage::OnPopulateMesh(velk::VertexHelper& mesh) {
  // A picture on its way is not drawn as the toolkit's plain white rectangle; the grey mark waits
  // for the mesh that shows it.
  if (IsWaitingForTexture()) {
    mesh.Clear();
    return;
  }
  velk::RawImage::OnPopulateMesh(mesh);
  _gray = WriteGrayMark(mesh, _gray);
}

void UTileImage::OnRectTransformDimensionsChange() {
  URawImage::OnRectTransformDimensionsChange();
  velk::Texture* texture = GetTexture();
  velk::RectTransform* rect = GetRectTransform();
  // Without a texture or a canvas there is no texel size to repeat.
  if (!texture || !rect || texture->Width() <= 0 || texture->Height() <= 0) return;
  const velk::Canvas* canvas = GetCanvas();
  const float scale = canvas ? canvas->GetScaleFactor() : 1.0f;
  const velk::Vector2 size = rect->GetSizeDelta();
  // A UV size above 1 repeats the texture: a rect 512 units wide with a 256 pixel texture gives 2
  // repeats at canvas scale 1, and 3 at scale 1.5, where the rect covers 768 screen pixels.
  SetUVRect({0.0f, 0.0f, size.x / float(texture->Width()) * scale,
             size.y / float(texture->Height()) * scale});
}

}  // namespace Velk::UI
