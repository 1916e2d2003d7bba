/*
 * Reads and writes binary values in sequence over one byte vector, with separate reader and writer
 * positions. The vector's size is the capacity, and writing past it throws instead of growing the
 * storage. Scalars pass through `ReadRaw` and `WriteRaw`, which sit on `Take` and `Put`, the two
 * places that check the storage bounds and advance a position. Vectors, strings and lists are
 * composed from these, so each reader must consume the fields in the order in which its writer
 * stored them.
 */
#include "net/byte_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/base/error.h"

namespace {

void ThrowStringTooLong() {
  throw velk::FormatError("String length cannot be greater then 32768 !");
}

// Every platform the client runs on is little-endian, so the stored form is the native one.
static_assert(std::endian::native == std::endian::little);

// Returns its input, since the assertion above guarantees matching byte order. It marks the one
// point where a big-endian build would have to swap bytes.
template <class T>
T FromLittle(T value) {
  return value;
}

}  // namespace

ByteBuffer::ByteBuffer(int32_t capacity) {
  if (capacity < 0) throw velk::ArgumentError("ByteBuffer capacity is negative");
  _buf.assign(static_cast<size_t>(capacity), 0);
}

// The writer starts at the end, so the whole content is readable at once and a write needs
// `Resize`, `Clear` or `DiscardReadBytes` first. The size comes from `_buf` because the parameter
// has been moved from, which relies on `_buf` being declared before `_writerIndex`.
ByteBuffer::ByteBuffer(std::vector<uint8_t> buffer)
    : _buf(std::move(buffer)), _writerIndex(static_cast<int32_t>(_buf.size())) {}

// Grows the storage only, keeping content and positions. Growing may reallocate, so pointers
// obtained from `Take` or `Put` must not be kept across it.
void ByteBuffer::Resize(uint32_t size) {
  if (size < _buf.size()) {
    throw velk::ArgumentError("ByteBuffer.Resize: " + std::to_string(size) +
                              " is below the capacity " + std::to_string(_buf.size()));
  }
  _buf.resize(size, 0);
}

// Only the positions go back; the old bytes stay in the storage until they are overwritten.
void ByteBuffer::Clear() {
  _readerIndex = 0;
  _writerIndex = 0;
}

void ByteBuffer::DiscardReadBytes() {
  if (_readerIndex == 0) return;
  if (_readerIndex == _writerIndex) {
    _readerIndex = 0;
    _writerIndex = 0;
    return;
  }
  // Unread bytes move to the front, and the ranges may overlap, hence `memmove`. With the reader
  // at 4 and the writer at 10, six bytes move and the positions become 0 and 6.
  std::memmove(_buf.data(), _buf.data() + _readerIndex, static_cast<size_t>(ReadableBytes()));
  _writerIndex -= _readerIndex;
  _readerIndex = 0;
}

// The sum is formed in 64 bits, so a large `len` cannot overflow and slip past the test.
void ByteBuffer::CheckReaderIndex(int32_t len) const {
  if (static_cast<int64_t>(_writerIndex) < static_cast<int64_t>(_readerIndex) + len) {
    throw velk::IndexError("ByteBuffer: reading " + std::to_string(len) + " bytes at " +
                           std::to_string(_readerIndex) + " passes the writer position " +
                           std::to_string(_writerIndex));
  }
}

// Composite writers call this with their full size first, so that running out of space throws
// before the first field is stored.
void ByteBuffer::CheckWriterIndex(int32_t len) const {
  if (static_cast<int64_t>(Capacity()) < static_cast<int64_t>(_writerIndex) + len) {
    throw velk::IndexError("ByteBuffer: writing " + std::to_string(len) + " bytes at " +
                           std::to_string(_writerIndex) + " passes the capacity " +
                           std::to_string(Capacity()));
  }
}

