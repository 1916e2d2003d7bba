/*
 * Checks the grass drawing from loading to the queued draw, on a null graphics device that counts
 * dispatches but needs no GPU. Make() builds a grass object, Pump() lets its assets arrive, and
 * DrawnFrame() runs one frame and returns what it queued. Grass draws only while the home camera
 * mode is on, so most tests call EnterHomeCamera() first. The last fixture repeats the setup on a
 * device of a lower shader level, where the grass is drawn without a dispatch.
 */
#include "home/drawing/home_grass_draw_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/template_instance.h"
#include "engine/gfx/device.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/shader.h"
#include "engine/scene/layers.h"
#include "home_draw_fixture.h"

namespace {

// The kernel body is empty because the tests look only at the dispatch and the arguments. No
// culling result is ever computed here.
constexpr const char* kKernel = R"(@compute Test/HomeGrass
@kernel CSCulling
layout(local_size_x = 8, local_size_y = 8) in;
void main() {}
)";

/// A data texture with grass in the texels of its first `grown` columns.
velk::Ref<velk::Texture2D> GrassTexture(int width, int height, int grown) {
  // The red channel marks grass. With width 16, height 16 and 3 grown columns the texture has 3 *
  // 16 = 48 texels that grow.
  auto texture = velk::MakeRef<velk::Texture2D>(width, height);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i)
      texture->SetPixel(i, j, i < grown ? velk::Color(1, 0, 0, 1) : velk::Color(0, 0, 0, 1));
  }
  return texture;
}

