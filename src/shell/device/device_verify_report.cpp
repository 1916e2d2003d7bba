// The device report of `DeviceVerify`: a multi-section text of device facts for developers.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/text/enum_names.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "shell/device/device_verify.h"
#include "shell/device/graphics_format_names.h"
#include "shell/device/memory_utils.h"
#include "shell/device/power_utils.h"

namespace {

using Velk::Text::EnumName;

constexpr int kTitleWidth = 68;

std::string_view Bool(bool value) { return value ? "True" : "False"; }

/// The language of a locale name ("en_US") in English ("English").
std::string LanguageName(const std::string& locale) {
  icu::UnicodeString name;
  icu::Locale(locale.c_str()).getDisplayLanguage(icu::Locale::getEnglish(), name);
  std::string text;
  name.toUTF8String(text);
  return text;
}

template <class V>
void Line(std::string& builder, std::string_view label, const V& value) {
  builder += fmt::format("{}{}\n", label, value);
}

std::string ResolutionLine(std::string_view prefix, const velk::Resolution& resolution) {
  return fmt::format("{} Resolution: {} x {} R:{}\n", prefix, resolution.width, resolution.height,
                     resolution.refreshRate);
}

}  // namespace

void DeviceVerify::AppendTitle(std::string& builder, std::string_view title) {
  const int n = std::max(0, (kTitleWidth - static_cast<int>(title.size())) / 2);
  const std::string rule(static_cast<size_t>(n), '=');
  builder += fmt::format("{} {} {}\n", rule, title, rule);
}

std::string DeviceVerify::GetDeviceInfoDetail() {
  std::string text = GetDeviceInfo();
  text += GetCPUInfo();
  text += GetMemoryInfo();
  text += GetGPUInfo();
  text += GetScreenInfo();
  text += GetSensorInfo();
  text += GetOSInfo();
  text += GetGraphicsInfo();
  return text;
}

std::string DeviceVerify::GetDeviceInfo() {
  const velk::Device& device = velk::CurrentDevice();
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "Device Info");
  Line(b, "deviceSupport:", Bool(Demand()));
  Line(b, "deviceModel:", device.DeviceModel());
  Line(b, "deviceType:", EnumName(device.Type()));
  return b;
}

std::string DeviceVerify::GetCPUInfo() {
  const velk::Device& device = velk::CurrentDevice();
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "CPU Info");
  Line(b, "processorName:", MemoryUtils::cpuModel());
  Line(b, "socHandware:", MemoryUtils::socHandware());
  Line(b, "socBoard:", MemoryUtils::socBoard());
  Line(b, "processorType:", device.ProcessorType());
  Line(b, "processorCount:", device.ProcessorCount());
  Line(b, "processorFrequency:", device.ProcessorFrequencyMhz());
  return b;
}

std::string DeviceVerify::GetMemoryInfo() {
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "Memory Info");
  Line(b, "systemMemorySize:", fmt::format("{}MB", MemoryUtils::SystemMemSize()));
  Line(b, "currProcMemoryUsed:", fmt::format("{}KB", MemoryUtils::UsedTotalSize() / 1024));
  return b;
}

std::string DeviceVerify::GetGPUInfo() {
  const velk::GraphicsDevice* graphics = velk::GraphicsDevice::Current();
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "GPU Info");
  Line(b, "graphicsDeviceVendor:", graphics ? graphics->Capabilities().vendor : "");
  Line(b, "graphicsDeviceName:", graphics ? graphics->Capabilities().renderer : "");
  // The drawing interface has no query for the size of video memory.
  Line(b, "graphicsMemSize:", "0MB");
  Line(b, "graphicsMemUsed:", fmt::format("{}KB", MemoryUtils::GraphicsUsedSize() / 1024));
  return b;
}

std::string DeviceVerify::GetScreenInfo() {
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "Screen Info");
  Line(b, "dpi:", velk::Screen::Dpi());
  b += ResolutionLine("current", velk::Screen::CurrentResolution());
  int index = 0;
  for (const velk::Resolution& mode : velk::Screen::Resolutions())
    b += ResolutionLine(fmt::format(" support {}", ++index), mode);
  return b;
}

std::string DeviceVerify::GetSensorInfo() {
  const velk::Device& device = velk::CurrentDevice();
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "Sensor Info");
  Line(b, "supportsVibration:", Bool(device.Type() == velk::DeviceType::Handheld));
  Line(b, "supportsGyroscope:", Bool(velk::Input::SupportsGyroscope()));
  Line(b, "supportsAccelerometer:", Bool(velk::Input::SupportsAccelerometer()));
  Line(b, "power temperature:", fmt::format("{}℃", Power::temperature() / 10));
  return b;
}

