// Turns the season download's callbacks into script events: progress (9506, then 9505), and a
// failed download or check (9508, 9509), each with a retry action that asks the update state to
// build a new download list.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"

class VELK_REFLECT PatchEventDispatcher {
 public:
  static void SendDownloadFilesProgressMsg(float curProgress, int64_t totalDownloadedSize,
                                           int64_t totalSize, bool isUnzipping, int32_t curPkgNum,
                                           int32_t totalPkgNum);
  static void SendWebFileDownloadFailedMsg(const std::string& name);
  static void SendWebFileCheckFailedMsg(const std::string& name);
  /// 9507 with an action that asks for the manifests again; sent by the update state.
  VELK_NATIVE static void SendManifestFailedMsg();
};
