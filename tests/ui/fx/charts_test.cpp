// The charts: bands and fans of the mesh helpers, the line chart's points and mesh, the pie's
// slice, the sector weights, the stamina bar's atlas window, and a picture of a line and a pie.
#include "ui/fx/charts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "fx_fixture.h"
#include "ui/kit/fx_shaders.h"
#include "ui/kit/u_graph_drawer.h"
#include "ui/kit/u_image.h"

namespace velk::test {
namespace {

using namespace Velk::UI;

using Charts = FxTest;

int Triangles(const VertexHelper& mesh) { return mesh.IndexCount() / 3; }

// The step count is the full circumference divided by the smoothness, rounded down, plus one empty
// triangle. Radius 8 gives 50.3 / 2 = 25 steps and 26 triangles; radius 10 gives 62.8 / 2 = 31
// steps and 32. Radius 0.1 gives 0.63 / 2, less than one step, so nothing is drawn.
TEST_F(Charts, FansTakeOneTriangleASmoothnessStepOfAFullCircle) {
  const struct {
    float radius;
    float from;
    float to;
    float smoothness;
    int triangles;
  } cases[] = {
      {8.0f, 0.0f, 360.0f, 2.0f, 26},    // 25 covering and one empty
      {10.0f, 0.0f, 360.0f, 2.0f, 32},   // 31 covering
      {10.0f, 0.0f, 45.0f, 2.0f, 32},    // a sector counts a full circle's steps
      {10.0f, 0.0f, 360.0f, -5.0f, 32},  // a negative smoothness means 2
      {10.0f, 0.0f, 360.0f, 0.0f, 0},   {-3.0f, 0.0f, 360.0f, 2.0f, 0},
      {0.1f, 0.0f, 360.0f, 2.0f, 0},  // not one step of arc: nothing, not a broken fan
  };
  for (const auto& c : cases) {
    VertexHelper mesh;
    UGraphDrawer::DrawSector(mesh, {5.0f, 5.0f, 1.0f}, c.radius, Color(1, 0, 0, 1), c.from, c.to,
                             c.smoothness);
    EXPECT_EQ(Triangles(mesh), c.triangles) << c.radius << " " << c.smoothness;
  }
  VertexHelper fan;
  // The circumference 62.8 over a smoothness of 20 leaves 3 covering steps of 30 degrees; with the
  // empty one that makes 4 triangles, or 12 vertices.
  UGraphDrawer::DrawSector(fan, {0.0f, 0.0f, 2.0f}, 10.0f, Color(1, 0, 0, 1), 0.0f, -90.0f, 20.0f);
  // Three triangles: the empty first, then clockwise quarter steps ending at -90 degrees.
  ASSERT_EQ(Triangles(fan), 4);
  EXPECT_EQ(fan.GetVertex(0).position, Vector3(0.0f, 0.0f, 2.0f)) << "the centre keeps its z";
  // Two equal rim corners are what makes the first triangle empty.
  EXPECT_EQ(fan.GetVertex(1).position, fan.GetVertex(2).position);
  // Vertex 11 is the last corner of the fourth triangle, so it must land exactly on the end angle.
  // Its z is 0 although the centre was given 2.
  const Vector3 end = fan.GetVertex(11).position;
  EXPECT_NEAR(end.x, 0.0f, 1e-4f);
  EXPECT_NEAR(end.y, -10.0f, 1e-4f);
  EXPECT_EQ(end.z, 0.0f);
}

TEST_F(Charts, BandsAreNormalUpwardAndCarryTheirSeriesCoordinates) {
  // Running the band leftwards must not flip it: vertex 0 stays on the upper edge, at y = +2, half
  // the width of 4, for both directions.
  for (float direction : {1.0f, -1.0f}) {
    VertexHelper mesh;
    UGraphDrawer::DrawQuad(mesh, 2, {0.0f, 0.0f}, {10.0f * direction, 0.0f}, Color(1, 1, 1, 1),
                           0.25f, 4.0f);
    ASSERT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.GetVertex(0).position, Vector3(0.0f, 2.0f, 0.0f)) << direction;
    EXPECT_EQ(mesh.GetVertex(2).position, Vector3(10.0f * direction, -2.0f, 0.0f));
    // The x coordinate is the series index times the step: 2 * 0.25 = 0.5 at the start and 3 *
    // 0.25 = 0.75 at the end, so consecutive bands join up. The y coordinate is 1 on the upper
    // edge and 0 on the lower.
    EXPECT_EQ(mesh.GetVertex(0).uv0, Vector4(0.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mesh.GetVertex(2).uv0, Vector4(0.75f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Triangles(mesh), 2);
  }
  VertexHelper none;
  UGraphDrawer::DrawQuad(none, 0, {3.0f, 3.0f}, {3.0f, 3.0f}, Color(1, 1, 1, 1), 1.0f, 4.0f);
  EXPECT_EQ(none.VertexCount(), 0) << "a band of no length has no direction";
}

TEST_F(Charts, TheLineChartPlotsInsideItsMarginWithRingedEnds) {
  RectTransform* rect = MakeRect("line", Root(), {200.0f, 100.0f});
  rect->SetPivot({0.0f, 0.0f});
  // The object is inactive while the chart is added, so that the missing material is reported on
  // activation, when the log capture is already listening.
  rect->GetSceneObject()->SetActive(false);
  auto* chart = rect->GetSceneObject()->AddComponent<ULineChatGraph>();
  LogCapture log;
  rect->GetSceneObject()->SetActive(true);
  EXPECT_TRUE(log.Contains("chat material missing", LogLevel::Error));
  // A margin of 15 on both sides leaves 200 - 2 * 15 = 170 for the plot.
  EXPECT_FLOAT_EQ(chart->lineWidth, 170.0f);

  chart->SetPosData({{0.5f, 0.5f}});
  Frame();
  EXPECT_EQ(chart->Mesh().VertexCount(), 4) << "one point: the axis bar alone";

  chart->SetPosData({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // Data from 0 to 1 spans the area inside the margin: (0, 0) maps to (15, 15) and (1, 1) to (15 +
  // 170, 15 + 70).
  EXPECT_EQ(chart->drawLines[0], Vector2(15.0f, 15.0f));
  EXPECT_EQ(chart->drawLines[1], Vector2(185.0f, 85.0f));
  Frame();
  // Axis, two coloured markers of 32, the band, two white rings of 26.
  EXPECT_EQ(Triangles(chart->Mesh()), 2 + 2 * 32 + 2 + 2 * 26);
}

TEST_F(Charts, ThePieSliceRunsClockwiseAndStandsOutAlongItsMiddle) {
  RectTransform* rect = MakeRect("pie", Root(), {200.0f, 200.0f});
  auto* pie = rect->GetSceneObject()->AddComponent<UPieChatGraph>();
  EXPECT_FLOAT_EQ(pie->radius, 70.0f);
  EXPECT_EQ(rect->GetPivot(), Vector2(0.5f, 0.5f));
  // The initial slice is 360 - 315 = 45 degrees, so its middle lies 22.5 degrees clockwise from
  // angle 0. The slice is pushed out by 10 along that direction, to about (9.24, -3.83).
  const float half = 22.5f * 3.14159265f / 180.0f;
  EXPECT_NEAR(pie->sectorPos.x, 10.0f * std::cos(half), 1e-4f);
  EXPECT_NEAR(pie->sectorPos.y, -10.0f * std::sin(half), 1e-4f);
  EXPECT_FLOAT_EQ(pie->otherAngle, 315.0f);
  EXPECT_EQ(pie->shadowOffsetPos, Vector2(5.0f, 5.0f * UPieChatGraph::kShadowSlope));

  const struct {
    float rate;
    int angle;
  } rates[] = {{0.25f, 90}, {1.0f, 360}, {0.1234f, 44}};
  // The slice angle is cut to whole degrees: 0.1234 * 360 = 44.4 becomes 44. The remainder is
  // taken from that whole number, 316 here, so the two parts always add up to 360.
  for (const auto& r : rates) {
    pie->setRateAngle(r.rate, Color(0, 0, 1, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(pie->drawAngle, r.angle);
    EXPECT_FLOAT_EQ(pie->otherAngle, 360.0f - float(r.angle));
  }
  EXPECT_EQ(pie->sectorColor, Color(0, 0, 1, 1));
}

TEST_F(Charts, SectorWeightsScaleTheImagesAndWriteTheInverseToTheirOwnMaterials) {
  auto* material = Velk::UI::fx_shaders::Find("VelkUI/SectorGraph");
  ASSERT_NE(material, nullptr);
  Ref<Material> shared = MakeRef<Material>(material);
  SceneObject* host = Box("sectors", {300.0f, 300.0f}, {360.0f, 640.0f}, Root());
  auto* graph = host->AddComponent<UISectorGraphComponet>();
  Image* images[3];
  // Pointers to the three slots let the loop below fill them by index.
  Weak<Graphic>* slots[] = {&graph->_image1, &graph->_image2, &graph->_image3};
  for (int k = 0; k < 3; ++k) {
    RectTransform* rect = MakeRect("s" + std::to_string(k), host->GetTransform(), {100.0f, 100.0f},
                                   {10.0f * float(k + 1), 20.0f});
    images[k] = rect->GetSceneObject()->AddComponent<Image>();
    images[k]->SetMaterial(shared.Get());
    *slots[k] = images[k];
  }
  graph->offset2 = {0.0f, 5.0f, 0.0f};
  host->SetActive(true);
  // Activation alone already applies the stored offset: (20, 20) plus (0, 5) gives (20, 25),
  // before a weight has been set.
  EXPECT_EQ(images[1]->GetTransform()->GetLocalPosition(), Vector3(20.0f, 25.0f, 0.0f));
  // Every image needs a material of its own because _scale differs between them; with the shared
  // one the last write would win for all three.
  EXPECT_NE(images[0]->GetMaterial(), shared.Get());
  EXPECT_NE(images[0]->GetMaterial(), images[1]->GetMaterial());

  graph->SetSectorGraphWeight(2.0f, 1.0f, 0.5f);
  const float expected[] = {0.5f, 1.0f, 2.0f};
  for (int k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(images[k]->GetMaterial()->GetFloat("_scale"), expected[k]);
  // The weight multiplies both the scale and the authored position, so (10, 20) at weight 2
  // becomes (20, 40). The z scale is 0.
  EXPECT_EQ(images[0]->GetTransform()->GetLocalScale(), Vector3(2.0f, 2.0f, 0.0f));
  EXPECT_EQ(images[0]->GetTransform()->GetLocalPosition(), Vector3(20.0f, 40.0f, 0.0f));
  // Weight 1 leaves this image where it was: the offset is not added a second time on an update.
  EXPECT_EQ(images[1]->GetTransform()->GetLocalPosition(), Vector3(20.0f, 25.0f, 0.0f));

  Calls<> done;
  graph->StartOffsetAnimation({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -4.0f, 0.0f}, 0.2f,
                              done.Listener());
  Frame(8);
  EXPECT_EQ(done.Count(), 1);
  // The offset is added after the weight and is not scaled by it: (30, 20) * 0.5 = (15, 10), then
  // -4 in y gives (15, 6).
  EXPECT_EQ(images[2]->GetTransform()->GetLocalPosition(), Vector3(15.0f, 6.0f, 0.0f));
  graph->SetSectorGraphWeight(1.0f, 1.0f, 1.0f);
  // Going back to weight 1 starts from the authored (30, 20), not from the current position, and
  // adds the final animated offset of -4.
  EXPECT_EQ(images[2]->GetTransform()->GetLocalPosition(), Vector3(30.0f, 16.0f, 0.0f))
      << "the stored offsets count in later updates";
}

TEST_F(Charts, TheStaminaBarWindowsItsSpriteInTheAtlas) {
  Ref<SpriteAtlas> atlas = Atlas({"other", UIMainPowerSlider::kBarSprite}, 16);
  Ref<Material> material = MakeRef<Material>(Velk::UI::fx_shaders::Find("VelkUI/PowerSlider"));
  SceneObject* bar = Box("bar", {200.0f, 20.0f}, {360.0f, 640.0f}, Root());
  auto* image = bar->AddComponent<UImage>();
  image->SetSpriteAtlas(atlas.Get());
  image->SetMaterial(material.Get());
  auto* slider = bar->AddComponent<UIMainPowerSlider>();
  bar->SetActive(true);
  Ref<Sprite> sprite = atlas->GetSprite(UIMainPowerSlider::kBarSprite);
  const Rect r = sprite->GetRect();
  const float w = float(sprite->GetTexture()->Width());
  const float h = float(sprite->GetTexture()->Height());
  // The window is the sprite's rectangle as fractions of the texture: its corner in x and y, its
  // size in z and w.
  EXPECT_EQ(material->GetVector("_UV"), Vector4(r.x / w, r.y / h, r.width / w, r.height / h));
  slider->SetSlider(0.4f);
  // The value is read from the material that was assigned to the image, so the slider must write
  // to that one and not to a private copy.
  EXPECT_FLOAT_EQ(material->GetFloat("_Progress"), 0.4f);
}

TEST_F(Charts, ALineAndAPieDraw) {
  RectTransform* line = MakeRect("line", Root(), {500.0f, 300.0f});
  line->SetPivot({0.0f, 0.0f});
  line->SetPosition({110.0f, 850.0f, 0.0f});
  line->GetSceneObject()->SetActive(false);
  auto* chart = line->GetSceneObject()->AddComponent<ULineChatGraph>();
  // The material is set before activation, since a chart activated without one logs an error.
  chart->SetMaterial(MakeRef<Material>(Velk::UI::fx_shaders::Find("VelkUI/LineChart")).Get());
  chart->SetColor(Color(1.0f, 0.5f, 0.1f, 1.0f));
  line->GetSceneObject()->SetActive(true);
  chart->SetPosData({{0.0f, 0.1f}, {0.3f, 0.6f}, {0.6f, 0.4f}, {1.0f, 0.9f}});

  RectTransform* round = MakeRect("pie", Root(), {400.0f, 400.0f});
  round->SetPosition({360.0f, 400.0f, 0.0f});
  auto* pie = round->GetSceneObject()->AddComponent<UPieChatGraph>();
  // A rate of 0.3 gives a slice of 108 degrees, running clockwise from angle 0; yellow covers the
  // remaining 252.
  pie->setRateAngle(0.3f, Color(0.9f, 0.1f, 0.1f, 1.0f), Color(1.0f, 0.85f, 0.1f, 1.0f));
  pie->SetVerticesDirty();
  Frame();
  auto picture = Picture("charts.png");
  if (!picture) GTEST_SKIP() << "no surfaceless EGL context for the picture";
  // The rest of the pie (yellow) above its centre, the slice (red) just below angle 0.
  EXPECT_GT(picture->Channel(360, 520, 1), 180);
  // This pixel is 110 right of and 20 below the pie's centre, about 10 degrees clockwise, well
  // inside the slice. Green tells the parts apart, 0.1 in the slice against 0.85 in the rest, as
  // red is high in both.
  EXPECT_LT(picture->Channel(470, 380, 1), 80);
  EXPECT_GT(picture->Channel(470, 380, 0), 180);
  // The line's start marker is coloured with a white hole.
  EXPECT_GT(picture->Channel(110 + 15, 850 + 15 + 27, 2), 200);
}

}  // namespace
}  // namespace velk::test
