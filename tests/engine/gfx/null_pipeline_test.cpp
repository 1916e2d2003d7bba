// The pipeline on the null backend: what a frame would draw, counted.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/renderer_crowd.h"
#include "engine/gfx/texture.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

class NullPipelineTest : public NullDeviceTest {
 protected:
  void SetUp() override {
    NullDeviceTest::SetUp();
    GraphicsSettings::SetRenderPipeline(MakeRef<RenderPipelineAsset>().Get());
    SceneObject* object = SceneObject::Create("Camera");
    object->GetTransform()->SetPosition({0, 0, -10});
    _camera = object->AddComponent<Camera>();
    _camera->SetClearFlags(CameraClearFlags::SolidColor);
    ShaderLibrary::AddSearchPath(VELK_GFX_TEST_DATA);
    _material = MakeRef<Material>(Shader::Find("Test/Plain"));
    _mesh = Mesh::CreateCube();
  }

  MeshRenderer* Add(Vector3 position, Material* material = nullptr, int layer = 0) {
    SceneObject* object = SceneObject::Create("Soldier");
    object->SetLayer(layer);
    object->GetTransform()->SetPosition(position);
    object->AddComponent<MeshFilter>()->SetSharedMesh(_mesh.Get());
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(material ? material : _material.Get());
    return renderer;
  }

  uint64_t DrawsOfOneFrame() {
    _device->ResetStats();
    RenderPipeline::RenderFrame();
    return _device->Stats().draws;
  }

  Camera* _camera = nullptr;
  Ref<Material> _material;
  Ref<Mesh> _mesh;
};

TEST_F(NullPipelineTest, CountsDrawsAfterLayerAndFrustumCulling) {
  auto other = Material::Copy(*_material);
  Add({0, 0, 0});
  Add({1, 0, 0}, other.Get());
  Add({-1, 0, 0}, nullptr, 3);
  Add({0, 0, -50});
  // The two renderers of equal mesh and material share one instanced draw.
  EXPECT_EQ(DrawsOfOneFrame(), 2u) << "the one behind the camera is culled";
  EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, 3);
  EXPECT_EQ(RenderPipeline::LastStats().culledRenderers, 1);
  EXPECT_EQ(_device->Stats().instances, 3u);
  _camera->SetCullingMask(~(1u << 3));
  EXPECT_EQ(DrawsOfOneFrame(), 2u);
  EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, 2);
  _camera->SetEnabled(false);
  EXPECT_EQ(DrawsOfOneFrame(), 0u);
}

TEST_F(NullPipelineTest, ASkinnedRendererOffScreenKeepsItsPoseOnlyWithTheSwitchOn) {
  SceneObject* model = SceneObject::Create("Hero");
  SceneObject* bone = SceneObject::Create("Root", model->GetTransform());
  auto mesh = Mesh::CreateCube();
  std::vector<BoneWeight> weights(mesh->GetVertices().size());
  for (BoneWeight& weight : weights)
    weight.weight = {1, 0, 0, 0};
  mesh->SetBoneWeights(weights);
  const Matrix4x4 poses[1] = {Matrix4x4::Identity()};
  mesh->SetBindPoses(poses);
  auto* skinned = model->AddComponent<SkinnedMeshRenderer>();
  skinned->SetSharedMesh(mesh.Get());
  skinned->SetSharedMaterial(_material.Get());
  skinned->SetShadowCastingMode(ShadowCastingMode::Off);
  Transform* bones[1] = {bone->GetTransform()};
  skinned->SetBones(bones);
  skinned->SetRootBone(bone->GetTransform());

  // Behind the camera: culled by its rest pose, so never skinned while the switch is off.
  model->GetTransform()->SetPosition({0, 0, -50});
  EXPECT_EQ(DrawsOfOneFrame(), 0u);
  EXPECT_EQ(skinned->PoseFrame(), -1);
  skinned->SetUpdateWhenOffscreen(true);
  EXPECT_EQ(DrawsOfOneFrame(), 0u);
  EXPECT_EQ(skinned->PoseFrame(), Time::FrameCount()) << "posed though no camera sees it";

  // The root bone carries the rest pose: moved into view by its bone, it is seen and skinned.
  auto fresh = model->AddComponent<SkinnedMeshRenderer>();
  fresh->SetSharedMesh(mesh.Get());
  fresh->SetSharedMaterial(_material.Get());
  fresh->SetBones(bones);
  fresh->SetRootBone(bone->GetTransform());
  skinned->SetEnabled(false);
  bone->GetTransform()->SetLocalPosition({0, 0, 50});
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  EXPECT_EQ(fresh->PoseFrame(), Time::FrameCount());
}

