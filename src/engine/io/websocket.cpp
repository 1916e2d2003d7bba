/*
 * Implements the websocket client over Beast, with a plain or a TLS stream chosen by the URL. A
 * connect runs through a chain of handlers: resolve, TCP connect, TLS handshake for "wss", then
 * the websocket handshake, which opens the client. All stream work runs on one strand. Sends and
 * closes share a queue that `Pump` drains one at a time, while receives run beside it with their
 * own guard. `Cancel` sets a flag that the connect steps test and closes the TCP socket under
 * whatever is pending.
 */
#include "engine/io/websocket.h"

#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <mutex>
#include <optional>

#include "engine/io/network_threads.h"

namespace velk {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

struct ParsedUrl {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;
};

std::optional<ParsedUrl> ParseUrl(const std::string& url) {
  ParsedUrl parsed;
  std::string_view rest(url);
  if (rest.substr(0, 6) == "wss://") {
    parsed.secure = true;
    rest.remove_prefix(6);
  } else if (rest.substr(0, 5) == "ws://") {
    rest.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  size_t slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  parsed.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // A query directly after the host needs a path in front, since an HTTP request target starts
  // with a slash.
  if (!parsed.target.empty() && parsed.target.front() == '?') parsed.target.insert(0, "/");
  // User names and passwords in the URL are refused. Only the authority is searched, so an "@" in
  // the path or query is fine.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 address contains colons itself, so its brackets mark where it ends: "[::1]:8080" gives
  // host "::1" and port "8080". After the bracket only a port may follow.
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  parsed.host = host;
  parsed.port = port.empty() ? (parsed.secure ? "443" : "80") : std::string(port);
  return parsed;
}

}  // namespace

struct WebSocketClient::Impl : std::enable_shared_from_this<Impl> {
  using Plain = websocket::stream<beast::tcp_stream>;
  using Secure = websocket::stream<asio::ssl::stream<beast::tcp_stream>>;

  Impl() : strand(asio::make_strand(detail::NetworkContext())), resolver(strand) {}

  asio::strand<asio::io_context::executor_type> strand;
  tcp::resolver resolver;
  std::optional<asio::ssl::context> tls;
  // At most one of `plain` and `secure` is set, by the first connect that gets that far. Neither
  // is reset afterwards, so handlers may keep a reference to the stream as long as they hold the
  // `Impl`.
  std::unique_ptr<Plain> plain;
  std::unique_ptr<Secure> secure;
  beast::flat_buffer readBuffer;
  // Written from the strand and by `Cancel`, read from any thread. A client that has not connected
  // yet reports `Closed`.
  std::atomic<WebSocketState> state{WebSocketState::Closed};
  std::atomic<bool> cancelled{false};
  // Guards `subprotocol`, which the strand writes and callers read from their own threads.
  mutable std::mutex subprotocolMutex;
  std::string subprotocol;

  /// Sends and closes wait here so that only one write is ever in flight, whoever calls.
  struct Outgoing {
    bool close = false;
    // Null for a close, which `Pump` handles before it would touch the payload.
    std::shared_ptr<std::vector<uint8_t>> payload;
    bool binary = true;
    websocket::close_reason why;
    Done done;
  };
  std::deque<Outgoing> outgoing;
  bool writing = false;
  bool reading = false;