class HomeGrassTest : public home_test::HomeDrawWorld {
 protected:
  void SetUp() override {
    HomeDrawWorld::SetUp();
    // The assets are registered once and shared by all tests of this fixture and of the one
    // derived from it. The paths in GlobalConfig are set again for every test, because some tests
    // replace them.
    if (!served) {
      home_test::ServeObject("home/grass/culling", velk::ComputeShader::Parse(kKernel));
      home_test::ServeObject("home/grass/blade_mesh", velk::Mesh::CreateQuad(0.2f));
      home_test::ServeObject("home/grass/blade_mat",
                             velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")));
      home_test::ServePiece("home/grass/blade", "home/grass/blade_mesh", "home/grass/blade_mat");
      home_test::ServeObject("home/grass/lod0", GrassTexture(16, 16, 3));
      home_test::ServeObject("home/grass/lod1", GrassTexture(12, 12, 12));
      home_test::ServeObject("home/grass/lod2", GrassTexture(8, 8, 8));
      // This path is known but yields no asset, which stands for a load that fails.
      velk::BuiltinResources::Register("home/grass/missing", [] { return nullptr; });
      served = true;
    }
    Run(R"(
      GlobalConfig.GetGrassPrefabPath = function() return "home/grass/blade" end
      GlobalConfig.GetGrassDataTextPathLod0 = function() return "home/grass/lod0" end
      GlobalConfig.GetGrassDataTextPathLod1 = function() return "home/grass/lod1" end
      GlobalConfig.GetGrassDataTextPathLod2 = function() return "home/grass/lod2" end
    )");
  }
  /// The grass object as a scene holds it: the program and the capacity set before it wakes.
  HomeGrassDrawHelper* Make(int maxCount = 64) {
    // Each object gets a path of its own, since the capacity is written into the template and a
    // reused path could serve an earlier one.
    const std::string path = "home/grass/object" + std::to_string(++made);
    home_test::ServePrefab(path, R"({"id": 1, "name": "grass", "components": [{"id": 2,
        "type": "HomeGrassDrawHelper", "fields": {"CShader": {"$asset": "home/grass/culling"},
        "MaxCount": )" + std::to_string(maxCount) +
                                     "}}]}");
    velk::SceneObject* object = velk::InstantiateTemplate(velk::BuiltinResources::Load(path).Get());
    auto* grass = object->GetComponent<HomeGrassDrawHelper>();
    Give("grass", grass);
    return grass;
  }
  /// A frame in the home camera mode; the draws it queued.
  const std::vector<velk::QueuedDraw>& DrawnFrame() {
    // Queue and counters are cleared first, so the results belong to this frame alone. The
    // returned reference is to the shared queue, and the next call overwrites what it shows.
    velk::FrameDraws().clear();
    _device->ResetStats();
    Frame();
    return velk::FrameDraws();
  }
  uint64_t Dispatches() const { return _device->Stats().dispatches; }

  static inline bool served = false;
  static inline int made = 0;
};

TEST_F(HomeGrassTest, OneDispatchAndOneIndirectDrawInTheHomeCameraMode) {
  HomeGrassDrawHelper* grass = Make();
  // The four loads are the blade template and the three data textures, issued as soon as the
  // object wakes.
  EXPECT_EQ(grass->LoadsIssued(), 4);
  EXPECT_TRUE(DrawnFrame().empty()) << "still loading";
  EXPECT_EQ(grass->LoadsIssued(), 4) << "no new loads while the first are out";
  Pump();
  ASSERT_TRUE(grass->IsValid());
  EXPECT_TRUE(DrawnFrame().empty()) << "outside the home camera mode nothing is drawn";
  EXPECT_EQ(Dispatches(), 0u);

  EnterHomeCamera();
  Run("grass:SetHomeConfig(0, 0, 24, 24, 2, 2)");
  const auto& draws = DrawnFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(Dispatches(), 1u);
  EXPECT_EQ(draws[0].arguments.Get(), grass->ArgumentsBuffer());
  EXPECT_FALSE(draws[0].castShadows);
  EXPECT_FALSE(draws[0].receiveShadows);
  EXPECT_EQ(draws[0].layer, velk::Layers::NameToLayer("HomeDefault"));
  const auto& args = grass->Arguments();
  // A quad is two triangles, hence 6 indices for each blade.
  EXPECT_EQ(args[0], 6u) << "the blade quad's indices";
  EXPECT_EQ(args[1], 64u) << "the capacity until the first count is copied";
  EXPECT_EQ(grass->VisibleBuffer()->Count(), 64);
  // A record is two floats, the blade's place on the ground, which makes 8 bytes.
  EXPECT_EQ(grass->VisibleBuffer()->Stride(), 8);
  EXPECT_EQ(grass->KernelIndex(), 0);

  // Levels 1 and 2 have their own textures; any other level is level 0.
  Run("grass:SetLOD(5)");
  EXPECT_EQ(grass->grassDataTexture2D(),
            velk::BuiltinResources::Load<velk::DataAsset>("home/grass/lod0")->GetValue());
  Run("grass:SetLOD(2)");
  EXPECT_EQ(grass->grassDataTexture2D()->Width(), 8);

  // Hidden grass neither culls nor draws, and keeps its buffers.
  Run("grass:SetVisible(false)");
  EXPECT_TRUE(DrawnFrame().empty());
  EXPECT_EQ(Dispatches(), 0u);
  EXPECT_NE(grass->VisibleBuffer(), nullptr);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HomeGrassTest, AFailedAssetIsLoggedOnceAndNotLoadedAgain) {
  // The path is replaced before Make(), because the loads go out while the object wakes.
  Run(R"(GlobalConfig.GetGrassDataTextPathLod2 = function() return "home/grass/missing" end)");
  HomeGrassDrawHelper* grass = Make();
  EnterHomeCamera();
  Pump();
  // Several frames pass after the failure, so a retry or a repeated message in any of them would
  // show in the counts below.
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(DrawnFrame().empty());
  EXPECT_EQ(grass->LoadsIssued(), 4);
  int failures = 0;
  for (const std::string& error : errors)
    failures += error.find("cannot load home/grass/missing") != std::string::npos;
  EXPECT_EQ(failures, 1) << "one failure, told once";
  errors.clear();

  // Without any path, or without the program, nothing loads at all.
  Run("GlobalConfig.GetGrassPrefabPath = function() return '' end");
  // One empty path, that of the blade, is enough to hold back all the loads, although the texture
  // paths are still set.
  HomeGrassDrawHelper* empty = Make();
  EXPECT_EQ(empty->LoadsIssued(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "草数据缺失");
  errors.clear();
}

TEST_F(HomeGrassTest, TheCapacityIsClampedAndACountBelowOneRefused) {
  EnterHomeCamera();
  // 1 << 30 is cut down to kMaxInstances and still draws, while -1 is refused and gets no buffer.
  HomeGrassDrawHelper* huge = Make(1 << 30);
  HomeGrassDrawHelper* none = Make(-1);
  Pump();
  DrawnFrame();
  EXPECT_EQ(huge->VisibleBuffer()->Count(), HomeGrassDrawHelper::kMaxInstances);
  EXPECT_EQ(huge->Arguments()[1], uint32_t(HomeGrassDrawHelper::kMaxInstances));
  EXPECT_FALSE(none->IsInitialized());
  EXPECT_EQ(none->VisibleBuffer(), nullptr);
  EXPECT_EQ(DrawnFrame().size(), 1u) << "only the grass that has room draws";
  int refusals = 0;
  for (const std::string& error : errors)
    refusals += error.find("MaxCount -1") != std::string::npos;
  EXPECT_EQ(refusals, 1) << "refused once, not every frame";
  errors.clear();
}

TEST_F(HomeGrassTest, DestroyReturnsToTheUnloadedState) {
  EnterHomeCamera();
  HomeGrassDrawHelper* grass = Make();
  Pump();
  DrawnFrame();
  ASSERT_TRUE(grass->IsInitialized());
  Run("grass:Destroy()");
  EXPECT_FALSE(grass->IsInitialized());
  EXPECT_FALSE(grass->IsValid());
  EXPECT_EQ(grass->ArgumentsBuffer(), nullptr);
  EXPECT_TRUE(DrawnFrame().empty()) << "destroyed grass is hidden";
  Run("grass:Destroy()");  // twice is harmless
  Run("grass:SetVisible(true)");
  DrawnFrame();
  // Four loads came from the first life and four more after Destroy(), so the helper does not go
  // back to the assets it had before.
  EXPECT_EQ(grass->LoadsIssued(), 8) << "shown again, it loads afresh";
}

class HomeGrassWithoutComputeTest : public HomeGrassTest {
 protected:
  void SetUp() override {
    // The limit must be set before the base SetUp, which creates the device with it.
    shaderLevelLimit = 35;
    HomeGrassTest::SetUp();
  }
};

TEST_F(HomeGrassWithoutComputeTest, DrawsEveryGrassTexelUnculledAndSaysSoOnce) {
  int told = 0;
  // The listener writes to a local variable, so it has to be removed before the test returns.
  const int sink = velk::AddLogListener([&told](velk::LogLevel, std::string_view text) {
    told += text.find("unculled") != std::string_view::npos;
  });
  EnterHomeCamera();
  HomeGrassDrawHelper* grass = Make();
  Run("grass:SetHomeConfig(0, 0, 16, 16, 1, 1)");
  EXPECT_EQ(grass->LoadsIssued(), 0) << "a weaker device loads on its first visible frame";
  // This frame only starts the loads. The draw needs Pump() and then a second frame.
  DrawnFrame();
  Pump();
  const auto& draws = DrawnFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(Dispatches(), 0u);
  EXPECT_EQ(grass->Arguments()[1], 16u * 3u) << "three grown columns of a 16 x 16 texture";
  // Each record is a texel centre on the ground: (0.5, 0.5), (1.5, 0.5), (2.5, 0.5), (0.5, 1.5).
  const std::vector<float> records = grass->VisibleBuffer()->GetDataAs<float>();
  // The home is 16 units over 16 texels, so a texel is 1 unit wide and its centre lies at 0.5. The
  // fourth record starts the next row, because only three columns grow. Index 7 is read below,
  // hence at least 8 floats.
  ASSERT_GE(records.size(), 8u);
  EXPECT_EQ(records[0], 0.5f);
  EXPECT_EQ(records[1], 0.5f);
  EXPECT_EQ(records[4], 2.5f);
  EXPECT_EQ(records[6], 0.5f);
  EXPECT_EQ(records[7], 1.5f);
  // A texture of 12 texels grows grass only in its whole groups of 8.
  Run("grass:SetLOD(1)");
  DrawnFrame();
  // 12 / 8 leaves one whole group in each direction, so 8 * 8 = 64 blades are drawn although all
  // 144 texels are grown.
  EXPECT_EQ(grass->Arguments()[1], 8u * 8u);
  DrawnFrame();
  velk::RemoveLogListener(sink);
  // The message came once over several frames and a change of level, so it is not tied to a frame
  // or a texture.
  EXPECT_EQ(told, 1);
}

}  // namespace
