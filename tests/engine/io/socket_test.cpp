/*
 * Checks TCP sockets, websocket clients and network status, mostly against servers and listeners
 * on loopback. The socket calls under test report through callbacks, so the helpers let a callback
 * fulfil a promise and then block in Await, which lets a test read as a sequence of steps.
 * FullListener and ClosedPort provide connects that hang or are refused, while LoopbackServer
 * provides peers that answer, stay silent or break off.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "engine/io/network_status.h"
#include "engine/io/tcp.h"
#include "engine/io/websocket.h"
#include "loopback_server.h"
#include "temp_folder.h"

namespace velk {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

/// Waits for a completion from the network threads; a generous bound keeps a fault from hanging.
template <class T>
T Await(std::future<T>& future) {
  // After a timeout the failure is recorded and a default value returned, so the test goes on to
  // its own checks instead of blocking in get. T must therefore be default constructible.
  if (future.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "no completion";
    return T{};
  }
  return future.get();
}

/// A loopback listener that never accepts, with its queue filled, so that further connects hang.
class FullListener {
 public:
  // Binds to port 0 so that the kernel chooses a free port, then reads the number back, as both
  // the fillers and the tests need it.
  FullListener() {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(_listener, 0);
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Even with a backlog of 0 the kernel may take a connection into the queue, so several
    // attempts are made to use up the room.
    for (int i = 0; i < 4; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      // Non-blocking: the connection is still in progress when this returns.
      (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      // Held until the destructor, so the attempts last as long as the listener does.
      _fillers.push_back(fd);
    }
  }
  ~FullListener() {
    for (int fd : _fillers)
      ::close(fd);
    ::close(_listener);
  }
  uint16_t Port() const { return _port; }

 private:
  int _listener;
  uint16_t _port = 0;
  std::vector<int> _fillers;
};

/// A port on which nothing listens.
uint16_t ClosedPort() {
  // Binding finds a port that was free a moment ago. The socket never listens and is closed again,
  // so a connect to that port is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Turns ConnectAsync into a blocking call that returns the reported error. With closeAtOnce the
// socket is closed right after the connect has been started, so the completion must come although
// the attempt was given up.
SocketError Connect(TcpSocket& socket, uint16_t port, std::chrono::milliseconds timeout,
                    bool closeAtOnce = false) {
  std::promise<SocketError> done;
  auto future = done.get_future();
  socket.ConnectAsync("127.0.0.1", port, timeout,
                      [&done](SocketError error, const std::string&) { done.set_value(error); });
  if (closeAtOnce) socket.Close();
  return Await(future);
}

TEST(Tcp, ConnectFailuresAreTold) {
  // The temporary from Create lives until the end of the full expression, so it outlasts the wait
  // inside Connect.
  EXPECT_EQ(Connect(*TcpSocket::Create(), ClosedPort(), 1s), SocketError::Refused);
  FullListener full;
  auto timedOut = TcpSocket::Create();
  // The 200 ms limit is far below the 10 s of Await, so the result must come from the socket's own
  // timeout.
  EXPECT_EQ(Connect(*timedOut, full.Port(), 200ms), SocketError::TimedOut);
  EXPECT_FALSE(timedOut->IsConnected());
  // The full listener keeps this connect pending, so Close meets an attempt in progress. The
  // timeout passed is 0, yet the result must be Aborted and not TimedOut.
  EXPECT_EQ(Connect(*TcpSocket::Create(), full.Port(), 0ms, /*closeAtOnce=*/true),
            SocketError::Aborted);
  EXPECT_EQ(SocketErrorName(SocketError::TimedOut), "TimedOut");
}

