/*
 * Builds two developer texts from live engine state. The device summary reads the current device
 * and the current graphics device, with a zeroed capability set standing in when there is none,
 * and gathers its lines in a local text builder. The memory text walks the live objects of four
 * resource types, adds up their sizes through `RuntimeMemory` and wraps the lines in one size tag.
 * Nothing is kept between calls, so a text shows the state at the moment it was asked for.
 */
#include "shell/device/game_system_info.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

#include "assets/system/asset_system.h"
#include "core/text/enum_names.h"
#include "engine/anim/animation_clip.h"
#include "engine/base/object_census.h"
#include "engine/content/media_assets.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "shell/device/graphics_format_names.h"
#include "shell/device/runtime_memory.h"

namespace {

using velk::AnimationClip;
using velk::AudioClip;
using velk::Mesh;
using velk::Texture;

// Printed straight after the colon of a section's name, on the same line.
constexpr std::string_view kRule = "-------------------------------";

// Collects the report in one string. Labels bring their own colon, so `Fact` adds no separator:
// label "ProcessorCount:" with 8 gives the line "ProcessorCount:8".
class InfoText {
 public:
  void Section(std::string_view name) { _text += fmt::format("\n{}:{}\n", name, kRule); }
  template <class V>
  void Fact(std::string_view label, const V& value) {
    _text += fmt::format("{}{}\n", label, value);
  }
  // Chosen for bool values, so that they print as True or False. The conditional yields a `const
  // char*`, for which the template is the better match, so this call goes there and does not
  // recurse.
  void Fact(std::string_view label, bool value) { Fact(label, value ? "True" : "False"); }
  // Moves the text out, so it must be the last call on the builder.
  std::string Take() { return std::move(_text); }

 private:
  std::string _text;
};

// The unspecialised name is empty, so a type without its own line below would still compile but
// print a nameless memory line.
template <class T>
constexpr std::string_view kTypeName = "";
template <>
constexpr std::string_view kTypeName<Texture> = "Texture";
template <>
constexpr std::string_view kTypeName<Mesh> = "Mesh";
template <>
constexpr std::string_view kTypeName<AnimationClip> = "AnimationClip";
template <>
constexpr std::string_view kTypeName<AudioClip> = "AudioClip";

}  // namespace

