/*
 * Gathers memory figures and hardware names from three sources: a census of live engine objects,
 * the engine's heap and script state, and platform classes called through the bridge.
 * `MemoryUtils` forwards most calls to one shared implementation that `Imp` makes on first use,
 * while the installed memory comes straight from the device. The implementation looks up the
 * platform classes once, in its constructor, and its getters rely on the flags set there.
 * `GetMemoryInfo` puts the figures together into one text.
 */
#include "shell/device/memory_utils.h"

#include <fmt/format.h>

#include <array>

#include "engine/anim/animation_clip.h"
#include "engine/base/heap.h"
#include "engine/base/object_census.h"
#include "engine/content/bundle.h"
#include "engine/content/media_assets.h"
#include "engine/device/device.h"
#include "engine/device/platform_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "script/lua_manager.h"
#include "sdk/sdk_manager.h"
#include "shell/device/desktop_device_classes.h"
#include "shell/device/runtime_memory.h"

namespace {

using velk::BridgeValue;
using velk::PlatformBridge;

// The name stored in `MemInfo::typeName`. A kind without a specialisation would get an empty name.
template <class T>
constexpr const char* kKindName = "";
template <>
constexpr const char* kKindName<velk::Texture2D> = "Texture2D";
template <>
constexpr const char* kKindName<velk::RenderTexture> = "RenderTexture";
template <>
constexpr const char* kKindName<velk::Mesh> = "Mesh";
template <>
constexpr const char* kKindName<velk::AnimationClip> = "AnimationClip";
template <>
constexpr const char* kKindName<velk::Shader> = "Shader";
template <>
constexpr const char* kKindName<velk::Material> = "Material";
template <>
constexpr const char* kKindName<velk::AudioClip> = "AudioClip";
template <>
constexpr const char* kKindName<velk::Bundle> = "AssetBundle";

// The bridge may hand a number back as 32 or 64 bits. The narrow form is widened here, and the
// rest goes through the bridge's own conversion.
int64_t AsBytes(const BridgeValue& value) {
  if (const auto* small = std::get_if<int32_t>(&value)) return *small;
  return velk::BridgeAs<int64_t>(value);
}

}  // namespace

// Not virtual: the census is the same for every implementation, including one installed through
// `SetImp`. With no live object of the kind, both figures stay 0 and only the name is set.
template <class T>
MemInfo MemoryCommon::GetUsedByType() const {
  MemInfo info;
  info.typeName = kKindName<T>;
  velk::ForEachLiveObjectOf<T>([&info](T& object) {
    ++info.totalNum;
    info.totalSize += RuntimeMemory::SizeOf(object);
  });
  return info;
}

// `MemoryUtils::GetUsedByType` in the header calls this template without seeing its body, so each
// kind used elsewhere needs a line here or the program does not link.
template MemInfo MemoryCommon::GetUsedByType<velk::Texture2D>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::RenderTexture>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::Mesh>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::AnimationClip>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::Shader>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::Material>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::AudioClip>() const;
template MemInfo MemoryCommon::GetUsedByType<velk::Bundle>() const;

int32_t MemoryCommon::ReadableTexture() const {
  int32_t count = 0;
  velk::ForEachLiveObjectOf<velk::Texture2D>([&count](velk::Texture2D& texture) {
    if (texture.IsReadable()) ++count;
  });
  return count;
}

int64_t MemoryCommon::MonoUsedSize() const { return static_cast<int64_t>(velk::HeapBytesInUse()); }

// Already in kilobytes, unlike the byte figures around it, which is why `GetMemoryInfo` prints it
// undivided.
int64_t MemoryCommon::LuaUsedSize() const {
  const LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->GetLuaUsedMemorySize() : 0;
}

MemoryAndroid::MemoryAndroid() {
  PlatformBridge& bridge = PlatformBridge::Instance();
  const BridgeValue activity = bridge.GetStaticField(SDKManager::kPlayerClass, "currentActivity");
  // A missing class is remembered as false, and the getters then answer 0 or an empty string
  // without calling the bridge.
  memCls = bridge.HasClass(kMemInfoClass);
  // `Init` needs both the class and an activity to receive; an empty bridge value means that there
  // is no activity.
  if (memCls && !std::holds_alternative<std::monostate>(activity)) {
    const std::array<BridgeValue, 1> args{activity};
    bridge.CallStatic(kMemInfoClass, "Init", args);
  }
  cpuCls = bridge.HasClass(kCpuInfoClass);
  buildCls = bridge.HasClass(kBuildClass);
}

