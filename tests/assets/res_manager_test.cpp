/*
 * Tests the resource manager from packaged bundles up to what callers receive: queued callbacks,
 * timed release of loaders, shaders, scripts, settings and builtin materials. Loads run while the
 * registry is polled, and their callbacks wait in a queue until LateUpdate hands them out, so
 * loading and delivery can be checked apart. Two measures of time are in play: the fixture's clock
 * for a loader's grace time, and the frame time passed to LateUpdate for the release interval.
 * References obtained in a test are released by that test.
 */
#include "assets/facade/res_manager.h"

#include <gtest/gtest.h>

#include "assets/facade/material_data.h"
#include "assets/system/asset_loader.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "assets_fixture.h"
#include "core/defines/res_define.h"
#include "core/prefs/u_player_prefs.h"
#include "core/text/u_string.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/device/preferences.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "script/lua_manager.h"

namespace assets_test {
namespace {

using Velk::Res::AssetOperationHandle;
using Velk::Res::AssetReference;
using Velk::Res::AssetSystem;

/// Counts deliveries and remembers the texts delivered.
struct Deliveries : velk::Object {
  void On(velk::Object* object) {
    // The cast gives null both for no object and for an object of another kind, so "<null>" stands
    // for either.
    auto* text = velk::Cast<velk::TextAsset>(object);
    texts.push_back(text ? text->GetText() : "<null>");
  }
  std::vector<std::string> texts;
};

class ResManagerTest : public AssetsFixture {
 protected:
  // The manager is disposed before the base fixture takes down what lies beneath it; TryInstance
  // is null in tests that never made one.
  void TearDown() override {
    if (auto* resources = ResManager::TryInstance()) resources->Dispose();
    AssetsFixture::TearDown();
  }
  /// Polls the registry (not delivering) until every listed reference finished loading.
  static void LoadAll(const std::vector<velk::Ref<AssetReference>>& references) {
    // A fatal assertion leaves only this helper: the test fails, but its remaining lines still
    // run.
    ASSERT_TRUE(PollUntil([&] {
      for (const auto& reference : references) {
        if (!reference->isLoadFinish()) return false;
      }
      return true;
    }));
  }
  ResManager::LoadCallback Callback() {
    // The callback is bound to a raw pointer, so _heard has to stay alive until the last delivery.
    return ResManager::LoadCallback(_heard.Get(), &Deliveries::On);
  }
  // Holds the callback target for the whole test, across every frame in which a delivery may come.
  velk::Ref<Deliveries> _heard = velk::MakeRef<Deliveries>();
};

TEST_F(ResManagerTest, DeliveriesAreSpreadOverFramesAndReleasedOnesDropped) {
  UseBundleMode();
  ResManager* resources = ResManager::Instance();
  std::vector<velk::Ref<AssetReference>> references;
  // Thirteen is more than the ten deliveries a frame allows, so at least two frames are needed.
  for (int i = 0; i < 13; ++i) {
    const std::string name = "item" + std::to_string(i);
    Packaged("items/" + name, {{name, "text " + std::to_string(i)}});
    references.push_back(resources->AsyncLoad("items/" + name, Callback()));
  }
  LoadAll(references);
  // All are loaded but none is delivered, since polling does not run the queue.
  EXPECT_EQ(resources->QueuedCount(), 13u);
  references[2]->Release();  // released before its delivery: dropped, and not counted
  resources->LateUpdate(0.0f);
  // Twelve of the thirteen are left after the release. The first frame delivers a full ten, so the
  // dropped one used up no place, and the second frame delivers the other two.
  EXPECT_EQ(_heard->texts.size(), 10u);
  resources->LateUpdate(0.0f);
  EXPECT_EQ(_heard->texts.size(), 12u);
  EXPECT_EQ(std::count(_heard->texts.begin(), _heard->texts.end(), "text 2"), 0);

  // A failed load calls back at once with nothing, and an empty path without a reference.
  velk::LogCapture logs;
  auto missing = resources->AsyncLoad("items/absent", Callback());
  ASSERT_TRUE(PollUntil([&] { return missing->isLoadFinish(); }));
  EXPECT_EQ(_heard->texts.back(), "<null>");
  EXPECT_EQ(resources->AsyncLoad("", Callback()), nullptr);
  // Twelve texts, one failed load and one empty path make 14, and no LateUpdate ran in between.
  EXPECT_EQ(_heard->texts.size(), 14u);
  for (auto& reference : references)
    reference->Release();
  missing->Release();
}

TEST_F(ResManagerTest, TheReleaseRunsEveryThreeSecondsOfFrameTime) {
  UseBundleMode();
  ResManager* resources = ResManager::Instance();
  Packaged("ui/icons", {{"icons", "icons"}});
  AssetOperationHandle* handle = nullptr;
  auto reference = resources->LoadSync("ui/icons", handle);
  // LoadSync fills in the handle as an output and returns the reference, which the caller must
  // release.
  ASSERT_TRUE(handle && handle->IsAssetVaild());
  reference->Release();
  // Without this the loader would still be in its grace time, and even a release run that is due
  // would keep it.
  _clock.Advance(4.0);  // the loader's grace time is over
  // 2.9 s is short of the interval, so the loader stays although its grace time is over.
  resources->LateUpdate(2.9f);
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 1);
  resources->LateUpdate(0.3f);  // 3.2 s: one release, and the count starts again from 0
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 0);
  Packaged("ui/other", {{"other", "x"}});
  auto other = resources->LoadSync("ui/other", handle);
  other->Release();
  _clock.Advance(4.0);
  // Shows that the count is set to 0 and not reduced by 3: a remainder of 0.2 s would make 3.1 s
  // here and release the loader.
  resources->LateUpdate(2.9f);
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 1);
}

