// Short text notices to rooms of an outside chat service through its bot webhooks, also from runs
// without graphics (a build machine). The webhook base and the bots' tokens are settings with no
// built-in value; they are never written to the log.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/routine.h"

class DebugTools {
 public:
  enum class WechatRoom : int32_t { NoticeRoom = 0, ArtRoom = 1 };

  /// Where the notices go. Read once from VELK_NOTICE_WEBHOOK, VELK_NOTICE_ROOM_TOKEN and
  /// VELK_ART_ROOM_TOKEN; a developer tool may set them instead.
  struct Settings {
    std::string webhookBase;
    std::string noticeRoomToken;
    std::string artRoomToken;
  };

  static DebugTools& Instance();

  void Configure(Settings settings) { _settings = std::move(settings); }

  /// Posts the notice; the routine ends when the answer is in (logged), or at once for an empty
  /// message. Failures go to the error log.
  velk::Routine SendMsgToWechat(std::string msg, WechatRoom room);
  /// The same, blocking the calling thread until the request is done; the reply is not read.
  void SendMsgToWechatSync(const std::string& msg, WechatRoom room);
  std::string GetNoticeUrl(WechatRoom roomType) const;
  static std::string EscapeJsonString(const std::string& value);
  /// The body of a notice: {"msg_type": "text","content": {"text": "<escaped>"}}.
  static std::string NoticeBody(const std::string& msg);

 private:
  DebugTools();
  Settings _settings;
};
