#include "engine/content/builtin_resources.h"

#include <gtest/gtest.h>

#include "engine/content/texture_asset.h"

namespace velk {
namespace {

TEST(BuiltinResources, ShipTheWhiteTextureAndTakeRegistrationsByPathIgnoringCase) {
  auto white = BuiltinResources::Load<TextureAsset>("BuiltIn/Textures/White.png");
  ASSERT_TRUE(white);
  EXPECT_EQ(white->GetWidth(), 4u);
  EXPECT_EQ(white->GetPixel(3, 3), 0xffffffffu);
  EXPECT_EQ(BuiltinResources::Load(kWhiteTexturePath).Get(), white.Get());  // made once

  BuiltinResources::RegisterText("velk/unlit.glsl", AssetKind::Shader, "// first");
  EXPECT_TRUE(BuiltinResources::Contains(kDefaultShaderName));
  EXPECT_EQ(BuiltinResources::Load<ShaderAsset>("VELK/UNLIT")->GetSource(), "// first");
  BuiltinResources::RegisterText("Velk/Unlit.glsl", AssetKind::Shader, "// second");
  EXPECT_EQ(BuiltinResources::Load<ShaderAsset>("velk/unlit")->GetSource(), "// second");
  EXPECT_FALSE(BuiltinResources::Load("velk/missing"));

  Weak<TextureAsset> weak = white;
  white.Reset();
  EXPECT_GE(BuiltinResources::UnloadUnused(), 1u);
  EXPECT_FALSE(weak);
  auto again = BuiltinResources::Load<TextureAsset>(kWhiteTexturePath);  // made anew
  ASSERT_TRUE(again);
  ObjectHeap::FlushFrameEnd();
}

}  // namespace
}  // namespace velk
