// The frames of the game-server connection and the parsers that write and read them.
//
// Client frame: 16-bit length of the rest, 32-bit flag (0) or packet counter, 16-bit message id
// (absent in explicit frames), body. After the key exchange everything behind the length is
// ciphered with ChaCha20 under the client's transmit key and the packet counter as nonce.
// Server frame: 32-bit length L of the rest, 16-bit message id, L - 2 bytes of body; never
// ciphered. Every header field is big-endian.
//
// The channel owns one encoder and one decoder; each is used by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "net/byte_buffer.h"
#include "net/net_package.h"

class NetChannel;

/// The 32-byte transmit key of a channel.
using NetKey = std::span<const uint8_t, 32>;

class NetPackageParser {
 public:
  virtual ~NetPackageParser() = default;
  NetPackageParser(const NetPackageParser&) = delete;
  NetPackageParser& operator=(const NetPackageParser&) = delete;

  /// Empties the buffer.
  virtual void Dispose();
  /// Appends one plain frame; false when the packet was refused (nothing is appended).
  virtual bool Encode(const NetSendPackage& msg);
  /// Appends one ciphered frame; false when the packet was refused (nothing is appended).
  virtual bool EncodeWithEncrypy(const NetSendPackage& msg, NetKey clientTX, uint64_t nonce);
  /// The ciphered part of a frame with a message id: the first `length` bytes of the result.
  virtual std::span<const uint8_t> EncodeBody(uint16_t num, std::span<const uint8_t> bodyData,
                                              NetKey clientTX, uint64_t nonce, int32_t& length);
  /// The ciphered part of an explicit frame.
  virtual std::span<const uint8_t> EncodeBody(std::span<const uint8_t> bodyData, NetKey clientTX,
                                              uint64_t nonce, int32_t& length);
  /// Appends every whole packet of the buffer to `msgList`, in stream order, and keeps an
  /// incomplete tail. False when the stream is broken (a length no frame can have); the packets
  /// before the broken frame are still appended.
  virtual bool Decode(std::vector<NetReceivePackage>& msgList);

  void InitChannel(NetChannel* channel) { _channel = channel; }
  NetChannel* Channel() const { return _channel; }
  std::vector<uint8_t>& GetBuffer() { return _buffer.Buf(); }
  int32_t GetBufferCapacity() const { return _buffer.Capacity(); }
  void ClearBuffer() { _buffer.Clear(); }
  int32_t GetBufferWriterIndex() const { return _buffer.WriterIndex(); }
  int32_t GetBufferReadableBytes() const { return _buffer.ReadableBytes(); }
  int32_t GetBufferWriteableBytes() const { return _buffer.WriteableBytes(); }
  /// Counts `size` bytes that the socket wrote at the writer position.
  void SetDataSize(int32_t size);
  void Resize(uint32_t size) { _buffer.Resize(size); }
  /// Grows the storage to 1.5 times its capacity.
  void Resize();

  static uint32_t ReverseValue(uint32_t value);
  static uint16_t ReverseValue(uint16_t value);

 protected:
  explicit NetPackageParser(int32_t capacity) : _buffer(capacity) {}

  ByteBuffer _buffer;
  std::array<uint8_t, 4> _tempBytes4{};
  std::array<uint8_t, 2> _tempBytes2{};

 private:
  NetChannel* _channel = nullptr;
};

class NetProtoEncodePackageParser final : public NetPackageParser {
 public:
  static constexpr int32_t kBufferSize = 0x20000;
  static constexpr int32_t kScratchSize = 0x8000;
  /// Ciphered parts above this size are logged as an error (and sent all the same).
  static constexpr int32_t kLargeCipheredSize = 32768;
  /// The largest body the 16-bit length field can count, with and without a message id.
  static constexpr int32_t kMaxBody = 0xFFFF - 6;
  static constexpr int32_t kMaxExplicitBody = 0xFFFF - 4;

  NetProtoEncodePackageParser();

  bool Encode(const NetSendPackage& msg) override;
  bool EncodeWithEncrypy(const NetSendPackage& msg, NetKey clientTX, uint64_t nonce) override;
  std::span<const uint8_t> EncodeBody(uint16_t num, std::span<const uint8_t> bodyData,
                                      NetKey clientTX, uint64_t nonce, int32_t& length) override;
  std::span<const uint8_t> EncodeBody(std::span<const uint8_t> bodyData, NetKey clientTX,
                                      uint64_t nonce, int32_t& length) override;

  /// The length of the whole frame of `msg`: what `Encode` appends.
  static int32_t FrameSize(const NetSendPackage& msg);

 private:
  /// Logs and refuses a body that its length field cannot count.
  static bool CheckBodySize(const NetSendPackage& msg);
  void WriteHeader(uint16_t length);
  std::span<const uint8_t> Cipher(int32_t clearLength, NetKey clientTX, uint64_t nonce);
  void EnsureScratch(int32_t length);

  std::vector<uint8_t> _encryptBuff;
  std::vector<uint8_t> _encryptRetBuff;
};

class NetProtoDecodePackageParser final : public NetPackageParser {
 public:
  static constexpr int32_t kBufferSize = 0x80000;
  static constexpr int32_t PackageHeadSize = 4;
  /// The longest server frame (behind its length field) the client takes; a longer one means a
  /// broken stream rather than a buffer that grows without bound.
  static constexpr uint32_t kMaxFrameLength = 64u << 20;

  NetProtoDecodePackageParser();

  bool Decode(std::vector<NetReceivePackage>& msgList) override;
};
