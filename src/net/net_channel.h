// One connected TCP socket to the game server. Receives run on the network threads and are cut into
// packets there; one send thread batches queued packets into frames and writes them; the key
// exchange yields the transmit key that ciphers every client frame after it. Errors found on other
// threads reach the main thread through `Loom`, where they end the channel.
//
// Owned by the connection model through a shared pointer; every pending socket operation holds the
// channel too, so its buffers outlive the I/O that writes into them. `Dispose` stops the I/O and
// the send thread; the packets received before it stay available to `PickMsg`.
//
// The exchange does not authenticate the server: the key reply is only unmasked, not signed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/logger.h"
#include "engine/jobs/concurrent.h"
#include "net/net_package.h"

namespace velk {
class TcpSocket;
enum class SocketError : uint8_t;
}  // namespace velk

class NetProtoEncodePackageParser;
class NetProtoDecodePackageParser;

class NetChannel : public std::enable_shared_from_this<NetChannel> {
 public:
  enum class EncryptState : int32_t { None = 0, Exchanging = 1, ExchangeEncrypted = 2, Done = 3 };

  /// What a network thread hands to the main thread.
  struct ErrorInfo {
    bool IsDispose = false;
    std::string Info;
  };

  /// Largest batch of frames handed to the socket in one send.
  static constexpr int32_t kBatchLimit = 0x80000;
  /// The counter runs from its start value up to this and then continues at 1.
  static constexpr int64_t kLastNonce = 4294967294;

  static std::shared_ptr<NetChannel> Create();
  virtual ~NetChannel();
  NetChannel(const NetChannel&) = delete;
  NetChannel& operator=(const NetChannel&) = delete;

  /// Main thread, right after the connect: starts receiving and the send thread.
  void InitChannel(std::shared_ptr<velk::TcpSocket> socket);
  /// Main thread: queues the client's public key; from now on server packets are the key reply.
  void ExchangeEncrypt();
  /// Main thread: the key reply's body.
  void OnExchangeCrypt(const std::vector<uint8_t>& bytes);
  void SendMsg(NetSendPackage packet);
  /// The oldest received packet, also after `Dispose` until the received ones are taken.
  std::optional<NetReceivePackage> PickMsg();

  bool IsConnected() const;
  bool IsValid() const { return _socket != nullptr; }
  EncryptState CurExchangeCryState() const { return _exchangeCryptState.load(); }
  bool IsServerClose() const { return _isServerClose.load(); }
  const std::shared_ptr<velk::TcpSocket>& IOSocket() const { return _socket; }
  /// The packet counter: -1 while no connection is set up.
  int64_t Nonce() const { return _nonce.load(); }

  /// Main thread. Stops the I/O and the send thread; harmless twice.
  virtual void Dispose();
  void HandleError(bool isDispose, const std::string& error, bool isException);
  /// Logs `format` filled with `args` ("{0}" placeholders), then disposes when asked.
  void HandleError(bool isDispose, const std::string& format,
                   std::span<const Logger::FormatArg> args);
  void HandleError(const ErrorInfo& info);
  /// From any thread: `HandleError(info)` on the main thread.
  void MainThreadHandleError(ErrorInfo info);
  void MainThreadHandleException(std::string info);

  /// The 32-byte mask of the key reply (a build setting shared with the game server).
  static const std::array<uint8_t, 32>& Seed();

 private:
  NetChannel();
  void PostReceive();
  void ProcessReceive(velk::SocketError error, size_t bytes);
  void ProcessSend(velk::SocketError error);
  void ThreadUpdate();
  /// Fills the encoder with one batch; true when it holds bytes to send.
  bool FillBatch();
  /// Key-exchange packets of one decoded pass; false when the server refused the exchange.
  bool RouteDecoded();
  /// Counts the packets that will not be sent now as dropped, and lets go of them.
  void DropUnsent();

  std::shared_ptr<velk::TcpSocket> _socket;
  /// The same socket for the I/O paths; kept until the channel is freed, so that no network
  /// thread reads `_socket` while the main thread drops it.
  std::shared_ptr<velk::TcpSocket> _ioSocket;
  velk::ConcurrentQueue<NetSendPackage> _sendQueue;
  velk::ConcurrentQueue<NetReceivePackage> _receiveQueue;
  std::vector<NetReceivePackage> _decodeTempList;
  std::unique_ptr<NetProtoEncodePackageParser> _enCodeSendPackageParser;
  std::unique_ptr<NetProtoDecodePackageParser> _decodeReceiveParser;
  /// Packets the send thread has taken from the queue (all at once, one lock a batch) and not yet
  /// written; those that did not fit a batch open the next one.
  std::deque<NetSendPackage> _pending;
  /// Frames in the batch being written, counted as written or dropped when its send completes.
  std::atomic<uint64_t> _batchFrames{0};
  /// Packets that the last batch held back for the session key (send thread).
  uint64_t _held = 0;

  std::atomic<bool> _isSending{false};
  std::atomic<bool> _isRunWorkerThread{false};
  velk::ManualResetEvent _mREvent;
  /// A wake-up of the send thread is on its way: further packets need not signal the event again.
  std::atomic<bool> _wakePending{false};
  std::thread _sendThread;

  std::array<uint8_t, 36> _client_pk{};
  std::array<uint8_t, 32> _client_sk{};
  std::array<uint8_t, 32> _client_tx{};
  std::vector<uint8_t> _server_pk;
  std::atomic<int64_t> _nonce{-1};
  std::atomic<EncryptState> _exchangeCryptState{EncryptState::None};
  /// Receive side only: a key reply that the library accepts has been handed to the main thread.
  bool _keyReplySeen = false;
  std::atomic<bool> _isDestroyed{false};
  std::atomic<bool> _isServerClose{false};
};
