// Mirrored meshes: the squeeze and the copies of simple images, turned copies, quarters, sliced
// images that collapse, tiled images that flip every other tile, and the style switch.
#include "ui/fx/u_mirror_mesh.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/gfx/sprite_renderer.h"
#include "fx_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::Effects::UMirrorMesh;
using MirrorType = UMirrorMesh::MirrorType;

// Mirrored builds the picture, a test then changes its settings, and Corners runs a frame and
// reads the resulting mesh, so a change shows up at the next call of Corners.
class MirrorTest : public FxTest {
 protected:
  /// A 200 by 100 image centred on the origin of its rectangle, with the mirror on it.
  UMirrorMesh* Mirrored(MirrorType type, Image::Type imageType = Image::Type::Simple) {
    RectTransform* rect = MakeRect("picture", Root(), {200.0f, 100.0f});
    _image = rect->GetSceneObject()->AddComponent<Image>();
    _image->SetType(imageType);
    auto* mirror = rect->GetSceneObject()->AddComponent<UMirrorMesh>();
    mirror->SetMirrorType(type);
    return mirror;
  }
  /// The image's mesh as the mirror leaves it, one entry a triangle corner.
  std::vector<Vector3> Corners() {
    // The frame has to come first: the mesh is rebuilt during it, and without it the corners of
    // the previous settings would be read.
    Frame();
    std::vector<Vector3> corners;
    const VertexHelper& mesh = _image->Mesh();
    // Following the indices gives six entries a quad even where triangles share vertices, so
    // corners can be paired by position in the list.
    for (uint32_t index : mesh.Indices())
      corners.push_back(mesh.Vertices()[index].position);
    return corners;
  }

  // Points to the picture of the latest Mirrored call; a second call in a test leaves the earlier
  // one behind.
  Image* _image = nullptr;
};

TEST_F(MirrorTest, HalvesAreSqueezedAndMirroredAcrossTheCentre) {
  UMirrorMesh* mirror = Mirrored(MirrorType::Horizontal);
  std::vector<Vector3> corners = Corners();
  // Two quads of six corners: the squeezed source comes first, its copy after it. The tests rely
  // on that order.
  ASSERT_EQ(corners.size(), 12u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_LE(corners[i].x, 0.0f) << "the source fills the left half";
    // The copy reads the source backwards: each triangle keeps its facing once mirrored.
    EXPECT_EQ(corners[6 + i].x, -corners[5 - i].x);
    EXPECT_EQ(corners[6 + i].y, corners[5 - i].y);
  }
  // The source keeps its outer edge at -100 and gives up the right half, going from -100..100 to
  // -100..0.
  EXPECT_FLOAT_EQ(corners[0].x, -100.0f);

  // Reversed, the copy is a half turn about the centre, with both axes negated: (-100, -50) goes
  // to (100, 50). A turn keeps the facing of a triangle, so here the copy is read forwards, i
  // against i.
  mirror->SetIsReversed(true);
  corners = Corners();
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(corners[6 + i], Vector3(-corners[i].x, -corners[i].y, corners[i].z));

  mirror->SetMirrorType(MirrorType::Vertical);
  // The flag survives a change of type, so it is cleared here; otherwise the vertical copy would
  // be turned as well.
  mirror->SetIsReversed(false);
  corners = Corners();
  ASSERT_EQ(corners.size(), 12u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_LE(corners[i].y, 0.0f);
    EXPECT_EQ(corners[6 + i].y, -corners[5 - i].y);
  }

  // A quarter copies twice and never turns.
  mirror->SetMirrorType(MirrorType::Quarter);
  // Kept by value as the reference for the reversed run. Each of the two copies doubles the mesh,
  // from 6 to 12 to 24 corners.
  const std::vector<Vector3> straight = Corners();
  EXPECT_EQ(straight.size(), 24u);
  mirror->SetIsReversed(true);
  EXPECT_EQ(Corners(), straight);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_LE(straight[i].x, 0.0f);
    EXPECT_LE(straight[i].y, 0.0f);
  }
}

TEST_F(MirrorTest, CollapsedSlicesAreDroppedBeforeMirroring) {
  // Borders of 60 on each side of a 100 wide rectangle: scaled to 50, so the middle collapses.
  Ref<SpriteAtlas> atlas = Atlas({"frame"}, 16);
  Ref<Sprite> sprite = atlas->GetSprite("frame");
  sprite->SetBorder({60.0f, 0.0f, 60.0f, 0.0f});
  UMirrorMesh* mirror = Mirrored(MirrorType::Horizontal, Image::Type::Sliced);
  _image->SetSprite(sprite.Get());
  static_cast<RectTransform*>(_image->GetTransform())->SetSizeDelta({100.0f, 100.0f});
  (void)mirror;
  const std::vector<Vector3> corners = Corners();
  // An empty mesh would let the loop below pass without checking a single triangle.
  ASSERT_FALSE(corners.empty());
  // One copy doubles the number of triangles, and an even number of triangles has a multiple of
  // six corners.
  ASSERT_EQ(corners.size() % 6, 0u);
  for (size_t t = 0; t < corners.size(); t += 3) {
    EXPECT_GT((corners[t] - corners[t + 1]).SqrMagnitude(), 0.0f);
    EXPECT_GT((corners[t + 1] - corners[t + 2]).SqrMagnitude(), 0.0f);
    EXPECT_GT((corners[t] - corners[t + 2]).SqrMagnitude(), 0.0f);
  }
  // Left and right add up to 120 in a width of 100, so both shrink by 100/120 to 50. Bottom and
  // top add up to 30, which fits, and stay as they are.
  EXPECT_EQ(UMirrorMesh::GetAdjustedBorders({60.0f, 10.0f, 60.0f, 20.0f}, {0, 0, 100.0f, 100.0f}),
            Vector4(50.0f, 10.0f, 50.0f, 20.0f));

  // Three triangles: the first has all corners in one place, the second spans an area, and the
  // third has two corners in one place, which is enough to drop it.
  std::vector<UIVertex> verts(9);
  verts[3].position = {1.0f, 0.0f, 0.0f};
  verts[4].position = {0.0f, 1.0f, 0.0f};
  verts[6].position = {2.0f, 0.0f, 0.0f};
  UMirrorMesh::SliceExcludeVerts(verts);
  ASSERT_EQ(verts.size(), 3u) << "only the middle triangle covers anything";
  // The survivor moves to the front, so its first corner, once at index 3, is now at 0.
  EXPECT_EQ(verts[0].position, Vector3(1.0f, 0.0f, 0.0f));
}