  /// Starts the next queued write unless one is in flight. Runs on the strand.
  void Pump() {
    // With sends A, B and C queued, A starts and sets `writing`, which ends the loop; A's handler
    // calls `Pump` again to start B. The loop goes round more than once only to fail entries that
    // cannot be sent.
    while (!writing && !outgoing.empty()) {
      Outgoing next = std::move(outgoing.front());
      outgoing.pop_front();
      // Entries are not held back for a connection that is still being made: they fail at once.
      // Those queued behind a close fail here too, when the close has ended.
      if (state != WebSocketState::Open) {
        next.done("the websocket is not open");
        continue;
      }
      writing = true;
      WithStream([&](auto& ws) {
        if (next.close) {
          state = WebSocketState::Closing;
          // `writing` stays set until the close handshake ends, so no send can start after the
          // close frame.
          ws.async_close(
              next.why, [self = shared_from_this(), done = next.done](const error_code& error) {
                self->writing = false;
                self->state = WebSocketState::Closed;
                done(error ? "websocket close failed: " + error.message() : std::string());
                self->Pump();
              });
          return;
        }
        ws.binary(next.binary);
        // The handler keeps a share of the payload, because the buffer passed to Beast only points
        // at the bytes and they must live until the write completes.
        ws.async_write(asio::buffer(*next.payload),
                       [self = shared_from_this(), payload = next.payload, done = next.done](
                           const error_code& error, size_t) {
                         self->writing = false;
                         if (error) self->state = WebSocketState::Closed;
                         done(error ? "websocket send failed: " + error.message() : std::string());
                         self->Pump();
                       });
      });
    }
  }

  // Calls `f` with the stream in use, so that the same code is compiled for both stream types.
  // Without a stream it does nothing.
  template <class F>
  void WithStream(F&& f) {
    if (plain) {
      f(*plain);
    } else if (secure) {
      f(*secure);
    }
  }

  // The common end of a failed connect. The state changes before `done` runs, so the callback
  // already sees `Closed`.
  void Fail(const Done& done, const std::string& error) {
    state = WebSocketState::Closed;
    CloseSocket();
    done(error);
  }

  // Closes the TCP socket below the TLS and websocket layers, so no close frame is sent and
  // pending operations complete with an error. The resolver is cancelled too, for a connect that
  // is still looking up its host. Must run on the strand.
  void CloseSocket() {
    error_code ignored;
    resolver.cancel();
    if (plain) beast::get_lowest_layer(*plain).socket().close(ignored);
    if (secure) beast::get_lowest_layer(*secure).socket().close(ignored);
  }

  template <class Stream>
  void Handshake(Stream& ws, const ParsedUrl& url, const WebSocketOptions& options, Done done) {
    // Ends the deadline set for the TCP connect and the TLS handshake. From here the websocket
    // stream keeps its own time-outs, and a deadline left on the lower layer would cut an open
    // connection.
    beast::get_lowest_layer(ws).expires_never();
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
    if (options.handshakeTimeout.count() > 0) timeouts.handshake_timeout = options.handshakeTimeout;
    ws.set_option(timeouts);
    ws.read_message_max(options.maxMessageBytes);
    // The names are offered in one header, in order of preference: "chat" and "v2" become "chat,
    // v2".
    std::string protocols;
    for (const auto& name : options.subprotocols) {
      if (!protocols.empty()) protocols += ", ";
      protocols += name;
    }
    // Beast calls this while it builds the upgrade request, so it holds its own copies. `set`
    // replaces a field of the same name, so a non-empty subprotocol list wins over such a header
    // given by the caller.
    ws.set_option(websocket::stream_base::decorator(
        [headers = options.headers, protocols](websocket::request_type& request) {
          for (const auto& [name, value] : headers)
            request.set(name, value);
          if (!protocols.empty())
            request.set(beast::http::field::sec_websocket_protocol, protocols);
        }));
    // Shared with the handler because Beast fills it in after this method has returned.
    auto response = std::make_shared<websocket::response_type>();
    std::string host = url.host + ":" + url.port;
    ws.async_handshake(*response, host, url.target,
                       [self = shared_from_this(), response, done](const error_code& error) {
                         if (error || self->cancelled) {
                           self->Fail(done, error ? "websocket handshake failed: " + error.message()
                                                  : "the connect was cancelled");
                           return;
                         }
                         {
                           std::lock_guard lock(self->subprotocolMutex);
                           self->subprotocol =
                               std::string((*response)[beast::http::field::sec_websocket_protocol]);
                         }
                         // Comes after the subprotocol is stored, so that a thread which sees
                         // `Open` can already read it.
                         self->state = WebSocketState::Open;
                         done({});
                       });
  }

