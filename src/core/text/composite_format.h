// The framework's view of the engine's invariant composite formatting ("{0}", "{1,-8}", "{2:F2}"):
// the form shared by the logger, the string utilities and script-facing formatting.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/base/format.h"

namespace Velk::Text {

using FormatArg = velk::FormatArg;
using velk::ToFormatArg;

/// Fills the placeholders of `format` from `args`; throws `velk::FormatError` for a malformed
/// format or an index beyond the arguments.
inline std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args) {
  return velk::FormatComposite(format, args);
}
/// Appends the filled text to `out` (which the caller may reuse between calls).
inline void AppendCompositeFormat(std::string& out, std::string_view format,
                                  std::span<const FormatArg> args) {
  out += velk::FormatComposite(format, args);
}
/// The default text of one argument ("True"/"False" for booleans, shortest round-trip numbers).
inline std::string ArgToString(const FormatArg& arg) { return velk::FormatValue(arg); }

}  // namespace Velk::Text
