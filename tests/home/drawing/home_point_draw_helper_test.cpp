/*
 * Checks two drawing helpers through script and direct calls. HomePointDrawHelper turns a path, or
 * a given list of positions, into one matrix per dot and queues them together as a single draw;
 * SetParamData supplies its material and spacing. HomeWorkMaterialHelper moves an object's
 * renderer to a copy of its material at the first value set, so a change to one object doesn't
 * reach others that share the material.
 */
#include "home/drawing/home_point_draw_helper.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/frame_draws.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_object.h"
#include "home/drawing/home_work_material_helper.h"
#include "home_draw_fixture.h"

namespace {

using velk::Vector3;

class HomeDotsTest : public home_test::HomeDrawWorld {
 protected:
  HomePointDrawHelper* Make() {
    auto* dots = velk::SceneObject::Create("dots")->AddComponent<HomePointDrawHelper>();
    Give("dots", dots);
    return dots;
  }
};

TEST_F(HomeDotsTest, DotsAreSpacedAlongTheGroundAcrossCorners) {
  struct Case {
    const char* what;
    std::vector<Vector3> path;
    std::vector<Vector3> dots;
  };
  const float h = HomePointDrawHelper::kDotHeight;
  // The first and last entries are the path's own ends; between them dots fall every 1.5 of ground
  // distance. With two legs of 2, the 0.5 left over puts the next dot 1.0 up the second leg. In
  // the third case the 0.3 leg is too short for the 1.0 still due, and the next dot lies at 1.2,
  // which is 1.5 - 0.3 and not 1.5 - 0.8. In the last case the dot at z 1.5 shows that the slope's
  // extra length doesn't count.
  const std::vector<Case> cases = {
      {"a straight 4.6",
       {{0, 0, 0}, {4.6f, 0, 0}},
       {{0, 0, 0}, {1.5f, h, 0}, {3.0f, h, 0}, {4.5f, h, 0}, {4.6f, 0, 0}}},
      {"two legs of 2: the spacing carries round the corner",
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}},
       {{0, 0, 0}, {1.5f, h, 0}, {2, h, 1}, {2, 0, 2}}},
      {"a leg of 0.3 gets no dot and restarts the spacing",
       {{0, 0, 0}, {2, 0, 0}, {2.3f, 0, 0}, {2.3f, 0, 3}},
       {{0, 0, 0}, {1.5f, h, 0}, {2.3f, h, 1.2f}, {2.3f, h, 2.7f}, {2.3f, 0, 3}}},
      {"two points on one spot", {{1, 2, 1}, {1, 5, 1}}, {{1, 2, 1}, {1, 5, 1}}},
      {"the ends keep their heights", {{0, 3, 0}, {0, 1, 2}}, {{0, 3, 0}, {0, h, 1.5f}, {0, 1, 2}}},
  };
  // One helper lays out the cases in turn, so matching sizes also show that a new path replaces
  // the previous dots.
  HomePointDrawHelper* dots = Make();
  for (const Case& c : cases) {
    dots->GetDrawPoints(c.path);
    const auto& got = dots->Positions();
    ASSERT_EQ(got.size(), c.dots.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR((got[i] - c.dots[i]).Magnitude(), 0.0f, 1e-4f) << c.what << " dot " << i;
      EXPECT_NEAR((dots->Matrices()[i].GetPosition() - c.dots[i]).Magnitude(), 0.0f, 1e-4f);
    }
  }
  // No path: the positions are emptied and the dots shown stay.
  dots->GetDrawPoints({});
  EXPECT_TRUE(dots->Positions().empty());
  // Three is the dot count of the last case in the table.
  EXPECT_EQ(dots->Matrices().size(), 3u);
}

