#include "ui/kit/u_raw_image.h"

#include <gtest/gtest.h>

#include "engine/gfx/texture.h"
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
    return image->Mesh().GetVertex(0).uv1;
  };
  image->SetGray(true, 0.5f);
  EXPECT_EQ(build(), Vector4(2.0f, 2.0f, 0.0f, 0.0f));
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
  static_cast<RawImage*>(image)->SetTexture(page);
  rect->SetSizeDelta({float(page->Width()) * 2.0f, float(page->Height()) * 0.5f});
  EXPECT_EQ(image->GetUVRect(), Rect(0.0f, 0.0f, 2.0f, 0.5f));
}

}  // namespace
}  // namespace velk::test
