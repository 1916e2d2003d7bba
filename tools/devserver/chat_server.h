// The chat server: a websocket on loopback that passes every binary message a client sends to every
// connected client, the sender included, as one room. Text messages are ignored. Message contents
// are the scripts' business.
#pragma once

#include <cstdint>
#include <memory>

#include "devserver/server_threads.h"

namespace devserver {

class ChatServer : public LoopbackServer {
 public:
  /// Listens on 127.0.0.1:`port` (0: an ephemeral port).
  explicit ChatServer(uint16_t port = 0);
  ~ChatServer();
  /// Closes every client's connection with a close frame ("going away"), then stops listening.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace devserver
