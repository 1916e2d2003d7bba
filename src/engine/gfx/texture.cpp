/*
 * Keeps pixels in CPU byte arrays or draws into render targets, and gives out GPU handles that are
 * built when first asked for. Pixel edits are encoded into the array and raise a dirty flag, which
 * the next GpuTexture call answers with an upload. Render targets hold no CPU pixels: Create
 * builds their GPU objects, GpuTarget hands out the side to draw into, and GpuTexture resolves
 * samples before handing out the side to read. Handles belong to one device epoch, so the paths
 * that make or free them call DropStale first. Temporary targets stay in a shared pool, flagged
 * free or taken.
 */
#include "engine/gfx/texture.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/rgba_image.h"

namespace velk {
namespace {

uint8_t ToByte(float v) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0 and never
  // reaches lround. In range, 0.5 gives 127.5, which rounds to 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Channels the format lacks are dropped, and a format without a case writes nothing. The bytes
// written per format must agree with TexelBytes, since callers step through their arrays by it.
void EncodeTexel(TextureFormat format, Color c, uint8_t* out) {
  switch (format) {
    case TextureFormat::RGBA8:
      out[0] = ToByte(c.r);
      out[1] = ToByte(c.g);
      out[2] = ToByte(c.b);
      out[3] = ToByte(c.a);
      return;
    case TextureFormat::R8:
      out[0] = ToByte(c.r);
      return;
    case TextureFormat::RG8:
      out[0] = ToByte(c.r);
      out[1] = ToByte(c.g);
      return;
    case TextureFormat::RGBA16F:
    // Both formats are held as four full floats on the CPU, 16 bytes a texel, so values outside 0
    // to 1 survive. memcpy is used because the byte array promises no float alignment.
    case TextureFormat::RGBA32F: {
      float f[4] = {c.r, c.g, c.b, c.a};
      std::memcpy(out, f, sizeof(f));
      return;
    }
    case TextureFormat::R11G11B10F: {
      float f[3] = {c.r, c.g, c.b};
      std::memcpy(out, f, sizeof(f));
      return;
    }
    case TextureFormat::R32F:
      std::memcpy(out, &c.r, sizeof(float));
      return;
    default:
      return;
  }
}

// Mirrors EncodeTexel case by case, so a format added to one needs the other. Missing colour
// channels read as 0 and a missing alpha as 1.
Color DecodeTexel(TextureFormat format, const uint8_t* in) {
  switch (format) {
    case TextureFormat::RGBA8:
      return {in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f, in[3] / 255.0f};
    case TextureFormat::R8:
      return {in[0] / 255.0f, 0.0f, 0.0f, 1.0f};
    case TextureFormat::RG8:
      return {in[0] / 255.0f, in[1] / 255.0f, 0.0f, 1.0f};
    case TextureFormat::RGBA16F:
    case TextureFormat::RGBA32F: {
      float f[4];
      std::memcpy(f, in, sizeof(f));
      return {f[0], f[1], f[2], f[3]};
    }
    case TextureFormat::R11G11B10F: {
      float f[3];
      std::memcpy(f, in, sizeof(f));
      return {f[0], f[1], f[2], 1.0f};
    }
    case TextureFormat::R32F: {
      float f;
      std::memcpy(&f, in, sizeof(f));
      return {f, 0.0f, 0.0f, 1.0f};
    }
    default:
      return {};
  }
}

void CheckSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    throw ArgumentError(fmt::format("texture size {}x{} is not allowed", width, height));
  }
}

Ref<Texture2D> MakeSolid(Color color) {
  auto texture = MakeRef<Texture2D>(1, 1);
  texture->SetPixel(0, 0, color);
  return texture;
}

/// A depth-only render target cleared to the far plane.
class FarDepthTexture final : public Texture {
 public:
  FarDepthTexture() : Texture({TextureDimension::Tex2D, TextureFormat::Depth16, 1, 1}) {}
  // The depth is cleared once, when the texture is made; later calls return the same handle until
  // the device epoch changes. The render target exists just to reach the texture with a clear to
  // 1.0, and is destroyed while the texture stays.
  GpuHandle GpuTexture() override {
    auto* device = GraphicsDevice::Current();
    if (!device) return 0;
    DropStale();
    if (_gpu) return _gpu;
    _gpu = device->CreateTexture(_desc);
    MarkMade();
    GpuHandle target = device->CreateRenderTarget(0, 0, _gpu);
    device->SetRenderTarget(target);
    device->SetViewport({0, 0, 1, 1});
    device->Clear(false, true, {}, 1.0f);
    device->SetRenderTarget(0);
    device->DestroyRenderTarget(target);
    return _gpu;
  }
};

