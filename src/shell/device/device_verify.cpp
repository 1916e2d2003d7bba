#include "shell/device/device_verify.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "sdk/crash_report_ins.h"
#include "shell/device/memory_utils.h"

namespace {

constexpr std::array<const char*, 3> kGpuFamilies = {
    GameDefine::AdrenoGpuKey, GameDefine::MaliGpuKey_G, GameDefine::MaliGpuKey_T};

std::string MemberText(const rapidjson::Value& object, const char* name) {
  const auto it = object.FindMember(name);
  if (it == object.MemberEnd() || !it->value.IsString()) return {};
  return {it->value.GetString(), it->value.GetStringLength()};
}

DeviceLevel ReadLevel(const rapidjson::Value& root, const char* name) {
  DeviceLevel level;
  const auto it = root.FindMember(name);
  if (it == root.MemberEnd() || !it->value.IsObject()) return level;
  const auto list = it->value.FindMember("DeviceList");
  if (list != it->value.MemberEnd() && list->value.IsArray()) {
    for (const auto& entry : list->value.GetArray()) {
      if (!entry.IsObject()) continue;
      level.DeviceList.push_back({MemberText(entry, "SocName"), MemberText(entry, "GpuName")});
    }
  }
  const auto common = it->value.FindMember("DeviceCommomData");
  if (common != it->value.MemberEnd() && common->value.IsObject()) {
    level.DeviceCommomData.MinMemory = MemberText(common->value, "MinMemory");
  }
  return level;
}

int32_t StoreGrade(DeviceLevelEnum grade, QualityLevel level) {
  UPlayerPrefs::SetEnum(DeviceVerify::DeviceLevelKey(), grade);
  return static_cast<int32_t>(level);
}

}  // namespace

const std::string& DeviceVerify::DeviceLevelKey() {
  static const std::string key = "DEVICE_LEVEL_KEY" + velk::CurrentDevice().ApplicationVersion();
  return key;
}

bool DeviceVerify::Demand() {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  if (!device) return false;
  const velk::GpuCapabilities& caps = device->Capabilities();
  const bool passes = caps.shaderLevel >= 30 && caps.instancing && caps.constantBuffers &&
                      device->SupportsTextureFormat(velk::TextureFormat::RGBA32F);
  if (!passes) return false;
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_DEVICE_PASS);
  return true;
}

int32_t DeviceVerify::GetDefaultQualityLevel() {
  DeviceLevelEnum grade = DeviceLevelEnum::None;
  try {
    grade = UPlayerPrefs::GetEnum(DeviceLevelKey(), DeviceLevelEnum::None);
  } catch (const std::exception& error) {
    // An unreadable grade counts as none, so that the device is graded again.
    Logger::LogError(std::string("Stored device level unreadable: ") + error.what());
  }
  switch (grade) {
    case DeviceLevelEnum::None:
      return static_cast<int32_t>(QualityLevel::None);
    case DeviceLevelEnum::Middle:
      return static_cast<int32_t>(QualityLevel::Normal);
    case DeviceLevelEnum::Low:
    case DeviceLevelEnum::Black:
      return static_cast<int32_t>(QualityLevel::Low);
    case DeviceLevelEnum::High:
    default:
      return static_cast<int32_t>(QualityLevel::High);
  }
}

DeviceLevelEnum DeviceVerify::GetDeviceLevel() {
  try {
    return UPlayerPrefs::GetEnum(DeviceLevelKey(), DeviceLevelEnum::Middle);
  } catch (const std::exception& error) {
    Logger::LogError(std::string("Stored device level unreadable: ") + error.what());
    return DeviceLevelEnum::Middle;
  }
}

int32_t DeviceVerify::MemCheck() {
  const int64_t wholeGigabytes = MemoryUtils::SystemMemSize() >> 10;
  return static_cast<int32_t>(std::min<int64_t>(wholeGigabytes - 1, 1));
}

void DeviceVerify::InitDevicesList() {
  _deviceJson.reset();
  const auto asset = velk::BuiltinResources::Load<velk::TextAsset>(GameDefine::DeviceInfoPath);
  if (!asset) return;
  rapidjson::Document document;
  const std::string& text = asset->GetText();
  document.Parse(text.data(), text.size());
  if (document.HasParseError() || !document.IsObject()) return;
  auto json = std::make_unique<DeviceJson>();
  json->HighDevice = ReadLevel(document, "HighDevice");
  json->MiddleDevice = ReadLevel(document, "MiddleDevice");
  json->LowDevice = ReadLevel(document, "LowDevice");
  json->BlackDevice = ReadLevel(document, "BlackDevice");
  _deviceJson = std::move(json);
}

int32_t DeviceVerify::SetHighQuality() {
  return StoreGrade(DeviceLevelEnum::High, QualityLevel::High);
}

