// The game server that the sample plays against. It speaks the game-server connection: the
// client's first frame carries its public key (and the server id it wants), the server answers with
// its own key masked by the build's key-reply mask, and every later client frame is ciphered under
// the client's transmit key with the packet counter as nonce. Server frames are plain.
//
// What a message does is up to the handlers: a table from message id to a function, filled by a
// module (the sample's is `RegisterSampleHandlers`). A message without a handler is logged and
// dropped. Note that this protocol does not authenticate the server.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/server_threads.h"

namespace devserver {

class GameSession {
 public:
  virtual ~GameSession() = default;
  /// Sends one server frame.
  virtual void Send(uint16_t num, std::span<const uint8_t> body) = 0;
  /// Ends the connection once the frames sent before have gone out.
  virtual void Close() = 0;
  /// The server id that the client asked for in its key exchange.
  virtual uint32_t ServerId() const = 0;
};

using GameHandler = std::function<void(GameSession& session, std::span<const uint8_t> body)>;

class GameHandlers {
 public:
  /// Replaces an earlier handler of the same id.
  void On(uint16_t num, GameHandler handler) { _handlers[num] = std::move(handler); }
  const GameHandler* Find(uint16_t num) const {
    auto found = _handlers.find(num);
    return found == _handlers.end() ? nullptr : &found->second;
  }

 private:
  std::map<uint16_t, GameHandler> _handlers;
};

/// How the server answers a connection's key packet, to try a client's failure paths.
enum class Handshake {
  Normal,
  /// A 6-byte frame: the exchange refused with code 7, written little-endian, then a close.
  Refuse,
  /// A frame whose length no frame can have, then a close.
  Garbage,
  /// A key reply of 16 bytes, then nothing.
  Short,
  /// No answer at all; the connection stays open until the client leaves.
  Silent,
  /// A key that unmasks to all zeros, which the client must refuse, then the real one.
  ZeroKeyFirst,
};

/// Reads a list such as "refuse,silent,zero-key-first"; nothing for an unknown name.
std::optional<std::vector<Handshake>> ParseHandshakes(std::string_view list);

/// The frames a game server has dealt with, over all its connections: a caller that counts the
/// frames it sent and received can tell when the server has answered all of them.
struct GameTraffic {
  /// Client frames read and answered (or, by a handshake that refuses, read and dropped).
  uint64_t handled = 0;
  /// Server frames written.
  uint64_t sent = 0;
  bool operator==(const GameTraffic&) const = default;
};

class GameServer : public LoopbackServer {
 public:
  /// Listens on 127.0.0.1:`port` (0: an ephemeral port).
  explicit GameServer(GameHandlers handlers, uint16_t port = 0);
  ~GameServer();
  /// The handshakes of the next connections, in the order they come; later ones are normal.
  void SetHandshakes(std::vector<Handshake> handshakes);
  /// A client frame counts once its handler has returned, so every answer to it is written by
  /// then. Any thread.
  GameTraffic Traffic() const;
  /// Reads `Traffic` also after the server is gone (the last counts then stay). Any thread.
  std::function<GameTraffic()> TrafficReader() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

/// The 32-byte key-reply mask of the build settings.
std::vector<uint8_t> KeyReplyMask();

/// The sample's messages: echo, login answer, the content version and an orderly close on request.
namespace sample {
inline constexpr uint16_t kEcho = 1001;
inline constexpr uint16_t kLogin = 1002;
inline constexpr uint16_t kLoginAnswer = 1003;
/// Asks for the content version the server offers; the answer is "major.minor.version" text.
inline constexpr uint16_t kVersionQuery = 1004;
inline constexpr uint16_t kVersionAnswer = 1005;
inline constexpr uint16_t kCloseRequest = 1009;
inline constexpr uint16_t kLastWord = 1010;
}  // namespace sample

/// The sample's handlers. The content version offered is the latest one under `contentRoot` (the
/// content server's tree), looked up at each query.
void RegisterSampleHandlers(GameHandlers& handlers, std::string contentRoot = {});

/// The latest content version in a content server's tree, as "major.minor.version" (the
/// application version's two numbers and the newest version list), or empty when it holds none.
std::string OfferedContentVersion(const std::string& contentRoot);

}  // namespace devserver
