/*
 * Runs a WebSocket client around two queues. Once connected, a thread sends queued messages one by
 * one, while each receive completion stores its binary message and asks for the next, until a
 * close or an error ends the chain. Completions hold the object weakly and do nothing once it is
 * gone. Event handlers run inside the completion that raises them, on its thread.
 */
#include "net/web_socket.h"

#include "core/logging/logger.h"
#include "engine/base/error.h"
#include "engine/io/websocket.h"

namespace Tallowick {

// Codes outside the list become `Undefined`: 1000 passes through unchanged, 1012 does not.
WebSocketCloseCode WebSocketHelpers::ParseCloseCodeEnum(int32_t code) {
  switch (code) {
    case 0:
    case 1000:
    case 1001:
    case 1002:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
    case 1007:
    case 1008:
    case 1009:
    case 1010:
    case 1011:
    case 1015:
      return static_cast<WebSocketCloseCode>(code);
    default:
      return WebSocketCloseCode::Undefined;
  }
}

namespace {

void CheckScheme(const std::string& url) {
  auto colon = url.find("://");
  // Without "://" the whole text is taken as the scheme, so a bare host name is refused and shows
  // up in the error.
  std::string scheme = colon == std::string::npos ? url : url.substr(0, colon);
  if (scheme != "ws" && scheme != "wss") {
    throw velk::ArgumentError("WebSocket unsupported protocol: " + scheme);
  }
}

}  // namespace

std::shared_ptr<WebSocket> WebSocket::Create(const std::string& url,
                                             std::optional<Headers> headers) {
  CheckScheme(url);
  // `Connect` relies on `weak_from_this`, which yields a usable pointer only for an object owned
  // by a `shared_ptr`.
  return std::shared_ptr<WebSocket>(new WebSocket(url, headers.value_or(Headers{})));
}

WebSocket::WebSocket(std::string url, Headers headers)
    : _uri(std::move(url)), headers(std::move(headers)) {}

WebSocket::~WebSocket() {
  _closed = true;
  _mREvent.Set();
  if (_mSocket) _mSocket->Cancel();
  if (_sendThread.joinable()) {
    // The send thread owns the object while `SendLoop` runs, so the last reference may be released
    // there. A thread cannot join itself, hence the detach.
    if (_sendThread.get_id() == std::this_thread::get_id()) {
      _sendThread.detach();
    } else {
      _sendThread.join();
    }
  }
}

void WebSocket::Connect() {
  _mSocket = velk::WebSocketClient::Create();
  velk::WebSocketOptions options;
  options.headers.assign(headers.begin(), headers.end());
  options.subprotocols = _subprotocols;
  options.caFile = _caFile;
  options.maxMessageBytes = kMaxMessageBytes;
  std::weak_ptr<WebSocket> weak = weak_from_this();
  _mSocket->ConnectAsync(_uri, options, [weak](const std::string& error) {
    auto self = weak.lock();
    if (!self) return;
    if (!error.empty()) {
      Logger::LogError(error);
      self->RaiseError(error);
      self->RaiseClose(WebSocketCloseCode::Abnormal);
      self->_mSocket->Cancel();
      return;
    }
    // Open handlers finish before the first send or receive starts. Messages queued earlier are
    // not lost: the event stays set until the send loop first waits on it.
    self->RaiseOpen();
    self->_sendThread = std::thread([weak] {
      if (auto owner = weak.lock()) owner->SendLoop();
    });
    self->ReceiveNext(WebSocketCloseCode::Abnormal);
  });
}

// Asks for a single message, so each branch that wants more must call it again. Text messages are
// dropped, and `closeCode` is what handlers get if the connection ends in an error.
void WebSocket::ReceiveNext(WebSocketCloseCode closeCode) {
  std::weak_ptr<WebSocket> weak = weak_from_this();
  _mSocket->ReceiveAsync([weak, closeCode](velk::WebSocketMessage message) {
    auto self = weak.lock();
    if (!self) return;
    switch (message.kind) {
      case velk::WebSocketMessage::Kind::Binary:
        self->_messagesRec.Push(std::move(message.data));
        return self->ReceiveNext(closeCode);
      case velk::WebSocketMessage::Kind::Text:
        return self->ReceiveNext(closeCode);
      case velk::WebSocketMessage::Kind::Close: {
        // A close frame without a code leaves the connection's end abnormal.
        WebSocketCloseCode code = message.closeCode == 0
                                      ? WebSocketCloseCode::Abnormal
                                      : WebSocketHelpers::ParseCloseCodeEnum(message.closeCode);
        self->Close();
        self->_mSocket->Cancel();
        return self->RaiseClose(code);
      }
      case velk::WebSocketMessage::Kind::Error:
        Logger::LogError("WebSocket error " + message.error);
        self->_mSocket->Cancel();
        return self->RaiseClose(closeCode);
    }
  });
}

void WebSocket::SendLoop() {
  while (State() == WebSocketState::Open && !_closed) {
    _mREvent.Wait();
    // Reset before the queue is drained: a message pushed during or after the drain sets the event
    // again. Resetting afterwards could wipe out that signal and leave the message waiting.
    _mREvent.Reset();
    while (auto message = _messagesSend.TryPop()) {
      // Tested for each message, so those still queued when `Close` is called are not sent.
      if (State() != WebSocketState::Open || _closed) return;
      // Shared with the completion, which may still be inside `Set` when the wait returns.
      auto sent = std::make_shared<velk::ManualResetEvent>();
      _mSocket->SendAsync(std::move(*message), true, [sent](const std::string&) { sent->Set(); });
      // Waiting here keeps one send in flight at a time and the messages in queue order.
      sent->Wait();
    }
  }
}

void WebSocket::SendMsg(std::vector<uint8_t> bytes) {
  if (bytes.size() > kMaxMessageBytes) {
    Logger::LogError("WebSocket send refused: a message of " + std::to_string(bytes.size()) +
                     " bytes is larger than " + std::to_string(kMaxMessageBytes));
    return;
  }
  // Pushed before the event is set; the other way round, the loop could wake, find nothing and go
  // back to sleep.
  _messagesSend.Push(std::move(bytes));
  _mREvent.Set();
}

std::optional<std::vector<uint8_t>> WebSocket::GetOneMsg() { return _messagesRec.TryPop(); }

// Starts the closing handshake on an open connection and cancels one still connecting. It raises
// no close event itself; handlers hear of the end from the connect or receive completion.
void WebSocket::Close() {
  WebSocketState state = State();
  if (state == WebSocketState::Open) {
    _mSocket->CloseAsync(static_cast<uint16_t>(WebSocketCloseCode::Normal), "",
                         [](const std::string&) {});
  } else if (state == WebSocketState::Connecting && _mSocket) {
    _mSocket->Cancel();
  }
  _closed = true;
  // Set after `_closed`, so the send loop sees the flag when it wakes.
  _mREvent.Set();
}

void WebSocket::ResetUrl(const std::string& url) {
  CheckScheme(url);
  _uri = url;
}

void WebSocket::CancelConnection() {
  if (_mSocket) _mSocket->Cancel();
}

WebSocketState WebSocket::State() const {
  if (!_mSocket) return WebSocketState::Closed;
  // The cast relies on both enums numbering their states alike.
  return static_cast<WebSocketState>(_mSocket->State());
}

int32_t WebSocket::SubscribeOnOpen(WebSocketOpenEventHandler handler) {
  std::lock_guard lock(_handlersLock);
  _onOpen[++_nextHandler] = std::move(handler);
  return _nextHandler;
}

int32_t WebSocket::SubscribeOnError(WebSocketErrorEventHandler handler) {
  std::lock_guard lock(_handlersLock);
  _onError[++_nextHandler] = std::move(handler);
  return _nextHandler;
}

int32_t WebSocket::SubscribeOnClose(WebSocketCloseEventHandler handler) {
  std::lock_guard lock(_handlersLock);
  _onClose[++_nextHandler] = std::move(handler);
  return _nextHandler;
}

// The three maps draw ids from one counter, so an id belongs to one map at most and erasing it
// from the others does nothing. If an open handler gets 4, an error handler added next gets 5.
void WebSocket::Unsubscribe(int32_t id) {
  std::lock_guard lock(_handlersLock);
  _onOpen.erase(id);
  _onError.erase(id);
  _onClose.erase(id);
}

namespace {
// Handlers are called on a copy, after the lock is released, so one of them may subscribe or
// unsubscribe without deadlock. A handler removed during a raise can still get that one call.
template <class Map>
auto Copied(std::mutex& lock, const Map& handlers) {
  std::lock_guard guard(lock);
  std::vector<typename Map::mapped_type> out;
  for (const auto& [id, handler] : handlers)
    out.push_back(handler);
  return out;
}
}  // namespace

void WebSocket::RaiseOpen() {
  for (auto& handler : Copied(_handlersLock, _onOpen))
    handler();
}

void WebSocket::RaiseError(const std::string& message) {
  for (auto& handler : Copied(_handlersLock, _onError))
    handler(message);
}

void WebSocket::RaiseClose(WebSocketCloseCode code) {
  for (auto& handler : Copied(_handlersLock, _onClose))
    handler(code);
}

}  // namespace Tallowick
