/*
 * Checks how images find sprites in an atlas, what they write into their mesh and how they pass on
 * their native size. Sprites are looked up by name when the name is set, so the tests assign the
 * atlas first. Mesh contents are read after a canvas update, since changes to colour, grey or
 * offsets reach the vertices in that rebuild.
 */
#include "ui/kit/u_image.h"

#include <gtest/gtest.h>

#include "engine/gfx/sprite_renderer.h"
#include "engine/ui/vertex_helper.h"
#include "kit_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::INativeSize;
using Velk::UI::UImage;
using Velk::UI::USkewImage;

class Images : public KitTest {
 protected:
  template <class T = UImage>
  T* MakeImage(SceneObject** out = nullptr) {
    RectTransform* rect = MakeRect("image", nullptr, {40.0f, 20.0f});
    if (out) *out = rect->GetSceneObject();
    return rect->GetSceneObject()->AddComponent<T>();
  }
};

// Stands in for a component that wants the native size and records the last one it was given.
class SizeProbe : public Component, public INativeSize {
 public:
  void SetNativeSize(float width, float height) override { size = {width, height}; }
  Vector2 size;
};

TEST_F(Images, SpritesComeByNameAndEachCopyIsDestroyedWhenTheNameMovesOn) {
  UImage* image = MakeImage();
  image->SetSpriteName("a");
  EXPECT_EQ(image->GetSprite(), nullptr) << "no atlas";

  Ref<SpriteAtlas> atlas = Atlas({"a", "b"});
  image->SetSpriteAtlas(atlas.Get());
  EXPECT_EQ(image->GetSprite(), nullptr) << "a new atlas does not look the name up again";
  image->SetSpriteName("b");
  // Weak references let the test see which sprite copies have died without keeping them alive.
  std::vector<Weak<Sprite>> shown;
  for (int i = 0; i < 10; ++i) {
    // The name before the loop is "b" and the first pass sets "a", so each of the ten passes is a
    // real change. Nine copies must be gone afterwards, and the last name is "b" again.
    image->SetSpriteName(i % 2 ? "b" : "a");
    ASSERT_NE(image->GetSprite(), nullptr);
    shown.emplace_back(image->GetSprite());
  }
  int alive = 0;
  for (const Weak<Sprite>& sprite : shown)
    alive += sprite ? 1 : 0;
  EXPECT_EQ(alive, 1);

  Sprite* last = image->GetSprite();
  image->SetSpriteName("b");  // the same name
  EXPECT_EQ(image->GetSprite(), last);
  image->SetSpriteName("missing");
  EXPECT_EQ(image->GetSprite(), nullptr);
  image->SetSpriteName("");
  EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST_F(Images, AnImageWithoutASpriteDrawsNothing) {
  UImage* image = MakeImage();
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(image->Mesh().VertexCount(), 0);
}

TEST_F(Images, GreyIsWrittenIntoTheMeshAndItsRemovalOnlyOnce) {
  UImage* image = MakeImage();
  Ref<SpriteAtlas> atlas = Atlas({"a"});
  image->SetSpriteAtlas(atlas.Get());
  image->SetSpriteName("a");
  auto uv1 = [&] {
    CanvasUpdateRegistry::PerformUpdate();
    return image->Mesh().GetVertex(0).uv1;
  };
  image->SetGray(true);
  EXPECT_EQ(uv1(), Vector4(2.0f, 2.0f, 0.0f, 0.0f));
  // A colour change forces a rebuild, which would lose the mark if it were written just once.
  image->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(uv1(), Vector4(2.0f, 2.0f, 0.0f, 0.0f)) << "every rebuild keeps the grey";
  image->SetGray(false);
  EXPECT_EQ(uv1(), Vector4());
  EXPECT_EQ(image->GrayState(), 0);
}

TEST_F(Images, NativeSizeReachesTheSizedComponentsBeside) {
  SceneObject* object = nullptr;
  UImage* image = MakeImage(&object);
  auto* probe = object->AddComponent<SizeProbe>();
  // Sprites in this atlas are 16 by 16, the size the probe must receive.
  Ref<SpriteAtlas> atlas = Atlas({"a"}, 16);
  image->SetSpriteAtlas(atlas.Get());
  image->SetSpriteName("a");
  image->SetNativeSize();
  EXPECT_EQ(probe->size, Vector2(16.0f, 16.0f));
}

TEST_F(Images, SkewOffsetsMoveTheirCorners) {
  auto* image = MakeImage<USkewImage>();
  Ref<SpriteAtlas> atlas = Atlas({"a"});
  image->SetSpriteAtlas(atlas.Get());
  image->SetSpriteName("a");
  CanvasUpdateRegistry::PerformUpdate();
  // Vertex 2 is the right top corner, vertex 0 one on the left. The image is 40 wide around its
  // centre, so the left edge stays at -20 while the right corner moves by 10.
  const Vector3 before = image->Mesh().GetVertex(2).position;
  image->SetOffsetRightTop({10.0f, 0.0f, 0.0f});
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(image->Mesh().GetVertex(2).position, before + Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(image->Mesh().GetVertex(0).position.x, -20.0f);
}

}  // namespace
}  // namespace velk::test
