// Pictures packed onto shared texture pages, so that images showing sprites of one page batch
// into one draw. Sprites are found by name, and each lookup gives a fresh sprite over its page.
// Pages fill one after another; a picture larger than a page is refused. Owned by whoever loaded
// it (the UI's asset loader, a test).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/text/shelf_packer.h"

namespace velk {

class Sprite;
class Texture2D;
struct RgbaImage;

class VELK_REFLECT SpriteAtlas : public Object {
 public:
  explicit SpriteAtlas(int pageSize = 1024);
  ~SpriteAtlas() override;

  /// Packs a picture under `name`, with the border a sliced image keeps (left, bottom, right,
  /// top, in pixels). False, with the reason logged, for a name already used, an empty picture
  /// or one larger than a page.
  VELK_NATIVE bool Add(std::string_view name, const RgbaImage& image, Vector4 border = {});
  /// The same from a texture's pixels.
  bool AddTexture(std::string_view name, Texture2D* texture, Vector4 border);

  /// A new sprite of that name over its page (pivot at its centre), or null.
  Ref<Sprite> GetSprite(std::string_view name);
  bool Contains(std::string_view name) const { return _entries.count(std::string(name)) != 0; }
  int SpriteCount() const { return static_cast<int>(_entries.size()); }
  int PageCount() const { return static_cast<int>(_pages.size()); }
  /// A page, with every picture added so far.
  Texture2D* GetPage(int index);
  std::vector<std::string> GetSpriteNames() const;
  int PageSize() const { return _pageSize; }

 private:
  struct Entry {
    int page = 0;
    Rect rect;
    Vector4 border;
  };
  struct Page {
    Ref<Texture2D> texture;
    std::vector<uint8_t> pixels;
    ShelfPacker packer;
    bool dirty = true;
  };
  bool Pack(int width, int height, int& page, int& x, int& y);

  int _pageSize;
  std::vector<Page> _pages;
  std::map<std::string, Entry> _entries;
};

}  // namespace velk
