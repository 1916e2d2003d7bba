/*
 * Converts bytes and text between encoded, hashed and encrypted forms, and computes 64-bit modular
 * powers for key agreement. The AES and DES calls check their key and share RunCipher, while the
 * MD5 and SHA-1 calls go through Digest, HMAC or Md5Stream. All of these fetch their algorithm
 * from one library context, built on first use and kept until the process ends. HMAC64, HashKey
 * and the two DH functions do their arithmetic here instead. An Md5Stream carries state between
 * calls, so its Update calls must follow the order of the data and come before FinalHex.
 */
#include "core/crypto/crypt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <array>
#include <cmath>
#include <istream>
#include <mutex>
#include <random>

#include "core/logging/logger.h"
#include "engine/base/error.h"

namespace {

using Bytes = Crypt::Bytes;
using ByteSpan = Crypt::ByteSpan;

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void CipherFailure(const char* what) {
  throw velk::ArgumentError(std::string("cipher failure: ") + what);
}

// DES lives in the legacy provider; AES and the digests in the default one.
OSSL_LIB_CTX* CipherContext() {
  static OSSL_LIB_CTX* context = [] {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    // Loading a provider by hand switches off OpenSSL's automatic fallback to the default one, so
    // it must be loaded beside "legacy" or the AES and digest fetches would fail.
    OSSL_PROVIDER_load(ctx, "default");
    OSSL_PROVIDER_load(ctx, "legacy");
    return ctx;
  }();
  return context;
}

// Fetches the cipher by name, then runs init, update and final over the whole input. The null IV
// suits the ECB names passed in; a chaining mode would need one. Padding stays at the library's
// default, so encryption always grows the data: 16 bytes under AES become 32, and empty input
// becomes one block.
Bytes RunCipher(const char* name, ByteSpan key, ByteSpan data, bool encrypt) {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(CipherContext(), name, nullptr);
  if (!cipher) CipherFailure(name);
  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipherOwner(cipher, EVP_CIPHER_free);
  // Init receives a bare pointer without a length, so a short key has to be stopped here or it
  // would be read past its end.
  if (static_cast<int>(key.size()) != EVP_CIPHER_get_key_length(cipher)) {
    throw velk::ArgumentError("Specified key is not a valid size for this algorithm.");
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx ||
      EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1) {
    CipherFailure("init");
  }
  const int block = EVP_CIPHER_get_block_size(cipher);
  // Tested early so that a truncated ciphertext gets its own message. Empty input passes this test
  // and fails in the final step, which expects a padded block.
  if (!encrypt && data.size() % static_cast<size_t>(block) != 0) {
    throw velk::ArgumentError("The input data is not a complete block.");
  }
  Bytes out(data.size() + static_cast<size_t>(block));
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(),
                       static_cast<int>(data.size())) != 1) {
    CipherFailure("update");
  }
  int tail = 0;
  // Decryption holds back the last block until this call, which checks and strips the padding, so
  // a wrong key or a damaged last block normally surfaces here.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) {
    throw velk::ArgumentError("Padding is invalid and cannot be removed.");
  }
  out.resize(static_cast<size_t>(written + tail));
  return out;
}

// Returns the raw digest bytes in a string, not hexadecimal text. The algorithm is freed before
// the result is tested, so the throwing path does not leak it.
std::string Digest(const char* name, ByteSpan data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_MD* md = EVP_MD_fetch(CipherContext(), name, nullptr);
  if (!md) CipherFailure(name);
  const int ok = EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
  EVP_MD_free(md);
  if (ok != 1) CipherFailure(name);
  return std::string(reinterpret_cast<char*>(digest), length);
}