TEST_F(ResManagerTest, ShadersComeFromTheirUnitAndScriptsFromTheirBundle) {
  struct Case {
    const char* shader;
    const char* unit;
    const char* asset;
  };
  // The folder between "Vok" and the name picks the unit, in lower case: "Vok/Role/Vok_Hero" gives
  // "shader/role". Without such a folder, or under another first part, the unit is
  // "shader/shader". The asset is the last part, its case kept.
  const Case cases[] = {
      {"Vok/Environment/Vok_LandLod", "shader/environment", "Vok_LandLod"},
      {"Vok/Role/Vok_Hero", "shader/role", "Vok_Hero"},
      {"Vok/Vok_Flat", "shader/shader", "Vok_Flat"},
      {"Other/Role/Hero", "shader/shader", "Hero"},
      {"Plain", "shader/shader", "Plain"},
  };
  for (const Case& c : cases) {
    const auto [unit, asset] = ResManager::ShaderLocation(c.shader);
    EXPECT_EQ(unit, c.unit) << c.shader;
    EXPECT_EQ(asset, c.asset) << c.shader;
  }

  UseBundleMode();
  Packaged("luabyte/game/main", {{"main", "return 1"}});
  velk::Ref<AssetReference> luaRef;
  // The bytes are copied into a string for the comparison; the reference comes back through the
  // first argument and is the caller's to release.
  const std::vector<uint8_t> bytes =
      ResManager::Instance()->LoadLua(luaRef, "luabyte/game/main", "Game/main");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "return 1");
  ASSERT_TRUE(luaRef);
  luaRef->Release();
}

TEST_F(ResManagerTest, AModuleTheContentDoesNotListIsTheScriptsErrorAndClearsNothing) {
  velk::Preferences prefs{_root + "/prefs.json"};
  // The store is set before SetInt, so that the setting goes into this test's own file.
  UPlayerPrefs::UseStore(&prefs);
  // The content is kept: a listed bundle that cannot be read logs, and would clear it otherwise.
  UPlayerPrefs::SetInt("autoCleanCache", 0);
  UseBundleMode();
  ResManager::Instance()->Start();
  const auto broken = Packaged("luabyte/game/broken", {{"Broken", "return 1"}});
  // The manifest still lists the bundle but its file is gone, which makes this a content error,
  // unlike a module that was never listed.
  std::filesystem::remove(_root + "/packaged/" + broken.addr);
  LuaManager* scripts = LuaManager::Instance();
  {
    velk::LogCapture logs;
    // A script may probe for an optional module, so an unlisted one is just reported as not found,
    // with no error in the log.
    EXPECT_FALSE(scripts->CustomLoaderMethod("Game/OptionalFeature"));
    EXPECT_FALSE(logs.Contains("Load Lua failed")) << "nothing is wrong with the content";
  }
  velk::LogCapture logs;
  // "Game/Broken" finds the bundle listed in lower case, so the load is attempted, fails and is
  // logged.
  EXPECT_FALSE(scripts->CustomLoaderMethod("Game/Broken"));
  EXPECT_TRUE(logs.Contains("Load Lua failedBroken", velk::LogLevel::Error));
  scripts->Dispose();
  // The preferences are a local object, so they are detached before they go out of scope.
  UPlayerPrefs::UseStore(nullptr);
}

TEST_F(ResManagerTest, ABundledShaderArrivesAsAShaderOfTheLibrary) {
  UseBundleMode();
  // The bundle's asset is named "PaintMask", the last part of the shader's name, while the source
  // text declares the full "Test/PaintMask".
  Packaged(ResDefine::ShaderManifestPath,
           {{"PaintMask",
             "@shader Test/PaintMask\n@pass P\n@vertex\nvoid main() {}\n"
             "@fragment\nvoid main() {}\n"}},
           {}, velk::AssetKind::Shader);
  velk::Shader* delivered = nullptr;
  int calls = 0;
  auto* resources = ResManager::Instance();
  // The closure captures locals by reference, so the test waits for each call before it goes on.
  auto on = [&](velk::Object* loaded) {
    ++calls;
    delivered = velk::Cast<velk::Shader>(loaded);
  };
  resources->AsynLoadShader("Test/PaintMask", ResManager::LoadCallback::Closure(nullptr, on));
  ASSERT_TRUE(FramesUntil([&] { return calls == 1; }));
  ASSERT_NE(delivered, nullptr) << "the shader, not its source asset";
  EXPECT_EQ(delivered->GetName(), "Test/PaintMask");
  EXPECT_EQ(velk::Shader::Find("Test/PaintMask"), delivered) << "and the library knows it";
  velk::Shader* first = delivered;
  resources->AsynLoadShader("Test/PaintMask", ResManager::LoadCallback::Closure(nullptr, on));
  ASSERT_TRUE(FramesUntil([&] { return calls == 2; }));
  // The same pointer arrives the second time, so the shader was taken from the library and not
  // built again.
  EXPECT_EQ(delivered, first) << "read once";
  // The library is shared by the whole process; clearing it keeps this shader out of later tests.
  velk::ShaderLibrary::Clear();
}