int64_t MemoryAndroid::UsedTotalSize() const {
  if (!memCls) return 0;
  return AsBytes(
      PlatformBridge::Instance().CallStatic(kMemInfoClass, "getCurProcessUsedMemoryByte"));
}

int64_t MemoryAndroid::UsedGLMemSize() const {
  if (!memCls) return 0;
  return AsBytes(
      PlatformBridge::Instance().CallStatic(kMemInfoClass, "getCurProcessUsedGLMemoryByte"));
}

std::string MemoryAndroid::cpuModel() const {
  if (!cpuCls) return {};
  return PlatformBridge::Instance().CallStatic<std::string>(kCpuInfoClass, "GetCPU");
}

// Reads a static string field of the platform's build class by name; the four getters below differ
// only in that name.
std::string MemoryAndroid::BuildField(const char* field) const {
  if (!buildCls) return {};
  return velk::BridgeAs<std::string>(PlatformBridge::Instance().GetStaticField(kBuildClass, field));
}

std::string MemoryAndroid::socHandware() const { return BuildField("HARDWARE"); }
std::string MemoryAndroid::socBoard() const { return BuildField("BOARD"); }
std::string MemoryAndroid::deviceBrand() const { return BuildField("BRAND"); }
std::string MemoryAndroid::deviceModel() const { return BuildField("MODEL"); }

MemoryCommon& MemoryUtils::Imp() {
  // Creation is lazy, and clearing `memImp` through `SetImp` leads back here. If the constructor
  // throws, `memImp` stays null and the next call tries again. The registration has to come first,
  // because the constructor looks the classes up and keeps the answers.
  if (!memImp) {
    // Off the phone, this machine answers for the platform classes.
    DesktopDeviceClasses::EnsureRegistered();
    memImp = std::make_unique<MemoryAndroid>();
  }
  return *memImp;
}

// Does not go through `Imp`, so an installed implementation has no effect on it.
int64_t MemoryUtils::SystemMemSize() { return velk::CurrentDevice().SystemMemoryMb(); }

std::string MemoryUtils::GetMemoryInfo() {
  // All eight censuses are taken before the text is built; each is a separate walk over the live
  // objects.
  const MemInfo textures = GetUsedByType<velk::Texture2D>();
  const MemInfo targets = GetUsedByType<velk::RenderTexture>();
  const MemInfo meshes = GetUsedByType<velk::Mesh>();
  const MemInfo clips = GetUsedByType<velk::AnimationClip>();
  const MemInfo shaders = GetUsedByType<velk::Shader>();
  const MemInfo materials = GetUsedByType<velk::Material>();
  const MemInfo sounds = GetUsedByType<velk::AudioClip>();
  const MemInfo bundles = GetUsedByType<velk::Bundle>();
  // Whole kilobytes, rounded down: 3 objects with 5000 bytes in total print as "3/4KB" after the
  // label.
  auto kind = [](const char* label, const MemInfo& info) {
    return fmt::format("{} {}/{}KB\n", label, info.totalNum, info.totalSize / 1024);
  };
  std::string text;
  // Integer division again drops the rest: 200000000 bytes print as 190MB.
  text += fmt::format("Memory Used {}MB\n", UsedTotalSize() / 1048576);
  text += fmt::format("Graphics Used {}MB\n", GraphicsUsedSize() / 1048576);
  text += kind("Texture", textures);
  text += fmt::format("Readable Texture {}\n", GetReadableTexture());
  text += kind("RenderTexture", targets);
  text += kind("Mesh", meshes);
  text += kind("AnimationClip", clips);
  text += kind("Shader", shaders);
  text += kind("Material", materials);
  text += kind("AudioClip", sounds);
  text += kind("AssetBundle", bundles);
  text += fmt::format("Mono {}KB\n", MonoUsedSize() / 1024);
  text += fmt::format("Lua {}KB\n", LuaUsedSize());
  return text;
}
