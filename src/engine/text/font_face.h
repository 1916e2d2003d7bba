// The FreeType and HarfBuzz objects behind a `Font`; included only by this folder's sources.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/text/font.h"

namespace velk {

struct Font::Face {
  /// The file's bytes, shared by the faces of one collection.
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  FT_Face ft = nullptr;
  /// Shapes in font units: positions divide by `unitsPerEm` to give ems.
  hb_font_t* hb = nullptr;
  int unitsPerEm = 1000;
  /// Unique for the process's life: keys the glyph atlas.
  uint32_t serial = 0;
  ~Face();
};

/// The process's FreeType library, made on first use (main thread).
FT_Library FreeTypeLibrary();

}  // namespace velk
