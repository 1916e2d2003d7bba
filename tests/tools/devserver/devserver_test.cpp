/*
 * Talks to the content, game and chat servers as a client would, over blocking loopback sockets to
 * the port each server reports. The content tests send one HTTP request per connection against a
 * temporary folder. The game tests must exchange keys first, which yields the key and the counter
 * that every later ciphered message uses; the server's frames are decoded without a key. The chat
 * tests use websockets and wait for a message to come back before they count a client as joined.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devserver/chat_server.h"
#include "devserver/content_server.h"
#include "devserver/game_server.h"
#include "net/net_package.h"
#include "net/net_package_parser.h"

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// The io context must outlive the returned socket. A refused connection throws and so fails the
// test.
tcp::socket Connect(asio::io_context& io, uint16_t port) {
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  return socket;
}

// Serves the Global folder of a fresh temporary directory, with a second file beside that folder
// which must stay out of reach.
class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X in place, so it needs a string that can be
    // changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-dev-XXXXXX").string();
    _root = mkdtemp(pattern.data());
    std::filesystem::create_directories(_root + "/Global/s0");
    // Each byte is the digit of its own offset, so a range's body shows at once which bytes were
    // sent. The stream closes at the end of the statement, before the server starts.
    std::ofstream(_root + "/Global/s0/bundle.ab", std::ios::binary) << "0123456789";
    std::ofstream(_root + "/secret.txt") << "outside";
    _server = std::make_unique<devserver::ContentServer>(_root + "/Global");
  }
  void TearDown() override {
    // The server goes first, so that it is not serving files while they are deleted.
    _server.reset();
    std::filesystem::remove_all(_root);
  }

  // Opens a connection of its own for each request, so no case depends on the one before. An empty
  // range sends no range header at all.
  http::response<http::string_body> Ask(http::verb verb, const std::string& target,
                                        const std::string& range = "") {
    asio::io_context io;
    tcp::socket socket = Connect(io, _server->Port());
    http::request<http::empty_body> request(verb, target, 11);
    request.set(http::field::host, "127.0.0.1");
    if (!range.empty()) request.set(http::field::range, range);
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A HEAD answer states a length but carries no body. Without this the parser would wait for
    // bytes that do not come.
    parser.skip(verb == http::verb::head);
    http::read(socket, buffer, parser);
    return parser.release();
  }

  std::string _root;
  std::unique_ptr<devserver::ContentServer> _server;
};

TEST_F(ContentServerTest, WholeFilesRangesAndHeads) {
  struct Case {
    const char* range;
    http::status status;
    // Null leaves the body unchecked, as for the refused ranges.
    const char* body;
    const char* contentRange;
  };
  // The file has ten bytes, offsets 0 to 9. An end past the last byte is cut to 9, and a range
  // with no start counts from the end, so the last 3 bytes are 7 to 9. A start at 10, an end
  // before its start and a list of ranges are refused, with the size given in the header.
  const Case cases[] = {
      {"", http::status::ok, "0123456789", ""},
      {"bytes=4-", http::status::partial_content, "456789", "bytes 4-9/10"},
      {"bytes=2-4", http::status::partial_content, "234", "bytes 2-4/10"},
      {"bytes=8-50", http::status::partial_content, "89", "bytes 8-9/10"},
      {"bytes=-3", http::status::partial_content, "789", "bytes 7-9/10"},
      {"bytes=10-", http::status::range_not_satisfiable, nullptr, "bytes */10"},
      {"bytes=5-2", http::status::range_not_satisfiable, nullptr, "bytes */10"},
      {"bytes=0-1,4-5", http::status::range_not_satisfiable, nullptr, "bytes */10"},
  };
  for (const Case& c : cases) {
    auto response = Ask(http::verb::get, "/s0/bundle.ab", c.range);
    EXPECT_EQ(response.result(), c.status) << c.range;
    if (c.body) EXPECT_EQ(response.body(), c.body) << c.range;
    // A header that is absent reads as empty text, which is what the whole-file case expects.
    EXPECT_EQ(std::string(response[http::field::content_range]), c.contentRange) << c.range;
  }

  auto head = Ask(http::verb::head, "/s0/bundle.ab", "bytes=6-");
  EXPECT_EQ(head.result(), http::status::partial_content);
  // The length is that of the range, bytes 6 to 9, not of the whole file.
  EXPECT_EQ(std::string(head[http::field::content_length]), "4");
  EXPECT_TRUE(head.body().empty());

  EXPECT_EQ(Ask(http::verb::get, "/s0/missing.ab").result(), http::status::not_found);
  // Both paths climb to a file that does exist, and get the same status as a missing one. The
  // request sends the dots as written, so resolving them is up to the server.
  EXPECT_EQ(Ask(http::verb::get, "/../secret.txt").result(), http::status::not_found);
  EXPECT_EQ(Ask(http::verb::get, "/s0/../../secret.txt").result(), http::status::not_found);
  EXPECT_EQ(Ask(http::verb::post, "/s0/bundle.ab").result(), http::status::method_not_allowed);
}

