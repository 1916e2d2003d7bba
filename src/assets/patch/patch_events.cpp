/*
 * Sends the content update's news to the scripts and brings their answer back to the event bus. A
 * failure event carries a callable built by `RetryAction`; when a script calls it, `Post` puts the
 * chosen `EPatchOperation` on the bus. Progress goes one way, as two plain events.
 */
#include "assets/patch/patch_events.h"

#include "assets/patch/patch_event_dispatcher.h"
#include "core/events/event_manager.h"
#include "engine/lua/lua_value.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

void PatchEventMessageDefine::Post(EPatchOperation operation) {
  // The message lives in this stack frame, so the pointer given to the bus is valid only until
  // this call returns.
  OperationEvent message(operation);
  EventManager::Instance()->PostMessage(EEventType::PatchOperationEvent, &message);
}

namespace {

/// An action for the scripts that posts `operation` when they call it.
velk::LuaValue RetryAction(EPatchOperation operation) {
  // Captures `operation` by value, because scripts may call the action long after this function
  // has returned. Arguments from the script are ignored.
  return velk::LuaValue(velk::LuaNativeFunction([operation](std::span<const velk::LuaValue>) {
    PatchEventMessageDefine::Post(operation);
    return velk::LuaValueList();
  }));
}

void SendRetry(int32_t event, EPatchOperation operation) {
  LuaEventManager::Instance()->SendEventToLua(event, velk::LuaValueList{RetryAction(operation)});
}

}  // namespace

void PatchEventDispatcher::SendDownloadFilesProgressMsg(float curProgress,
                                                        int64_t totalDownloadedSize,
                                                        int64_t totalSize, bool isUnzipping,
                                                        int32_t curPkgNum, int32_t totalPkgNum) {
  LuaEventManager* events = LuaEventManager::Instance();
  // The unzip flag travels as a number: 1.0 while unzipping, 0.0 while downloading.
  events->SendEventToLua(LuaEventKey::DownloadFilesProgress, isUnzipping ? 1.0f : 0.0f,
                         curProgress);
  events->SendEventToLua(LuaEventKey::DownloadFilesState, totalDownloadedSize, totalSize,
                         static_cast<int64_t>(curPkgNum), static_cast<int64_t>(totalPkgNum));
}

// The file name is not passed on; the retry concerns the whole download step, not one file.
void PatchEventDispatcher::SendWebFileDownloadFailedMsg(const std::string&) {
  SendRetry(LuaEventKey::DownloadFilesFail, EPatchOperation::TryDownloadWebFiles);
}

void PatchEventDispatcher::SendWebFileCheckFailedMsg(const std::string&) {
  SendRetry(LuaEventKey::WebFileCheckFailed, EPatchOperation::TryDownloadWebFiles);
}

void PatchEventDispatcher::SendManifestFailedMsg() {
  SendRetry(LuaEventKey::DownloadManifestFail, EPatchOperation::TryDownloadWebPatchManifest);
}
