/*
 * Draws march lines through LinePathManager and checks the actors behind them: the rounded path,
 * the mesh, the markers, the progress and the fading. A line is found by uid and line type
 * together. DrawPath() works before the model is there; the tests then hand the model over with
 * CreateGo(), which builds the mesh, and move time on with Tick(). The manager is shared by all
 * tests and they reuse the same uids, so TearDown() has to empty it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/object.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/mesh.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/troops/arm/line_path_manager.h"

namespace {

// The line node has the filter and renderer for the mesh, and each of the two roots holds a
// marker. Nodes and components share one run of ids, 1 to 11.
constexpr const char* kLineModel = R"({"format": "velk.prefab", "version": 1, "root": {
  "id": 1, "name": "linepath", "children": [
    {"id": 2, "name": "line", "components": [{"id": 3, "type": "MeshFilter"},
                                              {"id": 4, "type": "MeshRenderer"}]},
    {"id": 5, "name": " lineBeginRoot", "children": [
      {"id": 6, "name": "marker", "components": [{"id": 7, "type": "MeshRenderer"}]}]},
    {"id": 8, "name": "lineendRoot", "children": [
      {"id": 9, "name": "marker", "components": [{"id": 10, "type": "MeshRenderer"}]}]},
    {"id": 11, "name": "effect_ui_daoda"}]}})";

class LinePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    model = velk::PrefabAsset::FromJson("linepath", kLineModel, error);
    ASSERT_TRUE(model) << error;
  }
  void TearDown() override {
    // The manager lets go of its lines first, then the scenes are reset, and the flush comes last
    // so that it can free what both released.
    LinePathManager::Instance()->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  LinePathManager* manager() { return LinePathManager::Instance(); }
  // Returns the manager's own pointer. A test that deletes the line and still wants to use it must
  // hold a reference.
  LinePathActor* Draw(int64_t uid, MarchLineType type, std::vector<velk::Vector2> path,
                      LineArrowType arrow = LineArrowType::None, float speed = 2.0f,
                      float escaped = 0.0f) {
    manager()->DrawPath(uid, 0, path, 0.0f, type, arrow, 1.0f, speed, escaped);
    return manager()->GetLine(uid, type);
  }
  static bool Visible(velk::Transform* transform) {
    // A missing transform counts as hidden, so a false result does not prove that the object
    // exists.
    return transform && transform->GetSceneObject()->GetActiveSelf();
  }

  velk::Ref<velk::PrefabAsset> model;
};

TEST_F(LinePathTest, PreviewAndMarchLinesOfOneUidAreApart) {
  LinePathActor* preview = Draw(1, MarchLineType::PreLookLine, {{0, 0}, {4, 0}});
  LinePathActor* march = Draw(1, MarchLineType::SelfMarchLine, {{0, 0}, {4, 0}});
  ASSERT_TRUE(preview && march);
  EXPECT_NE(preview, march);
  manager()->DeletePath(1, MarchLineType::PreLookLine);
  EXPECT_EQ(manager()->GetLine(1, MarchLineType::PreLookLine), nullptr);
  EXPECT_EQ(manager()->GetLine(1, MarchLineType::SelfMarchLine), march);
  // Fewer than two points leave the line as it was drawn.
  manager()->DrawPath(1, 0, {{9, 9}}, 0.0f, MarchLineType::SelfMarchLine, LineArrowType::None, 1.0f,
                      2.0f, 0.0f);
  // Still the two points drawn first. A straight path has no corner to round, so none are added.
  EXPECT_EQ(march->RoundedPath().size(), 2u);
}

TEST_F(LinePathTest, ADrawWaitsForTheModelAndADeleteKeepsItHidden) {
  LinePathActor* line = Draw(1, MarchLineType::OtherMarchLine, {{0, 0}, {2, 0}, {2, 2}});
  ASSERT_TRUE(line);
  // Right-angle corner with 2-unit legs: 1 + 4 + 1 points.
  EXPECT_EQ(line->RoundedPath().size(), 6u);
  EXPECT_EQ(line->LineMesh(), nullptr);
  line->CreateGo(model.Get());
  ASSERT_NE(line->LineMesh(), nullptr);
  // Two vertices for each of the 6 points, and two triangles for each of the 5 pieces between
  // them: 5 * 2 * 3 = 30 indices.
  EXPECT_EQ(line->LineMesh()->VertexCount(), 12);
  EXPECT_EQ(line->LineMesh()->GetTriangles().size(), 30u);
  EXPECT_TRUE(Visible(line->EndMarker()));

  // Held by a reference, as the model arrives here after the line was deleted. Such a late
  // CreateGo() must not bring the markers back into view.
  velk::Ref<LinePathActor> deleted(Draw(2, MarchLineType::OtherMarchLine, {{0, 0}, {3, 0}}));
  manager()->DeletePath(2, MarchLineType::OtherMarchLine);
  deleted->CreateGo(model.Get());
  EXPECT_FALSE(Visible(deleted->EndMarker()));
  EXPECT_FALSE(Visible(deleted->BeginMarker()));
}

TEST_F(LinePathTest, OwnMarchProgressAndFades) {
  // A straight path 12 long at 2 units a second, 1 s of it already marched.
  LinePathActor* line =
      Draw(1, MarchLineType::SelfMarchLine, {{0, 0}, {12, 0}}, LineArrowType::None, 2.0f, 1.0f);
  line->CreateGo(model.Get());
  EXPECT_FLOAT_EQ(line->PathMoveTotalTime(), 6.0f);
  manager()->Tick(0.1f);
  // The 1 s already marched counts: 1 + 0.1 of 6 s.
  EXPECT_NEAR(line->Progress(), 1.1f / 6.0f, 1e-5f);
  EXPECT_FLOAT_EQ(line->Alpha(), 1.0f);
  // This brings the march to 1 + 44 * 0.1 = 5.4 s, where the line is still opaque. The six ticks
  // after it reach 6 s, so the whole fade lies within the last 0.6 s.
  for (int i = 0; i < 43; ++i)
    manager()->Tick(0.1f);
  EXPECT_FLOAT_EQ(line->Alpha(), 1.0f);
  for (int i = 0; i < 6; ++i)
    manager()->Tick(0.1f);
  EXPECT_NEAR(line->Alpha(), 0.0f, 1e-4f);
}

TEST_F(LinePathTest, TheArrivalArrowShowsForTwoSeconds) {
  LinePathActor* line =
      Draw(1, MarchLineType::OtherMarchLine, {{0, 0}, {5, 0}}, LineArrowType::GreenArrow);
  line->CreateGo(model.Get());
  EXPECT_TRUE(Visible(line->Arrow()));
  // Exactly 2 s, at which the arrow is still shown. The check for its end waits until 2.15 s,
  // clear of rounding in the summed ticks.
  for (int i = 0; i < 20; ++i)
    manager()->Tick(0.1f);
  EXPECT_TRUE(Visible(line->Arrow()));
  manager()->Tick(0.1f);
  manager()->Tick(0.05f);
  EXPECT_FALSE(Visible(line->Arrow()));
}

TEST_F(LinePathTest, RepeatedPointsAndZeroScaleGiveNoNaN) {
  LinePathActor* line = Draw(1, MarchLineType::SelfMarchLine, {{1, 1}, {1, 1}});
  ASSERT_TRUE(line);
  line->CreateGo(model.Get());
  // The second draw comes with the mesh in place, and with scale and speed at zero as well as the
  // length. The first one covered the same point twice before there was a model.
  manager()->DrawPath(1, 0, {{1, 1}, {1, 1}, {1, 1}}, 0.0f, MarchLineType::SelfMarchLine,
                      LineArrowType::None, 0.0f, 0.0f, 0.0f);
  manager()->Tick(0.1f);
  ASSERT_NE(line->LineMesh(), nullptr);
  EXPECT_TRUE(std::isfinite(line->TextureRepeat()));
  for (const velk::Vector3& v : line->LineMesh()->GetVertices())
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
  for (const velk::Vector2& uv : line->LineMesh()->GetUVs(0))
    EXPECT_TRUE(std::isfinite(uv.x));
}

TEST_F(LinePathTest, DeleteAllThenAPreviewComesFromThePreviewPool) {
  Draw(1, MarchLineType::PreLookLine, {{0, 0}, {1, 0}});
  Draw(2, MarchLineType::OtherMarchLine, {{0, 0}, {1, 0}});
  // One line of each kind is given back, so a mix-up of the two pools would show in the next
  // preview.
  manager()->DeleteAllPath();
  EXPECT_EQ(manager()->GetLine(1, MarchLineType::PreLookLine), nullptr);
  EXPECT_EQ(manager()->GetLine(2, MarchLineType::OtherMarchLine), nullptr);
  LinePathActor* again = Draw(3, MarchLineType::PreLookLine, {{0, 0}, {1, 0}});
  again->CreateGo(model.Get());
  velk::Transform* root = again->EndMarker()->GetParent();
  // The pool is told by the name of the topmost object, so the walk goes up from the marker
  // through the model to the root.
  while (root->GetParent())
    root = root->GetParent();
  EXPECT_EQ(root->GetSceneObject()->GetName(), "PreLinePaths");
}

}  // namespace