TEST(Tcp, SendReceiveAndOrderlyClose) {
  // The handler returns right after its write, which ends the connection; the receive loop below
  // depends on that to finish.
  auto server = LoopbackServer::Http([](LoopbackServer::HttpExchange& exchange) {
    exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  auto socket = TcpSocket::Create();
  ASSERT_EQ(Connect(*socket, server->Port(), 1s), SocketError::None);
  EXPECT_TRUE(socket->IsConnected());
  EXPECT_TRUE(socket->SetNoDelay(true));

  // The empty line at the end is needed: the server reads a complete request before it calls the
  // handler. The string is a named variable because the span passed to SendAsync only points to
  // its bytes.
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  std::promise<std::pair<SocketError, size_t>> sent;
  auto sentFuture = sent.get_future();
  socket->SendAsync(std::span(reinterpret_cast<const uint8_t*>(request.data()), request.size()),
                    [&](SocketError error, size_t bytes) {
                      sent.set_value({error, bytes});
                    });
  EXPECT_EQ(Await(sentFuture), std::make_pair(SocketError::None, request.size()));

  // Receives until the server closes; each next receive is posted from the completion thread.
  std::string received;
  // Smaller than the answer on purpose: its 40 bytes need at least six receives of up to 7 bytes,
  // so the test also covers joining the pieces.
  std::vector<uint8_t> buffer(7);
  std::promise<SocketError> ended;
  auto endedFuture = ended.get_future();
  // A std::function, so that the inner callback can call it by name to post the next receive. Only
  // one receive is pending at a time, which lets them share the buffer.
  std::function<void()> receive = [&] {
    socket->ReceiveAsync(buffer, [&](SocketError error, size_t bytes) {
      // Appended before the error is looked at and before the next receive can overwrite the
      // buffer.
      received.append(reinterpret_cast<const char*>(buffer.data()), bytes);
      if (error != SocketError::None) {
        ended.set_value(error);
        return;
      }
      receive();
    });
  };
  receive();
  // The server's orderly end must be told as Closed, after the data that came before it.
  EXPECT_EQ(Await(endedFuture), SocketError::Closed);
  EXPECT_NE(received.find("\r\n\r\nok"), std::string::npos);
  EXPECT_FALSE(socket->IsConnected());
  // Closing a connection that has already ended, and closing it twice, must do no harm.
  socket->Close();
  socket->Close();
}

TEST(Tcp, HostNamesResolve) {
  auto addresses = TcpSocket::ResolveHost("127.0.0.1");
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], "127.0.0.1");
  // The top-level domain "invalid" is reserved and never resolves, so a failed lookup shows as an
  // empty list.
  EXPECT_TRUE(TcpSocket::ResolveHost("no-such-host.invalid").empty());
}

// One websocket client with blocking forms of its calls. An empty string from Connect or Send
// means success, other text is the error. Tests make a new Exchange for each connection, because a
// client connects once.
struct Exchange {
  std::shared_ptr<WebSocketClient> client = WebSocketClient::Create();

  std::string Connect(const std::string& url, WebSocketOptions options = {}) {
    std::promise<std::string> done;
    auto future = done.get_future();
    client->ConnectAsync(url, std::move(options),
                         [&](const std::string& error) { done.set_value(error); });
    return Await(future);
  }
  std::string Send(std::string_view text, bool binary) {
    std::promise<std::string> done;
    auto future = done.get_future();
    client->SendAsync(std::vector<uint8_t>(text.begin(), text.end()), binary,
                      [&](const std::string& error) { done.set_value(error); });
    return Await(future);
  }
  WebSocketMessage Receive() {
    std::promise<WebSocketMessage> done;
    auto future = done.get_future();
    client->ReceiveAsync([&](WebSocketMessage message) { done.set_value(std::move(message)); });
    return Await(future);
  }
};

// Built from the byte range, so zero bytes do not cut the text short.
std::string Text(const WebSocketMessage& message) {
  return std::string(message.data.begin(), message.data.end());
}

