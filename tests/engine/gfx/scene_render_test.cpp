/*
 * Renders small scenes through RenderPipeline::RenderFrame and checks the pixels read back, in
 * places also the number of draw calls. The builder functions put cameras, renderers and lights
 * into the scene, where the pipeline finds them without being handed them. World points are turned
 * into pixel positions by the camera, so a check names a place in the scene rather than a screen
 * coordinate. Render settings, the pipeline asset, lightmaps and shader keywords are global: the
 * fixture resets the first two before each test, and tests that touch the others put them back
 * themselves. Draw counts mean something only when the statistics are reset just before the frame.
 */
#include <algorithm>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

// The camera carries the MainCamera tag, which tests rely on when they ask for Camera::Main(). A
// test that adds a second camera retags it so that the two do not compete.
Camera* MakeCamera(Vector3 position, Vector3 lookAt, Color background = Color::Black()) {
  SceneObject* object = SceneObject::Create("Camera");
  object->SetTag("MainCamera");
  object->GetTransform()->SetPosition(position);
  object->GetTransform()->LookAt(lookAt);
  Camera* camera = object->AddComponent<Camera>();
  // A solid background gives pixels without geometry a known value, which several tests compare
  // exactly.
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(background);
  camera->SetNearClipPlane(0.1f);
  camera->SetFarClipPlane(100.0f);
  return camera;
}

// The object has no parent, so its local scale is also its world scale. Some callers pass a mesh
// from a temporary Ref that ends with the call, so the filter has to hold a reference of its own.
MeshRenderer* MakeRenderer(Mesh* mesh, Material* material, Vector3 position,
                           Vector3 scale = Vector3::One()) {
  SceneObject* object = SceneObject::Create("Renderer");
  object->GetTransform()->SetPosition(position);
  object->GetTransform()->SetLocalScale(scale);
  object->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(material);
  return renderer;
}

// The direction is the way the light travels, not the way to the sun: a negative y shines
// downwards. The light's type is left at its default.
Light* MakeSun(Vector3 direction, LightShadows shadows) {
  SceneObject* object = SceneObject::Create("Sun");
  object->GetTransform()->SetForward(direction.Normalized());
  Light* light = object->AddComponent<Light>();
  light->shadows = shadows;
  return light;
}

/// The shadow tests' stage: a camera looking down at a lit ground under a hard-shadowing sun. Gives
/// the lit material, for the casters to share.
Ref<Material> MakeShadowStage() {
  MakeCamera({0, 6, -6}, {0, 0, 0});
  MakeSun({0.3f, -1, 0.2f}, LightShadows::Hard);
  auto lit = MakeRef<Material>(Shader::Find("Velk/Lit"));
  MakeRenderer(Mesh::CreatePlane(10.0f).Get(), lit.Get(), {0, 0, 0});
  return lit;
}

class SceneRenderTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // Flat ambient of 0.2 sets the brightness of shadowed white ground: about 0.2 x 255 = 51,
    // below the limit of 80 that the shadow tests use, while sunlit ground passes 200.
    RenderSettings::ambientMode = AmbientMode::Flat;
    RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    // A new asset for each test drops whatever the test before set on the old one, such as its
    // sample count or added features. It has to be installed first, since the lines below write to
    // the current asset.
    GraphicsSettings::SetRenderPipeline(MakeRef<RenderPipelineAsset>().Get());
    GraphicsSettings::Current()->mainLightShadowmapResolution = 512;
    GraphicsSettings::Current()->shadowDistance = 20.0f;
  }
};

TEST_F(SceneRenderTest, CubeCastsAShadowOnTheGround) {
  if (!_device) return;
  Ref<Material> lit = MakeShadowStage();
  auto cube = Mesh::CreateCube(1.0f);
  // The cube's centre is 1.5 above the ground. The light moves 0.3 in x and 0.2 in z for each unit
  // it falls, so the shadow's centre shifts by 1.5 x 0.3 = 0.45 and 1.5 x 0.2 = 0.3.
  MakeRenderer(cube.Get(), lit.Get(), {0, 1.5f, 0});
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  SaveScreen("shadow");
  // The light falls steeply towards +x and +z: the shadow lies on the ground around (0.45, 0.3).
  Camera* camera = Camera::Main();
  Vector3 shadowed = camera->WorldToScreenPoint({0.45f, 0, 0.3f});
  Vector3 open = camera->WorldToScreenPoint({3, 0, -2});
  int sx = static_cast<int>(shadowed.x);
  int sy = static_cast<int>(shadowed.y);
  int ox = static_cast<int>(open.x);
  int oy = static_cast<int>(open.y);
  EXPECT_LT(screen.Channel(sx, sy, 0), 80) << "shadowed ground";
  EXPECT_GT(screen.Channel(ox, oy, 0), 200) << "lit ground";
  // The keyword is global and still on after the frame, which shows that the pipeline itself
  // turned shadows on for the lit shader.
  EXPECT_TRUE(Shader::IsKeywordEnabled("_MAIN_LIGHT_SHADOWS"));
}