TEST_F(NullPipelineTest, ARendererFollowsItsFilterLayerPlaceAndObject) {
  MeshRenderer* first = Add({0, 0, 0});
  MeshRenderer* second = Add({1, 0, 0});
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  second->GetComponent<MeshFilter>()->Destroy();
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, 1) << "no filter, nothing to draw";
  auto quad = Mesh::CreateQuad();
  second->GetSceneObject()->AddComponent<MeshFilter>()->SetSharedMesh(quad.Get());
  EXPECT_EQ(DrawsOfOneFrame(), 2u) << "the new filter's mesh is drawn apart from the cube";
  _camera->SetCullingMask(~(1u << 5));
  second->GetSceneObject()->SetLayer(5);
  EXPECT_EQ(DrawsOfOneFrame(), 1u) << "the layer is read as it is now";
  first->GetTransform()->SetPosition({0, 0, -50});
  EXPECT_EQ(DrawsOfOneFrame(), 0u) << "moved behind the camera";
  first->GetSceneObject()->Destroy();
  second->SetEnabled(false);
  EXPECT_TRUE(Renderer::ActiveRenderers().empty());
  second->SetEnabled(true);
  _camera->SetCullingMask(~0u);
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
}

// Mesh renderers of one mesh and material are listed together in a crowd; each change of what
// lists a renderer moves it, and a member is still culled, instanced and marked seen on its own.
TEST_F(NullPipelineTest, ACrowdListsItsMembersAndFollowsTheirChanges) {
  std::vector<MeshRenderer*> crowd;
  for (int i = 0; i < 4; ++i)
    crowd.push_back(Add({float(i) - 1.5f, 0, 0}));
  RendererCrowd* shared = crowd[0]->Crowd();
  ASSERT_NE(shared, nullptr);
  for (MeshRenderer* member : crowd)
    EXPECT_EQ(member->Crowd(), shared);
  EXPECT_EQ(Renderer::ActiveRenderers().size(), 4u);
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  EXPECT_EQ(_device->Stats().instances, 4u);
  for (MeshRenderer* member : crowd)
    EXPECT_TRUE(member->IsVisible());

  // The first leaves; the last takes its place and is still drawn where it stands.
  crowd[0]->SetEnabled(false);
  crowd[3]->GetTransform()->SetPosition({0, 0, -50});
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, 2);
  EXPECT_EQ(RenderPipeline::LastStats().culledRenderers, 1);
  EXPECT_FALSE(crowd[3]->IsVisible());
  EXPECT_TRUE(crowd[1]->IsVisible());

  // Another material, a lightmap placement: listed elsewhere, still drawn.
  auto other = Material::Copy(*_material);
  crowd[1]->SetSharedMaterial(other.Get());
  EXPECT_NE(crowd[1]->Crowd(), shared);
  crowd[2]->SetLightmapIndex(0);
  EXPECT_EQ(crowd[2]->Crowd(), nullptr);
  crowd[3]->GetTransform()->SetPosition({1, 0, 0});
  EXPECT_EQ(DrawsOfOneFrame(), 3u);
  EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, 3);
  crowd[2]->SetLightmapIndex(-1);
  EXPECT_EQ(crowd[2]->Crowd(), shared);

  // Flags a member's setters change are read as they are now.
  crowd[2]->SetForceRenderingOff(true);
  crowd[3]->SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, 1) << "only the one of the other material";

  // A crowd whose last member left ends once no camera draws.
  const size_t crowds = RendererCrowd::All().size();
  crowd[1]->GetSceneObject()->Destroy();
  EXPECT_EQ(RendererCrowd::All().size(), crowds - 1);
}

// A run of a crowd's members is decided whole when it lies in view or out of it, and member by
// member when it crosses a plane; either way only the members the camera would draw (in its mask,
// not casting shadows only, not forced off) are drawn or counted as culled.
TEST_F(NullPipelineTest, ACrowdsRunInOutOrAcrossTheViewCountsOnlyWhatTheCameraWouldDraw) {
  struct Case {
    const char* name;
    float plainNear;  // z of the first two plain members
    float rest;       // z of the other plain members and of the three left out
    int drawn;
    int culled;
  };
  const Case cases[] = {
      {"in view", 0.0f, 0.0f, 4, 0},
      {"across a plane", 0.0f, -50.0f, 2, 2},
      {"out of view", -50.0f, -50.0f, 0, 4},
  };
  _camera->SetCullingMask(~(1u << 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 4; ++i)
      made.push_back(Add({float(i) - 1.5f, 0, i < 2 ? c.plainNear : c.rest}));
    made.push_back(Add({0, 1, c.rest}, nullptr, 5));
    made.push_back(Add({0, 2, c.rest}));
    made.back()->SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
    made.push_back(Add({0, 3, c.rest}));
    made.back()->SetForceRenderingOff(true);
    ASSERT_NE(made[0]->Crowd(), nullptr);
    DrawsOfOneFrame();
    EXPECT_EQ(RenderPipeline::LastStats().drawnRenderers, c.drawn);
    EXPECT_EQ(RenderPipeline::LastStats().culledRenderers, c.culled);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(made[i]->IsVisible(), (i < 2 ? c.plainNear : c.rest) == 0.0f) << "member " << i;
    for (MeshRenderer* renderer : made)
      renderer->GetSceneObject()->Destroy();
  }
}

