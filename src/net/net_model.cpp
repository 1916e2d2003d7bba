/*
 * Drives one server connection through a small state machine. `ConnectServer` turns the host into
 * an address and starts a socket; its completion is queued to the main thread, where it builds the
 * channel and settles the state. From then on `Tick` does the watching: it counts the waiting time
 * of an open attempt and otherwise looks for a dead channel. Messages pass in either direction
 * only while the state is `Connected` and a channel exists.
 */
#include "net/net_model.h"

#include <arpa/inet.h>

#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "engine/base/clock.h"
#include "engine/io/tcp.h"
#include "net/net_channel.h"
#include "script/lua_manager.h"

namespace {

// `in6_addr` has room for either family, so one buffer serves both tries. A name such as
// "localhost" fails both and goes to the resolver.
bool IsLiteralAddress(const std::string& host) {
  in6_addr buffer{};
  return inet_pton(AF_INET, host.c_str(), &buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), &buffer) == 1;
}

}  // namespace

NetModel::NetModel(std::string address, int32_t port) : _address(std::move(address)), _port(port) {}

NetModel::~NetModel() {
  if (_mainChanel) _mainChanel->Dispose();
  CloseSocket();
}

void NetModel::State(ENetworkState value) {
  if (value == _state) return;
  // Stored before the script call, so a script that asks for the state during the notice already
  // sees the new one.
  _state = value;
  if (LuaManager* lua = LuaManager::TryInstance()) {
    lua->CallLuaFunc("NetSystem.OnNoticeNetState", {static_cast<int32_t>(value)});
  }
}

void NetModel::ConnectServer(const std::string& host, int32_t port) {
  if (_state == ENetworkState::Connecting || _state == ENetworkState::Connected) return;
  State(ENetworkState::Connecting);
  std::string remote = host;
  // The state is already `Connecting` here, so both ways to fail must put it back to `None`;
  // otherwise the guard at the top would turn away later attempts.
  if (!IsLiteralAddress(host)) {
    std::vector<std::string> addresses;
    try {
      addresses = velk::TcpSocket::ResolveHost(host);
    } catch (...) {
      State(ENetworkState::None);
      throw;
    }
    if (addresses.empty()) {
      Logger::LogError(std::to_string(velk::Time::FrameCount()) +
                       " NetModel.ConnectServer failed host:" + host +
                       " port:" + std::to_string(port));
      Logger::LogError("NetModel remote is null");
      State(ENetworkState::None);
      return;
    }
    remote = addresses.front();
  }
  ConnectAsync(remote, port, [this](std::shared_ptr<NetChannel> channel, velk::SocketError error) {
    OnModelConnectServer(std::move(channel), error);
  });
}

void NetModel::ConnectAsync(const std::string& remote, int32_t port, OnConnectServer callback) {
  auto socket = velk::TcpSocket::Create();
  _socket = socket;
  _connectWaited = 0.0f;
  // Held weakly, so a pending completion does not itself keep a replaced socket alive.
  std::weak_ptr<velk::TcpSocket> weak = socket;
  try {
    socket->ConnectAsync(
        remote, static_cast<uint16_t>(port), std::chrono::milliseconds(0),
        [this, life = std::weak_ptr<int>(_life), weak, callback = std::move(callback)](
            velk::SocketError error, const std::string&) {
          Loom::QueueOnMainThread([this, life, weak, error, callback] {
            // Must come first: the checks after it read members of a model that may be gone.
            if (life.expired()) return;
            auto socket = weak.lock();
            // A completion of an attempt that was replaced or dropped is ignored.
            if (!socket || socket != _socket || _state != ENetworkState::Connecting) return;
            ProcessConnected(socket, error, callback);
          });
        });
  } catch (const std::exception& e) {
    Logger::LogError(e.what());
    State(ENetworkState::None);
  }
}

void NetModel::ProcessConnected(const std::shared_ptr<velk::TcpSocket>& socket,
                                velk::SocketError error, const OnConnectServer& callback) {
  std::shared_ptr<NetChannel> channel;
  // After a failed attempt the callback gets a null channel together with the error.
  if (error == velk::SocketError::None && _socket) {
    channel = NetChannel::Create();
    channel->InitChannel(socket);
    _mainChanel = channel;
    if (!_isExchangeEncrypt) channel->ExchangeEncrypt();
  }
  callback(channel, error);
}

void NetModel::OnModelConnectServer(std::shared_ptr<NetChannel> channel, velk::SocketError error) {
  switch (error) {
    case velk::SocketError::None:
      _mainChanel = std::move(channel);
      _connectWaited.reset();
      State(ENetworkState::Connected);
      break;
    case velk::SocketError::Aborted:
      DisconnectServer(DisconnectReason::Other);
      break;
    case velk::SocketError::TimedOut:
      DisconnectServer(DisconnectReason::TimeOut);
      break;
    case velk::SocketError::Refused:
      DisconnectServer(DisconnectReason::Refuse);
      break;
    default:
      _connectWaited.reset();
      State(ENetworkState::None);
      break;
  }
}

void NetModel::CloseSocket() {
  if (!_socket) return;
  try {
    _socket->Close();
  } catch (const std::exception&) {
    // Closing a socket that already failed says nothing new.
  }
}

void NetModel::DisconnectServer(DisconnectReason reason) {
  try {
    _connectWaited.reset();
    CloseSocket();
    if (_mainChanel) {
      _mainChanel->Dispose();
      _mainChanel.reset();
      _socket.reset();
      // `ProcessConnected` starts a key exchange only while this is false, so the next connection
      // depends on this reset.
      _isExchangeEncrypt = false;
    }
    // Only `TimeOut` has a state of its own; a refused or aborted attempt ends in `None`.
    State(reason == DisconnectReason::TimeOut ? ENetworkState::ConnectTimeOut
                                              : ENetworkState::None);
  } catch (const std::exception& e) {
    Logger::LogError(std::string("NetModel.DisconnectServer exception:") + e.what());
    State(ENetworkState::None);
  }
}

void NetModel::SendMsg(NetSendPackage package) {
  if (_state == ENetworkState::Connected && _mainChanel) _mainChanel->SendMsg(std::move(package));
}

std::optional<NetReceivePackage> NetModel::PickMsg() {
  if (_state == ENetworkState::Connected && _mainChanel) return _mainChanel->PickMsg();
  return std::nullopt;
}

void NetModel::Tick(float deltaTime) {
  if (_state == ENetworkState::Connecting && _connectWaited) {
    *_connectWaited += deltaTime;
    // With ticks of 0.5 s the tenth one reaches 5.0 and drops the attempt. Leaving `Connecting`
    // also makes a completion that arrives later count for nothing.
    if (*_connectWaited >= kMaxConnectSeconds) {
      _connectWaited.reset();
      CloseSocket();
      State(ENetworkState::None);
    }
    return;
  }
  UpdateCheckState();
}

void NetModel::UpdateCheckState() {
  if (_state != ENetworkState::Connected || !_mainChanel) return;
  if (!_mainChanel->IsConnected()) {
    // Has to run before the disconnect: `PickMsg` needs both the `Connected` state and the
    // channel, and `DisconnectServer` takes away both.
    if (onDrainBeforeClose) onDrainBeforeClose();
    DisconnectServer(DisconnectReason::Other);
    return;
  }
  if (!_isExchangeEncrypt && _mainChanel->CurExchangeCryState() == NetChannel::EncryptState::Done) {
    _isExchangeEncrypt = true;
  }
}
