/*
 * Tests two home modes that share nothing but the fixture. The overlay part shows and hides the
 * resource-level areas, checks the corners of their meshes against script settings and follows how
 * detail level and layers decide what is drawn. The card part checks how run speed reaches a
 * model's materials, how a screen point is cast onto the ground, and how card records load from
 * content with defaults for the fields left out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../home_fixture.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/modes/card/card_configs.h"
#include "home/modes/card/card_input_manager.h"
#include "home/modes/card/card_model_skill_action_mgr.h"
#include "home/modes/overlay/res_level_effect_manager.h"

namespace home_test {
namespace {

using velk::Vector3;

class ResLevelOverlayTest : public HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    // The overlay's material comes from this factory, so it has to be registered before the
    // overlay is first shown and asks for it.
    velk::BuiltinResources::Register(
        ResLevelEffectManager::kMaterialPath, []() -> velk::Ref<velk::Asset> {
          auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
          return velk::MakeRef<velk::DataAsset>(ResLevelEffectManager::kMaterialPath,
                                                velk::ClassOf<velk::Material>(), material, "");
        });
    // All expected corners follow from these values: the area spans x 20 to 30 and z 30 to 35, the
    // whole map reaches 100, and detail levels up to 2 show the overlay.
    Run(R"(
      GlobalConfig.GetResLvScale = function() return 100 end
      GlobalConfig.GetHighTowerArea = function() return {x = 20, y = 30, width = 10, height = 5} end
      GlobalConfig.GetShowResLvLod = function() return 2 end)");
    overlay = ResLevelEffectManager::Instance();
    overlay->Start();
  }
  void TearDown() override {
    if (auto* manager = ResLevelEffectManager::TryInstance()) manager->End();
    HomeWorld::TearDown();
  }

  /// The world corners of an area's mesh.
  std::vector<Vector3> Corners(const char* area) const {
    // Nothing here is checked for null, so the overlay must have been shown once before.
    velk::Transform* node = overlay->Root()->GetTransform()->Find(area);
    std::vector<Vector3> corners;
    const velk::Mesh* mesh =
        node->GetSceneObject()->GetComponent<velk::MeshFilter>()->GetSharedMesh();
    // Vertices are local to the node; its transform has to be applied before they can be compared
    // with map positions.
    for (const Vector3& vertex : mesh->GetVertices())
      corners.push_back(node->TransformPoint(vertex));
    return corners;
  }

  ResLevelEffectManager* overlay = nullptr;
};

// Compares within a thousandth, since the corners have passed through float transforms.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(ResLevelOverlayTest, TheOverlayIsBuiltOnceAndDrawnWithinItsDetailLevels) {
  overlay->SetMaskVisible(false);
  EXPECT_EQ(overlay->Root(), nullptr) << "hiding what was never shown builds nothing";
  overlay->SetMaskVisible(true);
  velk::SceneObject* root = overlay->Root();
  ASSERT_NE(root, nullptr);
  overlay->SetMaskVisible(true);
  EXPECT_EQ(overlay->Root(), root);
  EXPECT_FALSE(root->GetActiveSelf()) << "inactive until both materials are in";
  Pump();
  EXPECT_TRUE(root->GetActiveSelf());
  EXPECT_TRUE(overlay->IsDrawn());
  EXPECT_EQ(root->GetLayer(), velk::Layers::kDefault);

  const std::vector<Vector3> high = Corners("HighResRoot");
  ASSERT_EQ(high.size(), 4u);
  // The area's y becomes world z, at a fixed height of 7. Corner 2 lies opposite corner 0, at 20 +
  // 10 and 30 + 5.
  ExpectNear(high[0], {20, 7, 30});
  ExpectNear(high[2], {30, 7, 35});
  const std::vector<Vector3> outer = Corners("LowerResRoot");
  ASSERT_EQ(outer.size(), 8u);
  // The outer mesh ends at the map's scale of 100 and has a vertex on the area's corner at 20, 30,
  // so the two meshes meet there.
  ExpectNear(outer[7], {100, 7, 100});
  ExpectNear(outer[2], {20, 7, 30});

  // The threshold itself still draws: level 2 shows the overlay and level 3 does not.
  overlay->OnLodChange(3);
  EXPECT_FALSE(overlay->IsDrawn()) << "above the threshold";
  overlay->OnLodChange(2);
  EXPECT_TRUE(overlay->IsDrawn());
  overlay->SetMaskVisible(false);
  EXPECT_FALSE(overlay->IsDrawn());
  // Reads a child and not the root, because the move to the hidden layer has to reach the objects
  // below it too.
  EXPECT_EQ(root->GetTransform()->GetChild(0)->GetSceneObject()->GetLayer(),
            velk::Layers::NameToLayer("InVisableLayer"));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

class CardModeTest : public HomeWorld {};

TEST_F(CardModeTest, TheRunSpeedDarkensAndFreezesASlowedModel) {
  velk::SceneObject* model = velk::SceneObject::Create("card");
  // The renderer sits on a child, so the component must search below its own object to find it.
  velk::SceneObject* body = velk::SceneObject::Create("body", model->GetTransform());
  auto* skin = body->AddComponent<velk::SkinnedMeshRenderer>();
  auto* player = model->AddComponent<CardModelSkillActionMgr>();
  struct Case {
    float speed;
    float dark;
    float animation;
  };
  // Each speed flips the result of the one before, so a value left over from the last pass would
  // fail. Below 1 the model is dark and its animation stands still, at 0.5 as much as at 0; from 1
  // up it is bright and animates at 1, even for 2.
  for (const Case& c : {Case{0.5f, 1, 0}, Case{1, 0, 1}, Case{0, 1, 0}, Case{2, 0, 1}}) {
    player->SetRunSpeed(c.speed);
    // A fresh block each time, so the values read can only come from the renderer.
    velk::MaterialPropertyBlock block;
    skin->GetPropertyBlock(block);
    EXPECT_EQ(block.GetFloat("_EnableDark"), c.dark) << c.speed;
    EXPECT_EQ(block.GetFloat("_AniSpeed"), c.animation) << c.speed;
    EXPECT_EQ(player->runSpeed, c.speed);
  }
}

TEST_F(CardModeTest, TheGroundPointLiesUnderTheTap) {
  velk::SceneObject* eye = velk::SceneObject::Create("eye");
  auto* camera = eye->AddComponent<velk::Camera>();
  eye->GetTransform()->SetPosition({0, 10, -10});
  // From 10 up and 10 back, a view tilted down by 45 degrees goes 10 forward while it drops 10, so
  // its centre meets the ground at the origin.
  eye->GetTransform()->SetEulerAngles({45, 0, 0});
  // Dividing by 2.0f keeps the half pixel of an odd width or height.
  const velk::Vector2 centre(camera->PixelWidth() / 2.0f, camera->PixelHeight() / 2.0f);
  ExpectNear(CardInputManager::GroundPoint(camera, centre), {0, 0, 0});
}

TEST_F(CardModeTest, CardRecordsLoadFromContentWithTheirDefaults) {
  // A timeline of two kinds of action, each keeping the defaults that its content leaves out.
  const std::string timeline = R"({"format": "velk.data", "version": 1,
    "type": "CardSkillActionConfig", "fields": {"actionList": [
      {"$type": "CardActionDataCamera", "fields": {"actionTime": 0.5, "duration": 0.2}},
      {"$type": "CardActionDataBullet", "fields": {"bulletData": {"speed": 12}}}]}})";
  std::string error;
  velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("timeline", timeline, error);
  ASSERT_TRUE(asset) << error;
  const auto* config = asset->ValueAs<CardSkillActionConfig>();
  ASSERT_NE(config, nullptr);
  ASSERT_EQ(config->actionList.size(), 2u);
  // The list holds a base type, and "$type" in the content decides the class of each entry, hence
  // the cast.
  const auto* shake = velk::Cast<CardActionDataCamera>(config->actionList[0].Get());
  ASSERT_NE(shake, nullptr);
  // The content names no actionType; the 4 here and the 2 below come from the classes themselves.
  EXPECT_EQ(shake->actionType, 4);
  EXPECT_EQ(shake->actionTime, 0.5f);
  EXPECT_EQ(shake->vibrato, Vector3(1, 1, 1));
  const auto* shot = velk::Cast<CardActionDataBullet>(config->actionList[1].Get());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->actionType, 2);
  // A nested record is filled field by field: speed is taken from the content while
  // bulletMoveAction keeps its default.
  EXPECT_EQ(shot->bulletData.speed, 12.0f);
  EXPECT_EQ(shot->bulletData.bulletMoveAction, 1);
  EXPECT_EQ(shot->hitData.damageRatio, 1.0f);
  EXPECT_TRUE(shot->GetResPathList().empty());

  // The sample's card map names its stage and places both teams of five.
  std::ifstream in(std::string(VELK_SAMPLE_DIR) + "/bundles/asset/cardmapdata1/CardMapData1.asset",
                   std::ios::binary);
  // Stream buffer iterators copy the bytes as they are, whitespace included. A file that cannot be
  // opened gives empty text, which is no valid JSON, so the test stops at the next assertion.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  velk::Ref<velk::DataAsset> card = velk::DataAsset::FromJson("card map", text, error);
  ASSERT_TRUE(card) << error;
  const auto* map = card->ValueAs<CardMapData>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->sceneResName, "models/card/CardStage");
  EXPECT_EQ(map->attackPos.size(), CardMapData::kPlaces);
  EXPECT_EQ(map->defendPos.size(), CardMapData::kPlaces);
  // Guards against both teams being left on the same default place.
  EXPECT_NE(map->attackPos[0], map->defendPos[0]);
}

}  // namespace
}  // namespace home_test