// A member is drawn at its own transform's world matrix, to the bit, however the transforms above
// it move, turn and change hands: a soldier's renderer sits on a body child at the identity under
// a body root turned half round under a holder that moves every frame. Moving the holders alone
// leaves the chains the crowd looked up as they were.
TEST_F(NullPipelineTest, ACrowdMemberIsDrawnAtItsTransformsWorldMatrixThroughEveryChange) {
  Transform* bodies = SceneObject::Create("Bodies")->GetTransform();
  bodies->SetPosition({0.5f, 0, 1});
  struct Soldier {
    Transform* holder;
    Transform* root;
    MeshRenderer* body;
  };
  std::vector<Soldier> soldiers;
  for (int i = 0; i < 4; ++i) {
    Transform* holder = SceneObject::Create("Soldier", bodies)->GetTransform();
    holder->SetLocalPosition({float(i) - 1.5f, 0, 0});
    Transform* root = SceneObject::Create("Role", holder)->GetTransform();
    root->SetLocalEulerAngles({0, 180, 0});
    MeshRenderer* body = Add({0, 0, 0});
    body->GetTransform()->SetParent(root, false);
    soldiers.push_back({holder, root, body});
  }
  // One more stands on its own, moved directly.
  MeshRenderer* alone = Add({0, 1, 0});
  RendererCrowd& crowd = *alone->Crowd();
  auto expectDrawnWhereTheyAre = [&](const char* after) {
    EXPECT_GE(DrawsOfOneFrame(), 1u) << after;
    for (const Renderer* renderer : Renderer::ActiveRenderers()) {
      ASSERT_EQ(renderer->Crowd(), &crowd) << after;
      const auto slot = static_cast<size_t>(
          std::find_if(crowd.Members().begin(), crowd.Members().end(),
                       [&](const auto& member) { return member.renderer == renderer; }) -
          crowd.Members().begin());
      const Matrix4x4& world = renderer->GetTransform()->GetLocalToWorldMatrix();
      EXPECT_EQ(std::memcmp(crowd.World(slot).Data(), world.Data(), sizeof(float) * 16), 0)
          << after << ": " << renderer->GetSceneObject()->GetName();
    }
  };
  expectDrawnWhereTheyAre("the first frame");
  for (int frame = 0; frame < 3; ++frame) {
    const uint64_t folded = Transform::FoldedChangeCount();
    for (Soldier& soldier : soldiers) {
      soldier.holder->SetLocalPosition(soldier.holder->GetLocalPosition() + Vector3{0, 0.1f, 0});
      soldier.holder->SetLocalEulerAngles({0, 20.0f * float(frame), 0});
    }
    alone->GetTransform()->SetPosition({0.25f * float(frame), 1, 0});
    expectDrawnWhereTheyAre("the holders moved");
    if (frame > 0) EXPECT_EQ(Transform::FoldedChangeCount(), folded) << "no chain looked up again";
  }
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a body root turned",
       [&] {
         soldiers[0].root->SetLocalEulerAngles({0, 90, 0});
       }},
      {"a body moved off its root",
       [&] {
         soldiers[1].body->GetTransform()->SetLocalPosition({0, 0.5f, 0});
       }},
      {"that body back on it",
       [&] {
         soldiers[1].body->GetTransform()->SetLocalPosition({0, 0, 0});
       }},
      {"a body root under another holder",
       [&] { soldiers[2].root->SetParent(soldiers[3].holder); }},
      {"the bodies' root moved and scaled",
       [&] {
         bodies->SetPosition({-1, 0.5f, 2});
         bodies->SetLocalScale({2, 2, 2});
       }},
      {"a holder ended", [&] { soldiers[3].holder->GetSceneObject()->Destroy(); }},
  };
  for (const auto& [name, change] : changes) {
    change();
    expectDrawnWhereTheyAre(name);
  }
}

// An instanced draw of a member the crowd does not have, first or last in the list, draws
// nothing and throws, and leaves the instance buffer as it found it: the next draws are made (a
// real device refuses a draw while the buffer it reads is still mapped, and so does the null one).
TEST_F(NullPipelineTest, AnInstancedDrawOfAMissingMemberThrowsAndTheNextDrawsAreMade) {
  Add({0, 0, 0});
  MeshRenderer* second = Add({1, 0, 0});
  RendererCrowd& crowd = *second->Crowd();
  const uint32_t good[2] = {0, 1};
  // A place past the crowd's end, after a good member and before one.
  const uint32_t bad[2][2] = {{0, 7}, {2, 1}};
  DrawContext& draw = DrawContext::Get();
  _device->ResetStats();
  for (const auto& instances : bad) {
    EXPECT_THROW(draw.DrawCrowdInstanced(_mesh.Get(), 0, _material.Get(), 0, crowd, instances),
                 ArgumentError);
  }
  EXPECT_EQ(_device->Stats().draws, 0u);
  EXPECT_EQ(draw.DrawCrowdInstanced(_mesh.Get(), 0, _material.Get(), 0, crowd, good), 1);
  EXPECT_EQ(_device->Stats().instances, 2u);
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
}

