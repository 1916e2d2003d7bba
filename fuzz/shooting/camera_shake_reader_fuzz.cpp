// Feeds arbitrary text to the reader of the camera-shake table: it must either refuse the text
// with a clear error or give rows of finite, non-negative times and strengths.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/content/data_asset.h"
#include "shooting/map/map_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  try {
    velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("shake", text, error);
    if (!asset && error.empty()) abort();
    if (auto* table =
            asset ? asset->ValueAs<Velk::ShootingGame::CameraShakeScriptObj>() : nullptr) {
      std::string why;
      if (table->Validate(why)) {
        for (const auto& row : table->cameraShakeInfos) {
          if (!std::isfinite(row.duration) || row.duration < 0.0f || row.vibrato < 0) abort();
        }
      } else if (why.empty()) {
        abort();
      }
    }
    if (asset) asset->Destroy();
  } catch (const velk::Error&) {
  }
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