TEST_F(MirrorTest, TiledImagesFlipEveryOtherColumnsTextureCoordinates) {
  Ref<SpriteAtlas> atlas = Atlas({"tile"}, 16);
  Ref<Sprite> sprite = atlas->GetSprite("tile");
  Mirrored(MirrorType::Horizontal, Image::Type::Tiled);
  _image->SetSprite(sprite.Get());
  // Three tiles of 16 side by side in one row: -24 to -8, -8 to 8 and 8 to 24. The middle one is
  // the flipped one.
  static_cast<RectTransform*>(_image->GetTransform())->SetSizeDelta({48.0f, 16.0f});
  Frame();
  const VertexHelper& mesh = _image->Mesh();
  const Rect r = sprite->GetRect();
  const float w = float(sprite->GetTexture()->Width());
  // The sprite is part of an atlas texture, so its edges are converted from pixels to fractions of
  // the texture width.
  const float uMin = r.x / w;
  const float uMax = (r.x + r.width) / w;
  int flipped = 0;
  for (uint32_t t = 0; t + 2 < mesh.Indices().size(); t += 3) {
    const UIVertex a = mesh.Vertices()[mesh.Indices()[t]];
    const UIVertex b = mesh.Vertices()[mesh.Indices()[t + 1]];
    const UIVertex c = mesh.Vertices()[mesh.Indices()[t + 2]];
    // The middle of the horizontal extent, not the mean of the corners: both triangles of a tile
    // then give the same centre.
    const float centre = (std::min({a.position.x, b.position.x, c.position.x}) +
                          std::max({a.position.x, b.position.x, c.position.x})) /
                         2.0f;
    const bool middle = centre > -8.0f && centre < 8.0f;
    // Where the left edge of the picture maps to: its far side in a flipped tile.
    const float leftU = a.position.x <= std::min(b.position.x, c.position.x) ? a.uv0.x : -1.0f;
    // Triangles whose first corner is not on their left edge are marked -1 and skipped, as that
    // corner says nothing about the left side.
    if (leftU < 0.0f) continue;
    EXPECT_NEAR(leftU, middle ? uMax : uMin, 1e-4f) << centre;
    flipped += middle ? 1 : 0;
  }
  // Guards against a run in which the skip above left no triangle of the middle tile to check.
  EXPECT_GT(flipped, 0);
}

TEST_F(MirrorTest, StylesAddChangeAndRemoveTheMirrorAndNativeSizeDoublesTheMirroredAxes) {
  SceneObject* target = Square("target", 10.0f, {100.0f, 100.0f}, Color(1, 1, 1, 1));
  UMirrorMesh::ApplyGraphicMirrorStyle(3, target);
  auto* mirror = target->GetComponent<UMirrorMesh>();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->GetMirrorType(), MirrorType::Quarter);
  // The component already there is changed, not replaced, so the pointer taken above stays good.
  // An unknown style such as 7 leaves it alone, while 0 removes it.
  UMirrorMesh::ApplyGraphicMirrorStyle(2, target);
  EXPECT_EQ(mirror->GetMirrorType(), MirrorType::Vertical);
  UMirrorMesh::ApplyGraphicMirrorStyle(7, target);
  EXPECT_EQ(mirror->GetMirrorType(), MirrorType::Vertical);
  // A vertical mirror shows the picture twice in height, so 64 by 32 becomes 64 by 64 and the
  // width is kept.
  mirror->SetNativeSize(64.0f, 32.0f);
  EXPECT_EQ(static_cast<RectTransform*>(target->GetTransform())->GetSizeDelta(),
            Vector2(64.0f, 64.0f));
  UMirrorMesh::ApplyGraphicMirrorStyle(0, target);
  EXPECT_EQ(target->GetComponent<UMirrorMesh>(), nullptr);

  Mirrored(MirrorType::Horizontal, Image::Type::Filled);
  // The capture has to be in place before Corners runs, because the error is logged while the mesh
  // is rebuilt in that frame.
  LogCapture log;
  EXPECT_EQ(Corners().size(), 6u) << "a filled image stays as it was";
  EXPECT_TRUE(log.Contains(std::string(UMirrorMesh::kFilledError) + "picture", LogLevel::Error));
}

}  // namespace
}  // namespace velk::test
