/*
 * Implements the TCP socket as a thin handle over a shared `Impl`. Connect, receive, send and
 * close each post their work to the strand of that `Impl`, so these steps never overlap although
 * several threads run the context. A connect goes from resolver to socket with a timer racing
 * both, and `Finish` settles who won. The handlers hold the `Impl` by shared pointer, so it
 * outlives the handle until the last one has run.
 */
#include "engine/io/tcp.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include "engine/io/network_threads.h"

namespace velk {

namespace asio = boost::asio;
using asio::ip::tcp;

// The socket, resolver and timer are built on the strand, so their completion handlers run there
// without further binding.
struct TcpSocket::Impl : std::enable_shared_from_this<Impl> {
  Impl()
      : strand(asio::make_strand(detail::NetworkContext())),
        socket(strand),
        resolver(strand),
        timer(strand) {}

  asio::strand<asio::io_context::executor_type> strand;
  tcp::socket socket;
  tcp::resolver resolver;
  asio::steady_timer timer;
  // Atomic because `IsConnected` and `Close` use both flags from the caller's thread, outside the
  // strand.
  std::atomic<bool> connected{false};
  std::atomic<bool> closed{false};

  /// The end of a connect attempt; only the first call reports.
  struct Attempt {
    ConnectDone done;
    bool finished = false;
    bool timedOut = false;
  };

