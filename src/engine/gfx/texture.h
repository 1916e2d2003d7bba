// Textures: pictures with CPU-readable pixels (`Texture2D`, `Texture2DArray`) and render targets
// (`RenderTexture`) with a pool of temporary ones. The GPU copy is made on first use and after
// `Apply`; destroying a texture frees it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/device.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"

namespace velk {

struct RgbaImage;

class VELK_REFLECT Texture : public Object {
 public:
  ~Texture() override;

  int Width() const { return _desc.width; }
  int Height() const { return _desc.height; }
  TextureFormat Format() const { return _desc.format; }
  TextureDimension Dimension() const { return _desc.dimension; }
  FilterMode GetFilterMode() const { return _desc.filter; }
  void SetFilterMode(FilterMode mode);
  TextureWrapMode GetWrapMode() const { return _desc.wrap; }
  void SetWrapMode(TextureWrapMode mode);

  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  /// The GPU texture, made or refreshed when needed; 0 without a device.
  VELK_NATIVE virtual GpuHandle GpuTexture() = 0;

  /// Plain textures for unset samplers.
  static Texture* White();
  static Texture* Black();
  static Texture* Gray();
  /// A depth texture at the far plane, for unset shadow maps.
  static Texture* FarDepth();

 protected:
  explicit Texture(const GpuTextureDesc& desc) : _desc(desc) {}
  void OnDestroy() override;
  void FreeGpu();
  /// Forgets handles made under an earlier device, which are gone with it.
  void DropStale();
  virtual void ForgetGpu() { _gpu = 0; }
  void MarkMade() { _epoch = GraphicsDevice::CurrentEpoch(); }
  /// The GPU copy, made on first use and filled by `upload` whenever `dirty` is set; 0 when there
  /// is no device or the texture is gone.
  template <class Upload>
  GpuHandle Resident(bool& dirty, Upload&& upload) {
    auto* device = GraphicsDevice::Current();
    if (!device || !IsAlive()) return 0;
    DropStale();
    if (!_gpu) {
      _gpu = device->CreateTexture(_desc);
      MarkMade();
      dirty = true;
    }
    if (dirty) {
      upload(*device);
      dirty = false;
    }
    return _gpu;
  }

  GpuTextureDesc _desc;
  GpuHandle _gpu = 0;
  uint32_t _epoch = 0;
  std::string _name;
};

/// A 2D picture whose pixels stay readable on the CPU. Float formats keep floats.
class VELK_REFLECT Texture2D : public Texture {
 public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8,
            bool mipmaps = false);
  VELK_NATIVE static Ref<Texture2D> FromImage(const RgbaImage& image);

  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);
  std::vector<Color> GetPixels() const;
  void SetPixels(std::span<const Color> colors);
  std::vector<Color32> GetPixels32() const;
  void SetPixels32(std::span<const Color32> colors);
  /// The CPU copy, `TexelBytes(Format())` a texel, rows bottom first.
  std::span<const uint8_t> GetRawData() const { return _pixels; }
  void LoadRawData(std::span<const uint8_t> bytes);
  /// Decodes a PNG into the texture (RGBA8, resized). False for bytes that are no PNG.
  bool LoadImage(std::span<const uint8_t> png);
  /// Copies a rectangle of the device's current target into the pixels at (destX, destY).
  void ReadPixels(const RectInt& source, int destX, int destY);
  /// Sends the pixels to the GPU.
  void Apply();
  bool IsReadable() const { return true; }

  VELK_NATIVE GpuHandle GpuTexture() override;

 private:
  size_t Offset(int x, int y) const;
  std::vector<uint8_t> _pixels;
  bool _dirty = true;
};

/// Same-sized slices sampled by index in one texture.
class VELK_REFLECT Texture2DArray : public Texture {
 public:
  Texture2DArray(int width, int height, int depth, TextureFormat format = TextureFormat::RGBA8,
                 bool mipmaps = false);

  int Depth() const { return _desc.layers; }
  std::vector<Color> GetPixels(int layer) const;
  void SetPixels(std::span<const Color> colors, int layer);
  Color GetPixel(int x, int y, int layer) const;
  void SetPixel(int x, int y, int layer, Color color);
  void Apply();

  VELK_NATIVE GpuHandle GpuTexture() override;

 private:
  std::vector<std::vector<uint8_t>> _layers;
  bool _dirty = true;
};

/// A texture that cameras and command buffers draw into. Depth bits 0 give no depth buffer; a
/// depth format makes a depth-only target (shadow maps) whose depth is the sampled texture.
class VELK_REFLECT RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits, TextureFormat format = TextureFormat::RGBA8);
  ~RenderTexture() override;

  int DepthBits() const { return _depthBits; }
  /// Samples per pixel (1 is none); drawing goes to multisampled storage that is resolved into
  /// the texture when it is sampled or read. Set before the first use.
  int GetAntiAliasing() const { return _antiAliasing; }
  void SetAntiAliasing(int samples);
  bool IsMemoryless() const { return _memoryless; }
  void SetMemoryless(bool memoryless) { _memoryless = memoryless; }

  /// Makes the GPU objects; false when there is no device.
  bool Create();
  void ReleaseGpu();
  bool IsCreated() const { return _target != 0; }

  VELK_NATIVE GpuHandle GpuTexture() override;
  VELK_NATIVE GpuHandle GpuTarget();
  VELK_NATIVE GpuHandle GpuDepthTexture();
  /// The depth texture as a texture object of its own (to bind as a sampler), or null.
  Texture* DepthTexture();

  /// Reads the whole colour target back (RGBA8, rows bottom first).
  VELK_NATIVE RgbaImage ReadPixels();

  /// A pooled target of that description: a released one when there is one, else a new one.
  static Ref<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                         TextureFormat format = TextureFormat::RGBA8,
                                         int antiAliasing = 1);
  /// Gives a temporary target back to the pool; any other texture is ignored.
  static void ReleaseTemporary(RenderTexture* texture);
  /// Targets in the pool that nobody holds.
  static size_t FreeTemporaryCount();
  /// Frees every pooled target that is not in use.
  static void ClearTemporaryPool();
  bool IsTemporary() const { return _temporary; }
  bool IsInPool() const { return _inPool; }

 protected:
  void OnDestroy() override;
  void ForgetGpu() override;

 private:
  class DepthView;
  void Resolve();
  int _depthBits = 0;
  int _antiAliasing = 1;
  bool _memoryless = false;
  bool _temporary = false;
  bool _inPool = false;
  GpuHandle _target = 0;
  GpuHandle _depth = 0;
  GpuHandle _resolveTarget = 0;
  bool _needsResolve = false;
  Ref<Texture> _depthView;
};

}  // namespace velk