TEST(WebSocket, EchoesWholeMessagesAndReportsTheCloseCode) {
  auto server = LoopbackServer::WebSocketEcho();
  Exchange ws;
  WebSocketOptions options;
  // The echo server picks the first name offered, so "chat" must come back as the agreed
  // subprotocol.
  options.subprotocols = {"chat", "other"};
  options.headers = {{"X-Client", "test"}};
  std::string url = fmt::format("ws://127.0.0.1:{}/chat", server->Port());
  ASSERT_EQ(ws.Connect(url, options), "");
  EXPECT_EQ(ws.client->State(), WebSocketState::Open);
  EXPECT_EQ(ws.client->Subprotocol(), "chat");
  EXPECT_NE(ws.Connect(url), "");  // a client connects once
  EXPECT_NE(ws.Connect("http://x/"), "");
  // The two refused connects above must leave the open connection as it was.
  EXPECT_EQ(ws.client->State(), WebSocketState::Open);

  // The space ends the \x02 escape; a "b" directly after it would be read as another hex digit.
  ASSERT_EQ(ws.Send("\x01\x02 binary", true), "");
  WebSocketMessage binary = ws.Receive();
  EXPECT_EQ(binary.kind, WebSocketMessage::Kind::Binary);
  EXPECT_EQ(Text(binary), "\x01\x02 binary");

  // The server returns this in two frames, and a single Receive must give the whole text.
  ASSERT_EQ(ws.Send("frag:two fragments make one message", true), "");
  EXPECT_EQ(Text(ws.Receive()), "frag:two fragments make one message");

  ASSERT_EQ(ws.Send("text", false), "");
  EXPECT_EQ(ws.Receive().kind, WebSocketMessage::Kind::Text);

  // Sends asked for back to back go out one after the other, in order.
  std::promise<bool> allSent;
  // Atomic because the callbacks run on network threads while the test thread goes on. Only the
  // one that brings the count to 3 fulfils the promise, as a second set_value would throw.
  std::atomic<int> sent{0};
  for (const char* text : {"one", "two", "three"}) {
    ws.client->SendAsync(std::vector<uint8_t>(text, text + strlen(text)), true,
                         [&](const std::string& error) {
                           EXPECT_EQ(error, "");
                           if (++sent == 3) allSent.set_value(true);
                         });
  }
  EXPECT_EQ(Text(ws.Receive()), "one");
  EXPECT_EQ(Text(ws.Receive()), "two");
  EXPECT_EQ(Text(ws.Receive()), "three");
  // The future may be taken after the value is set, since the promise keeps the result.
  auto allSentFuture = allSent.get_future();
  EXPECT_TRUE(Await(allSentFuture));

  // Must go as text, because the server echoes a binary "bye". The close then arrives through
  // Receive as a message of its own kind, with the code the server chose.
  ASSERT_EQ(ws.Send("bye", false), "");
  WebSocketMessage close = ws.Receive();
  EXPECT_EQ(close.kind, WebSocketMessage::Kind::Close);
  EXPECT_EQ(close.closeCode, 4000);
  EXPECT_EQ(ws.client->State(), WebSocketState::Closed);
  EXPECT_NE(ws.Send("late", true), "");
}

TEST(WebSocket, TlsChecksTheCertificateAndClosesCleanly) {
  TempFolder folder;
  auto certificate = testing::TestCertificate::Make(folder.Path());
  auto server = LoopbackServer::WebSocketEcho(&certificate);
  // Uses "localhost", one of the names in the certificate, so that trust in its issuer is what
  // separates the two clients below.
  std::string url = fmt::format("wss://localhost:{}/", server->Port());

  Exchange untrusted;
  // Without caFile nothing vouches for the self-signed certificate, so the connect must fail.
  EXPECT_NE(untrusted.Connect(url), "");
  EXPECT_EQ(untrusted.client->State(), WebSocketState::Closed);

  Exchange trusted;
  WebSocketOptions options;
  options.caFile = certificate.caFile;
  ASSERT_EQ(trusted.Connect(url, options), "");
  ASSERT_EQ(trusted.Send("secure", true), "");
  EXPECT_EQ(Text(trusted.Receive()), "secure");

  std::promise<std::string> closed;
  auto closedFuture = closed.get_future();
  // The server's pending read answers the close frame and then returns an error, which ends its
  // echo loop and lets the close complete.
  trusted.client->CloseAsync(1000, "", [&](const std::string& error) { closed.set_value(error); });
  EXPECT_EQ(Await(closedFuture), "");
  EXPECT_EQ(trusted.client->State(), WebSocketState::Closed);
}

