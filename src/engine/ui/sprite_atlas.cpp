/*
 * Gathers many small pictures into a few square page textures and hands out sprites that show
 * parts of them. Add finds room through Pack, copies the pixels into the page's memory and records
 * the rectangle and border under the name. Nothing reaches a texture at that point: the page is
 * only marked dirty, and GetPage creates or refreshes the texture when it is asked for. GetSprite
 * goes through GetPage, so the sprite's pixels are uploaded before it is returned.
 */
#include "engine/ui/sprite_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/texture.h"

namespace velk {

namespace {

/// Free texels around each picture; the one next to it repeats its edge, so that filtering at
/// the sprite's rim never reads a neighbour.
constexpr int kGutter = 1;
// Pack adds two of these texels as gutter itself, which leaves 1 for the packer.
constexpr int kPadding = 2 * kGutter + 1;

}  // namespace

SpriteAtlas::SpriteAtlas(int pageSize) : _pageSize(std::clamp(pageSize, 16, 8192)) {}

SpriteAtlas::~SpriteAtlas() = default;

bool SpriteAtlas::Pack(int width, int height, int& page, int& x, int& y) {
  const int w = width + 2 * kGutter;
  const int h = height + 2 * kGutter;
  // Only the newest page is tried; room left on earlier pages is not used again. The x and y
  // returned are the corner of the gutter, not of the picture.
  if (!_pages.empty() && _pages.back().packer.Place(w, h, x, y)) {
    page = static_cast<int>(_pages.size()) - 1;
    return true;
  }
  Page fresh{{},
             std::vector<uint8_t>(size_t(_pageSize) * _pageSize * 4, 0),
             ShelfPacker(_pageSize, kPadding - 2 * kGutter),
             true};
  // The page joins the list only once the picture fits, so an oversized one leaves no empty page
  // behind.
  if (!fresh.packer.Place(w, h, x, y)) return false;
  _pages.push_back(std::move(fresh));
  page = static_cast<int>(_pages.size()) - 1;
  return true;
}

bool SpriteAtlas::Add(std::string_view name, const RgbaImage& image, Vector4 border) {
  const std::string key(name);
  if (_entries.count(key)) {
    LogError("Sprite atlas already holds a sprite named {}", key);
    return false;
  }
  // The byte count is checked up front because the copy below indexes the pixels without further
  // tests.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < size_t(image.width) * image.height * 4) {
    LogError("Sprite {} has no pixels", key);
    return false;
  }
  int page = 0;
  int x = 0;
  int y = 0;
  if (!Pack(image.width, image.height, page, x, y)) {
    LogError("Sprite {} ({}x{}) is larger than the atlas page of {}", key, image.width,
             image.height, _pageSize);
    return false;
  }
  // Looked up after Pack, which may have added a page to the list.
  Page& target = _pages[size_t(page)];
  const int w = image.width;
  const int h = image.height;
  // Rows of the picture and the page both run bottom up; the gutter repeats the edges.
  for (int row = -kGutter; row < h + kGutter; ++row) {
    // Clamping makes the gutter repeat the rim: for a height of 4, row -1 reads row 0 and row 4
    // reads row 3. The corners repeat the corner pixels.
    const int sourceRow = std::clamp(row, 0, h - 1);
    for (int column = -kGutter; column < w + kGutter; ++column) {
      const int sourceColumn = std::clamp(column, 0, w - 1);
      const uint8_t* from = &image.pixels[(size_t(sourceRow) * w + sourceColumn) * 4];
      uint8_t* to =
          &target
               .pixels[(size_t(y + kGutter + row) * _pageSize + size_t(x + kGutter + column)) * 4];
      std::memcpy(to, from, 4);
    }
  }
  target.dirty = true;
  // The stored rectangle leaves out the gutter, so sprites show just the picture.
  _entries[key] = {page, Rect{float(x + kGutter), float(y + kGutter), float(w), float(h)}, border};
  return true;
}

bool SpriteAtlas::AddTexture(std::string_view name, Texture2D* texture, Vector4 border) {
  if (!texture) {
    LogError("Sprite {} has no texture", name);
    return false;
  }
  RgbaImage image;
  image.width = texture->Width();
  image.height = texture->Height();
  image.pixels.reserve(size_t(image.width) * image.height * 4);
  for (const Color32& c : texture->GetPixels32()) {
    image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, c.a});
  }
  // Add does the checking, so a texture that yields too few pixels is refused there.
  return Add(name, image, border);
}

Texture2D* SpriteAtlas::GetPage(int index) {
  if (index < 0 || index >= PageCount()) return nullptr;
  Page& page = _pages[size_t(index)];
  if (!page.texture) {
    page.texture = MakeRef<Texture2D>(_pageSize, _pageSize, TextureFormat::RGBA8);
    page.texture->SetName("sprite atlas page " + std::to_string(index));
    page.texture->SetWrapMode(TextureWrapMode::Clamp);
    // A new texture has no content yet, so the upload below must run even if the flag was clear.
    page.dirty = true;
  }
  if (page.dirty) {
    // The same texture object is refilled, so sprites made earlier stay valid and pick up later
    // additions.
    page.texture->LoadRawData(page.pixels);
    page.texture->Apply();
    page.dirty = false;
  }
  return page.texture.Get();
}

Ref<Sprite> SpriteAtlas::GetSprite(std::string_view name) {
  auto it = _entries.find(std::string(name));
  if (it == _entries.end()) return {};
  // Each call creates a new sprite, so callers that need one repeatedly should keep it.
  Ref<Sprite> sprite = Sprite::Create(GetPage(it->second.page), it->second.rect);
  sprite->SetBorder(it->second.border);
  sprite->SetName(it->first);
  return sprite;
}

std::vector<std::string> SpriteAtlas::GetSpriteNames() const {
  std::vector<std::string> names;
  names.reserve(_entries.size());
  for (const auto& [name, entry] : _entries)
    names.push_back(name);
  return names;
}

}  // namespace velk
