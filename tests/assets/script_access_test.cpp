// What the scripts reach of the asset system, called from Lua by the names the scripts use:
// references and their handles, the resource facade, downloadable content, the picture downloader
// and the update's enumerations.
#include <gtest/gtest.h>

#include "assets/facade/res_manager.h"
#include "assets/images/u_image_downloader.h"
#include "assets/patch/dlc_downloader_manager.h"
#include "assets/patch/patch_manager.h"
#include "assets_fixture.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"

namespace assets_test {
namespace {

// Gives each test its own script runtime on top of the asset fixture. Script globals outlive a
// chunk, so a test can start a load in one chunk, run frames, and inspect the result in another.
class ScriptAccessTest : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    _lua = velk::LuaRuntime::Create();
  }
  // The runtime closes first, while the managers its references and callbacks point to still
  // exist. TryInstance skips managers the test never created, so teardown does not make them, and
  // the base fixture goes last.
  void TearDown() override {
    _lua->Close();
    if (auto* resources = ResManager::TryInstance()) resources->Dispose();
    if (auto* dlc = Velk::Res::Patch::DLCDownloaderManager::TryInstance()) dlc->Dispose();
    if (auto* images = UImageDownloader::TryInstance()) images->Dispose();
    if (auto* patches = Velk::Res::Patch::PatchManager::TryInstance()) patches->Dispose();
    AssetsFixture::TearDown();
  }
  /// Runs `chunk` and returns its first result as a boolean (a script error fails the test).
  bool Lua(const std::string& chunk) {
    // Declared outside the macro so that it survives it. If the chunk throws, the list stays empty
    // and the answer is false; a nil, a number or a string is false as well, so a chunk has to
    // return a real boolean.
    velk::LuaValueList results;
    EXPECT_NO_THROW(results = _lua->Execute(chunk, "access")) << chunk;
    return !results.empty() && results[0].GetKind() == velk::LuaValue::Kind::Boolean &&
           results[0].AsBool();
  }

  velk::Ref<velk::LuaRuntime> _lua;
};

