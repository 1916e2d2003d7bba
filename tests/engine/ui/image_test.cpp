#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/texture.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

class Images : public UITest {
 protected:
  Image* MakeImage(Vector2 size) {
    RectTransform* rect = MakeRect("image", nullptr, size);
    return rect->GetSceneObject()->AddComponent<Image>();
  }
  /// A 64 x 64 sprite at 100 pixels a unit, so one sprite pixel is one canvas unit.
  Ref<Sprite> MakeSprite(Vector4 border = {}) {
    if (!_texture) _texture = MakeRef<Texture2D>(64, 64);
    Ref<Sprite> sprite = Sprite::Create(_texture.Get(), {0, 0, 64, 64});
    sprite->SetBorder(border);
    return sprite;
  }
  static const VertexHelper& Built(Image* image) {
    CanvasUpdateRegistry::PerformUpdate();
    return image->Mesh();
  }
  /// The area that the mesh's triangles cover.
  static float Area(const VertexHelper& mesh) {
    float area = 0.0f;
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const Vector3 a = v[idx[i]].position;
      const Vector3 b = v[idx[i + 1]].position;
      const Vector3 c = v[idx[i + 2]].position;
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
  }

  Ref<Texture2D> _texture;
};

TEST_F(Images, SlicedImagesKeepTheirBordersAndCanLeaveTheCentreOut) {
  Image* image = MakeImage({200.0f, 100.0f});
  Ref<Sprite> sprite = MakeSprite({10, 12, 14, 16});
  image->SetSprite(sprite.Get());
  image->SetType(Image::Type::Sliced);
  const VertexHelper& mesh = Built(image);
  ASSERT_EQ(mesh.VertexCount(), 9 * 4);
  EXPECT_FLOAT_EQ(Area(mesh), 200.0f * 100.0f);
  // The bottom-left slice is exactly the border, in position and in texture.
  EXPECT_FLOAT_EQ(mesh.GetVertex(2).position.x, -100.0f + 10.0f);
  EXPECT_FLOAT_EQ(mesh.GetVertex(2).position.y, -50.0f + 12.0f);
  EXPECT_FLOAT_EQ(mesh.GetVertex(2).uv0.x, 10.0f / 64.0f);

  image->SetFillCenter(false);
  const VertexHelper& hollow = Built(image);
  EXPECT_EQ(hollow.VertexCount(), 8 * 4);
  EXPECT_FLOAT_EQ(Area(hollow), 200.0f * 100.0f - (200.0f - 24.0f) * (100.0f - 28.0f));

  // A rectangle smaller than both borders shrinks them together instead of folding over.
  image->GetRectTransform()->SetSizeDelta({12.0f, 100.0f});
  EXPECT_FLOAT_EQ(Area(Built(image)), 12.0f * 100.0f - 0.0f * 72.0f);
}

TEST_F(Images, FilledImagesCoverTheirFractionForEveryMethod) {
  Image* image = MakeImage({100.0f, 60.0f});
  Ref<Sprite> sprite = MakeSprite();
  image->SetSprite(sprite.Get());
  image->SetType(Image::Type::Filled);
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float share;
  };
  // Radial sweeps work in the rectangle's unit square: a 90-degree fill at a quarter stops at
  // 22.5 degrees from its edge, which covers tan(22.5) / 2 of the square.
  const float radial90Quarter = std::tan(22.5f * 3.14159265f / 180.0f) / 2.0f;
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, true, 0.25f, 0.25f},
      {Image::FillMethod::Horizontal, 1, true, 0.7f, 0.7f},
      {Image::FillMethod::Vertical, 1, true, 0.3f, 0.3f},
      {Image::FillMethod::Radial90, 0, true, 0.5f, 0.5f},
      {Image::FillMethod::Radial90, 2, false, 0.25f, radial90Quarter},
      {Image::FillMethod::Radial90, 1, true, 1.0f, 1.0f},
      {Image::FillMethod::Radial180, 0, true, 0.5f, 0.5f},
      {Image::FillMethod::Radial180, 3, false, 0.25f, 0.125f},
      {Image::FillMethod::Radial180, 2, true, 1.0f, 1.0f},
      {Image::FillMethod::Radial360, 0, true, 0.25f, 0.25f},
      {Image::FillMethod::Radial360, 2, false, 0.5f, 0.5f},
      {Image::FillMethod::Radial360, 1, true, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillClockwise(c.clockwise);
    image->SetFillAmount(c.amount);
    EXPECT_NEAR(Area(Built(image)), 6000.0f * c.share, 1.0f)
        << int(c.method) << " origin " << c.origin << " amount " << c.amount;
  }
  image->SetFillAmount(0.0f);
  EXPECT_EQ(Built(image).VertexCount(), 0);
}

TEST_F(Images, RadialFillsStartAtTheirOriginAndTurnTheirWay) {
  Image* image = MakeImage({100.0f, 100.0f});
  Ref<Sprite> sprite = MakeSprite();
  image->SetSprite(sprite.Get());
  image->SetType(Image::Type::Filled);
  image->SetFillMethod(Image::FillMethod::Radial360);
  image->SetFillOrigin(2);  // from the top
  image->SetFillAmount(0.25f);
  // Clockwise from the top, a quarter covers the top right of the square.
  for (const UIVertex& vertex : Built(image).Vertices()) {
    EXPECT_GE(vertex.position.x, -1e-3f);
    EXPECT_GE(vertex.position.y, -1e-3f);
  }
  image->SetFillClockwise(false);
  for (const UIVertex& vertex : Built(image).Vertices()) {
    EXPECT_LE(vertex.position.x, 1e-3f);
    EXPECT_GE(vertex.position.y, -1e-3f);
  }
}

TEST_F(Images, TiledImagesRepeatTheSpriteAndCutTheLastTiles) {
  Image* image = MakeImage({150.0f, 64.0f});
  Ref<Sprite> sprite = MakeSprite();
  image->SetSprite(sprite.Get());
  image->SetType(Image::Type::Tiled);
  const VertexHelper& mesh = Built(image);
  ASSERT_EQ(mesh.VertexCount(), 3 * 4);
  EXPECT_FLOAT_EQ(Area(mesh), 150.0f * 64.0f);
  // The third tile is 22 wide and shows the first 22 of the sprite's 64 columns.
  EXPECT_NEAR(mesh.GetVertex(10).uv0.x, 22.0f / 64.0f, 1e-5f);

  // A huge rectangle stops adding tiles well before the index range runs out.
  image->GetRectTransform()->SetSizeDelta({64.0f * 1000.0f, 64.0f * 1000.0f});
  EXPECT_LE(Built(image).VertexCount(), 65000);
}

TEST_F(Images, WithoutASpriteAnImageIsAPlainRectangleAndNativeSizeFollowsTheSprite) {
  Image* image = MakeImage({30.0f, 20.0f});
  EXPECT_EQ(Built(image).VertexCount(), 4);
  Ref<Sprite> sprite = MakeSprite();
  image->SetSprite(sprite.Get());
  image->SetPixelsPerUnitMultiplier(2.0f);
  image->SetNativeSize();
  EXPECT_FLOAT_EQ(image->GetRectTransform()->GetRect().width, 32.0f);
}

}  // namespace
}  // namespace velk::test
