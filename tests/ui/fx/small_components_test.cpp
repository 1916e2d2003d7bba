// The small components of editor-built screens: text gradients, centred grid columns, invisible
// hit areas, the model preview, and the reporters that turn taps and drags into script events.
#include "ui/fx/small_components.h"

#include <gtest/gtest.h>

#include "../../world/scene/control/script_fixture.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/scene/layers.h"
#include "fx_fixture.h"

namespace velk::test {
namespace {

using namespace Velk::UI;

using SmallComponents = FxTest;

// Colours are spread over the height of the whole mesh, not glyph by glyph: the lowest vertex gets
// the bottom colour, the highest the top colour, and those between a blend by their height.
TEST_F(SmallComponents, AGradientRunsFromTheBottomColourToTheTopColour) {
  SceneObject* label = Square("label", 100.0f, {360.0f, 640.0f}, Color(0.3f, 0.6f, 0.9f, 0.5f));
  auto* gradient = label->AddComponent<UFontGradient>();
  gradient->topColor = {250, 200, 100, 255};
  gradient->bottomColor = {10, 20, 30, 40};
  // A row of glyph quads of different heights stands in for a line of text.
  VertexHelper mesh;
  // The tallest glyph sets the range at 0 to 40, so the top of the first one, at 20, lies exactly
  // half way.
  const float heights[] = {20.0f, 40.0f, 30.0f};
  for (int i = 0; i < 3; ++i) {
    const float x = float(i) * 10.0f;
    mesh.AddVert({x, 0.0f, 0.0f}, {255, 255, 255, 128}, {});
    mesh.AddVert({x, heights[i], 0.0f}, {255, 255, 255, 128}, {});
    mesh.AddVert({x + 8.0f, heights[i], 0.0f}, {255, 255, 255, 128}, {});
  }
  gradient->ModifyMesh(mesh);
  // The vertices came in white with alpha 128, yet the expected colours are the gradient's own: it
  // replaces colour and alpha instead of multiplying them.
  EXPECT_EQ(mesh.GetVertex(0).color, Color32(10, 20, 30, 40));
  EXPECT_EQ(mesh.GetVertex(4).color, Color32(250, 200, 100, 255));
  // Half way up: each channel half way, truncated.
  EXPECT_EQ(mesh.GetVertex(1).color, Color32(130, 110, 65, 147));

  // A switched-off effect leaves the mesh alone.
  gradient->SetEnabled(false);
  VertexHelper untouched;
  untouched.AddVert({0.0f, 0.0f, 0.0f}, {1, 2, 3, 4}, {});
  gradient->ModifyMesh(untouched);
  EXPECT_EQ(untouched.GetVertex(0).color, Color32(1, 2, 3, 4));
}

// A row of 500 takes four cells of 100 with gaps of 10, which is 430 wide. The 70 left over are
// halved into a left padding of 35.
TEST_F(SmallComponents, AGridCentresItsColumnsByItsLeftPaddingUnlessAlignedToTheCentre) {
  const struct {
    TextAnchor alignment;
    bool centre;
    int left;
  } cases[] = {
      {TextAnchor::UpperLeft, true, 35},
      {TextAnchor::MiddleRight, true, 35},
      {TextAnchor::UpperCenter, true, 0},
      {TextAnchor::UpperLeft, false, 0},
  };
  for (const auto& c : cases) {
    // A new grid for each case keeps the padding written by one case out of the next.
    RectTransform* rect = MakeRect("grid", Root(), {500.0f, 300.0f});
    auto* grid = rect->GetSceneObject()->AddComponent<UGridLayoutGroup>();
    grid->SetCellSize({100.0f, 100.0f});
    grid->SetSpacing({10.0f, 10.0f});
    grid->SetChildAlignment(c.alignment);
    grid->childCenter = c.centre;
    // Six cells are more than the four that fit, so the first row is full and the column count
    // comes from the width, not from the number of children.
    for (int i = 0; i < 6; ++i)
      MakeRect("cell", rect, {10.0f, 10.0f});
    LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    EXPECT_EQ(grid->GetPadding().left, c.left) << int(c.alignment);
    rect->GetSceneObject()->Destroy();
  }
}

// Both graphics must stay hittable although they draw nothing, so a hit may not depend on there
// being any vertices.
TEST_F(SmallComponents, HitAreasTakeTapsWithEmptyMeshesAndTheEmptyOneNeverRebuilds) {
  SceneObject* area = Box("area", {200.0f, 200.0f}, {200.0f, 200.0f}, Root());
  auto* hit = area->AddComponent<UBtnAreaGraphic>();
  SceneObject* quiet = Box("quiet", {200.0f, 200.0f}, {500.0f, 500.0f}, Root());
  auto* empty = quiet->AddComponent<UEmptyGraph>();
  area->SetActive(true);
  quiet->SetActive(true);
  Frame(2);
  EXPECT_EQ(hit->Mesh().VertexCount(), 0);
  EXPECT_EQ(empty->Mesh().VertexCount(), 0);
  // The count is read after two frames, so whatever was built on activation is already in it. The
  // new colour and size that follow may add nothing.
  const int rebuilds = empty->MeshRebuildCount();
  empty->SetColor(Color(1, 0, 0, 1));
  static_cast<RectTransform*>(quiet->GetTransform())->SetSizeDelta({300.0f, 300.0f});
  Frame(2);
  EXPECT_EQ(empty->MeshRebuildCount(), rebuilds);
  EXPECT_TRUE(hit->Raycast({200.0f, 200.0f}));
  EXPECT_TRUE(empty->Raycast({500.0f, 500.0f}));
}

// The log is compared as a whole after each gesture, so an extra event from another component on
// the same object would fail the test too.
TEST_F(SmallComponents, TapsAndMiniMapDragsBecomeScriptEvents) {
  camera_test::TestScripts scripts;
  SceneObject* map = Square("minimap", 300.0f, {360.0f, 640.0f}, Color(0.2f, 0.4f, 0.2f, 1.0f));
  map->AddComponent<MiniMapUIClick>();
  auto* view = map->AddComponent<MiniMapViewControl>();
  SceneObject* button = Square("button", 100.0f, {100.0f, 100.0f}, Color(1, 1, 1, 1));
  button->AddComponent<UButtonTap>();

  // The button lies outside the map, which covers 210 to 510 across and 490 to 790 up, so this tap
  // reaches the button alone.
  Tap({100.0f, 100.0f});
  EXPECT_EQ(scripts.TakeLog(), "10403(Vector2(100, 100)) ");
  Tap({360.0f, 640.0f});
  EXPECT_EQ(scripts.TakeLog(), "9410(Vector2(360, 640)) ");

  PointerEventData data;
  // Drag positions go out as whole thousandths: 12.3456 becomes 12345.6 and is cut to 12345.
  data.position = {12.3456f, 7.8f};
  view->OnDrag(data);
  EXPECT_EQ(scripts.TakeLog(), "9411(12345,7800) ");
  // A negative value tells truncation from rounding down: -1000.9 gives -1000, where a floor would
  // give -1001.
  data.position = {-1.0009f, 2.0f};
  view->OnDrag(data);
  EXPECT_EQ(scripts.TakeLog(), "9411(-1000,2000) ") << "truncated toward zero";
  // The end of a drag reports the position as it is, neither scaled nor cut.
  view->OnEndDrag(data);
  EXPECT_EQ(scripts.TakeLog(), "9412(Vector2(-1.0009, 2)) ");
}

TEST_F(SmallComponents, TheModelPreviewRendersIntoItsOwnTextureOnTheModelLayer) {
  SceneObject* rig = SceneObject::Create("preview");
  auto* camera = rig->AddComponent<Camera>();
  SceneObject* root = SceneObject::Create("models", rig->GetTransform());
  auto* preview = rig->AddComponent<URenderModel>();
  preview->modelRoot = root->GetTransform();
  ASSERT_NE(preview->GetRenderTexture(), nullptr);
  EXPECT_EQ(preview->GetRenderTexture()->Width(), URenderModel::kTextureSize);
  // Camera and preview share one texture, so what the camera draws is what a raw image given that
  // texture shows.
  EXPECT_EQ(camera->GetTargetTexture(), preview->GetRenderTexture());

  SceneObject* source = SceneObject::Create("hero");
  // The child is there to prove that the layer reaches the descendants of the model and not just
  // its top object.
  SceneObject::Create("sword", source->GetTransform());
  SceneObject* image = RectTransform::CreateObject("portrait", Root());
  auto* raw = image->AddComponent<RawImage>();
  SceneObject* model =
      preview->Show3dModelWithRawImage(source, raw, {1.0f, 2.0f, 3.0f}, {0.0f, 90.0f, 0.0f}, 2.0f);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(raw->GetTexture(), preview->GetRenderTexture());
  EXPECT_EQ(model->GetTransform()->GetParent(), root->GetTransform());
  EXPECT_EQ(model->GetTransform()->GetLocalPosition(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_NEAR(model->GetTransform()->GetLocalEulerAngles().y, 90.0f, 0.01f);
  EXPECT_EQ(model->GetTransform()->GetLocalScale(), Vector3(2.0f, 2.0f, 2.0f));
  const int layer = Layers::NameToLayer("UIModelLayer");
  EXPECT_EQ(model->GetTransform()->GetChild(0)->GetSceneObject()->GetLayer(), layer);
  EXPECT_EQ(rig->GetLayer(), layer);

  // This reference keeps the texture object alive past the preview's destruction, so that it can
  // still be asked whether it went back to the pool.
  Ref<RenderTexture> texture(preview->GetRenderTexture());
  preview->Destroy();
  EXPECT_TRUE(texture->IsInPool());
}

}  // namespace
}  // namespace velk::test
