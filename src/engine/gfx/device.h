// The drawing device: one abstract interface over the GPU, with an OpenGL ES backend and a null
// backend that draws nothing and counts. Everything above it (meshes, materials, cameras, the
// pipeline) speaks only to this interface, so the whole renderer runs headless in tests.
//
// Handles are plain numbers owned by the device; zero is "none". The engine keeps one device at a
// time (`GraphicsDevice::Current`), created by the application or a test and destroyed last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/rect.h"

namespace velk {

enum class GraphicsBackend : uint8_t { Null, OpenGLES };

/// Where the device's default target lives.
enum class SurfaceKind : uint8_t {
  /// A framebuffer of its own, without a window or display (tests, the drive tool).
  Offscreen,
  /// An SDL window; presenting swaps its buffers.
  Window,
};

struct GraphicsDeviceOptions {
  GraphicsBackend backend = GraphicsBackend::OpenGLES;
  SurfaceKind surface = SurfaceKind::Offscreen;
  int width = 640;
  int height = 360;
  std::string title = "Velk";
  /// An SDL window made elsewhere to draw into; null makes one when `surface` is `Window`.
  void* sdlWindow = nullptr;
  bool vsync = true;
  /// Above 0: the device reports at most this shader level, so that a start on a weaker device
  /// than this one can be tried (35 is an OpenGL ES 3.0 class device, 20 one below the game).
  int shaderLevelLimit = 0;
};

using GpuHandle = uint32_t;

enum class GpuBufferKind : uint8_t { Vertex, Index, Uniform, Storage, IndirectArguments };

/// Pixel formats of textures and render targets.
enum class TextureFormat : uint8_t {
  RGBA8,
  R8,
  RG8,
  RGBA16F,
  RGBA32F,
  R11G11B10F,
  R32F,
  Depth16,
  Depth24,
  Depth24Stencil8,
};

/// Bytes of one texel in the CPU copy of a texture of this format (float formats keep floats).
int TexelBytes(TextureFormat format);
bool IsDepthFormat(TextureFormat format);

enum class TextureDimension : uint8_t { Tex2D, Tex2DArray };
enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class TextureWrapMode : uint8_t { Repeat, Clamp, Mirror };

struct GpuTextureDesc {
  TextureDimension dimension = TextureDimension::Tex2D;
  TextureFormat format = TextureFormat::RGBA8;
  int width = 1;
  int height = 1;
  int layers = 1;
  bool mipmaps = false;
  FilterMode filter = FilterMode::Bilinear;
  TextureWrapMode wrap = TextureWrapMode::Repeat;
};

/// Numbered as content stores them: a material's "_SrcBlend" 5 is `SrcAlpha`, 10
/// `OneMinusSrcAlpha`.
enum class BlendFactor : uint8_t {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

enum class CompareFunction : uint8_t {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8,
};

enum class CullMode : uint8_t { Off = 0, Front = 1, Back = 2 };

/// The fixed-function state of one draw.
struct RenderState {
  CullMode cull = CullMode::Back;
  CompareFunction depthTest = CompareFunction::LessEqual;
  bool depthWrite = true;
  bool blend = false;
  BlendFactor srcBlend = BlendFactor::One;
  BlendFactor dstBlend = BlendFactor::Zero;
  uint8_t colorMask = 0xF;
  float depthOffsetFactor = 0.0f;
  float depthOffsetUnits = 0.0f;
  /// Stencil: a reference written or compared with `stencilTest` (Disabled leaves it off).
  CompareFunction stencilTest = CompareFunction::Disabled;
  uint8_t stencilRef = 0;
  bool stencilWrite = false;