/// The client's half of the game-server connection, built on the client's own frame parsers.
class GameClient {
 public:
  // The socket is built from the io context, which therefore has to be declared before it among
  // the members.
  explicit GameClient(uint16_t port) : _socket(Connect(_io, port)) {}

  /// Sends a key packet and reads no answer.
  void SendKeyPacket() {
    NetSendPackage exchange;
    // An explicit package goes through the plain encoder, since there is no shared key yet.
    exchange.IsExplicit = true;
    // 32 bytes of key and 4 of server id, each simply the value 9.
    exchange.BytesData.assign(36, 9);
    ASSERT_TRUE(_encoder.Encode(exchange));
    Flush();
  }

  size_t Available() { return _socket.available(); }

  // Sends a new public key with the server id behind it, unmasks the server's key from the reply
  // and derives the sending key and first counter from it. It has to run before Send.
  void ExchangeKeys(uint32_t serverId) {
    std::array<uint8_t, 36> pk{};
    std::array<uint8_t, 32> sk{};
    crypto_kx_keypair(pk.data(), sk.data());
    // The id follows the 32 key bytes with its highest byte first: 31 becomes 0, 0, 0, 31.
    for (int i = 0; i < 4; ++i)
      pk[32 + i] = uint8_t(serverId >> (24 - 8 * i));
    NetSendPackage exchange;
    exchange.IsExplicit = true;
    exchange.BytesData.assign(pk.begin(), pk.end());
    ASSERT_TRUE(_encoder.Encode(exchange));
    Flush();
    NetReceivePackage reply = Receive();
    ASSERT_EQ(reply.BytesData.size(), 32u);
    const std::vector<uint8_t> mask = devserver::KeyReplyMask();
    // XOR with the same mask a second time undoes it and gives back the server's public key.
    for (size_t i = 0; i < 32; ++i)
      reply.BytesData[i] ^= mask[i];
    // The receiving key is not asked for, as the server's frames are read without one. A result
    // other than 0 means that the server's key was not acceptable.
    ASSERT_EQ(crypto_kx_client_session_keys(nullptr, _tx.data(), pk.data(), sk.data(),
                                            reply.BytesData.data()),
              0);
    // The counter starts from bytes 4 and 5 of the unmasked key, the lower byte first: 0x34 and
    // 0x12 give 0x1234. Taken before unmasking, it would not match the server's.
    _nonce = uint64_t(reply.BytesData[4]) | uint64_t(reply.BytesData[5]) << 8;
  }

  void Send(uint16_t num, const std::string& body, bool wrongNonce = false) {
    NetSendPackage packet;
    packet.Num = num;
    packet.BytesData.assign(body.begin(), body.end());
    // The counter goes into the cipher, so both ends must agree on it for every message. The wrong
    // one is 7 ahead.
    ASSERT_TRUE(_encoder.EncodeWithEncrypy(packet, _tx, wrongNonce ? _nonce + 7 : _nonce));
    ++_nonce;
    Flush();
  }

  /// The next server frame, through the client's decoder; a closed stream gives id 0xFFFF.
  NetReceivePackage Receive() {
    // One read may bring part of a frame or several at once. Reading goes on until at least one is
    // complete, and the surplus waits in _pending for the next call.
    for (;;) {
      // Served before the socket is read again, so frames that came in ahead of a close are still
      // delivered.
      if (!_pending.empty()) {
        NetReceivePackage first = std::move(_pending.front());
        _pending.erase(_pending.begin());
        return first;
      }
      auto& storage = _decoder.GetBuffer();
      // New bytes go behind those of an unfinished frame that the decoder still holds.
      const int32_t writer = _decoder.GetBufferWriterIndex();
      boost::system::error_code error;
      const size_t got =
          _socket.read_some(asio::buffer(storage.data() + writer, storage.size() - writer), error);
      if (error) return {0xFFFF, {}};
      // The decoder cannot know how much was written into its storage, so it is told before it
      // decodes.
      _decoder.SetDataSize(int32_t(got));
      EXPECT_TRUE(_decoder.Decode(_pending));
    }
  }