struct PoolKey {
  int width;
  int height;
  int depth;
  TextureFormat format;
  int samples;
  // Compares the members in the order declared, which gives the multimap its ordering. A member
  // added here takes part in matching at once.
  auto operator<=>(const PoolKey&) const = default;
};

// Holds a reference to each temporary target even while it is handed out, so dropping the caller's
// reference does not free it. Several entries may share a key; _inPool tells which can be taken.
std::multimap<PoolKey, Ref<RenderTexture>>& Pool() {
  static std::multimap<PoolKey, Ref<RenderTexture>> pool;
  return pool;
}

}  // namespace

Texture::~Texture() { FreeGpu(); }

void Texture::OnDestroy() {
  FreeGpu();
  Object::OnDestroy();
}

void Texture::DropStale() {
  // Handles from an earlier device are zeroed without a destroy call, as the present device does
  // not know them. ForgetGpu is virtual, so a render target drops its further handles too.
  if (_epoch != GraphicsDevice::CurrentEpoch()) ForgetGpu();
}

void Texture::FreeGpu() {
  DropStale();
  if (!_gpu) return;
  if (auto* device = GraphicsDevice::Current()) device->DestroyTexture(_gpu);
  // Zeroing the handle makes a second call harmless, which matters because both OnDestroy and the
  // destructor come here.
  _gpu = 0;
}

void Texture::SetFilterMode(FilterMode mode) {
  _desc.filter = mode;
  // Without a GPU copy the mode just waits in _desc, which CreateTexture receives later.
  if (_gpu) GraphicsDevice::Get().SetTextureSampling(_gpu, _desc.filter, _desc.wrap);
}

void Texture::SetWrapMode(TextureWrapMode mode) {
  _desc.wrap = mode;
  if (_gpu) GraphicsDevice::Get().SetTextureSampling(_gpu, _desc.filter, _desc.wrap);
}

Texture* Texture::White() {
  // Built on the first call and shared by all later callers, so a change to its pixels or sampling
  // shows wherever it is used.
  static Ref<Texture2D> texture = MakeSolid(Color::White());
  return texture.Get();
}

Texture* Texture::Black() {
  static Ref<Texture2D> texture = MakeSolid(Color::Black());
  return texture.Get();
}

Texture* Texture::Gray() {
  static Ref<Texture2D> texture = MakeSolid(Color::Gray());
  return texture.Get();
}

Texture* Texture::FarDepth() {
  static Ref<Texture> texture(new FarDepthTexture());
  return texture.Get();
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps)
    : Texture({TextureDimension::Tex2D, format, width, height, 1, mipmaps}) {
  CheckSize(width, height);
  // Depth formats have no case in EncodeTexel or DecodeTexel, so CPU pixels could not be read or
  // written.
  if (IsDepthFormat(format)) throw ArgumentError("a picture cannot have a depth format");
  _pixels.assign(static_cast<size_t>(width) * height * TexelBytes(format), 0);
}

Ref<Texture2D> Texture2D::FromImage(const RgbaImage& image) {
  auto texture = MakeRef<Texture2D>(image.width, image.height);
  texture->LoadRawData(image.pixels);
  return texture;
}

size_t Texture2D::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
    throw IndexError(fmt::format("pixel ({}, {}) outside {}x{}", x, y, Width(), Height()));
  }
  // Rows are packed without padding. For (3, 2) in a texture 8 wide at 4 bytes a texel: (2 * 8 +
  // 3) * 4 = 76.
  return (static_cast<size_t>(y) * Width() + x) * TexelBytes(Format());
}

Color Texture2D::GetPixel(int x, int y) const {
  return DecodeTexel(Format(), &_pixels[Offset(x, y)]);
}