TEST_F(SceneRenderTest, ColouredCastersShareOneShadowDrawAndEachCastsItsShadow) {
  if (!_device) return;
  Ref<Material> lit = MakeShadowStage();
  auto cube = Mesh::CreateCube(1.0f);
  const float xs[] = {-1.5f, 1.5f};
  const Color colours[] = {Color::Red(), Color::Green()};
  MaterialPropertyBlock block;
  for (int i = 0; i < 2; ++i) {
    // One block serves both cubes: the renderer takes a copy, so the second colour does not
    // repaint the first cube.
    block.SetColor("_Color", colours[i]);
    MakeRenderer(cube.Get(), lit.Get(), {xs[i], 1.5f, 0})->SetPropertyBlock(&block);
  }
  _device->ResetStats();
  RenderPipeline::RenderFrame();
  // In each of the two passes the ground is one draw and both cubes together are another, as their
  // colours differ only in per-renderer values: 2 x 2 = 4. Without sharing there would be six.
  EXPECT_EQ(_device->Stats().draws, 4u) << "ground and cubes, in the shadow and colour passes";
  RgbaImage screen = ReadScreen();
  SaveScreen("coloured_shadows");
  // Each cube's shadow lies (0.45, 0.3) from the point below it, as in the single cube's case.
  Camera* camera = Camera::Main();
  for (float x : xs) {
    Vector3 shadowed = camera->WorldToScreenPoint({x + 0.45f, 0, 0.3f});
    EXPECT_LT(screen.Channel(static_cast<int>(shadowed.x), static_cast<int>(shadowed.y), 0), 80)
        << "shadow of the cube at " << x;
  }
  Vector3 open = camera->WorldToScreenPoint({0, 0, -2});
  EXPECT_GT(screen.Channel(static_cast<int>(open.x), static_cast<int>(open.y), 0), 200);
}

TEST_F(SceneRenderTest, ACutOutSurfaceCastsAShadowOnlyWhereItIsDrawn) {
  if (!_device) return;
  Ref<Material> lit = MakeShadowStage();
  auto leaf = Mesh::CreatePlane(1.0f);
  // Two cut-out leaves, one drawn whole and one cut away whole by its texture's alpha.
  const float xs[] = {-1.5f, 1.5f};
  // The alphas lie on either side of the shader's cut-off, which is left at its default. The
  // shadow pass has to test alpha too, or the invisible leaf would still darken the ground.
  const float alphas[] = {1.0f, 0.1f};
  // Holds the materials past the end of each loop turn, until the frame has been drawn.
  std::vector<Ref<Material>> keep;
  for (int i = 0; i < 2; ++i) {
    auto picture = MakeRef<Texture2D>(1, 1);
    picture->SetPixel(0, 0, {1, 1, 1, alphas[i]});
    picture->Apply();
    auto cutOut = MakeRef<Material>(Shader::Find("Velk/Lit"));
    cutOut->EnableKeyword("_ALPHATEST_ON");
    cutOut->SetTexture("_MainTex", picture.Get());
    MakeRenderer(leaf.Get(), cutOut.Get(), {xs[i], 1.5f, 0});
    keep.push_back(cutOut);
  }
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  SaveScreen("cut_out_shadows");
  Camera* camera = Camera::Main();
  // Reads the red channel at a world point; on white ground under white light that is enough to
  // tell lit from shadowed.
  auto red = [&](Vector3 world) {
    Vector3 at = camera->WorldToScreenPoint(world);
    return screen.Channel(static_cast<int>(at.x), static_cast<int>(at.y), 0);
  };
  EXPECT_LT(red({xs[0] + 0.45f, 0, 0.3f}), 80) << "the drawn leaf's shadow";
  EXPECT_GT(red({xs[1] + 0.45f, 0, 0.3f}), 200) << "no shadow where the leaf is cut away";
  EXPECT_GT(red({0, 0, -2}), 200) << "open ground";
}

