/*
 * Opens font files, font assets and raw bytes with FreeType and HarfBuzz, and finds which font has
 * a character. Each way in ends in `Open`, which builds both libraries' objects over one shared
 * byte buffer. `Find` looks a name up in a list of installed files read once and remembers its
 * fonts weakly, while `ForAsset` holds its fonts for as long as their assets live. The caches and
 * the serial counter are plain statics without a lock, so loading belongs on one thread.
 */
#include "engine/text/font.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/content/media_assets.h"
#include "engine/text/font_face.h"

namespace velk {

namespace {

// Fallbacks can refer back to each other in a ring, since `AddFallback` refuses only the font
// itself and repeats; this limit ends the search. Depths 0 to 4 are searched, so a font is reached
// through at most five links.
constexpr int kMaxFallbackDepth = 4;

/// Where fonts are installed on the desktop systems the client runs on.
std::vector<std::filesystem::path> FontFolders() {
  std::vector<std::filesystem::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
  // HOME may be unset, and a path must not be built from a null pointer.
  if (const char* home = std::getenv("HOME")) {
    folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
    folders.push_back(std::filesystem::path(home) / ".fonts");
  }
  return folders;
}

/// File stems (lower case) of every installed font, to their paths; read once.
const std::map<std::string, std::string>& InstalledFonts() {
  static const std::map<std::string, std::string> fonts = [] {
    std::map<std::string, std::string> found;
    for (const auto& folder : FontFolders()) {
      std::error_code error;
      auto options = std::filesystem::directory_options::skip_permission_denied;
      // A folder that is missing sets `error` and is passed over. A failed increment ends the walk
      // of that folder only, because `error` is new for each one.
      for (auto it = std::filesystem::recursive_directory_iterator(folder, options, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const auto& path = it->path();
        const std::string extension = AsciiToLower(path.extension().string());
        if (extension != ".ttf" && extension != ".otf" && extension != ".ttc") continue;
        // `emplace` keeps the first path for a stem, so the order of `FontFolders` decides: a
        // system font wins over one of the same name in the home folder.
        found.emplace(AsciiToLower(path.stem().string()), path.string());
      }
    }
    return found;
  }();
  return fonts;
}

// Fonts that `Find` has opened, by the whole requested name in lower case, with any part after the
// colon. Weak, so the cache keeps no font alive; a dead entry is replaced when the name is next
// opened.
std::map<std::string, Weak<Font>>& FoundFonts() {
  static std::map<std::string, Weak<Font>> fonts;
  return fonts;
}

}  // namespace

// A failed start is remembered as null and logged once; it is not tried again, so callers must
// test the result.
FT_Library FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) LogError("FreeType did not start");
    return made;
  }();
  return library;
}

// Members are destroyed after this body, so `bytes` still exists while both libraries let go of
// it. Either pointer may be null when opening failed halfway.
Font::Face::~Face() {
  if (hb) hb_font_destroy(hb);
  if (ft) FT_Done_Face(ft);
}

// Defined here because the header only declares `Face`, and the `unique_ptr` needs the full type
// to delete it.
Font::~Font() = default;