TEST_F(ResManagerTest, SettingsAssetsNamedInMixedCaseAreFoundInTheContent) {
  UseBundleMode();
  // The pipeline asset's path has capitals; the manifests list the lower-case form.
  const std::string pipeline = UString::ToLowerFast(ResDefine::PipelineAssetPath);
  Packaged(pipeline, {{"standardpipelineasset", "pipeline"}});
  // The mixed-case path is passed on purpose; the loader must then be registered under the
  // lower-case form.
  ResManager::Instance()->LoadPipelineAsset(ResDefine::PipelineAssetPath);
  EXPECT_NE(AssetSystem::TryGetLoader(pipeline), nullptr);

  const std::string unit = "uiv3/font/textsettings.asset";
  Packaged(unit, {{"TextSettings.asset", "settings"}});
  TextSettingsLoader::LoadAsset();
  Velk::Res::AssetLoaderBase* loader = AssetSystem::TryGetLoader(unit);
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->RefCount, 1);
  // Loading again gives up the earlier reference first.
  TextSettingsLoader::LoadAsset();
  // The count stays at 1 because the new reference is balanced by giving up the old one.
  EXPECT_EQ(loader->RefCount, 1);
  TextSettingsLoader::Destroy();
  EXPECT_EQ(loader->RefCount, 0);
  TextSettingsLoader::Destroy();
  // A second Destroy has nothing left to release and must not take the count below 0.
  EXPECT_EQ(loader->RefCount, 0);
}

TEST_F(ResManagerTest, BuiltinMaterialsAreMadeFromTheirDataInBundleModeToo) {
  UseBundleMode();
  auto data = velk::MakeRef<Velk::Res::MaterialData>();
  data->Shader = "Velk/Unlit";
  data->Colors["_Color"] = velk::Color(0.2f, 0.4f, 0.6f, 0.5f);
  data->Floats["_Cull"] = 0.0f;
  data->Keywords = {"BLOCK_LAYER"};
  data->RenderQueue = 3100;
  const std::string json = velk::DataAsset::ToJson(*data);
  // The factory holds the JSON by value, so the later change to data does not reach this
  // registration.
  velk::BuiltinResources::Register("materials/blocklayer", [json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::DataAsset::FromJson("materials/blocklayer", json, error);
  });
  ResManager* resources = ResManager::Instance();
  // Registered in lower case and asked for in mixed case: the lookup ignores case, but the
  // material keeps the name as requested.
  velk::Ref<velk::Material> material = resources->LoadBuiltinMaterial("materials/BlockLayer");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetShader(), velk::Shader::Find("Velk/Unlit"));
  EXPECT_EQ(material->GetName(), "materials/BlockLayer");
  EXPECT_EQ(material->GetColor("_Color"), velk::Color(0.2f, 0.4f, 0.6f, 0.5f));
  // A value of 0 still counts as a property that is set.
  EXPECT_TRUE(material->HasProperty("_Cull"));
  EXPECT_TRUE(material->IsKeywordEnabled("BLOCK_LAYER"));
  EXPECT_EQ(material->GetRenderQueue(), 3100);
  EXPECT_NE(resources->LoadBuiltinMaterial("materials/blocklayer"), material)
      << "every load makes a material of its own";

  // What is not a material with a known shader gives none, with the reason logged.
  data->Shader = "Nobody/Knows";
  const std::string unknown = velk::DataAsset::ToJson(*data);
  // Valid material data whose only fault is a shader name the library does not know, so its log
  // must give that name.
  velk::BuiltinResources::Register("materials/unknown", [unknown]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::DataAsset::FromJson("materials/unknown", unknown, error);
  });
  velk::BuiltinResources::RegisterText("materials/text", velk::AssetKind::Text, "not a material");
  struct Case {
    const char* path;
    const char* reason;
  };
  for (const Case& c :
       {Case{"materials/unknown", "Nobody/Knows"}, Case{"materials/text", "not a material"},
        Case{"materials/absent", "not a material"}}) {
    // A capture for each case, so a message logged for one path cannot satisfy the check of the
    // next.
    velk::LogCapture logs;
    EXPECT_EQ(resources->LoadBuiltinMaterial(c.path), nullptr) << c.path;
    EXPECT_TRUE(logs.Contains(std::string("ResManager.LoadBuiltinMaterial ") + c.path)) << c.path;
    EXPECT_TRUE(logs.Contains(c.reason)) << c.path;
  }
}

}  // namespace
}  // namespace assets_test
