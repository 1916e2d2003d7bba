#include "net/net_channel.h"

#include <sodium.h>

#include <charconv>

#include "core/build_settings.h"
#include "core/crypto/crypt.h"
#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "core/threading/loom.h"
#include "engine/io/tcp.h"
#include "net/net_package_parser.h"
#include "net/net_traffic.h"
#include "script/lua_manager.h"
#include "sdk/sdk_manager.h"

namespace {

constexpr size_t kDecodeListCapacity = 100;

/// The server's public key behind a key reply (the body unmasked) and the session's transmit key
/// it gives with the client's key pair; nothing when the library rejects the key.
struct KeyReply {
  std::vector<uint8_t> serverPk;
  std::array<uint8_t, 32> tx{};
};

std::optional<KeyReply> ReadKeyReply(const std::vector<uint8_t>& body,
                                     const std::array<uint8_t, 36>& clientPk,
                                     const std::array<uint8_t, 32>& clientSk) {
  if (body.size() < 32) return std::nullopt;
  KeyReply reply{body, {}};
  const auto& seed = NetChannel::Seed();
  for (size_t i = 0; i < seed.size(); ++i)
    reply.serverPk[i] ^= seed[i];
  if (crypto_kx_client_session_keys(nullptr, reply.tx.data(), clientPk.data(), clientSk.data(),
                                    reply.serverPk.data()) != 0) {
    return std::nullopt;
  }
  return reply;
}

std::array<uint8_t, 32> MaskFromSettings() {
  std::array<uint8_t, 32> mask{};
  std::string_view hex = Velk::BuildSettings::kKeyReplyMaskHex;
  for (size_t i = 0; i < mask.size(); ++i) {
    std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, mask[i], 16);
  }
  return mask;
}

/// The server id of the key packet: the area the player logs into, or the script's answer for the
/// stored account when the platform has not logged in.
uint32_t ServerId() {
  int32_t area = UPlayerPrefs::GetInt("willLoginArea", 0);
  const SDKManager* sdk = SDKManager::TryInstance();
  bool sdkLogin = sdk && sdk->GetIsSdkLogin();
  if (sdkLogin || !UPlayerPrefs::HasKey("willLoginAccount")) return static_cast<uint32_t>(area);
  std::string stored = UPlayerPrefs::GetString("willLoginAccount");
  int64_t account = 0;
  auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), account);
  if (error != std::errc() || end != stored.data() + stored.size()) {
    return static_cast<uint32_t>(area);
  }
  auto results = LuaManager::Instance()->CallLuaFunc("GameConstant.GetServerID", {account});
  if (!results || results->empty()) return static_cast<uint32_t>(area);
  return static_cast<uint32_t>(results->front().AsInteger());
}

struct TrafficCounts {
  std::atomic<uint64_t> queued{0};
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> dropped{0};
  std::atomic<uint64_t> held{0};
  std::atomic<uint64_t> received{0};
};

TrafficCounts& Traffic() {
  static TrafficCounts counts;
  return counts;
}

}  // namespace

NetTraffic CurrentNetTraffic() {
  const TrafficCounts& counts = Traffic();
  return {counts.queued, counts.written, counts.dropped, counts.held, counts.received};
}

std::shared_ptr<NetChannel> NetChannel::Create() {
  return std::shared_ptr<NetChannel>(new NetChannel());
}

NetChannel::NetChannel() { _decodeTempList.reserve(kDecodeListCapacity); }

NetChannel::~NetChannel() {
  // The last owner may be a finished socket operation on a network thread; the send thread is
  // never the owner, so joining it here is safe.
  _isRunWorkerThread = false;
  _mREvent.Set();
  if (_ioSocket) _ioSocket->Close();
  if (_sendThread.joinable()) _sendThread.join();
  DropUnsent();
}

void NetChannel::DropUnsent() {
  TrafficCounts& traffic = Traffic();
  traffic.dropped += _sendQueue.Drain().size() + _pending.size() + _batchFrames.exchange(0);
  _pending.clear();
  traffic.held -= _held;
  _held = 0;
}

const std::array<uint8_t, 32>& NetChannel::Seed() {
  static const std::array<uint8_t, 32> seed = MaskFromSettings();
  return seed;
}