void Texture2D::SetPixel(int x, int y, Color color) {
  EncodeTexel(Format(), color, &_pixels[Offset(x, y)]);
  _dirty = true;
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> colors(static_cast<size_t>(Width()) * Height());
  size_t bytes = TexelBytes(Format());
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = DecodeTexel(Format(), &_pixels[i * bytes]);
  return colors;
}

void Texture2D::SetPixels(std::span<const Color> colors) {
  // Checked before the first write, so a wrong count leaves the pixels as they were.
  if (colors.size() != static_cast<size_t>(Width()) * Height()) {
    throw ArgumentError("pixel count does not match the texture");
  }
  size_t bytes = TexelBytes(Format());
  for (size_t i = 0; i < colors.size(); ++i)
    EncodeTexel(Format(), colors[i], &_pixels[i * bytes]);
  _dirty = true;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  auto colors = GetPixels();
  return {colors.begin(), colors.end()};
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
  std::vector<Color> wide(colors.begin(), colors.end());
  SetPixels(wide);
}

void Texture2D::LoadRawData(std::span<const uint8_t> bytes) {
  // The bytes must already be in this texture's CPU layout; nothing is converted.
  if (bytes.size() != _pixels.size()) throw ArgumentError("raw data does not match the texture");
  std::memcpy(_pixels.data(), bytes.data(), bytes.size());
  _dirty = true;
}

// Decoding goes into a local image first, so a failed decode leaves size, pixels and GPU copy
// untouched.
bool Texture2D::LoadImage(std::span<const uint8_t> png) {
  RgbaImage image;
  try {
    image = DecodePng(png.data(), png.size());
  } catch (const IoError& error) {
    LogError("Texture2D.LoadImage: {}", error.what());
    return false;
  }
  // The old GPU texture has the old size and format, and Resident would upload into it if it
  // stayed. Freeing it makes the next use create one from the new _desc.
  FreeGpu();
  _desc.width = image.width;
  _desc.height = image.height;
  _desc.format = TextureFormat::RGBA8;
  _pixels = std::move(image.pixels);
  _dirty = true;
  return true;
}

void Texture2D::ReadPixels(const RectInt& source, int destX, int destY) {
  if (source.width <= 0 || source.height <= 0) return;
  // Called for the bounds check alone. Testing the two opposite corners covers the whole rectangle
  // before any pixel changes: destX 2 with width 3 tests columns 2 and 4.
  Offset(destX, destY);
  Offset(destX + source.width - 1, destY + source.height - 1);
  RgbaImage image = ReadTarget(source.x, source.y, source.width, source.height);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * source.width + x) * 4];
      SetPixel(destX + x, destY + y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
    }
  }
}

// The upload itself waits for the next GpuTexture call.
void Texture2D::Apply() { _dirty = true; }

GpuHandle Texture2D::GpuTexture() {
  // Resident creates _gpu before it runs the upload, so the lambda can rely on the handle.
  return Resident(_dirty,
                  [&](GraphicsDevice& device) { device.UploadTexture(_gpu, 0, _pixels.data()); });
}

Texture2DArray::Texture2DArray(int width, int height, int depth, TextureFormat format, bool mipmaps)
    : Texture({TextureDimension::Tex2DArray, format, width, height, depth, mipmaps}) {
  CheckSize(width, height);
  if (depth <= 0 || depth > 2048) throw ArgumentError("texture array depth is not allowed");
  // Each layer is its own zero-filled block, so offsets within a layer do not depend on the layer
  // index.
  _layers.assign(static_cast<size_t>(depth),
                 std::vector<uint8_t>(static_cast<size_t>(width) * height * TexelBytes(format)));
}

Color Texture2DArray::GetPixel(int x, int y, int layer) const {
  CheckIndex(layer, _layers.size(), "layer");
  CheckIndex(x, static_cast<size_t>(Width()), "x");
  CheckIndex(y, static_cast<size_t>(Height()), "y");
  size_t offset = (static_cast<size_t>(y) * Width() + x) * TexelBytes(Format());
  return DecodeTexel(Format(), &_layers[layer][offset]);
}

void Texture2DArray::SetPixel(int x, int y, int layer, Color color) {
  CheckIndex(layer, _layers.size(), "layer");
  CheckIndex(x, static_cast<size_t>(Width()), "x");
  CheckIndex(y, static_cast<size_t>(Height()), "y");
  size_t offset = (static_cast<size_t>(y) * Width() + x) * TexelBytes(Format());
  EncodeTexel(Format(), color, &_layers[layer][offset]);
  _dirty = true;
}

