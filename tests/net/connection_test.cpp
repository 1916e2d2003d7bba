// The connection against a real peer on loopback: key exchange, ciphered requests and the ones held
// back for the key, answers, a close by the server, refusal and reconnect.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "../script/script_fixture.h"
#include "core/prefs/u_player_prefs.h"
#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/device/preferences.h"
#include "engine/io/network_status.h"
#include "game_server_peer.h"
#include "net/net_channel.h"
#include "net/net_manager.h"
#include "net/net_traffic.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "script_events.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kMain = R"(
events = {}
NetSystem = {
  OnNoticeNetState = function(state) events[#events + 1] = "state " .. state end,
  OnNoticeNetReachChange = function(value) events[#events + 1] = "reach " .. value end,
}
return {
  HandleMsg = function(num, body) events[#events + 1] = "msg " .. num .. " " .. body end,
}
)";

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UPlayerPrefs::UseStore(&prefs);
    velk::OverrideReachability(velk::Reachability::LocalNetwork);
    Loom::Initialize();
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    net = NetManager::Instance();
    net->Start();
  }

  void TearDown() override {
    net->End();
    if (server.joinable()) server.join();
    Loom::DestroyCurrent();
    velk::OverrideReachability(std::nullopt);
    UPlayerPrefs::UseStore(nullptr);
    EXPECT_EQ(serverError, "");
  }

  /// Runs frames of the client until `done` holds; false when it never did.
  bool FramesUntil(const std::function<bool()>& done) {
    // Small steps keep the connect time-out far away however slow the machine is.
    constexpr float kStep = 0.0001f;
    return ::FramesUntil(
        [this] {
          Loom::Current()->Update(kStep);
          net->Tick(kStep);
        },
        done);
  }

  void Serve(std::function<void()> script) {
    server = std::thread([this, script = std::move(script)] {
      try {
        script();
      } catch (const std::exception& e) {
        serverError = e.what();
      }
    });
  }

  velk::Preferences prefs{
      (std::filesystem::temp_directory_path() / "velk-net-prefs.json").string()};
  ScriptsInMemory scripts;
  GameServerPeer peer;
  std::thread server;
  std::string serverError;
  NetManager* net = nullptr;
};

TEST_F(ConnectionTest, ExchangesKeysThenCiphersRequestsAndDeliversAnswers) {
  UPlayerPrefs::SetInt("willLoginArea", 77);
  uint32_t serverId = 0;
  GameServerPeer::ClientFrame held, first, second;
  uint32_t start = 0;
  std::atomic<bool> sentDuringExchange = false;
  Serve([&] {
    peer.Accept();
    serverId = peer.ReadKeyPacket();
    while (!sentDuringExchange)
      std::this_thread::yield();
    // The key reply and a packet in one write: the packet must not be taken for a second reply.
    peer.Write(Joined({peer.KeyReply(), GameServerPeer::Frame(5, Text("early"))}));
    start = peer.CounterStart();
    // A packet sent before the key reply was accepted waits for the key: the first frame after the
    // key packet is ciphered, as the server deciphers every frame from there on.
    held = peer.ReadCiphered(start);
    first = peer.ReadCiphered(start + 1);
    second = peer.ReadCiphered(start + 2);
    peer.Write(Joined({GameServerPeer::Frame(259, Text("pong")), GameServerPeer::Frame(9, {})}));
  });

  const NetTraffic before = CurrentNetTraffic();
  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return net->GetState() == ENetworkState::Connected; }));
  // Still exchanging keys: the send thread wakes for this one and must hold it back.
  net->SendBytesMsg(0x0101, Text("held"));
  ASSERT_TRUE(FramesUntil([&] { return CurrentNetTraffic().held == before.held + 1; }));
  sentDuringExchange = true;
  ASSERT_TRUE(FramesUntil([&] { return net->GetIsReady(); }));
  // The scripts send through the bindings.
  LuaManager::Instance()->LoadString(R"(
    local net = Native.NetManager.Instance
    assert(net.IsReady and net.State == 5)
    net:SendBytesMsg(0x0102, "ping")
    net:SendBytesMsg(0x0103, "more")
  )");
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("msg 9 "); }));
  server.join();

  EXPECT_EQ(serverId, 77u);
  EXPECT_EQ(held.flagOrCounter, start);
  EXPECT_EQ(held.num, 0x0101);
  EXPECT_EQ(held.body, Text("held"));
  EXPECT_EQ(first.flagOrCounter, start + 1);
  EXPECT_EQ(first.num, 0x0102);
  EXPECT_EQ(first.body, Text("ping"));
  EXPECT_EQ(second.flagOrCounter, start + 2);
  EXPECT_EQ(second.body, Text("more"));
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 5", "msg 5 early",
                                                      "msg 259 pong", "msg 9 "}));
  // Every frame each way is counted, the key packet and its reply among them, so that a caller
  // who knows the server's counts can tell that all was answered.
  ASSERT_TRUE(FramesUntil([&] { return CurrentNetTraffic().written == before.written + 4; }));
  const NetTraffic after = CurrentNetTraffic();
  EXPECT_EQ(after.queued - before.queued, 4u);
  EXPECT_EQ(after.dropped, before.dropped);
  EXPECT_EQ(after.held, before.held);
  EXPECT_EQ(after.received - before.received, 4u);
}

