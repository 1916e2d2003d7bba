/*
 * Runs one session per client connection: a key exchange, then a loop that reads a frame,
 * deciphers it, looks up its message id and calls the handler, which answers through the same
 * session. The server takes a planned handshake for each connection and hands it to the session,
 * so failures can be played before or instead of the exchange. Sessions share the handler table
 * and the traffic counters, while key, counter and closing flag belong to one session. Handlers
 * have to be registered before the server is built, because it takes the table over.
 */
#include "devserver/game_server.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "core/build_settings.h"
#include "devserver/server_threads.h"

namespace devserver {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kClientKeyFrame = 4 + 32 + 4;
// The last counter value before the wrap: after 4294967294 comes 1, so a wrapped counter takes
// neither 4294967295 nor 0.
constexpr int64_t kLastNonce = 4294967294;

uint32_t ReadBig32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

/// The counts behind `GameServer::Traffic`, shared by the server's sessions.
struct TrafficCounts {
  // Atomic because sessions add to them while a traffic reader may load them from another thread.
  std::atomic<uint64_t> handled{0};
  std::atomic<uint64_t> sent{0};
};

class Session final : public GameSession {
 public:
  Session(tcp::socket& socket, const GameHandlers& handlers, Handshake handshake,
          TrafficCounts& traffic)
      : _socket(socket), _handlers(handlers), _handshake(handshake), _traffic(traffic) {}

  void Run() {
    std::vector<uint8_t> frame;
    if (!ReadFrame(frame)) return;
    // Misbehave goes first, and a false from it skips Exchange, so no keys are made for a refused
    // connection. The key frame counts as handled either way, after its answer is written.
    const bool exchanged = Misbehave() && Exchange(frame);
    ++_traffic.handled;
    if (!exchanged) return;
    // The flag is tested before the read, so a handler that called Close ends the session without
    // waiting for one more client frame.
    while (!_closing && ReadFrame(frame)) {
      if (!Decipher(frame)) {
        std::fprintf(stderr, "devserver: a client frame did not decipher; closing\n");
        return;
      }
      // Bytes 0 to 3 hold the counter that Decipher has checked, and 4 and 5 the id: 0x03 0xE9
      // gives 1001, the echo. Decipher rejects frames under 6 bytes, so these reads and the body's
      // size stay in range.
      const uint16_t num = uint16_t(frame[4] << 8 | frame[5]);
      std::span<const uint8_t> body(frame.data() + 6, frame.size() - 6);
      if (const GameHandler* handler = _handlers.Find(num)) {
        (*handler)(*this, body);
      } else {
        std::fprintf(stderr, "devserver: no handler for message %u\n", unsigned(num));
      }
      ++_traffic.handled;
    }
  }

  void Send(uint16_t num, std::span<const uint8_t> body) override {
    std::vector<uint8_t> frame(6 + body.size());
    // The length counts the id and the body but not its own four bytes: a body of 3 bytes gives
    // length 5 in a frame of 9.
    const uint32_t length = uint32_t(2 + body.size());
    for (int i = 0; i < 4; ++i)
      frame[i] = uint8_t(length >> (24 - 8 * i));
    frame[4] = uint8_t(num >> 8);
    frame[5] = uint8_t(num);
    std::copy(body.begin(), body.end(), frame.begin() + 6);
    boost::system::error_code error;
    asio::write(_socket, asio::buffer(frame), error);
    if (!error) ++_traffic.sent;
  }

  // Sets only a flag, which Run sees once the handler has returned. Send writes synchronously, so
  // frames sent earlier are already written.
  void Close() override { _closing = true; }
  uint32_t ServerId() const override { return _serverId; }

 private:
  /// One client frame behind its 16-bit length.
  bool ReadFrame(std::vector<uint8_t>& frame) {
    std::array<uint8_t, 2> header{};
    boost::system::error_code error;
    asio::read(_socket, asio::buffer(header), error);
    if (error) return false;
    // Big-endian, without the two header bytes: 0x00 0x28 announces 40 bytes. A length of 0 yields
    // an empty frame and true, which Exchange and Decipher turn down by size.
    frame.resize(size_t(header[0]) << 8 | header[1]);
    asio::read(_socket, asio::buffer(frame), error);
    return !error;
  }

  /// The refusal of the exchange: a frame of length 2 whose id field carries the code, written
  /// little-endian where every other field is big-endian.
  void Refuse(uint16_t code) {
    const std::array<uint8_t, 6> frame{0, 0, 0, 2, uint8_t(code), uint8_t(code >> 8)};
    boost::system::error_code error;
    asio::write(_socket, asio::buffer(frame), error);
    if (!error) ++_traffic.sent;
  }

