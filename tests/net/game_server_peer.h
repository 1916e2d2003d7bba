// A small game server for the connection tests: one listening socket on an ephemeral loopback port,
// and blocking helpers that speak the frames and the key exchange from the server's side. Each test
// runs its script of the server on a thread of its own.
#pragma once

#include <sodium.h>

#include <array>
#include <boost/asio.hpp>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "net/net_channel.h"

class GameServerPeer {
 public:
  using Bytes = std::vector<uint8_t>;
  using tcp = boost::asio::ip::tcp;

  struct ClientFrame {
    uint32_t flagOrCounter = 0;
    uint16_t num = 0;
    Bytes body;
  };

  GameServerPeer() : _acceptor(_io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {}

  uint16_t Port() const { return _acceptor.local_endpoint().port(); }

  void Accept() {
    _socket.emplace(_io);
    _acceptor.accept(*_socket);
  }

  /// One client frame's bytes behind its length field.
  Bytes ReadRaw() {
    uint8_t head[2];
    boost::asio::read(*_socket, boost::asio::buffer(head));
    Bytes rest((head[0] << 8) | head[1]);
    boost::asio::read(*_socket, boost::asio::buffer(rest));
    return rest;
  }

  /// The key packet: the client's public key and the server id it names.
  uint32_t ReadKeyPacket() {
    Bytes frame = ReadRaw();
    if (frame.size() != 40 || frame[0] || frame[1] || frame[2] || frame[3]) {
      throw std::runtime_error("not a key packet");
    }
    std::copy(frame.begin() + 4, frame.begin() + 36, _clientPk.begin());
    return (uint32_t(frame[36]) << 24) | (uint32_t(frame[37]) << 16) | (uint32_t(frame[38]) << 8) |
           frame[39];
  }

  /// The masked key reply as a server frame; the counter starts at bytes 4 and 5 of the key.
  Bytes KeyReply() {
    std::array<uint8_t, 32> tx{};
    crypto_kx_keypair(_serverPk.data(), _serverSk.data());
    if (crypto_kx_server_session_keys(_rx.data(), tx.data(), _serverPk.data(), _serverSk.data(),
                                      _clientPk.data()) != 0) {
      throw std::runtime_error("client key rejected");
    }
    _counter = _serverPk[4] | (_serverPk[5] << 8);
    Bytes body(_serverPk.begin(), _serverPk.end());
    for (size_t i = 0; i < 32; ++i)
      body[i] ^= NetChannel::Seed()[i];
    return Frame(0, body);
  }

  /// A key reply whose key unmasks to all zeros, which the key exchange must refuse.
  static Bytes ZeroKeyReply() {
    const auto& seed = NetChannel::Seed();
    return Frame(0, Bytes(seed.begin(), seed.end()));
  }

  uint32_t CounterStart() const { return _counter; }

  static Bytes Frame(uint16_t num, const Bytes& body) {
    uint32_t length = static_cast<uint32_t>(body.size()) + 2;
    Bytes out{uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
              uint8_t(length),       uint8_t(num >> 8),     uint8_t(num)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  void Write(const Bytes& bytes) { boost::asio::write(*_socket, boost::asio::buffer(bytes)); }

  ClientFrame ReadPlain() {
    Bytes raw = ReadRaw();
    return Split(raw);
  }

  /// Deciphers a frame with the counter it should carry as nonce.
  ClientFrame ReadCiphered(uint64_t nonce) {
    Bytes raw = ReadRaw();
    uint8_t nonceBytes[8];
    for (int i = 0; i < 8; ++i)
      nonceBytes[i] = uint8_t(nonce >> (8 * i));
    crypto_stream_chacha20_xor(raw.data(), raw.data(), raw.size(), nonceBytes, _rx.data());
    return Split(raw);
  }

  /// Reads and drops `count` bytes.
  void Drain(size_t count) {
    uint8_t sink[65536];
    while (count > 0) {
      size_t got = _socket->read_some(boost::asio::buffer(sink, std::min(count, sizeof sink)));
      count -= got;
    }
  }

  void Close() {
    boost::system::error_code ignored;
    _socket->shutdown(tcp::socket::shutdown_both, ignored);
    _socket->close(ignored);
  }

 private:
  static ClientFrame Split(const Bytes& raw) {
    ClientFrame f;
    f.flagOrCounter =
        (uint32_t(raw[0]) << 24) | (uint32_t(raw[1]) << 16) | (uint32_t(raw[2]) << 8) | raw[3];
    f.num = uint16_t((raw[4] << 8) | raw[5]);
    f.body.assign(raw.begin() + 6, raw.end());
    return f;
  }

  boost::asio::io_context _io;
  tcp::acceptor _acceptor;
  std::optional<tcp::socket> _socket;
  std::array<uint8_t, 32> _clientPk{};
  std::array<uint8_t, 32> _serverPk{};
  std::array<uint8_t, 32> _serverSk{};
  std::array<uint8_t, 32> _rx{};
  uint32_t _counter = 0;
};