// A crowd whose mesh or material was destroyed under it still ends whole: a mesh or material
// made later where the old one lay gets a crowd of its own, not the ended one.
TEST_F(NullPipelineTest, ACrowdOfADestroyedMeshOrMaterialEndsWhole) {
  for (const bool meshGoes : {true, false}) {
    SCOPED_TRACE(meshGoes ? "mesh destroyed" : "material destroyed");
    Ref<Mesh> mesh = Mesh::CreateCube();
    auto material = Material::Copy(*_material);
    MeshRenderer* renderer = Add({0, 0, 0}, material.Get());
    renderer->GetComponent<MeshFilter>()->SetSharedMesh(mesh.Get());
    ASSERT_NE(renderer->Crowd(), nullptr);
    if (meshGoes) {
      mesh->Destroy();
    } else {
      material->Destroy();
    }
    renderer->SetEnabled(false);
    // The same pointers again, as a new object at the old one's address would bring them.
    const RendererCrowd* made = &RendererCrowd::For(mesh.Raw(), material.Raw());
    const auto& all = RendererCrowd::All();
    EXPECT_TRUE(
        std::any_of(all.begin(), all.end(), [&](const auto& c) { return c.get() == made; }));
    RendererCrowd::DropEmpty();
    renderer->GetSceneObject()->Destroy();
  }
}

TEST_F(NullPipelineTest, QueuedInstancedDrawsLastOneFrameAndSplitLongLists) {
  std::vector<Matrix4x4> matrices(2100, Matrix4x4::Identity());
  Graphics::DrawMeshInstanced(_mesh.Get(), 0, _material.Get(), matrices);
  EXPECT_EQ(DrawsOfOneFrame(), 3u) << "1023 + 1023 + 54";
  EXPECT_EQ(_device->Stats().instances, 2100u);
  EXPECT_EQ(DrawsOfOneFrame(), 0u) << "queued draws are valid for one frame";
}

// A frame's draws are put aside when it ends and refilled by the next frame's: a draw put aside
// holds on to nothing it referenced, and a refilled one carries only what it was queued with.
TEST_F(NullPipelineTest, ARefilledQueuedDrawKeepsNothingOfTheFrameBefore) {
  auto texture = MakeRef<Texture2D>(4, 4);
  const Weak<Texture2D> watched(texture.Get());
  auto block = MakeRef<MaterialPropertyBlock>();
  block->SetTexture("_MainTex", texture.Get());
  block->SetFloatArray("_Speed", std::vector<float>{1.0f, 2.0f});
  std::vector<Matrix4x4> two(2, Matrix4x4::Identity());
  Graphics::DrawMeshInstanced(_mesh.Get(), 0, _material.Get(), two, block.Get(), false, false, 3);
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  texture.Reset();
  block.Reset();
  ObjectHeap::FlushFrameEnd();
  ObjectHeap::FlushFrameEnd();
  EXPECT_FALSE(watched) << "the draw put aside let go of its block's texture";

  Graphics::DrawMesh(_mesh.Get(), Matrix4x4::Identity(), _material.Get());
  auto numbers = MakeRef<MaterialPropertyBlock>();
  numbers->SetFloatArray("_Speed", std::vector<float>{5.0f});
  Graphics::DrawMeshInstanced(_mesh.Get(), 0, _material.Get(), two, numbers.Get(), true, true, 0);
  ASSERT_EQ(FrameDraws().size(), 2u);
  const QueuedDraw& plain = FrameDraws()[0];
  EXPECT_EQ(plain.matrices.size(), 1u);
  EXPECT_TRUE(plain.block.IsEmpty());
  EXPECT_TRUE(plain.castShadows);
  EXPECT_TRUE(plain.receiveShadows);
  EXPECT_EQ(plain.layer, 0);
  EXPECT_TRUE(FrameDraws()[1].block == numbers->Values());
  EXPECT_EQ(DrawsOfOneFrame(), 2u);
}

// A queued draw whose material has no shader (made so, or lost since the draw was queued) is left
// out; the frame's other draws, listed before and after it, are made.
TEST_F(NullPipelineTest, AQueuedDrawOfAMaterialWithoutAShaderIsLeftOut) {
  auto bare = MakeRef<Material>(nullptr);
  Add({0, 0, 0});
  Graphics::DrawMesh(_mesh.Get(), Matrix4x4::Identity(), _material.Get());
  Graphics::DrawMesh(_mesh.Get(), Matrix4x4::Identity(), bare.Get());
  Graphics::DrawMesh(_mesh.Get(), Matrix4x4::Identity(), _material.Get());
  EXPECT_EQ(DrawsOfOneFrame(), 3u);
}

class RecordingPass : public ScriptableRenderPass {
 public:
  RecordingPass(std::string name, int event, std::vector<std::string>* journal)
      : _journal(journal) {
    SetProfilingName(std::move(name));
    SetRenderPassEvent(event);
  }
  void Configure(CommandBuffer&, RenderingData&) override {
    _journal->push_back("configure " + GetProfilingName());
  }
  void Execute(ScriptableRenderContext&, RenderingData& data) override {
    _journal->push_back("execute " + GetProfilingName() + " mask " +
                        std::to_string(data.cameraData.featureMask));
  }
  void FrameCleanup(CommandBuffer&) override {
    _journal->push_back("cleanup " + GetProfilingName());
  }