 private:
  void Flush() {
    const auto& storage = _encoder.GetBuffer();
    asio::write(_socket, asio::buffer(storage.data(), size_t(_encoder.GetBufferReadableBytes())));
    // Without this the next flush would send the same frame again.
    _encoder.ClearBuffer();
  }

  asio::io_context _io;
  tcp::socket _socket;
  NetProtoEncodePackageParser _encoder;
  NetProtoDecodePackageParser _decoder;
  std::vector<NetReceivePackage> _pending;
  std::array<uint8_t, 32> _tx{};
  uint64_t _nonce = 0;
};

std::string Text(const NetReceivePackage& package) {
  return std::string(package.BytesData.begin(), package.BytesData.end());
}

// The sample handlers plus message 7, which answers with the server id as text, so a test can see
// what the key exchange passed on.
devserver::GameHandlers SampleTable() {
  devserver::GameHandlers handlers;
  devserver::RegisterSampleHandlers(handlers);
  handlers.On(7, [](devserver::GameSession& session, std::span<const uint8_t>) {
    const std::string id = std::to_string(session.ServerId());
    session.Send(7, std::span(reinterpret_cast<const uint8_t*>(id.data()), id.size()));
  });
  return handlers;
}

TEST_F(ContentServerTest, ServedTextsAndTheOfferedContentVersion) {
  _server->ServeText("/servers.txt", "game 127.0.0.1 4000\n");
  // The text is found although the request carries a query behind its path.
  EXPECT_EQ(Ask(http::verb::get, "/servers.txt?t=1").body(), "game 127.0.0.1 4000\n");

  // The newest version list of any application version names the offered version.
  EXPECT_EQ(devserver::OfferedContentVersion(_root), "");
  // Versions compare as numbers: 10 is newer than 2, though it sorts before it as text. Names
  // without a number in front of the suffix are passed over. The two folders and the number give
  // 1.0.10.
  for (const char* file :
       {"Android/1/0/ver/2_GameVersion.txt", "Android/1/0/ver/10_GameVersion.txt",
        "Android/1/0/ver/notes.txt", "Android/1/0/ver/x_GameVersion.txt"}) {
    std::filesystem::create_directories(std::filesystem::path(_root + "/" + file).parent_path());
    std::ofstream(_root + "/" + file) << "0";
  }
  EXPECT_EQ(devserver::OfferedContentVersion(_root), "1.0.10");
}

TEST(GameServer, KeyExchangeCipheredRequestsAndAnOrderlyClose) {
  // sodium_init gives 1 when the library is already set up, as it is after an earlier test, so
  // only a negative result is a failure.
  ASSERT_GE(sodium_init(), 0);
  devserver::GameServer server(SampleTable());
  GameClient client(server.Port());
  client.ExchangeKeys(31);
  // All five messages go out before any answer is read. The answers keep the order of the
  // requests, and the unknown number gets none without upsetting those behind it.
  client.Send(devserver::sample::kEcho, "hello");
  client.Send(devserver::sample::kLogin, "dev-player");
  client.Send(4444, "nobody answers this");
  client.Send(7, "");
  client.Send(devserver::sample::kCloseRequest, "");
  const NetReceivePackage echo = client.Receive();
  EXPECT_EQ(echo.Num, devserver::sample::kEcho);
  EXPECT_EQ(Text(echo), "hello");
  const NetReceivePackage login = client.Receive();
  EXPECT_EQ(login.Num, devserver::sample::kLoginAnswer);
  EXPECT_EQ(Text(login), "ok:dev-player");
  EXPECT_EQ(Text(client.Receive()), "31") << "the server id of the key exchange";
  const NetReceivePackage last = client.Receive();
  EXPECT_EQ(last.Num, devserver::sample::kLastWord);
  EXPECT_EQ(client.Receive().Num, 0xFFFF) << "the server closes after its last word";
}

