/*
 * Checks the client frame encoder and the server frame decoder on their own buffers, with no
 * socket. Encoded packets are compared with the exact bytes expected, and a ciphered one is first
 * deciphered with libsodium directly. In the other direction, hand-written server frames are
 * copied into the decoder's storage and announced with SetDataSize before Decode collects the
 * packets. The two directions differ: client frames carry a two-byte length, server frames a
 * four-byte one.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>

#include "engine/base/log.h"
#include "net/net_package_parser.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stops at the writer index because the storage may be larger than what has been written.
Bytes Filled(NetPackageParser& parser) {
  auto& storage = parser.GetBuffer();
  return Bytes(storage.begin(), storage.begin() + parser.GetBufferWriterIndex());
}

NetSendPackage Packet(uint16_t num, Bytes body, bool isExplicit = false) {
  NetSendPackage p;
  p.Num = num;
  p.BytesData = std::move(body);
  p.IsExplicit = isExplicit;
  return p;
}

/// Feeds `stream` to a decoder in the pieces given by `cuts` and returns what it delivered.
std::vector<NetReceivePackage> DecodeInPieces(const Bytes& stream, const std::vector<size_t>& cuts,
                                              bool* intact = nullptr) {
  NetProtoDecodePackageParser decoder;
  std::vector<NetReceivePackage> out;
  size_t from = 0;
  bool ok = true;
  // Cuts must ascend and stay within the stream, as each piece starts where the last one ended.
  // The bytes go in at the writer index before SetDataSize announces them.
  auto feed = [&](size_t to) {
    auto& storage = decoder.GetBuffer();
    std::copy(stream.begin() + from, stream.begin() + to,
              storage.begin() + decoder.GetBufferWriterIndex());
    decoder.SetDataSize(static_cast<int32_t>(to - from));
    // Decode stands on the left of && so that it still runs after an earlier piece has failed.
    ok = decoder.Decode(out) && ok;
    from = to;
  };
  for (size_t cut : cuts)
    feed(cut);
  feed(stream.size());
  if (intact) *intact = ok;
  return out;
}

TEST(Frames, PlainClientFrames) {
  NetProtoEncodePackageParser encoder;
  ASSERT_TRUE(encoder.Encode(Packet(0x0102, {0xAA, 0xBB})));
  // The length 8 is big-endian and leaves out its own two bytes: 4 zero bytes + 2 for the id + 2
  // of body.
  EXPECT_EQ(Filled(encoder), (Bytes{0, 8, 0, 0, 0, 0, 1, 2, 0xAA, 0xBB}));
  encoder.ClearBuffer();
  ASSERT_TRUE(encoder.Encode(Packet(7, {0xAA}, true)));
  // An explicit packet leaves its id out, so 7 appears nowhere and the length is 4 + 1 = 5.
  EXPECT_EQ(Filled(encoder), (Bytes{0, 5, 0, 0, 0, 0, 0xAA}));
}

TEST(Frames, CipheredClientFrameCarriesCounterAndId) {
  ASSERT_GE(sodium_init(), 0);
  std::array<uint8_t, 32> key{};
  randombytes_buf(key.data(), key.size());
  NetProtoEncodePackageParser encoder;
  ASSERT_TRUE(encoder.EncodeWithEncrypy(Packet(0x0102, {9, 8, 7}), key, 7));
  Bytes frame = Filled(encoder);
  ASSERT_EQ(frame.size(), 11u);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[1], 9);
  Bytes clear(9);
  // The counter 7 is little-endian in the nonce but big-endian in the deciphered frame. The length
  // field stays outside the cipher, hence the offset of 2.
  const uint8_t nonce[8] = {7, 0, 0, 0, 0, 0, 0, 0};
  crypto_stream_chacha20_xor(clear.data(), frame.data() + 2, 9, nonce, key.data());
  EXPECT_EQ(clear, (Bytes{0, 0, 0, 7, 1, 2, 9, 8, 7}));
}

TEST(Frames, SizeLimitsOfClientBodies) {
  std::array<uint8_t, 32> key{};
  struct Case {
    size_t body;
    bool isExplicit;
    bool ciphered;
    bool accepted;
    bool sizeLogged;
  };
  // The frame length is the body plus 6, or plus 4 when explicit. Ciphered, 32762 gives 32768 and
  // passes quietly, while 32763 gives 32769 and is logged yet still accepted. 65529 and explicit
  // 65531 both give 65535, the most a two-byte length can hold; one byte more is refused.
  const Case cases[] = {
      {32762, false, true, true, false},  {32763, false, true, true, true},
      {65529, false, false, true, false}, {65530, false, false, false, false},
      {65531, true, false, true, false},  {65532, true, true, false, false},
  };
  for (const Case& c : cases) {
    velk::LogCapture log;
    NetProtoEncodePackageParser encoder;
    NetSendPackage p = Packet(1, Bytes(c.body, 0x5A), c.isExplicit);
    bool accepted = c.ciphered ? encoder.EncodeWithEncrypy(p, key, 1) : encoder.Encode(p);
    EXPECT_EQ(accepted, c.accepted) << c.body;
    EXPECT_EQ(log.Contains("Send bytes size is larger then 32768", velk::LogLevel::Error),
              c.sizeLogged)
        << c.body;
    if (!c.accepted) {
      EXPECT_EQ(encoder.GetBufferWriterIndex(), 0);
      EXPECT_TRUE(log.Contains("Send refused", velk::LogLevel::Error)) << c.body;
    }
  }
}

TEST(Frames, ServerFramesSurviveEverySplit) {
  const Bytes stream{0, 0, 0, 4, 0,    0x2A, 1, 2,  // 42 with body 01 02
                     0, 0, 0, 2, 0,    0x2A,        // 42 with an empty body
                     0, 0, 0, 5, 0xFF, 0xFE, 3, 4, 5};
  for (size_t a = 0; a <= stream.size(); ++a) {
    // Starting b at a keeps the cuts in order and includes empty pieces, where a equals b.
    for (size_t b = a; b <= stream.size(); ++b) {
      auto got = DecodeInPieces(stream, {a, b});
      ASSERT_EQ(got.size(), 3u) << a << "," << b;
      EXPECT_EQ(got[0].Num, 42);
      EXPECT_EQ(got[0].BytesData, (Bytes{1, 2}));
      EXPECT_TRUE(got[1].BytesData.empty());
      EXPECT_EQ(got[2].Num, 0xFFFE);
      EXPECT_EQ(got[2].BytesData, (Bytes{3, 4, 5}));
    }
  }
}

TEST(Frames, IncompleteFramesWait) {
  NetProtoDecodePackageParser decoder;
  std::vector<NetReceivePackage> out;
  const Bytes part{0, 0, 0};
  std::copy(part.begin(), part.end(), decoder.GetBuffer().begin());
  // Three bytes cannot fill the four-byte length, so Decode reports success, delivers nothing and
  // leaves them readable.
  decoder.SetDataSize(3);
  EXPECT_TRUE(decoder.Decode(out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoder.GetBufferReadableBytes(), 3);
}

TEST(Frames, BrokenLengthsEndTheStream) {
  // A length counts the two-byte id, so the second frame's length of 1 is impossible.
  const Bytes tooShort{0, 0, 0, 4, 0, 1, 9, 9, 0, 0, 0, 1, 0};
  const Bytes tooLong{0xFF, 0xFF, 0xFF, 0xFF, 0, 1};
  for (const Bytes& stream : {tooShort, tooLong}) {
    bool intact = true;
    auto got = DecodeInPieces(stream, {}, &intact);
    EXPECT_FALSE(intact);
    // The frames before the broken one are still delivered.
    EXPECT_EQ(got.size(), stream == tooShort ? 1u : 0u);
  }
}

}  // namespace