 private:
  std::vector<std::string>* _journal;
};

class RecordingFeature : public ScriptableRendererFeature {
 public:
  explicit RecordingFeature(std::vector<std::string>* journal) : _journal(journal) {}
  void Create() override {
    _journal->push_back("create");
    _late = MakeRef<RecordingPass>("late", RenderPassEvent::kAfterRenderingOpaques, _journal);
    _early = MakeRef<RecordingPass>("early", RenderPassEvent::kBeforeRenderingShadows, _journal);
    _tie = MakeRef<RecordingPass>("tie", RenderPassEvent::kAfterRenderingOpaques, _journal);
  }
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) override {
    if ((data.cameraData.featureMask & 0x2) == 0) return;
    renderer.EnqueuePass(_late.Get());
    renderer.EnqueuePass(_early.Get());
    renderer.EnqueuePass(_tie.Get());
  }

 private:
  std::vector<std::string>* _journal;
  Ref<RecordingPass> _late, _early, _tie;
};

TEST_F(NullPipelineTest, FeaturePassesRunInEventOrderWithConfigureExecuteAndCleanup) {
  std::vector<std::string> journal;
  auto feature = MakeRef<RecordingFeature>(&journal);
  GraphicsSettings::Current()->AddFeature(feature.Get());
  RenderPipeline::RenderFrame();
  EXPECT_EQ(journal, std::vector<std::string>{"create"}) << "the camera lacks the mask bit";
  journal.clear();
  _camera->Settings().featureMask |= 0x2;
  RenderPipeline::RenderFrame();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"configure early", "execute early mask 2", "configure late",
                                      "execute late mask 2", "configure tie", "execute tie mask 2",
                                      "cleanup early", "cleanup late", "cleanup tie"}));
}

// Notes whether the cull had listed the shadow casters before the pass asks for them, and what
// they are once asked for.
class CasterProbePass : public ScriptableRenderPass {
 public:
  CasterProbePass() { SetRenderPassEvent(RenderPassEvent::kAfterRenderingOpaques); }
  void Execute(ScriptableRenderContext&, RenderingData& data) override {
    listedBeforeAsked = data.cullResults.ShadowCastersListed();
    renderers = data.cullResults.ShadowCasters().size();
    members = data.cullResults.CrowdShadowCasters().Size();
  }
  bool listedBeforeAsked = false;
  size_t renderers = 0;
  size_t members = 0;
};

class CasterProbeFeature : public ScriptableRendererFeature {
 public:
  void Create() override {}
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
    if (probing) renderer.EnqueuePass(probe.Get());
  }
  bool probing = false;
  Ref<CasterProbePass> probe = MakeRef<CasterProbePass>();
};

// The casters are listed by the cull only when a light casts shadows; a pass that asks for them
// without one gets the very same casters. A shadowing light still draws them.
TEST_F(NullPipelineTest, ShadowCastersAreListedForAShadowingLightOrWhenAsked) {
  GraphicsSettings::Current()->shadowDistance = 50.0f;
  auto lit = MakeRef<Material>(Shader::Find("Velk/Lit"));
  Add({0, 0, 0}, lit.Get());
  Add({1, 0, 0}, lit.Get())->SetShadowCastingMode(ShadowCastingMode::Off);
  Add({0, 0, -50}, lit.Get());  // behind the camera, yet it casts
  MeshRenderer* plain = Add({-1, 0, 0}, lit.Get());
  plain->SetLightmapIndex(0);
  ASSERT_EQ(plain->Crowd(), nullptr) << "the fixture needs a caster outside the crowd";
  SceneObject* sun = SceneObject::Create("Sun");
  sun->GetTransform()->SetForward(Vector3(0.3f, -1, 0.2f).Normalized());
  Light* light = sun->AddComponent<Light>();
  auto feature = MakeRef<CasterProbeFeature>();
  GraphicsSettings::Current()->AddFeature(feature.Get());

  struct Case {
    LightShadows shadows;
    bool listedByTheCull;
    uint64_t instances;
  };
  // Colour: the crowd's two seen members and the lightmapped one. Shadows: the crowd's two
  // casters (the one behind the camera too) and the lightmapped one.
  const Case cases[] = {
      {LightShadows::None, false, 3},
      {LightShadows::Hard, true, 6},
  };
  for (const Case& c : cases) {
    light->shadows = c.shadows;
    const auto label = static_cast<int>(c.shadows);
    for (bool probing : {false, true}) {
      feature->probing = probing;
      feature->probe->listedBeforeAsked = !c.listedByTheCull;
      DrawsOfOneFrame();
      EXPECT_EQ(_device->Stats().instances, c.instances) << label << " " << probing;
    }
    EXPECT_EQ(feature->probe->listedBeforeAsked, c.listedByTheCull) << label;
    EXPECT_EQ(feature->probe->renderers, 1u) << label;
    EXPECT_EQ(feature->probe->members, 2u) << label;
  }
  GraphicsSettings::Current()->RemoveFeature(feature.Get());
}