std::vector<Color> Texture2DArray::GetPixels(int layer) const {
  CheckIndex(layer, _layers.size(), "layer");
  std::vector<Color> colors(static_cast<size_t>(Width()) * Height());
  size_t bytes = TexelBytes(Format());
  for (size_t i = 0; i < colors.size(); ++i) {
    colors[i] = DecodeTexel(Format(), &_layers[layer][i * bytes]);
  }
  return colors;
}

void Texture2DArray::SetPixels(std::span<const Color> colors, int layer) {
  CheckIndex(layer, _layers.size(), "layer");
  if (colors.size() != static_cast<size_t>(Width()) * Height()) {
    throw ArgumentError("pixel count does not match the texture");
  }
  size_t bytes = TexelBytes(Format());
  for (size_t i = 0; i < colors.size(); ++i) {
    EncodeTexel(Format(), colors[i], &_layers[layer][i * bytes]);
  }
  _dirty = true;
}

void Texture2DArray::Apply() { _dirty = true; }

GpuHandle Texture2DArray::GpuTexture() {
  // One dirty flag covers the array, so changing a single texel sends all layers again.
  return Resident(_dirty, [&](GraphicsDevice& device) {
    for (size_t layer = 0; layer < _layers.size(); ++layer) {
      device.UploadTexture(_gpu, static_cast<int>(layer), _layers[layer].data());
    }
  });
}

// Borrows a depth handle that the render texture owns. Its own _gpu stays 0, so destroying the
// view frees no GPU texture, and once destroyed it returns 0 to anyone still holding it.
class RenderTexture::DepthView final : public Texture {
 public:
  DepthView(const GpuTextureDesc& desc, GpuHandle handle) : Texture(desc), _alias(handle) {}
  GpuHandle GpuTexture() override { return IsAlive() ? _alias : 0; }

 private:
  GpuHandle _alias;
};

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format)
    : Texture({TextureDimension::Tex2D, format, width, height, 1, false, FilterMode::Bilinear,
               TextureWrapMode::Clamp}),
      _depthBits(depthBits) {
  CheckSize(width, height);
}

// Must release here: by the time the base destructor runs, virtual calls no longer reach this
// class and only _gpu would be freed.
RenderTexture::~RenderTexture() { ReleaseGpu(); }

void RenderTexture::SetAntiAliasing(int samples) {
  samples = std::max(1, samples);
  if (samples == _antiAliasing) return;
  // The GPU objects were built for the old sample count, so they go, with whatever was drawn; the
  // next use builds new ones. Counts below 1 have already become 1.
  ReleaseGpu();
  _antiAliasing = samples;
}

void RenderTexture::OnDestroy() {
  ReleaseGpu();
  Texture::OnDestroy();
}

void RenderTexture::ForgetGpu() {
  _gpu = 0;
  _target = 0;
  _depth = 0;
  _resolveTarget = 0;
  _needsResolve = false;
  if (_depthView) _depthView->Destroy();
  _depthView.Reset();
}

bool RenderTexture::Create() {
  // Comes before the _target test, or a handle from an earlier device would count as created.
  DropStale();
  if (_target) return true;
  auto* device = GraphicsDevice::Current();
  if (!device || !IsAlive()) return false;
  MarkMade();
  // A depth-only target: the depth texture is _gpu itself, and the view aliases it.
  if (IsDepthFormat(Format())) {
    _gpu = device->CreateTexture(_desc);
    _target = device->CreateRenderTarget(0, 0, _gpu);
    _depthView = Ref<Texture>(new DepthView(_desc, _gpu));
    return true;
  }
  _gpu = device->CreateTexture(_desc);
  // Drawing goes to multisampled storage in _target, while _resolveTarget wraps the plain texture
  // that gets sampled. _depth and _depthView stay empty on this path, so DepthTexture returns
  // null.
  if (_antiAliasing > 1) {
    _resolveTarget = device->CreateRenderTarget(_gpu, 0, 0);
    _target =
        device->CreateMultisampleTarget(Format(), _depthBits > 0, Width(), Height(), _antiAliasing);
    return true;
  }
  if (_depthBits > 0) {
    GpuTextureDesc depth = _desc;
    // Up to 16 bits gives Depth16; more, such as 24 or 32, gives Depth24Stencil8.
    depth.format = _depthBits <= 16 ? TextureFormat::Depth16 : TextureFormat::Depth24Stencil8;
    depth.filter = FilterMode::Point;
    _depth = device->CreateTexture(depth);
    _depthView = Ref<Texture>(new DepthView(depth, _depth));
  }
  _target = device->CreateRenderTarget(_gpu, 0, _depth);
  return true;
}

