// Compares each season's local manifest with the remote one, decides what to download and saves
// the merged result; also builds the content server's URLs under a version root.
#pragma once

#include <string>

#include "engine/reflect/macros.h"

namespace Velk::Res::Patch {

class VELK_REFLECT PatchManager {
 public:
  /// `cdnUrl` + "/" + `season` + "/" + `seasonVersion` + "/" + `addressPath`.
  static std::string GetWebDownloadURL(const std::string& cdnUrl, const std::string& season,
                                       const std::string& seasonVersion,
                                       const std::string& addressPath);
  /// `cdnUrl` + "/" + `addressPath`.
  static std::string GetWebDownloadURL(const std::string& cdnUrl, const std::string& addressPath);
};

}  // namespace Velk::Res::Patch
