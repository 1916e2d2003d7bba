// The request check of the developer's remote listener, apart from the listener so that it can be
// checked (and fuzzed) without the script runtime or a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

/// Checks the digest of a request. The digest is HMAC-SHA-256, under the credential, of
/// "POST\n/\n" + timestamp + "\n" + nonce + "\n" + body, as lower-case hexadecimal; the timestamp
/// is whole seconds of the Unix epoch and may be off by `kMaxClockSkewSeconds` at most; a nonce
/// (16 to 64 letters and digits) is taken once. Main thread only.
class RemoteDebugAuth {
 public:
  using Clock = std::function<int64_t()>;
  static constexpr int64_t kMaxClockSkewSeconds = 300;
  static constexpr size_t kMinCredentialBytes = 16;

  explicit RemoteDebugAuth(std::string credential, Clock clock = {});

  bool Accept(const std::string& timestamp, const std::string& nonce, const std::string& digest,
              const std::string& body);
  /// The digest a developer tool sends (for the tool and for tests).
  static std::string Digest(const std::string& credential, const std::string& timestamp,
                            const std::string& nonce, const std::string& body);

 private:
  void ForgetOldNonces(int64_t now);

  std::string _credential;
  Clock _clock;
  // Nonces taken, with their timestamps, while they could still pass the time check.
  std::map<std::string, int64_t> _nonces;
};
