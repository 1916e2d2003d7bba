#include "shell/debug/listener_android_native_log.h"

#include <cstdlib>

#include "assets/download/web_request.h"
#include "assets/system/asset_path_helper.h"
#include "core/crypto/crypt.h"
#include "core/io/u_file.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/device/platform_bridge.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/scene/scene_object.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Joined(const std::set<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) {
    if (!text.empty()) text += "|";
    text += key;
  }
  return text;
}

std::vector<std::string> Split(const std::string& text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + separator.size();
  }
}

std::string Without(const std::string& part, size_t count) {
  return part.size() > count ? part.substr(count) : std::string();
}

}  // namespace

std::string ListenerAndroidNativeLog::save_temp_Compiled_file() {
  return velk::Stores::PersistentFolder() + "/shaderCompiled.txt";
}

ListenerAndroidNativeLog::Settings& ListenerAndroidNativeLog::BuildServer() {
  static Settings settings{Environment("VELK_BUILD_SERVER"), Environment("VELK_BUILD_JOB"),
                           Environment("VELK_BUILD_USER"), Environment("VELK_BUILD_PASSWORD"),
                           Environment("VELK_BUILD_TRIGGER_TOKEN")};
  return settings;
}

std::string ListenerAndroidNativeLog::JENKINS_URL() {
  return BuildServer().server + "/job/" + Crypt::UrlEncode(BuildServer().job) +
         "/buildWithParameters";
}

void ListenerAndroidNativeLog::CreateListener() {
  if (!isOpenFun || velk::SceneObject::Find(kObjectName)) return;
  velk::SceneObject* object = velk::SceneObject::Create(kObjectName);
  object->KeepAcrossSceneLoads();
  object->AddComponent<ListenerAndroidNativeLog>();
}

void ListenerAndroidNativeLog::OnCreate() {
  try {
    const velk::BridgeValue command[] = {std::string("logcat -e Compiled shader -T 0")};
    velk::PlatformBridge::Instance().CallStatic(kLogClass, "RunLogCatFilter", command);
  } catch (const std::exception& error) {
    velk::LogWarning("the native log reader cannot start: {}", error.what());
  }
  velk::LogInfo("注册native 监听开始  {}", velk::Time::FrameCount());
  const std::string backup = UFile::ReadFileStr(save_temp_Compiled_file());
  if (!backup.empty()) {
    nativeLogs.insert(backup);
    velk::LogInfo("admin 备本地读取{}", backup);
    StartUpload(false);
  }
  _routines.Start(LoadPackageList(), this);
}

void ListenerAndroidNativeLog::Update() { _routines.Update(); }

velk::Routine ListenerAndroidNativeLog::LoadPackageList() {
  using Velk::Res::AssetPathHelper;
  const std::string url =
      "file://" + AssetPathHelper::ConvertToStreamingWWWPath(
                      AssetPathHelper::MakeStreamingLoadPath("shaderCompiled.txt"));
  auto request = velk::MakeRef<Velk::Download::WebGetRequest>(url);
  request->DownLoad();
  co_yield velk::WaitUntil{[request] { return request->IsDone(); }};
  if (request->HasError()) {
    request->ReportError();
    request->Dispose();
    co_return;
  }
  const std::vector<std::string> keys = Split(request->GetText(), "\r\n");
  packageSvcLists = std::make_unique<std::set<std::string>>(keys.begin(), keys.end());
  request->Dispose();
}

std::string ListenerAndroidNativeLog::VariantKey(const std::string& text) {
  const std::vector<std::string> parts = Split(text, ",");
  if (parts.size() < 4) return {};
  return parts[0] + "*" + Without(parts[1], 7) + "*" + Without(parts[2], 8) + "*" +
         Without(parts[3], 10);
}

void ListenerAndroidNativeLog::NativeLogMessageReceived(const std::string& nativeLog) {
  const size_t at = nativeLog.find(kMarker);
  if (at == std::string::npos || at == 0) return;
  const std::string text = nativeLog.substr(at + std::string_view(kMarker).size());
  const std::string key = VariantKey(text);
  if (key.empty()) return;
  if (packageSvcLists && packageSvcLists->contains(key)) return;
  nativeLogs.insert(key);
  if (!bCommiting) StartUpload(true);
  velk::LogInfo("注册 收集结果 shader + 1 {}", text);
}

void ListenerAndroidNativeLog::OnAppPause(bool paused) {
  if (!paused) {
    UFile::DeleteFile(save_temp_Compiled_file());
    return;
  }
  UFile::CreateFile(save_temp_Compiled_file(), Joined(nativeLogs));
  if (!bCommiting) StartUpload(false);
  velk::LogInfo("admin 备份到本地");
}

void ListenerAndroidNativeLog::StartUpload(bool withDelay) {
  bCommiting = true;
  _routines.Start(Upload(withDelay), this);
}

velk::Routine ListenerAndroidNativeLog::Upload(bool withDelay) {
  if (withDelay) co_yield velk::WaitForSeconds{3.0f};
  const std::string text = Joined(nativeLogs);
  if (!text.empty()) {
    // Every value of the query is percent-encoded; the credentials travel in a header.
    const Settings& server = BuildServer();
    velk::HttpRequestSpec spec;
    spec.url = JENKINS_URL() + "?token=" + Crypt::UrlEncode(server.triggerToken) +
               "&&mergesvcstr=" + Crypt::UrlEncode(text) +
               "&&username=" + Crypt::UrlEncode(UPlayerPrefs::GetString("willLoginAccount", ""));
    spec.headers.emplace_back("Authorization",
                              "Basic " + Crypt::Base64Encode(server.user + ":" + server.password));
    nativeLogs.clear();
    auto request = velk::HttpClient::Instance().Start(std::move(spec));
    co_yield velk::WaitUntil{[request] { return request->IsDone(); }};
    if (request->Succeeded()) {
      velk::LogInfo("admin 上传成功{}", request->ResponseCode());
    } else {
      // Back into the set, for the next upload; the address is not logged (it holds the token).
      nativeLogs.insert(text);
    }
  }
  co_yield velk::NextFrame{};
  bCommiting = false;
}
