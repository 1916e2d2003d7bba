/*
 * Compares ciphers, digests and text encodings with fixed expected values, then checks that
 * malformed keys, ciphertext and text are refused. Binary values are written as hex and converted
 * through Crypt itself, so a fault in the hex functions would disturb many of these tests. The
 * closing test covers the 64-bit hash, key exchange and random key functions, partly by fixed
 * results and partly by properties that must hold for every pair or key tried.
 */
#include "core/crypto/crypt.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/base/error.h"

namespace {

using Bytes = Crypt::Bytes;

std::string Hex(const Bytes& bytes) { return Crypt::ToHex(bytes); }
Bytes Unhex(const std::string& text) { return Crypt::FromHex(text); }

TEST(Crypt, BlockCiphersMatchPublishedVectors) {
  struct Case {
    const char* name;
    std::string key, plain, firstBlock;
  };
  const Case cases[] = {
      {"AES-128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"AES-192", "000102030405060708090a0b0c0d0e0f1011121314151617",
       "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cipher = Crypt::AESEncrypt(Unhex(c.plain), Unhex(c.key));
    ASSERT_EQ(cipher.size(), 32u);  // a whole block of padding follows a whole block of text
    // Thirty-two hex digits are the first 16 bytes. They can equal a single-block vector only if
    // no nonzero initialization vector is mixed into the text.
    EXPECT_EQ(Hex(cipher).substr(0, 32), c.firstBlock);
    EXPECT_EQ(Crypt::AESDecrypt(cipher, Unhex(c.key)), Unhex(c.plain));
  }
  // The DES functions take the key first, whereas the AES functions take the data first. Eight
  // bytes of text grow to 16, as padding adds a full block here too.
  const Bytes des = Crypt::DesEncode(Unhex("133457799bbcdff1"), Unhex("0123456789abcdef"));
  ASSERT_EQ(des.size(), 16u);
  EXPECT_EQ(Hex(des).substr(0, 16), "85e813540f0ab405");
  EXPECT_EQ(Crypt::DesDecode(Unhex("133457799bbcdff1"), des), Unhex("0123456789abcdef"));
  const std::string base64 = Crypt::DesEncodeBase64(Unhex("133457799bbcdff1"), Crypt::ToBytes("x"));
  EXPECT_EQ(Crypt::DesDecodeBase64(Unhex("133457799bbcdff1"), base64), Crypt::ToBytes("x"));
}

TEST(Crypt, CipherMisuseThrows) {
  const Bytes key(32, 7);
  const Bytes cipher = Crypt::AESEncrypt(Crypt::ToBytes("sixteen bytes!!!"), key);
  Bytes otherKey(32, 8);
  // Another key nearly always breaks the padding; a rare lucky padding gives other bytes.
  try {
    EXPECT_NE(Crypt::AESDecrypt(cipher, otherKey), Crypt::ToBytes("sixteen bytes!!!"));
  } catch (const velk::ArgumentError&) {
  }
  // AES keys have 16, 24 or 32 bytes, so 15 is refused. Below, 17 bytes of ciphertext fail because
  // they are not whole 16-byte blocks.
  EXPECT_THROW(Crypt::AESEncrypt(Crypt::ToBytes("x"), Bytes(15, 1)), velk::ArgumentError);
  EXPECT_THROW(Crypt::AESDecrypt(Bytes(17, 0), key), velk::ArgumentError);
  // This is a weak DES key, under which encrypting twice restores the text. The next line uses a
  // semi-weak one, whose encryption is undone by encrypting with a partner key.
  EXPECT_THROW(Crypt::DesEncode(Unhex("0101010101010101"), Bytes(1)), velk::ArgumentError);
  EXPECT_THROW(Crypt::DesEncode(Unhex("011f011f010e010e"), Bytes(1)), velk::ArgumentError);
  EXPECT_THROW(Crypt::DesEncode(Unhex("0000000000000000"), Bytes(1)), velk::ArgumentError);
}

TEST(Crypt, DigestsMatchPublishedVectors) {
  EXPECT_EQ(Crypt::StringMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Crypt::StringMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  std::istringstream stream("xxabc");
  // Hashing starts at the stream's current position, so skipping "xx" leaves the digest of "abc".
  stream.ignore(2);
  EXPECT_EQ(Crypt::StreamMD5(stream), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Hex(Crypt::SHA1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Crypt::HMAC_SHA1("Jefe", "what do ya want for nothing?")),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  Md5Stream md5;
  md5.Update(Crypt::ToBytes("a"));
  md5.Update(Crypt::ToBytes("bc"));
  EXPECT_EQ(md5.FinalHex(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Crypt, EncodingsRoundTripAndRejectMalformedText) {
  EXPECT_EQ(Crypt::ToHex(Bytes{0x0A, 0xFF}), "0aff");
  EXPECT_EQ(Crypt::FromHex("0AFF"), (Bytes{0x0A, 0xFF}));
  EXPECT_EQ(Crypt::FromHex("0aff"), (Bytes{0x0A, 0xFF}));
  EXPECT_THROW(Crypt::FromHex("0af"), velk::FormatError);
  EXPECT_THROW(Crypt::FromHex("0g"), velk::FormatError);

  EXPECT_EQ(Crypt::Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Crypt::Base64Encode("fo"), "Zm8=");
  // The integer is encoded as its eight bytes, lowest first, not as the digit "1".
  EXPECT_EQ(Crypt::Base64Encode(uint64_t{1}),
            Crypt::Base64EncodeBytes(Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  // Line breaks and spaces are dropped before grouping, leaving "Zm9vYg==".
  EXPECT_EQ(Crypt::Base64DecodeBytes("Zm9v\r\nYg =="), Crypt::ToBytes("foob"));
  // In turn: an incomplete group of four, data after padding, a lone character carrying only 6
  // bits, and a character outside the alphabet.
  for (const char* bad : {"Zm9", "Zm=v", "Z===", "Zm9v!A=="}) {
    EXPECT_THROW(Crypt::Base64DecodeBytes(bad), velk::FormatError) << bad;
  }
  std::string text;
  EXPECT_TRUE(Crypt::Base64DecodeToString("aGVsbG8=", text));
  EXPECT_EQ(text, "hello");
  EXPECT_FALSE(Crypt::Base64DecodeToString("not base64", text));
  // On failure the output receives the input text itself, so callers must look at the return
  // value.
  EXPECT_EQ(text, "not base64");

  EXPECT_EQ(Crypt::UrlEncode("Az09-._~ /\xc3\xa9"), "Az09-._~%20%2F%C3%A9");
  EXPECT_EQ(Crypt::ConcatString(std::vector<std::string>{"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(Crypt::ConcatString(std::vector<int>{}, ","), "");
}

TEST(Crypt, SixtyFourBitPrimitivesMatchTheirExamples) {
  EXPECT_EQ(Hex(Crypt::HashKey("abc")), "8b5c880ba1179b1a");
  EXPECT_EQ(Hex(Crypt::HMAC64(1, 2)), "df466ebbf4fd9f79");
  EXPECT_EQ(Crypt::HMAC64BASE64(1, 2), "30Zuu/T9n3k=");
  EXPECT_EQ(Hex(Crypt::HMAC64(0, 0)), "a2a90fe5ec190ee5");
  EXPECT_EQ(Crypt::DHExchange(100), 13389378850395028547ull);
  const uint64_t pairs[][2] = {
      {1, 1}, {3, 17}, {123456789, 987654321}, {~0ull, 2}, {Crypt::P - 1, 5}};
  for (const auto& [a, b] : pairs) {
    // Each side combines its own number with the other's exchanged value, and both must reach the
    // same secret, even for the largest 64-bit number.
    EXPECT_EQ(Crypt::DHSecret(Crypt::DHExchange(a), b), Crypt::DHSecret(Crypt::DHExchange(b), a));
  }
  for (int i = 0; i < 2000; ++i) {
    const Bytes key = Crypt::RandomKey();
    ASSERT_EQ(key.size(), 8u);
    uint8_t mix = 0;
    // The eight bytes of a key must not XOR to zero. Unfiltered random keys would do so about once
    // in 256, or roughly eight times in 2000 draws, so the loop would very likely notice a lost
    // filter.
    for (uint8_t b : key)
      mix ^= b;
    EXPECT_NE(mix, 0);
  }
}

}  // namespace