void NetChannel::InitChannel(std::shared_ptr<velk::TcpSocket> socket) {
  if (!socket) {
    Logger::LogError("NetChannel.InitChannel failed: socket is null");
    return;
  }
  _socket = socket;
  _ioSocket = std::move(socket);
  _ioSocket->SetNoDelay(true);
  _mREvent.Reset();
  _enCodeSendPackageParser = std::make_unique<NetProtoEncodePackageParser>();
  _decodeReceiveParser = std::make_unique<NetProtoDecodePackageParser>();
  _enCodeSendPackageParser->InitChannel(this);
  _decodeReceiveParser->InitChannel(this);
  _nonce = 1;
  _isRunWorkerThread = true;
  _isDestroyed = false;
  _isServerClose = false;
  PostReceive();
  _sendThread = std::thread([this] { ThreadUpdate(); });
}

void NetChannel::ExchangeEncrypt() {
  try {
    uint32_t serverId = ServerId();
    std::array<uint8_t, 36> pk{};
    std::array<uint8_t, 32> sk{};
    if (crypto_kx_keypair(pk.data(), sk.data()) != 0) {
      Logger::LogError("NetChannel.ExchangeEncrypt failed");
      return;
    }
    for (int i = 0; i < 4; ++i)
      pk[32 + i] = static_cast<uint8_t>(serverId >> (24 - 8 * i));
    _client_pk = pk;
    _client_sk = sk;
    NetSendPackage packet;
    packet.IsExplicit = true;
    packet.BytesData.assign(_client_pk.begin(), _client_pk.end());
    _exchangeCryptState = EncryptState::Exchanging;
    SendMsg(std::move(packet));
  } catch (const std::exception&) {
    // The exchange stays as it was; the model sees no ready channel and the scripts time out.
  }
}

void NetChannel::OnExchangeCrypt(const std::vector<uint8_t>& bytes) {
  if (_isDestroyed) return;
  if (bytes.size() < 32) {
    Logger::LogError("ExchangeCrypt error, byte length:" + std::to_string(bytes.size()));
    return;
  }
  std::optional<KeyReply> reply = ReadKeyReply(bytes, _client_pk, _client_sk);
  if (!reply) return;
  const std::vector<uint8_t>& serverPk = reply->serverPk;
  int64_t start = static_cast<int64_t>(serverPk[4]) | (static_cast<int64_t>(serverPk[5]) << 8);
  _server_pk = std::move(reply->serverPk);
  _client_tx = reply->tx;
  _nonce = start;
  // Published last, so that the send thread never ciphers with a half-set key.
  _exchangeCryptState.store(EncryptState::Done, std::memory_order_release);
  _mREvent.Set();
}

void NetChannel::SendMsg(NetSendPackage packet) {
  if (_isDestroyed) {
    Logger::LogError("SendMsg failed because NetChannel is Disposed");
    return;
  }
  ++Traffic().queued;
  _sendQueue.Push(std::move(packet));
  // Signalling costs a system call while the send thread sleeps; once per wake-up is enough.
  if (!_wakePending.exchange(true)) _mREvent.Set();
}

std::optional<NetReceivePackage> NetChannel::PickMsg() { return _receiveQueue.TryPop(); }

bool NetChannel::IsConnected() const {
  return _socket && !_isServerClose && _socket->IsConnected();
}

void NetChannel::PostReceive() {
  auto& storage = _decodeReceiveParser->GetBuffer();
  int32_t writer = _decodeReceiveParser->GetBufferWriterIndex();
  std::span<uint8_t> free(storage.data() + writer, storage.size() - static_cast<size_t>(writer));
  try {
    _ioSocket->ReceiveAsync(free,
                            [self = shared_from_this()](velk::SocketError error, size_t bytes) {
                              self->ProcessReceive(error, bytes);
                            });
  } catch (const std::exception& e) {
    MainThreadHandleError({true, e.what()});
  }
}