// A start of -1 means the beginning and a length of -1 means the rest: {1, 2, 3, 4} from 1 with
// length -1 becomes {1, 4, 3, 2}. Lengths below 2 return before the range is checked, as there is
// nothing to swap.
void ByteBuffer::ReverseOrder(std::span<uint8_t> dt, int32_t startIndex, int32_t len) {
  if (startIndex == -1) startIndex = 0;
  if (len == -1) len = static_cast<int32_t>(dt.size()) - startIndex;
  if (len < 2) return;
  if (startIndex < 0 || static_cast<size_t>(startIndex) + static_cast<size_t>(len) > dt.size()) {
    throw velk::IndexError("ByteBuffer.ReverseOrder: range outside the array");
  }
  std::reverse(dt.begin() + startIndex, dt.begin() + startIndex + len);
}

// The limit is the end of the storage, not the writer position that `CheckReaderIndex` tests. The
// reader moves only after the check, so a throw leaves it where it was.
const uint8_t* ByteBuffer::Take(int32_t count) {
  if (count < 0 || _readerIndex < 0 ||
      static_cast<int64_t>(_readerIndex) + count > static_cast<int64_t>(_buf.size())) {
    throw velk::IndexError("ByteBuffer: reading " + std::to_string(count) + " bytes at " +
                           std::to_string(_readerIndex) + " passes the end of the storage");
  }
  const uint8_t* at = _buf.data() + _readerIndex;
  _readerIndex += count;
  return at;
}

// Reserves `count` bytes and returns where they begin. The caller must fill them, because the
// writer position has already moved past them.
uint8_t* ByteBuffer::Put(int32_t count) {
  if (count < 0 || _writerIndex < 0 ||
      static_cast<int64_t>(_writerIndex) + count > static_cast<int64_t>(_buf.size())) {
    throw velk::IndexError("ByteBuffer: writing " + std::to_string(count) + " bytes at " +
                           std::to_string(_writerIndex) + " passes the end of the storage");
  }
  uint8_t* at = _buf.data() + _writerIndex;
  _writerIndex += count;
  return at;
}

template <class T>
T ByteBuffer::ReadRaw() {
  T value;
  // Copied through `memcpy` because a value can start at any byte offset, where a direct typed
  // access could be misaligned.
  std::memcpy(&value, Take(sizeof(T)), sizeof(T));
  if constexpr (std::is_integral_v<T>) return FromLittle(value);
  return value;
}

template <class T>
void ByteBuffer::WriteRaw(T value) {
  if constexpr (std::is_integral_v<T>) value = FromLittle(value);
  std::memcpy(Put(sizeof(T)), &value, sizeof(T));
}

// Only a stored 1 counts as true; another non-zero byte such as 2 reads as false.
bool ByteBuffer::ReadBool() { return ReadRaw<uint8_t>() == 1; }
void ByteBuffer::WriteBool(bool value) { WriteRaw<uint8_t>(value ? 1 : 0); }
uint8_t ByteBuffer::ReadByte() { return ReadRaw<uint8_t>(); }
void ByteBuffer::WriteByte(uint8_t value) { WriteRaw(value); }
int8_t ByteBuffer::ReadSbyte() { return ReadRaw<int8_t>(); }
void ByteBuffer::WriteSbyte(int8_t value) { WriteRaw(value); }
int16_t ByteBuffer::ReadShort() { return ReadRaw<int16_t>(); }
void ByteBuffer::WriteShort(int16_t value) { WriteRaw(value); }
uint16_t ByteBuffer::ReadUShort() { return ReadRaw<uint16_t>(); }
void ByteBuffer::WriteUShort(uint16_t value) { WriteRaw(value); }
int32_t ByteBuffer::ReadInt() { return ReadRaw<int32_t>(); }
void ByteBuffer::WriteInt(int32_t value) { WriteRaw(value); }
uint32_t ByteBuffer::ReadUInt() { return ReadRaw<uint32_t>(); }
void ByteBuffer::WriteUInt(uint32_t value) { WriteRaw(value); }
int64_t ByteBuffer::ReadLong() { return ReadRaw<int64_t>(); }
void ByteBuffer::WriteLong(int64_t value) { WriteRaw(value); }
// Floating-point values travel as unsigned integers of the same width, so they take the integer
// path through `FromLittle` and keep their exact bits.
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(ReadRaw<uint32_t>()); }
void ByteBuffer::WriteFloat(float value) { WriteRaw(std::bit_cast<uint32_t>(value)); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReadRaw<uint64_t>()); }
void ByteBuffer::WriteDouble(double value) { WriteRaw(std::bit_cast<uint64_t>(value)); }

