/*
 * Draws meshes through DrawContext on the GPU fixture and checks the 64 x 64 screen, read back as
 * pixels. Apart from the variant warm-up, the tests follow one path: choose a target, clear it,
 * set the camera matrices, draw with a material made from a named shader, then read back.
 * Matrices, light values and texture quality last beyond one draw, so a test sets what it depends
 * on first. Packed pixels are RGBA with red in the highest byte.
 */
#include "engine/gfx/draw_context.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/quaternion.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

/// Looks from (0, 0, -4) towards +z, as a camera at the origin of its own space.
void LookDownZ(DrawContext& context, float distance = 4.0f) {
  Matrix4x4 camera = Matrix4x4::TRS({0, 0, -distance}, Quaternion::Identity(), Vector3::One());
  // The inverse puts the world origin at z = +distance in front of the camera; the flip makes it
  // -distance, since the projection expects the view to look along -z. With the default 4 the
  // origin lands at (0, 0, -4).
  Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * camera.Inverse();
  context.SetViewProjection(view, Matrix4x4::Perspective(60.0f, 1.0f, 0.1f, 100.0f));
}

void SetLight(Vector3 towardsLight, Color color, Color ambient) {
  Vector3 d = towardsLight.Normalized();
  Shader::SetGlobalVector("velk_MainLightPosition", {d.x, d.y, d.z, 0});
  Shader::SetGlobalColor("velk_MainLightColor", color);
  // All three ambient bands get the same colour, so the ambient part of a lit pixel does not
  // depend on which way its face points.
  for (const char* name : {"velk_AmbientSky", "velk_AmbientEquator", "velk_AmbientGround"}) {
    Shader::SetGlobalColor(name, ambient);
  }
}

using DrawTest = GpuTest;

TEST_F(DrawTest, LitCubeFacingTheLightIsBrightAndItsSidesFollowTheNormals) {
  auto& context = DrawContext::Get();
  context.SetRenderTarget(nullptr);
  context.Clear(true, true, {0, 0, 1, 1});
  LookDownZ(context);
  // The light comes from the camera's side and from the right (+x).
  SetLight({1, 0, -1}, Color::White(), {0.1f, 0.1f, 0.1f, 1});
  auto material = MakeRef<Material>(Shader::Find("Velk/Lit"));
  material->SetMainColor(Color::Red());
  auto cube = Mesh::CreateCube(1.0f);
  // Turned -30 degrees about y: the -z face turns towards the light, the -x face away from it.
  Matrix4x4 model = Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler(0, -30, 0), Vector3::One());
  // The edge shared by the two visible faces projects to about column 29: the lit face covers
  // roughly columns 29 to 42 and the dark one 23 to 29. That is why the checks below read columns
  // 36 and 25.
  ASSERT_TRUE(context.DrawMesh(cube.Get(), 0, material.Get(), 0, model));
  RgbaImage screen = ReadScreen();
  SaveScreen("lit_cube");
  EXPECT_EQ(screen.Pixel(1, 1), 0x0000FFFFu) << "background";
  // The lit face: ambient 0.1 plus a light at 15 degrees off its normal.
  EXPECT_GT(screen.Channel(36, 32, 0), 240);
  EXPECT_LT(screen.Channel(36, 32, 1), 10);
  EXPECT_LT(screen.Channel(36, 32, 2), 10);
  // The face turned away gets the ambient light alone: 0.1 of red.
  EXPECT_NEAR(screen.Channel(25, 32, 0), 26, 3);
}

TEST_F(DrawTest, BackFacesAreCulledAndWindingIsClockwise) {
  auto& context = DrawContext::Get();
  context.SetRenderTarget(nullptr);
  context.Clear(true, true, Color::Black());
  LookDownZ(context);
  auto material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  auto quad = Mesh::CreateQuad(2.0f);
  // The quad faces -z, towards the camera: drawn.
  context.DrawMesh(quad.Get(), 0, material.Get(), 0, Matrix4x4::Identity());
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0xFFFFFFFFu);
  // Turned around it shows its back: culled.
  context.Clear(true, true, Color::Black());
  // The clear before this matters: without it the white of the first draw would still be at the
  // centre, and a culled quad could not be told from a drawn one.
  Matrix4x4 turned = Matrix4x4::Rotate(Quaternion::Euler(0, 180, 0));
  context.DrawMesh(quad.Get(), 0, material.Get(), 0, turned);
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0x000000FFu);
}

