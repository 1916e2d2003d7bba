// The game configuration: where the content server is, which content versions the client holds,
// which edition it is and which platform SDK it talks to. One record is loaded at a time and owned
// by `SDKManager`; it is read from "gameconfig.txt" (sandbox copy, then packaged copy, then the
// built-in default) and written back to the sandbox after each content update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/macros.h"

/// The platform SDK kinds; the configuration stores them as integers.
enum class VELK_REFLECT ESDKType : int32_t { NOSDK = 0, QVTSDK = 1 };

class VELK_REFLECT GameConfig {
 public:
  /// Base URLs of the content server, in order of preference (scripts read them via `GetCdnUrl`).
  VELK_NATIVE std::vector<std::string> CDNUrl;
  VELK_FIELD int32_t ResourceVersion = 0;
  /// Content version per season: element N belongs to season "sN"; empty when the file has none.
  VELK_FIELD std::vector<int32_t> SeasonVersion;
  /// "Global", "TestGlobal" or "Tsev".
  VELK_FIELD std::string AppType;
  VELK_FIELD ESDKType sdkType = ESDKType::NOSDK;
  VELK_FIELD int32_t LanVer = 0;
  VELK_FIELD int32_t VerCode = 0;

  template <class V>
  VELK_NATIVE void VisitFields(V& v) {
    v("CDNUrl", CDNUrl);
    v("ResourceVersion", ResourceVersion);
    v("SeasonVersion", SeasonVersion);
    v("AppType", AppType);
    v("sdkType", sdkType);
    v("LanVer", LanVer);
    v("VerCode", VerCode);
  }

  /// The record used when no copy can be read: the global edition's content server and the
  /// publisher's SDK.
  VELK_NATIVE static GameConfig BuiltInDefault();
  /// The record in `json`, or none (logged) when the text is no valid configuration.
  VELK_NATIVE static std::optional<GameConfig> Parse(std::string_view json);
  /// One compact JSON object with all seven keys in field order.
  VELK_NATIVE std::string ToJson() const;
};