Ref<Font> Font::Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name,
                     int faceIndex) {
  FT_Library library = FreeTypeLibrary();
  if (!library || !bytes) return {};
  auto face = std::make_unique<Face>();
  // Stored before the libraries see the data: neither copies it, so the buffer must live as long
  // as the face.
  face->bytes = std::move(bytes);
  static uint32_t serials = 0;
  face->serial = ++serials;
  const FT_Error error =
      FT_New_Memory_Face(library, face->bytes->data(), static_cast<FT_Long>(face->bytes->size()),
                         faceIndex, &face->ft);
  if (error != 0) {
    // Keeps `~Face` from releasing a face that was never made.
    face->ft = nullptr;
    LogError("Font {} could not be read (FreeType error {})", name, error);
    return {};
  }
  // `GlyphIndex` passes Unicode code points, and FreeType looks them up in the selected charmap.
  FT_Select_Charmap(face->ft, FT_ENCODING_UNICODE);
  // Shaping reads the OpenType tables itself, in font units; FreeType only renders glyphs.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes->data()),
                                   static_cast<unsigned>(face->bytes->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(faceIndex));
  // Drops only this function's reference; the HarfBuzz face holds its own. The same goes for
  // `hbFace` below, which the HarfBuzz font keeps.
  hb_blob_destroy(blob);
  face->hb = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  face->unitsPerEm = static_cast<int>(hb_face_get_upem(hb_font_get_face(face->hb)));
  // With the scale equal to the units per em, positions come out in font units: an advance of 1024
  // in a face of 2048 units is 0.5 em.
  hb_font_set_scale(face->hb, face->unitsPerEm, face->unitsPerEm);

  Ref<Font> font(new Font());
  font->_name = std::move(name);
  font->_family = face->ft->family_name ? face->ft->family_name : "";
  // A face that is not scalable can report 0 units; 1000 avoids dividing by zero.
  const float em = static_cast<float>(face->ft->units_per_EM > 0 ? face->ft->units_per_EM : 1000);
  FontMetrics& m = font->_metrics;
  // Other faces keep the defaults of `FontMetrics`.
  if (FT_IS_SCALABLE(face->ft)) {
    m.ascender = static_cast<float>(face->ft->ascender) / em;
    m.descender = static_cast<float>(face->ft->descender) / em;
    // The descender is negative, so the difference is the full height: 0.93 and -0.24 need at
    // least 1.17, even when the file gives a smaller line height.
    m.lineHeight = std::max(static_cast<float>(face->ft->height) / em, m.ascender - m.descender);
    m.underlinePosition = static_cast<float>(face->ft->underline_position) / em;
    // At least 0.02 em, so that a file that gives 0 still gets a visible line.
    m.underlineThickness = std::max(static_cast<float>(face->ft->underline_thickness) / em, 0.02f);
  }
  font->_face = std::move(face);
  return font;
}

Font* Font::ForAsset(FontAsset* asset) {
  if (!asset) return nullptr;
  struct Opened {
    Weak<FontAsset> asset;
    Ref<Font> font;
  };
  static std::vector<Opened> opened;
  // Dropping the entry of a dead asset also releases this list's hold on its font, so the returned
  // pointer should not be kept beyond the asset's life.
  std::erase_if(opened, [](const Opened& entry) { return !entry.asset; });
  for (const Opened& entry : opened) {
    if (entry.asset.Get() == asset) return entry.font.Get();
  }
  const std::string& bytes = asset->Bytes();
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  // A damaged asset is remembered too, so that its reason is logged once.
  Ref<Font> font = FromBytes(std::span(begin, bytes.size()), asset->GetName());
  opened.push_back({Weak<FontAsset>(asset), font});
  return font.Get();
}

// The copy is needed because the face goes on reading its buffer after the caller's span may have
// gone.
Ref<Font> Font::FromBytes(std::span<const uint8_t> bytes, std::string name, int faceIndex) {
  return Open(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()),
              std::move(name), faceIndex);
}

namespace {

// Null only when the file cannot be opened. An empty file gives an empty buffer, which `Open` then
// rejects.
std::shared_ptr<const std::vector<uint8_t>> ReadFontFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    LogError("Font file {} could not be opened", path);
    return {};
  }
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  // `tellg` gives -1 on failure, which must not turn into a huge unsigned size.
  auto bytes = std::make_shared<std::vector<uint8_t>>(size > 0 ? size_t(size) : 0);
  file.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return bytes;
}

}  // namespace

// Not cached: each call reads the file again and makes a separate font.
Ref<Font> Font::FromFile(const std::string& path, int faceIndex) {
  auto bytes = ReadFontFile(path);
  if (!bytes) return {};
  return Open(std::move(bytes), std::filesystem::path(path).stem().string(), faceIndex);
}