bool NetChannel::RouteDecoded() {
  // The packets for the scripts close up at the front of the list and reach the main thread's
  // queue together: one lock and one wake-up a receive rather than a packet.
  size_t forScripts = 0;
  for (auto& package : _decodeTempList) {
    if (_exchangeCryptState == EncryptState::Exchanging && !_keyReplySeen) {
      // An empty body is the server's refusal. Its code fills the id field, written little-endian
      // where every other header field is big-endian.
      if (package.BytesData.empty()) {
        _isServerClose = false;
        const auto code = static_cast<uint16_t>((package.Num >> 8) | (package.Num << 8));
        Logger::LogError("NetChannel: the server refused the key exchange, code " +
                         std::to_string(code));
        MainThreadHandleError({true, "key exchange refused, code " + std::to_string(code)});
        _decodeTempList.resize(forScripts);
        _receiveQueue.PushAll(_decodeTempList);
        return false;
      }
      // A reply whose key the library rejects (or a short one, logged on the main thread) is
      // refused and leaves the exchange open: the next frame may still be the key. Only an
      // accepted key ends it, so that the packets behind it go to the scripts.
      if (ReadKeyReply(package.BytesData, _client_pk, _client_sk)) _keyReplySeen = true;
      std::weak_ptr<NetChannel> weak = weak_from_this();
      Loom::QueueOnMainThread([weak, body = std::move(package.BytesData)] {
        if (auto self = weak.lock()) self->OnExchangeCrypt(body);
      });
      continue;
    }
    NetReceivePackage& kept = _decodeTempList[forScripts++];
    if (&kept != &package) kept = std::move(package);
  }
  _decodeTempList.resize(forScripts);
  _receiveQueue.PushAll(_decodeTempList);
  return true;
}

void NetChannel::ProcessReceive(velk::SocketError error, size_t bytes) {
  if (_isDestroyed || !_ioSocket) return;
  if (error != velk::SocketError::None || bytes == 0) {
    if (error == velk::SocketError::Closed || (error == velk::SocketError::None && bytes == 0)) {
      _isServerClose = true;
    }
    MainThreadHandleError({true, std::string(velk::SocketErrorName(error))});
    return;
  }
  _decodeReceiveParser->SetDataSize(static_cast<int32_t>(bytes));
  _decodeTempList.clear();
  bool intact = _decodeReceiveParser->Decode(_decodeTempList);
  Traffic().received += _decodeTempList.size();
  if (!RouteDecoded()) return;
  if (!intact) {
    Logger::LogError("NetChannel: broken server stream (frame length outside 2.." +
                     std::to_string(NetProtoDecodePackageParser::kMaxFrameLength) + ")");
    MainThreadHandleError({true, "broken server stream"});
    return;
  }
  if (_decodeReceiveParser->GetBufferWriteableBytes() == 0) _decodeReceiveParser->Resize();
  if (_isDestroyed) return;
  PostReceive();
}

void NetChannel::ThreadUpdate() {
  while (_isRunWorkerThread && _ioSocket->IsConnected()) {
    _mREvent.Wait();
    // The event is reset before the flag is cleared, and both before the queue is looked at: a
    // packet queued after the flag is cleared signals again, and one queued before it is drained
    // below. The other order could leave the flag set over a reset event, after which no packet
    // would wake this thread.
    _mREvent.Reset();
    _wakePending = false;
    if (!_isRunWorkerThread) break;
    if (_isSending) continue;
    _isSending = true;
    if (!FillBatch()) {
      _isSending = false;
      continue;
    }
    const auto& storage = _enCodeSendPackageParser->GetBuffer();
    std::span<const uint8_t> batch(
        storage.data(), static_cast<size_t>(_enCodeSendPackageParser->GetBufferReadableBytes()));
    _ioSocket->SendAsync(batch, [self = shared_from_this()](velk::SocketError error, size_t) {
      self->ProcessSend(error);
    });
  }
}

