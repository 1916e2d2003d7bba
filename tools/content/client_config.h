// The client configuration script as the content server offers it: the game's source text, signed
// with the studio's Ed25519 key so that the client runs only what the studio wrote. The first line
// is "--sig:" and the Base64 form of the signature of everything after that line.
#pragma once

#include <string>
#include <string_view>

/// The signed form of `script` under the key made from `seedHex` (32 bytes as hex digits). Throws
/// `ContentError` for a seed that is not 64 hex digits.
std::string SignClientConfig(std::string_view script, std::string_view seedHex);

/// The development seed of this build (a build setting), for content that stays in the studio.
std::string_view DefaultClientConfigSeedHex();
