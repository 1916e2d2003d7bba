/*
 * Builds, reads and writes the configuration record through the reflection-based JSON helper, with
 * a built-in record for when no copy can be read.
 */
#include "sdk/game_config.h"

#include "core/json/json_helper.h"
#include "engine/base/error.h"
#include "engine/base/log.h"

namespace {
constexpr const char* kGlobalContentPath = "/Hollo/AssetsBundle/Global";
}  // namespace

GameConfig GameConfig::BuiltInDefault() {
  GameConfig config;
  config.sdkType = ESDKType::QVTSDK;
  config.AppType = "Global";
  // The std::string wrapper is needed because two C strings cannot be joined with +.
  config.CDNUrl = {std::string(VELK_CONTENT_BASE_HOST) + kGlobalContentPath};
  return config;
}

std::optional<GameConfig> GameConfig::Parse(std::string_view json) {
  try {
    // ObjectFromJson reports bad text by throwing velk::Error; only that type becomes an empty
    // result, and other exceptions pass through.
    return Velk::Utility::JsonHelper::ObjectFromJson<GameConfig>(json);
  } catch (const velk::Error& error) {
    velk::LogWarning("gameconfig is not a valid configuration: {}", error.what());
    return std::nullopt;
  }
}

std::string GameConfig::ToJson() const { return Velk::Utility::JsonHelper::ObjectToJson(*this); }
