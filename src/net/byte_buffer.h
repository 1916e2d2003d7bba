// A byte array with a read position and a write position, as the network code uses it: the frame
// writer appends to it and hands its filled part to the socket, the frame reader lets the socket
// fill it and reads whole frames out of it. Numbers are little-endian; strings and lists have the
// fixed binary forms below. The buffer never grows by itself (only `Resize` replaces the storage),
// and no read or write ever leaves the storage: one that would throws `velk::IndexError`.
// Not synchronised: one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

class ByteBuffer {
 public:
  /// The longest text the string forms take, in UTF-8 bytes.
  static constexpr int32_t kMaxStringBytes = 32768;

  explicit ByteBuffer(int32_t capacity);
  /// Wraps a copy of `buffer`; all of it is readable.
  explicit ByteBuffer(std::vector<uint8_t> buffer);

  std::vector<uint8_t>& Buf() { return _buf; }
  const std::vector<uint8_t>& Buf() const { return _buf; }
  int32_t Capacity() const { return static_cast<int32_t>(_buf.size()); }
  int32_t ReaderIndex() const { return _readerIndex; }
  void ReaderIndex(int32_t value) { _readerIndex = value; }
  int32_t WriterIndex() const { return _writerIndex; }
  void WriterIndex(int32_t value) { _writerIndex = value; }

  /// New storage of `size` bytes holding the old bytes at its start; positions and marks stay.
  /// Throws `velk::ArgumentError` for a size below the capacity.
  void Resize(uint32_t size);
  void Clear();
  /// Moves the readable bytes to the start of the storage; marks are not adjusted.
  void DiscardReadBytes();

  int32_t ReadableBytes() const { return _writerIndex - _readerIndex; }
  bool IsReadable(int32_t size) const { return ReadableBytes() >= size; }
  int32_t WriteableBytes() const { return Capacity() - _writerIndex; }
  bool IsWriteable(int32_t size) const { return WriteableBytes() >= size; }

  void MarkReaderIndex() { _markedReaderIndex = _readerIndex; }
  void ResetReaderIndex() { _readerIndex = _markedReaderIndex; }
  void MarkWriterIndex() { _markedWriterIndex = _writerIndex; }
  void ResetWriterIndex() { _writerIndex = _markedWriterIndex; }
  void CheckReaderIndex(int32_t len) const;
  void CheckWriterIndex(int32_t len) const;

  /// Reverses bytes [startIndex, startIndex + len) of `dt` in place; -1 for either means the whole
  /// array.
  static void ReverseOrder(std::span<uint8_t> dt, int32_t startIndex = -1, int32_t len = -1);

  bool ReadBool();
  void WriteBool(bool value);
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
  int8_t ReadSbyte();
  void WriteSbyte(int8_t value);
  int16_t ReadShort();
  void WriteShort(int16_t value);
  uint16_t ReadUShort();
  void WriteUShort(uint16_t value);
  int32_t ReadInt();
  void WriteInt(int32_t value);
  uint32_t ReadUInt();
  void WriteUInt(uint32_t value);
  int64_t ReadLong();
  void WriteLong(int64_t value);
  float ReadFloat();
  void WriteFloat(float value);
  double ReadDouble();
  void WriteDouble(double value);
  velk::Vector2 ReadVector2();
  void WriteVector2(velk::Vector2 value);
  velk::Vector3 ReadVector3();
  void WriteVector3(velk::Vector3 value);

  std::vector<uint8_t> ReadBytes(int32_t count);
  /// Copies `count` bytes of `data` from `ofs`; -1 for either means the whole of `data`.
  void WriteBytes(std::span<const uint8_t> data, int32_t ofs = -1, int32_t count = -1);

  /// Counted string: 16-bit length n + 1, the n UTF-8 bytes, a zero byte.
  std::string ReadUTF();
  void WriteUTF(std::string_view str);
  /// Fixed-width field of `count` bytes that always ends in a zero byte.
  std::string ReadUTF(int32_t count);
  void WriteUTF(std::string_view str, int32_t count);

  std::vector<std::string> ReadListUTF();
  void WriteListUTF(const std::optional<std::vector<std::string>>& list);
  std::vector<int32_t> ReadListInt();
  void WriteListInt(const std::optional<std::vector<int32_t>>& list);
  std::vector<int64_t> ReadListLong();
  void WriteListLong(const std::optional<std::vector<int64_t>>& list);
  std::vector<float> ReadListFloat();
  void WriteListFloat(const std::optional<std::vector<float>>& list);
  std::vector<double> ReadListDouble();
  void WriteListDouble(const std::optional<std::vector<double>>& list);

 private:
  /// The storage span of `count` bytes at the read position; advances past them.
  const uint8_t* Take(int32_t count);
  /// The storage span of `count` bytes at the write position; advances past them.
  uint8_t* Put(int32_t count);
  template <class T>
  T ReadRaw();
  template <class T>
  void WriteRaw(T value);
  template <class T>
  std::vector<T> ReadList();
  template <class T>
  void WriteList(const std::optional<std::vector<T>>& list);

  std::vector<uint8_t> _buf;
  int32_t _readerIndex = 0;
  int32_t _writerIndex = 0;
  int32_t _markedReaderIndex = 0;
  int32_t _markedWriterIndex = 0;
};