TEST_F(SceneRenderTest, PointLightLightsOnlyWithinItsRange) {
  if (!_device) return;
  // The small offset in z keeps the view from being exactly vertical, where it would be parallel
  // to the up axis and LookAt would have no defined roll.
  MakeCamera({0, 8, -0.01f}, {0, 0, 0});
  // Replaces the fixture's ambient of 0.2, so that ground the bulb does not reach is exactly
  // black.
  RenderSettings::SetAmbientLight(Color::Black());
  SceneObject* bulb = SceneObject::Create("Bulb");
  bulb->GetTransform()->SetPosition({-2, 0.5f, 0});
  Light* point = bulb->AddComponent<Light>();
  point->type = LightType::Point;
  point->range = 2.0f;
  point->color = Color::Red();
  point->intensity = 2.0f;
  auto lit = MakeRef<Material>(Shader::Find("Velk/Lit"));
  MakeRenderer(Mesh::CreatePlane(10.0f).Get(), lit.Get(), {0, 0, 0});
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  Camera* camera = Camera::Main();
  Vector3 under = camera->WorldToScreenPoint({-2, 0, 0});
  // This point is about 4 units from the bulb, twice its range, whereas the point below the bulb
  // is only 0.5 away. With no sun in the scene nothing else can light it.
  Vector3 far = camera->WorldToScreenPoint({2, 0, 0});
  EXPECT_GT(screen.Channel(static_cast<int>(under.x), static_cast<int>(under.y), 0), 150);
  EXPECT_EQ(screen.Pixel(static_cast<int>(far.x), static_cast<int>(far.y)), 0x000000FFu);
}

TEST_F(SceneRenderTest, PropertyBlockRecoloursOneRendererAndEqualRenderersShareOneDraw) {
  if (!_device) return;
  MakeCamera({0, 0, -5}, {0, 0, 0});
  auto unlit = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  auto quad = Mesh::CreateQuad(1.0f);
  std::vector<MeshRenderer*> soldiers;
  for (int i = 0; i < 5; ++i) {
    // The quads stand at x = -2 to 2, one unit apart; a scale of 0.8 leaves gaps so that
    // neighbours do not touch.
    soldiers.push_back(MakeRenderer(quad.Get(), unlit.Get(), {-2.0f + i, 0, 0}, {0.8f, 0.8f, 1}));
  }
  auto block = MakeRef<MaterialPropertyBlock>();
  // Reading the renderer's block before changing it keeps any other values it holds, since setting
  // a block replaces the old one whole.
  soldiers[3]->GetPropertyBlock(*block);
  block->SetColor("_Color", Color::Red());
  soldiers[3]->SetPropertyBlock(block.Get());
  // Changing the caller's block afterwards changes nothing: the renderer holds a copy.
  block->SetColor("_Color", Color::Blue());

  _device->ResetStats();
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  SaveScreen("property_block");
  // The red soldier does not split the batch: its colour travels as a per-instance value, not as a
  // material change.
  EXPECT_EQ(_device->Stats().draws, 1u) << "one instanced draw of all five";
  EXPECT_EQ(_device->Stats().instances, 5u);
  Camera* camera = Camera::Main();
  for (int i = 0; i < 5; ++i) {
    Vector3 p = camera->WorldToScreenPoint({-2.0f + i, 0, 0});
    uint32_t expected = i == 3 ? 0xFF0000FFu : 0xFFFFFFFFu;
    EXPECT_EQ(screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), expected) << i;
  }

  // The instanced draw keeps each block's values from frame to frame: a block set again, one
  // taken away and one given anew all show in the next frame.
  soldiers[3]->GetPropertyBlock(*block);
  block->SetColor("_Color", Color::Green());
  soldiers[3]->SetPropertyBlock(block.Get());
  // Set and taken away before the frame is drawn, so soldier 1 must come out in the material's
  // white, with no trace of the green.
  soldiers[1]->SetPropertyBlock(block.Get());
  soldiers[1]->SetPropertyBlock(nullptr);
  soldiers[4]->SetPropertyBlock(block.Get());
  RenderPipeline::RenderFrame();
  screen = ReadScreen();
  for (int i = 0; i < 5; ++i) {
    Vector3 p = camera->WorldToScreenPoint({-2.0f + i, 0, 0});
    uint32_t expected = i == 3 || i == 4 ? 0x00FF00FFu : 0xFFFFFFFFu;
    EXPECT_EQ(screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), expected) << i;
  }

  // Equal renderers are kept together: one that leaves hands its place to another, which keeps
  // its values, and one given another material is drawn with that.
  auto red = Material::Copy(*unlit);
  red->SetMainColor(Color::Red());
  // Removing the first member leaves a gap in the group that another member may fill; the colours
  // checked below would show values that ended up with the wrong soldier.
  soldiers[0]->SetEnabled(false);
  soldiers[2]->SetSharedMaterial(red.Get());
  _device->ResetStats();
  RenderPipeline::RenderFrame();
  screen = ReadScreen();
  // Soldiers 1, 3 and 4 still share one draw; soldier 2, with a material of its own, needs the
  // second.
  EXPECT_EQ(_device->Stats().draws, 2u);
  const uint32_t third[5] = {0x000000FFu, 0xFFFFFFFFu, 0xFF0000FFu, 0x00FF00FFu, 0x00FF00FFu};
  for (int i = 0; i < 5; ++i) {
    Vector3 p = camera->WorldToScreenPoint({-2.0f + i, 0, 0});
    EXPECT_EQ(screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), third[i]) << i;
  }

  // A renderer whose block lacks the colour takes its material's, also once the material changes;
  // those whose blocks hold one keep theirs.
  unlit->SetMainColor(Color::Blue());
  RenderPipeline::RenderFrame();
  screen = ReadScreen();
  // Only soldier 1 turns blue. Soldier 0 is disabled, soldier 2 uses a separate copy of the
  // material that does not follow the original, and soldiers 3 and 4 have green in their blocks.
  const uint32_t fourth[5] = {0x000000FFu, 0x0000FFFFu, 0xFF0000FFu, 0x00FF00FFu, 0x00FF00FFu};
  for (int i = 0; i < 5; ++i) {
    Vector3 p = camera->WorldToScreenPoint({-2.0f + i, 0, 0});
    EXPECT_EQ(screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), fourth[i]) << i;
  }
}

