#include "shell/debug/remote_debug.h"

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/crypto/crypt.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "script/lua_manager.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kTimestampHeader = "X-Velk-Timestamp";
constexpr const char* kNonceHeader = "X-Velk-Nonce";
constexpr const char* kDigestHeader = "X-Velk-Digest";

std::string& ConfiguredCredential() {
  static std::string credential;
  return credential;
}

RemoteDebugAuth::Clock& ConfiguredClock() {
  static RemoteDebugAuth::Clock clock;
  return clock;
}

std::string TextForm(const velk::LuaValue& value) {
  switch (value.GetKind()) {
    case velk::LuaValue::Kind::Nil:
      return "nil";
    case velk::LuaValue::Kind::Boolean:
      return value.AsBool() ? "True" : "False";
    case velk::LuaValue::Kind::Integer:
      return std::to_string(value.AsInteger());
    case velk::LuaValue::Kind::Number: {
      char text[32];
      std::snprintf(text, sizeof text, "%.14g", value.AsNumber());
      return text;
    }
    case velk::LuaValue::Kind::String:
      return value.AsString();
    default:
      return std::string(value.KindName());
  }
}

}  // namespace

// The HTTP side, on a worker thread of its own: reads one request at a time, hands POSTs to the
// main thread and waits for their reply text.
class RemoteDebugListener : public std::enable_shared_from_this<RemoteDebugListener> {
 public:
  using Handler = std::function<void(std::shared_ptr<RemoteDebugListener> listener,
                                     RemoteDebugRequest request)>;

  explicit RemoteDebugListener(Handler handler) : _handler(std::move(handler)) {}

  void Start(int32_t port) {
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), static_cast<uint16_t>(port));
    _acceptor->open(endpoint.protocol());
    _acceptor->set_option(asio::socket_base::reuse_address(true));
    _acceptor->bind(endpoint);
    _acceptor->listen();
    _port = _acceptor->local_endpoint().port();
    Accept();
    _worker = std::thread([self = shared_from_this()] { self->_io->run(); });
  }

  void Stop() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _replied.notify_all();
    if (!_io) return;
    _io->stop();
    if (_worker.joinable()) _worker.join();
    // The handlers still queued hold this listener and their sessions: ending the context destroys
    // them, which an io_context that lives inside its own handlers' target would never do. The
    // caller holds this listener meanwhile.
    _acceptor.reset();
    _io.reset();
  }

  int32_t Port() const { return _port; }

  /// Called by the main thread with the reply of the request in flight.
  void Reply(RemoteDebugResponse response, std::string text) {
    {
      std::lock_guard lock(_mutex);
      _response = std::move(response);
      _res = std::move(text);
    }
    _replied.notify_all();
  }

 private:
  struct Session {
    explicit Session(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    http::response<http::string_body> reply;
  };

  void Accept() {
    _acceptor->async_accept(
        [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
          if (error) return;
          self->Read(std::make_shared<Session>(std::move(socket)));
        });
  }

  void Read(const std::shared_ptr<Session>& session) {
    session->parser.body_limit(RemoteDebug::kMaxBodyBytes);
    session->stream.expires_after(std::chrono::seconds(RemoteDebug::kReadTimeoutSeconds));
    http::async_read(session->stream, session->buffer, session->parser,
                     [self = shared_from_this(), session](beast::error_code error, size_t) {
                       self->ListenerCallback(session, error);
                     });
  }

  // The completion of one wait: a whole POST goes to the main thread and its reply back out; the
  // next wait begins only after that reply, so requests are handled one at a time.
  void ListenerCallback(const std::shared_ptr<Session>& session, beast::error_code error) {
    if (error == http::error::body_limit) {
      Write(session, http::status::payload_too_large, "413", "");
      return;
    }
    if (error || session->parser.get().method() != http::verb::post) {
      // Anything but a whole POST gets no reply.
      Close(session);
      Accept();
      return;
    }
    const auto& message = session->parser.get();
    RemoteDebugRequest request;
    request.method = "POST";
    request.timestamp = std::string(message[kTimestampHeader]);
    request.nonce = std::string(message[kNonceHeader]);
    request.digest = std::string(message[kDigestHeader]);
    request.body = message.body();
    {
      std::lock_guard lock(_mutex);
      _res.reset();
    }
    _handler(shared_from_this(), std::move(request));
    std::unique_lock lock(_mutex);
    _replied.wait(lock, [this] { return _res.has_value() || _stopping; });
    if (_stopping) return;
    const auto status = static_cast<http::status>(_response.status);
    const std::string reason = _response.reason;
    std::string text = std::move(*_res);
    lock.unlock();
    Write(session, status, reason, std::move(text));
  }

  void Write(const std::shared_ptr<Session>& session, http::status status,
             const std::string& reason, std::string body) {
    auto& reply = session->reply;
    reply.version(11);
    reply.result(status);
    reply.reason(reason);
    reply.set(http::field::content_type, "text/plain; charset=utf-8");
    reply.keep_alive(false);
    reply.body() = std::move(body);
    reply.prepare_payload();
    session->stream.expires_after(std::chrono::seconds(RemoteDebug::kReadTimeoutSeconds));
    http::async_write(session->stream, reply,
                      [self = shared_from_this(), session](beast::error_code error, size_t) {
                        if (error)
                          Logger::LogError("Remote debug reply failed: " + error.message());
                        self->Close(session);
                        self->Accept();
                      });
  }

  void Close(const std::shared_ptr<Session>& session) {
    beast::error_code ignored;
    session->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    session->stream.close();
  }

  Handler _handler;
  std::unique_ptr<asio::io_context> _io = std::make_unique<asio::io_context>();
  std::unique_ptr<tcp::acceptor> _acceptor = std::make_unique<tcp::acceptor>(*_io);
  std::thread _worker;
  int32_t _port = 0;

  std::mutex _mutex;
  std::condition_variable _replied;
  bool _stopping = false;
  std::optional<std::string> _res;
  RemoteDebugResponse _response;
};

