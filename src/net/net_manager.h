// The module through which the scripts use the game-server connection: connect, disconnect, send
// a message, read the state. Every frame it checks the network's reachability (every 0.5 s), ticks
// the connection and hands every received packet to the scripts. Registered by the start-up state
// Login; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/reflect/macros.h"
#include "net/net_model.h"

class VELK_REFLECT NetManager : public ModuleManager<NetManager> {
 public:
  static constexpr float _checkNetWorkIntervalTime = 0.5f;
  /// Limit of `GetNetObjSize`'s request.
  static constexpr int32_t kObjSizeTimeoutMs = 5000;

  void Start() override;
  void Tick(float deltaTime) override;

  void ConnectServer(const std::string& host, int32_t port);
  void DisconnectServer(DisconnectReason reason);
  void SendBytesMsg(uint16_t msgType, const std::vector<uint8_t>& bytesData);
  void SendExplicit(const std::string& content);
  /// Hands every packet the connection gives out, in order, to the scripts.
  void PickUpMsg();
  VELK_PROPERTY ENetworkState GetState() const { return _MainServer->State(); }
  VELK_PROPERTY bool GetIsExchangeEncrypt() const { return _MainServer->IsExchangeEncrypt(); }
  VELK_PROPERTY bool GetIsReady() const;
  /// The content length of `url` from a blocking HEAD request; 0 with `hasError` on any failure.
  static int64_t GetNetObjSize(const std::string& url, bool& hasError);
  void PrintSocketState() {}

  VELK_NATIVE NetModel& MainServer() { return *_MainServer; }

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<NetManager>;
  NetManager();

  std::unique_ptr<NetModel> _MainServer;
  int32_t _networkReachability = 0;
  float _escapeCheckTime = 0;
  static inline bool _isInitalLib = false;
};
