/*
 * Accepts loopback connections on one thread and runs each one's session on a thread of its own.
 * The accept loop, the ends of sessions and `Stop` meet under one mutex, which guards the
 * connection list and the stop flag.
 */
#include "devserver/server_threads.h"

namespace devserver {

using tcp = boost::asio::ip::tcp;

void ServerThreads::Listen(uint16_t port, Session session) {
  ListenEach(port, [session = std::move(session)] { return session; });
}

void ServerThreads::ListenEach(uint16_t port, SessionMaker makeSession) {
  _makeSession = std::move(makeSession);
  _acceptor = std::make_unique<tcp::acceptor>(
      _io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  // Read back from the socket, since port 0 lets the system choose.
  _port = _acceptor->local_endpoint().port();
  _acceptThread = std::thread([this] { AcceptLoop(); });
}

void ServerThreads::AcceptLoop() {
  for (;;) {
    auto socket = std::make_shared<tcp::socket>(_io);
    boost::system::error_code error;
    _acceptor->accept(*socket, error);
    // Taken before the flag is checked, so a connection accepted during `Stop` is either listed in
    // time to be shut down or dropped.
    std::lock_guard lock(_mutex);
    if (_stopped) return;
    if (error) continue;
    socket->set_option(tcp::no_delay(true), error);
    Connection& connection = _connections.emplace_back();
    connection.socket = socket;
    connection.thread = std::thread([this, socket, session = _makeSession()] {
      session(*socket);
      // Keeps this close from overlapping with `Stop` shutting down the same socket.
      std::lock_guard lock(_mutex);
      boost::system::error_code ignored;
      socket->shutdown(tcp::socket::shutdown_both, ignored);
      socket->close(ignored);
    });
  }
}

void ServerThreads::Stop() {
  {
    std::lock_guard lock(_mutex);
    if (_stopped || !_acceptor) return;
    _stopped = true;
    boost::system::error_code ignored;
    // Shutting the sockets down wakes threads blocked in reads; closing them here could race.
    _acceptor->cancel(ignored);
    ::shutdown(_acceptor->native_handle(), SHUT_RDWR);
    for (Connection& connection : _connections)
      connection.socket->shutdown(tcp::socket::shutdown_both, ignored);
  }
  // Joined first, so that the list can no longer grow. The mutex is free by now, because ending
  // sessions need it.
  if (_acceptThread.joinable()) _acceptThread.join();
  for (Connection& connection : _connections) {
    if (connection.thread.joinable()) connection.thread.join();
  }
  boost::system::error_code ignored;
  _acceptor->close(ignored);
}

}  // namespace devserver
