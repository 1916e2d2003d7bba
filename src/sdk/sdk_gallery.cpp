// The photo-gallery operations of SDKManager: picks, permissions and image loading.
#include <algorithm>

#include "core/io/u_file.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/log.h"
#include "engine/gfx/texture.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "sdk/sdk_manager.h"

namespace {

using BridgeList = std::vector<velk::BridgeValue>;

/// The picked image's path; empty when the user cancelled or the service failed.
std::string PickImage(const std::string& title, const std::string& mime) {
  return SDKManager::CallJavaFuncWithReturn<std::string>(SDKManager::kGalleryClass, "pickImage",
                                                         BridgeList{title, mime});
}

/// A nearest-texel copy of `source` that fits in `maxSize` a side.
velk::Ref<velk::Texture2D> Shrunk(velk::Texture2D& source, int32_t maxSize) {
  const int width = source.Width();
  const int height = source.Height();
  // The longer side decides: 4000x3000 with a limit of 1000 gives a scale of 0.25 and 1000x750.
  // The lower bound of 1 keeps thin images alive, as 4000x2 would otherwise end with a height of
  // 0.
  const double scale = double(maxSize) / std::max(width, height);
  const int newWidth = std::max(1, int(width * scale));
  const int newHeight = std::max(1, int(height * scale));
  const std::vector<velk::Color32> texels = source.GetPixels32();
  // Widening to size_t before multiplying keeps the texel count from being computed in int; the
  // index calculations below do the same.
  std::vector<velk::Color32> shrunk(size_t(newWidth) * newHeight);
  for (int y = 0; y < newHeight; ++y) {
    for (int x = 0; x < newWidth; ++x) {
      // Maps a target texel back to its source: at a scale of 0.25, column 999 reads column 3996.
      // The minimum stops rounding from stepping past the last column or row.
      const int sx = std::min(width - 1, int(x / scale));
      const int sy = std::min(height - 1, int(y / scale));
      shrunk[size_t(y) * newWidth + x] = texels[size_t(sy) * width + sx];
    }
  }
  auto result = velk::MakeRef<velk::Texture2D>(newWidth, newHeight);
  result->SetPixels32(shrunk);
  return result;
}

}  // namespace

// The pick comes back as a return value, so the event is sent from here and not by the listener. A
// cancelled pick or an unreadable picture sends no event at all.
void SDKManager::GetImgFromGallery(int32_t maxSize, const std::string& title,
                                   const std::string& mime) {
  const std::string path = PickImage(title, mime);
  if (path.empty()) return;
  velk::Ref<velk::Texture2D> texture = LoadImageAtPath(path, maxSize);
  if (!texture) return;
  LuaEventManager::Instance()->SendEventToLua(
      LuaEventKey::OnGetGalleryImg, velk::LuaValueList{velk::Ref<velk::Object>(texture.Get())});
}

void SDKManager::GetImgPathFromGallery(const std::string& getType, const std::string& title,
                                       const std::string& mime) {
  const std::string path = PickImage(title, mime);
  if (path.empty()) return;
  // The path is stored before the event goes out, so a handler can already read it. The key ends
  // in `getType`, which keeps the last pick of each type apart; the event itself carries only the
  // path.
  UPlayerPrefs::SetString("OnGetGalleryImgPath" + getType, path);
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnGetGalleryImgPath,
                                              std::vector<std::string>{path});
}

// Returns an empty reference when the file can't be read or decoded. A `maxSize` of 0 or less
// means no limit, and smaller pictures are never enlarged.
velk::Ref<velk::Texture2D> SDKManager::LoadImageAtPath(const std::string& path, int32_t maxSize) {
  const std::optional<UFile::Bytes> bytes = UFile::ReadFile(path);
  if (!bytes) return {};
  // The 1x1 size is only a start; the size check below works on the decoded dimensions.
  auto texture = velk::MakeRef<velk::Texture2D>(1, 1);
  if (!texture->LoadImage(*bytes)) {
    velk::LogWarning("gallery image is no picture: {}", path);
    return {};
  }
  if (maxSize > 0 && std::max(texture->Width(), texture->Height()) > maxSize)
    return Shrunk(*texture, maxSize);
  return texture;
}

int32_t SDKManager::GetGalleryPermission(int32_t permissionType, int32_t mediaType) {
  return CallJavaFuncWithReturn<int32_t>(kGalleryClass, "checkPermission",
                                         BridgeList{permissionType, mediaType});
}

// Unlike GetGalleryPermission, which returns its answer, this one hands it to the scripts as an
// event.
void SDKManager::RequestGalleryPermission(int32_t permissionType, int32_t mediaType) {
  const int32_t answer = CallJavaFuncWithReturn<int32_t>(kGalleryClass, "requestPermission",
                                                         BridgeList{permissionType, mediaType});
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnGetGalleryPermission,
                                              static_cast<int64_t>(answer));
}

void SDKManager::OpenGalleryPermissionSetting() { CallJavaFunc(kGalleryClass, "openSettings"); }
