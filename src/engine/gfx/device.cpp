/*
 * Keeps track of the one current graphics device and answers questions about formats and shader
 * types that do not depend on the backend. The constructor registers the device and the destructor
 * takes it off again, while texture quality lives outside any device and so outlasts each of them.
 */
#include "engine/gfx/device.h"

#include <algorithm>

#include "engine/base/error.h"
#include "engine/gfx/content_bridge.h"

namespace velk {
namespace {
GraphicsDevice* gCurrent = nullptr;
uint32_t gEpoch = 0;
TextureQuality gTextureQuality;
}  // namespace

void GraphicsDevice::SetTextureQuality(const TextureQuality& quality) {
  gTextureQuality = quality;
  // A negative limit counts as zero. The setting is stored before the device is told, and waits
  // here when there is none.
  gTextureQuality.mipmapLimit = std::max(0, quality.mipmapLimit);
  if (gCurrent) gCurrent->ApplyTextureQuality();
}

const TextureQuality& GraphicsDevice::GetTextureQuality() { return gTextureQuality; }

int TexelBytes(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA8:
      return 4;
    case TextureFormat::R8:
      return 1;
    case TextureFormat::RG8:
      return 2;
    case TextureFormat::RGBA16F:
    case TextureFormat::RGBA32F:
      // Half floats are held as full floats on the CPU: four of 4 bytes.
      return 16;
    case TextureFormat::R11G11B10F:
      // Three full floats, not the packed 32-bit form.
      return 12;
    case TextureFormat::R32F:
      return 4;
    case TextureFormat::Depth16:
    case TextureFormat::Depth24:
    case TextureFormat::Depth24Stencil8:
      return 4;
  }
  return 4;
}

bool IsDepthFormat(TextureFormat format) {
  return format == TextureFormat::Depth16 || format == TextureFormat::Depth24 ||
         format == TextureFormat::Depth24Stencil8;
}

bool IsSamplerType(ShaderDataType type) {
  return type == ShaderDataType::Sampler2D || type == ShaderDataType::Sampler2DArray ||
         type == ShaderDataType::Sampler2DShadow;
}

int ComponentCount(ShaderDataType type) {
  switch (type) {
    case ShaderDataType::Float:
    case ShaderDataType::Int:
    case ShaderDataType::UInt:
      return 1;
    case ShaderDataType::Vec2:
    case ShaderDataType::IVec2:
      return 2;
    case ShaderDataType::Vec3:
    case ShaderDataType::IVec3:
      return 3;
    case ShaderDataType::Vec4:
    case ShaderDataType::IVec4:
      return 4;
    case ShaderDataType::Mat3:
      return 9;
    case ShaderDataType::Mat4:
      return 16;
    default:
      return 1;
  }
}

bool GraphicsDevice::SupportsTextureFormat(TextureFormat) const { return true; }

bool GraphicsDevice::SupportsRenderTargetFormat(TextureFormat format) const {
  switch (format) {
    case TextureFormat::RGBA16F:
    case TextureFormat::RGBA32F:
    case TextureFormat::R11G11B10F:
    case TextureFormat::R32F:
      return Capabilities().floatTargets;
    default:
      return true;
  }
}

GraphicsDevice::GraphicsDevice() {
  // Thrown before anything is registered, so the existing device stays current.
  if (gCurrent) throw StateError("a graphics device already exists");
  gCurrent = this;
  // Incremented first, so the first device gets 1 and 0 remains the answer for no device.
  _epoch = ++gEpoch;
  InstallContentHooks();
}

GraphicsDevice::~GraphicsDevice() {
  // Guards the registration of whichever device is current.
  if (gCurrent == this) gCurrent = nullptr;
}

void ApplyCapabilityLimits(const GraphicsDeviceOptions& options, GpuCapabilities& caps) {
  // A limit can only lower the level: 35 on a level 50 device gives 35, and 50 on a level 35
  // device leaves 35.
  if (options.shaderLevelLimit > 0)
    caps.shaderLevel = std::min(caps.shaderLevel, options.shaderLevelLimit);
}

std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(const GraphicsDeviceOptions& options) {
  if (options.backend == GraphicsBackend::Null) return CreateNullDevice(options);
  return CreateGlesDevice(options);
}

GraphicsDevice* GraphicsDevice::Current() { return gCurrent; }

uint32_t GraphicsDevice::CurrentEpoch() { return gCurrent ? gCurrent->_epoch : 0; }

GraphicsDevice& GraphicsDevice::Get() {
  if (!gCurrent) throw StateError("no graphics device");
  return *gCurrent;
}

}  // namespace velk
