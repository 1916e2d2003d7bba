// Textures, texture arrays, meshes and skinning.
#include "engine/base/error.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

using ResourcesTest = GpuTest;

// Each slice holds one plain colour, so the middle pixel alone tells which slice the material's
// float picked. Under identity matrices the quad's corners are taken as clip-space positions, so
// no camera is needed.
TEST_F(ResourcesTest, TextureArraySliceIsChosenByAMaterialValue) {
  ShaderLibrary::AddSearchPath(VELK_GFX_TEST_DATA);
  auto slices = MakeRef<Texture2DArray>(2, 2, 3);
  const Color colours[3] = {Color::Red(), Color::Green(), Color::Blue()};
  for (int layer = 0; layer < 3; ++layer) {
    // A 2 by 2 slice takes four colours.
    std::vector<Color> fill(4, colours[layer]);
    slices->SetPixels(fill, layer);
  }
  // The packed value holds red in the top byte and alpha in the lowest, so opaque blue reads
  // 0x0000FFFF.
  EXPECT_EQ(Color32(slices->GetPixel(1, 1, 2)).Rgba(), 0x0000FFFFu) << "readable on the CPU";
  auto material = MakeRef<Material>(Shader::Find("Test/ArraySlice"));
  material->SetTexture("_MainTexArray", slices.Get());
  auto& context = DrawContext::Get();
  context.SetRenderTarget(nullptr);
  context.SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
  auto quad = Mesh::CreateQuad(2.0f);
  for (int layer = 0; layer < 3; ++layer) {
    material->SetFloat("_tex2DArrayIdx", static_cast<float>(layer));
    // Without this clear, the quad of the layer before could still be on screen and pass for this
    // one.
    context.Clear(true, true, Color::Black());
    ASSERT_TRUE(context.DrawMesh(quad.Get(), 0, material.Get(), 0, Matrix4x4::Identity()));
    EXPECT_EQ(ReadScreen().Pixel(32, 32), Color32(colours[layer]).Rgba()) << layer;
  }
}

TEST(TextureTest, PixelsConvertThroughTheirFormat) {
  Texture2D bytes(2, 1, TextureFormat::RGBA8);
  bytes.SetPixel(0, 0, {2.0f, -1.0f, 0.5f, 1.0f});
  // 2.0 clamps to 255, -1.0 to 0, and 0.5 gives 127.5, stored as 128 (0x80).
  EXPECT_EQ(Color32(bytes.GetPixel(0, 0)).Rgba(), 0xFF0080FFu) << "clamped to bytes";
  Texture2D floats(1, 1, TextureFormat::RGBA32F);
  floats.SetPixel(0, 0, {2.0f, -1.0f, 0.5f, 1.0f});
  EXPECT_EQ(floats.GetPixel(0, 0).r, 2.0f) << "floats stay unclamped";
  // Valid columns are 0 and 1, so 2 is the first one past the edge.
  EXPECT_THROW(bytes.GetPixel(2, 0), IndexError);
  EXPECT_THROW(Texture2D(0, 4), ArgumentError);
  // The texture has two pixels; a list of three is refused rather than cut short.
  std::vector<Color> wrongCount(3);
  EXPECT_THROW(bytes.SetPixels(wrongCount), ArgumentError);
}

TEST(MeshTest, ArraysBoundsSubMeshesAndBadIndices) {
  auto mesh = MakeRef<Mesh>();
  // Only the last vertex leaves the z = 0 plane, and only the second sub-mesh uses it. That is why
  // the whole mesh reaches z = 2 while sub-mesh 0 stays at 0.
  const Vector3 vertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};
  mesh->SetVertices(vertices);
  mesh->SetSubMeshCount(2);
  const int first[3] = {0, 2, 1};
  const int second[3] = {0, 3, 2};
  mesh->SetTriangles(first, 0);
  mesh->SetTriangles(second, 1);
  // Sub-meshes lie one after the other in a shared index range: the first takes indices 0 to 2,
  // the second begins at 3.
  EXPECT_EQ(mesh->GetIndexStart(1), 3u);
  EXPECT_EQ(mesh->GetIndexCount(1), 3u);
  EXPECT_EQ(mesh->GetBounds().Max().z, 2.0f);
  EXPECT_EQ(mesh->GetSubMesh(0).bounds.Max().z, 0.0f);
  // Four vertices allow indices 0 to 3, so 4 is the first bad one. The list must be checked before
  // anything is stored, or the old triangle would be lost.
  const int bad[3] = {0, 1, 4};
  EXPECT_THROW(mesh->SetTriangles(bad, 0), ArgumentError);
  EXPECT_EQ(mesh->GetIndices(0), std::vector<int>(first, first + 3)) << "kept as it was";
  const Vector3 fewNormals[2] = {};
  EXPECT_THROW(mesh->SetNormals(fewNormals), ArgumentError);
  // Vertex 1 belongs to the first triangle alone, so the tilted second triangle does not bend its
  // normal.
  mesh->RecalculateNormals();
  // The first triangle is wound clockwise seen from -z, so it faces -z.
  EXPECT_NEAR(mesh->GetNormals()[1].z, -1.0f, 1e-5f);
}

