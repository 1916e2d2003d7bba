// The chat websocket against a real websocket server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <thread>

#include "../script/script_fixture.h"
#include "core/threading/loom.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "net/web_socket.h"
#include "net/zeb_net_manager.h"
#include "script/lua_manager.h"
#include "script_events.h"

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

// Keeps the two kinds of event in one list, so the tests can check the order of state changes and
// messages against each other.
constexpr const char* kMain = R"(
events = {}
return {
  HandleEvent = function(id, value)
    if id == 9164 then events[#events + 1] = "state " .. value end
    if id == 9165 then events[#events + 1] = "chat " .. value end
  end,
}
)";

// The client runs in frames on the test's thread, while the server, where a test needs one, blocks
// on a thread of its own.
class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loom::Initialize();
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
  }

  void TearDown() override {
    if (ZEBNetManager* chat = ZEBNetManager::TryInstance()) chat->GetSceneObject()->Destroy();
    // The tick lets the destroyed object go, which has to happen before the join: a server still
    // waiting in a read returns only when the client's side ends.
    velk::FrameLoop::Tick();
    if (server.joinable()) server.join();
    Loom::DestroyCurrent();
    // Checked after the join, when the server thread can no longer write it.
    EXPECT_EQ(serverError, "");
  }

  // Each round runs the work queued for this thread and then one frame, with a step of 0 so that
  // Loom sees no time pass. The leading :: picks the shared helper; without it the call would find
  // this member.
  bool FramesUntil(const std::function<bool()>& done) {
    return ::FramesUntil(
        [] {
          Loom::Current()->Update(0.0f);
          velk::FrameLoop::Tick();
        },
        done);
  }

  std::string Url() const {
    return "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/chat";
  }

  ScriptsInMemory scripts;
  asio::io_context io;
  // Port 0 lets the system pick a free one, which Url() reads back. The acceptor listens from
  // construction, so a client can connect before the server thread accepts, or with no server
  // thread at all. It uses io and must stay declared after it.
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
  std::thread server;
  std::string serverError;
};

TEST_F(ChatTest, BinaryMessagesReachTheScriptsAndTextIsDropped) {
  std::string received;
  server = std::thread([&] {
    try {
      tcp::socket socket(io);
      acceptor.accept(socket);
      websocket::stream<tcp::socket> ws(std::move(socket));
      ws.accept();
      // The binary flag belongs to the stream and holds for the messages written after it, so it
      // is set before each one.
      auto send = [&](std::string_view text, bool binary) {
        ws.binary(binary);
        ws.write(asio::buffer(text));
      };
      send("one", true);
      send("skip", false);
      // A message in two fragments arrives whole.
      ws.binary(true);
      // The first argument says whether this is the last fragment: false here, true for the next.
      // The scripts must get one "chat two", not two pieces.
      ws.write_some(false, asio::buffer(std::string_view("tw")));
      ws.write_some(true, asio::buffer(std::string_view("o")));
      send("three", true);
      boost::beast::flat_buffer buffer;
      // Blocks until the client's "hello" arrives, so the close cannot overtake it.
      ws.read(buffer);
      received = boost::beast::buffers_to_string(buffer.data());
      ws.close(websocket::close_code::normal);
      // Waits for the client's side of the close; how the stream then ends does not matter.
      boost::system::error_code ignored;
      ws.read(buffer, ignored);
    } catch (const boost::system::system_error& e) {
      // A stream that was closed properly is the expected end; any other error fails the test in
      // TearDown.
      if (e.code() != websocket::error::closed) serverError = e.what();
    }
  });

  ZEBNetManager* chat = ZEBNetManager::Instance();
  EXPECT_EQ(chat->GetSceneObject()->GetName(), "ZEB");
  LuaManager::Instance()->LoadString("Native.ZEBNetManager.Instance:ConnectServer('" + Url() +
                                     "')");
  // "three" is the last message sent, so once it is seen the earlier ones have been handled as
  // well.
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("chat three"); }));
  LuaManager::Instance()->LoadString("Native.ZEBNetManager.Instance:SendMsg('hello')");
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("state 3"); }));
  // The join must come before received is read, because the server thread writes it.
  server.join();
  EXPECT_EQ(received, "hello");
  // State 4 is connecting, 5 connected and 3 the end of the connection. "skip" is missing because
  // it was sent as text.
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 5", "chat one", "chat two",
                                                      "chat three", "state 3"}));
}

