// Small servers for the network tests: HTTP (plain or TLS) and a websocket echo, on 127.0.0.1 and
// an ephemeral port, each connection on a thread of its own. A self-signed certificate is made
// fresh for each test that needs one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velk::testing {

/// A self-signed certificate for "localhost" and 127.0.0.1, usable as its own trusted root.
struct TestCertificate {
  std::string certificatePem;
  std::string keyPem;
  /// The certificate written to a file, for `caFile` options.
  std::string caFile;

  static TestCertificate Make(const std::string& folder);
};

class LoopbackServer {
 public:
  struct HttpExchange {
    std::string method;
    std::string target;
    /// Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    /// Writes raw bytes to the client; false once it is gone.
    std::function<bool(std::string_view)> write;
    /// Blocks until the server stops (a request that never gets its answer).
    std::function<void()> waitForStop;
    /// Makes the connection end with a reset, not an orderly close, when the handler returns.
    std::function<void()> resetAtEnd;
  };
  using HttpHandler = std::function<void(HttpExchange&)>;

  /// An HTTP server; `tls` makes it HTTPS.
  static std::unique_ptr<LoopbackServer> Http(HttpHandler handler,
                                              const TestCertificate* tls = nullptr);
  /// A websocket server that echoes every message with its kind. A message starting "frag:" comes
  /// back in two fragments; the text "bye" makes it close with code 4000, "reset" makes it reset
  /// the connection, and "short" makes it send the start of a message and close mid-frame. It
  /// selects the first subprotocol the client offers.
  static std::unique_ptr<LoopbackServer> WebSocketEcho(const TestCertificate* tls = nullptr);

  ~LoopbackServer();
  uint16_t Port() const { return _port; }
  /// Connections accepted so far.
  int Connections() const { return _connections; }

  /// A raw HTTP/1.1 answer that closes the connection.
  static std::string Response(int status, std::string_view reason, std::string_view body,
                              const std::vector<std::string>& extraHeaders = {});

 private:
  struct Impl;
  LoopbackServer();
  void Serve(std::function<void(int fd)> connection);

  std::unique_ptr<Impl> _impl;
  uint16_t _port = 0;
  std::atomic<int> _connections{0};
};

}  // namespace velk::testing
