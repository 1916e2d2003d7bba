// The chat connection's websocket: wraps the engine's websocket client into two queues, received
// whole binary messages that the main thread pulls one at a time, and messages to send that a send
// loop of its own writes one after the other. Text messages from the server are dropped. The
// handlers run on network threads; their subscriber hands them to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/jobs/concurrent.h"

namespace velk {
class WebSocketClient;
}

namespace Tallowick {

enum class WebSocketState : int32_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

enum class WebSocketCloseCode : int32_t {
  NotSet = 0,
  Normal = 1000,
  Away = 1001,
  ProtocolError = 1002,
  UnsupportedData = 1003,
  Undefined = 1004,
  NoStatus = 1005,
  Abnormal = 1006,
  InvalidData = 1007,
  PolicyViolation = 1008,
  TooBig = 1009,
  MandatoryExtension = 1010,
  ServerError = 1011,
  TlsHandshakeFailure = 1015,
};

using WebSocketOpenEventHandler = std::function<void()>;
using WebSocketErrorEventHandler = std::function<void(const std::string& errorMsg)>;
using WebSocketCloseEventHandler = std::function<void(WebSocketCloseCode closeCode)>;

class WebSocketHelpers {
 public:
  /// The member of that value, or `Undefined` for any other number.
  static WebSocketCloseCode ParseCloseCodeEnum(int32_t code);
};

class IWebSocket {
 public:
  virtual ~IWebSocket() = default;
  /// Handlers are kept by the id the subscription returns.
  virtual int32_t SubscribeOnOpen(WebSocketOpenEventHandler handler) = 0;
  virtual int32_t SubscribeOnError(WebSocketErrorEventHandler handler) = 0;
  virtual int32_t SubscribeOnClose(WebSocketCloseEventHandler handler) = 0;
  virtual void Unsubscribe(int32_t id) = 0;
  virtual WebSocketState State() const = 0;
};

class WebSocket final : public IWebSocket, public std::enable_shared_from_this<WebSocket> {
 public:
  using Headers = std::map<std::string, std::string>;
  /// The largest message taken either way; a larger incoming one ends the connection, a larger
  /// outgoing one is refused and logged.
  static constexpr size_t kMaxMessageBytes = 4u << 20;
  static constexpr size_t kReceiveBufferSize = 8192;

  /// Throws `velk::ArgumentError` "WebSocket unsupported protocol: <scheme>" unless the URL's
  /// scheme is "ws" or "wss".
  static std::shared_ptr<WebSocket> Create(const std::string& url,
                                           std::optional<Headers> headers = std::nullopt);
  ~WebSocket() override;

  /// Connects, then runs the send loop and receives until the connection ends. Returns at once.
  void Connect();
  void SendMsg(std::vector<uint8_t> bytes);
  /// The oldest received message, or nothing.
  std::optional<std::vector<uint8_t>> GetOneMsg();
  /// The close handshake when open; cancels a connect in progress.
  void Close();
  /// Targets another URL from the next `Connect`; the same scheme check as `Create`.
  void ResetUrl(const std::string& url);
  /// Cancels every operation of the current connection; it ends as a failed one.
  void CancelConnection();
  WebSocketState State() const override;

  int32_t SubscribeOnOpen(WebSocketOpenEventHandler handler) override;
  int32_t SubscribeOnError(WebSocketErrorEventHandler handler) override;
  int32_t SubscribeOnClose(WebSocketCloseEventHandler handler) override;
  void Unsubscribe(int32_t id) override;

  /// Trusted roots in place of the system's (tests, private servers).
  void SetCaFile(std::string caFile) { _caFile = std::move(caFile); }

 private:
  WebSocket(std::string url, Headers headers);
  void ReceiveNext(WebSocketCloseCode closeCode);
  void SendLoop();
  void RaiseOpen();
  void RaiseError(const std::string& message);
  void RaiseClose(WebSocketCloseCode code);

  std::string _uri;
  Headers headers;
  std::vector<std::string> _subprotocols;
  std::string _caFile;
  std::shared_ptr<velk::WebSocketClient> _mSocket;
  velk::ConcurrentQueue<std::vector<uint8_t>> _messagesRec;
  velk::ConcurrentQueue<std::vector<uint8_t>> _messagesSend;
  velk::ManualResetEvent _mREvent;
  std::thread _sendThread;
  std::atomic<bool> _closed{false};

  mutable std::mutex _handlersLock;
  int32_t _nextHandler = 0;
  std::map<int32_t, WebSocketOpenEventHandler> _onOpen;
  std::map<int32_t, WebSocketErrorEventHandler> _onError;
  std::map<int32_t, WebSocketCloseEventHandler> _onClose;
};

}  // namespace Tallowick