// Each instance's values are kept laid out for the instanced draw; values that span more than a
// cache line (four colours here) reach every instance whole, whether a block holds all of them
// or only some, and a block set again is laid out again.
TEST_F(SceneRenderTest, InstancedValuesWiderThanALineReachTheirInstances) {
  if (!_device) return;
  ShaderLibrary::AddSearchPath(VELK_GFX_TEST_DATA);
  MakeCamera({0, 0, -5}, {0, 0, 0});
  auto wide = MakeRef<Material>(Shader::Find("Test/WideInstance"));
  auto quad = Mesh::CreateQuad(1.0f);
  std::vector<MeshRenderer*> figures;
  for (int i = 0; i < 4; ++i)
    figures.push_back(MakeRenderer(quad.Get(), wide.Get(), {-1.5f + i, 0, 0}, {0.8f, 0.8f, 1}));
  const char* names[4] = {"_A", "_B", "_C", "_Shade"};
  // Gives a figure a new block holding only the listed values, each named by its index in names.
  // Whatever the list leaves out is not carried over from the earlier block but falls back to the
  // material.
  auto paint = [&](MeshRenderer* figure, std::initializer_list<std::pair<int, Color>> values) {
    MaterialPropertyBlock block;
    for (const auto& [name, color] : values)
      block.SetColor(names[name], color);
    figure->SetPropertyBlock(&block);
  };
  // Black written on purpose: the block then holds the slot itself instead of leaving it to the
  // material.
  const Color none{0, 0, 0, 1};
  paint(figures[0], {{0, Color::Red()}, {1, none}, {2, none}, {3, none}});
  paint(figures[1], {{0, none}, {1, Color::Green()}, {2, none}, {3, none}});
  paint(figures[2], {{0, none}, {1, none}, {2, Color::Blue()}, {3, none}});
  // Only the last value is held here, so the other three must be filled in from the material when
  // this instance is laid out.
  paint(figures[3], {{3, Color{1, 1, 0, 1}}});
  Camera* camera = Camera::Main();
  // Draws one frame and checks that all four figures went out in one draw with the given colours.
  // The statistics are reset inside, so each call counts its own frame alone.
  auto expect = [&](const uint32_t(&colors)[4], const char* frame) {
    _device->ResetStats();
    RenderPipeline::RenderFrame();
    RgbaImage screen = ReadScreen();
    EXPECT_EQ(_device->Stats().draws, 1u) << frame;
    for (int i = 0; i < 4; ++i) {
      Vector3 p = camera->WorldToScreenPoint({-1.5f + i, 0, 0});
      EXPECT_EQ(screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), colors[i])
          << frame << ", figure " << i;
    }
  };
  expect({0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu}, "first");
  // Covers the ways a layout can change: figure 3 goes from some values to all, figure 0 loses its
  // block, and figure 2 goes from all to some. Figure 1 is left alone and must stay green. Figure
  // 2 shows blue and red added together, 0xFF00FFFF.
  paint(figures[3], {{0, none}, {1, none}, {2, none}, {3, Color{0, 1, 1, 1}}});
  figures[0]->SetPropertyBlock(nullptr);
  paint(figures[2], {{2, Color::Blue()}, {3, Color::Red()}});
  expect({0x000000FFu, 0x00FF00FFu, 0xFF00FFFFu, 0x00FFFFFFu}, "after new blocks");

  // A matrix that a block holds, set again in place (a turning joint's, every frame), reaches
  // the instance: the shade takes its first column.
  auto shade = [](Color color) {
    return Matrix4x4({color.r, color.g, color.b, color.a}, {0, 1, 0, 0}, {0, 0, 1, 0},
                     {0, 0, 0, 1});
  };
  MaterialPropertyBlock held;
  held.SetMatrix("_Shade", shade(Color::Red()));
  figures[0]->SetPropertyBlock(&held);
  expect({0xFF0000FFu, 0x00FF00FFu, 0xFF00FFFFu, 0x00FFFFFFu}, "a matrix held");
  // Changes the one matrix in the renderer's own copy of the block; the local block still holds
  // red. The next frame must notice this although no block was set again.
  figures[0]->SetPropertyBlockMatrix(PropertyToID("_Shade"), shade(Color::Blue()));
  expect({0x0000FFFFu, 0x00FF00FFu, 0xFF00FFFFu, 0x00FFFFFFu}, "the matrix set in place");
}

