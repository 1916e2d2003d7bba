// Marks: spawning, zoom bands and hiding with their script events, picking while placing, colours.
#include <gtest/gtest.h>

#include "../castle/castle_fixture.h"
#include "common/camera/scene_camera_helper.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "world/actors/mark/l_mark.h"
#include "world/actors/mark/mark_manager.h"
#include "world/actors/mark/r_mark.h"

namespace {

using castle_test::CastleWorld;

// A small sign model is registered and the mark manager started before each test. Models load in
// Pump, so a test can zoom or delete a mark before its model is there. TearDown ends the manager,
// so marks and the last zoom do not reach the next test.
class MarkTest : public CastleWorld {
 protected:
  void SetUp() override {
    CastleWorld::SetUp();
    const std::string json = R"({"format": "velk.prefab", "version": 1, "root": {"id": 1,
      "name": "sign", "children": [{"id": 2, "name": "gfx_root_01", "children": [
      {"id": 3, "name": "gfx_common_sign_01_04", "children": [{"id": 4, "name": "guadian"}]}]}]}})";
    // The loader runs long after SetUp has returned, so it captures its own copy of the text. A
    // reference to the local string would dangle.
    velk::BuiltinResources::Register(RMark::kModelPath, [json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(RMark::kModelPath, json, error);
    });
    marks = MarkManager::Instance();
    marks->Start();
  }
  void TearDown() override {
    if (auto* manager = MarkManager::TryInstance()) manager->End();
    CastleWorld::TearDown();
  }
  // The message is handed straight to the manager's handler with nothing but the zoom rate set, so
  // a test needs no camera.
  void Zoom(float rate) {
    LodChangeMessage message;
    message.CurFovVal = rate;
    marks->OnCameraLodChange(&message);
  }
  MarkManager* marks = nullptr;
};

TEST_F(MarkTest, SpawningALiveUidChangesNothingAndDeletingReportsIt) {
  LMark* mark = marks->SpawnMark(61, 8, {4.0f, 6.0f}, 2, true);
  // A uid that is alive gives back its existing mark and ignores every other argument: type 2 and
  // the position (4, 6) stay.
  EXPECT_EQ(marks->SpawnMark(61, 9, {40.0f, 60.0f}, 3, false), mark);
  EXPECT_EQ(mark->GetMarkType(), 2);
  EXPECT_EQ(mark->GetCurPosition(), velk::Vector3(4.0f, 0.0f, 6.0f));
  EXPECT_EQ(marks->GetRMark(61)->GetTarget()->GetSceneObject()->GetName(), "rMark_61");
  marks->DeleteMark(61);
  // Two events in all, one for the spawn and one for the deletion, so the refused second spawn
  // reported nothing. The fourth number is 1 for a mark that appears and 0 for one that goes.
  EXPECT_EQ(Events(), (std::vector<std::string>{"9021 61 2 1 8 1", "9021 61 2 0"}));
  EXPECT_EQ(marks->AliveCount(), 0);
}

TEST_F(MarkTest, ZoomHidesShowsAndSizesTheMark) {
  marks->SpawnMark(62, 8, {0.0f, 0.0f}, 1, false);
  RMark* render = marks->GetRMark(62);
  Zoom(0.23f);  // before the model has loaded: kept and applied once it has
  Pump();
  ASSERT_TRUE(render->ModelLoaded());
  EXPECT_NEAR(render->HeightPart()->GetLocalScale().x, 2.25f, 1e-4f);
  // Euler angles are read back between 0 and 360 degrees, so a tilt of -67.5 appears as 292.5.
  EXPECT_NEAR(render->HeightPart()->GetLocalRotation().EulerAngles().x, 360.0f - 67.5f, 1e-2f);
  EXPECT_NE(marks->GetMarkBandPos(62), velk::Vector3::Zero());
  // The limit lies at 0.05 and belongs to the visible side: 0.049 hides the mark and 0.05 shows it
  // again.
  Zoom(0.049f);
  EXPECT_TRUE(render->IsHidden());
  Zoom(0.05f);
  EXPECT_FALSE(render->IsHidden());
  EXPECT_NEAR(render->HeightPart()->GetLocalScale().x, 2.25f, 1e-4f);  // not resized on showing
  // One copy is kept because both iterators below must come from the same vector. The last two
  // events are compared since the spawn has already reported its own.
  auto events = Events();
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"9021 62 1 0 8 0", "9021 62 1 1 8"}));
}

TEST_F(MarkTest, OnlyPlacingMarksArePicked) {
  marks->SpawnMark(63, 8, {0.0f, 0.0f}, 1, true);
  marks->SpawnMark(64, 8, {9.0f, 0.0f}, 1, false);
  LActor* hit = nullptr;
  EXPECT_TRUE(marks->OnCast(marks->GetRMark(63)->GetTarget()->GetSceneObject(), hit));
  EXPECT_EQ(hit, marks->GetLMark(63));
  // The hit still points to mark 63 from the cast before. A cast that fails has to clear it, or
  // the caller would act on the earlier mark.
  EXPECT_FALSE(marks->OnCast(marks->GetRMark(64)->GetTarget()->GetSceneObject(), hit));
  EXPECT_EQ(hit, nullptr);
}

TEST_F(MarkTest, ColoursComeFromHtmlTextOnly) {
  LMark* mark = marks->SpawnMark(65, 8, {0.0f, 0.0f}, 1, false);
  RMark* render = marks->GetRMark(65);
  mark->ChangeColor("#ff0000");
  EXPECT_EQ(render->MarkColor(), velk::Color::Red());
  // Text that cannot be read as a colour leaves the last good one in place instead of resetting
  // it.
  mark->ChangeColor("not a colour");
  EXPECT_EQ(render->MarkColor(), velk::Color::Red());
}

}  // namespace

// The fixture sits in the unnamed namespace above, whose names remain visible in the rest of this
// source file, so the test can stand outside it.
TEST_F(MarkTest, AMarkSpawnedAfterADeletionShowsWhereItIsPut) {
  // Before the camera's first zoom change, a pooled mark is shown as a new one is.
  marks->SpawnMark(66, 8, {0.0f, 0.0f}, 1, false);
  Pump();
  // The model has loaded by now, so mark 67 takes over a finished render mark and must not keep
  // the old place: it has to stand at (12, 0, 5), not at the origin.
  marks->DeleteMark(66);
  marks->SpawnMark(67, 8, {12.0f, 5.0f}, 1, false);
  Pump();
  RMark* render = marks->GetRMark(67);
  ASSERT_NE(render, nullptr);
  EXPECT_FALSE(render->IsHidden());
  EXPECT_EQ(Events().back(), "9021 67 1 1 8 0");
  EXPECT_EQ(render->GetTarget()->GetPosition(), velk::Vector3(12.0f, 0.0f, 5.0f));

  // Once the zoom is known, a pooled mark takes it: hidden when zoomed out, shown again after.
  Zoom(0.01f);
  marks->DeleteMark(67);
  marks->SpawnMark(68, 8, {1.0f, 1.0f}, 1, false);
  // Neither a zoom change nor Pump lies between the spawn and this check. The mark has to take the
  // last known zoom, 0.01, during the spawn, and its event already says hidden.
  EXPECT_TRUE(marks->GetRMark(68)->IsHidden());
  EXPECT_EQ(Events().back(), "9021 68 1 0 8 0");
  Zoom(0.23f);
  EXPECT_FALSE(marks->GetRMark(68)->IsHidden());
}