TEST(WebSocket, AStalledHandshakeAResetAndAShortFrameEndInAnError) {
  // A server that takes the upgrade request and never answers it.
  auto silent =
      LoopbackServer::Http([](LoopbackServer::HttpExchange& exchange) { exchange.waitForStop(); });
  Exchange stalled;
  WebSocketOptions options;
  // The silent server holds the request until it is destroyed, so only this limit can end the
  // handshake before Await gives up.
  options.handshakeTimeout = 200ms;
  EXPECT_NE(stalled.Connect(fmt::format("ws://127.0.0.1:{}/", silent->Port()), options), "");
  EXPECT_EQ(stalled.client->State(), WebSocketState::Closed);

  auto server = LoopbackServer::WebSocketEcho();
  for (const char* ending : {"reset", "short"}) {
    Exchange ws;
    ASSERT_EQ(ws.Connect(fmt::format("ws://127.0.0.1:{}/", server->Port())), "");
    // The send itself must succeed; the broken connection has to show up in the Receive that
    // follows. As the server sends no close frame for either word, the message must be of kind
    // Error and not Close.
    ASSERT_EQ(ws.Send(ending, false), "");
    WebSocketMessage message = ws.Receive();
    EXPECT_EQ(message.kind, WebSocketMessage::Kind::Error) << ending;
    EXPECT_FALSE(message.error.empty()) << ending;
    EXPECT_EQ(ws.client->State(), WebSocketState::Closed) << ending;
  }
}

TEST(WebSocket, BadUrlsAndCancelledConnectsFail) {
  // Each address is paired with whether it must be accepted. The refused ones have another scheme,
  // no host, a port that is not a number, or a user name.
  const std::pair<const char*, bool> urls[] = {
      {"ws://host/path", true},   {"wss://host:8443", true}, {"ws://[::1]:80/", true},
      {"http://host/", false},    {"ws://", false},          {"ws://host:port/", false},
      {"ws://user@host/", false},
  };
  for (auto [url, supported] : urls) {
    EXPECT_EQ(WebSocketClient::IsSupportedUrl(url), supported) << url;
  }
  Exchange bad;
  EXPECT_NE(bad.Connect("http://127.0.0.1/"), "");

  // Keeps the TCP connect pending, so that Cancel meets an attempt under way. The callback must
  // still be called, with an error.
  FullListener full;
  Exchange cancelled;
  std::promise<std::string> done;
  auto future = done.get_future();
  cancelled.client->ConnectAsync(fmt::format("ws://127.0.0.1:{}/", full.Port()), {},
                                 [&](const std::string& error) { done.set_value(error); });
  cancelled.client->Cancel();
  EXPECT_NE(Await(future), "");
  EXPECT_EQ(cancelled.client->State(), WebSocketState::Closed);
}

TEST(NetworkStatus, ReachabilityAndPing) {
  SetLoopbackCounts(true);
  EXPECT_EQ(CurrentReachability(), Reachability::LocalNetwork);  // loopback is always up
  // Set back before the next checks, as nullopt does below for the override, so that neither
  // setting carries over into later tests.
  SetLoopbackCounts(false);
  OverrideReachability(Reachability::NotReachable);
  EXPECT_EQ(CurrentReachability(), Reachability::NotReachable);
  OverrideReachability(std::nullopt);

  PingResult unknown = Ping("no-such-host.invalid", 200ms);
  EXPECT_FALSE(unknown.replied);
  EXPECT_NE(unknown.error.find("cannot resolve"), std::string::npos);

  // Echo sockets may not be permitted here; then the failure must say so at once.
  PingResult local = Ping("127.0.0.1", 500ms);
  // Either outcome passes, but each has its condition: a reply must come within the 500 ms
  // allowed, and a failure must carry an error text.
  if (local.replied) {
    EXPECT_LT(local.roundTrip, 500ms);
  } else {
    EXPECT_FALSE(local.error.empty());
  }
}

}  // namespace
}  // namespace velk