TEST(GameServer, TrafficCountsAFrameOnceItsAnswersAreWritten) {
  ASSERT_GE(sodium_init(), 0);
  devserver::GameServer server(SampleTable());
  GameClient client(server.Port());
  client.ExchangeKeys(1);
  client.Send(4444, "nobody answers this");
  client.Send(devserver::sample::kEcho, "a");
  client.Send(devserver::sample::kEcho, "b");
  EXPECT_EQ(Text(client.Receive()), "a");
  EXPECT_EQ(Text(client.Receive()), "b");
  // The last frame counts just after its answer went out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The client can read the last echo before the server has counted it, so this waits, but no
  // longer than the deadline if the count never comes.
  while (server.Traffic().handled < 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(server.Traffic(), (devserver::GameTraffic{4, 3})) << "the key and three messages in, "
                                                                 "the key reply and two echoes out";

  // A refused key packet is handled, and the refusal is a frame the client reads.
  server.SetHandshakes({devserver::Handshake::Refuse});
  GameClient refused(server.Port());
  refused.SendKeyPacket();
  EXPECT_TRUE(refused.Receive().BytesData.empty());
  EXPECT_EQ(refused.Receive().Num, 0xFFFF);
  // The totals run on across connections: one key packet more in and one refusal more out.
  EXPECT_EQ(server.Traffic(), (devserver::GameTraffic{5, 4}));
}

TEST(GameServer, AFrameUnderTheWrongCounterOrAFirstFrameWithoutAKeyEndsTheConnection) {
  ASSERT_GE(sodium_init(), 0);
  devserver::GameServer server(SampleTable());
  GameClient client(server.Port());
  client.ExchangeKeys(1);
  // The server cannot open a message sealed under another counter, so it closes without an answer.
  client.Send(devserver::sample::kEcho, "x", /*wrongNonce=*/true);
  EXPECT_EQ(client.Receive().Num, 0xFFFF);

  asio::io_context io;
  tcp::socket socket = Connect(io, server.Port());
  // The first two bytes hold the length of what follows, 6. Behind the four zero bytes only two
  // are left, too few for a key.
  const std::array<uint8_t, 8> notAKey = {0, 6, 0, 0, 0, 0, 1, 2};
  asio::write(socket, asio::buffer(notAKey));
  std::array<uint8_t, 6> refusal{};
  asio::read(socket, asio::buffer(refusal));
  EXPECT_EQ(refusal, (std::array<uint8_t, 6>{0, 0, 0, 2, 1, 0}))
      << "an empty-bodied refusal, its code 1 little-endian";
}

TEST(GameServer, ListedHandshakesAnswerTheFirstConnectionsAndLaterOnesAreNormal) {
  ASSERT_GE(sodium_init(), 0);
  // One unknown name spoils the whole list, even though the first name is valid.
  EXPECT_FALSE(devserver::ParseHandshakes("refuse,sideways"));
  const auto handshakes = devserver::ParseHandshakes("refuse,zero-key-first");
  ASSERT_TRUE(handshakes);
  devserver::GameServer server(SampleTable());
  server.SetHandshakes(*handshakes);
  // A key packet's frame: its length, a zero flag, a key (the curve's base point) and a server id.
  std::array<uint8_t, 42> keyPacket{0, 40};
  // The key starts at offset 6, after two length bytes and four of flag. In all that is 2 + 4 + 32
  // + 4 = 42 bytes, and the length counts the 40 behind itself.
  keyPacket[6] = 9;
  asio::io_context io;
  auto frameAfterKey = [&](tcp::socket& socket) {
    asio::write(socket, asio::buffer(keyPacket));
    std::array<uint8_t, 6> head{};
    asio::read(socket, asio::buffer(head));
    // The length covers the two code bytes already read with the head, so they come off: a length
    // of 2 leaves an empty body, and 34 leaves a key of 32.
    std::vector<uint8_t> body((size_t(head[2]) << 8 | head[3]) - 2);
    asio::read(socket, asio::buffer(body));
    return std::make_pair(head, body);
  };
  // Each connection is answered before the next is made: they take the list in their order.
  tcp::socket refused = Connect(io, server.Port());
  const auto [refusal, none] = frameAfterKey(refused);
  EXPECT_EQ(refusal, (std::array<uint8_t, 6>{0, 0, 0, 2, 7, 0}));
  EXPECT_TRUE(none.empty());

  tcp::socket zeroFirst = Connect(io, server.Port());
  const auto [head, zeroKey] = frameAfterKey(zeroFirst);
  // The mask is applied by XOR, so a key of zeros travels as the mask itself.
  EXPECT_EQ(zeroKey, devserver::KeyReplyMask()) << "a key that unmasks to zeros";
  std::array<uint8_t, 38> realKey{};
  // The real key follows on the same connection without a second key packet: 6 bytes of head and
  // 32 of key.
  asio::read(zeroFirst, asio::buffer(realKey));
  EXPECT_NE(std::vector<uint8_t>(realKey.begin() + 6, realKey.end()), devserver::KeyReplyMask());

  // The list had two entries and both are used up, so this third connection gets the ordinary
  // exchange.
  GameClient client(server.Port());
  client.ExchangeKeys(1);
  client.Send(devserver::sample::kEcho, "after them");
  EXPECT_EQ(Text(client.Receive()), "after them");
}

TEST(GameServer, ASilentHandshakeAnswersNothingUntilTheClientLeaves) {
  ASSERT_GE(sodium_init(), 0);
  devserver::GameServer server(SampleTable());
  server.SetHandshakes({devserver::Handshake::Silent});
  GameClient client(server.Port());
  client.SendKeyPacket();
  // The server stops at its end; meanwhile the session waits and sends nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Asks how much could be read without blocking, since a read would hang on a server that stays
  // silent.
  EXPECT_EQ(client.Available(), 0u);
}

TEST(ChatServer, BinaryMessagesReachEveryClientAndTextIsIgnored) {
  devserver::ChatServer server;
  asio::io_context io;
  namespace websocket = boost::beast::websocket;
  // A client has surely joined once it heard its own message back.
  websocket::stream<tcp::socket> first(Connect(io, server.Port()));
  first.handshake("127.0.0.1", "/");
  first.binary(true);
  first.write(asio::buffer(std::string("first")));
  boost::beast::flat_buffer own;
  first.read(own);
  EXPECT_EQ(boost::beast::buffers_to_string(own.data()), "first");
  websocket::stream<tcp::socket> second(Connect(io, server.Port()));
  second.handshake("127.0.0.1", "/");
  second.binary(true);
  second.write(asio::buffer(std::string("joined")));
  boost::beast::flat_buffer buffer;
  second.read(buffer);
  // A read appends to its buffer, so what was already seen has to be dropped first.
  buffer.consume(buffer.size());

  // The text goes out ahead of the binary message on the same connection. Had the server passed it
  // on, the readers below would meet it first.
  first.text(true);
  first.write(asio::buffer(std::string("ignored")));
  first.binary(true);
  first.write(asio::buffer(std::string("\x01\x02hi", 4)));
  for (auto* reader : {&first, &second}) {
    boost::beast::flat_buffer got;
    reader->read(got);
    std::string text = boost::beast::buffers_to_string(got.data());
    // The first client was already there when the second one joined, so that message is still
    // waiting ahead of the one under test.
    if (reader == &first) {
      EXPECT_EQ(text, "joined");
      got.consume(got.size());
      reader->read(got);
      text = boost::beast::buffers_to_string(got.data());
    }
    EXPECT_EQ(text, std::string("\x01\x02hi", 4));
    EXPECT_TRUE(reader->got_binary());
  }
}

// A server that stops says goodbye: its clients see a close, not a connection that just ends.
TEST(ChatServer, StoppingClosesEveryClientWithGoingAway) {
  devserver::ChatServer server;
  asio::io_context io;
  namespace websocket = boost::beast::websocket;
  websocket::stream<tcp::socket> client(Connect(io, server.Port()));
  client.handshake("127.0.0.1", "/");
  client.binary(true);
  client.write(asio::buffer(std::string("here")));
  boost::beast::flat_buffer buffer;
  // The client's own message has come back, so the server knows it before the stop begins.
  client.read(buffer);
  buffer.consume(buffer.size());

  // The stop waits for the client's answer to its close frame.
  std::thread stopping([&server] { server.Stop(); });
  boost::system::error_code error;
  // This read takes in the server's close frame and answers it. It has to run while the stop is
  // waiting, hence the second thread.
  client.read(buffer, error);
  stopping.join();
  EXPECT_EQ(error, websocket::error::closed) << error.message();
  EXPECT_EQ(client.reason().code, websocket::close_code::going_away);
}

}  // namespace
