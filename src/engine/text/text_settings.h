// The text renderer's settings, loaded from content as a data asset: the fonts that stand in for
// characters the default font lacks, tried before the built-in fallbacks. One set is in force at a
// time; applying or releasing one changes the default font's fallbacks at once, so texts laid out
// afterwards use them. The content facade owns the asset; this class keeps only a weak link.
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT TextSettings : public Object {
 public:
  /// Font names as `Font::Find` takes them ("NotoSansThai-Regular", "NotoSansCJK-Regular:SC").
  VELK_FIELD std::vector<std::string> fallbackFonts;

  /// Puts the settings in force in place of the ones before; null releases them.
  static void Apply(TextSettings* settings);
  /// Back to the built-in fallbacks.
  static void Release();
  /// The settings in force, or null.
  static TextSettings* Current();
};

}  // namespace velk
