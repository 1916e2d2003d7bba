#include "assets/patch/patch_manager.h"

namespace Velk::Res::Patch {

std::string PatchManager::GetWebDownloadURL(const std::string& cdnUrl, const std::string& season,
                                            const std::string& seasonVersion,
                                            const std::string& addressPath) {
  return cdnUrl + "/" + season + "/" + seasonVersion + "/" + addressPath;
}

std::string PatchManager::GetWebDownloadURL(const std::string& cdnUrl,
                                            const std::string& addressPath) {
  return cdnUrl + "/" + addressPath;
}

}  // namespace Velk::Res::Patch
