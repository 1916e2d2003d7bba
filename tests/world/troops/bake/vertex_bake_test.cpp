// The content tool's bake of the sample's skinned soldiers, read back as the game reads it: the
// frames texture decoded as the baked shader decodes it against the model's own skinning, the clip
// list the player reads, the lanes of the split rider, and the baked prefab drawn on the GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bake_fixture.h"
#include "content_build.h"
#include "engine/anim/animation.h"
#include "engine/anim/model_asset.h"
#include "engine/base/error.h"
#include "engine/content/asset_name.h"
#include "engine/content/data_asset.h"
#include "engine/content/json_fields.h"
#include "engine/content/prefab_asset.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "vertex_bake.h"
#include "world/troops/bake/baked_model.h"

// The GPU driver keeps allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker looks this function up by its plain C name, hence extern "C". A leak is left
  // out of its report when a frame of its allocation stack matches one of the patterns, one
  // pattern to a line.
  return "leak:_dri.so\nleak:libEGL_mesa\nleak:libLLVM\nleak:libglapi\nleak:libgallium\n";
}

namespace {

namespace fs = std::filesystem;
using bake_test::kStep;

// Reads in binary mode so that image bytes and line ends arrive unchanged. A file that cannot be
// opened gives an empty string, not an error, so a wrong path shows up later in the parser.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A view without a copy: the string must outlive the span.
std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

/// The baked files of one sample soldier, by name.
struct Baked {
  // Keyed by full file name with the extension, which is what Load uses to tell textures, data and
  // prefabs apart.
  std::map<std::string, std::string> files;
  std::string model;
};

// Runs the bake in this process on the sample's own files: "rider" reads rider.gltf and
// rider.bake.json from the folder bundles/soldiers/rider. The model text is kept so that a test
// can pose the unbaked model beside the baked result.
Baked BakeSample(const std::string& kind) {
  const fs::path folder = fs::path(VELK_SAMPLE_DIR) / "bundles/soldiers" / kind;
  Baked baked;
  baked.model = ReadFile(folder / (kind + ".gltf"));
  const std::string spec = ReadFile(folder / (kind + ".bake.json"));
  for (BakedEntry& entry : BakeVertexAnimation(kind + ".bake.json", spec, Bytes(baked.model)))
    baked.files[entry.name] = std::move(entry.bytes);
  return baked;
}

// Keeps the loaded files of one baked soldier for a test. _body is a plain pointer obtained from
// the data asset, so it may be used only while _assets still holds that asset.
class VertexBakeTest : public bake_test::BakeTest {
 protected:
  void SetUp() override {
    BakeTest::SetUp();
    velk::ShaderLibrary::AddSearchPath(std::string(VELK_SAMPLE_DIR) + "/resources/Shaders");
  }
  void TearDown() override {
    // The resolver captures this fixture, so it is taken out before the map it reads is emptied
    // and the fixture goes away.
    velk::SetAssetResolver(nullptr);
    _assets.clear();
    BakeTest::TearDown();
  }

  /// Makes the baked files assets that references resolve by name, as a loaded bundle would.
  void Load(const Baked& baked) {
    // Three passes over the same files, textures first, then data, then the prefab, so that
    // whatever a later file refers to is already registered. The map iterates by name and not by
    // dependency, so a single pass would not give that order.
    for (const auto& [name, bytes] : baked.files) {
      if (!name.ends_with(".png")) continue;
      std::string error;
      auto image = velk::DecodeImage(Bytes(bytes), error);
      ASSERT_TRUE(image) << name << ": " << error;
      _images[name] = *image;
      // References carry no extension: rider_frames.png is registered as "rider_frames". The
      // decoded pixels in _images keep the full file name, because tests look them up by it.
      _assets[std::string(velk::StripExtension(name))] =
          velk::MakeRef<velk::TextureAsset>(name, *image);
    }
    // Searches _assets at the time of each call, so assets added by the passes below are found as
    // well. An unknown path resolves to null.
    velk::SetAssetResolver([this](std::string_view path) -> velk::Ref<velk::Object> {
      auto found = _assets.find(std::string(path));
      return found == _assets.end() ? nullptr : found->second;
    });
    for (const auto& [name, bytes] : baked.files) {
      if (!name.ends_with(".asset")) continue;
      std::string error;
      auto data = velk::DataAsset::FromJson(name, bytes, error);
      ASSERT_TRUE(data) << error;
      _assets[std::string(velk::StripExtension(name))] = data;
      _body = data->ValueAs<BakedModelData>();
    }
    for (const auto& [name, bytes] : baked.files) {
      if (!name.ends_with(".prefab")) continue;
      std::string error;
      _prefab = velk::PrefabAsset::FromJson(name, bytes, error);
      ASSERT_TRUE(_prefab) << error;
    }
  }

