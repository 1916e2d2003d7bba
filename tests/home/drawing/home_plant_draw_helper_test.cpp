/*
 * Registers plants with a HomePlantDrawHelper from script, moves them between states and reads
 * back both the helper's data per type and the draws queued for a frame. The fixture serves a
 * garden prefab whose helper lists two plant models, one with a Born clip of 45 frames and one
 * with a Born clip of none. SetPlantInfo must come before UpdatePlantInfo, because registering
 * alone shows nothing and updating a listed but unregistered type is an error. Served assets are
 * shared by the tests, while the garden is built anew for each.
 */
#include "home/drawing/home_plant_draw_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "common/camera/scene_camera_helper.h"
#include "engine/anim/template_instance.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/shader.h"
#include "home_draw_fixture.h"

namespace {

/// Clips by animation type: Idle (0), IdleA (13), Win (16) and Born (18); the rest are absent.
std::string Clips(int bornFrames) {
  // The position in the array is the animation type, so the gaps need entries too: types without a
  // clip get start 0 and count 0, which keeps Born at index 18 of 19 entries.
  std::string clips;
  for (int type = 0; type <= 18; ++type) {
    int start = 0;
    int count = 0;
    if (type == 0) start = 10, count = 30;
    if (type == 13) start = 100, count = 20;
    if (type == 16) start = 200, count = 15;
    if (type == 18) start = 300, count = bornFrames;
    clips += (clips.empty() ? "" : ",") + std::string(R"({"StartFrame": )") +
             std::to_string(start) + R"(, "FrameCount": )" + std::to_string(count) + "}";
  }
  return "[" + clips + "]";
}

// The mesh sits on BaseModel with its clip table on the controller beside it. The Shadow child has
// a renderer with its own material, which is why one plant type yields two draws.
void ServePlant(const std::string& path, int bornFrames) {
  home_test::ServePrefab(
      path, R"({"id": 1, "name": "plant", "children": [{"id": 2,
      "name": "BaseModel", "components": [)" +
                home_test::DrawnComponents(3, "home/plants/mesh", "home/plants/mat") +
                R"(, {"id": 5, "type": "SpriteBakerAnimController", "fields": {"AnimFrameInfo": )" +
                Clips(bornFrames) + R"(}}], "children": [{"id": 6, "name": "Shadow", "components": [
        {"id": 7, "type": "MeshRenderer", "fields": {"_materials": [
          {"$asset": "home/plants/shadow"}]}}]}]}]})");
}

class HomePlantTest : public home_test::HomeDrawWorld {
 protected:
  void SetUp() override {
    HomeDrawWorld::SetUp();
    // SetUp runs before each test, but the flag is static, so the first test serves the assets and
    // later ones reuse them.
    if (!served) {
      home_test::ServeObject("home/plants/mesh", velk::Mesh::CreateQuad(1.0f));
      home_test::ServeObject("home/plants/mat",
                             velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")));
      home_test::ServeObject("home/plants/shadow",
                             velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")));
      ServePlant("home/plants/wheat", 45);
      ServePlant("home/plants/stump", 0);
      home_test::ServePrefab("home/plants/garden", R"({"id": 1, "name": "garden",
          "components": [{"id": 2, "type": "HomePlantDrawHelper", "fields": {"plantResList": [
            {"plantType": 1, "plantGO": {"$asset": "home/plants/wheat"}},
            {"plantType": 2, "plantGO": {"$asset": "home/plants/stump"}},
            {"plantType": 0, "plantGO": {"$asset": "home/plants/wheat"}}]}}]})");
      served = true;
    }
    velk::SceneObject* garden =
        velk::InstantiateTemplate(velk::BuiltinResources::Load("home/plants/garden").Get());
    // Moved off the origin so that plant positions prove to be relative to the helper's object: a
    // plant at x 1, z 2 must show up at x 11, z 22.
    garden->GetTransform()->SetPosition({10.0f, 0.0f, 20.0f});
    plants = garden->GetComponent<HomePlantDrawHelper>();
    Give("plants", plants);
    Run(R"(
      function Plant(state, x, z) return {state = state, rotate = 90, x = x, z = z} end
      area = {{x = 0, y = 0}, {x = 40, y = 40}}
    )");
  }
  const std::vector<velk::QueuedDraw>& DrawnFrame() {
    // The queue is global and is emptied first, so afterwards it holds just this frame's draws.
    // The result refers to that queue rather than copying it, so the next call overwrites what an
    // earlier result shows.
    velk::FrameDraws().clear();
    Frame();
    return velk::FrameDraws();
  }
  // The index counts within the upload list, so it must be below the number of plants shown, and
  // the type must have draw data.
  float StartFrameOf(int type, int drawn) const {
    return plants->DrawDataOf(type)->uploadStartFrames[size_t(drawn)];
  }

  HomePlantDrawHelper* plants = nullptr;
  static inline bool served = false;
};

TEST_F(HomePlantTest, ABornPlantHandsOverToIdleWhenItsClipEnds) {
  Run("plants:SetPlantInfo(1, {Plant(1, 1, 2), Plant(1, 3, 4)}, area)");
  EXPECT_TRUE(DrawnFrame().empty()) << "registered plants wait for their first update";

  // Keys count from 0, unlike the script's own arrays, so this shows the first plant and leaves
  // the second hidden. State 2 starts Born.
  Run("plants:UpdatePlantInfo(1, {0}, {Plant(2, 1, 2)})");
  const auto& draws = DrawnFrame();
  ASSERT_EQ(draws.size(), 2u) << "the plant, then its shadow";
  const PlantDrawData* data = plants->DrawDataOf(1);
  EXPECT_EQ(draws[0].material, data->material);
  EXPECT_EQ(draws[1].material, data->shadowMaterial);
  ASSERT_EQ(draws[0].matrices.size(), 1u);
  const velk::Vector3 at = draws[0].matrices[0].GetPosition();
  EXPECT_NEAR(at.x, 11.0f, 1e-5f);
  EXPECT_NEAR(at.y, 0.01f, 1e-6f);
  EXPECT_NEAR(at.z, 22.0f, 1e-5f);
  const velk::Vector3 forward = draws[0].matrices[0].MultiplyVector({0, 0, 1});
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f) << "90 degrees turn +z toward +x";
  EXPECT_EQ(draws[0].block.GetFloatArray(velk::PropertyToID("_StartFrame"))[0], 300.0f);
  EXPECT_EQ(StartFrameOf(1, 0), 300.0f) << "Born";