int32_t DeviceVerify::SetNormalQuality() {
  return StoreGrade(DeviceLevelEnum::Middle, QualityLevel::Normal);
}

int32_t DeviceVerify::SetLowQuality() {
  return StoreGrade(DeviceLevelEnum::Low, QualityLevel::Low);
}

std::string DeviceVerify::NormaliseGpuName(const std::string& name) {
  std::string compact;
  compact.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isspace(byte)) continue;
    compact.push_back(static_cast<char>(std::tolower(byte)));
  }
  constexpr std::string_view kTrademark = "(tm)";
  for (size_t at = compact.find(kTrademark); at != std::string::npos;
       at = compact.find(kTrademark, at)) {
    compact.erase(at, kTrademark.size());
  }
  return compact;
}

bool DeviceVerify::IsContainDeviceByGpu(const DeviceLevel& deviceLevel,
                                        const std::string& gpuName) {
  return std::any_of(deviceLevel.DeviceList.begin(), deviceLevel.DeviceList.end(),
                     [&](const DeviceData& data) { return data.GpuName == gpuName; });
}

bool DeviceVerify::IsContainDeviceByMasterGpuNum(const DeviceLevel& deviceLevel,
                                                 const std::string& gpuName) {
  return std::any_of(
      deviceLevel.DeviceList.begin(), deviceLevel.DeviceList.end(),
      [&](const DeviceData& data) { return data.GpuName.find(gpuName) != std::string::npos; });
}

bool DeviceVerify::IsContainDeviceByGpuCompareNum(const DeviceLevel& deviceLevel,
                                                  const std::string& gpuName) {
  for (const DeviceData& data : deviceLevel.DeviceList) {
    for (const char* family : kGpuFamilies) {
      const bool sameFamily = data.GpuName.find(family) != std::string::npos &&
                              gpuName.find(family) != std::string::npos;
      // A newer member of the family sorts after the listed one.
      if (sameFamily && gpuName.compare(data.GpuName) > 0) return true;
    }
  }
  return false;
}

bool DeviceVerify::IsContainDeviceByMemory(const DeviceLevel& deviceLevel) {
  return IsContainDeviceByMemory(deviceLevel.DeviceCommomData.MinMemory);
}

bool DeviceVerify::IsContainDeviceByMemory(const DeviceLevelIOS& deviceLevel) {
  return IsContainDeviceByMemory(deviceLevel.DeviceCommomData.MinMemory);
}

bool DeviceVerify::IsContainDeviceByIdentifier(const DeviceLevelIOS& deviceLevel,
                                               const std::string& identifier) {
  return std::find(deviceLevel.DeviceList.begin(), deviceLevel.DeviceList.end(), identifier) !=
         deviceLevel.DeviceList.end();
}

bool DeviceVerify::IsContainDeviceByMemory(const std::string& minMemory) {
  int64_t threshold = 0;
  const char* end = minMemory.data() + minMemory.size();
  const auto [last, error] = std::from_chars(minMemory.data(), end, threshold);
  if (minMemory.empty() || error != std::errc() || last != end) return false;
  return MemoryUtils::SystemMemSize() >= threshold;
}

int32_t DeviceVerify::CheckDeviceQuality(const std::string& gpuName, bool isForce) {
  const int32_t stored = GetDefaultQualityLevel();
  if (stored != static_cast<int32_t>(QualityLevel::None) && !isForce) return stored;

  InitDevicesList();
  if (!_deviceJson) {
    Logger::LogError("Export json failed");
    return stored;
  }
  std::string name = gpuName;
  if (name.empty()) {
    if (const velk::GraphicsDevice* device = velk::GraphicsDevice::Current()) {
      name = device->Capabilities().renderer;
    }
  }
  name = NormaliseGpuName(name);

  const DeviceJson& json = *_deviceJson;
  using Setter = int32_t (*)();
  const std::array<std::pair<const DeviceLevel*, Setter>, 4> levels = {{
      {&json.HighDevice, &SetHighQuality},
      {&json.MiddleDevice, &SetNormalQuality},
      {&json.LowDevice, &SetLowQuality},
      {&json.BlackDevice, &SetBlackQuality},
  }};
  for (const auto& [level, set] : levels) {
    if (IsContainDeviceByGpu(*level, name)) return set();
  }
  for (const auto& [level, set] : levels) {
    if (IsContainDeviceByMasterGpuNum(*level, name)) return set();
  }
  // Only the two upper levels are reached by family: a newer chip is never graded down.
  for (size_t i = 0; i < 2; ++i) {
    if (IsContainDeviceByGpuCompareNum(*levels[i].first, name)) return levels[i].second();
  }
  for (size_t i = 0; i < 3; ++i) {
    if (IsContainDeviceByMemory(*levels[i].first)) return levels[i].second();
  }
  if (MemoryUtils::SystemMemSize() <= kBlackMemoryMb) return SetBlackQuality();
  return SetHighQuality();
}
