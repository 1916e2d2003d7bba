// The threads on which the sockets of this folder complete their operations. Internal to the
// folder: only its .cpp files include it, because it pulls in Asio.
#pragma once

#include <boost/asio/io_context.hpp>
#include <system_error>

#include "engine/io/tcp.h"

namespace velk::detail {

/// The shared I/O context, run by a small pool of threads started on first use and stopped at exit.
boost::asio::io_context& NetworkContext();

/// The socket error for an Asio or system error code.
SocketError ToSocketError(const boost::system::error_code& error);

}  // namespace velk::detail
