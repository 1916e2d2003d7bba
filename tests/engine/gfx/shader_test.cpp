// Shader files, detail levels, keywords and material state, on the null backend.
#include "engine/gfx/shader.h"
#include "engine/base/error.h"
#include "engine/gfx/material.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

// Adds the test data folder to the search path before the lookup, since "Test/Levels" can only be
// found once the library knows where to read it. Each test then starts from `_shader`, and a
// failed lookup stops it before the pointer is used.
class ShaderTest : public NullDeviceTest {
 protected:
  void SetUp() override {
    NullDeviceTest::SetUp();
    ShaderLibrary::AddSearchPath(VELK_GFX_TEST_DATA);
    _shader = Shader::Find("Test/Levels");
    ASSERT_NE(_shader, nullptr);
  }
  void TearDown() override {
    // The global limit is static, so the 200 set by one test would still hold in the next. A value
    // far above the shader's 300 lets its first level win again.
    Shader::SetGlobalMaximumLOD(100000);
    NullDeviceTest::TearDown();
  }
  Shader* _shader = nullptr;
};

TEST_F(ShaderTest, DetailLevelPicksTheFirstLevelWithinTheLimit) {
  EXPECT_EQ(_shader->GetRenderQueue(), 2010);
  EXPECT_EQ(_shader->GetTag("RenderType"), "Opaque");
  EXPECT_EQ(_shader->ActiveLOD(), 300);
  EXPECT_EQ(_shader->PassCount(), 2);
  EXPECT_EQ(_shader->FindPassByTag("LightMode", "ShadowCaster"), 1);
  // With the limit at 200 the 300 level is passed over and the 100 one is taken, so pass index 0
  // now means "cheap".
  Shader::SetGlobalMaximumLOD(200);
  EXPECT_EQ(_shader->ActiveLOD(), 100);
  EXPECT_EQ(_shader->FindPass("cheap"), 0);
  // A limit of 50 lies below even the 100 level, which leaves no level at all: the shader counts
  // as unsupported and has no passes.
  _shader->SetMaximumLOD(50);
  EXPECT_FALSE(_shader->IsSupported());
  EXPECT_EQ(_shader->PassCount(), 0);
  // TearDown puts back only the global limit, so the shader's own one has to be undone here.
  _shader->SetMaximumLOD(-1);
}

TEST_F(ShaderTest, KeywordSetsMakeVariantsOnce) {
  // A shader parsed for this test alone, so the variant count is not raised by requests made
  // elsewhere.
  auto shader = Shader::Parse(ShaderLibrary::ReadInclude("levels.shader"), "levels.shader");
  ASSERT_NE(shader->GetVariant(0, {"_FOG"}, false), nullptr);
  shader->GetVariant(0, {"_FOG", "_UNDECLARED"}, false);
  EXPECT_EQ(shader->VariantCount(), 1u) << "undeclared keywords make no variant";
  Shader::EnableKeyword("_GLOW");
  shader->GetVariant(0, {"_FOG"}, false);
  EXPECT_EQ(shader->VariantCount(), 2u) << "a global keyword counts";
  Shader::DisableKeyword("_GLOW");
}

TEST_F(ShaderTest, MaterialBlendQueueAndValues) {
  auto material = MakeRef<Material>(_shader);
  const ShaderPass& pass = _shader->GetPass(0);
  RenderState opaque = material->ResolveState(pass);
  EXPECT_FALSE(opaque.blend);
  EXPECT_FALSE(opaque.depthWrite);
  EXPECT_EQ(material->GetColor("_Tint").g, 0.5f) << "the shader's default";

  auto faded = Material::Copy(*material);
  faded->SetRenderQueue(3000);
  // The pass takes its blend factors from these material values: 5 resolves to SrcAlpha and 10 to
  // OneMinusSrcAlpha, which also turns blending on.
  faded->SetInt("_SrcBlend", 5);
  faded->SetInt("_DstBlend", 10);
  RenderState blended = faded->ResolveState(pass);
  EXPECT_TRUE(blended.blend);
  EXPECT_EQ(blended.srcBlend, BlendFactor::SrcAlpha);
  EXPECT_EQ(blended.dstBlend, BlendFactor::OneMinusSrcAlpha);
  EXPECT_EQ(faded->GetRenderQueue(), 3000);
  EXPECT_EQ(material->GetRenderQueue(), 2010) << "the copy is its own";
  // Setting even the same shader drops the material's own 3000 and falls back to the shader's
  // 2010.
  faded->SetShader(_shader);
  EXPECT_EQ(faded->GetRenderQueue(), 2010) << "a shader swap resets the queue";

  faded->EnableKeyword("_FOG");
  EXPECT_TRUE(faded->IsKeywordEnabled("_FOG"));
  EXPECT_FALSE(material->IsKeywordEnabled("_FOG"));
  // Scale and offset share one vector, scale in x and y, offset in z and w: {2, 3} puts 3 in y and
  // leaves z at 0.
  faded->SetTextureScale("_MainTex", {2, 3});
  EXPECT_EQ(faded->GetVector("_MainTex_ST").y, 3.0f);
  EXPECT_EQ(faded->GetVector("_MainTex_ST").z, 0.0f);
  EXPECT_TRUE(faded->HasProperty("_Tint"));
  EXPECT_FALSE(faded->HasProperty("_Nothing"));
}

TEST(ShaderParseTest, BadDirectivesNameTheirLine) {
  const char* cases[] = {
      "@pass P\n@vertex\nvoid main() {}\n",               // no name
      "@shader S\n@pass P\n@vertex\nvoid main() {}\n",    // no fragment stage
      "@shader S\n@bogus\n",                              // unknown directive
      "@shader S\n@queue Sideways\n",                     // bad queue
      "@shader S\n@pass P\n@blend SrcAlpha Sideways\n",   // bad blend factor
      "@shader S\n@pass P\n@offset a b\n",                // bad numbers
      "@shader S\n@property _X color one\n",              // bad number
      "@shader S\n@common\n#include \"missing.glsl\"\n",  // missing include
  };
  for (const char* text : cases) {
    EXPECT_THROW(Shader::Parse(text, "case"), Error) << text;
  }
  try {
    Shader::Parse("@shader S\n\n@bogus\n", "file.shader");
    FAIL();
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find("file.shader:3"), std::string::npos);
  }
}

}  // namespace
}  // namespace velk::test
