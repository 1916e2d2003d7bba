/*
 * Forwards script calls to a single owned NetModel and pumps that model's received packets back
 * through LuaEventManager. Start prepares the crypto library and takes the first reachability
 * reading. Tick then refreshes that reading, advances the model and drains its packets. The cached
 * reading also gates new connections, so ConnectServer does nothing until Start has found a
 * network.
 */
#include "net/net_manager.h"

#include <sodium.h>

#include "core/logging/logger.h"
#include "engine/io/http.h"
#include "engine/io/network_status.h"
#include "net/net_channel.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

NetManager::NetManager() : _MainServer(std::make_unique<NetModel>()) {
  // Lets the model run the same drain as Tick before it closes. The captured pointer stays valid
  // because this object owns the model.
  _MainServer->onDrainBeforeClose = [this] { PickUpMsg(); };
}

void NetManager::Start() {
  ModuleManager<NetManager>::Start();
  if (!_isInitalLib) {
    // sodium_init returns 1 when already initialised, so only a negative result is a failure; the
    // flag then stays false and a later Start tries again.
    if (sodium_init() < 0) {
      Logger::LogError("NetManager: the cryptography library failed to initialise");
    } else {
      _isInitalLib = true;
    }
  }
  _networkReachability = static_cast<int32_t>(velk::CurrentReachability());
}

void NetManager::Tick(float deltaTime) {
  // The check runs on the tick after the sum reaches the interval: with 0.2 s frames the sum goes
  // 0.2, 0.4, 0.6 and the fourth tick checks.
  if (_escapeCheckTime < _checkNetWorkIntervalTime) {
    _escapeCheckTime += deltaTime;
  } else {
    _escapeCheckTime = 0;
    auto reachability = static_cast<int32_t>(velk::CurrentReachability());
    if (reachability != _networkReachability) {
      _networkReachability = reachability;
      // Disconnecting comes before the script call, so the scripts hear of the change after the
      // disconnect request.
      if (reachability == 0) DisconnectServer(DisconnectReason::LocalCutOff);
      if (LuaManager* lua = LuaManager::TryInstance()) {
        lua->CallLuaFunc("NetSystem.OnNoticeNetReachChange", {reachability});
      }
    }
  }
  _MainServer->Tick(deltaTime);
  PickUpMsg();
  ModuleManager<NetManager>::Tick(deltaTime);
}

void NetManager::Destroy() { _MainServer->DisconnectServer(DisconnectReason::Other); }

void NetManager::ConnectServer(const std::string& host, int32_t port) {
  if (_networkReachability == 0) return;
  _MainServer->ConnectServer(host, port);
}

void NetManager::DisconnectServer(DisconnectReason reason) {
  _MainServer->DisconnectServer(reason);
}

void NetManager::SendBytesMsg(uint16_t msgType, const std::vector<uint8_t>& bytesData) {
  NetSendPackage package;
  package.Num = msgType;
  package.BytesData = bytesData;
  _MainServer->SendMsg(std::move(package));
}

void NetManager::SendExplicit(const std::string& content) {
  if (content.empty()) return;
  NetSendPackage package;
  package.IsExplicit = true;
  package.BytesData.assign(content.begin(), content.end());
  _MainServer->SendMsg(std::move(package));
}

void NetManager::PickUpMsg() {
  while (auto package = _MainServer->PickMsg()) {
    LuaEventManager::Instance()->SendNetBytes(*package);
  }
}

bool NetManager::GetIsReady() const {
  return GetIsExchangeEncrypt() && GetState() == ENetworkState::Connected;
}

int64_t NetManager::GetNetObjSize(const std::string& url, bool& hasError) {
  // Set first so that each early return reports failure.
  hasError = true;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    Logger::LogError("url 有问题 " + url);
    return 0;
  }
  try {
    auto request =
        velk::HttpClient::RunBlocking({.method = velk::HttpMethod::Head,
                                       .url = url,
                                       .headers = {{"Connection", "close"}},
                                       .timeout = std::chrono::milliseconds(kObjSizeTimeoutMs)});
    if (!request->Succeeded()) {
      if (request->Result() != velk::HttpResult::ProtocolError) {
        Logger::LogError(url + " \n " + request->ErrorText());
      }
      return 0;
    }
    auto length = request->ResponseHeader("Content-Length");
    if (!length) return 0;
    hasError = false;
    return std::stoll(*length);
  } catch (const std::exception& e) {
    Logger::LogError(url + " \n " + e.what());
    // Needed because the flag is already cleared when stoll throws on a length that is not a
    // number.
    hasError = true;
    return 0;
  }
}