void RenderTexture::ReleaseGpu() {
  DropStale();
  auto* device = GraphicsDevice::Current();
  // The view goes first, so that nobody can fetch its alias after the texture is destroyed.
  // Targets go before the textures attached to them, and FreeGpu takes the main texture last.
  if (_depthView) _depthView->Destroy();
  _depthView.Reset();
  if (device) {
    if (_target) device->DestroyRenderTarget(_target);
    if (_resolveTarget) device->DestroyRenderTarget(_resolveTarget);
    if (_depth) device->DestroyTexture(_depth);
  }
  _target = 0;
  _resolveTarget = 0;
  _needsResolve = false;
  _depth = 0;
  FreeGpu();
}

GpuHandle RenderTexture::GpuTexture() {
  if (!IsAlive()) return 0;
  Create();
  Resolve();
  return _gpu;
}

GpuHandle RenderTexture::GpuTarget() {
  if (!IsAlive()) return 0;
  Create();
  // Whoever takes the target may draw into it: the samples are resolved before the next read.
  _needsResolve = _resolveTarget != 0;
  return _target;
}

void RenderTexture::Resolve() {
  if (!_needsResolve || !_resolveTarget) return;
  // Repeated reads cost one resolve until the target is handed out again.
  _needsResolve = false;
  GraphicsDevice::Get().ResolveTarget(_target, _resolveTarget, Width(), Height());
}

GpuHandle RenderTexture::GpuDepthTexture() {
  if (!IsAlive()) return 0;
  Create();
  return IsDepthFormat(Format()) ? _gpu : _depth;
}

Texture* RenderTexture::DepthTexture() {
  Create();
  return _depthView.Get();
}

RgbaImage RenderTexture::ReadPixels() {
  auto& device = GraphicsDevice::Get();
  Create();
  Resolve();
  // ReadTarget reads the bound target, so a multisampled texture binds its resolved side instead
  // of the sample storage.
  device.SetRenderTarget(_resolveTarget ? _resolveTarget : _target);
  RgbaImage image = ReadTarget(0, 0, Width(), Height());
  return image;
}

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                               TextureFormat format, int antiAliasing) {
  auto& pool = Pool();
  // Clamped before the key is built, so requests for 0 and 1 samples share entries.
  antiAliasing = std::max(1, antiAliasing);
  PoolKey key{width, height, depthBits, format, antiAliasing};
  auto [begin, end] = pool.equal_range(key);
  for (auto it = begin; it != end; ++it) {
    // A pooled target whose sample count was changed after it was handed out matches no more.
    if (it->second->_inPool && it->second->IsAlive() && it->second->_antiAliasing == antiAliasing) {
      // A reused target keeps its earlier contents, as nothing here clears it.
      it->second->_inPool = false;
      return it->second;
    }
  }
  auto texture = MakeRef<RenderTexture>(width, height, depthBits, format);
  texture->_antiAliasing = antiAliasing;
  texture->_temporary = true;
  pool.emplace(key, texture);
  return texture;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture || !texture->_temporary) return;
  // Just marks the entry free; its GPU objects stay for reuse. The caller must stop using the
  // target, since the next matching request may receive it.
  texture->_inPool = true;
}

size_t RenderTexture::FreeTemporaryCount() {
  size_t count = 0;
  for (const auto& [key, texture] : Pool())
    count += texture->_inPool ? 1 : 0;
  return count;
}

void RenderTexture::ClearTemporaryPool() {
  auto& pool = Pool();
  for (auto it = pool.begin(); it != pool.end();) {
    if (it->second->_inPool || !it->second->IsAlive()) {
      // Released explicitly because someone else may still hold a reference, which would keep the
      // object and its GPU memory after the erase.
      it->second->ReleaseGpu();
      it = pool.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace velk