  // 45 frames of Born run 1.5 s: the follow-up starts in the frame that reaches it.
  int frames = 1;
  // The count starts at 1 for the frame already drawn above; the cap of 100 ends the loop if the
  // hand-over never comes.
  while (StartFrameOf(1, 0) == 300.0f && frames < 100) {
    DrawnFrame();
    ++frames;
  }
  EXPECT_NEAR(frames, 45, 1);
  EXPECT_EQ(StartFrameOf(1, 0), 10.0f) << "Idle";
  EXPECT_EQ(data->animTypes[0], PlantDrawData::kFollowUp);

  // State 3 plays Win, then IdleA; state 1 hides the plant and the type stops drawing.
  Run("plants:UpdatePlantInfo(1, {1}, {Plant(3, 3, 4)})");
  // Plant 0 stays in its Idle and plant 1 joins it, so two matrices are uploaded.
  EXPECT_EQ(data->uploadMatrixs.size(), 2u);
  EXPECT_EQ(StartFrameOf(1, 1), 200.0f);
  Run("plants:UpdatePlantInfo(1, {0, 1}, {Plant(1, 1, 2), Plant(1, 3, 4)})");
  EXPECT_TRUE(data->uploadMatrixs.empty());
  EXPECT_TRUE(DrawnFrame().empty());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HomePlantTest, BadKeysAndStatesAreScriptErrorsThatChangeNothing) {
  Run("plants:SetPlantInfo(1, {Plant(1, 1, 2)}, area)");
  // With one plant registered, 0 is the sole valid key: 1 and -1 fall outside, states 4 and 7 are
  // unknown, and the fourth call gives two keys for a single record.
  for (const char* call : {
           "plants:UpdatePlantInfo(1, {1}, {Plant(2, 0, 0)})",
           "plants:UpdatePlantInfo(1, {-1}, {Plant(2, 0, 0)})",
           "plants:UpdatePlantInfo(1, {0}, {Plant(4, 0, 0)})",
           "plants:UpdatePlantInfo(1, {0, 0}, {Plant(2, 0, 0)})",
           "plants:UpdatePlantInfo(2, {0}, {Plant(2, 0, 0)})",  // never registered
           "plants:SetPlantInfo(2, {Plant(7, 0, 0)}, area)",
       }) {
    Run(std::string("ok = pcall(function() ") + call + " end)");
    EXPECT_FALSE(Global<bool>("ok")) << call;
  }
  // The fourth call's first key is good by itself, so an empty list shows that a bad call is
  // refused before part of it is applied.
  EXPECT_TRUE(plants->DrawDataOf(1)->uploadMatrixs.empty());
  EXPECT_EQ(plants->DrawDataOf(3), nullptr) << "type 0 entries are skipped";
  Run("plants:UpdatePlantInfo(2, {}, {})");                 // no keys: nothing to do
  Run("plants:UpdatePlantInfo(9, {0}, {Plant(2, 0, 0)})");  // no template: nothing to do
}

