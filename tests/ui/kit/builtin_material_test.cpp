// The shared UI materials and the fallback font against real content: loads that give no
// material or font are tried again without holding on to what they loaded before.
#include <gtest/gtest.h>

#include "../../assets/assets_fixture.h"
#include "assets/facade/res_manager.h"
#include "engine/base/log.h"
#include "engine/text/font.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_text.h"

namespace assets_test {
namespace {

using Velk::Res::AssetSystem;
using Velk::UI::UBuiltinMaterial;

class BuiltinContent : public AssetsFixture {
 protected:
  void TearDown() override {
    UBuiltinMaterial::UnLoadBuiltinMaterials();
    if (auto* resources = ResManager::TryInstance()) resources->Dispose();
    AssetsFixture::TearDown();
  }
  /// Lets the grace time of released loaders pass and runs the resource manager's release.
  void ExpireReleased() {
    _clock.Advance(4.0);
    ResManager::Instance()->LateUpdate(3.2f);
  }
};

TEST_F(BuiltinContent, AMaterialPathHoldingSomethingElseIsLoadedAgainAndLetGoEachTime) {
  UseBundleMode();
  ResManager::Instance();
  // Content paths are listed in lower case; loads ignore case.
  Packaged("uiv3/material/builtin/uidefault", {{"UIDefault", "not a material"}});
  velk::LogCapture log;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(UBuiltinMaterial::defaultBuiltinGraphicMaterial(), nullptr);
  EXPECT_TRUE(log.Contains("is not a material", velk::LogLevel::Error));
  UBuiltinMaterial::UnLoadBuiltinMaterials();
  ExpireReleased();
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 0) << "no load is held after the unload";
}

TEST_F(BuiltinContent, AFallbackFontPathHoldingSomethingElseKeepsOneLoadAtATime) {
  UseBundleMode();
  ResManager::Instance();
  Packaged("uiv3/font/uifontr/fontsdf/uifontr", {{"UIFontR", "not a font"}});
  velk::SceneObject* object = velk::RectTransform::CreateObject("label");
  auto* label = object->AddComponent<Velk::UI::UText>();
  label->SetFontAsset(nullptr);
  label->SetFontAsset(nullptr);
  EXPECT_EQ(label->GetFont(), velk::Font::Default());
  EXPECT_EQ(AssetSystem::GetReferenceCount(), 1) << "the earlier load was let go";
}

}  // namespace
}  // namespace assets_test
