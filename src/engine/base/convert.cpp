/*
 * Turns a failed checked conversion into an OverflowError naming value and type.
 */
#include "engine/base/convert.h"

namespace velk::detail {

void ThrowOverflow(const char* type, const std::string& valueText) {
  throw OverflowError("value " + valueText + " is outside the range of " + type);
}

}  // namespace velk::detail