TEST_F(ConnectionTest, PacketsBeforeACloseReachTheScriptsAndTheClientReconnects) {
  GameServerPeer::ClientFrame again;
  Serve([&] {
    peer.Accept();
    peer.ReadKeyPacket();
    peer.Write(Joined({peer.KeyReply(), GameServerPeer::Frame(1, Text("a")),
                       GameServerPeer::Frame(2, Text("b")), GameServerPeer::Frame(3, Text("c"))}));
    peer.Close();
    peer.Accept();
    peer.ReadKeyPacket();
    peer.Write(peer.KeyReply());
    again = peer.ReadCiphered(peer.CounterStart());
    peer.Write(GameServerPeer::Frame(4, Text("back")));
  });

  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("state 3"); }));
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 5", "msg 1 a", "msg 2 b",
                                                      "msg 3 c", "state 3"}));

  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return net->GetIsReady(); }));
  net->SendBytesMsg(7, Text("again"));
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("msg 4 back"); }));
  server.join();
  EXPECT_EQ(again.num, 7);
  EXPECT_EQ(again.body, Text("again"));
}

TEST_F(ConnectionTest, AnEmptyFirstFrameIsTheServersRefusalAndItsCodeIsLogged) {
  velk::LogCapture log;
  Serve([&] {
    peer.Accept();
    peer.ReadKeyPacket();
    Bytes refusal = GameServerPeer::Frame(0x0203, {});
    peer.Write(Bytes(refusal.begin(), refusal.begin() + 3));
    peer.Write(Bytes(refusal.begin() + 3, refusal.end()));
  });
  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("state 3"); }));
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 5", "state 3"}));
  EXPECT_FALSE(net->GetIsExchangeEncrypt());
  // The code is read little-endian: the bytes 02 03 are 0x0302.
  EXPECT_TRUE(log.Contains("refused the key exchange, code 770", velk::LogLevel::Error));
}

TEST_F(ConnectionTest, ARefusedKeyReplyLeavesTheExchangeOpenForAValidOne) {
  uint32_t start = 0;
  GameServerPeer::ClientFrame request;
  Serve([&] {
    peer.Accept();
    peer.ReadKeyPacket();
    peer.Write(Joined({GameServerPeer::ZeroKeyReply(), peer.KeyReply(),
                       GameServerPeer::Frame(5, Text("after"))}));
    start = peer.CounterStart();
    request = peer.ReadCiphered(start);
  });
  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return net->GetIsReady(); }));
  net->SendBytesMsg(3, Text("ciphered"));
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("msg 5 after"); }));
  server.join();
  EXPECT_EQ(request.num, 3);
  EXPECT_EQ(request.body, Text("ciphered"));
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 5", "msg 5 after"}));
}

TEST_F(ConnectionTest, ABrokenServerLengthEndsTheConnection) {
  velk::LogCapture log;
  Serve([&] {
    peer.Accept();
    peer.ReadKeyPacket();
    peer.Write(Joined({peer.KeyReply(), Bytes{0, 0, 0, 1, 0}}));
  });
  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return SawScriptEvent("state 3"); }));
  EXPECT_TRUE(log.Contains("broken server stream", velk::LogLevel::Error));
}

TEST_F(ConnectionTest, LosingTheNetworkDisconnectsAndTellsTheScripts) {
  Serve([&] {
    peer.Accept();
    peer.ReadKeyPacket();
    peer.Write(peer.KeyReply());
  });
  net->ConnectServer("127.0.0.1", peer.Port());
  ASSERT_TRUE(FramesUntil([&] { return net->GetIsReady(); }));
  server.join();
  velk::OverrideReachability(velk::Reachability::NotReachable);
  // The first tick only accumulates time; the next one checks.
  net->Tick(NetManager::_checkNetWorkIntervalTime);
  net->Tick(0.0f);
  EXPECT_EQ(net->GetState(), ENetworkState::None);
  auto events = ScriptEvents();
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"state 3", "reach 0"}));

  // Without the network a connect does nothing at all.
  net->ConnectServer("127.0.0.1", peer.Port());
  EXPECT_EQ(net->GetState(), ENetworkState::None);
}

TEST_F(ConnectionTest, AConnectThatOutlastsItsTimeOutIsDropped) {
  net->ConnectServer("127.0.0.1", peer.Port());
  net->ConnectServer("127.0.0.1", peer.Port());
  EXPECT_EQ(net->GetState(), ENetworkState::Connecting) << "a second connect does nothing";
  net->SendBytesMsg(1, Text("dropped"));
  net->SendExplicit("");
  net->Tick(NetModel::kMaxConnectSeconds);
  EXPECT_EQ(net->GetState(), ENetworkState::None);
  // The connect's late completion finds the attempt gone.
  for (int frame = 0; frame < 50; ++frame) {
    Loom::Current()->Update(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ScriptEvents(), (std::vector<std::string>{"state 4", "state 3"}));
}

TEST(NetChannel, DisposeIsOnceAndLaterSendsAreRefused) {
  auto channel = NetChannel::Create();
  channel->Dispose();
  channel->Dispose();
  velk::LogCapture log;
  channel->SendMsg({});
  EXPECT_TRUE(log.Contains("SendMsg failed because NetChannel is Disposed", velk::LogLevel::Error));
  EXPECT_EQ(channel->Nonce(), -1);
  EXPECT_FALSE(channel->PickMsg());
  EXPECT_FALSE(channel->IsConnected());
}

}  // namespace
