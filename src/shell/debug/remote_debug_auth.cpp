#include "shell/debug/remote_debug_auth.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>

#include "core/crypto/crypt.h"

namespace {

constexpr size_t kMinNonce = 16;
constexpr size_t kMaxNonce = 64;

int64_t SystemSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool IsNonce(const std::string& nonce) {
  if (nonce.size() < kMinNonce || nonce.size() > kMaxNonce) return false;
  return std::all_of(nonce.begin(), nonce.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::optional<int64_t> ParseSeconds(const std::string& text) {
  // Eighteen digits cannot overflow the accumulation below; nineteen can.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

RemoteDebugAuth::RemoteDebugAuth(std::string credential, Clock clock)
    : _credential(std::move(credential)), _clock(clock ? std::move(clock) : Clock(SystemSeconds)) {}

std::string RemoteDebugAuth::Digest(const std::string& credential, const std::string& timestamp,
                                    const std::string& nonce, const std::string& body) {
  const std::string message = "POST\n/\n" + timestamp + "\n" + nonce + "\n" + body;
  std::array<uint8_t, crypto_auth_hmacsha256_BYTES> mac{};
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(credential.data()),
                              credential.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  crypto_auth_hmacsha256_final(&state, mac.data());
  return Crypt::ToHex(mac);
}

void RemoteDebugAuth::ForgetOldNonces(int64_t now) {
  for (auto it = _nonces.begin(); it != _nonces.end();) {
    it = it->second < now - kMaxClockSkewSeconds ? _nonces.erase(it) : std::next(it);
  }
}

bool RemoteDebugAuth::Accept(const std::string& timestamp, const std::string& nonce,
                             const std::string& digest, const std::string& body) {
  if (_credential.size() < kMinCredentialBytes || sodium_init() < 0) return false;
  const std::optional<int64_t> sent = ParseSeconds(timestamp);
  const int64_t now = _clock();
  if (!sent || *sent < now - kMaxClockSkewSeconds || *sent > now + kMaxClockSkewSeconds) {
    return false;
  }
  if (!IsNonce(nonce)) return false;
  const std::string expected = Digest(_credential, timestamp, nonce, body);
  // Constant time, so that the digest cannot be guessed byte by byte.
  if (digest.size() != expected.size() ||
      sodium_memcmp(digest.data(), expected.data(), expected.size()) != 0) {
    return false;
  }
  ForgetOldNonces(now);
  // A nonce remembered is a replay; the time window bounds how long one must be remembered.
  return _nonces.emplace(nonce, *sent).second;
}
