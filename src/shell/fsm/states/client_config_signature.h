// The check that a client configuration script comes from the studio: the text starts with one
// line "--sig:" followed by the Base64 form of an Ed25519 signature of everything after that line.
// Being a comment, the line does not change what the script does.
#pragma once

#include <span>
#include <string>

namespace Velk::Fsm {

class ClientConfigSignature {
 public:
  static constexpr const char* kPrefix = "--sig:";

  /// True when `text` carries a valid signature by `publicKey` (32 bytes) of its body.
  static bool Verify(const std::string& text, std::span<const uint8_t> publicKey);
  /// Verifies against the build's configured public key.
  static bool Verify(const std::string& text);
};

}  // namespace Velk::Fsm