TEST_F(HomeDotsTest, OneDrawForAllDotsAndASpacingThatCannotAdvanceIsRefused) {
  HomePointDrawHelper* dots = Make();
  Give("dotMaterial", velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")).Get());
  // 0/0 is NaN, which a plain test for zero or less lets through, so it gets its own entry.
  for (const char* spacing : {"0", "-1", "0/0"}) {
    Run(std::string("ok = pcall(function() dots:SetParamData(dotMaterial, 1, ") + spacing +
        ") end)");
    EXPECT_FALSE(Global<bool>("ok")) << spacing;
  }
  EXPECT_EQ(dots->per, 1.5f) << "a refused call changes nothing";
  EXPECT_EQ(dots->homeTerrainMaterial, nullptr);

  Run("dots:SetParamData(dotMaterial, 0.4, 1)");
  // Both positions share one rotation and scale: +z turned by 90 degrees and scaled by 2 becomes
  // (2, 0, 0).
  Run("dots:SetPosData({Native.Vector3(1, 0, 1), Native.Vector3(2, 0, 2)}, "
      "Native.Vector3(0, 90, 0), 2)");
  velk::FrameDraws().clear();
  Frame();
  ASSERT_EQ(velk::FrameDraws().size(), 1u);
  const velk::QueuedDraw& draw = velk::FrameDraws()[0];
  ASSERT_EQ(draw.matrices.size(), 2u);
  EXPECT_NEAR(draw.matrices[0].MultiplyVector({0, 0, 1}).x, 2.0f, 1e-5f) << "turned and scaled";
  EXPECT_FALSE(draw.castShadows);
  EXPECT_TRUE(draw.receiveShadows);

  Run("dots:ClearAllPoint()");
  velk::FrameDraws().clear();
  Frame();
  EXPECT_TRUE(velk::FrameDraws().empty());

  // A spacing written straight into the field is refused when a line is laid out.
  dots->per = 0.0f;
  EXPECT_THROW(dots->GetDrawPoints({{0, 0, 0}, {1, 0, 0}}), velk::ArgumentError);
}

TEST_F(HomeDotsTest, TheWorkMaterialIsAPrivateCopyUntilTheOwnOneIsGivenBack) {
  auto shared = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  std::vector<velk::MeshRenderer*> renderers;
  std::vector<HomeWorkMaterialHelper*> helpers;
  // Both renderers start on one material, so a change leaking through it would show on the second
  // object.
  for (const char* name : {"field", "house"}) {
    velk::SceneObject* object = velk::SceneObject::Create(name);
    renderers.push_back(object->AddComponent<velk::MeshRenderer>());
    renderers.back()->SetSharedMaterial(shared.Get());
    helpers.push_back(object->AddComponent<HomeWorkMaterialHelper>());
  }
  Give("work", helpers[0]);
  Run("work:SetOrginalMaterial()");
  EXPECT_EQ(renderers[0]->GetSharedMaterial(), shared.Get()) << "nothing remembered yet";

  Run("work:SetAlpha(0.5) work:SetProcess(0.25)");
  // Kept to follow the same copy through the later calls, even once the renderer no longer shows
  // it.
  velk::Material* copy = renderers[0]->GetSharedMaterial();
  ASSERT_NE(copy, shared.Get());
  EXPECT_EQ(copy->GetFloat("_AlphaScale"), 0.5f);
  EXPECT_EQ(copy->GetFloat("_Progress"), 0.25f);
  EXPECT_EQ(renderers[1]->GetSharedMaterial(), shared.Get()) << "the other object is untouched";
  EXPECT_EQ(shared->GetFloat("_AlphaScale"), 1.0f) << "the shared material keeps its own";

  Run("work:SetMaterialTransparent()");
  // The transparent settings land on the existing copy; no second one is made.
  EXPECT_EQ(copy->GetRenderQueue(), 3000);
  EXPECT_EQ(copy->GetFloat("_SrcBlend"), 5.0f);
  EXPECT_EQ(copy->GetFloat("_DstBlend"), 10.0f);
  EXPECT_EQ(copy->GetFloat("_ZWrite"), 0.0f);
  EXPECT_EQ(copy->GetFloat("_BlendMode"), 1.0f);
  EXPECT_EQ(copy->GetTag("RenderType"), "Transparent");

  // The order matters: the renderer is back on the shared material when the alpha is set, so the
  // value reaches the copy without being seen.
  Run("work:SetOrginalMaterial() work:SetAlpha(1)");
  EXPECT_EQ(renderers[0]->GetSharedMaterial(), shared.Get());
  EXPECT_EQ(helpers[0]->Copy(), copy);
  EXPECT_EQ(copy->GetFloat("_AlphaScale"), 1.0f) << "the kept copy still takes the values";

  // This is the second helper's first change, so it is the call that makes that object's copy.
  helpers[1]->SetRenderQueue(2100);
  EXPECT_NE(renderers[1]->GetSharedMaterial(), copy) << "each object its own copy";
  EXPECT_EQ(renderers[1]->GetSharedMaterial()->GetRenderQueue(), 2100);
}

}  // namespace