  // Continues after the TCP connect: a plain stream goes straight to the websocket handshake, a
  // secure one does the TLS handshake first.
  void Connected(const ParsedUrl& url, const WebSocketOptions& options, Done done) {
    if (plain) {
      Handshake(*plain, url, options, std::move(done));
      return;
    }
    SSL* ssl = secure->next_layer().native_handle();
    // Names the host in the TLS greeting, so that a server with several sites can choose its
    // certificate. It has to be set before the handshake starts.
    if (!SSL_set_tlsext_host_name(ssl, url.host.c_str())) {
      Fail(done, "cannot set the TLS server name");
      return;
    }
    // A valid chain only shows that a trusted authority issued the certificate; this also requires
    // that it was issued for this host.
    secure->next_layer().set_verify_callback(asio::ssl::host_name_verification(url.host));
    secure->next_layer().async_handshake(
        asio::ssl::stream_base::client,
        [self = shared_from_this(), url, options, done](const error_code& error) {
          // `Cancel` can come after the handshake succeeded but before this handler runs, so
          // success alone is not enough to go on. The other connect handlers test the flag for the
          // same reason.
          if (error || self->cancelled) {
            self->Fail(done, error ? "TLS handshake failed: " + error.message()
                                   : "the connect was cancelled");
            return;
          }
          self->Handshake(*self->secure, url, options, done);
        });
  }
};

WebSocketClient::WebSocketClient() : _impl(std::make_shared<Impl>()) {}

// Only an allocation in Cancel can throw, and running out of memory ends the program anyway.
WebSocketClient::~WebSocketClient() { Cancel(); }  // NOLINT(bugprone-exception-escape)

std::shared_ptr<WebSocketClient> WebSocketClient::Create() {
  return std::shared_ptr<WebSocketClient>(new WebSocketClient());
}

bool WebSocketClient::IsSupportedUrl(const std::string& url) { return ParseUrl(url).has_value(); }

void WebSocketClient::ConnectAsync(std::string url, WebSocketOptions options, Done done) {
  auto impl = _impl;
  asio::post(impl->strand, [impl, url = std::move(url), options = std::move(options),
                            done = std::move(done)]() mutable {
    // Calls `done` directly, because `Fail` would close the connection that the first call made or
    // is still making.
    if (impl->plain || impl->secure) {
      done("a websocket client connects only once");
      return;
    }
    auto parsed = ParseUrl(url);
    if (!parsed) {
      impl->Fail(done, "not a websocket URL: " + url);
      return;
    }
    if (impl->cancelled) {
      impl->Fail(done, "the connect was cancelled");
      return;
    }
    impl->state = WebSocketState::Connecting;
    if (parsed->secure) {
      impl->tls.emplace(asio::ssl::context::tls_client);
      error_code error;
      // A given file replaces the system's roots: they are then not loaded at all.
      if (options.caFile.empty()) {
        impl->tls->set_default_verify_paths(error);
      } else {
        impl->tls->load_verify_file(options.caFile, error);
      }
      if (error) {
        impl->Fail(done, "cannot load trusted certificates: " + error.message());
        return;
      }
      // Must precede the creation of the stream, which takes its verify mode from the context at
      // that moment.
      impl->tls->set_verify_mode(asio::ssl::verify_peer);
      impl->secure = std::make_unique<Impl::Secure>(impl->strand, *impl->tls);
    } else {
      impl->plain = std::make_unique<Impl::Plain>(impl->strand);
    }
    impl->resolver.async_resolve(
        parsed->host, parsed->port,
        [impl, url = *parsed, options, done](const error_code& error,
                                             tcp::resolver::results_type found) {
          if (error || impl->cancelled) {
            impl->Fail(done, error ? "cannot resolve " + url.host + ": " + error.message()
                                   : "the connect was cancelled");
            return;
          }
          auto onConnect = [impl, url, options, done](const error_code& error,
                                                      const tcp::endpoint&) {
            if (error || impl->cancelled) {
              impl->Fail(done, error ? "cannot connect to " + url.host + ": " + error.message()
                                     : "the connect was cancelled");
              return;
            }
            impl->Connected(url, options, done);
          };
          impl->WithStream([&](auto& ws) {
            auto& lowest = beast::get_lowest_layer(ws);
            if (options.handshakeTimeout.count() > 0)
              lowest.expires_after(options.handshakeTimeout);
            lowest.async_connect(found, onConnect);
          });
        });
  });
}

void WebSocketClient::ReceiveAsync(Received done) {
  auto impl = _impl;
  asio::post(impl->strand, [impl, done = std::move(done)] {
    auto fail = [&](std::string error) {
      WebSocketMessage message;
      message.kind = WebSocketMessage::Kind::Error;
      message.error = std::move(error);
      done(std::move(message));
    };
    if (!impl->plain && !impl->secure) {
      fail("the websocket is not connected");
      return;
    }
    // The stream allows one read at a time and `readBuffer` holds one message, so a second receive
    // is turned away without disturbing the first.
    if (impl->reading) {
      fail("a receive is already waiting");
      return;
    }
    impl->reading = true;
    impl->WithStream([&](auto& ws) {
      ws.async_read(impl->readBuffer, [impl, done, &ws](const error_code& error, size_t) {
        // Cleared before `done` runs, so that the callback can ask for the next message.
        impl->reading = false;
        WebSocketMessage message;
        // Beast reports this once a close frame has been received and answered, so it is a normal
        // end and gives `Close`, not `Error`.
        if (error == websocket::error::closed) {
          message.kind = WebSocketMessage::Kind::Close;
          message.closeCode = uint16_t(ws.reason().code);
          impl->state = WebSocketState::Closed;
        } else if (error) {
          message.kind = WebSocketMessage::Kind::Error;
          message.error = impl->cancelled ? "the websocket was cancelled" : error.message();
          impl->state = WebSocketState::Closed;
          impl->CloseSocket();
        } else {
          message.kind =
              ws.got_binary() ? WebSocketMessage::Kind::Binary : WebSocketMessage::Kind::Text;
          auto bytes = impl->readBuffer.data();
          const auto* begin = static_cast<const uint8_t*>(bytes.data());
          message.data.assign(begin, begin + bytes.size());
          // Empties the buffer for the next message; otherwise the next receive would deliver
          // these bytes again in front of its own.
          impl->readBuffer.consume(bytes.size());
        }
        done(std::move(message));
      });
    });
  });
}

void WebSocketClient::SendAsync(std::vector<uint8_t> data, bool binary, Done done) {
  auto impl = _impl;
  Impl::Outgoing send;
  // The data moves into shared storage, so the caller has nothing to keep alive after this
  // returns.
  send.payload = std::make_shared<std::vector<uint8_t>>(std::move(data));
  send.binary = binary;
  send.done = std::move(done);
  asio::post(impl->strand, [impl, send = std::move(send)]() mutable {
    impl->outgoing.push_back(std::move(send));
    impl->Pump();
  });
}

void WebSocketClient::CloseAsync(uint16_t code, std::string reason, Done done) {
  auto impl = _impl;
  Impl::Outgoing close;
  close.close = true;
  close.why.code = code;
  close.why.reason = reason;
  close.done = std::move(done);
  // Goes through the same queue as the sends, which is what lets those asked for earlier go out
  // first.
  asio::post(impl->strand, [impl, close = std::move(close)]() mutable {
    impl->outgoing.push_back(std::move(close));
    impl->Pump();
  });
}

void WebSocketClient::Cancel() {
  if (_impl->cancelled.exchange(true)) return;
  // Set at once on the caller's thread, so `State` shows `Closed` before the socket is really
  // closed on the strand.
  _impl->state = WebSocketState::Closed;
  auto impl = _impl;
  asio::post(impl->strand, [impl] { impl->CloseSocket(); });
}

WebSocketState WebSocketClient::State() const { return _impl->state; }

std::string WebSocketClient::Subprotocol() const {
  std::lock_guard lock(_impl->subprotocolMutex);
  return _impl->subprotocol;
}

}  // namespace velk
