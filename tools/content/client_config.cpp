/*
 * Turns a script into its signed form. The hex seed is decoded into an Ed25519 key pair, the key
 * signs the exact script bytes, and the Base64 signature goes on a line in front of the unchanged
 * script.
 */
#include "client_config.h"

#include <sodium.h>

#include <array>
#include <vector>

#include "content_build.h"
#include "core/crypto/crypt.h"

std::string SignClientConfig(std::string_view script, std::string_view seedHex) {
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  size_t length = 0;
  if (sodium_init() < 0 || seedHex.size() != seed.size() * 2 ||
      sodium_hex2bin(seed.data(), seed.size(), seedHex.data(), seedHex.size(), nullptr, &length,
                     nullptr) != 0 ||
      length != seed.size()) {
    throw ContentError("the client configuration's signing seed must be 64 hex digits");
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
  crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // The signature covers neither the "--sig:" line nor its newline. A single changed byte in the
  // script, even in a line ending, makes it invalid.
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(script.data()), script.size(),
                       secretKey.data());
  sodium_memzero(secretKey.data(), secretKey.size());
  sodium_memzero(seed.data(), seed.size());
  const Crypt::Bytes bytes(signature.begin(), signature.end());
  return "--sig:" + Crypt::Base64EncodeBytes(bytes) + "\n" + std::string(script);
}

std::string_view DefaultClientConfigSeedHex() { return VELK_CLIENT_CONFIG_SIGNING_SEED_HEX; }
