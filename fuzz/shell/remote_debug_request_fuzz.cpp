// Feeds arbitrary request fields (timestamp, nonce, digest and body, one a line, the body last) to
// the developer listener's request check, as it reads them from a request's headers and body. A
// request passes only with the digest of its own fields; a passed request never passes twice, also
// when it is signed afresh; and decoding any body as the listener does must stay safe.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/crypto/crypt.h"
#include "shell/debug/remote_debug_auth.h"

namespace {

constexpr int64_t kNow = 1'700'000'000;
const std::string kCredential = "fuzzing-credential-0123456789abcdef";

/// The next line of `rest` (without its line end); the last field takes all that is left.
std::string TakeLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string line(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string timestamp = TakeLine(rest);
  const std::string nonce = TakeLine(rest);
  const std::string digest = TakeLine(rest);
  const std::string body(rest);

  RemoteDebugAuth auth(kCredential, [] { return kNow; });
  const std::string signature = RemoteDebugAuth::Digest(kCredential, timestamp, nonce, body);
  const bool accepted = auth.Accept(timestamp, nonce, digest, body);
  if (accepted && digest != signature) std::abort();
  if (accepted && auth.Accept(timestamp, nonce, digest, body)) std::abort();

  const bool signedAccepted = auth.Accept(timestamp, nonce, signature, body);
  if (accepted && signedAccepted) std::abort();
  if (signedAccepted && auth.Accept(timestamp, nonce, signature, body)) std::abort();

  std::string script;
  Crypt::Base64DecodeToString(body, script);
  return 0;
}