bool NetChannel::FillBatch() {
  auto& encoder = *_enCodeSendPackageParser;
  encoder.ClearBuffer();
  for (NetSendPackage& packet : _sendQueue.Drain())
    _pending.push_back(std::move(packet));
  // One state for the whole batch: a key accepted half-way must not send later packets ahead of
  // the ones held back before it.
  const EncryptState state = _exchangeCryptState.load(std::memory_order_acquire);
  TrafficCounts& traffic = Traffic();
  uint64_t held = 0;
  auto next = _pending.begin();
  while (next != _pending.end() && encoder.GetBufferReadableBytes() < kBatchLimit) {
    NetSendPackage& packet = *next;
    if (state != EncryptState::Done && state != EncryptState::Exchanging) {
      next = _pending.erase(next);
      ++traffic.dropped;
      continue;
    }
    // Only explicit frames, the key packet first, travel plain during the exchange. Messages wait,
    // in order, for the session key: the server deciphers every frame after the key packet, so a
    // plain one would end the connection, and it would have crossed the network in the clear.
    if (state == EncryptState::Exchanging && !packet.IsExplicit) {
      ++held;
      ++next;
      continue;
    }
    if (NetProtoEncodePackageParser::FrameSize(packet) > encoder.GetBufferWriteableBytes() &&
        encoder.GetBufferReadableBytes() > 0) {
      // Full: the rest opens the next batch, once this one's send has completed.
      break;
    }
    bool encoded = false;
    if (state == EncryptState::Exchanging) {
      encoded = encoder.Encode(packet);
    } else {
      int64_t nonce = _nonce.load();
      encoded = encoder.EncodeWithEncrypy(packet, _client_tx, static_cast<uint64_t>(nonce));
      if (encoded) {
        ++nonce;
        if (nonce > kLastNonce) nonce = 1;
        _nonce = nonce;
      }
    }
    if (encoded) {
      ++_batchFrames;
    } else {
      ++traffic.dropped;
    }
    next = _pending.erase(next);
  }
  traffic.held += held;
  traffic.held -= _held;
  _held = held;
  return encoder.GetBufferReadableBytes() > 0;
}

void NetChannel::ProcessSend(velk::SocketError error) {
  const uint64_t frames = _batchFrames.exchange(0);
  if (error == velk::SocketError::None) {
    Traffic().written += frames;
  } else {
    Traffic().dropped += frames;
  }
  if (_isDestroyed) return;
  if (error != velk::SocketError::None) {
    std::weak_ptr<NetChannel> weak = weak_from_this();
    std::string name(velk::SocketErrorName(error));
    Loom::QueueOnMainThread([weak, name] {
      const Logger::FormatArg args[] = {name};
      std::span<const Logger::FormatArg> filled(args);
      if (auto self = weak.lock()) self->HandleError(true, "ProcessSend error : {0}", filled);
    });
    return;
  }
  if (!_ioSocket->IsConnected()) {
    MainThreadHandleError({true, "socket no longer connected"});
    return;
  }
  _isSending = false;
  _mREvent.Set();
}

void NetChannel::Dispose() {
  if (_isDestroyed.exchange(true)) return;
  try {
    _exchangeCryptState = EncryptState::None;
    _nonce = -1;
    _isRunWorkerThread = false;
    // Pending operations complete with an abort and find the channel disposed; they keep it alive
    // until then, so nothing they write into is freed under them.
    if (_ioSocket) _ioSocket->Close();
    _mREvent.Set();
    if (_sendThread.joinable()) _sendThread.join();
    DropUnsent();
    _socket.reset();
    _isSending = false;
    _isServerClose = false;
  } catch (const std::exception&) {
    // Teardown goes on whatever the socket says.
  }
}

void NetChannel::HandleError(bool isDispose, const std::string& error, bool isException) {
  if (isException) Logger::LogError(" NetChannel Exception:" + error);
  if (isDispose) Dispose();
}

void NetChannel::HandleError(bool isDispose, const std::string& format,
                             std::span<const Logger::FormatArg> args) {
  Logger::LogError(format, args);
  if (isDispose) Dispose();
}

void NetChannel::HandleError(const ErrorInfo& info) {
  HandleError(info.IsDispose, info.Info, false);
}

void NetChannel::MainThreadHandleError(ErrorInfo info) {
  std::weak_ptr<NetChannel> weak = weak_from_this();
  Loom::QueueOnMainThread([weak, info = std::move(info)] {
    if (auto self = weak.lock()) self->HandleError(info);
  });
}

void NetChannel::MainThreadHandleException(std::string info) {
  MainThreadHandleError({true, std::move(info)});
}