  /// Vertex `v` of frame `row` as the baked shader reads it from the frames texture.
  velk::Vector3 Decoded(const velk::Image& frames, int v, int row) const {
    // The image stacks three blocks of equal height with one line per frame in each. The first
    // block holds the high bytes of the positions and the second the low bytes; the third is not
    // read here.
    const int rows = int(frames.height) / 3;
    auto texel = [&](int r) {
      return &frames.rgba[(size_t(frames.height - 1 - r) * frames.width + size_t(v)) * 4];
    };
    const uint8_t* high = texel(row);
    const uint8_t* low = texel(row + rows);
    float p[3];
    const float lows[3] = {_body->boundsMin.x, _body->boundsMin.y, _body->boundsMin.z};
    const float sizes[3] = {_body->boundsSize.x, _body->boundsSize.y, _body->boundsSize.z};
    // Red, green and blue are x, y and z as 16-bit fractions of the bounding box. High 128 and low
    // 0 give 32768 / 65535, about the middle of the box; 0 gives its lower side and 255 with 255
    // its upper side.
    for (int c = 0; c < 3; ++c)
      p[c] = lows[c] + float(high[c] * 256 + low[c]) / 65535.0f * sizes[c];
    return {p[0], p[1], p[2]};
  }

  std::map<std::string, velk::Ref<velk::Object>> _assets;
  std::map<std::string, velk::Image> _images;
  BakedModelData* _body = nullptr;
  velk::Ref<velk::PrefabAsset> _prefab;
};

TEST_F(VertexBakeTest, FramesHoldTheSkinnedPoseOfEveryClipFrame) {
  const Baked baked = BakeSample("rider");
  ASSERT_EQ(baked.files.size(), 4u);
  Load(baked);
  // An ASSERT that fails inside Load only returns from Load, so the test has to check the outcome
  // itself before it goes on.
  ASSERT_NE(_body, nullptr);

  std::string error;
  auto model = velk::ModelAsset::FromBytes("rider.gltf", Bytes(baked.model), error);
  ASSERT_TRUE(model) << error;

  // The clip list the player reads: one entry per state up to the last baked, clips back to back
  // at 30 frames a second and speed 1, states without a clip empty.
  velk::SceneObject* copy = _prefab->Instantiate();
  ASSERT_NE(copy, nullptr);
  auto* baker = copy->GetComponentInChildren<SpriteBakerAnimController>();
  ASSERT_NE(baker, nullptr);
  const auto& clips = baker->AnimFrameInfo;
  ASSERT_EQ(clips.size(), size_t(AnimType::Win) + 1);
  // Sums the lengths so far, which is where the next clip has to start. Idle takes frames 0 to 35,
  // so Run starts at 36 and, being 15 long, puts the start of Attack at 51.
  int32_t next = 0;
  for (AnimType type : {AnimType::Idle, AnimType::Run, AnimType::Attack, AnimType::Death}) {
    const AnimationFrameInfo& clip = clips[size_t(type)];
    EXPECT_EQ(clip.CurAnimType, type);
    EXPECT_EQ(clip.StartFrame, next);
    EXPECT_EQ(clip.Speed, 1.0f);
    next += clip.FrameCount;
  }
  EXPECT_EQ(clips[size_t(AnimType::Run)].FrameCount, 15);  // a gallop of 0.5 s
  EXPECT_EQ(clips[size_t(AnimType::Idle)].FrameCount, 36);
  // The list is indexed by AnimType, so a state without a clip still needs an entry, with a length
  // of 0.
  EXPECT_EQ(clips[size_t(AnimType::FollowAttack)].FrameCount, 0);
  // Win is baked last: it starts where Death ends, and its own end is the frame count of the whole
  // bake.
  EXPECT_EQ(clips[size_t(AnimType::Win)].StartFrame, next);
  EXPECT_EQ(_body->frameCount, next + clips[size_t(AnimType::Win)].FrameCount);

  const velk::Image& frames = _images.at("rider_frames.png");
  // One step of the 16-bit encoding is the box size over 65535 on each axis, so the box diagonal
  // over 65535 bounds the error of all three together. The 1e-4 leaves room for float rounding in
  // the two skinning paths.
  const float tolerance = 1e-4f + _body->boundsSize.Magnitude() / 65535.0f;
  // The frame counts within its own clip; the row in the texture is found later by adding the
  // clip's start.
  const struct {
    const char* clip;
    AnimType type;
    int frame;
  } samples[] = {{"run", AnimType::Run, 0},
                 {"run", AnimType::Run, 7},
                 {"attack", AnimType::Attack, 9},
                 {"death", AnimType::Death, 29}};
  for (const auto& sample : samples) {
    // A fresh copy each time, in its bind pose where the clip keys nothing.
    velk::SceneObject* root = model->Instantiate();
    auto* player = root->GetComponent<velk::Animation>();
    auto* skin = root->GetComponentInChildren<velk::SkinnedMeshRenderer>();
    ASSERT_TRUE(player && skin);
    ASSERT_TRUE(player->Play(sample.clip));
    // The bake samples at 30 frames a second, so frame 7 is 7 / 30, about 0.233 s. Sample then
    // applies the pose at exactly that time without any frame having to pass.
    player->GetState(sample.clip)->SetTime(float(sample.frame) / 30.0f);
    player->Sample();
    auto posed = velk::MakeRef<velk::Mesh>();
    skin->BakeMesh(*posed);
    // BakeMesh gives vertices in the space of the skinned renderer, while the texture holds them
    // relative to the model's root. The matrix goes from the renderer to the world and from there
    // into the root.
    const velk::Matrix4x4 toRoot = root->GetTransform()->GetWorldToLocalMatrix() *
                                   skin->GetTransform()->GetLocalToWorldMatrix();
    const int row = clips[size_t(sample.type)].StartFrame + sample.frame;
    // Every seventh vertex keeps the loop short. Seven shares no factor with 24, the vertex count
    // of one part of the model, so the samples do not keep hitting the same corner.
    for (int v = 0; v < posed->VertexCount(); v += 7) {
      const velk::Vector3 want = toRoot.MultiplyPoint3x4(posed->GetVertices()[size_t(v)]);
      const velk::Vector3 got = Decoded(frames, v, row);
      ASSERT_LT(velk::Vector3::Distance(want, got), tolerance)
          << sample.clip << " frame " << sample.frame << " vertex " << v;
    }
  }

  // The rider and his lance follow the upper joint; the horse stays in the lower lane.
  int upper = 0;
  // A lane is 0 for lower and 1 for upper, so the sum counts the upper vertices: 5 * 24 = 120 of
  // the 288 in the model.
  for (int32_t lane : _body->lanes)
    upper += lane;
  EXPECT_TRUE(_body->split);
  EXPECT_EQ(upper, 5 * 24);
  EXPECT_EQ(_body->lanes.size(), size_t(12 * 24));
}

TEST_F(VertexBakeTest, AWholeModelHasNoLanesAndItsBodyTakesItsMeshAndSharedMaterial) {
  Load(BakeSample("footman"));
  EXPECT_FALSE(_body->split);
  EXPECT_TRUE(_body->lanes.empty());
  velk::SceneObject* first = _prefab->Instantiate();
  // A second copy is made only to show that both use the same material object, not two equal ones.
  velk::SceneObject* second = _prefab->Instantiate();
  ASSERT_TRUE(first && second);
  auto* renderer = first->GetComponentInChildren<velk::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->GetSharedMaterial(), nullptr);
  EXPECT_EQ(renderer->GetSharedMaterial(),
            second->GetComponentInChildren<velk::MeshRenderer>()->GetSharedMaterial());
  EXPECT_EQ(renderer->GetSharedMaterial()->GetShader()->GetName(), BakedModelData::kShaderName);
  // This keyword goes with a split body, so it has to stay off for a model without lanes.
  EXPECT_FALSE(renderer->GetSharedMaterial()->IsKeywordEnabled("_UPDOWN_ANIM_ON"));
  EXPECT_EQ(renderer->GetSharedMaterial()->GetName(), "footman");
  auto* filter = first->GetComponentInChildren<velk::MeshFilter>();
  EXPECT_EQ(filter->GetSharedMesh()->VertexCount(), 9 * 24);
}

