/*
 * Builds outgoing frames and splits the incoming byte stream back into packets. The base class
 * supplies the shared buffer and do-nothing defaults, and each subclass overrides the direction it
 * serves. Encoding checks size and space before it writes, so a refused packet leaves nothing
 * half-written. The ciphered path lays out the clear bytes in one scratch buffer, ciphers them
 * into a second and appends the result. Decoding takes whole frames off the front and stops at the
 * first one that is incomplete or impossible.
 */
#include "net/net_package_parser.h"

#include <sodium.h>

#include <cstring>

#include "core/logging/logger.h"

void NetPackageParser::Dispose() {
  _buffer.Clear();
  _buffer.DiscardReadBytes();
}

bool NetPackageParser::Encode(const NetSendPackage&) { return false; }

bool NetPackageParser::EncodeWithEncrypy(const NetSendPackage&, NetKey, uint64_t) { return false; }

std::span<const uint8_t> NetPackageParser::EncodeBody(uint16_t, std::span<const uint8_t>, NetKey,
                                                      uint64_t, int32_t& length) {
  length = 0;
  return {};
}

std::span<const uint8_t> NetPackageParser::EncodeBody(std::span<const uint8_t>, NetKey, uint64_t,
                                                      int32_t& length) {
  length = 0;
  return {};
}

bool NetPackageParser::Decode(std::vector<NetReceivePackage>&) { return true; }

void NetPackageParser::SetDataSize(int32_t size) {
  _buffer.CheckWriterIndex(size);
  _buffer.WriterIndex(_buffer.WriterIndex() + size);
}

void NetPackageParser::Resize() {
  // Multiplied in 64 bits, since three times a large 32-bit capacity could overflow. A capacity of
  // 0x80000 grows to 0xC0000.
  _buffer.Resize(static_cast<uint32_t>(static_cast<uint64_t>(_buffer.Capacity()) * 3 / 2));
}

// Swaps whatever the host's byte order is, which yields big-endian fields on a little-endian
// machine: 0x1234 becomes 0x3412, whose bytes lie in memory as 12 34.
uint32_t NetPackageParser::ReverseValue(uint32_t value) { return __builtin_bswap32(value); }

uint16_t NetPackageParser::ReverseValue(uint16_t value) { return __builtin_bswap16(value); }

NetProtoEncodePackageParser::NetProtoEncodePackageParser()
    : NetPackageParser(kBufferSize), _encryptBuff(kScratchSize), _encryptRetBuff(kScratchSize) {}

int32_t NetProtoEncodePackageParser::FrameSize(const NetSendPackage& msg) {
  // Two bytes of length, then flag or counter (4) and, unless explicit, the id (2). A 10-byte body
  // makes a frame of 18 bytes, or 16 when explicit.
  return 2 + (msg.IsExplicit ? 4 : 6) + static_cast<int32_t>(msg.BytesData.size());
}

bool NetProtoEncodePackageParser::CheckBodySize(const NetSendPackage& msg) {
  // Both encoders cast the length to 16 bits afterwards, so this check is what keeps that cast
  // from cutting it. The limits are 65529 bytes with an id and 65531 without.
  size_t limit = msg.IsExplicit ? kMaxExplicitBody : kMaxBody;
  if (msg.BytesData.size() <= limit) return true;
  Logger::LogError("Send refused: a body of " + std::to_string(msg.BytesData.size()) +
                   " bytes does not fit the frame length (message " + std::to_string(msg.Num) +
                   ", at most " + std::to_string(limit) + ")");
  return false;
}

void NetProtoEncodePackageParser::WriteHeader(uint16_t length) {
  _buffer.WriteUShort(ReverseValue(length));
}

bool NetProtoEncodePackageParser::Encode(const NetSendPackage& msg) {
  if (!CheckBodySize(msg)) return false;
  int32_t frame = FrameSize(msg);
  if (!_buffer.IsWriteable(frame)) return false;
  // The length field does not count itself: a frame of 18 bytes carries 16 here.
  WriteHeader(static_cast<uint16_t>(frame - 2));
  _buffer.WriteUInt(ReverseValue(msg.Flag));
  if (!msg.IsExplicit) _buffer.WriteUShort(ReverseValue(msg.Num));
  _buffer.WriteBytes(msg.BytesData);
  return true;
}

// Grows both buffers together, because `Cipher` reads `length` bytes from one and writes as many
// to the other. Old contents are lost, so it must run before the clear bytes are copied in.
void NetProtoEncodePackageParser::EnsureScratch(int32_t length) {
  if (static_cast<size_t>(length) <= _encryptBuff.size()) return;
  _encryptBuff.assign(static_cast<size_t>(length), 0);
  _encryptRetBuff.assign(static_cast<size_t>(length), 0);
}