TEST_F(NullPipelineTest, WorldAndScreenPointsConvertBothWays) {
  _camera->GetTransform()->SetPosition({1, 2, -10});
  Vector3 world(1.5f, 2.25f, 3.0f);
  Vector3 screen = _camera->WorldToScreenPoint(world);
  EXPECT_NEAR(screen.z, 13.0f, 1e-3f) << "distance along the view";
  EXPECT_GT(screen.x, 32.0f);
  EXPECT_GT(screen.y, 32.0f) << "y grows upwards on the screen";
  Vector3 back = _camera->ScreenToWorldPoint(screen);
  EXPECT_NEAR(back.x, world.x, 1e-3f);
  EXPECT_NEAR(back.y, world.y, 1e-3f);
  EXPECT_NEAR(back.z, world.z, 1e-3f);
  Ray ray = _camera->ScreenPointToRay({32, 32, 0});
  EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);
  _camera->SetOrthographic(true);
  _camera->SetOrthographicSize(5.0f);
  EXPECT_NEAR(_camera->WorldToViewportPoint({1, 7, 0}).y, 1.0f, 1e-4f);
}

TEST_F(NullPipelineTest, ShadowSlicesCoverTheirPartOfTheView) {
  _camera->GetTransform()->SetPosition({0, 5, 0});
  Vector3 down(0.2f, -1, 0.1f);
  auto nearSlice = ShadowUtils::ComputeDirectionalShadowSlice(*_camera, down, 0.3f, 10.0f, 1024);
  auto farSlice = ShadowUtils::ComputeDirectionalShadowSlice(*_camera, down, 10.0f, 40.0f, 1024);
  EXPECT_LT(nearSlice.splitSphere.w, farSlice.splitSphere.w);
  // A point in each slice maps into its own map, inside [0, 1] on every axis.
  auto inside = [](const DirectionalShadowMatrices& m, Vector3 p) {
    Vector4 c = m.worldToShadow * Vector4(p, 1.0f);
    return c.x > 0 && c.x < 1 && c.y > 0 && c.y < 1 && c.z > 0 && c.z < 1;
  };
  EXPECT_TRUE(inside(nearSlice, {0, 5, 5}));
  EXPECT_TRUE(inside(farSlice, {0, 5, 30}));
  EXPECT_FALSE(inside(nearSlice, {0, 5, 39}));
}

TEST_F(NullPipelineTest, RendererMaterialCopyAndPropertyBlockCopies) {
  MeshRenderer* renderer = Add({0, 0, 0});
  Material* own = renderer->GetMaterial();
  EXPECT_NE(own, _material.Get());
  EXPECT_EQ(own->GetName(), "Test/Plain (Instance)");
  EXPECT_EQ(renderer->GetMaterial(), own) << "made once";
  auto block = MakeRef<MaterialPropertyBlock>();
  block->SetFloat("_Speed", 2.0f);
  renderer->SetPropertyBlock(block.Get());
  block->SetVector("_Speed", {3, 4, 0, 0});
  auto read = MakeRef<MaterialPropertyBlock>();
  renderer->GetPropertyBlock(*read);
  EXPECT_EQ(read->GetFloat("_Speed"), 2.0f);
  EXPECT_EQ(block->GetFloat("_Speed"), 3.0f) << "a vector read as a float is its x";
  EXPECT_EQ(read->GetFloat("_Unset"), 0.0f);
  renderer->SetPropertyBlock(nullptr);
  EXPECT_FALSE(renderer->HasPropertyBlock());
}

TEST_F(NullPipelineTest, AMatrixSetInPlaceEqualsTheBlockCopiedInWithIt) {
  MeshRenderer* inPlace = Add({0, 0, 0});
  MeshRenderer* copied = Add({1, 0, 0});
  MaterialPropertyBlock block;
  block.SetFloat("_Speed", 2.0f);
  block.SetMatrix("_JointMatrix", Matrix4x4::Identity());
  inPlace->SetPropertyBlock(&block);
  const Matrix4x4 turned = Matrix4x4::Rotate(Quaternion::Euler(0.0f, 30.0f, 0.0f));
  // A value the block holds already, then one it does not, which changes its layout.
  for (const char* name : {"_JointMatrix", "_OtherMatrix"}) {
    block.SetMatrix(name, turned);
    copied->SetPropertyBlock(&block);
    inPlace->SetPropertyBlockMatrix(PropertyToID(name), turned);
    EXPECT_EQ(inPlace->PropertyValues().GetMatrix(PropertyToID(name)), turned) << name;
    EXPECT_EQ(inPlace->PropertyValues().GetFloat(PropertyToID("_Speed")), 2.0f) << name;
    EXPECT_EQ(inPlace->BlockLayout(), copied->BlockLayout()) << name;
  }
}

