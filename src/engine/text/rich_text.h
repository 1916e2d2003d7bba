// Rich text: tags in a label's string that colour, size, embolden, slant and underline parts of
// it and mark links. A tag that is not understood stays in the text as written, so broken markup
// shows as plain text and never fails.
//
//   <color=#rrggbb[aa]> <color=red> <#rrggbb>   </color>
//   <size=24> <size=150%>                       </size>
//   <b> <i> <u> <s>                             </b> </i> </u> </s>
//   <link="id"> <link=id>                       </link>
//   <br>                                        a line break
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace velk {

/// How one part of the text looks. Sizes are relative to the label's font size unless
/// `absoluteSize` is above 0.
struct TextStyle {
  Color32 color{255, 255, 255, 255};
  bool hasColor = false;
  float sizeScale = 1.0f;
  float absoluteSize = 0.0f;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  /// Index into `StyledText::links`, or -1.
  int link = -1;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextLinkRange {
  std::string id;
  /// UTF-16 units of `StyledText::text`, end exclusive.
  int start = 0;
  int end = 0;
};

/// The text without its tags, each UTF-16 unit with the index of its style.
struct StyledText {
  std::u16string text;
  std::vector<uint16_t> styleOf;
  std::vector<TextStyle> styles;
  std::vector<TextLinkRange> links;

  void Clear();
};

/// Strips and applies the tags of `source` (UTF-8; bad bytes read as U+FFFD). Without
/// `richText`, every character is kept as written.
void ParseRichText(std::string_view source, bool richText, StyledText& out);
/// A colour by name ("red") or hex ("#rgb", "#rrggbb", "#rrggbbaa"); false when it is neither.
bool ParseTextColor(std::string_view text, Color32& out);

}  // namespace velk
