/*
 * Pins down the byte layout of the network buffer and the errors that keep it within its storage.
 * Values are stored little-endian, without type tags, and a reader index follows a writer index
 * through one block of fixed capacity. Reads must therefore repeat the order and widths of the
 * writes.
 */
#include "net/byte_buffer.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/base/error.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns only the bytes up to the writer index, since Buf() is the whole storage of 64.
Bytes Written(const std::function<void(ByteBuffer&)>& write) {
  ByteBuffer buffer(64);
  write(buffer);
  return Bytes(buffer.Buf().begin(), buffer.Buf().begin() + buffer.WriterIndex());
}

TEST(ByteBuffer, StoredForms) {
  struct Case {
    const char* what;
    std::function<void(ByteBuffer&)> write;
    Bytes bytes;
  };
  // A counted text stores its length with the closing zero included, so "abc" has length 4. A
  // fixed width reserves its last byte for that zero, which cuts "abcdef" to three letters at
  // width 4. A null list is stored as a count of 0.
  const Case cases[] = {
      {"int", [](ByteBuffer& b) { b.WriteInt(1); }, {1, 0, 0, 0}},
      {"ushort", [](ByteBuffer& b) { b.WriteUShort(0x1234); }, {0x34, 0x12}},
      {"counted text", [](ByteBuffer& b) { b.WriteUTF("abc"); }, {4, 0, 'a', 'b', 'c', 0}},
      {"cut to width", [](ByteBuffer& b) { b.WriteUTF("abcdef", 4); }, {'a', 'b', 'c', 0}},
      {"padded to width", [](ByteBuffer& b) { b.WriteUTF("ab", 4); }, {'a', 'b', 0, 0}},
      {"empty to width", [](ByteBuffer& b) { b.WriteUTF("", 3); }, {0, 0, 0}},
      {"int list",
       [](ByteBuffer& b) {
         b.WriteListInt(std::vector<int32_t>{5, 6});
       },
       {2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
      {"null list", [](ByteBuffer& b) { b.WriteListInt(std::nullopt); }, {0, 0, 0, 0}},
      {"bool", [](ByteBuffer& b) { b.WriteBool(true); }, {1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST(ByteBuffer, ReadsBackWhatWasWritten) {
  ByteBuffer b(256);
  b.WriteUTF("abc");
  EXPECT_EQ(b.ReadUTF(), "abc");
  // Two bytes of length, three letters and the zero.
  EXPECT_EQ(b.ReaderIndex(), 6);
  b.WriteUTF("abcdef", 4);
  EXPECT_EQ(b.ReadUTF(4), "abc");
  b.WriteLong(-5);
  b.WriteDouble(2.5);
  b.WriteFloat(-1.25f);
  b.WriteVector3({1, 2, 3});
  b.WriteListUTF(std::vector<std::string>{"x", ""});
  b.WriteListDouble(std::vector<double>{0.5});
  b.WriteSbyte(-2);
  EXPECT_EQ(b.ReadLong(), -5);
  EXPECT_EQ(b.ReadDouble(), 2.5);
  EXPECT_EQ(b.ReadFloat(), -1.25f);
  velk::Vector3 v = b.ReadVector3();
  EXPECT_EQ(v.z, 3.0f);
  EXPECT_EQ(b.ReadListUTF(), (std::vector<std::string>{"x", ""}));
  EXPECT_EQ(b.ReadListDouble(), std::vector<double>{0.5});
  EXPECT_EQ(b.ReadSbyte(), -2);
  // Nothing is left over, so each read took exactly what its write had stored.
  EXPECT_EQ(b.ReadableBytes(), 0);
}

TEST(ByteBuffer, DiscardResizeAndReverse) {
  ByteBuffer b(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  b.ReaderIndex(3);
  // The 7 unread bytes move to the front and both indices drop by 3.
  b.DiscardReadBytes();
  EXPECT_EQ(b.ReaderIndex(), 0);
  EXPECT_EQ(b.WriterIndex(), 7);
  EXPECT_EQ(b.Buf()[0], 3);

  ByteBuffer drained(Bytes(10, 7));
  drained.ReaderIndex(10);
  // With everything read, only the indices go back to 0; the old bytes stay in place.
  drained.DiscardReadBytes();
  EXPECT_EQ(drained.WriterIndex(), 0);
  EXPECT_EQ(drained.Buf()[0], 7);

  b.Resize(20);
  EXPECT_EQ(b.Capacity(), 20);
  EXPECT_EQ(b.WriterIndex(), 7);
  EXPECT_EQ(b.Buf()[6], 9);
  // Five is less than the 7 bytes held, so shrinking would lose data.
  EXPECT_THROW(b.Resize(5), velk::ArgumentError);

  Bytes array{1, 2, 3, 4};
  // Here -1 for both numbers reverses the whole array.
  ByteBuffer::ReverseOrder(array, -1, -1);
  EXPECT_EQ(array, (Bytes{4, 3, 2, 1}));
}

TEST(ByteBuffer, NeverLeavesItsStorage) {
  ByteBuffer b(3);
  // An int needs 4 bytes and there are 3. The check comes before the write, so the writer index
  // does not move.
  EXPECT_THROW(b.WriteInt(1), velk::IndexError);
  EXPECT_EQ(b.WriterIndex(), 0);
  EXPECT_THROW(b.CheckWriterIndex(4), velk::IndexError);
  EXPECT_THROW(b.CheckReaderIndex(1), velk::IndexError);
  // These two bytes are read as a text length of 0, which no counted text has, as the closing zero
  // counts as 1.
  b.WriteUShort(0);
  EXPECT_THROW(b.ReadUTF(), velk::IndexError) << "stored length 0";
  // Little-endian, these bytes are the count 2147483647, with no entry behind it.
  ByteBuffer list(Bytes{0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_THROW(list.ReadListInt(), velk::IndexError) << "count beyond the bytes";

  ByteBuffer big(40000);
  EXPECT_NO_THROW(big.WriteUTF(std::string(32768, 'a'), 32768));
  big.Clear();
  // The refusal leaves nothing behind, not even the length; Clear above makes the final check of
  // the index meaningful.
  EXPECT_THROW(big.WriteUTF(std::string(32769, 'a')), velk::FormatError);
  EXPECT_EQ(big.WriterIndex(), 0);
}

}  // namespace
