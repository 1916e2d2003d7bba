/*
 * Runs one chat connection at a time as a small state machine whose changes go to Lua. A connect
 * builds a socket, subscribes handlers that post to the main thread and starts a timeout; a later
 * open, close or error moves the state. Each posted call carries its socket's address, so a call
 * from a socket that has been replaced or dropped is ignored. While connected, the frame update
 * pulls received messages out of the socket's queue.
 */
#include "net/zeb_net_manager.h"

#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "core/time/timer_system.h"
#include "engine/scene/scene_object.h"
#include "net/web_socket.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

ZEBNetManager* ZEBNetManager::Instance() {
  if (ZEBNetManager* found = _manager.Get()) return found;
  velk::SceneObject* object = velk::SceneObject::Create("ZEB");
  object->KeepAcrossSceneLoads();
  ZEBNetManager* created = object->AddComponent<ZEBNetManager>();
  _manager = created;
  return created;
}

ZEBNetManager* ZEBNetManager::TryInstance() { return _manager.Get(); }

// Setting the value already held sends nothing, so an error followed by its close reaches the
// scripts as one change. The field is stored before the event goes out, so a handler that reads
// the state sees the new value.
void ZEBNetManager::SetNetworkState(ENetworkState value) {
  if (value == _networkState) return;
  _networkState = value;
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnZEBNetStateChange,
                                              static_cast<int64_t>(value));
}

void ZEBNetManager::ConnectServer(const std::string& url) {
  if (_networkState == ENetworkState::Connecting) return;
  // The old connection goes before the URL is looked at, so an empty URL still disconnects.
  if (_networkState == ENetworkState::Connected) DisconnectServer();
  if (url.empty()) {
    Logger::LogError("url is empty");
    return;
  }
  // A connection that ended by itself left the state at `None` but its socket in place; this drops
  // that socket and its subscriptions.
  if (_webSocket) DisconnectServer();
  auto client = Tallowick::WebSocket::Create(url);
  if (!_caFile.empty()) client->SetCaFile(_caFile);
  velk::Weak<ZEBNetManager> self(this);
  // Used only for comparison and never dereferenced, so it may outlast the socket.
  const Tallowick::WebSocket* identity = client.get();
  // The client's handlers run on network threads; the state changes on the main thread.
  auto onMain = [self, identity](void (ZEBNetManager::*handle)(const Tallowick::WebSocket*)) {
    Loom::QueueOnMainThread([self, identity, handle] {
      if (ZEBNetManager* manager = self.Get()) (manager->*handle)(identity);
    });
  };
  _subscriptions = {
      client->SubscribeOnOpen([onMain] { onMain(&ZEBNetManager::OnSocketOpen); }),
      client->SubscribeOnClose(
          [onMain](Tallowick::WebSocketCloseCode) { onMain(&ZEBNetManager::OnSocketClose); }),
      client->SubscribeOnError(
          [onMain](const std::string&) { onMain(&ZEBNetManager::OnSocketError); }),
  };
  _webSocket = client;
  _url = url;
  SetNetworkState(ENetworkState::Connecting);
  client->Connect();
  // A close or error leaves the timeout running. If an attempt fails at 3 seconds and the next
  // starts at 4, the old timer would otherwise cut the new one off after 6.
  CancelTimer();
  _timerIndex =
      TimerSystem::Instance().DelaySeconds(kConnectTimeout, TimerCallback::Closure(this, [this] {
                                             // This timer has fired, so its index is forgotten
                                             // before anything can try to delete it.
                                             _timerIndex = -1;
                                             if (_networkState == ENetworkState::Connecting)
                                               DisconnectServer();
                                           }));
}

void ZEBNetManager::DisconnectServer() {
  if (!_webSocket) return;
  // Moving the socket out leaves the member null before the state event runs, so a script that
  // disconnects again from its handler returns at once, and calls still queued for the old socket
  // no longer match.
  std::shared_ptr<Tallowick::WebSocket> old = std::move(_webSocket);
  for (int32_t id : _subscriptions)
    old->Unsubscribe(id);
  _subscriptions.clear();
  // Set here directly, because the handlers that would report the close were just unsubscribed.
  SetNetworkState(ENetworkState::None);
  old->Close();
}

void ZEBNetManager::SendMsg(const std::vector<uint8_t>& msg) {
  if (_webSocket) _webSocket->SendMsg(msg);
}

void ZEBNetManager::OnSocketOpen(const Tallowick::WebSocket* client) {
  if (client != _webSocket.get()) return;
  CancelTimer();
  SetNetworkState(ENetworkState::Connected);
}

void ZEBNetManager::OnSocketClose(const Tallowick::WebSocket* client) {
  if (client != _webSocket.get()) return;
  SetNetworkState(ENetworkState::None);
}

void ZEBNetManager::OnSocketError(const Tallowick::WebSocket* client) {
  // The client reports its close right after the error; either one ends the connection.
  if (client != _webSocket.get()) return;
  SetNetworkState(ENetworkState::None);
}

void ZEBNetManager::Update() {
  if (_networkState != ENetworkState::Connected || !_webSocket) return;
  if (auto message = _webSocket->GetOneMsg()) {
    LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnZEBPushMsg,
                                                std::span<const uint8_t>(*message));
  }
}

void ZEBNetManager::CancelTimer() {
  if (_timerIndex >= 0) TimerSystem::Instance().DelTimer(_timerIndex);
  _timerIndex = -1;
}

void ZEBNetManager::OnDestroy() {
  CancelTimer();
  DisconnectServer();
  // Another instance may be the current one, and its reference must stay.
  if (_manager.Get() == this) _manager.Reset();
}