// Renderers given equal blocks keep those values once: a matrix set in place on one, or another
// block given to one, leaves the others' values as they were.
TEST_F(NullPipelineTest, RenderersGivenEqualBlocksKeepTheirValuesApartFromWrites) {
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 3; ++i)
    renderers.push_back(Add({float(i), 0, 0}));
  const int speed = PropertyToID("_Speed");
  const int joint = PropertyToID("_JointMatrix");
  MaterialPropertyBlock block;
  block.SetFloat(speed, 2.0f);
  block.SetMatrix(joint, Matrix4x4::Identity());
  for (MeshRenderer* renderer : renderers)
    renderer->SetPropertyBlock(&block);
  const Matrix4x4 turned = Matrix4x4::Rotate(Quaternion::Euler(0.0f, 30.0f, 0.0f));
  renderers[0]->SetPropertyBlockMatrix(joint, turned);
  block.SetFloat(speed, 5.0f);
  renderers[1]->SetPropertyBlock(&block);
  EXPECT_EQ(renderers[0]->PropertyValues().GetMatrix(joint), turned);
  EXPECT_EQ(renderers[0]->PropertyValues().GetFloat(speed), 2.0f);
  EXPECT_EQ(renderers[1]->PropertyValues().GetFloat(speed), 5.0f);
  EXPECT_EQ(renderers[1]->PropertyValues().GetMatrix(joint), Matrix4x4::Identity());
  EXPECT_EQ(renderers[2]->PropertyValues().GetFloat(speed), 2.0f);
  EXPECT_EQ(renderers[2]->PropertyValues().GetMatrix(joint), Matrix4x4::Identity());
  MaterialPropertyBlock read;
  renderers[2]->GetPropertyBlock(read);
  read.SetFloat(speed, 7.0f);
  EXPECT_EQ(renderers[2]->PropertyValues().GetFloat(speed), 2.0f) << "a read block is a copy";
}

// A renderer's materials are a list of references of any length to content and clones (read
// through the class tables' operations, copied deep by cloning); a renderer of one joins a crowd,
// one of another number is listed on its own; and a private copy belongs to its renderer alone.
TEST_F(NullPipelineTest, ARenderersMaterialsAreAListOfAnyLengthAndItsCopyItsOwn) {
  auto other = MakeRef<Material>(Shader::Find("Test/Plain"));
  const FieldInfo* field = ClassOf<Renderer>().FindField("_materials");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->type->kind, ValueKind::List);
  const TypeOps& list = *field->type->ops;
  for (size_t count = 0; count <= 3; ++count) {
    MeshRenderer* renderer = Add({0, 0, 0});
    std::vector<Material*> expected;
    void* at = field->At(static_cast<Renderer*>(renderer));
    list.resize(at, count);
    for (size_t i = 0; i < count; ++i) {
      expected.push_back(i % 2 == 0 ? other.Get() : _material.Get());
      field->type->element->ops->setObject(list.element(at, i), expected.back());
    }
    // Content writes the fields before the renderer is first enabled, which lists it.
    renderer->SetEnabled(false);
    renderer->SetEnabled(true);
    EXPECT_EQ(renderer->GetSharedMaterials(), expected) << count;
    EXPECT_EQ(renderer->Crowd() != nullptr, count == 1) << count;
    SceneObject* clone = SceneObject::Instantiate(*renderer->GetSceneObject());
    auto* cloned = clone->GetComponent<MeshRenderer>();
    EXPECT_EQ(cloned->GetSharedMaterials(), expected) << count;
    if (count > 0) {
      renderer->SetSharedMaterial(_material.Get());
      EXPECT_EQ(cloned->GetSharedMaterial(0), expected[0]) << "copies are deep: " << count;
    }
    clone->Destroy();
    renderer->GetSceneObject()->Destroy();
  }

  MeshRenderer* copying = Add({0, 0, 0});
  Material* own = copying->GetMaterial();
  EXPECT_EQ(copying->GetSharedMaterial(0), own);
  SceneObject* clone = SceneObject::Instantiate(*copying->GetSceneObject());
  EXPECT_EQ(clone->GetComponent<MeshRenderer>()->GetSharedMaterial(0), _material.Get())
      << "a clone shares the material, not the copy";
  clone->Destroy();
  copying->SetSharedMaterial(other.Get());
  EXPECT_EQ(copying->GetSharedMaterial(0), other.Get()) << "a new material forgets the copy";
  const Weak<Material> second(copying->GetMaterial());
  EXPECT_NE(second.Get(), own);
  const void* freed = copying;
  copying->GetSceneObject()->Destroy();
  ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(second.Get(), nullptr) << "the copy goes with its renderer";
  for (int i = 0; i < 64; ++i) {
    MeshRenderer* fresh = Add({1, 0, 0});
    if (static_cast<const void*>(fresh) != freed && i + 1 < 64) continue;
    EXPECT_EQ(fresh->GetSharedMaterial(0), _material.Get())
        << "a renderer in a freed one's place has no copy";
    break;
  }
}