Ref<Font> Font::Find(std::string_view name) {
  const std::string key = AsciiToLower(name);
  auto& found = FoundFonts();
  if (auto it = found.find(key); it != found.end()) {
    // A dead entry falls through, and the font is opened again.
    if (Font* alive = it->second.Get()) return Ref<Font>(alive);
  }
  const size_t colon = name.find(':');
  // "NotoSansCJK-Regular:SC" gives the stem "notosanscjk-regular" and the family text "SC".
  // Without a colon, the whole name is the stem.
  const std::string stem = AsciiToLower(name.substr(0, colon));
  const std::string family =
      colon == std::string_view::npos ? "" : std::string(name.substr(colon + 1));
  const auto& installed = InstalledFonts();
  auto file = installed.find(stem);
  if (file == installed.end()) return {};
  auto bytes = ReadFontFile(file->second);
  if (!bytes) return {};
  Ref<Font> font = Open(bytes, stem, 0);
  if (font && !family.empty()) {
    // Collections hold one face per region; pick the one the name asks for. The faces share the
    // file's bytes.
    const long faces = font->GetFace().ft->num_faces;
    for (int index = 0; index < faces; ++index) {
      // Face 0 is already open. When no family name contains the text, `font` stays at face 0.
      Ref<Font> face = index == 0 ? font : Open(bytes, stem, index);
      if (face && face->_family.find(family) != std::string::npos) {
        font = face;
        break;
      }
    }
  }
  if (font) {
    // `Open` was given the lower-case stem; the font takes the name as it was asked for. Failures
    // are not stored, so the next call tries again.
    font->_name = std::string(name);
    found[key] = Weak<Font>(font.Get());
  }
  return font;
}

Font* Font::Default() {
  static Ref<Font> font = [] {
    Ref<Font> made = Find("DejaVuSans");
    Ref<Font> chinese = Find("NotoSansCJK-Regular:SC");
    Ref<Font> thai = Find("Garuda");
    // Without DejaVu Sans, the first of the other two that exists becomes the default, and the
    // checks below keep it from being its own fallback.
    if (!made) made = chinese ? chinese : thai;
    if (!made) {
      LogError("No font is installed: text cannot be drawn");
      return made;
    }
    if (chinese && chinese != made) made->AddFallback(chinese.Get());
    if (thai && thai != made) made->AddFallback(thai.Get());
    return made;
  }();
  return font.Get();
}

void Font::AddFallback(Font* font) {
  if (!font || font == this) return;
  // A repeat would only make a failed search look through the same font twice.
  if (std::any_of(_fallbacks.begin(), _fallbacks.end(),
                  [font](const Ref<Font>& f) { return f.Raw() == font; })) {
    return;
  }
  _fallbacks.emplace_back(font);
}

uint32_t Font::GlyphIndex(char32_t codePoint) const {
  if (!_face || !_face->ft) return 0;
  return FT_Get_Char_Index(_face->ft, codePoint);
}

// Searches each fallback and then that one's own fallbacks before going on to the next. `found` is
// written only on success.
bool Font::FindInFallbacks(char32_t codePoint, Font*& found, int depth) {
  if (depth > kMaxFallbackDepth) return false;
  for (const Ref<Font>& fallback : _fallbacks) {
    if (!fallback) continue;
    if (fallback->HasCharacter(codePoint)) {
      found = fallback.Get();
      return true;
    }
    if (fallback->FindInFallbacks(codePoint, found, depth + 1)) return true;
  }
  return false;
}

Font* Font::FontFor(char32_t codePoint) {
  if (HasCharacter(codePoint)) return this;
  // Stays at this font when the search fails.
  Font* found = this;
  FindInFallbacks(codePoint, found, 0);
  return found;
}

}  // namespace velk