TEST_F(ScriptAccessTest, ReferencesLoadCallBackAndRelease) {
  UseBundleMode();
  Packaged("ui/panel.asset", {{"panel.asset", "asynchronous"}, {"panel", "synchronous"}});
  // heard and ref are deliberately global, as the later chunks read them. Right after the
  // asynchronous call the reference is active but not finished, so the callback cannot have been
  // needed yet.
  ASSERT_TRUE(Lua(R"lua(
    local Res = Native.Velk.Res
    heard = {}
    ref = Res.AssetReference("ui/panel.asset", function(handle) heard[#heard + 1] = handle end)
    ref:LoadAssetAsync()
    return ref.isLoadFinish == false and ref:IsAcitive() and ref.resourcePath == "ui/panel.asset"
  )lua"));
  // Must hold before going on, because the next chunk indexes heard[1].
  ASSERT_TRUE(FramesUntil([&] { return Lua("return #heard == 1"); }));
  // No frame runs inside this chunk, so heard growing to 2 proves the immediate callback. The
  // first reference is released twice to show that the repeat does nothing more; afterwards it has
  // neither a path nor an active state.
  EXPECT_TRUE(Lua(R"lua(
    local Res = Native.Velk.Res
    local handle = heard[1]
    local ok = handle.IsDone and handle.IsAssetVaild and handle.States == Res.EAssetStates.Success
    ok = ok and ref.isLoadFinish and ref.Progress == 1
    -- A second reference to the same asset is called back at once.
    local again = Res.AssetReference(function(h) heard[#heard + 1] = h end)
    again:SetResourcesPath("ui/panel.asset")
    again:LoadAssetAsync("panel.asset")
    ok = ok and #heard == 2
    local sync = again:LoadAssetSync()
    ok = ok and sync.IsAssetVaild and again:LoadAssetSync("panel", false, false).IsAssetVaild
    again:OnlyLoadAbAsync()
    again:ReleaseStableAsset()
    again:Dispose()
    ref:Release()
    ref:Release()
    return ok and not ref:IsAcitive() and ref.resourcePath == "" and not again:IsAcitive()
  )lua"));
}

TEST_F(ScriptAccessTest, TheResourceFacadeDeliversToScriptFunctions) {
  UseBundleMode();
  Packaged("ui/panel", {{"panel", "delivered"}});
  Packaged("luabyte/main", {{"main", "return {}"}});
  ResManager* resources = ResManager::Instance();
  // The three asynchronous forms deliver into separate fields of got, so each can be checked
  // alone. LoadSync returns a reference and a handle, LoadLua the bytes and a reference; all
  // references are gathered in refs for release at the end.
  ASSERT_TRUE(Lua(R"lua(
    res = Native.ResManager.Instance
    got = {}
    refs = {
      res:AsyncLoad("ui/panel", function(obj) got.queued = obj end),
      res:AsyncLoadByAssetName("ui/panel", "panel", function(obj) got.named = obj end),
      res:AsyncLoadAsset("ui/panel", function(obj) got.direct = obj end),
    }
    local sync, handle = res:LoadSync("luabyte/main", false, false)
    local bytes, luaRef = res:LoadLua(nil, "luabyte/main", "main")
    refs[#refs + 1] = sync
    refs[#refs + 1] = luaRef
    return handle.IsAssetVaild and bytes == "return {}" and res:isResUpdate() == false
      and type(res:GetApplicationVersion()) == "string"
  )lua"));
  ASSERT_TRUE(FramesUntil([&] {
    // The facade's late update is called by hand before each look at the results.
    resources->LateUpdate(0.0f);
    return Lua("return got.queued ~= nil and got.named ~= nil and got.direct ~= nil");
  }));
  // Returns true unconditionally, so the check is that none of these calls raises a script error.
  // ClearRes runs while the gathered references are still held, and they must remain releasable
  // after it.
  EXPECT_TRUE(Lua(R"lua(
    res:AsynLoadShader("Vok/Role/Vok_Hero", function(shader) got.shader = true end)
    res:loadAllShader()
    res:WarmUpResourceShader("__res_svc")
    res:LoadPipelineAsset("settings/pipeline.asset")
    res:ClearRes()
    for _, ref in ipairs(refs) do ref:Release() end
    return true
  )lua"));
  // The callback sets the flag whatever shader it receives; only its arrival is checked, and that
  // may come after ClearRes.
  EXPECT_TRUE(FramesUntil([&] { return Lua("return got.shader == true"); }));
}

TEST_F(ScriptAccessTest, DownloadableContentPicturesAndTheUpdatesNumbers) {
  // The same address gives false through the single download call and true through the list call.
  // The picture calls only have to finish without a script error. The enumeration values are
  // pinned as numbers, so inserting or reordering an entry shows up here.
  EXPECT_TRUE(Lua(R"lua(
    local dlc = Native.Velk.Res.Patch.DLCDownloaderManager.Instance
    local ok = dlc:GetDLCSize("dlc/hero") == 0 and dlc:GetDLCesSize({"dlc/a", "dlc/b"}) == 0
    ok = ok and dlc:DownloadDLC("dlc/hero") == false and dlc:DownLoadDLCS({"dlc/hero"}) == true
    local images = Native.UImageDownloader.Instance
    images:DownloadImage("", function() end)
    images:ReleaseTexture("https://pictures.invalid/a.png")
    images:ForceReleaseAll()
    images:LogRefNum()
    ok = ok and Native.EPatchStates.GetWebPatchManifest == 0 and Native.EPatchStates.DownloadOver == 3
    ok = ok and Native.EPatchOperation.TryDownloadWebFiles == 3
    return ok and Native.Velk.Res.EAssetLoadMode.BundleMode == 1
  )lua"));
}

}  // namespace
}  // namespace assets_test
