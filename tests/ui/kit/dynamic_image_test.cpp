// The atlas image: the one-texel inset of its region, answers for a texture it no longer shows,
// the fill setters and the meshes of its drawing modes.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/ui/vertex_helper.h"
#include "kit_fixture.h"
#include "ui/kit/dynamic_image.h"

namespace velk::test {
namespace {

using namespace GFrame;

// The tests need no drawn frame: they hand the image its atlas answers directly and ask for its
// mesh through Rebuild.
class DynamicImageTest : public KitTest {
 protected:
  // The atlas manager is a shared instance, not a part of the fixture, so it is cleared here,
  // before the base takes the UI world down.
  void TearDown() override {
    DynamicAtlasMgr::Instance()->OnDestroy();
    KitTest::TearDown();
  }
  // Box leaves the object inactive, so the component is in place before it wakes. The group picked
  // here gives the 1024 that the region test divides by.
  DynamicImage* Image() {
    SceneObject* object = Box("image", {100, 60}, {200, 200});
    auto* image = object->AddComponent<DynamicImage>();
    object->SetActive(true);
    image->SetGroup(DynamicAtlasGroup::Size_1024);
    return image;
  }
  static int Vertices(DynamicImage* image) {
    image->Rebuild(CanvasUpdate::PreRender);
    return image->Mesh().VertexCount();
  }
};

TEST_F(DynamicImageTest, ThePlacedRegionIsInsetByATexelAndStaleAnswersAreIgnored) {
  DynamicImage* image = Image();
  auto page = MakeRef<Texture2D>(8, 8);
  image->texName = "icon";
  image->SetColor({1, 1, 1, -1});
  // ICON is accepted for icon, so case does not count. One texel comes off each side: x is 100 + 1
  // = 101 and the width 64 - 2 = 62.
  image->OnGetImageCallBack(page.Get(), {100, 200, 64, 32}, "ICON");
  const Rect uv = image->GetUVRect();
  EXPECT_FLOAT_EQ(uv.x, 101.0f / 1024.0f);
  EXPECT_FLOAT_EQ(uv.y, 201.0f / 1024.0f);
  EXPECT_FLOAT_EQ(uv.width, 62.0f / 1024.0f);
  EXPECT_FLOAT_EQ(uv.height, 30.0f / 1024.0f);
  EXPECT_FLOAT_EQ(image->GetColor().a, 1.0f);

  // An answer for an older texture, or a failure with no name, changes nothing.
  auto other = MakeRef<Texture2D>(8, 8);
  image->OnGetImageCallBack(other.Get(), {0, 0, 8, 8}, "old");
  image->OnGetImageCallBack(nullptr, {0, 0, 0, 0}, "");
  EXPECT_EQ(image->GetTexture(), page.Get());
}

TEST_F(DynamicImageTest, FillSettersClampAndAMethodChangeResetsTheOrigin) {
  DynamicImage* image = Image();
  image->fillAmount(1.5f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  image->fillAmount(-1.0f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
  image->fillMethod(DynamicImage::FillMethod::Horizontal);
  image->fillOrigin(1);
  // Setting the method it already has keeps origin 1; the change to Vertical below brings it back
  // to 0.
  image->fillMethod(DynamicImage::FillMethod::Horizontal);
  EXPECT_EQ(image->fillOrigin(), 1);
  image->fillMethod(DynamicImage::FillMethod::Vertical);
  EXPECT_EQ(image->fillOrigin(), 0);
}

TEST_F(DynamicImageTest, EachDrawingModeBuildsItsMesh) {
  DynamicImage* image = Image();
  auto texture = MakeRef<Texture2D>(32, 32);
  image->SetTexture(texture.Get());
  auto sprite = Sprite::Create(texture.Get(), {0, 0, 32, 32});
  sprite->SetBorder({8, 8, 8, 8});
  image->defaultSprite = sprite;

  EXPECT_EQ(Vertices(image), 4);
  // The borders cut the sprite into 3 by 3 parts: 9 quads of 4 vertices make 36, and 32 without
  // the centre.
  image->type(DynamicImage::Type::Sliced);
  EXPECT_EQ(Vertices(image), 36);
  image->m_FillCenter = false;
  // The flag is written as a plain field, so the mesh has to be marked for rebuilding by hand.
  image->SetVerticesDirty();
  EXPECT_EQ(Vertices(image), 32);

  image->type(DynamicImage::Type::Filled);
  image->fillMethod(DynamicImage::FillMethod::Horizontal);
  image->fillAmount(0.5f);
  EXPECT_EQ(Vertices(image), 4);
  const Rect r = image->GetTransform()
                     ? static_cast<RectTransform*>(image->GetTransform())->GetRect()
                     : Rect{};
  EXPECT_FLOAT_EQ(image->Mesh().GetVertex(2).position.x, r.XMin() + r.width * 0.5f);
  // A fill this close to zero yields no mesh at all, not a very thin quad.
  image->fillAmount(0.0005f);
  EXPECT_EQ(Vertices(image), 0);

  image->type(DynamicImage::Type::Tiled);
  // The capture starts after the type is set, so the error has to come from building the mesh.
  LogCapture log;
  EXPECT_EQ(Vertices(image), 0);
  EXPECT_TRUE(log.Contains("Type.Tiled类型自己实现", LogLevel::Error));
}

}  // namespace
}  // namespace velk::test