// Blended members of one crowd go farthest first, from wherever the camera looks: the nearer
// one's colour lies over the farther one's.
TEST_F(SceneRenderTest, ABlendedCrowdIsDrawnFarthestFirst) {
  if (!_device) return;
  Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  auto glass = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  glass->SetRenderQueue(3000);
  glass->SetFloat("_SrcBlend", 5.0f);
  glass->SetFloat("_DstBlend", 10.0f);
  // With depth writes off, the nearer pane cannot hide the farther one, so the drawing order alone
  // decides which colour lies on top.
  glass->SetFloat("_ZWrite", 0.0f);
  // The camera looks from both sides in turn, so the panes have to be visible from behind as well.
  glass->SetFloat("_Cull", 0.0f);
  auto quad = Mesh::CreateQuad(1.0f);
  const Color tints[2] = {{1, 0, 0, 0.5f}, {0, 0, 1, 0.5f}};
  for (int i = 0; i < 2; ++i) {
    // Red stands at z = -1 and blue at z = 1: red is nearer to the camera at z = -5, blue to the
    // one at z = 5.
    MeshRenderer* pane = MakeRenderer(quad.Get(), glass.Get(), {0, 0, i == 0 ? -1.0f : 1.0f});
    MaterialPropertyBlock block;
    block.SetColor("_Color", tints[i]);
    pane->SetPropertyBlock(&block);
  }
  // The same two panes are drawn from opposite sides, so an order kept from the first frame, or
  // simply the order of creation, would fail on one of them.
  for (const float side : {-5.0f, 5.0f}) {
    camera->GetTransform()->SetPosition({0, 0, side});
    camera->GetTransform()->LookAt({0, 0, 0});
    RenderPipeline::RenderFrame();
    const uint32_t pixel = ReadScreen().Pixel(kWidth / 2, kHeight / 2);
    // Red is the top byte of the packed pixel and blue the third. The nearer pane should give
    // about 128 and the farther about 64, so both pass the limit of 40 below.
    const int red = int(pixel >> 24);
    const int blue = int((pixel >> 8) & 0xFF);
    // Red nearer: 0.5 red over 0.25 blue; blue nearer: the other way about.
    EXPECT_EQ(side < 0 ? red > blue : blue > red, true) << "camera at z " << side;
    EXPECT_GT(std::min(red, blue), 40) << "both panes show, camera at z " << side;
  }
}

