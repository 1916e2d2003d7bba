/*
 * Turns names into lookup keys and cuts them into views of the caller's string, which must outlive
 * those views.
 */
#include "engine/content/asset_name.h"

namespace velk {

std::string AssetNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return key;
}

std::string_view FileNameOf(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string_view StripExtension(std::string_view name) {
  std::string_view file = FileNameOf(name);
  size_t dot = file.rfind('.');
  // A leading dot starts no extension: "ui/.lua" stays whole, while "ui/a.png" becomes "ui/a".
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, name.size() - (file.size() - dot));
}

}  // namespace velk
