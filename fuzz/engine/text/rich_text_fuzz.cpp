// Label strings from scripts and servers: markup and bytes of any kind are parsed and laid out in
// a narrow rectangle, with wrapping, truncation and auto-size, and must neither crash nor lose
// the agreement between the text and its styles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/text/font.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  StyledText text;
  ParseRichText(source, (flags & 1) != 0, text);
  if (text.styleOf.size() != text.text.size()) std::abort();
  for (uint16_t style : text.styleOf) {
    if (style >= text.styles.size()) std::abort();
  }
  for (const TextLinkRange& link : text.links) {
    if (link.start < 0 || link.end < link.start || link.end > int(text.text.size())) std::abort();
  }
  Font* font = Font::Default();
  if (!font) return 0;
  TextLayoutSettings settings;
  settings.font = font;
  settings.fontSize = 12.0f + float(flags >> 4);
  settings.wordWrap = (flags & 2) != 0;
  settings.autoSize = (flags & 4) != 0;
  settings.overflow = (flags & 8) != 0 ? TextOverflow::Ellipsis : TextOverflow::Overflow;
  static TextLayout layout;
  static TextLayoutResult result;
  layout.Layout(text, settings, {60.0f, 40.0f}, result);
  if (result.carets.size() != text.text.size() + 1 && !result.lines.empty()) std::abort();
  TextLayout::FindLink(result, {10.0f, 10.0f});
  TextLayout::FindCaret(result, {10.0f, 10.0f});
  return 0;
}
