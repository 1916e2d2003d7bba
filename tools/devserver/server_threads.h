// The listening part that the three servers share: a loopback acceptor and one thread per
// connection, each running the server's session function on a blocking socket. `Stop` closes the
// acceptor and every open connection, then waits for the threads.
#pragma once

#include <boost/asio.hpp>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace devserver {

class ServerThreads {
 public:
  using Session = std::function<void(boost::asio::ip::tcp::socket&)>;
  /// Makes the session of one connection, on the accepting thread, in the order of arrival.
  using SessionMaker = std::function<Session()>;

  ServerThreads() = default;
  ~ServerThreads() { Stop(); }
  ServerThreads(const ServerThreads&) = delete;
  ServerThreads& operator=(const ServerThreads&) = delete;

  /// Starts listening on 127.0.0.1:`port` (0: ephemeral); throws when the port cannot be taken.
  void Listen(uint16_t port, Session session);
  /// As `Listen`, with a session made for each connection as it is accepted, so that what a
  /// session is given follows the order in which the clients connected.
  void ListenEach(uint16_t port, SessionMaker makeSession);
  uint16_t Port() const { return _port; }
  void Stop();

 private:
  struct Connection {
    std::shared_ptr<boost::asio::ip::tcp::socket> socket;
    std::thread thread;
  };
  void AcceptLoop();

  boost::asio::io_context _io;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> _acceptor;
  SessionMaker _makeSession;
  uint16_t _port = 0;
  std::thread _acceptThread;
  std::mutex _mutex;
  std::list<Connection> _connections;
  bool _stopped = false;
};

/// What the servers share: the loopback port they took and a stop. A server stops in its own
/// destructor, before the state its sessions use goes away.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t Port() const { return _threads.Port(); }
  void Stop() { _threads.Stop(); }

 protected:
  ~LoopbackServer() = default;
  ServerThreads _threads;
};

}  // namespace devserver