  friend bool operator==(const RenderState&, const RenderState&) = default;
};

enum class Topology : uint8_t { Triangles, Lines, LineStrip, Points, TriangleStrip };
enum class IndexFormat : uint8_t { UInt16, UInt32 };
enum class VertexElementType : uint8_t { Float, UNorm8, UInt8, UInt16, Int32 };

/// One vertex attribute: a buffer range, or a constant when `buffer` is 0.
struct GpuVertexStream {
  int location = 0;
  GpuHandle buffer = 0;
  uint32_t offset = 0;
  uint16_t stride = 0;
  uint8_t components = 4;
  VertexElementType type = VertexElementType::Float;
  /// 0 per vertex, 1 per instance.
  uint8_t divisor = 0;
  std::array<float, 4> constant{0, 0, 0, 1};
};

/// Types of the uniforms, attributes and samplers a program declares.
enum class ShaderDataType : uint8_t {
  Float,
  Vec2,
  Vec3,
  Vec4,
  Int,
  IVec2,
  IVec3,
  IVec4,
  UInt,
  Mat3,
  Mat4,
  Sampler2D,
  Sampler2DArray,
  Sampler2DShadow,
  Other,
};
bool IsSamplerType(ShaderDataType type);
/// Float (or int) components of one element.
int ComponentCount(ShaderDataType type);

struct GpuUniformInfo {
  std::string name;
  ShaderDataType type = ShaderDataType::Other;
  int location = -1;
  int arraySize = 1;
};

struct GpuAttributeInfo {
  std::string name;
  ShaderDataType type = ShaderDataType::Other;
  int location = -1;
};

struct GpuBlockInfo {
  std::string name;
  int binding = 0;
};

/// What a linked program declares, read back from the driver.
struct GpuProgramInfo {
  std::vector<GpuUniformInfo> uniforms;
  std::vector<GpuAttributeInfo> attributes;
  std::vector<GpuBlockInfo> storageBlocks;
  std::array<int, 3> localSize{1, 1, 1};
};

struct GpuProgramSource {
  std::string vertex;
  std::string fragment;
  /// A compute program when set (then vertex and fragment are empty).
  std::string compute;
};

/// One uniform value for a draw; `data` points at `count` elements of `type` (floats or ints).
struct GpuUniformValue {
  int location = -1;
  ShaderDataType type = ShaderDataType::Float;
  int count = 1;
  const void* data = nullptr;
};

struct GpuTextureBinding {
  int location = -1;
  GpuHandle texture = 0;
  /// Sample with depth comparison (a shadow sampler); otherwise raw.
  bool compare = false;
};

struct GpuBufferBinding {
  int binding = 0;
  GpuHandle buffer = 0;
};

struct GpuDraw {
  GpuHandle program = 0;
  RenderState state;
  Topology topology = Topology::Triangles;
  std::span<const GpuVertexStream> streams;
  GpuHandle indexBuffer = 0;
  IndexFormat indexFormat = IndexFormat::UInt32;
  /// First index (or vertex, without an index buffer) and how many.
  uint32_t first = 0;
  uint32_t count = 0;
  uint32_t instanceCount = 1;
  /// When set, the counts come from this buffer of five 32-bit values at `indirectOffset`.
  GpuHandle indirectBuffer = 0;
  uint32_t indirectOffset = 0;
  std::span<const GpuUniformValue> uniforms;
  std::span<const GpuTextureBinding> textures;
  std::span<const GpuBufferBinding> buffers;
};

struct GpuDispatch {
  GpuHandle program = 0;
  std::array<uint32_t, 3> groups{1, 1, 1};
  std::span<const GpuUniformValue> uniforms;
  std::span<const GpuTextureBinding> textures;
  std::span<const GpuBufferBinding> buffers;
};

/// Counters since the last `ResetStats` (the frame's start, for the renderer).
struct GpuStats {
  uint64_t draws = 0;
  uint64_t instances = 0;
  uint64_t triangles = 0;
  uint64_t dispatches = 0;
  uint64_t clears = 0;
  uint64_t targetSwitches = 0;
};

struct GpuCapabilities {
  int maxTextureSize = 2048;
  int maxVertexAttributes = 16;
  int maxSamples = 1;
  bool compute = false;
  bool floatTargets = false;
  bool instancing = true;
  bool constantBuffers = true;
  /// 35 for OpenGL ES 3.0 class devices, 45 with compute (ES 3.1), 50 with ES 3.2.
  int shaderLevel = 35;
  std::string vendor;
  std::string renderer;
  std::string version;
  /// Nonzero ids (an id pair of zeros reads as an emulator to the game).
  int vendorId = 0;
  int deviceId = 0;
};

/// Engine-wide texture quality, set by the game's quality level: anisotropic filtering of
/// mipmapped textures, and how many of their largest mipmap levels sampling skips. Render targets
/// are never lowered.
struct TextureQuality {
  bool anisotropicFiltering = false;
  int mipmapLimit = 0;
};

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice();

  /// Makes the device and makes it current. Throws `StateError` with the reason when the backend
  /// cannot start (no EGL, no window); the null backend always starts.
  static std::unique_ptr<GraphicsDevice> Create(const GraphicsDeviceOptions& options);
  /// The device that the renderer uses, or null before one was made or after it ended.
  static GraphicsDevice* Current();
  /// Like `Current`, but throws `StateError` when there is none.
  static GraphicsDevice& Get();
  /// A number that changes with every device made: GPU handles taken under another epoch are void.
  static uint32_t CurrentEpoch();

  virtual GraphicsBackend Backend() const = 0;
  virtual const GpuCapabilities& Capabilities() const = 0;
  /// Whether textures of the format can be sampled, and drawn into.
  bool SupportsTextureFormat(TextureFormat format) const;
  bool SupportsRenderTargetFormat(TextureFormat format) const;

