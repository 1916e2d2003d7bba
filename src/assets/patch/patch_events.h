// What the content update tells its parts and the scripts: the steps that the scripts' retry
// actions and the update states post on the event bus (`PatchOperationEvent`), the update state's
// phases that the scripts are sent, and the downloader's states.
#pragma once

#include <cstdint>
#include <string>

#include "core/events/event_type.h"
#include "engine/reflect/macros.h"

enum class VELK_REFLECT EPatchOperation : int32_t {
  BeginingDownloadWebFiles = 0,
  TryRequestGameVersion = 1,
  TryDownloadWebPatchManifest = 2,
  TryDownloadWebFiles = 3,
};

enum class VELK_REFLECT EPatchStates : int32_t {
  GetWebPatchManifest = 0,
  GetDonwloadList = 1,
  DownloadWebFiles = 2,
  DownloadOver = 3,
};

enum class VELK_REFLECT EDownloaderStates : int32_t {
  None = 0,
  Loading = 1,
  Failed = 2,
  Succeed = 3,
  Forbid = 4,
};

class VELK_REFLECT PatchEventMessageDefine {
 public:
  /// The bus payload of `PatchOperationEvent`: which step of the update to take next.
  class OperationEvent : public IMessage {
   public:
    explicit OperationEvent(EPatchOperation operation) : operation(operation) {}
    EPatchOperation operation;
  };

  /// Posts an `OperationEvent` of `operation` on the bus.
  VELK_NATIVE static void Post(EPatchOperation operation);
};
