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

// The script pair is measured in short repetitions taken in turns with each other's (see
// ratio.h): a bare call took 7 or 13 µs in consecutive runs of one binary, as the machine's speed
// changed between the two cases.
constexpr int kRepetitions = 5;
constexpr double kRepetitionSeconds = 0.1;

std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
}

void BM_ReceiveToHandleMsg(benchmark::State& state) {
  Scripts scripts;
  const Bytes frames = ServerFrames();
  NetProtoDecodePackageParser decoder;
  std::vector<NetReceivePackage> decoded;
  velk::ConcurrentQueue<NetReceivePackage> queue;
  LuaEventManager& events = *LuaEventManager::Instance();
  for (auto _ : state) {
    std::memcpy(decoder.GetBuffer().data() + decoder.GetBufferWriterIndex(), frames.data(),
                frames.size());
    decoder.SetDataSize(static_cast<int32_t>(frames.size()));
    decoded.clear();
    decoder.Decode(decoded);
    for (auto& package : decoded)
      queue.Push(std::move(package));
    while (auto package = queue.TryPop())
      events.SendNetBytes(*package);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  events.End();
}
BENCHMARK(BM_ReceiveToHandleMsg)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_BareLuaCall(benchmark::State& state) {
  Scripts scripts;
  // The same script function, called directly with the same bytes.
  auto made = LuaManager::Instance()->ExecuteScript(
      std::span(reinterpret_cast<const uint8_t*>(kScripts), std::strlen(kScripts)), "bare");
  velk::LuaFunction handle = made->front().AsTable().Get("HandleMsg").AsFunction();
  const Bytes body(kBody, 0x33);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      handle.Call(static_cast<uint16_t>(i), std::span(body));
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareLuaCall)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_RATIO("100-byte sends through the channel vs bare cipher and write",
           "BM_ChannelSend/real_time", "BM_BareCipherAndWrite/real_time", 2.0);
VELK_BENCH_IN_TURNS();
VELK_RATIO("100-byte packets to HandleMsg vs a bare script call", Repeated("BM_ReceiveToHandleMsg"),
           Repeated("BM_BareLuaCall"), 2.0);