std::string DeviceVerify::GetOSInfo() {
  const velk::Device& device = velk::CurrentDevice();
  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "OS Info");
  Line(b, "operatingSystem:", device.OperatingSystem());
  Line(b, "deviceID:", device.UniqueIdentifier());
  Line(b, "language:", LanguageName(device.SystemLocale()));
  return b;
}

std::string DeviceVerify::GetGraphicsInfo() {
  const velk::GraphicsDevice* graphics = velk::GraphicsDevice::Current();
  velk::GpuCapabilities none;
  none.instancing = false;
  none.constantBuffers = false;
  none.shaderLevel = 0;
  const velk::GpuCapabilities& caps = graphics ? graphics->Capabilities() : none;
  const bool gpu = graphics != nullptr;
  // Compute limits are the least that OpenGL ES 3.1 guarantees; the device is not asked for more.
  const int groupSize = caps.compute ? 128 : 0;
  const int groupDepth = caps.compute ? 64 : 0;

  std::string& b = _infoBuilder;
  b.clear();
  AppendTitle(b, "Graphics Info Basic");
  Line(b, "graphicsDeviceVersion:", caps.version);
  Line(b, "graphicsDeviceType:",
       EnumName(graphics ? graphics->Backend() : velk::GraphicsBackend::Null));
  Line(b, "graphicsShaderLevel:", caps.shaderLevel);

  AppendTitle(b, "Graphics Info Buffer/Shader");
  Line(b, "supports32bitsIndexBuffer:", Bool(gpu));
  Line(b, "supportsMipStreaming:", Bool(false));
  Line(b, "hasMipMaxLevel:", Bool(gpu));
  Line(b, "supportsInstancing:", Bool(caps.instancing));
  // The largest alignment that OpenGL ES allows, so that any device's is met.
  Line(b, "minConstantBufferOffsetAlignment:", gpu ? 256 : 0);
  Line(b, "supportsSetConstantBuffer:", Bool(caps.constantBuffers));
  Line(b, "copyTextureSupport:", "None");
  Line(b, "graphicsUVStartsAtTop:", Bool(false));
  Line(b, "usesReversedZBuffer:", Bool(false));
  Line(b, "supportsComputeShaders:", Bool(caps.compute));
  Line(b, "supportsGeometryShaders:", Bool(false));
  Line(b, "supportsMotionVectors:", Bool(false));
  Line(b, "supportsTessellationShaders:", Bool(false));
  Line(b, "supportsRayTracing:", Bool(false));
  Line(b, "supportsAsyncGPUReadback:", Bool(false));
  Line(b, "supportsGraphicsFence:", Bool(false));
  Line(b, "supportsAsyncCompute:", Bool(false));
  Line(b, "maxComputeWorkGroupSize:", groupSize);
  Line(b, "maxComputeWorkGroupSizeX:", groupSize);
  Line(b, "maxComputeWorkGroupSizeY:", groupSize);
  Line(b, "maxComputeWorkGroupSizeZ:", groupDepth);
  Line(b, "maxComputeBufferInputsFragment:", 0);
  Line(b, "maxComputeBufferInputsDomain:", 0);
  Line(b, "maxComputeBufferInputsHull:", 0);

  AppendTitle(b, "Graphics Info Vertex Format");
  Append<VertexAttributeFormat>(b, [gpu](std::string& builder, VertexAttributeFormat format) {
    // Every attribute format of the drawing interface takes one to four components.
    if (!gpu) return;
    for (int dimension = 1; dimension <= 4; ++dimension) {
      builder +=
          fmt::format("Support VertexAttributeFormat:{} dim:{}\n", EnumName(format), dimension);
    }
  });

  AppendTitle(b, "Graphics Info Texture Format");
  Append<velk::TextureFormat>(b, [graphics](std::string& builder, velk::TextureFormat format) {
    if (graphics && graphics->SupportsTextureFormat(format)) {
      builder += fmt::format("Support TextureFormat:{}\n", EnumName(format));
    }
  });

  AppendTitle(b, "Graphics Info RenderTexture Format");
  Append<velk::TextureFormat>(b, [graphics](std::string& builder, velk::TextureFormat format) {
    if (graphics && graphics->SupportsRenderTargetFormat(format)) {
      builder += fmt::format("Support RenderTextureFormat:{}\n", EnumName(format));
    }
  });

  AppendTitle(b, "Graphics Info Either Format");
  Append<velk::TextureFormat>(b, [graphics](std::string& builder, velk::TextureFormat format) {
    if (!graphics) return;
    for (const auto& [usage, name] : EnumNames<FormatUsage>::kMembers) {
      const bool supported = usage == FormatUsage::Sample
                                 ? graphics->SupportsTextureFormat(format)
                                 : graphics->SupportsRenderTargetFormat(format);
      if (supported)
        builder += fmt::format("Support Either Format:{} / {}\n", EnumName(format), name);
    }
  });
  return b;
}
