#include "devserver/chat_server.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "devserver/server_threads.h"

namespace devserver {

namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Stream = websocket::stream<tcp::socket&>;

namespace {

/// A server's close frame (unmasked, final) with the status "going away" (1001).
constexpr std::array<uint8_t, 4> kGoingAwayFrame{0x88, 0x02, 0x03, 0xE9};

/// How long a stop waits for the clients to answer the goodbye before it cuts them off.
constexpr std::chrono::milliseconds kGoodbyeWait{1000};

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
    _goneAway.erase(stream);
    _left.notify_all();
  }
  /// Tells every client that the server goes away, so that they see an orderly close rather
  /// than a connection that ends without a word.
  void SayGoodbye() {
    std::lock_guard lock(_mutex);
    for (Stream* member : _members) {
      // The member's own thread may be blocked in a read, which a close handshake of the stream
      // would contend with: the frame goes to the socket as it is. The room's lock keeps it apart
      // from the other writes.
      boost::system::error_code ignored;
      boost::asio::write(member->next_layer(), boost::asio::buffer(kGoingAwayFrame), ignored);
      _goneAway.insert(member);
    }
  }
  /// Waits until every member has left, or until `limit` has passed.
  void WaitUntilEmpty(std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    _left.wait_for(lock, limit, [this] { return _members.empty(); });
  }
  void Broadcast(const std::string& message) {
    std::lock_guard lock(_mutex);
    for (Stream* member : _members) {
      if (_goneAway.contains(member)) continue;
      boost::system::error_code ignored;
      member->binary(true);
      member->write(boost::asio::buffer(message), ignored);
    }
  }

 private:
  std::mutex _mutex;
  std::condition_variable _left;
  std::set<Stream*> _members;
  /// Members that were told goodbye: nothing more may follow the close frame.
  std::set<Stream*> _goneAway;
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

void ChatServer::Stop() {
  // A client answers the close frame with its own, which ends its session here in order.
  _state->room.SayGoodbye();
  _state->room.WaitUntilEmpty(kGoodbyeWait);
  LoopbackServer::Stop();
}

}  // namespace devserver