TEST_F(VertexBakeTest, DamagedSpecsAndModelsAreRefusedNamingTheSpec) {
  const std::string model =
      ReadFile(fs::path(VELK_SAMPLE_DIR) / "bundles/soldiers/footman/footman.gltf");
  // Each case pairs a spec and a model with a piece of text the error must contain. All but one
  // use the intact footman, so that the spec alone is the cause. The last spec is cut off in the
  // middle of its JSON, where only the spec's name is expected.
  const struct {
    std::string spec;
    std::string model;
    const char* why;
  } cases[] = {
      {R"({"model": "f.gltf", "clips": [{"type": "Sprint", "clip": "run"}]})", model,
       "no animation state"},
      {R"({"model": "f.gltf", "clips": [{"type": "Run", "clip": "sprint"}]})", model,
       "no clip \"sprint\""},
      {R"({"model": "f.gltf", "clips": [{"type": "Run", "clip": "run"},
           {"type": "Run", "clip": "idle"}]})",
       model, "baked twice"},
      {R"({"model": "f.gltf", "clips": [{"type": "Run", "clip": "run"}],
           "upperJoints": ["Tail"]})",
       model, "no joint \"Tail\""},
      {R"({"model": "f.gltf", "clips": []})", model, "no clips"},
      {R"({"model": "f.gltf", "clips": [{"type": "Run", "clip": "run"}]})", "{not a model",
       "f.gltf"},
      {R"({"clips": [{"type": "Run", "clip": "run"}]})", model, "names no model"},
      {R"({"model": )", model, "bad.bake.json"},
  };
  for (const auto& c : cases) {
    try {
      BakeVertexAnimation("bad.bake.json", c.spec, Bytes(c.model));
      // Reached only if the bake returned without throwing. The failure is recorded without
      // leaving the loop, so the remaining cases still run. An exception of another type is not
      // caught here and fails the whole test.
      ADD_FAILURE() << "accepted: " << c.why;
    } catch (const ContentError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find("bad.bake.json"), std::string::npos) << text;
      EXPECT_NE(text.find(c.why), std::string::npos) << text;
    }
  }
}