velk::Vector2 ByteBuffer::ReadVector2() {
  float x = ReadFloat();
  float y = ReadFloat();
  return {x, y};
}

void ByteBuffer::WriteVector2(velk::Vector2 value) {
  // Two floats of 4 bytes each. Checking both together prevents x from being written without y.
  CheckWriterIndex(8);
  WriteFloat(value.x);
  WriteFloat(value.y);
}

velk::Vector3 ByteBuffer::ReadVector3() {
  float x = ReadFloat();
  float y = ReadFloat();
  float z = ReadFloat();
  return {x, y, z};
}

void ByteBuffer::WriteVector3(velk::Vector3 value) {
  CheckWriterIndex(12);
  WriteFloat(value.x);
  WriteFloat(value.y);
  WriteFloat(value.z);
}

std::vector<uint8_t> ByteBuffer::ReadBytes(int32_t count) {
  const uint8_t* at = Take(count);
  return std::vector<uint8_t>(at, at + count);
}

// An offset of -1 means 0 and a count of -1 means up to the end, so with five bytes an offset of 2
// and a count of -1 write the last three.
void ByteBuffer::WriteBytes(std::span<const uint8_t> data, int32_t ofs, int32_t count) {
  if (ofs == -1) ofs = 0;
  if (count == -1) count = static_cast<int32_t>(data.size()) - ofs;
  // The signs are tested before the casts, which would turn a negative value into a huge unsigned
  // one.
  if (ofs < 0 || count < 0 || static_cast<size_t>(ofs) + static_cast<size_t>(count) > data.size()) {
    throw velk::IndexError("ByteBuffer.WriteBytes: range outside the data");
  }
  if (count == 0) return;
  std::memcpy(Put(count), data.data() + ofs, static_cast<size_t>(count));
}

// The stored length includes the terminating zero, so "abc" is stored as 4 and an empty string as
// 1. `WriteUTF` therefore does not produce a 0, and on finding one the reader goes back to where
// the string began before throwing.
std::string ByteBuffer::ReadUTF() {
  int32_t start = _readerIndex;
  uint16_t stored = ReadUShort();
  if (stored == 0) {
    _readerIndex = start;
    throw velk::IndexError("ByteBuffer.ReadUTF: stored length 0");
  }
  const uint8_t* at = Take(stored);
  return std::string(reinterpret_cast<const char*>(at), stored - 1u);
}

void ByteBuffer::WriteUTF(std::string_view str) {
  if (str.size() > static_cast<size_t>(kMaxStringBytes)) ThrowStringTooLong();
  auto n = static_cast<int32_t>(str.size());
  // Covers the 2-byte length, the text and the terminator, which makes 6 bytes for "abc".
  CheckWriterIndex(2 + n + 1);
  WriteUShort(static_cast<uint16_t>(n + 1));
  WriteBytes(std::span(reinterpret_cast<const uint8_t*>(str.data()), str.size()));
  WriteByte(0);
}

// Reads a fixed-width field: the reader advances by `count` whatever the text length, and the text
// ends at the first zero or, without one, at the end of the field.
std::string ByteBuffer::ReadUTF(int32_t count) {
  const uint8_t* at = Take(count);
  const auto* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, static_cast<size_t>(count)));
}

// Writes a field of exactly `count` bytes, padded with zeros. Longer text is cut to leave a final
// zero, so "hello" in a field of 4 becomes "hel" and a zero. The length limit applies to the
// field, not to `str`.
void ByteBuffer::WriteUTF(std::string_view str, int32_t count) {
  if (count > kMaxStringBytes) ThrowStringTooLong();
  uint8_t* at = Put(count);
  std::memset(at, 0, static_cast<size_t>(count));
  if (count == 0 || str.empty()) return;
  size_t copied = std::min(str.size(), static_cast<size_t>(count) - 1);
  std::memcpy(at, str.data(), copied);
}