// A filter's own mesh is made once, drawn in place of the shared one, and belongs to that filter
// alone: a copy of its object, and a filter made where a copying one was freed, copy for
// themselves.
TEST_F(NullPipelineTest, AFilterCopiesItsMeshOnceAndForItselfAlone) {
  Add({0, 0, 0});
  MeshRenderer* copying = Add({1, 0, 0});
  EXPECT_EQ(DrawsOfOneFrame(), 1u);
  auto* filter = copying->GetComponent<MeshFilter>();
  Mesh* own = filter->GetMesh();
  ASSERT_NE(own, _mesh.Get());
  EXPECT_EQ(own->GetName(), _mesh->GetName() + " Instance");
  EXPECT_EQ(filter->GetMesh(), own) << "made once";
  EXPECT_EQ(filter->GetSharedMesh(), own);
  EXPECT_EQ(DrawsOfOneFrame(), 2u) << "the copy is drawn apart from the shared cube";

  SceneObject* clone = SceneObject::Instantiate(*copying->GetSceneObject());
  auto* cloned = clone->GetComponent<MeshFilter>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->GetSharedMesh(), own);
  Mesh* clonedOwn = cloned->GetMesh();
  EXPECT_NE(clonedOwn, own);
  EXPECT_EQ(filter->GetMesh(), own);
  clone->Destroy();

  const void* freed = filter;
  copying->GetSceneObject()->Destroy();
  ObjectHeap::FlushFrameEnd();
  std::vector<MeshRenderer*> made;
  for (int i = 0; i < 64; ++i) {
    made.push_back(Add({2, 0, 0}));
    auto* fresh = made.back()->GetComponent<MeshFilter>();
    if (static_cast<const void*>(fresh) != freed && i + 1 < 64) continue;
    EXPECT_NE(fresh->GetMesh(), _mesh.Get()) << "a filter in a freed one's place copies too";
    break;
  }
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

TEST_F(NullPipelineTest, RenderersWithPerInstanceBlocksShareOneDraw) {
  auto material = MakeRef<Material>(Shader::Find("Test/InstancedValues"));
  MaterialPropertyBlock block;
  for (int i = 0; i < 3; ++i) {
    block.SetFloat("_Speed", float(i + 1));
    Add({float(i), 0, 0}, material.Get())->SetPropertyBlock(&block);
  }
  EXPECT_EQ(DrawsOfOneFrame(), 1u) << "each block holds only what the shader takes per instance";
  EXPECT_EQ(_device->Stats().instances, 3u);
  // A value the shader does not take per instance draws that renderer on its own.
  block.SetColor("_Tint", Color{1, 0, 0, 1});
  Add({3, 0, 0}, material.Get())->SetPropertyBlock(&block);
  EXPECT_EQ(DrawsOfOneFrame(), 2u);
}

// The lit shader's shadow caster reads no colour and no texture unless it cuts out: a crowd of
// two meshes, listed in turns, whose blocks hold them draws its shadows in one draw a mesh, while
// the colour pass splits only on what it reads per draw.
TEST_F(NullPipelineTest, AValueAPassDoesNotReadDoesNotSplitItsBatch) {
  GraphicsSettings::Current()->shadowDistance = 50.0f;
  SceneObject* sun = SceneObject::Create("Sun");
  sun->GetTransform()->SetForward(Vector3(0.3f, -1, 0.2f).Normalized());
  sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  auto lit = MakeRef<Material>(Shader::Find("Velk/Lit"));
  auto texture = MakeRef<Texture2D>(2, 2);
  constexpr int kCrowd = 6;
  struct Case {
    const char* value;
    std::function<void(MaterialPropertyBlock&, int)> set;
    uint64_t colourDraws;
  };
  const Case cases[] = {
      {"none", [](MaterialPropertyBlock&, int) {}, 2},
      {"_Color",
       [](MaterialPropertyBlock& b, int i) {
         b.SetColor("_Color", {0.1f * i, 0, 1, 1});
       },
       2},
      {"_MainTex_ST",
       [](MaterialPropertyBlock& b, int i) {
         b.SetVector("_MainTex_ST", {1, 1, 0.1f * i, 0});
       },
       kCrowd},
      {"_MainTex", [&](MaterialPropertyBlock& b, int) { b.SetTexture("_MainTex", texture.Get()); },
       kCrowd},
  };
  std::vector<MeshRenderer*> crowd;
  auto quad = Mesh::CreateQuad();
  for (int i = 0; i < kCrowd; ++i) {
    crowd.push_back(Add({float(i) - 2.5f, 0, 0}, lit.Get()));
    if (i % 2) crowd.back()->GetComponent<MeshFilter>()->SetSharedMesh(quad.Get());
  }
  for (const Case& c : cases) {
    for (int i = 0; i < kCrowd; ++i) {
      MaterialPropertyBlock block;
      c.set(block, i);
      crowd[i]->SetPropertyBlock(block.IsEmpty() ? nullptr : &block);
    }
    EXPECT_EQ(DrawsOfOneFrame(), 2 + c.colourDraws) << c.value << ": one shadow draw a mesh";
    EXPECT_EQ(_device->Stats().instances, 2u * kCrowd) << c.value;
  }
  // A cut-out caster samples the texture, so a texture block draws its shadow on its own too.
  lit->EnableKeyword("_ALPHATEST_ON");
  EXPECT_EQ(DrawsOfOneFrame(), 2u * kCrowd);
}

}  // namespace
}  // namespace velk::test
