/*
 * Checks images that show a whole texture: their grey mark, the tiling of a texture over a larger
 * area, and what is drawn while a picture loads or cannot be found. The loading test packs a small
 * PNG into a bundle, requests it by path and drives the resource manager frame by frame. What is
 * drawn is judged from the rebuilt mesh.
 */
#include "ui/kit/u_raw_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../../assets/assets_fixture.h"
#include "assets/facade/res_manager.h"
#include "engine/gfx/texture.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/vertex_helper.h"
#include "kit_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::URawImage;
using Velk::UI::UTileImage;

using RawImages = KitTest;

TEST_F(RawImages, GreyMarksTheMeshAndMayMakeItTranslucentUntilRemoved) {
  RectTransform* rect = MakeRect("raw", nullptr, {40.0f, 20.0f});
  auto* image = rect->GetSceneObject()->AddComponent<URawImage>();
  image->SetColorValue({1.0f, 0.2f, 0.2f, 1.0f});
  auto build = [&] {
    CanvasUpdateRegistry::PerformUpdate();
    // Vertex 0 exists although no texture was set, because an image that never asked for one still
    // draws its rectangle.
    return image->Mesh().GetVertex(0).uv1;
  };
  image->SetGray(true, 0.5f);
  EXPECT_EQ(build(), Vector4(2.0f, 2.0f, 0.0f, 0.0f));
  // The second argument of SetGray replaces the alpha while grey; the removal below has to bring
  // back the full alpha of 1.
  EXPECT_EQ(image->GetColor(), Color(1.0f, 0.2f, 0.2f, 0.5f));
  image->SetGray(false, 0.5f);
  EXPECT_EQ(build(), Vector4());
  EXPECT_EQ(image->GetColor(), Color(1.0f, 0.2f, 0.2f, 1.0f));
  EXPECT_EQ(image->GrayState(), 0);
  EXPECT_EQ(image->GetMainTexture(), nullptr);
}

TEST_F(RawImages, ATileImageRepeatsItsTextureAtOneTexelAPixel) {
  Ref<SpriteAtlas> atlas = Atlas({"a"});
  Texture* page = atlas->GetPage(0);
  ASSERT_NE(page, nullptr);
  RectTransform* rect = MakeRect("tiles", nullptr, {10.0f, 10.0f});
  auto* image = rect->GetSceneObject()->AddComponent<UTileImage>();
  // The cast selects the base class's SetTexture, which takes a texture object rather than an
  // asset path.
  static_cast<RawImage*>(image)->SetTexture(page);
  // Twice the page's width and half its height must give a UV rectangle of 2 by 0.5. Resizing
  // after the texture is set shows that the rectangle follows the size.
  rect->SetSizeDelta({float(page->Width()) * 2.0f, float(page->Height()) * 0.5f});
  EXPECT_EQ(image->GetUVRect(), Rect(0.0f, 0.0f, 2.0f, 0.5f));
}

}  // namespace
}  // namespace velk::test

namespace assets_test {
namespace {

using Velk::UI::URawImage;

class RawImageContent : public AssetsFixture {
 protected:
  void TearDown() override {
    // Resources are disposed before the base fixture takes down what they were loaded from.
    // TryInstance may give null, in which case there is nothing to dispose.
    if (auto* resources = ResManager::TryInstance()) resources->Dispose();
    AssetsFixture::TearDown();
  }
};

// A picture on its way draws nothing: before, the toolkit's plain white rectangle stood in for
// it (the white squares of a panel's icons while they loaded). A picture that cannot be had draws
// nothing either; an image that never asked for one is the toolkit's rectangle as before.
TEST_F(RawImageContent, APictureOnItsWayIsNotDrawnAsAPlainRectangle) {
  UseBundleMode();
  velk::RgbaImage crest;
  crest.width = 2;
  crest.height = 2;
  // Two by two pixels with four bytes each make 16 bytes.
  crest.pixels.assign(16, 200);
  const std::string file = _root + "/crest.png";
  velk::SavePng(file, crest);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Packaged("ui/crest_1", {{"crest_1", png}}, {}, velk::AssetKind::Texture);
  ResManager* resources = ResManager::Instance();
  velk::SceneObject* object = velk::RectTransform::CreateObject("crest");
  auto* image = object->AddComponent<URawImage>();
  auto quads = [&] {
    velk::CanvasUpdateRegistry::PerformUpdate();
    // A quad is two triangles, so six indices.
    return image->Mesh().IndexCount() / 6;
  };
  EXPECT_EQ(quads(), 1);

  image->SetTexture("ui/crest_1", false);
  EXPECT_TRUE(image->IsWaitingForTexture());
  EXPECT_EQ(quads(), 0);
  ASSERT_TRUE(FramesUntil([&] {
    // Loading advances in the manager's late update, so it is called on each pass until the
    // texture arrives.
    resources->LateUpdate(0.0f);
    return image->GetTexture() != nullptr;
  }));
  EXPECT_FALSE(image->IsWaitingForTexture());
  EXPECT_EQ(quads(), 1);

  // The old picture stays until the next one arrives, however long that takes.
  image->SetTexture("ui/no_such_crest", false);
  EXPECT_EQ(quads(), 1);
  image->ClearTexture(true);
  EXPECT_EQ(quads(), 1) << "nothing asked for: the toolkit's rectangle";
  image->SetTexture("ui/no_such_crest", false);
  // With no arrival to wait for, a fixed number of frames gives the request time to fail.
  for (int frame = 0; frame < 5; ++frame) {
    velk::FrameLoop::Tick();
    resources->LateUpdate(0.0f);
  }
  EXPECT_EQ(image->GetTexture(), nullptr);
  EXPECT_EQ(quads(), 0);
}

}  // namespace
}  // namespace assets_test