  /// The chosen handshake's answer ahead of (or in place of) the real one; false when the
  /// connection ends here.
  bool Misbehave() {
    boost::system::error_code error;
    switch (_handshake) {
      case Handshake::Normal:
        return true;
      case Handshake::Refuse:
        Refuse(kRefusedOnPurpose);
        return false;
      case Handshake::Garbage: {
        // The length says 1, less than the two bytes that the id alone takes.
        const std::array<uint8_t, 5> frame{0, 0, 0, 1, 0xff};
        asio::write(_socket, asio::buffer(frame), error);
        WaitForTheClientToLeave();
        return false;
      }
      case Handshake::Short: {
        const std::vector<uint8_t> key(16, 0x5a);
        Send(0, key);
        WaitForTheClientToLeave();
        return false;
      }
      case Handshake::Silent:
        WaitForTheClientToLeave();
        return false;
      case Handshake::ZeroKeyFirst:
        // Sending the mask itself makes the client's unmasking give mask XOR mask, all zeros.
        // Returning true lets Exchange send the real key as a second frame with id 0.
        Send(0, KeyReplyMask());
        return true;
    }
    return true;
  }

  // Keeps the socket open until a read fails, so the client decides when to leave. Frames that
  // arrive meanwhile are counted but neither deciphered nor handled.
  void WaitForTheClientToLeave() {
    std::vector<uint8_t> frame;
    while (ReadFrame(frame))
      ++_traffic.handled;
  }

  /// Takes the client's key and answers with the server's, masked.
  bool Exchange(const std::vector<uint8_t>& frame) {
    if (frame.size() != kClientKeyFrame) {
      std::fprintf(stderr, "devserver: the first frame is no key exchange (%zu bytes)\n",
                   frame.size());
      Refuse(1);
      return false;
    }
    std::array<uint8_t, crypto_kx_PUBLICKEYBYTES> clientPk{};
    std::copy_n(frame.begin() + 4, clientPk.size(), clientPk.begin());
    _serverId = ReadBig32(frame.data() + 4 + 32);
    std::array<uint8_t, crypto_kx_PUBLICKEYBYTES> serverPk{};
    std::array<uint8_t, crypto_kx_SECRETKEYBYTES> serverSk{};
    crypto_kx_keypair(serverPk.data(), serverSk.data());
    // The libsodium call fills both directions, but only _rx is kept, since server frames go out
    // plain.
    std::array<uint8_t, crypto_kx_SESSIONKEYBYTES> tx{};
    if (crypto_kx_server_session_keys(_rx.data(), tx.data(), serverPk.data(), serverSk.data(),
                                      clientPk.data()) != 0) {
      Refuse(2);
      return false;
    }
    // The client counts its packets from the number in bytes 4 and 5 of the server's key.
    _nonce = int64_t(serverPk[4]) | int64_t(serverPk[5]) << 8;
    // The starting counter was taken from the key before masking, so the client has to unmask
    // first: bytes 0x34 and 0x12 start it at 0x1234, or 4660.
    std::vector<uint8_t> reply(serverPk.begin(), serverPk.end());
    const std::vector<uint8_t> mask = KeyReplyMask();
    for (size_t i = 0; i < reply.size(); ++i)
      reply[i] ^= mask[i];
    Send(0, reply);
    return true;
  }

  /// Deciphers a frame in place and checks its counter; false for a frame the key does not fit.
  bool Decipher(std::vector<uint8_t>& frame) {
    if (frame.size() < 6) return false;
    std::array<uint8_t, crypto_stream_chacha20_NONCEBYTES> nonce{};
    // The counter fills the nonce little-endian, while the copy inside the frame is big-endian.
    for (size_t i = 0; i < nonce.size(); ++i)
      nonce[i] = uint8_t(uint64_t(_nonce) >> (8 * i));
    crypto_stream_chacha20_xor(frame.data(), frame.data(), frame.size(), nonce.data(), _rx.data());
    // The cipher covers the counter too, so a wrong key or a skipped frame shows up as a mismatch
    // here. The counter moves on only after a match.
    if (ReadBig32(frame.data()) != uint32_t(_nonce)) return false;
    ++_nonce;
    if (_nonce > kLastNonce) _nonce = 1;
    return true;
  }

  static constexpr uint16_t kRefusedOnPurpose = 7;

  // The socket, handlers and counters are borrowed and must outlive the session.
  tcp::socket& _socket;
  const GameHandlers& _handlers;
  const Handshake _handshake;
  std::array<uint8_t, crypto_kx_SESSIONKEYBYTES> _rx{};
  int64_t _nonce = 0;
  uint32_t _serverId = 0;
  bool _closing = false;
  TrafficCounts& _traffic;
};

}  // namespace

std::vector<uint8_t> KeyReplyMask() {
  std::vector<uint8_t> mask(32);
  const std::string_view hex = Velk::BuildSettings::kKeyReplyMaskHex;
  // Two hex digits make one byte: byte 3 comes from characters 6 and 7, and the whole mask takes
  // 64 digits.
  for (size_t i = 0; i < mask.size(); ++i)
    std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, mask[i], 16);
  return mask;
}

