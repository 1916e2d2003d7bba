/*
 * Checks the signature line at the head of a script against the bytes that follow it, answering
 * false when the line, its Base64 text or a size is wrong.
 */
#include "shell/fsm/states/client_config_signature.h"

#include <sodium.h>

#include "core/build_settings.h"
#include "core/crypto/crypt.h"

namespace Velk::Fsm {

bool ClientConfigSignature::Verify(const std::string& text, std::span<const uint8_t> publicKey) {
  // sodium_init gives 1 when the library is already set up, so just a negative result counts as
  // failure.
  if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0) return false;
  const std::string prefix = kPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t lineEnd = text.find('\n');
  if (lineEnd == std::string::npos) return false;
  std::vector<uint8_t> signature;
  try {
    signature = Crypt::Base64DecodeBytes(text.substr(prefix.size(), lineEnd - prefix.size()));
  } catch (const std::exception&) {
    return false;
  }
  if (signature.size() != crypto_sign_BYTES) return false;
  // The signed bytes start right after the line break, so changing a line ending in the body
  // breaks the check.
  const auto* body = reinterpret_cast<const unsigned char*>(text.data() + lineEnd + 1);
  const size_t bodySize = text.size() - lineEnd - 1;
  return crypto_sign_verify_detached(signature.data(), body, bodySize, publicKey.data()) == 0;
}

bool ClientConfigSignature::Verify(const std::string& text) {
  static const std::vector<uint8_t> key = Crypt::FromHex(BuildSettings::kClientConfigPublicKeyHex);
  return Verify(text, key);
}

}  // namespace Velk::Fsm