  virtual GpuHandle CreateBuffer(GpuBufferKind kind, size_t bytes, const void* data) = 0;
  virtual void UpdateBuffer(GpuHandle buffer, size_t offset, size_t bytes, const void* data) = 0;
  /// `bytes` (above zero) of a buffer at `offset`, for the caller to write in place of data made
  /// aside and then uploaded. What the range held is void; draws made before still read what they
  /// were given. The range is only written, never read (it may be uncached memory), and it stays
  /// the caller's until `UnmapBuffer`, which comes before any draw, copy or read of the buffer.
  virtual std::span<std::byte> MapBuffer(GpuHandle buffer, size_t offset, size_t bytes) = 0;
  /// Ends a mapping. False when the device lost what was written meanwhile (a real device can,
  /// on a change of display mode): the range then holds nothing defined.
  virtual bool UnmapBuffer(GpuHandle buffer) = 0;
  virtual void ReadBuffer(GpuHandle buffer, size_t offset, size_t bytes, void* out) = 0;
  virtual void CopyBuffer(GpuHandle src, size_t srcOffset, GpuHandle dst, size_t dstOffset,
                          size_t bytes) = 0;
  virtual void DestroyBuffer(GpuHandle buffer) = 0;

  virtual GpuHandle CreateTexture(const GpuTextureDesc& desc) = 0;
  /// Replaces one layer's top level; `pixels` hold `TexelBytes` per texel, rows bottom first.
  virtual void UploadTexture(GpuHandle texture, int layer, const void* pixels) = 0;
  virtual void SetTextureSampling(GpuHandle texture, FilterMode filter, TextureWrapMode wrap) = 0;
  virtual void DestroyTexture(GpuHandle texture) = 0;

  /// A render target over a colour texture (layer of an array) and an optional depth texture.
  virtual GpuHandle CreateRenderTarget(GpuHandle color, int colorLayer, GpuHandle depth) = 0;
  virtual void DestroyRenderTarget(GpuHandle target) = 0;
  /// A multisampled target of its own storage (colour, and depth unless `depth` is a colour
  /// format); its pixels reach a texture through `ResolveTarget`.
  virtual GpuHandle CreateMultisampleTarget(TextureFormat color, bool depth, int width, int height,
                                            int samples) = 0;
  /// Resolves a multisampled target into a plain one of the same size.
  virtual void ResolveTarget(GpuHandle multisampled, GpuHandle resolved, int width, int height) = 0;

  /// Compiles and links; on failure returns 0 and sets `error` to the driver's log.
  virtual GpuHandle CreateProgram(const GpuProgramSource& source, GpuProgramInfo& info,
                                  std::string& error) = 0;
  virtual void DestroyProgram(GpuHandle program) = 0;

  /// 0 selects the default target (the window or the offscreen surface).
  virtual void SetRenderTarget(GpuHandle target) = 0;
  virtual void SetViewport(const RectInt& rect) = 0;
  virtual void Clear(bool color, bool depth, std::array<float, 4> rgba, float depthValue) = 0;
  virtual void Draw(const GpuDraw& draw) = 0;
  virtual void Dispatch(const GpuDispatch& dispatch) = 0;
  /// Copies a rectangle of the current target's colour into `out` as RGBA8, rows bottom first.
  virtual void ReadPixels(const RectInt& rect, uint8_t* out) = 0;
  /// Copies colour from one target to another, scaling with a filter.
  virtual void Blit(GpuHandle src, const RectInt& srcRect, GpuHandle dst,
                    const RectInt& dstRect) = 0;
  /// Copies depth between two targets of the same size and depth format.
  virtual void BlitDepth(GpuHandle src, GpuHandle dst, int width, int height) = 0;

  /// Shows the frame (window) or finishes it (offscreen).
  virtual void Present() = 0;
  /// Size of the default target.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Resize(int width, int height) = 0;

  const GpuStats& Stats() const { return _stats; }
  void ResetStats() { _stats = {}; }

  /// Kept across devices; a change reaches the textures of the current device at once.
  static void SetTextureQuality(const TextureQuality& quality);
  static const TextureQuality& GetTextureQuality();
  /// How many display refreshes a window's present waits for (0: none). Offscreen: ignored.
  virtual void SetSwapInterval(int interval) = 0;

  /// Reverses the front face of every draw (mirror cameras).
  void SetInvertCulling(bool invert) { _invertCulling = invert; }
  bool InvertCulling() const { return _invertCulling; }

 protected:
  GraphicsDevice();
  /// Applies the texture quality again to every texture the device holds.
  virtual void ApplyTextureQuality() = 0;
  GpuStats _stats;
  uint32_t _epoch = 0;
  bool _invertCulling = false;
};

std::unique_ptr<GraphicsDevice> CreateNullDevice(const GraphicsDeviceOptions& options);
/// Lowers what a backend found to the limits that the options ask for.
void ApplyCapabilityLimits(const GraphicsDeviceOptions& options, GpuCapabilities& caps);
std::unique_ptr<GraphicsDevice> CreateGlesDevice(const GraphicsDeviceOptions& options);

}  // namespace velk