using SkinningTest = NullDeviceTest;

TEST_F(SkinningTest, SkinnedMeshFollowsItsBones) {
  SceneObject* root = SceneObject::Create("Model");
  SceneObject* bone = SceneObject::Create("Bone", root->GetTransform());
  auto mesh = MakeRef<Mesh>();
  const Vector3 vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->SetVertices(vertices);
  BoneWeight follow;
  // Only the weights are filled in; the bone indices keep their defaults and have to mean bone 0,
  // the single bone here.
  follow.weight = {1, 0, 0, 0};
  BoneWeight half;
  half.weight = {0.5f, 0, 0, 0};
  const BoneWeight weights[3] = {follow, follow, half};
  mesh->SetBoneWeights(weights);
  // With an identity bind pose the bone's own movement is the whole skinning transform, so the
  // expected values can be read off its position.
  const Matrix4x4 poses[1] = {Matrix4x4::Identity()};
  mesh->SetBindPoses(poses);
  const int triangle[3] = {0, 2, 1};
  mesh->SetTriangles(triangle);
  auto* skinned = root->AddComponent<SkinnedMeshRenderer>();
  skinned->SetSharedMesh(mesh.Get());
  Transform* bones[1] = {bone->GetTransform()};
  skinned->SetBones(bones);
  // The bone moves after it was bound, so baking has to read its current transform. Vertex 1 goes
  // to z = 3 with x unchanged; vertex 2 goes to 0.5 x 3 = 1.5, which also shows that weights
  // summing to less than one are not scaled up.
  bone->GetTransform()->SetLocalPosition({0, 0, 3});
  auto baked = MakeRef<Mesh>();
  skinned->BakeMesh(*baked);
  EXPECT_NEAR(baked->GetVertices()[1].z, 3.0f, 1e-5f);
  EXPECT_NEAR(baked->GetVertices()[1].x, 1.0f, 1e-5f);
  EXPECT_NEAR(baked->GetVertices()[2].z, 1.5f, 1e-5f) << "half its weight";
  EXPECT_NEAR(skinned->GetBounds().Max().z, 3.0f, 1e-5f);
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

TEST_F(ResourcesTest, ContentTexturesDrawTheRightWayUpAndGoWithTheirAsset) {
  Image picture;
  picture.width = 2;
  picture.height = 2;
  // Rows from the top: red, green on top; blue, white below.
  picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto asset = TextureAsset::Create("checker", picture);
  Texture* texture = AssetTexture::For(asset.Get());
  ASSERT_NE(texture, nullptr);
  // Asking twice for the same asset gives the same texture, not a second one.
  EXPECT_EQ(AssetTexture::For(asset.Get()), texture);
  // Point filtering keeps each quarter of the quad at one exact texel colour, so the corners can
  // be compared without tolerance.
  texture->SetFilterMode(FilterMode::Point);
  auto material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
  material->SetMainTexture(texture);
  auto& context = DrawContext::Get();
  context.SetRenderTarget(nullptr);
  context.Clear(true, true, Color::Black());
  context.SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
  ASSERT_TRUE(
      context.DrawMesh(Mesh::CreateQuad(2.0f).Get(), 0, material.Get(), 0, Matrix4x4::Identity()));
  RgbaImage screen = ReadScreen();
  // Screen rows count from the bottom, so kHeight - 8 is near the top, where the picture's first
  // row belongs.
  EXPECT_EQ(screen.Pixel(8, kHeight - 8), 0xFF0000FFu) << "top left";
  EXPECT_EQ(screen.Pixel(kWidth - 8, 8), 0xFFFFFFFFu) << "bottom right";
  EXPECT_NE(asset->GpuHandle(), 0u);
  // The handle is an observer of the texture's end here: once the asset is destroyed it tests
  // false, even though it was never reset.
  Ref<Texture> kept(texture);
  asset->Destroy();
  EXPECT_FALSE(kept) << "the texture went with its asset";
  EXPECT_TRUE(BuiltinResources::Contains(kDefaultShaderName)) << "the engine's shaders are offered";
}

TEST_F(ResourcesTest, ATextureNeverDrawnGoesWithItsAssetToo) {
  Image picture;
  picture.width = 1;
  picture.height = 1;
  picture.rgba = {10, 20, 30, 255};
  auto asset = TextureAsset::Create("undrawn", picture);
  Ref<Texture> kept(AssetTexture::For(asset.Get()));
  ASSERT_TRUE(kept);
  // The GPU handle stays 0 until a draw needs it, so the clean-up cannot depend on an upload
  // having happened.
  EXPECT_EQ(asset->GpuHandle(), 0u);
  asset->Destroy();
  EXPECT_FALSE(kept) << "the texture went with its asset, though it never reached the GPU";
}

}  // namespace
}  // namespace velk::test
