/*
 * Checks that an atlas packs pictures into shared page textures, hands out sprites that point into
 * them, and so lets a canvas draw different images in one batch. The first test follows pictures
 * from adding to lookup and reads the page's pixels back; the second counts canvas batches for one
 * page and then two. Pages here are 64 pixels wide, so a few small pictures are enough to fill
 * one.
 */
#include "engine/ui/sprite_atlas.h"

#include <gtest/gtest.h>

#include "engine/gfx/rgba_image.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

// Makes a picture of one colour, four bytes to a pixel in the order r, g, b, a. A known flat
// colour lets a single pixel show which picture it came from.
RgbaImage Solid(int width, int height, Color32 color) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i) {
    image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b, color.a});
  }
  return image;
}

using SpriteAtlases = UITest;

TEST_F(SpriteAtlases, PicturesShareAPageAndEachLookupGivesAFreshSprite) {
  Ref<SpriteAtlas> atlas = MakeRef<SpriteAtlas>(64);
  EXPECT_TRUE(atlas->Add("red", Solid(10, 8, {255, 0, 0, 255}), {1, 2, 3, 4}));
  EXPECT_TRUE(atlas->Add("green", Solid(12, 12, {0, 255, 0, 255})));
  // Refused: a used name, no pixels, larger than a page.
  EXPECT_FALSE(atlas->Add("red", Solid(4, 4, {0, 0, 0, 255})));
  EXPECT_FALSE(atlas->Add("empty", RgbaImage{}));
  // Its height of 10 would fit, but the width of 80 exceeds the page's 64. Refused pictures must
  // leave the counts below unchanged.
  EXPECT_FALSE(atlas->Add("huge", Solid(80, 10, {0, 0, 0, 255})));
  EXPECT_EQ(atlas->SpriteCount(), 2);
  EXPECT_EQ(atlas->PageCount(), 1);

  Ref<Sprite> a = atlas->GetSprite("red");
  Ref<Sprite> b = atlas->GetSprite("red");
  ASSERT_TRUE(a && b);
  // Two lookups give two sprite objects over one texture.
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(a->GetTexture(), b->GetTexture());
  EXPECT_EQ(a->GetBorder(), Vector4(1, 2, 3, 4));
  EXPECT_EQ(atlas->GetSprite("green")->GetTexture(), a->GetTexture());
  EXPECT_FALSE(atlas->GetSprite("missing"));
  EXPECT_EQ(a->GetName(), "red") << "an atlas's sprite carries its name";

  // The page holds the pixels under each sprite's rectangle, and the gutter repeats its edge.
  auto* page = static_cast<Texture2D*>(a->GetTexture());
  const Rect red = a->GetRect();
  EXPECT_EQ(Color32(page->GetPixel(int(red.x), int(red.y))), Color32(255, 0, 0, 255));
  // One pixel left of and below the rectangle lies in the gutter, and must be red as well.
  EXPECT_EQ(Color32(page->GetPixel(int(red.x) - 1, int(red.y) - 1)), Color32(255, 0, 0, 255));
  const Rect green = atlas->GetSprite("green")->GetRect();
  EXPECT_FALSE(red.Overlaps(green));
  EXPECT_EQ(Color32(page->GetPixel(int(green.x) + 5, int(green.y) + 5)), Color32(0, 255, 0, 255));

  // A full page opens the next one.
  for (int i = 0; i < 12; ++i)
    atlas->Add("fill" + std::to_string(i), Solid(20, 20, {0, 0, 255, 255}));
  EXPECT_GT(atlas->PageCount(), 1);
}

TEST_F(SpriteAtlases, ImagesOfOnePageDrawInOneBatch) {
  Ref<SpriteAtlas> atlas = MakeRef<SpriteAtlas>(64);
  atlas->Add("a", Solid(20, 20, {255, 0, 0, 255}));
  atlas->Add("b", Solid(20, 20, {0, 255, 0, 255}));
  atlas->Add("c", Solid(40, 40, {0, 0, 255, 255}));  // does not fit: the second page
  // The batch counts below mean nothing unless c is on a page of its own.
  ASSERT_EQ(atlas->PageCount(), 2);
  SceneObject* root = RectTransform::CreateObject("canvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->SetScreenSize({400.0f, 100.0f});
  const char* names[] = {"a", "b", "a", "b"};
  // The sprites alternate between a and b, so batching by sprite would give four batches. The
  // images are 30 wide and 50 apart, so they do not overlap.
  for (int i = 0; i < 4; ++i) {
    RectTransform* rect =
        MakeRect("image", root->GetTransform(), {30.0f, 30.0f}, {-150.0f + 50.0f * float(i), 0.0f});
    rect->GetSceneObject()->AddComponent<Image>()->SetSprite(atlas->GetSprite(names[i]).Get());
  }
  // Rebuilds the canvas at once, so the count reflects the images just added without waiting for a
  // frame.
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(canvas->BatchCount(), 1);
  // Placed clear of the others, so the extra batch comes from the second page's texture and not
  // from overlap.
  RectTransform* other = MakeRect("other", root->GetTransform(), {30.0f, 30.0f}, {150.0f, 0.0f});
  other->GetSceneObject()->AddComponent<Image>()->SetSprite(atlas->GetSprite("c").Get());
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(canvas->BatchCount(), 2);
}

}  // namespace
}  // namespace velk::test
