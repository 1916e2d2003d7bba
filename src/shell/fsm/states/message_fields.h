// The fields of the texts that the start-up states pass each other: every part between separators,
// empty ones included, so that field positions hold.
#pragma once

#include <string>
#include <vector>

namespace Velk::Fsm {

inline std::vector<std::string> SplitFields(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

}  // namespace Velk::Fsm
