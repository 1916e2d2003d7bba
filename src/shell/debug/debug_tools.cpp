#include "shell/debug/debug_tools.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/base/log.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

velk::HttpRequestSpec NoticeRequest(std::string url, const std::string& body,
                                    std::string contentType) {
  velk::HttpRequestSpec spec;
  spec.method = velk::HttpMethod::Post;
  spec.url = std::move(url);
  spec.body.assign(body.begin(), body.end());
  spec.contentType = std::move(contentType);
  return spec;
}

// The address itself carries the bot's token, so errors name the service, never the address.
void LogFailure(const velk::HttpRequest& request) {
  velk::LogError("the notice to the chat service failed: {}", request.ErrorText());
}

}  // namespace

DebugTools::DebugTools() {
  _settings.webhookBase = Environment("VELK_NOTICE_WEBHOOK");
  _settings.noticeRoomToken = Environment("VELK_NOTICE_ROOM_TOKEN");
  _settings.artRoomToken = Environment("VELK_ART_ROOM_TOKEN");
}

DebugTools& DebugTools::Instance() {
  static DebugTools debugTools;
  return debugTools;
}

std::string DebugTools::GetNoticeUrl(WechatRoom roomType) const {
  const std::string& token =
      roomType == WechatRoom::ArtRoom ? _settings.artRoomToken : _settings.noticeRoomToken;
  return _settings.webhookBase + "/open-apis/bot/v2/hook/" + token;
}

std::string DebugTools::EscapeJsonString(const std::string& value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '"':
        escaped += "\\\"";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string DebugTools::NoticeBody(const std::string& msg) {
  return R"({"msg_type": "text","content": {"text": ")" + EscapeJsonString(msg) + R"("}})";
}

velk::Routine DebugTools::SendMsgToWechat(std::string msg, WechatRoom room) {
  if (msg.empty()) co_return;
  auto request = velk::HttpClient::Instance().Start(
      NoticeRequest(GetNoticeUrl(room), NoticeBody(msg), "application/json"));
  co_yield velk::WaitUntil{[request] { return request->IsDone(); }};
  if (request->Succeeded()) {
    velk::LogInfo("{}", request->BodyText());
  } else {
    LogFailure(*request);
  }
}

void DebugTools::SendMsgToWechatSync(const std::string& msg, WechatRoom room) {
  if (msg.empty()) return;
  std::string text = msg;
  if (velk::Stores::IsConfigured() && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    // A run without graphics says where it works.
    text = "Work path: " + velk::Stores::PackagedFolder() + "\n\n" + msg;
  }
  velk::HttpRequestSpec spec =
      NoticeRequest(GetNoticeUrl(room), NoticeBody(text), "application/json;charset=utf-8");
  spec.timeout = std::chrono::seconds(5);
  auto request = velk::HttpClient::Instance().Start(std::move(spec));
  while (!request->IsDone()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    velk::HttpClient::Instance().Poll();
  }
  if (!request->Succeeded()) LogFailure(*request);
}
