// The building view on a model with a manifest: the build-up progress and the hit flash written
// into the renderer's property block.
#include <gtest/gtest.h>

#include <cmath>

#include "../castle/castle_fixture.h"
#include "engine/base/clock.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_object.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/city_building_builder.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/building/r_building_view.h"
#include "world/actors/building/r_city_building.h"

namespace {

using castle_test::CastleWorld;

// Each test starts with one main building whose model is already loaded, so its renderer can be
// read straight away. The order in SetUp matters: the template and the model record must exist
// before the building is spawned, and the load must be delivered before the view is inspected.
class BuildingViewTest : public CastleWorld {
 protected:
  void SetUp() override {
    CastleWorld::SetUp();
    // The clock is a member of the fixture, so TearDown takes it out of velk::Time again;
    // otherwise the time source would point at a destroyed object once the test ends.
    velk::Time::SetSource(&clock);
    AddPrefab("models/prefabs/citybuild", {"model"});
    const std::string path = "models/prefabs/keep";
    // The ModelSize height of 2 and the child's y scale of 3 feed the height checked in the
    // build-up test. The reference to id 4 makes the child's MeshRenderer the one building
    // renderer that SetUp asserts.
    const std::string json = R"({"format": "velk.prefab", "version": 1, "root": {"id": 1,
      "name": "keep", "components": [{"id": 2, "type": "BuildManifest", "fields": {
        "ModelSize": {"x": 1, "y": 2, "z": 1}, "_buldingsRenderes": [{"$ref": 4}]}}],
      "children": [{"id": 3, "name": "body", "scale": [1, 3, 1],
        "components": [{"id": 4, "type": "MeshRenderer"}]}]}})";
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      auto prefab = velk::PrefabAsset::FromJson(path, json, error);
      EXPECT_TRUE(prefab) << error;
      return prefab;
    });
    Run(R"(models = { [1] = {skin = "models/prefabs/keep", scale = 1, inCityScale = 1} })");
    root = velk::SceneObject::Create("city")->GetTransform();
    builder = velk::MakeRef<CityBuildingBuilder>(9100, 1, root, true);
    building = builder->SpawnMainBuilding(55, 1, 10, 1, {4, 4}, false, false, false);
    Pump();
    view = BuildingManager::Instance()->GetRBuilding(1)->GetCurrBuild();
    ASSERT_TRUE(view->ModelLoaded());
    ASSERT_EQ(view->BuildingRendererCount(), 1);
    renderer = view->GetRoot()->GetComponentInChildren<velk::MeshRenderer>(true);
  }
  void TearDown() override {
    CastleWorld::TearDown();
    velk::Time::SetSource(nullptr);
  }
  float Value(const char* name) {
    // A fresh block for each read means the result comes from the renderer and not from an earlier
    // read.
    auto block = velk::MakeRef<velk::MaterialPropertyBlock>();
    renderer->GetPropertyBlock(*block);
    return block->GetFloat(name);
  }
  velk::Color ColourOf(const char* name) {
    auto block = velk::MakeRef<velk::MaterialPropertyBlock>();
    renderer->GetPropertyBlock(*block);
    return block->GetColor(name);
  }

  velk::ManualTimeSource clock;
  velk::Transform* root = nullptr;
  velk::Ref<CityBuildingBuilder> builder;
  LCityBuilding* building = nullptr;
  RBuildingView* view = nullptr;
  velk::MeshRenderer* renderer = nullptr;
};

TEST_F(BuildingViewTest, BuildUpProgressRunsFromTheTimeAlreadySpentAndStaysInRange) {
  velk::Ref<velk::Shader> shader = velk::Shader::Parse(
      "@shader Test/BuildUp\n@pass Forward\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n");
  ASSERT_TRUE(shader);
  velk::ShaderLibrary::Register(shader.Get());
  // With 30 seconds left of 100, 70 are already spent, so the progress starts at (100 - 30) / 100
  // = 0.7. The shader is found by its name, which is why it is registered first.
  building->BeginBuildingUpDate("Velk/Unlit", "Test/BuildUp", 30.0f, 100.0f, true);
  EXPECT_TRUE(view->ShaderReplaced());
  EXPECT_TRUE(view->BuildUpTicking());
  view->TickBuilding(0.0f);
  EXPECT_FLOAT_EQ(Value("_Progress"), 0.7f);
  // The model's height times the renderer's world scale, the main building's own scale included.
  EXPECT_FLOAT_EQ(Value("_ModelHeight"), 2.0f * 3.0f * 4.0f / 63.0f);
  // 0.7 + 45 / 100 would be 1.15; the progress is held at 1 and reaching it stops the ticking.
  view->TickBuilding(45.0f);
  EXPECT_FLOAT_EQ(Value("_Progress"), 1.0f);
  EXPECT_FALSE(view->BuildUpTicking());
  // 150 seconds left of 100 lies outside the range, and the progress still comes out as 1.
  building->BeginBuildingDowngrade("Velk/Unlit", "Test/BuildUp", 150.0f, 100.0f, false);
  EXPECT_FLOAT_EQ(Value("_Progress"), 1.0f);
  EXPECT_FLOAT_EQ(Value("_VertexMotion"), 1.0f);
  building->ResetBuildingUpdate();
  EXPECT_FALSE(view->ShaderReplaced());
  // The library is shared, so the test shader is removed before other tests run.
  velk::ShaderLibrary::Clear();
}

TEST_F(BuildingViewTest, AHitFlashesRedFadesAfterItsLifeAndEndsAtItsFirstDarkPoint) {
  CastleManager::Instance()->SpawnCastle(9100, 3, {0.0f, 0.0f, 0.0f}, true, 1, nullptr, 1.0f, 1.0f,
                                         1.0f);
  // The flash gets a life of 0.1 seconds. The Fresnel switch and power are written by this call
  // itself, before the first tick.
  building->OnBuildingHit(true, 0.1f, false);
  EXPECT_TRUE(view->HitFlashRunning());
  EXPECT_EQ(Value("_Fresnel"), 1.0f);
  EXPECT_EQ(Value("_FresnelPower"), 4.0f);
  view->TickBuilding(0.0f);
  EXPECT_NEAR(ColourOf("_FresnelColor").a, 1.0f, 1e-5f);
  // 0.2 seconds is past the life of 0.1, which starts the fade but does not end the flash. The
  // ticks pass a step of 0, so the flash follows the clock, while the build-up advances by the
  // step it is given.
  clock.Advance(0.2);
  view->TickBuilding(0.0f);
  EXPECT_TRUE(view->HitFlashFading());
  clock.Advance(0.59);  // near pi / 8: the pulse reaches its dark point
  view->TickBuilding(0.0f);
  EXPECT_FALSE(view->HitFlashRunning());
  // Ending the flash puts the power back to 1 as well as switching the effect off.
  EXPECT_EQ(Value("_Fresnel"), 0.0f);
  EXPECT_EQ(Value("_FresnelPower"), 1.0f);
}

}  // namespace