TEST_F(DrawTest, InstancedDrawTakesEachInstancesColourInOneDraw) {
  auto& context = DrawContext::Get();
  context.BeginFrame();
  context.SetRenderTarget(nullptr);
  context.Clear(true, true, Color::Black());
  LookDownZ(context, 6.0f);
  auto material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  auto quad = Mesh::CreateQuad(0.5f);
  std::vector<Matrix4x4> matrices;
  std::vector<Vector4> colours;
  for (int i = 0; i < 4; ++i) {
    // Centres at -1.5, -0.5, 0.5 and 1.5 with quads 0.5 wide leave black gaps, and at distance 6
    // the view reaches about 3.46 to each side, so all four fit.
    matrices.push_back(Matrix4x4::Translate({-1.5f + i, 0, 0}));
    colours.push_back(i % 2 ? Vector4(0, 1, 0, 1) : Vector4(1, 0, 0, 1));
  }
  PropertySheet block;
  block.SetVectorArray(PropertyToID("_Color"), colours);
  _device->ResetStats();
  EXPECT_EQ(context.DrawMeshInstanced(quad.Get(), 0, material.Get(), 0, {matrices, {}, &block}), 1);
  EXPECT_EQ(_device->Stats().draws, 1u);
  EXPECT_EQ(_device->Stats().instances, 4u);
  RgbaImage screen = ReadScreen();
  SaveScreen("instanced");
  // Four quads left to right, alternating red and green; the screen's x grows to the right.
  int y = kHeight / 2;
  std::vector<uint32_t> seen;
  for (int x = 0; x < kWidth; ++x) {
    uint32_t p = screen.Pixel(x, y);
    // Black is skipped and a run of one colour gives a single entry, so a quad counts once
    // whatever its width in pixels. This works because neighbours differ: two red quads side by
    // side would merge into one entry.
    if (p != 0x000000FFu && (seen.empty() || seen.back() != p)) seen.push_back(p);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{0xFF0000FFu, 0x00FF00FFu, 0xFF0000FFu, 0x00FF00FFu}));
}

TEST_F(DrawTest, TheMipmapLimitSamplesALowerLevelOfEveryMipmappedTexture) {
  auto& context = DrawContext::Get();
  // A 4 x 4 checker of black and white: its next level down is an even grey.
  auto checker = MakeRef<Texture2D>(4, 4, TextureFormat::RGBA8, true);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      checker->SetPixel(x, y, (x + y) % 2 ? Color::White() : Color::Black());
  checker->SetFilterMode(FilterMode::Point);
  checker->Apply();
  auto material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  material->SetTexture("_MainTex", checker.Get());
  // Returns the lowest and highest red along the middle row. From distance 1 the quad covers about
  // columns 4 to 60, and the 8-pixel margin keeps the scan inside it; the blue background has a
  // red of 0 and would otherwise pass for a black texel.
  auto drawn = [&] {
    context.SetRenderTarget(nullptr);
    context.Clear(true, true, {0, 0, 1, 1});
    LookDownZ(context, 1.0f);
    context.DrawMesh(Mesh::CreateQuad(1.0f).Get(), 0, material.Get(), 0, Matrix4x4::Identity());
    RgbaImage screen = ReadScreen();
    int darkest = 255;
    int brightest = 0;
    for (int x = 8; x < kWidth - 8; ++x) {
      darkest = std::min<int>(darkest, screen.Channel(x, kHeight / 2, 0));
      brightest = std::max<int>(brightest, screen.Channel(x, kHeight / 2, 0));
    }
    return std::pair(darkest, brightest);
  };
  EXPECT_EQ(drawn(), std::pair(0, 255)) << "the full checker";
  GraphicsDevice::SetTextureQuality({.anisotropicFiltering = true, .mipmapLimit = 1});
  const auto [darkest, brightest] = drawn();
  GraphicsDevice::SetTextureQuality({});
  EXPECT_NEAR(darkest, 128, 8) << "one level down: grey";
  EXPECT_NEAR(brightest, 128, 8);
  EXPECT_EQ(drawn(), std::pair(0, 255)) << "the limit taken back";
}