RemoteDebug::RemoteDebug() = default;

RemoteDebug::~RemoteDebug() { Stop(); }

void RemoteDebug::SetCredential(std::string credential) {
  ConfiguredCredential() = std::move(credential);
}

void RemoteDebug::SetClock(RemoteDebugAuth::Clock clock) { ConfiguredClock() = std::move(clock); }

void RemoteDebug::StartListen() {
  if (_httpListener) return;
  std::string credential = ConfiguredCredential();
  if (credential.empty()) {
    if (const char* fromEnvironment = std::getenv(kCredentialVariable)) {
      credential = fromEnvironment;
    }
  }
  if (credential.size() < RemoteDebugAuth::kMinCredentialBytes) {
    Logger::LogWarning("Remote debug listener not started: no developer credential configured");
    return;
  }
  _auth = std::make_shared<RemoteDebugAuth>(std::move(credential), ConfiguredClock());
  const velk::Weak<RemoteDebug> self(this);
  _httpListener = std::make_shared<RemoteDebugListener>(
      [self](std::shared_ptr<RemoteDebugListener> listener, RemoteDebugRequest request) {
        Loom::QueueOnMainThread([self, listener, request = std::move(request)] {
          RemoteDebugResponse response;
          std::string text;
          if (RemoteDebug* owner = self.Get()) text = owner->HandleRequest(request, response);
          listener->Reply(response, std::move(text));
        });
      });
  try {
    _httpListener->Start(Port);
  } catch (const std::exception& error) {
    // The listener stays, so that listening starts again only after a pause and resume.
    Logger::LogError(std::string("Remote debug listener failed to start: ") + error.what());
  }
}

void RemoteDebug::Stop() {
  if (!_httpListener) return;
  _httpListener->Stop();
  _httpListener.reset();
}

int32_t RemoteDebug::ListeningPort() const { return _httpListener ? _httpListener->Port() : 0; }

void RemoteDebug::OnAppPause(bool paused) {
  if (paused) {
    Stop();
  } else {
    StartListen();
  }
}

std::string RemoteDebug::HandleRequest(const RemoteDebugRequest& request,
                                       RemoteDebugResponse& response) {
  if (!_auth || !_auth->Accept(request.timestamp, request.nonce, request.digest, request.body)) {
    response.status = 401;
    response.reason = "Unauthorized";
    return {};
  }
  response.status = 200;
  response.reason = "200";
  try {
    LuaManager* lua = LuaManager::TryInstance();
    std::string script;
    if (!lua || !lua->LuaEnvExist() || !Crypt::Base64DecodeToString(request.body, script)) {
      return {};
    }
    const std::optional<velk::LuaValueList> results = lua->LoadString(script);
    if (!results || results->empty()) return "OK";
    std::string text;
    for (const velk::LuaValue& value : *results)
      text += TextForm(value) + "\n";
    return text;
  } catch (const std::exception& error) {
    return error.what();
  }
}