// Adds a 96 by 96 offscreen device and a render pipeline to the loaded bake. Without a usable GPU
// context its tests are skipped instead of failing.
class VertexBakeDrawTest : public VertexBakeTest {
 protected:
  void SetUp() override {
    VertexBakeTest::SetUp();
    velk::GraphicsDeviceOptions options;
    options.width = 96;
    options.height = 96;
    try {
      _device = velk::GraphicsDevice::Create(options);
    } catch (const velk::StateError& error) {
      // The skip returns from SetUp and the test body is not run, but TearDown still is. That is
      // why TearDown has to cope with a pipeline that was never made.
      GTEST_SKIP() << "no surfaceless EGL context: " << error.what();
    }
    _pipeline = velk::MakeRef<velk::RenderPipelineAsset>();
    velk::GraphicsSettings::SetRenderPipeline(_pipeline.Get());
    // A frame draws every instanced draw queued since the last one: earlier tests that ticked
    // soldiers without drawing leave theirs behind.
    velk::FrameDraws().clear();
  }
  // The device goes last: the pipeline's features and the textures and materials released by the
  // base teardown may still need it.
  void TearDown() override {
    if (_pipeline) _pipeline->CleanupFeatures();
    velk::GraphicsSettings::SetRenderPipeline(nullptr);
    _pipeline.Reset();
    VertexBakeTest::TearDown();
    _device.reset();
  }

  // The order matters: Frame lets the components run and queue their instanced draws, RenderFrame
  // draws what is queued, and only then does the screen hold a picture to read.
  velk::RgbaImage Draw() {
    Frame();
    velk::RenderPipeline::RenderFrame();
    velk::ObjectHeap::FlushFrameEnd();
    return velk::ReadScreen();
  }

  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::Ref<velk::RenderPipelineAsset> _pipeline;
};

