/*
 * Keeps a label's settings, parses and lays out its string, and turns the laid-out glyphs into
 * quads. SetTextDirty drops the parsed text and the cached preferred sizes, while SetVerticesDirty
 * alone asks only for a new mesh. The rebuild runs OnPopulateMesh, which lays out into _result and
 * calls FillGlyphs. Link queries and rendered sizes read _result, so they answer for the last
 * rebuild, whereas preferred sizes are measured on demand. Measuring and layout share one
 * TextLayout.
 */
#include "engine/ui/text_label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/text/font.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

constexpr const char* kTextShader = "Velk/Text";

/// Labels lay out one at a time on the main thread and share the layout's buffers.
TextLayout& SharedLayout() {
  static TextLayout layout;
  return layout;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

TextLabel::TextLabel() = default;
TextLabel::~TextLabel() = default;

// The material is made on the first call that finds the shader. Until then the static stays empty,
// so a call made too early returns null and a later one looks again.
Material* TextLabel::DefaultFontMaterial() {
  static Ref<Material> material;
  if (!material) {
    Shader* shader = Shader::Find(kTextShader);
    if (!shader) return nullptr;
    material = MakeRef<Material>(shader);
    material->SetName("text");
  }
  return material.Get();
}

Material* TextLabel::GetMaterial() const {
  if (_material) return _material.Get();
  return DefaultFontMaterial();
}

// Copies whatever GetMaterial returns at the first call, be it a set material or the shared one,
// and installs the copy on this label. When there is no material to copy it returns null and
// caches nothing, so a later call tries again.
Material* TextLabel::GetFontMaterial() {
  if (!_ownMaterial) {
    Material* shared = GetMaterial();
    if (!shared) return nullptr;
    _ownMaterial = Material::Copy(*shared);
    SetMaterial(_ownMaterial.Get());
  }
  return _ownMaterial.Get();
}

Texture* TextLabel::GetMainTexture() const { return GlyphAtlas::Get().GetTexture(); }

Font* TextLabel::GetFont() const { return _font ? _font.Get() : Font::Default(); }

void TextLabel::SetText(std::string_view text) {
  if (text == _text) return;
  _text = std::string(text);
  SetTextDirty();
}

// For changes that can alter the measured size. The value -1 marks both caches as unmeasured, and
// the getters measure again when next asked.
void TextLabel::SetTextDirty() {
  _styledDirty = true;
  _preferredWidth = -1.0f;
  _preferredHeightAt = -1.0f;
  SetVerticesDirty();
  SetLayoutDirty();
}

void TextLabel::SetFont(Font* font) {
  if (font == _font.Raw()) return;
  _font = Ref<Font>(font);
  SetTextDirty();
}

namespace {

// Stores a value and tells whether it differed, so that setting the same value again causes no
// rebuild.
template <class T>
bool Change(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

/// Font sizes are finite and not negative; another is refused where it is given.
bool ValidSize(const TextLabel& label, float size) {
  // NaN fails isfinite, so it is refused along with infinities and negatives; 0 passes. The throw
  // comes before Change stores anything, so a refused size leaves the label as it was.
  if (!std::isfinite(size) || size < 0.0f) {
    throw ArgumentError(fmt::format("label {}: font size {} is not a finite size of 0 or more",
                                    label.GetName(), size));
  }
  return true;
}

}  // namespace

void TextLabel::SetFontSize(float size) {
  if (ValidSize(*this, size) && Change(_fontSize, size)) SetTextDirty();
}
// Alignment moves glyphs inside the rectangle, so the parsed text and the cached preferred sizes
// are kept and no new layout pass is requested here.
void TextLabel::SetAlignment(TextHorizontalAlignment alignment) {
  if (Change(_alignment, alignment)) SetVerticesDirty();
}
void TextLabel::SetVerticalAlignment(TextVerticalAlignment alignment) {
  if (Change(_verticalAlignment, alignment)) SetVerticesDirty();
}
void TextLabel::SetWordWrapping(bool wrap) {
  if (Change(_wordWrap, wrap)) SetTextDirty();
}
void TextLabel::SetOverflow(TextOverflow overflow) {
  if (Change(_overflow, overflow)) SetVerticesDirty();
}
void TextLabel::SetRichText(bool rich) {
  if (Change(_richText, rich)) SetTextDirty();
}
void TextLabel::SetOverrideColorTags(bool override) {
  if (Change(_overrideColorTags, override)) SetVerticesDirty();
}
void TextLabel::SetLineSpacing(float spacing) {
  if (Change(_lineSpacing, spacing)) SetTextDirty();
}
void TextLabel::SetThaiWordBreaks(bool enable) {
  if (Change(_thaiWordBreaks, enable)) SetTextDirty();
}
void TextLabel::SetThaiGlyphCorrection(ThaiGlyphCorrection correction) {
  if (Change(_thaiGlyphCorrection, correction)) SetTextDirty();
}
void TextLabel::SetCharacterSpacing(float spacing) {
  if (Change(_characterSpacing, spacing)) SetTextDirty();
}
void TextLabel::SetMargins(Vector4 margins) {
  if (Change(_margins, margins)) SetTextDirty();
}
void TextLabel::SetAutoSize(bool autoSize) {
  if (Change(_autoSize, autoSize)) SetTextDirty();
}
void TextLabel::SetFontSizeMin(float size) {
  if (ValidSize(*this, size) && Change(_fontSizeMin, size)) SetTextDirty();
}
void TextLabel::SetFontSizeMax(float size) {
  if (ValidSize(*this, size) && Change(_fontSizeMax, size)) SetTextDirty();
}
void TextLabel::SetEnableVertexGradient(bool enable) {
  if (Change(_enableVertexGradient, enable)) SetVerticesDirty();
}
void TextLabel::SetColorGradient(const VertexGradient& gradient) {
  _colorGradient = gradient;
  SetVerticesDirty();
}

// Gathers the fields for one layout call. The rich-text flag is not among them because it acts
// earlier, in ParseRichText.
TextLayoutSettings TextLabel::Settings() const {
  TextLayoutSettings settings;
  settings.font = GetFont();
  settings.fontSize = _fontSize;
  settings.color = Color32(_color);
  settings.overrideColorTags = _overrideColorTags;
  settings.horizontal = _alignment;
  settings.vertical = _verticalAlignment;
  settings.wordWrap = _wordWrap;
  settings.overflow = _overflow;
  settings.lineSpacing = _lineSpacing;
  settings.characterSpacing = _characterSpacing;
  settings.margins = _margins;
  settings.autoSize = _autoSize;
  settings.fontSizeMin = _fontSizeMin;
  settings.fontSizeMax = _fontSizeMax;
  settings.thaiWordBreaks = _thaiWordBreaks;
  settings.thaiGlyphCorrection = _thaiGlyphCorrection;
  return settings;
}

// Const because the preferred-size getters need it too; it writes only mutable cache fields. The
// flag spares a second parse when a preferred size and the mesh are both wanted after one change.
void TextLabel::Restyle() const {
  if (!_styledDirty) return;
  ParseRichText(_text, _richText, _styled);
  _styledDirty = false;
}

const StyledText& TextLabel::Styled() const {
  Restyle();
  return _styled;
}

float TextLabel::GetPreferredWidth() const {
  if (_preferredWidth < 0.0f) {
    Restyle();
    _preferredWidth = SharedLayout().PreferredWidth(_styled, Settings());
  }
  return _preferredWidth;
}

float TextLabel::GetPreferredHeight() const {
  const RectTransform* rect = GetRectTransform();
  const float width = rect ? rect->GetRect().width : 0.0f;
  // The height depends on the wrapping width, so it is cached with the width it was measured at: a
  // value taken at 300 serves until the rectangle becomes, say, 250 wide.
  if (_preferredHeightAt != width) {
    Restyle();
    _preferredHeight = SharedLayout().PreferredHeight(_styled, Settings(), width);
    _preferredHeightAt = width;
  }
  return _preferredHeight;
}

// Parses into a local StyledText, so the label's own text, cached sizes and last layout stay
// untouched.
Vector2 TextLabel::GetPreferredValues(std::string_view text, float width) const {
  StyledText styled;
  ParseRichText(text, _richText, styled);
  const TextLayoutSettings settings = Settings();
  TextLayout& layout = SharedLayout();
  return {layout.PreferredWidth(styled, settings), layout.PreferredHeight(styled, settings, width)};
}

Vector2 TextLabel::GetRenderedValues() const {
  return {_result.rendered.width, _result.rendered.height};
}

// The layout's coordinates start at the rectangle's lower left corner, so that corner is
// subtracted: with XMin at -100, a local x of -60 becomes 40.
int TextLabel::FindIntersectingLink(Vector2 screenPoint) const {
  const RectTransform* rect = GetRectTransform();
  if (!rect) return -1;
  const Rect r = rect->GetRect();
  const Vector2 local = ScreenToLocal(screenPoint) - Vector2{r.XMin(), r.YMin()};
  return TextLayout::FindLink(_result, local);
}

std::string TextLabel::GetLinkId(int link) const {
  if (link < 0 || link >= static_cast<int>(_styled.links.size())) return {};
  return _styled.links[static_cast<size_t>(link)].id;
}

void TextLabel::ForceMeshUpdate() {
  if (IsVerticesDirty()) Rebuild(CanvasUpdate::PreRender);
}

// The order matters: Layout needs the fresh parse, FillGlyphs needs the finished layout, and
// OnTextRebuilt comes last so that overrides see the new _result.
void TextLabel::OnPopulateMesh(VertexHelper& mesh) {
  mesh.Clear();
  Restyle();
  const Rect rect = GetPixelAdjustedRect();
  SharedLayout().Layout(_styled, Settings(), {rect.width, rect.height}, _result);
  FillGlyphs(mesh, _result, rect);
  OnTextRebuilt();
}

void TextLabel::FillGlyphs(VertexHelper& mesh, const TextLayoutResult& layout, Rect rect) {
  const Vector2 origin{rect.XMin(), rect.YMin()};
  const Rect rendered = layout.rendered;
  // Text without extent gets a factor of 0, which puts its second coordinates at 0 instead of
  // dividing by zero.
  const float invWidth = rendered.width > 0.0f ? 1.0f / rendered.width : 0.0f;
  const float invHeight = rendered.height > 0.0f ? 1.0f / rendered.height : 0.0f;
  // Same order as the corners below, which differs from the field order in VertexGradient; the two
  // arrays are indexed together.
  const Color gradient[4] = {_colorGradient.bottomLeft, _colorGradient.topLeft,
                             _colorGradient.topRight, _colorGradient.bottomRight};
  for (const TextGlyphQuad& quad : layout.quads) {
    // Corners clockwise from the bottom left; italics lean the top edge.
    const Vector2 corners[4] = {{quad.min.x, quad.min.y},
                                {quad.min.x + quad.skew, quad.max.y},
                                {quad.max.x + quad.skew, quad.max.y},
                                {quad.max.x, quad.min.y}};
    const Vector2 uvs[4] = {{quad.uvMin.x, quad.uvMin.y},
                            {quad.uvMin.x, quad.uvMax.y},
                            {quad.uvMax.x, quad.uvMax.y},
                            {quad.uvMax.x, quad.uvMin.y}};
    UIVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
      const Vector2 p = corners[i];
      Color color(quad.color);
      if (_enableVertexGradient) color = Multiply(color, gradient[i]);
      vertices[i].position = {origin.x + p.x, origin.y + p.y, 0.0f};
      vertices[i].color = Color32(color);
      // The field's threshold shift rides in the first set's third component; the second set
      // spans the rendered text from 0 to 1 (face textures).
      vertices[i].uv0 = {uvs[i].x, uvs[i].y, quad.weight, 0.0f};
      // With rendered text that starts at x = 10 and is 200 wide, a corner at 60 gets (60 - 10) /
      // 200 = 0.25.
      vertices[i].uv1 = {(p.x - rendered.XMin()) * invWidth, (p.y - rendered.YMin()) * invHeight,
                         0.0f, 0.0f};
    }
    mesh.AddQuad(vertices);
  }
}

void TextLabel::Update() {
  MaskableGraphic::Update();
  // A full atlas started afresh: the glyphs of this label must be fetched again.
  if (!_result.quads.empty() && _result.atlasGeneration != GlyphAtlas::Get().Generation()) {
    SetVerticesDirty();
  }
}

// Only the height is dropped, since the preferred width is measured without the rectangle.
void TextLabel::OnRectTransformDimensionsChange() {
  _preferredHeightAt = -1.0f;
  MaskableGraphic::OnRectTransformDimensionsChange();
}

}  // namespace velk