TEST_F(DrawTest, RenderTextureReadsBackAndBlitsToTheScreen) {
  auto& context = DrawContext::Get();
  auto target = RenderTexture::GetTemporary(32, 16, 24);
  context.SetRenderTarget(target.Get());
  context.Clear(true, true, {0, 1, 0, 1});
  // The projection keeps an aspect of 1 on this 32 x 16 target, so the quad comes out twice as
  // wide as high, about 7 by 3.5 pixels around (16, 8), and the corner keeps the clear colour.
  LookDownZ(context);
  auto material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  material->SetMainColor({1, 1, 0, 1});
  context.DrawMesh(Mesh::CreateQuad(1.0f).Get(), 0, material.Get(), 0, Matrix4x4::Identity());
  RgbaImage pixels = target->ReadPixels();
  ASSERT_EQ(pixels.width, 32);
  EXPECT_EQ(pixels.Pixel(0, 0), 0x00FF00FFu);
  EXPECT_EQ(pixels.Pixel(16, 8), 0xFFFF00FFu);

  context.SetRenderTarget(nullptr);
  context.Clear(true, true, Color::Black());
  context.Blit(target.Get(), nullptr);
  EXPECT_EQ(ReadScreen().Pixel(2, 2), 0x00FF00FFu);

  auto copy = MakeRef<Texture2D>(32, 16);
  // Texture2D::ReadPixels takes its pixels from the current render target, so the target must be
  // bound again after the blit to the screen.
  context.SetRenderTarget(target.Get());
  copy->ReadPixels({0, 0, 32, 16}, 0, 0);
  EXPECT_EQ(Color32(copy->GetPixel(16, 8)).Rgba(), 0xFFFF00FFu);
  RenderTexture::ReleaseTemporary(target.Get());
  EXPECT_EQ(RenderTexture::GetTemporary(32, 16, 24), target) << "the pool hands it out again";
  target->SetAntiAliasing(4);
  // Pairs with the GetTemporary in the check above, which took the target out of the pool again.
  RenderTexture::ReleaseTemporary(target.Get());
  auto plain = RenderTexture::GetTemporary(32, 16, 24);
  EXPECT_NE(plain, target) << "a multisampled one is not handed out for a plain request";
  EXPECT_EQ(plain->GetAntiAliasing(), 1);
}

TEST_F(DrawTest, UiShaderGreysGraphicsMarkedInTheirSecondUvSet) {
  auto& context = DrawContext::Get();
  context.SetRenderTarget(nullptr);
  context.Clear(true, true, Color::Black());
  // With identity matrices the quad's corners at -1 and 1 are clip coordinates already, so it
  // fills the screen.
  context.SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
  auto material = MakeRef<Material>(Shader::Find("Velk/UI"));
  material->SetMainColor(Color::Red());
  auto quad = Mesh::CreateQuad(2.0f);
  ASSERT_TRUE(context.DrawMesh(quad.Get(), 0, material.Get(), 0, Matrix4x4::Identity()));
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0xFF0000FFu);
  std::vector<Vector2> marks(quad->VertexCount(), Vector2(2, 2));
  quad->SetUVs(1, marks);
  context.DrawMesh(quad.Get(), 0, material.Get(), 0, Matrix4x4::Identity());
  // 0x4C is 76, about 0.299 of 255, the weight of red in this grey.
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0x4C4C4CFFu) << "the grey of pure red";
}

TEST_F(DrawTest, WarmUpCompilesAFewVariantsAFrame) {
  Shader* lit = Shader::Find("Velk/Lit");
  auto collection = MakeRef<ShaderVariantCollection>();
  collection->Add(lit, 0, {});
  collection->Add(lit, 0, {"_MAIN_LIGHT_SHADOWS"});
  collection->Add(lit, 1, {}, true);
  size_t before = lit->VariantCount();
  // WarmUp returns how many variants are left: three added, two done, one to go.
  EXPECT_EQ(collection->WarmUp(2), 1);
  EXPECT_EQ(collection->WarmUp(2), 0);
  EXPECT_TRUE(collection->IsWarmedUp());
  // An upper bound, since some of the three may have been compiled before this test ran.
  EXPECT_LE(lit->VariantCount(), before + 3);
  EXPECT_GE(lit->VariantCount(), 3u);
}

}  // namespace
}  // namespace velk::test
