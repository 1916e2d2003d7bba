/*
 * Checks the guide's finished flag, its hiding of map cells and its touch mask against a live
 * script state. GuideTest is HomeWorld under another name, so each test starts with the fixture's
 * scripts loaded, and Run changes what those scripts answer. The mask test builds its own panels
 * and runs Frame before it asks where touches go.
 */
#include "home/guide/guide_manager.h"

#include <gtest/gtest.h>

#include "../home_fixture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "home/guide/guide_mask.h"

namespace home_test {
namespace {

using GuideTest = HomeWorld;

TEST_F(GuideTest, TheGuideStateComesFromTheScriptsAndTheFacade) {
  Run("guideFinished = true");
  EXPECT_TRUE(GuideManager::Instance()->GetNewGuideFinish());
  EXPECT_FALSE(GuideManager::Instance()->IsNewGuideAnimation());
  // The global guideFinished is still true here, so the false read next shows that a value set
  // through the facade wins over the scripts' answer.
  Run("Native.GuideManager.Instance.NewGuideFinish = false");
  EXPECT_FALSE(GuideManager::Instance()->GetNewGuideFinish());
}

TEST_F(GuideTest, TheBuilderOutAreaHidesItsSquareOfCellsOnly) {
  GuideManager* guide = GuideManager::Instance();
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 15; ++y)
      ASSERT_TRUE(guide->CheckShowQuad(x, y)) << "off: every cell shows";
  // The scripts' corner cell 112 is (2, 2) and the square 3 cells: cells 7 to 10 both ways.
  guide->SetShowBuilderOutArea(true);
  for (int x = 7; x <= 10; ++x)
    for (int y = 7; y <= 10; ++y)
      EXPECT_FALSE(guide->CheckShowQuad(x, y)) << x << ", " << y;
  // Each pair lies one cell beyond one side of the square: x 6 and 11, then y 6 and 11.
  for (auto [x, y] : {std::pair{6, 8}, {11, 8}, {8, 6}, {8, 11}})
    EXPECT_TRUE(guide->CheckShowQuad(x, y)) << x << ", " << y;
}

TEST_F(GuideTest, TheMaskPassesTouchesOnlyOverTheHighlightedControl) {
  velk::SceneObject* panel = velk::RectTransform::CreateObject("guide", nullptr);
  static_cast<velk::RectTransform*>(panel->GetTransform())->SetSizeDelta({1000, 500});
  panel->GetTransform()->SetPosition({500, 250, 0});
  GuideMask* mask = panel->AddComponent<GuideMask>();
  Frame();
  EXPECT_FALSE(mask->IsRaycastLocationValid({500, 250}, nullptr)) << "no target: all pass";

  velk::SceneObject* highlight = velk::RectTransform::CreateObject("target", panel->GetTransform());
  static_cast<velk::RectTransform*>(highlight->GetTransform())->SetSizeDelta({100, 50});
  highlight->GetTransform()->SetPosition({300, 200, 0});
  velk::SceneObject* later = velk::RectTransform::CreateObject("guide2", nullptr);
  later->GetTransform()->SetPosition({500, 250, 0});
  // Keeps the world position, so the target stays around (300, 200), and (310, 205) is inside its
  // 100 x 50 area while (100, 100) is not.
  highlight->GetTransform()->SetParent(later->GetTransform(), true);
  GuideMask* highlighted = later->AddComponent<GuideMask>();
  static_cast<velk::RectTransform*>(later->GetTransform())->SetSizeDelta({1000, 500});
  Frame();
  // False means the mask does not take the touch, so it falls through to what lies beneath.
  EXPECT_FALSE(highlighted->IsRaycastLocationValid({310, 205}, nullptr)) << "inside passes";
  EXPECT_TRUE(highlighted->IsRaycastLocationValid({100, 100}, nullptr)) << "outside is caught";
  EXPECT_TRUE(highlighted->Raycast({100, 100}));
  EXPECT_FALSE(highlighted->Raycast({310, 205}));
  highlighted->SetAllowFilter(false);
  EXPECT_TRUE(highlighted->IsRaycastLocationValid({310, 205}, nullptr)) << "unfiltered";
}

}  // namespace
}  // namespace home_test
