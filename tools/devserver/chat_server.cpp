#include "devserver/chat_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <mutex>
#include <set>

#include "devserver/server_threads.h"

namespace devserver {

namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Stream = websocket::stream<tcp::socket&>;

namespace {

/// The connected clients. Writes to one stream are serialised by the room's lock.
class Room {
 public:
  void Join(Stream* stream) {
    std::lock_guard lock(_mutex);
    _members.insert(stream);
  }
  void Leave(Stream* stream) {
    std::lock_guard lock(_mutex);
    _members.erase(stream);
  }
  void Broadcast(const std::string& message) {
    std::lock_guard lock(_mutex);
    for (Stream* member : _members) {
      boost::system::error_code ignored;
      member->binary(true);
      member->write(boost::asio::buffer(message), ignored);
    }
  }

 private:
  std::mutex _mutex;
  std::set<Stream*> _members;
};

}  // namespace

struct ChatServer::State {
  Room room;
};

ChatServer::ChatServer(uint16_t port) : _state(std::make_unique<State>()) {
  Room* room = &_state->room;
  _threads.Listen(port, [room](tcp::socket& socket) {
    Stream stream(socket);
    boost::system::error_code error;
    stream.accept(error);
    if (error) return;
    room->Join(&stream);
    for (;;) {
      boost::beast::flat_buffer buffer;
      stream.read(buffer, error);
      if (error) break;
      if (!stream.got_binary()) continue;
      room->Broadcast(boost::beast::buffers_to_string(buffer.data()));
    }
    room->Leave(&stream);
  });
}

ChatServer::~ChatServer() { Stop(); }

}  // namespace devserver
