/*
 * Runs one Asio context on a small thread pool and translates Asio's error codes into the sockets'
 * own `SocketError`. The pool is built by the first `NetworkContext` call and shared by later
 * ones. Since two threads run the same context, handlers can overlap unless a strand keeps them
 * apart.
 */
#include "engine/io/network_threads.h"

#include <boost/asio/error.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <thread>
#include <vector>

namespace velk::detail {
namespace {

// Two threads keep a receive from waiting behind a slow send completion; the work is I/O, not CPU.
constexpr int kThreads = 2;

class Pool {
 public:
  Pool() : _work(boost::asio::make_work_guard(_context)) {
    for (int i = 0; i < kThreads; ++i)
      _threads.emplace_back([this] { _context.run(); });
  }
  // `stop` makes `run` return even with operations still pending, so the joins do not wait for a
  // slow peer. The joins must come before the members are destroyed, because the threads still use
  // `_context`.
  ~Pool() {
    _work.reset();
    _context.stop();
    for (auto& thread : _threads)
      thread.join();
  }
  boost::asio::io_context& Context() { return _context; }

 private:
  boost::asio::io_context _context;
  // Keeps `run` from returning while no operation is pending. Declared after `_context`, which it
  // needs at construction.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _work;
  std::vector<std::thread> _threads;
};

}  // namespace

boost::asio::io_context& NetworkContext() {
  static Pool pool;
  return pool.Context();
}

SocketError ToSocketError(const boost::system::error_code& error) {
  namespace e = boost::asio::error;
  if (!error) return SocketError::None;
  if (error == e::operation_aborted) return SocketError::Aborted;
  if (error == e::connection_refused) return SocketError::Refused;
  if (error == e::timed_out) return SocketError::TimedOut;
  if (error == e::network_unreachable || error == e::host_unreachable || error == e::network_down) {
    return SocketError::Unreachable;
  }
  if (error == e::host_not_found || error == e::host_not_found_try_again || error == e::no_data ||
      error == e::no_recovery) {
    return SocketError::HostNotFound;
  }
  if (error == e::connection_reset || error == e::broken_pipe || error == e::connection_aborted) {
    return SocketError::Reset;
  }
  if (error == e::eof) return SocketError::Closed;
  return SocketError::Other;
}

}  // namespace velk::detail
