// The chat connection as the scripts use it: connect to a URL, disconnect, send one binary
// message. Its state reaches the scripts as event 9164, each received message as event 9165, at
// most one message a frame. A singleton component on a scene object of its own ("ZEB"), kept
// across scene loads; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "net/net_model.h"

namespace Tallowick {
class WebSocket;
}

class VELK_REFLECT ZEBNetManager : public velk::Component {
 public:
  /// Seconds a connect may take before the attempt is dropped.
  static constexpr float kConnectTimeout = 10.0f;

  /// The instance, made with its own scene object when there is none.
  VELK_PROPERTY static ZEBNetManager* Instance();
  VELK_NATIVE static ZEBNetManager* TryInstance();

  void ConnectServer(const std::string& url);
  void DisconnectServer();
  void SendMsg(const std::vector<uint8_t>& msg);
  VELK_PROPERTY ENetworkState GetNetworkState() const { return _networkState; }
  /// A different value is stored and sent to the scripts as event 9164.
  VELK_PROPERTY void SetNetworkState(ENetworkState value);

  /// Trusted roots for "wss" in place of the system's (tests, private servers).
  VELK_NATIVE void SetCaFile(std::string caFile) { _caFile = std::move(caFile); }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void CancelTimer();
  void OnSocketOpen(const Tallowick::WebSocket* client);
  void OnSocketClose(const Tallowick::WebSocket* client);
  void OnSocketError(const Tallowick::WebSocket* client);

  /// The instance; tests as null once the engine has destroyed it.
  static inline velk::Weak<ZEBNetManager> _manager;

  std::shared_ptr<Tallowick::WebSocket> _webSocket;
  std::vector<int32_t> _subscriptions;
  std::string _url;
  std::string _caFile;
  ENetworkState _networkState = ENetworkState::None;
  int32_t _timerIndex = -1;
};
