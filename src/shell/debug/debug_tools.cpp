#include "shell/debug/debug_tools.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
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

/// The host part of an address: behind the scheme and any user part, before the port and path.
std::string HostOf(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  std::string authority = address.substr(start, address.find('/', start) - start);
  const size_t user = authority.rfind('@');
  if (user != std::string::npos) authority.erase(0, user + 1);
  return authority.substr(0, authority.find(':'));
}

// The address carries the bot's token, so errors name the service, never the address; the
// transfer's own messages may name the host, which is left out as well.
void LogFailure(const velk::HttpRequest& request, const std::string& webhookBase) {
  std::string text = request.ErrorText();
  const std::string host = HostOf(webhookBase);
  constexpr std::string_view kService = "the chat service";
  for (size_t at = host.empty() ? std::string::npos : text.find(host); at != std::string::npos;
       at = text.find(host, at + kService.size())) {
    text.replace(at, host.size(), kService);
  }
  velk::LogError("the notice to the chat service failed: {}", text);
}

}  // namespace

DebugTools::DebugTools() {
  _settings.webhookBase = Environment("VELK_NOTICE_WEBHOOK");
  _settings.noticeRoomToken = Environment("VELK_NOTICE_ROOM_TOKEN");
  _settings.artRoomToken = Environment("VELK_ART_ROOM_TOKEN");
}

DebugTools& DebugTools::Instance() {
  static DebugTools _debugTools;
  return _debugTools;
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
    LogFailure(*request, _settings.webhookBase);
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
  if (!request->Succeeded()) LogFailure(*request, _settings.webhookBase);
}