// An empty list gives an empty vector, and a trailing comma is accepted, but an empty name before
// a comma is unknown and fails the whole list.
std::optional<std::vector<Handshake>> ParseHandshakes(std::string_view list) {
  static constexpr std::pair<std::string_view, Handshake> kNames[] = {
      {"normal", Handshake::Normal},   {"refuse", Handshake::Refuse},
      {"garbage", Handshake::Garbage}, {"short", Handshake::Short},
      {"silent", Handshake::Silent},   {"zero-key-first", Handshake::ZeroKeyFirst},
  };
  std::vector<Handshake> handshakes;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    const auto* found = std::find_if(std::begin(kNames), std::end(kNames),
                                     [name](const auto& entry) { return entry.first == name; });
    if (found == std::end(kNames)) return std::nullopt;
    handshakes.push_back(found->second);
    // Without the npos case, npos + 1 would wrap to 0 and the last name would be read forever.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return handshakes;
}

struct GameServer::State {
  GameHandlers handlers;
  // Guards only the queue of handshakes; sessions read the handler table without it.
  std::mutex mutex;
  std::deque<Handshake> handshakes;
  std::shared_ptr<TrafficCounts> traffic = std::make_shared<TrafficCounts>();

  Handshake Next() {
    std::lock_guard lock(mutex);
    if (handshakes.empty()) return Handshake::Normal;
    const Handshake next = handshakes.front();
    handshakes.pop_front();
    return next;
  }
};

GameServer::GameServer(GameHandlers handlers, uint16_t port) : _state(std::make_unique<State>()) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  _state->handlers = std::move(handlers);
  // The connection functions keep this plain pointer, so the state has to outlive them.
  State* state = _state.get();
  // The listed handshakes go to the connections in the order they arrived, not in the order
  // their threads happen to start.
  _threads.ListenEach(port, [state] {
    return [state, handshake = state->Next()](tcp::socket& socket) {
      Session(socket, state->handlers, handshake, *state->traffic).Run();
    };
  });
}

void GameServer::SetHandshakes(std::vector<Handshake> handshakes) {
  std::lock_guard lock(_state->mutex);
  _state->handshakes.assign(handshakes.begin(), handshakes.end());
}

// Members are destroyed before the base class, so Stop is called here, while _state still exists.
GameServer::~GameServer() { Stop(); }

GameTraffic GameServer::Traffic() const { return TrafficReader()(); }

std::function<GameTraffic()> GameServer::TrafficReader() const {
  // The captured shared pointer keeps the counters alive after the server. Handled is loaded
  // before sent, so the answers to the frames it counts are already in sent.
  return [counts = _state->traffic] { return GameTraffic{counts->handled, counts->sent}; };
}

std::string OfferedContentVersion(const std::string& contentRoot) {
  namespace fs = std::filesystem;
  // <root>/Android/<major>/<minor>/ver/<version>_GameVersion.txt
  std::error_code error;
  std::string best;
  // Starts below zero so that a version 0 can still win.
  int bestVersion = -1;
  const fs::path android = fs::path(contentRoot) / "Android";
  // With the error code, a missing directory gives an empty loop instead of an exception, and the
  // result may stay empty.
  for (const auto& major : fs::directory_iterator(android, error)) {
    for (const auto& minor : fs::directory_iterator(major.path(), error)) {
      for (const auto& file : fs::directory_iterator(minor.path() / "ver", error)) {
        const std::string name = file.path().filename().string();
        const size_t underscore = name.find('_');
        if (underscore == std::string::npos || !name.ends_with("_GameVersion.txt")) continue;
        int version = 0;
        // The whole text before the first underscore must be a number: "12_GameVersion.txt" gives
        // 12, while "12a_GameVersion.txt" is skipped.
        const auto [end, problem] = std::from_chars(name.data(), name.data() + underscore, version);
        if (problem != std::errc() || end != name.data() + underscore) continue;
        // Only the list's number is compared, across all directories: 7 under 1/9 beats 5 under
        // 2/0 and gives "1.9.7".
        if (version <= bestVersion) continue;
        bestVersion = version;
        best = major.path().filename().string() + "." + minor.path().filename().string() + "." +
               std::to_string(version);
      }
    }
  }
  return best;
}

void RegisterSampleHandlers(GameHandlers& handlers, std::string contentRoot) {
  handlers.On(sample::kVersionQuery, [contentRoot](GameSession& session, std::span<const uint8_t>) {
    const std::string version = OfferedContentVersion(contentRoot);
    session.Send(sample::kVersionAnswer,
                 std::span(reinterpret_cast<const uint8_t*>(version.data()), version.size()));
  });
  handlers.On(sample::kEcho, [](GameSession& session, std::span<const uint8_t> body) {
    session.Send(sample::kEcho, body);
  });
  // The login answer names the account back, so that the scripts can check whom they logged in as.
  handlers.On(sample::kLogin, [](GameSession& session, std::span<const uint8_t> account) {
    // An account "ann" is answered with "ok:ann".
    std::vector<uint8_t> answer = {'o', 'k', ':'};
    answer.insert(answer.end(), account.begin(), account.end());
    session.Send(sample::kLoginAnswer, answer);
  });
  handlers.On(sample::kCloseRequest, [](GameSession& session, std::span<const uint8_t>) {
    const std::string_view bye = "bye";
    // The last word goes out before Close, and the request's body is ignored.
    session.Send(sample::kLastWord,
                 std::span(reinterpret_cast<const uint8_t*>(bye.data()), bye.size()));
    session.Close();
  });
}

}  // namespace devserver
