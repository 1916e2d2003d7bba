// The one game-server connection behind `NetManager`: resolves the address, connects with a
// time-out, makes the channel and starts its key exchange, notices a dead channel and reports every
// state change to the scripts ("NetSystem.OnNoticeNetState"). Main thread only; the connect
// completion reaches it through `Loom`. Owned by `NetManager`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/reflect/macros.h"
#include "net/net_package.h"

namespace velk {
class TcpSocket;
enum class SocketError : uint8_t;
}  // namespace velk

class NetChannel;

/// The state of the game-server and chat connections; the numbers are those the scripts see.
enum class VELK_REFLECT ENetworkState : int32_t {
  None = 3,
  Connecting = 4,
  Connected = 5,
  ConnectTimeOut = 6,
};

enum class VELK_REFLECT DisconnectReason : int32_t {
  TimeOut = 0,
  LocalCutOff = 1,
  Other = 2,
  Refuse = 3
};

class NetModel {
 public:
  using OnConnectServer =
      std::function<void(std::shared_ptr<NetChannel> channel, velk::SocketError error)>;

  /// Seconds a connect may take before the attempt is dropped.
  static constexpr float kMaxConnectSeconds = 5.0f;

  explicit NetModel(std::string address = "0.0.0.0", int32_t port = 0);
  virtual ~NetModel();
  NetModel(const NetModel&) = delete;
  NetModel& operator=(const NetModel&) = delete;

  void ConnectServer(const std::string& host, int32_t port);
  void ConnectAsync(const std::string& remote, int32_t port, OnConnectServer callback);
  void DisconnectServer(DisconnectReason reason);
  void SendMsg(NetSendPackage package);
  std::optional<NetReceivePackage> PickMsg();
  /// Checks the channel while connected, and the connect time-out while connecting (in frame
  /// time, so a paused or stepped game measures it the same way).
  virtual void Tick(float deltaTime);

  ENetworkState State() const { return _state; }
  /// A different value is stored and reported to the scripts.
  void State(ENetworkState value);
  bool IsExchangeEncrypt() const { return _isExchangeEncrypt; }
  const std::string& Address() const { return _address; }
  int32_t Port() const { return _port; }
  void PrintSocketState() {}

  /// Runs before the model's own handling of a packet drain on a dead channel: the manager hands
  /// the packets still queued to the scripts.
  std::function<void()> onDrainBeforeClose;

 private:
  void ProcessConnected(const std::shared_ptr<velk::TcpSocket>& socket, velk::SocketError error,
                        const OnConnectServer& callback);
  void OnModelConnectServer(std::shared_ptr<NetChannel> channel, velk::SocketError error);
  void UpdateCheckState();
  void CloseSocket();

  std::string _address;
  int32_t _port = 0;
  ENetworkState _state = ENetworkState::None;
  std::shared_ptr<NetChannel> _mainChanel;
  bool _isExchangeEncrypt = false;
  std::shared_ptr<velk::TcpSocket> _socket;
  /// Frame time spent in the current connect attempt; no value while none waits.
  std::optional<float> _connectWaited;
  /// Queued completions hold it weakly, so none runs on a model that has gone.
  std::shared_ptr<int> _life = std::make_shared<int>(0);
};