/// Pixels of one hue class, and the box they lie in (left, bottom, right, top).
struct Found {
  int count = 0;
  // The limits start inverted, so the first matching pixel sets all four. If none matches, count
  // stays 0 and top stays -1, below any real row.
  int left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;
};

// The test gets red, green and blue as whole numbers. Row 0 counts as the bottom of the picture,
// so a larger top means higher on the screen.
template <class Test>
Found Where(const velk::RgbaImage& image, Test test) {
  Found found;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!test(image.Channel(x, y, 0), image.Channel(x, y, 1), image.Channel(x, y, 2))) continue;
      ++found.count;
      found.left = std::min(found.left, x);
      found.right = std::max(found.right, x);
      found.bottom = std::min(found.bottom, y);
      found.top = std::max(found.top, y);
    }
  }
  return found;
}

TEST_F(VertexBakeDrawTest, TheBakedRiderDrawsAndGallops) {
  Load(BakeSample("rider"));
  velk::SceneObject* camera = velk::SceneObject::Create("Camera");
  camera->SetTag("MainCamera");
  camera->GetTransform()->SetPosition({2.6f, 1.3f, 0.0f});
  camera->GetTransform()->LookAt({0.0f, 0.9f, 0.0f});
  auto* view = camera->AddComponent<velk::Camera>();
  view->SetClearFlags(velk::CameraClearFlags::SolidColor);
  // A grey has equal channels, so neither hue test below can take the background for part of the
  // model, however bright it comes out.
  view->SetBackgroundColor(velk::Color(0.1f, 0.1f, 0.1f, 1.0f));
  velk::SceneObject* sun = velk::SceneObject::Create("Sun");
  sun->GetTransform()->SetPosition({2.0f, 4.0f, 1.0f});
  sun->GetTransform()->LookAt({0.0f, 0.0f, 0.0f});
  // Earlier tests of the suite may leave other lighting behind.
  velk::RenderSettings::sun = velk::Weak<velk::Light>(sun->AddComponent<velk::Light>());
  velk::RenderSettings::ambientSkyColor = velk::Color(0.3f, 0.3f, 0.3f, 1.0f);
  velk::SceneObject* rider = _prefab->Instantiate();
  ASSERT_NE(rider, nullptr);
  auto* controller = rider->GetComponent<BakeRoleController>();
  ASSERT_NE(controller, nullptr);
  controller->Init(1, -1);
  controller->PlayAnim(AnimType::Run, 0, AnimLayer::Layer0, false);

  // The rider's gold coat (little blue) sits above the horse's brown (some blue, less green).
  const velk::RgbaImage first = Draw();
  // Written for a person to look at; the test never reads the picture back.
  velk::SavePng((fs::temp_directory_path() / "velk-baked-rider-0.png").string(), first);
  // Whole-number ratios: a pixel counts as coat when blue is under 30 percent of red, as with red
  // 200 and blue 50 (500 < 600). The horse test demands at least 30 percent, so no pixel can count
  // for both.
  const Found coat = Where(first, [](int r, int g, int b) { return r > 40 && b * 10 < r * 3; });
  const Found horse = Where(first, [](int r, int g, int b) {
    return r > 30 && b * 10 >= r * 3 && b * 2 <= r && g * 4 < r * 3;
  });
  EXPECT_GT(coat.count, 20);
  EXPECT_GT(horse.count, 40);
  EXPECT_GT(coat.top, horse.top) << "the rider sits above the horse";

  // A quarter gallop later the legs and the rise of the body have moved.
  Seconds(0.125f);
  const velk::RgbaImage later = Draw();
  velk::SavePng((fs::temp_directory_path() / "velk-baked-rider-1.png").string(), later);
  int changed = 0;
  // Steps over four bytes at a time, so each pixel adds at most 1 even if both red and green
  // differ.
  for (size_t i = 0; i < first.pixels.size(); i += 4)
    changed += first.pixels[i] != later.pixels[i] || first.pixels[i + 1] != later.pixels[i + 1];
  EXPECT_GT(changed, 30);
}

}  // namespace
