// A TCP client socket whose connect, receive and send complete on the engine's network threads
// (a small pool of its own). Completions never run on the main thread: callers hand what they
// learn to the main thread through their own queues. Shared by the caller and its pending
// operations, so that closing it while an operation runs is safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

enum class SocketError : uint8_t {
  None,
  /// The operation was cancelled by `Close` (or the socket was closed under it).
  Aborted,
  /// The connect did not finish within its time-out.
  TimedOut,
  /// Nothing listens at the address (connection refused).
  Refused,
  /// No route to the host or the network is down.
  Unreachable,
  /// The host name has no address.
  HostNotFound,
  /// The peer reset the connection.
  Reset,
  /// The peer closed its side in an orderly way (a receive of zero bytes).
  Closed,
  /// Any other failure; the message says which.
  Other,
};

/// The enumeration member's name ("Refused", "TimedOut" ...), for logs.
std::string_view SocketErrorName(SocketError error);

class TcpSocket {
 public:
  using ConnectDone = std::function<void(SocketError, const std::string& message)>;
  using TransferDone = std::function<void(SocketError, size_t bytes)>;

  static std::shared_ptr<TcpSocket> Create();
  ~TcpSocket();  // NOLINT(bugprone-exception-escape): see the definition
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  /// Resolves `host` and connects to the first of its addresses that accepts, within `timeout`
  /// (zero: the system's own limit). `done` runs once, on a network thread.
  void ConnectAsync(std::string host, uint16_t port, std::chrono::milliseconds timeout,
                    ConnectDone done);

  /// Receives at least one byte into `buffer`, which must stay valid until `done` runs (on a
  /// network thread). An orderly close by the peer gives `Closed` with zero bytes. One receive at a
  /// time.
  void ReceiveAsync(std::span<uint8_t> buffer, TransferDone done);
  /// Writes all of `data`, which must stay valid until `done` runs. One send at a time.
  void SendAsync(std::span<const uint8_t> data, TransferDone done);

  /// Turns send coalescing off (true) or on. Needs a connected socket; false when it failed.
  bool SetNoDelay(bool noDelay);
  /// Connected and not closed by either side as far as this socket knows.
  bool IsConnected() const;
  /// Cancels pending operations (they complete with `Aborted`) and closes the socket. Harmless
  /// twice.
  void Close();

  /// The addresses of a host name as text, in the resolver's order; empty when it has none. Blocks
  /// the calling thread.
  static std::vector<std::string> ResolveHost(const std::string& host);

 private:
  struct Impl;
  TcpSocket();
  std::shared_ptr<Impl> _impl;
};

}  // namespace velk
