// Text from scripts, servers and content: composite formats, number and date specs, UTF-8 of any
// shape, colours and identifiers. Nothing may crash; bad text only raises the engine's errors.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/guid.h"
#include "engine/base/text.h"
#include "engine/math/color.h"

namespace {

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const velk::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const velk::FormatArg args[] = {
      int64_t(-1234567),       3.14159, 0.1f,
      std::string_view("abc"), true,    velk::DateTime(2024, 2, 29, 13, 5, 9, 42)};
  Guarded([&] { velk::FormatComposite(text, args); });
  for (const velk::FormatArg& arg : args) {
    Guarded([&] { velk::FormatValue(arg, text); });
  }
  Guarded([&] { velk::FormatValue(1e308, text); });
  Guarded([&] { velk::FormatValue(-5e-324, text); });
  velk::TryParseDouble(text);
  velk::TryParseInt64(text);
  velk::ParseHtmlColor(text);
  velk::Guid::TryParse(text);
  const size_t units = velk::Utf16Length(text);
  const size_t start = size ? data[0] % (units + 2) : 0;
  const size_t length = size > 1 ? data[1] % (units + 2) : 0;
  Guarded([&] { velk::Utf16Substring(text, start, length); });
  velk::Utf16IndexOf(text, text.substr(size / 2), start);
  velk::Utf16ToUtf8(velk::Utf8ToUtf16(text));
  return 0;
}