std::string GameSystemInfo::GetNormalSystemInfo() {
  const velk::Device& device = velk::CurrentDevice();
  // May be null. From here on, `caps`, `backend` and `hasGpu` carry that case, so the facts below
  // need no check of their own.
  const velk::GraphicsDevice* graphics = velk::GraphicsDevice::Current();
  // Without a graphics device every graphics fact reads as absent.
  velk::GpuCapabilities none;
  none.maxTextureSize = 0;
  none.maxSamples = 0;
  none.instancing = false;
  none.constantBuffers = false;
  none.shaderLevel = 0;
  // `none` lives to the end of the function, so the reference stays valid whichever side is
  // chosen.
  const velk::GpuCapabilities& caps = graphics ? graphics->Capabilities() : none;
  const velk::GraphicsBackend backend =
      graphics ? graphics->Backend() : velk::GraphicsBackend::Null;
  const bool hasGpu = graphics != nullptr;

  InfoText info;
  info.Section("Device Info");
  info.Fact("BatteryLevel:", device.BatteryLevel());
  info.Fact("DeviceModel:", device.DeviceModel());
  info.Fact("DeviceType:", Velk::Text::EnumName(device.Type()));
  info.Fact("DeviceName:", device.DeviceName());
  // Megabytes, unlike the byte sums behind the memory text.
  info.Fact("SystemMemorySize:", device.SystemMemoryMb());

  info.Section("Graphics Info");
  info.Fact("GraphicsDeviceID:", caps.deviceId);
  info.Fact("GraphicsDeviceName:", caps.renderer);
  info.Fact("GraphicsDeviceType:", Velk::Text::EnumName(backend));
  info.Fact("GraphicsDeviceVendor:", caps.vendor);
  info.Fact("GraphicsDeviceVendorID:", caps.vendorId);
  info.Fact("GraphicsDeviceVersion:", caps.version);
  // The drawing interface has no query for video memory.
  info.Fact("GraphicsMemorySize:", 0);
  info.Fact("GraphicsMultiThreaded:", false);
  info.Fact("GraphicsShaderLevel:", caps.shaderLevel);
  // Texture coordinates start at the bottom, like the screen.
  info.Fact("GraphicsUVStartsAtTop:", false);
  info.Fact("MaxTextureSize:", caps.maxTextureSize);

  info.Section("OperatSystem Info");
  info.Fact("OperatingSystem:", device.OperatingSystem());

  info.Section("Processor Info");
  info.Fact("ProcessorCount:", device.ProcessorCount());
  info.Fact("ProcessorFrequency:", device.ProcessorFrequencyMhz());
  info.Fact("ProcessorType:", device.ProcessorType());

  // What the renderer itself offers on this device: one colour target a pass, array textures
  // and 32-bit indices on every device, and readbacks that wait for the GPU.
  info.Section("Feature Info");
  // One or zero: a count, so it goes through the template and prints as a number.
  info.Fact("SupportedRenderTargetCount:", hasGpu ? 1 : 0);
  info.Fact("Supports2DArrayTextures:", hasGpu);
  info.Fact("Supports32bitsIndexBuffer:", hasGpu);
  info.Fact("SupportsAsyncGPUReadback:", false);
  info.Fact("SupportsAsyncCompute:", false);
  info.Fact("SupportsComputeShaders:", caps.compute);
  info.Fact("SupportsGeometryShaders:", false);
  info.Fact("SupportsInstancing:", caps.instancing);
  info.Fact("SupportsMipStreaming:", false);
  info.Fact("SupportsMotionVectors:", false);
  // Prints the sample limit itself rather than True or False; 0 without a graphics device.
  info.Fact("SupportsMultisampledTextures:", caps.maxSamples);
  // Comes from the asset system's quality setting, not from the graphics device, so it is printed
  // even without one.
  info.Fact("ResQuality:", Velk::Text::EnumName(Velk::Res::AssetSystem::ResQuality()));
  // `hasGpu` must stay on the left: it stops the evaluation before a null `graphics` is used.
  // Shadows count as supported when a 24-bit depth texture can be rendered to.
  info.Fact("SupportsShadows:",
            hasGpu && graphics->SupportsRenderTargetFormat(velk::TextureFormat::Depth24));
  return info.Take();
}

std::string GameSystemInfo::GetSystemMemoryInfo() {
  // Each memory line starts with its own line break, so the tag stands alone on the first line and
  // "</size>" follows the last count directly.
  std::string text = "<size=40>";
  text += GetSystemInfo<Texture>();
  text += GetSystemInfo<Mesh>();
  text += GetSystemInfo<AnimationClip>();
  text += GetSystemInfo<AudioClip>();
  text += "</size>";
  return text;
}

template <class T>
std::string GameSystemInfo::GetSystemInfo() {
  // The sum is 64-bit because the loaded assets together can pass the 2 GB that 32 bits hold.
  int64_t bytes = 0;
  int count = 0;
  velk::ForEachLiveObjectOf<T>([&](T& object) {
    bytes += RuntimeMemory::SizeOf(object);
    ++count;
  });
  // Bytes to megabytes by 1024 twice: two textures of 1572864 bytes together give
  // "TextureTotalMemory:1.5M (2)" after the line break.
  const float megabytes = float(bytes) / 1024.0f / 1024.0f;
  return fmt::format("\n{}TotalMemory:{}M ({})", kTypeName<T>, megabytes, count);
}

// The template's body is visible only here, and the header declares these four as extern. A
// further type needs a `kTypeName` line, an extern line in the header and an instantiation here,
// or its callers fail to link.
template std::string GameSystemInfo::GetSystemInfo<Texture>();
template std::string GameSystemInfo::GetSystemInfo<Mesh>();
template std::string GameSystemInfo::GetSystemInfo<AnimationClip>();
template std::string GameSystemInfo::GetSystemInfo<AudioClip>();
