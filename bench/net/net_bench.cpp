// The game-server connection against bare loops that do the same work by hand: ciphered sends
// through the channel against cipher-and-write in one batch, and received frames through the
// decoder and the event channel against a bare script call with the same bytes.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <boost/asio.hpp>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/common/interleave.h"
#include "bench/common/ratio.h"
#include "core/prefs/u_player_prefs.h"
#include "core/threading/loom.h"
#include "engine/base/object.h"
#include "engine/device/preferences.h"
#include "engine/io/tcp.h"
#include "engine/jobs/concurrent.h"
#include "game_server_peer.h"
#include "net/net_channel.h"
#include "net/net_package_parser.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

namespace {

/// The cipher library must start before any key is made; a bench without it measures nothing.
void StartCipherLibrary() {
  if (sodium_init() < 0) throw std::runtime_error("the cipher library did not start");
}

using Bytes = std::vector<uint8_t>;

constexpr int kBatch = 64;
constexpr size_t kBody = 100;
constexpr size_t kFrame = 2 + 6 + kBody;

/// Reads and counts what the client sends, on a thread of its own, so that sending and receiving
/// overlap as they do in the game.
class Drainer {
 public:
  explicit Drainer(GameServerPeer& peer)
      : _thread([this, &peer] {
          while (_wanted.load() > 0 || !_stop.load()) {
            size_t want = _wanted.exchange(0);
            if (want == 0) {
              std::this_thread::yield();
              continue;
            }
            peer.Drain(want);
            _received += want;
          }
        }) {}
  ~Drainer() {
    _stop = true;
    _thread.join();
  }
  /// Expects `bytes` more and waits while more than `window` bytes are on their way.
  void Expect(size_t bytes, size_t window) {
    _sent += bytes;
    _wanted += bytes;
    while (_sent - _received.load() > window)
      std::this_thread::yield();
  }
  void WaitAll() {
    while (_received.load() < _sent)
      std::this_thread::yield();
  }

 private:
  size_t _sent = 0;
  std::atomic<size_t> _wanted{0};
  std::atomic<size_t> _received{0};
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

/// Batches that may be on their way at once.
constexpr size_t kWindow = 8 * kFrame * kBatch;

/// A connected pair on loopback with the key exchange done; the peer drains what the client sends.
struct Connected {
  velk::Preferences prefs{
      (std::filesystem::temp_directory_path() / "velk-bench-prefs.json").string()};
  GameServerPeer peer;
  std::shared_ptr<NetChannel> channel = NetChannel::Create();

  Connected() {
    StartCipherLibrary();
    UPlayerPrefs::UseStore(&prefs);
    Loom::Initialize();
    std::thread server([this] {
      peer.Accept();
      peer.ReadKeyPacket();
      peer.Write(peer.KeyReply());
    });
    auto socket = velk::TcpSocket::Create();
    auto connected = std::make_shared<velk::ManualResetEvent>();
    socket->ConnectAsync("127.0.0.1", peer.Port(), std::chrono::milliseconds(0),
                         [connected](velk::SocketError, const std::string&) { connected->Set(); });
    connected->Wait();
    channel->InitChannel(socket);
    channel->ExchangeEncrypt();
    server.join();
    while (channel->CurExchangeCryState() != NetChannel::EncryptState::Done) {
      Loom::Current()->Update(0.0f);
      std::this_thread::yield();
    }
  }
  ~Connected() {
    channel->Dispose();
    Loom::DestroyCurrent();
    UPlayerPrefs::UseStore(nullptr);
  }
};

void BM_ChannelSend(benchmark::State& state) {
  Connected link;
  NetSendPackage packet;
  packet.Num = 0x0102;
  packet.BytesData = Bytes(kBody, 0x5A);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      link.channel->SendMsg(packet);
    link.peer.Drain(kFrame * kBatch);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ChannelSend)->UseRealTime();

void BM_BareCipherAndWrite(benchmark::State& state) {
  StartCipherLibrary();
  GameServerPeer peer;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  std::thread accept([&] { peer.Accept(); });
  socket.connect({boost::asio::ip::address_v4::loopback(), peer.Port()});
  socket.set_option(boost::asio::ip::tcp::no_delay(true));
  accept.join();
  std::array<uint8_t, 32> key{};
  randombytes_buf(key.data(), key.size());
  Bytes body(kBody, 0x5A);
  Bytes clear(6 + kBody);
  Bytes batch(kFrame * kBatch);
  uint64_t nonce = 1;
  Drainer drainer(peer);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      uint8_t* frame = batch.data() + i * kFrame;
      frame[0] = 0;
      frame[1] = static_cast<uint8_t>(6 + kBody);
      clear[0] = 0;
      clear[1] = 0;
      clear[2] = static_cast<uint8_t>(nonce >> 8);
      clear[3] = static_cast<uint8_t>(nonce);
      clear[4] = 1;
      clear[5] = 2;
      std::memcpy(clear.data() + 6, body.data(), kBody);
      uint8_t nonceBytes[8];
      for (int b = 0; b < 8; ++b)
        nonceBytes[b] = static_cast<uint8_t>(nonce >> (8 * b));
      crypto_stream_chacha20_xor(frame + 2, clear.data(), clear.size(), nonceBytes, key.data());
      ++nonce;
    }
    boost::asio::write(socket, boost::asio::buffer(batch));
    drainer.Expect(batch.size(), kWindow);
  }
  drainer.WaitAll();
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareCipherAndWrite)->UseRealTime();

