/*
 * Parses the client's view reports and answers each valid one with a running count. A report must
 * pass as a whole: seven finite numbers, a size that is not negative and two clear flags.
 */
#include "devserver/world_views.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace devserver {

namespace {

/// The next number of `text` after blanks; false when there is none or it is malformed.
bool NextNumber(std::string_view& text, float& value) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop == text.data()) return false;
  text.remove_prefix(size_t(stop - text.data()));
  // A number must end at a blank or at the end of the text, so "1.5x" is malformed.
  return text.empty() || text.front() == ' ';
}

// Only exactly 0 or 1 is a flag; a value such as 0.5 gives nothing, and the report is refused.
std::optional<bool> Flag(float value) {
  if (value == 0.0f) return false;
  if (value == 1.0f) return true;
  return std::nullopt;
}

}  // namespace

std::optional<ViewArea> ParseViewArea(std::string_view text) {
  float numbers[7];
  for (float& number : numbers) {
    // `from_chars` also accepts "inf" and "nan", so finiteness is checked separately.
    if (!NextNumber(text, number) || !std::isfinite(number)) return std::nullopt;
  }
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  // Trailing blanks are fine, but an eighth number is not.
  if (!text.empty()) return std::nullopt;
  const std::optional<bool> beyond = Flag(numbers[5]);
  const std::optional<bool> preview = Flag(numbers[6]);
  if (numbers[2] < 0.0f || numbers[3] < 0.0f || !beyond || !preview) return std::nullopt;
  return ViewArea{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], *beyond, *preview};
}

void RegisterWorldViewHandlers(GameHandlers& handlers) {
  // One counter for all sessions, kept alive by the handler. It is atomic so that sessions on
  // different threads get different numbers.
  auto heard = std::make_shared<std::atomic<uint64_t>>(0);
  handlers.On(world::kViewReport, [heard](GameSession& session, std::span<const uint8_t> body) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!ParseViewArea(text)) {
      std::fprintf(stderr, "devserver: a view report that does not parse was dropped\n");
      return;
    }
    const std::string count = std::to_string(++*heard);
    session.Send(world::kViewAnswer,
                 std::span(reinterpret_cast<const uint8_t*>(count.data()), count.size()));
  });
}

}  // namespace devserver