std::span<const uint8_t> NetProtoEncodePackageParser::Cipher(int32_t clearLength, NetKey clientTX,
                                                             uint64_t nonce) {
  uint8_t nonceBytes[crypto_stream_chacha20_NONCEBYTES];
  // The nonce goes in lowest byte first, unlike the big-endian frame fields: 0x0102 gives 02 01 00
  // and so on. A nonce must not repeat under one key, or two frames would share the same key
  // stream.
  for (size_t i = 0; i < sizeof nonceBytes; ++i)
    nonceBytes[i] = static_cast<uint8_t>(nonce >> (8 * i));
  crypto_stream_chacha20_xor(_encryptRetBuff.data(), _encryptBuff.data(),
                             static_cast<unsigned long long>(clearLength), nonceBytes,
                             clientTX.data());
  // Spans the whole scratch buffer, not just the ciphered part, so callers must cut it to
  // `length`. The next encode overwrites it.
  return std::span<const uint8_t>(_encryptRetBuff);
}

std::span<const uint8_t> NetProtoEncodePackageParser::EncodeBody(uint16_t num,
                                                                 std::span<const uint8_t> bodyData,
                                                                 NetKey clientTX, uint64_t nonce,
                                                                 int32_t& length) {
  length = 6 + static_cast<int32_t>(bodyData.size());
  EnsureScratch(length);
  // The frame carries only the low 32 bits of the nonce, while the cipher uses all 64: 0x100000002
  // is sent as 2.
  uint32_t counter = ReverseValue(static_cast<uint32_t>(nonce));
  uint16_t id = ReverseValue(num);
  std::memcpy(_encryptBuff.data(), &counter, 4);
  std::memcpy(_encryptBuff.data() + 4, &id, 2);
  // An empty span may have a null pointer, which `memcpy` must not be given even for zero bytes.
  if (!bodyData.empty()) std::memcpy(_encryptBuff.data() + 6, bodyData.data(), bodyData.size());
  return Cipher(length, clientTX, nonce);
}

std::span<const uint8_t> NetProtoEncodePackageParser::EncodeBody(std::span<const uint8_t> bodyData,
                                                                 NetKey clientTX, uint64_t nonce,
                                                                 int32_t& length) {
  length = 4 + static_cast<int32_t>(bodyData.size());
  EnsureScratch(length);
  uint32_t counter = ReverseValue(static_cast<uint32_t>(nonce));
  std::memcpy(_encryptBuff.data(), &counter, 4);
  if (!bodyData.empty()) std::memcpy(_encryptBuff.data() + 4, bodyData.data(), bodyData.size());
  return Cipher(length, clientTX, nonce);
}

bool NetProtoEncodePackageParser::EncodeWithEncrypy(const NetSendPackage& msg, NetKey clientTX,
                                                    uint64_t nonce) {
  if (!CheckBodySize(msg)) return false;
  // The clear frame size is good for the ciphered one too, since a stream cipher adds no bytes.
  if (!_buffer.IsWriteable(FrameSize(msg))) return false;
  int32_t length = 0;
  std::span<const uint8_t> ciphered =
      msg.IsExplicit ? EncodeBody(msg.BytesData, clientTX, nonce, length)
                     : EncodeBody(msg.Num, msg.BytesData, clientTX, nonce, length);
  WriteHeader(static_cast<uint16_t>(length));
  _buffer.WriteBytes(ciphered, 0, length);
  if (length > kLargeCipheredSize) {
    Logger::LogError("Send bytes size is larger then " + std::to_string(kLargeCipheredSize));
  }
  return true;
}

NetProtoDecodePackageParser::NetProtoDecodePackageParser() : NetPackageParser(kBufferSize) {}

bool NetProtoDecodePackageParser::Decode(std::vector<NetReceivePackage>& msgList) {
  bool intact = true;
  while (_buffer.IsReadable(PackageHeadSize)) {
    _buffer.MarkReaderIndex();
    uint32_t length = ReverseValue(_buffer.ReadUInt());
    // Anything under 2 cannot hold the id and would make `length - 2` wrap around. The upper bound
    // also keeps the cast to `int32_t` below from turning negative.
    if (length < 2 || length > kMaxFrameLength) {
      _buffer.ResetReaderIndex();
      intact = false;
      break;
    }
    if (!_buffer.IsReadable(static_cast<int32_t>(length))) {
      // Steps back over the length field, so the next call reads it again once more bytes have
      // come in. For a length of 12, that takes the id and 10 body bytes.
      _buffer.ResetReaderIndex();
      break;
    }
    NetReceivePackage package;
    package.Num = ReverseValue(_buffer.ReadUShort());
    package.BytesData = _buffer.ReadBytes(static_cast<int32_t>(length - 2));
    msgList.push_back(std::move(package));
  }
  _buffer.DiscardReadBytes();
  return intact;
}
