// The kit's raw images: `URawImage` shows a whole texture loaded by resource path or downloaded
// from a URL (a later request wins), can be drawn grey and translucent, and can play a sprite
// sheet through the shared animation material; `UTileImage` repeats its texture at one texel per
// screen pixel. Components of the panel that holds them; late loads after destruction are ignored.
#pragma once

#include <string>

#include "assets/system/asset_reference.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/ui/image.h"

namespace velk {
class Material;
class Texture;
class TextureAsset;
class VertexHelper;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT URawImage : public velk::RawImage {
 public:
  ~URawImage() override;

  void SetTexture(const std::string& path, bool needNativeSize);
  /// `SetTexture`, then the animation material with a `row` × `column` sheet at `speed`, or the
  /// material from before the animation when `isAnim` is off.
  void SetTextureWithAnim(const std::string& path, bool needNativeSize, bool isAnim, int32_t row,
                          int32_t column, float speed);
  void SetNetTexture(const std::string& url, bool needNativeSize);
  /// Lets go of the loaded or downloaded texture; `clearTex` also stops showing it.
  void ClearTexture(bool clearTex);
  /// Grey look; a grey image with `r` below 1 takes `r` as its alpha.
  void SetGray(bool gray, float r);
  /// The texture's size in pixels, also for every `INativeSize` on the object.
  void SetNativeSize() override;
  void CacheUIRawImagePath() {}

  VELK_PROPERTY VELK_NAME("mainTexture") velk::Texture* GetMainTexture() const override;
  VELK_PROPERTY VELK_NAME("color") velk::Color GetColorValue() const { return GetColor(); }
  VELK_PROPERTY VELK_NAME("color") void SetColorValue(velk::Color color) { SetColor(color); }
  /// Also remembered as the colour that removing the grey gives back.
  VELK_NATIVE void SetColor(velk::Color color) override;
  velk::Material* GetMaterial() const override;

  VELK_NATIVE uint8_t GrayState() const { return _gray; }
  VELK_NATIVE const std::string& CurrentUrl() const { return curUrl; }
  /// A texture was asked for by path or URL and none is shown yet: the image draws nothing until
  /// it arrives (or for good, when it cannot be had).
  VELK_NATIVE bool IsWaitingForTexture() const;

  VELK_FIELD std::string EditorRawImagePath;
  std::string curResPath;

 protected:
  void OnDestroy() override;
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

 private:
  void OnTextureLoaded(velk::Object* loaded);
  void OnTextureDownloaded(velk::TextureAsset* texture, const std::string& url,
                           bool needNativeSize);

  velk::Color origin{0.0f, 0.0f, 0.0f, 0.0f};
  std::string curUrl;
  bool imageNativeFlag = false;
  velk::Ref<Velk::Res::AssetReference> _imageReference;
  bool bDestroy = false;
  velk::Weak<velk::Material> lastMaterial;
  bool _hasLastMaterial = false;
  uint8_t _gray = 0;
};

class VELK_REFLECT UTileImage : public URawImage {
 protected:
  void OnRectTransformDimensionsChange() override;
};

}  // namespace Velk::UI
