// A websocket client for "ws" and "wss" URLs: connect with request headers and subprotocols,
// receive and send whole messages, the close handshake and a state. TLS checks the server's
// certificate (trusted chain, validity, host name) as the HTTP client does. Completions run on the
// engine's network threads, like those of `TcpSocket`.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velk {

enum class WebSocketState : uint8_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

struct WebSocketOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> subprotocols;
  /// Trusted root certificates in place of the system's (tests, private servers).
  std::string caFile;
  /// Limit of the TCP connect plus the TLS and websocket handshakes; zero means none.
  std::chrono::milliseconds handshakeTimeout{0};
  /// A larger incoming message fails the receive.
  size_t maxMessageBytes = 16u << 20;
};

struct WebSocketMessage {
  enum class Kind : uint8_t { Binary, Text, Close, Error };
  Kind kind = Kind::Error;
  /// The whole message, however many fragments it came in.
  std::vector<uint8_t> data;
  /// For `Close`: the peer's close code, 0 when its close frame carried none.
  uint16_t closeCode = 0;
  /// For `Error`: what went wrong.
  std::string error;
};

class WebSocketClient {
 public:
  /// Empty on success, otherwise the failure in a sentence.
  using Done = std::function<void(const std::string& error)>;
  using Received = std::function<void(WebSocketMessage)>;

  static std::shared_ptr<WebSocketClient> Create();
  ~WebSocketClient();  // NOLINT(bugprone-exception-escape): see the definition
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  /// True for a URL this client can connect to ("ws://" or "wss://" with a host).
  static bool IsSupportedUrl(const std::string& url);

  /// Connects and performs the handshakes. `done` runs once on a network thread. A URL that is not
  /// supported fails through `done` too. A client connects once; a new connection takes a new
  /// client.
  void ConnectAsync(std::string url, WebSocketOptions options, Done done);
  /// Waits for the next whole message. One receive at a time (a second one fails at once with
  /// `Error`). A close from the peer gives `Close`
  /// (the reply is sent for the caller); any failure gives `Error`, after which the client is
  /// closed.
  void ReceiveAsync(Received done);
  /// Sends one whole message. Sends and closes go out one after the other in the order asked for,
  /// from any thread; one asked for while the socket is not open fails through `done`.
  void SendAsync(std::vector<uint8_t> data, bool binary, Done done);
  /// Starts the close handshake with `code` and `reason` after the sends asked for before it;
  /// `done` runs when it ended.
  void CloseAsync(uint16_t code, std::string reason, Done done);
  /// Ends everything now without a handshake: a pending connect, receive or send completes with an
  /// error. Harmless twice.
  void Cancel();

  WebSocketState State() const;
  /// The subprotocol the server chose, empty when none (valid once open).
  std::string Subprotocol() const;

 private:
  struct Impl;
  WebSocketClient();
  std::shared_ptr<Impl> _impl;
};

}  // namespace velk