TEST_F(SceneRenderTest, TargetTextureViewportAndOverlayStack) {
  if (!_device) return;
  auto target = MakeRef<RenderTexture>(32, 32, 24);
  Camera* base = MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Blue());
  base->SetTargetTexture(target.Get());
  // The two cameras see separate layers: the base draws layer 0 and the overlay layer 5. A green
  // pixel in the target can therefore only have come through the overlay.
  base->SetCullingMask(1u << 0);
  Camera* overlay = MakeCamera({0, 0, -5}, {0, 0, 0});
  overlay->GetSceneObject()->SetTag("Untagged");
  overlay->SetRenderType(CameraRenderType::Overlay);
  overlay->SetCullingMask(1u << 5);
  base->AddToStack(overlay);
  auto unlit = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  auto green = Material::Copy(*unlit);
  green->SetMainColor(Color::Green());
  auto quad = Mesh::CreateQuad(1.0f);
  MakeRenderer(quad.Get(), unlit.Get(), {-1, 0, 0});
  MeshRenderer* onOverlay = MakeRenderer(quad.Get(), green.Get(), {1, 0, 0});
  onOverlay->GetSceneObject()->SetLayer(5);
  RenderPipeline::RenderFrame();
  RgbaImage pixels = target->ReadPixels();
  // The base camera renders into the 32 by 32 target, so these positions are pixels of that
  // target, not of the screen.
  Vector3 left = base->WorldToScreenPoint({-1, 0, 0});
  Vector3 right = base->WorldToScreenPoint({1, 0, 0});
  EXPECT_EQ(pixels.Pixel(static_cast<int>(left.x), static_cast<int>(left.y)), 0xFFFFFFFFu);
  EXPECT_EQ(pixels.Pixel(static_cast<int>(right.x), static_cast<int>(right.y)), 0x00FF00FFu);
  // The overlay camera has a black background of its own, yet the base's blue is still here:
  // stacking must not clear the colour already drawn.
  EXPECT_EQ(pixels.Pixel(1, 1), 0x0000FFFFu);

  // Half the target: the right half keeps what was there before.
  base->SetRect({0, 0, 0.5f, 1});
  base->SetBackgroundColor(Color::Red());
  overlay->SetRect({0, 0, 0.5f, 1});
  RenderPipeline::RenderFrame();
  pixels = target->ReadPixels();
  EXPECT_EQ(pixels.Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(pixels.Pixel(30, 1), 0x0000FFFFu);
}

TEST_F(SceneRenderTest, RenderScaleDrawsSmallerAndStretchesToTheScreen) {
  if (!_device) return;
  Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Blue());
  camera->Settings().useRenderScale = true;
  camera->Settings().forceRenderScale = true;
  // The scene is drawn at half the width and height, then enlarged. The checks use full-size
  // screen positions, so they hold only if the enlarged picture fills the screen.
  camera->Settings().renderScale = 0.5f;
  auto unlit = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  MakeRenderer(Mesh::CreateQuad(2.0f).Get(), unlit.Get(), {0, 0, 0});
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  EXPECT_EQ(screen.Pixel(kWidth / 2, kHeight / 2), 0xFFFFFFFFu);
  // Blue this close to the corner shows that the stretched picture, background included, reaches
  // the edge.
  EXPECT_EQ(screen.Pixel(1, 1), 0x0000FFFFu);
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

/// Pixels along a slanted edge that are neither the quad's white nor the background's black.
int BlendedEdgePixels(const RgbaImage& image) {
  int blended = 0;
  // Pixels are four bytes each, and with white on black the red channel alone shows a blend.
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    uint8_t r = image.pixels[i];
    blended += r > 0 && r < 255 ? 1 : 0;
  }
  return blended;
}