TEST_F(HomePlantTest, RegistrationsAreKeptUntilClearAndOnlyRegisteredTypesDraw) {
  Run(R"(
    plants:SetPlantInfo(1, {Plant(1, 1, 2)}, area)
    plants:SetPlantInfo(2, {Plant(1, 5, 5)}, area)
    plants:UpdatePlantInfo(1, {0}, {Plant(2, 1, 2)})
    plants:UpdatePlantInfo(2, {0}, {Plant(2, 5, 5)})
  )");
  // Two types with one plant each give a plant draw and a shadow draw apiece.
  EXPECT_EQ(DrawnFrame().size(), 4u);
  Run("plants:SetPlantInfo(1, {Plant(1, 0, 0), Plant(1, 0, 0)}, area)");
  EXPECT_EQ(plants->DrawDataOf(1)->matrixs.size(), 1u) << "a second registration is ignored";

  // Clear lets type 2 be registered afresh; type 1 is not, so its draws are gone although it was
  // showing before.
  Run("plants:Clear() plants:SetPlantInfo(2, {Plant(1, 5, 5)}, area)");
  Run("plants:UpdatePlantInfo(2, {0}, {Plant(3, 5, 5)})");
  const auto& draws = DrawnFrame();
  ASSERT_EQ(draws.size(), 2u) << "only the type registered again";
  // The garden's x of 10 plus the plant's 5.
  EXPECT_EQ(draws[0].matrices[0].GetPosition().x, 15.0f);
}

TEST_F(HomePlantTest, AnUnseenTypeStillAdvancesAndAClipOfNoFramesNeverEnds) {
  EnterHomeCamera();
  SceneCameraHelper* view = CameraManager::Instance()->GetSceneCameraInfo(CamEnum::Home);
  ASSERT_NE(view, nullptr);
  // The view spans 498 to 502 on both axes, so the plants at 11, 22 are culled.
  view->CurViewPort.SetSize({4.0f, 4.0f});
  view->CurViewPort.SetCenter({500.0f, 500.0f});
  Run(R"(
    plants:SetPlantInfo(1, {Plant(1, 1, 2)}, area)
    plants:SetPlantInfo(2, {Plant(1, 1, 2)}, area)
    plants:UpdatePlantInfo(1, {0}, {Plant(2, 1, 2)})
    plants:UpdatePlantInfo(2, {0}, {Plant(2, 1, 2)})
  )");
  // Sixty frames are enough for the 45 frames of type 1's Born to run out while nothing is drawn.
  for (int i = 0; i < 60; ++i)
    EXPECT_TRUE(DrawnFrame().empty()) << "out of view";
  EXPECT_EQ(StartFrameOf(1, 0), 10.0f) << "the chain went on out of view";
  EXPECT_EQ(StartFrameOf(2, 0), 300.0f) << "a Born of no frames never hands over";
}

}  // namespace

TEST_F(HomePlantTest, AnObjectOfTheSceneServesAsATemplateAsItStands) {
  // The scripts list the types of a helper that they make switched off, then switch it on.
  velk::SceneObject* model =
      velk::InstantiateTemplate(velk::BuiltinResources::Load("home/plants/wheat").Get());
  Give("model", model);
  // The object is switched off before the component is added, so plantResList is filled by the
  // time the helper becomes active. The variable built stays global for the C++ side to fetch.
  Run(R"(
    local object = Native.SceneObject.Create("garden")
    object:SetActive(false)
    built = object:AddComponent("HomePlantDrawHelper")
    built.plantResList = {{plantType = 7, plantGO = model}}
    object:SetActive(true)
    built:SetPlantInfo(7, {Plant(1, 0, 0)}, area)
    built:UpdatePlantInfo(7, {0}, {Plant(3, 0, 0)})
  )");
  velk::Ref<velk::Object> built = Global<velk::Ref<velk::Object>>("built");
  ASSERT_NE(built, nullptr);
  const PlantDrawData* data = static_cast<HomePlantDrawHelper*>(built.Get())->DrawDataOf(7);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->uploadStartFrames[0], 200.0f) << "Win, from the object's clip table";
  EXPECT_TRUE(model->IsActiveInHierarchy()) << "the template object is left as it is";
}