TEST_F(ChatTest, BadUrlsAndRepeatedDisconnects) {
  ZEBNetManager* chat = ZEBNetManager::Instance();
  velk::LogCapture log;
  // An empty url is only logged, while a wrong scheme throws, both here and when an existing
  // socket is given a new url. None of them changes the state.
  chat->ConnectServer("");
  EXPECT_TRUE(log.Contains("url is empty", velk::LogLevel::Error));
  EXPECT_THROW(chat->ConnectServer("http://127.0.0.1/"), velk::ArgumentError);
  EXPECT_THROW(Tallowick::WebSocket::Create(Url())->ResetUrl("http://127.0.0.1/"),
               velk::ArgumentError);
  EXPECT_EQ(chat->GetNetworkState(), ENetworkState::None);

  // A listener that never answers the handshake: the attempt stays Connecting until dropped.
  chat->ConnectServer(Url());
  // The second connect and the second disconnect do nothing, so exactly one event of each kind is
  // sent.
  chat->ConnectServer(Url());
  chat->DisconnectServer();
  chat->DisconnectServer();
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 3"}));

  // Cancelling a connect that the listener never answers ends it as a failed one.
  auto client = Tallowick::WebSocket::Create(Url());
  // Holds -1 until the callback has run, which the wait below relies on; close codes are not
  // negative. It is atomic so that the callback may come from another thread.
  std::atomic<int> closed{-1};
  client->SubscribeOnClose(
      [&](Tallowick::WebSocketCloseCode code) { closed = static_cast<int>(code); });
  client->Connect();
  client->CancelConnection();
  ASSERT_TRUE(FramesUntil([&] { return closed >= 0; }));
  EXPECT_EQ(closed, static_cast<int>(Tallowick::WebSocketCloseCode::Abnormal));
}

TEST_F(ChatTest, MessagesAboveTheLimitAreRefusedEitherWay) {
  // One byte over the limit, used for the incoming message as well as the outgoing one.
  constexpr size_t kTooBig = Tallowick::WebSocket::kMaxMessageBytes + 1;
  server = std::thread([&] {
    // The client breaks off during the write, so errors are expected here. The overloads that take
    // an error code are needed, as an exception leaving the thread would end the whole process.
    boost::system::error_code ignored;
    tcp::socket socket(io);
    acceptor.accept(socket, ignored);
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.accept(ignored);
    ws.binary(true);
    ws.write(asio::buffer(std::string(kTooBig, 'x')), ignored);
    // The client ends the connection; how the stream then ends does not matter.
    boost::beast::flat_buffer buffer;
    ws.read(buffer, ignored);
  });

  velk::LogCapture log;
  ZEBNetManager* chat = ZEBNetManager::Instance();
  chat->ConnectServer(Url());
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("state 5"); }));
  // An outgoing message over the limit is refused with a log entry and never reaches the server.
  chat->SendMsg(std::vector<uint8_t>(kTooBig, 1));
  EXPECT_TRUE(log.Contains("WebSocket send refused", velk::LogLevel::Error));
  // The incoming message ends the connection, and no chat event is sent for it.
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("state 3"); }));
  server.join();
  EXPECT_TRUE(log.Contains("WebSocket error", velk::LogLevel::Error));
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 5", "state 3"}));
}

TEST(WebSocketHelpers, CloseCodes) {
  using Tallowick::WebSocketCloseCode;
  EXPECT_EQ(Tallowick::WebSocketHelpers::ParseCloseCodeEnum(1000), WebSocketCloseCode::Normal);
  EXPECT_EQ(Tallowick::WebSocketHelpers::ParseCloseCodeEnum(1015),
            WebSocketCloseCode::TlsHandshakeFailure);
  // Codes without an entry in the enum become Undefined, whether from the private range, like
  // 4000, or a registered one, like 1012.
  EXPECT_EQ(Tallowick::WebSocketHelpers::ParseCloseCodeEnum(4000), WebSocketCloseCode::Undefined);
  EXPECT_EQ(Tallowick::WebSocketHelpers::ParseCloseCodeEnum(1012), WebSocketCloseCode::Undefined);
}

}  // namespace