  // Called from the resolver, connect and timer handlers alike. The loser of the race still
  // completes later and returns at the first test, which needs no lock because all of them run on
  // the strand.
  void Finish(const std::shared_ptr<Attempt>& attempt, const boost::system::error_code& error) {
    if (attempt->finished) return;
    attempt->finished = true;
    timer.cancel();
    SocketError mapped = detail::ToSocketError(error);
    std::string message = error ? error.message() : std::string();
    // Tested before `closed`, so an attempt that ran out of time reports `TimedOut` even if
    // `Close` was called meanwhile.
    if (attempt->timedOut) {
      mapped = SocketError::TimedOut;
      message = "the connect timed out";
    } else if (closed && error) {
      mapped = SocketError::Aborted;
    }
    // Set before `done` runs, so that the callback can already call `SetNoDelay`, which needs a
    // connected socket.
    connected = !error && !closed;
    if (error && socket.is_open()) {
      boost::system::error_code ignored;
      socket.close(ignored);
    }
    attempt->done(mapped, message);
  }
};

std::string_view SocketErrorName(SocketError error) {
  switch (error) {
    case SocketError::None:
      return "None";
    case SocketError::Aborted:
      return "Aborted";
    case SocketError::TimedOut:
      return "TimedOut";
    case SocketError::Refused:
      return "Refused";
    case SocketError::Unreachable:
      return "Unreachable";
    case SocketError::HostNotFound:
      return "HostNotFound";
    case SocketError::Reset:
      return "Reset";
    case SocketError::Closed:
      return "Closed";
    case SocketError::Other:
      return "Other";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "?";
}

TcpSocket::TcpSocket() : _impl(std::make_shared<Impl>()) {}

// Only an allocation in Close can throw, and running out of memory ends the program anyway.
TcpSocket::~TcpSocket() { Close(); }  // NOLINT(bugprone-exception-escape)

std::shared_ptr<TcpSocket> TcpSocket::Create() {
  return std::shared_ptr<TcpSocket>(new TcpSocket());
}

void TcpSocket::ConnectAsync(std::string host, uint16_t port, std::chrono::milliseconds timeout,
                             ConnectDone done) {
  auto impl = _impl;
  auto attempt = std::make_shared<Impl::Attempt>();
  attempt->done = std::move(done);
  asio::post(impl->strand, [impl, attempt, host = std::move(host), port, timeout] {
    // `Close` sets the flag before it posts its own work, so a connect still queued at that moment
    // stops here without opening anything.
    if (impl->closed) {
      impl->Finish(attempt, asio::error::operation_aborted);
      return;
    }
    if (timeout.count() > 0) {
      impl->timer.expires_after(timeout);
      impl->timer.async_wait([impl, attempt](const boost::system::error_code& error) {
        // An error means the timer was cancelled. The `finished` test covers a timer that had
        // already expired when `Finish` cancelled it: its handler still arrives, without an error.
        if (error || attempt->finished) return;
        attempt->timedOut = true;
        // Stops whichever stage is running, name lookup or connect; its handler then finds the
        // attempt finished.
        impl->resolver.cancel();
        boost::system::error_code ignored;
        impl->socket.close(ignored);
        impl->Finish(attempt, asio::error::timed_out);
      });
    }
    impl->resolver.async_resolve(
        host, std::to_string(port),
        [impl, attempt](const boost::system::error_code& error, tcp::resolver::results_type found) {
          // A lookup can succeed and still come too late, after the time-out or `Close`. Without
          // these tests `async_connect` would open the socket again.
          if (error || attempt->finished || impl->closed) {
            impl->Finish(attempt, error ? error : asio::error::operation_aborted);
            return;
          }
          asio::async_connect(
              impl->socket, found,
              [impl, attempt](const boost::system::error_code& error, const tcp::endpoint&) {
                impl->Finish(attempt, error);
              });
        });
  });
}

void TcpSocket::ReceiveAsync(std::span<uint8_t> buffer, TransferDone done) {
  auto impl = _impl;
  asio::post(impl->strand, [impl, buffer, done = std::move(done)]() mutable {
    // Completes with whatever has arrived: 100 bytes waiting for a 4096-byte buffer give `None`
    // and 100.
    impl->socket.async_read_some(
        asio::buffer(buffer.data(), buffer.size()),
        [impl, done = std::move(done)](const boost::system::error_code& error, size_t bytes) {
          SocketError mapped = detail::ToSocketError(error);
          if (mapped != SocketError::None) impl->connected = false;
          // Shutting the socket down can end a pending receive with end-of-file instead of a
          // cancellation, so after `Close` each error is reported as `Aborted`. Bytes that were
          // received without an error are still delivered.
          if (impl->closed && error) mapped = SocketError::Aborted;
          done(mapped, bytes);
        });
  });
}

void TcpSocket::SendAsync(std::span<const uint8_t> data, TransferDone done) {
  auto impl = _impl;
  asio::post(impl->strand, [impl, data, done = std::move(done)]() mutable {
    // Repeats partial writes until all of `data` is out or an error occurs; after an error `bytes`
    // can be less than the size of `data`.
    asio::async_write(
        impl->socket, asio::buffer(data.data(), data.size()),
        [impl, done = std::move(done)](const boost::system::error_code& error, size_t bytes) {
          SocketError mapped = detail::ToSocketError(error);
          if (mapped != SocketError::None) impl->connected = false;
          if (impl->closed && error) mapped = SocketError::Aborted;
          done(mapped, bytes);
        });
  });
}

bool TcpSocket::SetNoDelay(bool noDelay) {
  if (!IsConnected()) return false;
  int flag = noDelay ? 1 : 0;
  return ::setsockopt(_impl->socket.native_handle(), IPPROTO_TCP, TCP_NODELAY, &flag,
                      sizeof flag) == 0;
}

bool TcpSocket::IsConnected() const { return _impl->connected && !_impl->closed; }

void TcpSocket::Close() {
  // The exchange lets one caller through, so an explicit `Close` followed by the destructor posts
  // the work once.
  if (_impl->closed.exchange(true)) return;
  _impl->connected = false;
  // The posted work owns the `Impl`, because the destructor calls this and the handle is gone by
  // the time it runs.
  auto impl = _impl;
  asio::post(impl->strand, [impl] {
    impl->resolver.cancel();
    impl->timer.cancel();
    boost::system::error_code ignored;
    impl->socket.shutdown(tcp::socket::shutdown_both, ignored);
    impl->socket.close(ignored);
  });
}

std::vector<std::string> TcpSocket::ResolveHost(const std::string& host) {
  // A private context: the lookup is synchronous and does not occupy the shared network threads.
  asio::io_context context;
  tcp::resolver resolver(context);
  boost::system::error_code error;
  auto found = resolver.resolve(host, "", error);
  std::vector<std::string> addresses;
  if (error) return addresses;
  for (const auto& entry : found) {
    std::string address = entry.endpoint().address().to_string();
    // The resolver can list one address several times; the first occurrence keeps its place.
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
      addresses.push_back(std::move(address));
    }
  }
  return addresses;
}

}  // namespace velk