TEST_F(SceneRenderTest, MultisamplingSmoothsEdges) {
  if (!_device) return;
  MakeCamera({0, 0, -5}, {0, 0, 0});
  auto unlit = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  MeshRenderer* quad = MakeRenderer(Mesh::CreateQuad(2.0f).Get(), unlit.Get(), {0, 0, 0});
  // The tilt makes the edges cross pixels at many different places. Upright edges could fall on
  // pixel borders and leave nothing to smooth, even with multisampling.
  quad->GetTransform()->SetRotation(Quaternion::Euler(0, 0, 30));
  RenderPipeline::RenderFrame();
  // With one sample a pixel is either inside the quad or outside it, so no grey can appear.
  EXPECT_EQ(BlendedEdgePixels(ReadScreen()), 0);
  // Changed between two frames of the same scene, so the pipeline must pick up the new sample
  // count without being set up again.
  GraphicsSettings::Current()->msaaSampleCount = 4;
  RenderPipeline::RenderFrame();
  SaveScreen("msaa");
  EXPECT_GT(BlendedEdgePixels(ReadScreen()), 20);

  auto target = MakeRef<RenderTexture>(16, 16, 0);
  target->SetAntiAliasing(4);
  EXPECT_EQ(target->GetAntiAliasing(), 4);
  // Nothing has been drawn into this target, so reading it must not depend on an earlier pass
  // having prepared it.
  EXPECT_EQ(target->ReadPixels().width, 16) << "an untouched multisampled target reads back";
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

TEST_F(SceneRenderTest, LightmappedRenderersTakeTheirLightFromTheMapAndStillBatch) {
  if (!_device) return;
  MakeCamera({0, 0, -5}, {0, 0, 0});
  // The sun shines straight at the quads. If it were added to the lightmap, both would come out
  // brighter than the map's values checked below.
  MakeSun({0, 0, 1}, LightShadows::None);
  auto map = MakeRef<Texture2D>(2, 1);
  map->SetPixel(0, 0, {0.5f, 0.5f, 0.5f, 1});
  map->SetPixel(1, 0, {0.0f, 0.25f, 0.0f, 1});
  // Keeps the two texels from mixing, so each quad gets exactly one of them.
  map->SetFilterMode(FilterMode::Point);
  LightmapSettings::lightmaps = {Ref<Texture>(map.Get())};
  auto lit = MakeRef<Material>(Shader::Find("Velk/Lit"));
  auto quad = Mesh::CreateQuad(1.0f);
  // With all second UVs at the centre, a whole quad samples one point of the map. The left takes u
  // = 0.5 x 0.5 + 0 = 0.25, in texel 0; the right takes 0.5 x 0.5 + 0.5 = 0.75, in texel 1.
  std::vector<Vector2> uv1(quad->VertexCount(), Vector2(0.5f, 0.5f));
  quad->SetUVs(1, uv1);
  MeshRenderer* left = MakeRenderer(quad.Get(), lit.Get(), {-1, 0, 0});
  MeshRenderer* right = MakeRenderer(quad.Get(), lit.Get(), {1, 0, 0});
  left->SetLightmapIndex(0);
  left->SetLightmapScaleOffset({0.5f, 1, 0, 0});
  right->SetLightmapIndex(0);
  right->SetLightmapScaleOffset({0.5f, 1, 0.5f, 0});
  _device->ResetStats();
  RenderPipeline::RenderFrame();
  // The scale and offset differ between the two quads, so they must travel per instance for one
  // draw to serve both.
  EXPECT_EQ(_device->Stats().draws, 1u);
  Camera* camera = Camera::Main();
  RgbaImage screen = ReadScreen();
  Vector3 l = camera->WorldToScreenPoint({-1, 0, 0});
  Vector3 r = camera->WorldToScreenPoint({1, 0, 0});
  EXPECT_NEAR(screen.Channel(static_cast<int>(l.x), static_cast<int>(l.y), 0), 128, 2);
  // Green is 0.25 x 255, rounded to 64 (0x40). Red and blue stay 0, so neither the sun nor the
  // ambient of 0.2 was added.
  EXPECT_EQ(screen.Pixel(static_cast<int>(r.x), static_cast<int>(r.y)), 0x004000FFu);
  // The list is global, so it is emptied for the tests that follow.
  LightmapSettings::lightmaps.clear();
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

/// Draws the main light's shadow map from a proxy camera, for a main camera that takes its
/// shadows from outside, as the mixed-shadow feature does.
class ProxyShadowFeature : public ScriptableRendererFeature {
 public:
  class CasterPass : public ScriptableRenderPass {
   public:
    CasterPass() { SetRenderPassEvent(RenderPassEvent::kBeforeRenderingShadows); }
    void Execute(ScriptableRenderContext& context, RenderingData& data) override {
      Light* light = Light::MainLight();
      // Without a light or a receiver the pass leaves the count alone, so drawn counts only real
      // shadow draws.
      if (!light || !receiver) return;
      // Made on first use and kept by the pass, because the map has to outlive the proxy camera's
      // turn and still exist when the main camera samples it.
      if (!map) map = MakeRef<RenderTexture>(512, 512, 16, TextureFormat::Depth16);
      // The shadow is fitted to the receiver, the camera that will use it, and not to the proxy
      // that runs the pass. The distance of 20 matches the fixture's shadow distance.
      auto matrices =
          ShadowUtils::ComputeDirectionalShadow(*receiver, light->Direction(), 20.0f, map->Width());
      ShadowUtils::RenderMainLightShadows(context, data, *light, *map, matrices, 0xFFFFFFFFu);
      // The light asks for no shadows, so the pass has to switch on the lit shader's shadow
      // sampling itself.
      Shader::EnableKeyword("_MAIN_LIGHT_SHADOWS");
      ++drawn;
    }
    Camera* receiver = nullptr;
    Ref<RenderTexture> map;
    int drawn = 0;
  };

  void Create() override { pass = MakeRef<CasterPass>(); }
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) override {
    // Both cameras in the test carry the feature bit 0x2, so it is the shadowProxy flag that
    // limits the pass to the proxy.
    if ((data.cameraData.featureMask & 0x2) == 0 || !data.cameraData.shadowProxy) return;
    renderer.EnqueuePass(pass.Get());
  }
  Ref<CasterPass> pass;
};

TEST_F(SceneRenderTest, ShadowsDrawnByAProxyCameraStayBoundForTheMainCamera) {
  if (!_device) return;
  Camera* main = MakeCamera({0, 6, -6}, {0, 0, 0});
  main->Settings().useExternalShadow = true;
  main->Settings().featureMask |= 0x2;
  Camera* proxy = MakeCamera({0, 6, -6}, {0, 0, 0});
  proxy->GetSceneObject()->SetTag("Untagged");
  // The lower depth makes the proxy render before the main camera, which needs the finished map.
  proxy->SetDepth(-1);
  // The proxy draws no objects of its own; the casters still reach the map because the pass
  // supplies a full mask instead of this one.
  proxy->SetCullingMask(0);
  proxy->Settings().shadowProxy = true;
  proxy->Settings().featureMask |= 0x2;
  // Gives the proxy somewhere to render other than the screen that is checked.
  auto scratch = MakeRef<RenderTexture>(16, 16, 16);
  proxy->SetTargetTexture(scratch.Get());
  // The light itself asks for no shadows: only the feature draws them.
  MakeSun({0.3f, -1, 0.2f}, LightShadows::None);
  auto feature = MakeRef<ProxyShadowFeature>();
  GraphicsSettings::Current()->AddFeature(feature.Get());
  // The pass exists only after creation, so this must come before the receiver is set on it.
  feature->EnsureCreated();
  feature->pass->receiver = main;
  auto lit = MakeRef<Material>(Shader::Find("Velk/Lit"));
  MakeRenderer(Mesh::CreatePlane(10.0f).Get(), lit.Get(), {0, 0, 0});
  MakeRenderer(Mesh::CreateCube(1.0f).Get(), lit.Get(), {0, 1.5f, 0});
  RenderPipeline::RenderFrame();
  EXPECT_EQ(feature->pass->drawn, 1) << "only the proxy camera runs the pass";
  RgbaImage screen = ReadScreen();
  Vector3 shadowed = main->WorldToScreenPoint({0.45f, 0, 0.3f});
  Vector3 open = main->WorldToScreenPoint({3, 0, -2});
  EXPECT_LT(screen.Channel(static_cast<int>(shadowed.x), static_cast<int>(shadowed.y), 0), 80);
  EXPECT_GT(screen.Channel(static_cast<int>(open.x), static_cast<int>(open.y), 0), 200);
  // The feature's pass turned this global keyword on; left on, it would carry over into later
  // tests.
  Shader::DisableKeyword("_MAIN_LIGHT_SHADOWS");
}

}  // namespace
}  // namespace velk::test