Bytes AsBytes(const std::string& raw) { return Bytes(raw.begin(), raw.end()); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Inverse of the kBase64 table. '=' also yields -1, so the caller has to deal with padding first.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void PutLe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Needs s between 1 and 31, because shifting a 32-bit value by 32 is undefined; the MD5 table
// holds 4 to 23.
uint32_t Rotl(uint32_t v, uint32_t s) { return (v << s) | (v >> (32 - s)); }

struct Md5Tables {
  std::array<uint32_t, 64> k;
  std::array<uint32_t, 64> r;
};

const Md5Tables& Tables() {
  static const Md5Tables tables = [] {
    Md5Tables t{};
    for (int i = 0; i < 64; ++i) {
      // MD5 defines its constants as the whole part of |sin(i + 1)| * 2^32, in radians; i = 0
      // gives 0xd76aa478.
      t.k[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    }
    const uint32_t shifts[4][4] = {
        {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    // Sixteen steps share a row and cycle through its four amounts: step 21 takes row 1, column 1,
    // which is 9.
    for (int i = 0; i < 64; ++i)
      t.r[i] = shifts[i / 16][i % 4];
    return t;
  }();
  return tables;
}

// Multiplies by doubling and adding, one bit of b at a time, so no product wider than 64 bits is
// needed. Expects a to be at most P.
uint64_t MulMod(uint64_t a, uint64_t b) {
  constexpr uint64_t p = Crypt::P;
  uint64_t m = 0;
  while (b != 0) {
    // P lies just below 2^64, so m + a could wrap. Comparing with p - a first avoids that: m = P -
    // 1 and a = 3 give (P - 1) - (P - 3) = 2.
    if (b & 1) m = m >= p - a ? m - (p - a) : m + a;
    // 2 * a may wrap, but subtracting p wraps it back to the right residue: a = P - 1 becomes P -
    // 2.
    a = a >= p - a ? 2 * a - p : 2 * a;
    b >>= 1;
  }
  return m;
}

// Squares the result for half the exponent and multiplies once more when the exponent is odd.
// Exponent 13 recurses through 6, 3 and 1, then builds base^3, base^6 and base^13 on the way back;
// the depth never exceeds 64 calls.
uint64_t PowMod(uint64_t base, uint64_t exponent) {
  if (exponent == 0) return 1;
  // A 64-bit value exceeds P by at most 58, so a single subtraction brings it into the range
  // MulMod expects.
  if (base > Crypt::P) base -= Crypt::P;
  if (exponent == 1) return base;
  uint64_t t = PowMod(base, exponent / 2);
  t = MulMod(t, t);
  if (exponent & 1) t = MulMod(t, base);
  return t;
}

uint32_t GuidSeed() {
  uint8_t guid[16];
  if (RAND_bytes(guid, sizeof guid) != 1) {
    std::random_device device;
    for (uint8_t& b : guid)
      b = static_cast<uint8_t>(device());
  }
  return static_cast<uint32_t>(guid[0]) | (static_cast<uint32_t>(guid[1]) << 8) |
         (static_cast<uint32_t>(guid[2]) << 16) | (static_cast<uint32_t>(guid[3]) << 24);
}

}  // namespace

Bytes Crypt::ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string Crypt::ToString(ByteSpan bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Crypt::Base64Encode(const std::string& data) {
  return Base64EncodeBytes(ToBytes(data));
}

std::string Crypt::Base64EncodeBytes(const Bytes& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap to a huge number for inputs shorter than
  // two bytes.
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  const size_t rest = data.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits: "M" (0x4D) gives indexes 19 and 16, so "TQ==".
    uint32_t v = uint32_t(data[i]) << 16;
    if (rest == 2) v |= uint32_t(data[i + 1]) << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Encodes the eight bytes of the number, lowest first, not its decimal text, so the result has 12
// characters: 1 becomes "AQAAAAAAAAA=".
std::string Crypt::Base64Encode(uint64_t v) {
  Bytes bytes(8);
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  return Base64EncodeBytes(bytes);
}

Bytes Crypt::Base64DecodeBytes(const std::string& data) {
  std::string text;
  text.reserve(data.size());
  for (char c : data) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
  }
  auto bad = [] { throw velk::FormatError("The input is not a valid Base-64 string."); };
  if (text.size() % 4 != 0) bad();
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  // Text ending in "=A" also counts one padding place; the loop then rejects it, because 'A'
  // stands where '=' is required.
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      const bool padPlace = i + 4 == text.size() && j >= 4 - padding;
      int value = padPlace ? 0 : Base64Value(c);
      if (padPlace ? c != '=' : value < 0) bad();
      v = (v << 6) | static_cast<uint32_t>(value);
    }
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  // Padding places were decoded as zero bits and pushed as whole bytes, so they are cut off here:
  // "TQ==" first yields 4D 00 00 and keeps 4D.
  out.resize(out.size() - padding);
  return out;
}

bool Crypt::Base64DecodeToString(const std::string& data, std::string& res) {
  try {
    // Decoding finishes before res is assigned, so res and data may be the same string.
    res = ToString(Base64DecodeBytes(data));
    return true;
  } catch (const velk::Error&) {
    res = data;
    return false;
  }
}

std::string Crypt::ToHex(ByteSpan bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kHexLower[b >> 4];
    out += kHexLower[b & 15];
  }
  return out;
}

Bytes Crypt::FromHex(const std::string& text) {
  if (text.size() % 2 != 0) {
    throw velk::FormatError("hexadecimal text has an odd length: " + std::to_string(text.size()));
  }
  Bytes out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      // The position counts characters and names the first digit of the pair, even when the second
      // one is wrong.
      throw velk::FormatError("not a hexadecimal digit at " + std::to_string(2 * i));
    }
    out[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return out;
}

std::string Crypt::UrlEncode(std::string_view value) {
  std::string out;
  for (char c : value) {
    // Plain char may be signed, and a negative value shifted by 4 would index before the digit
    // table. Encoding goes by byte, so a two-byte UTF-8 character becomes two escapes.
    const auto b = static_cast<unsigned char>(c);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kHexUpper[b >> 4];
      out += kHexUpper[b & 15];
    }
  }
  return out;
}

std::string Crypt::BytesMD5(const Bytes& buffer) { return BytesMD5(ByteSpan(buffer)); }

std::string Crypt::BytesMD5(ByteSpan buffer) {
  const std::string raw = Digest("MD5", buffer);
  return ToHex(ByteSpan(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

std::string Crypt::StringMD5(const std::string& str) { return BytesMD5(ToBytes(str)); }

std::string Crypt::StreamMD5(std::istream& stream) {
  Md5Stream md5;
  std::vector<uint8_t> chunk(64 * 1024);
  while (stream) {
    stream.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    // The last read usually comes up short and sets the failure flags, so the count decides what
    // to digest: 100000 bytes arrive as 65536 and then 34464.
    const std::streamsize got = stream.gcount();
    if (got <= 0) break;
    md5.Update(std::span(chunk.data(), static_cast<size_t>(got)));
  }
  // Reaching the end also sets the fail flag; only bad() singles out a real read error.
  if (stream.bad()) throw velk::IoError("read error while digesting a stream");
  return md5.FinalHex();
}

Bytes Crypt::SHA1(std::string_view source) {
  return AsBytes(
      Digest("SHA1", ByteSpan(reinterpret_cast<const uint8_t*>(source.data()), source.size())));
}

Bytes Crypt::HMAC_SHA1(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_MD* md = EVP_MD_fetch(CipherContext(), "SHA1", nullptr);
  if (!md) CipherFailure("SHA1");
  const unsigned char* ok =
      HMAC(md, key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
  EVP_MD_free(md);
  if (!ok) CipherFailure("HMAC");
  return Bytes(out, out + length);
}

Bytes Crypt::AESEncrypt(ByteSpan toEncryptArray, ByteSpan keyArray) {
  // Any length other than 16 or 24 picks the AES-256 name for the moment; the test below then
  // rejects whatever is not 32.
  const char* name = keyArray.size() == 16   ? "AES-128-ECB"
                     : keyArray.size() == 24 ? "AES-192-ECB"
                                             : "AES-256-ECB";
  if (keyArray.size() != 16 && keyArray.size() != 24 && keyArray.size() != 32) {
    throw velk::ArgumentError("Specified key is not a valid size for this algorithm.");
  }
  return RunCipher(name, keyArray, toEncryptArray, true);
}

Bytes Crypt::AESDecrypt(ByteSpan toEncryptArray, ByteSpan keyArray) {
  const char* name = keyArray.size() == 16   ? "AES-128-ECB"
                     : keyArray.size() == 24 ? "AES-192-ECB"
                                             : "AES-256-ECB";
  if (keyArray.size() != 16 && keyArray.size() != 24 && keyArray.size() != 32) {
    throw velk::ArgumentError("Specified key is not a valid size for this algorithm.");
  }
  return RunCipher(name, keyArray, toEncryptArray, false);
}

// DES ignores the lowest bit of each key byte, so that bit is cleared on both sides: eight 00
// bytes match the entry of eight 01 bytes. A key of another length returns false here and is
// refused later by RunCipher.
bool Crypt::IsWeakDesKey(ByteSpan key) {
  static constexpr uint64_t kWeak[] = {
      0x0101010101010101, 0xFEFEFEFEFEFEFEFE, 0xE0E0E0E0F1F1F1F1, 0x1F1F1F1F0E0E0E0E,
      0x011F011F010E010E, 0x1F011F010E010E01, 0x01E001E001F101F1, 0xE001E001F101F101,
      0x01FE01FE01FE01FE, 0xFE01FE01FE01FE01, 0x1FE01FE00EF10EF1, 0xE01FE01FF10EF10E,
      0x1FFE1FFE0EFE0EFE, 0xFE1FFE1FFE0EFE0E, 0xE0FEE0FEF1FEF1FE, 0xFEE0FEE0FEF1FEF1};
  if (key.size() != 8) return false;
  uint64_t value = 0;
  for (uint8_t b : key)
    value = (value << 8) | (b & 0xFE);
  for (uint64_t weak : kWeak) {
    if ((weak & 0xFEFEFEFEFEFEFEFEull) == value) return true;
  }
  return false;
}

Bytes Crypt::DesEncode(ByteSpan key, ByteSpan data) {
  if (IsWeakDesKey(key)) throw velk::ArgumentError("Specified key is a known weak key for 'DES'.");
  return RunCipher("DES-ECB", key, data, true);
}

Bytes Crypt::DesDecode(ByteSpan key, ByteSpan data) {
  if (IsWeakDesKey(key)) throw velk::ArgumentError("Specified key is a known weak key for 'DES'.");
  return RunCipher("DES-ECB", key, data, false);
}

std::string Crypt::DesEncodeBase64(ByteSpan key, ByteSpan data) {
  return Base64EncodeBytes(DesEncode(key, data));
}

Bytes Crypt::DesDecodeBase64(ByteSpan key, const std::string& data) {
  return DesDecode(key, Base64DecodeBytes(data));
}

// Both hashes wrap modulo 2^32. For "a" (97) the first is 5381 * 33 + 97 = 177670, stored as 06 B6
// 02 00; empty input yields the two starting values.
Bytes Crypt::HashKey(ByteSpan str) {
  uint32_t first = 5381;
  uint32_t second = 1315423911;
  for (uint8_t c : str) {
    first = first * 33 + c;
    second ^= (second << 5) + c + (second >> 2);
  }
  Bytes out;
  PutLe32(out, first);
  PutLe32(out, second);
  return out;
}

Bytes Crypt::HashKey(std::string_view str) {
  return HashKey(ByteSpan(reinterpret_cast<const uint8_t*>(str.data()), str.size()));
}

Bytes Crypt::RandomKey() {
  // A generator per call leaves no shared state between threads.
  std::mt19937 generator(GuidSeed());
  Bytes key(8);
  uint8_t mix = 0;
  for (uint8_t& b : key) {
    b = static_cast<uint8_t>(generator() & 0xFF);
    mix ^= b;
  }
  // Flipping (not setting) the lowest bit makes the XOR 1 even when that bit was already set.
  if (mix == 0) key[0] ^= 1;
  return key;
}

uint64_t Crypt::Random() {
  std::mt19937 generator(GuidSeed());
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    value |= static_cast<uint64_t>(generator() & 0xFF) << (8 * i);
  return value;
}

// Fills the 16-word block with the halves of x and y, high half first, repeated four times, and
// runs the 64 MD5 steps. The result differs from an MD5 of those bytes: no length padding is
// added, the starting state is not added back, and XOR folds four words into two.
Bytes Crypt::HMAC64(uint64_t x, uint64_t y) {
  const uint32_t x0 = static_cast<uint32_t>(x), x1 = static_cast<uint32_t>(x >> 32);
  const uint32_t y0 = static_cast<uint32_t>(y), y1 = static_cast<uint32_t>(y >> 32);
  uint32_t w[16];
  for (int i = 0; i < 16; i += 4) {
    w[i] = x1;
    w[i + 1] = x0;
    w[i + 2] = y1;
    w[i + 3] = y0;
  }
  const Md5Tables& t = Tables();
  uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    // Every 16 steps change the mixing function and the order in which words are read: step 17
    // reads word (5 * 17 + 1) % 16 = 6.
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The old d becomes the next a, but a is overwritten last because the new b still needs its
    // old value.
    const uint32_t next = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + t.k[i] + w[g], t.r[i]);
    a = next;
  }
  Bytes out;
  PutLe32(out, c ^ d);
  PutLe32(out, a ^ b);
  return out;
}

std::string Crypt::HMAC64BASE64(uint64_t x, uint64_t y) { return Base64EncodeBytes(HMAC64(x, y)); }

// Each side sends this value and passes the one it receives to DHSecret with its own exponent.
// Exponents 2 and 3 send 25 and 125, and both sides reach 5^6 = 15625.
uint64_t Crypt::DHExchange(uint64_t i) { return PowMod(G, i); }

uint64_t Crypt::DHSecret(uint64_t x, uint64_t y) { return PowMod(x, y); }

struct Md5Stream::State {
  EVP_MD_CTX* ctx = nullptr;
  // Kept beside the context because FinalHex needs it to initialise the digest again.
  EVP_MD* md = nullptr;
};

Md5Stream::Md5Stream() : _state(std::make_unique<State>()) {
  _state->md = EVP_MD_fetch(CipherContext(), "MD5", nullptr);
  _state->ctx = EVP_MD_CTX_new();
  if (!_state->md || !_state->ctx || EVP_DigestInit_ex2(_state->ctx, _state->md, nullptr) != 1) {
    // A constructor that throws never gets its destructor run, so both handles are freed here; the
    // free functions accept null.
    EVP_MD_CTX_free(_state->ctx);
    EVP_MD_free(_state->md);
    CipherFailure("MD5");
  }
}

Md5Stream::~Md5Stream() {
  EVP_MD_CTX_free(_state->ctx);
  EVP_MD_free(_state->md);
}

void Md5Stream::Update(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(_state->ctx, bytes.data(), bytes.size()) != 1) CipherFailure("MD5");
}

std::string Md5Stream::FinalHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(_state->ctx, digest, &length) != 1) CipherFailure("MD5");
  EVP_DigestInit_ex2(_state->ctx, _state->md, nullptr);
  return Crypt::ToHex(std::span<const uint8_t>(digest, length));
}