template <class T>
std::vector<T> ByteBuffer::ReadList() {
  int32_t count = ReadInt();
  // Tested before `reserve`, so a bad count cannot ask for a huge allocation. The product is
  // formed in 64 bits; five `int32_t` elements need 20 readable bytes.
  if (count < 0 || static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T)) >
                       static_cast<int64_t>(ReadableBytes())) {
    throw velk::IndexError("ByteBuffer: a list of " + std::to_string(count) +
                           " elements passes the writer position");
  }
  std::vector<T> out;
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    out.push_back(ReadRaw<T>());
  return out;
}

template <class T>
void ByteBuffer::WriteList(const std::optional<std::vector<T>>& list) {
  // An absent list is stored like an empty one, so it reads back as an empty vector.
  if (!list) {
    WriteInt(0);
    return;
  }
  CheckWriterIndex(4 + static_cast<int32_t>(list->size() * sizeof(T)));
  WriteInt(static_cast<int32_t>(list->size()));
  for (T value : *list)
    WriteRaw(value);
}

std::vector<std::string> ByteBuffer::ReadListUTF() {
  int32_t count = ReadInt();
  // The shortest string takes 3 bytes, two for the length and one for the terminator, so 10
  // readable bytes can hold at most 3 strings. This only bounds the count; `ReadUTF` checks each
  // string as it comes.
  if (count < 0 || count > ReadableBytes() / 3) {
    throw velk::IndexError("ByteBuffer: a list of " + std::to_string(count) +
                           " strings passes the writer position");
  }
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    out.push_back(ReadUTF());
  return out;
}

void ByteBuffer::WriteListUTF(const std::optional<std::vector<std::string>>& list) {
  if (!list) {
    WriteInt(0);
    return;
  }
  WriteInt(static_cast<int32_t>(list->size()));
  // Space is checked string by string, so a throw partway leaves the count and the earlier strings
  // in the buffer.
  for (const auto& text : *list)
    WriteUTF(text);
}

// Floats and doubles travel as their bit patterns.
std::vector<int32_t> ByteBuffer::ReadListInt() { return ReadList<int32_t>(); }
void ByteBuffer::WriteListInt(const std::optional<std::vector<int32_t>>& list) { WriteList(list); }
std::vector<int64_t> ByteBuffer::ReadListLong() { return ReadList<int64_t>(); }
void ByteBuffer::WriteListLong(const std::optional<std::vector<int64_t>>& list) { WriteList(list); }

namespace {

template <class T, class Bits>
std::vector<T> FromBits(const std::vector<Bits>& bits) {
  std::vector<T> out;
  out.reserve(bits.size());
  for (Bits b : bits)
    out.push_back(std::bit_cast<T>(b));
  return out;
}

// An absent list stays absent, leaving `WriteList` to store it as a count of 0. `bit_cast`
// compiles only when both types have the same size, which guards against pairing a type with the
// wrong width.
template <class Bits, class T>
std::optional<std::vector<Bits>> ToBits(const std::optional<std::vector<T>>& list) {
  if (!list) return std::nullopt;
  std::vector<Bits> bits;
  bits.reserve(list->size());
  for (T value : *list)
    bits.push_back(std::bit_cast<Bits>(value));
  return bits;
}

}  // namespace

std::vector<float> ByteBuffer::ReadListFloat() { return FromBits<float>(ReadList<uint32_t>()); }
void ByteBuffer::WriteListFloat(const std::optional<std::vector<float>>& list) {
  WriteList(ToBits<uint32_t>(list));
}
std::vector<double> ByteBuffer::ReadListDouble() { return FromBits<double>(ReadList<uint64_t>()); }
void ByteBuffer::WriteListDouble(const std::optional<std::vector<double>>& list) {
  WriteList(ToBits<uint64_t>(list));
}