constexpr const char* kScripts =
    "return {HandleMsg = function(num, body) count = count + #body end}";

/// A started script host whose "HandleMsg" counts the bytes it gets.
struct Scripts {
  Scripts() {
    LuaManager::SetScriptSource({
        .isReady = [] { return true; },
        .isBundleMode = [] { return false; },
        .loadLua = [](const std::string& bundle, const std::string&) -> std::optional<Bytes> {
          std::string text = bundle == "main.lua" ? kScripts : "";
          return Bytes(text.begin(), text.end());
        },
        .loadBuiltinText = {},
    });
    LuaManager::Instance()->Start();
    LuaManager::Instance()->LoadString("count = 0");
  }
  ~Scripts() {
    LuaManager::Instance()->End();
    LuaManager::SetScriptSource({});
    velk::ObjectHeap::FlushFrameEnd();
  }
};

Bytes ServerFrames() {
  Bytes out;
  for (int i = 0; i < kBatch; ++i) {
    Bytes frame = GameServerPeer::Frame(static_cast<uint16_t>(i), Bytes(kBody, 0x33));
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

/// One batch of server frames on the road of a received message: cut by the decoder, queued for
/// the main thread, taken off the queue and handed to "HandleMsg".
class ReceivePath {
 public:
  void Step() {
    std::memcpy(_decoder.GetBuffer().data() + _decoder.GetBufferWriterIndex(), _frames.data(),
                _frames.size());
    _decoder.SetDataSize(static_cast<int32_t>(_frames.size()));
    _decoded.clear();
    _decoder.Decode(_decoded);
    _queue.PushAll(_decoded);
    while (auto package = _queue.TryPop())
      _events.SendNetBytes(*package);
  }
  ~ReceivePath() { _events.End(); }

 private:
  const Bytes _frames = ServerFrames();
  NetProtoDecodePackageParser _decoder;
  std::vector<NetReceivePackage> _decoded;
  velk::ConcurrentQueue<NetReceivePackage> _queue;
  LuaEventManager& _events = *LuaEventManager::Instance();
};

/// The same script function called directly with the same bytes, as many times.
class BareCall {
 public:
  BareCall() {
    auto made = LuaManager::Instance()->ExecuteScript(
        std::span(reinterpret_cast<const uint8_t*>(kScripts), std::strlen(kScripts)), "bare");
    _handle = made->front().AsTable().Get("HandleMsg").AsFunction();
  }
  void Step() {
    for (int i = 0; i < kBatch; ++i)
      _handle.Call(static_cast<uint16_t>(i), std::span(_body));
  }

 private:
  velk::LuaFunction _handle;
  const Bytes _body = Bytes(kBody, 0x33);
};

void BM_ReceiveToHandleMsg(benchmark::State& state) {
  Scripts scripts;
  ReceivePath path;
  for (auto _ : state)
    path.Step();
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ReceiveToHandleMsg);

void BM_BareLuaCall(benchmark::State& state) {
  Scripts scripts;
  BareCall bare;
  for (auto _ : state)
    bare.Step();
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareLuaCall);

// The judged pair runs in turns, a batch of each at a time: this machine changes its speed from
// one moment to the next (a bare batch took 7 or 13 µs in repetitions a tenth of a second
// apart), and two cases measured apart, even in repetitions, each count whichever speeds they met.
void BM_ReceiveToHandleMsgVsBareCallInTurns(benchmark::State& state) {
  Scripts scripts;
  ReceivePath path;
  BareCall bare;
  state.counters["HandleMsg vs bare"] = velk::bench::InterleavedRatio(
      state, [&path] { path.Step(); }, [&bare] { bare.Step(); });
}
BENCHMARK(BM_ReceiveToHandleMsgVsBareCallInTurns);

}  // namespace

VELK_RATIO("100-byte sends through the channel vs bare cipher and write",
           "BM_ChannelSend/real_time", "BM_BareCipherAndWrite/real_time", 2.0);
VELK_COUNT("100-byte packets to HandleMsg vs a bare script call (in turns)",
           "BM_ReceiveToHandleMsgVsBareCallInTurns", "HandleMsg vs bare", 2.0);
