/*
 * Turns asset references into objects for callers and decides when each is delivered and given up.
 * A completed `AsyncLoad` passes through `Enqueue` into `resQueue`, which `LateUpdate` empties
 * within a frame budget before it polls the asset system; `AsyncLoadAsset` and the shader loads
 * skip the queue and call back from their handlers. `Start` has to run before scripts load, since
 * it installs the hooks that lead them here. References returned to callers are theirs to release;
 * those kept in fields end in `ClearRes`, in `Destroy` or with the next load of their kind.
 */
#include "assets/facade/res_manager.h"

#include <filesystem>
#include <memory>

#include "assets/download/web_request.h"
#include "assets/facade/material_data.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_path_helper.h"
#include "assets/system/asset_reference.h"
#include "assets/system/asset_scene.h"
#include "assets/system/asset_system.h"
#include "core/compression/compression.h"
#include "core/defines/game_define.h"
#include "core/defines/res_define.h"
#include "core/events/event_manager.h"
#include "core/io/u_file.h"
#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "core/scene/game_scene_manager.h"
#include "core/text/u_string.h"
#include "core/utility/game_utility.h"
#include "core/utility/task_manager.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/device/device.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/text/text_settings.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

using Velk::Res::AssetOperationHandle;
using Velk::Res::AssetReference;
using Velk::Res::AssetSystem;
using Velk::Res::EAssetLoadMode;

namespace {

/// The loaded object as a `T`: the object itself, or the value of a data asset that holds one.
template <class T>
T* As(velk::Object* object) {
  if (T* direct = velk::Cast<T>(object)) return direct;
  if (auto* data = velk::Cast<velk::DataAsset>(object)) return velk::Cast<T>(data->GetValue());
  return nullptr;
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Cuts the last extension only: "a/b.c.shader" gives "b.c". A shader name without a dot keeps its
// whole last part.
std::string FileNameWithoutExtension(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

bool IsBundleMode() { return AssetSystem::LoadMode() == EAssetLoadMode::BundleMode; }

/// A reference whose completion handler can find the reference it belongs to.
using ReferenceSlot = std::shared_ptr<velk::Weak<AssetReference>>;

}  // namespace

void ResManager::Start() {
  // A second call must not reach the code below, or the quality listener would be registered
  // twice.
  if (_started) return;
  _started = true;
  InstallHooks();
  // Sprite atlases are bound to their sprites when they load: there are no late-bound atlas
  // requests to answer.
  EventManager::Instance()->AddListener(EEventType::GameQualityChangeEvent,
                                        MessageListener(this, &ResManager::OnQualityChange));
}

void ResManager::InstallHooks() {
  // The hooks capture nothing and look the manager up on each call, so they stay valid after it
  // has been disposed of.
  LuaManager::SetScriptSource({
      .isReady = [] { return AssetSystem::Initialized(); },
      .isBundleMode = [] { return IsBundleMode(); },
      .loadLua = [](const std::string& bundlePath,
                    const std::string& assetName) -> std::optional<std::vector<uint8_t>> {
        ResManager* resources = ResManager::TryInstance();
        if (!resources) return std::nullopt;
        // A module that the content does not list is the script's own error (a `pcall` of an
        // optional one catches it); only a listed bundle that cannot be read means the content
        // is broken, and `LoadLua` clears it.
        if (IsBundleMode() && !AssetSystem::CheckAssetExist(bundlePath)) return std::nullopt;
        // Passed in null so that `LoadLua` makes the reference, and null again after a failure.
        // That tells a failed load from a script that is merely empty. The bytes are a copy, so
        // the reference can be released at once.
        velk::Ref<AssetReference> reference;
        std::vector<uint8_t> bytes = resources->LoadLua(reference, bundlePath, assetName);
        if (!reference) return std::nullopt;
        reference->Release();
        return bytes;
      },
      .loadBuiltinText = [](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        auto* text = velk::Cast<velk::TextAsset>(velk::BuiltinResources::Load(name).Get());
        if (!text) return std::nullopt;
        const auto bytes = text->Bytes();
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        return std::vector<uint8_t>(data, data + bytes.size());
      },
  });
  GameSceneManager::SetSceneFactory([](const std::string& location) -> velk::Ref<IGameScene> {
    return velk::MakeRef<Velk::Res::AssetScene>(location);
  });
  GameUtility::SetAssetSystemHooks({
      .isAllLoaderDone = [] { return AssetSystem::IsAllLoaderDone(); },
      .isBundleMode = [] { return IsBundleMode(); },
      .checkAssetExist = [](const std::string& path) { return AssetSystem::CheckAssetExist(path); },
      .resQuality = [] { return AssetSystem::ResQuality(); },
      .clearSandbox = [] { Velk::Res::Patch::PatchHelper::ClearSandbox(); },
      .setClearAbAndDirty = [] { AssetSystem::SetClearAbAndDirty(); },
      .destroyResManager =
          [] {
            if (ResManager* resources = ResManager::TryInstance()) resources->Dispose();
          },
  });
}

void ResManager::OnQualityChange(IMessage*) {
  // Without a script host the present budget stays, 10 at first. The script has to answer with a
  // positive number: at 0 the loop in `LateUpdate` would deliver nothing and the queue would only
  // grow.
  if (LuaManager* lua = LuaManager::TryInstance()) {
    SpwanCountEveryFrame = lua->CallLuaIntFunc("QualityConfig.GetSpwanCountEveryFrame", {});
  }
}

void ResManager::LateUpdate(float deltaTime) {
  curFrameInstanceCount = 0;
  // With 25 finished loads and a budget of 10, three frames deliver 10, 10 and 5. The entry is
  // moved out and popped before its callback runs, because the callback may itself clear the queue
  // through `ClearRes`.
  while (!resQueue.empty() && curFrameInstanceCount < SpwanCountEveryFrame) {
    resInsInfo entry = std::move(resQueue.front());
    resQueue.pop_front();
    // A load whose reference has gone or is no longer active is dropped without a callback, and it
    // does not use up the budget.
    if (!entry.loader || !entry.loader->IsAcitive()) continue;
    ++curFrameInstanceCount;
    try {
      if (entry.finishCb) entry.finishCb(entry.obj.Get());
    } catch (const std::exception& error) {
      Logger::LogError(std::string(error.what()));
      // An exception ends delivery for this frame only. The entry that threw is already off the
      // queue, so it is not tried again, and the rest follow in the next frame.
      break;
    }
  }
  // Polled after the queue was worked through, so a load that completes here is delivered in the
  // next frame at the earliest.
  AssetSystem::UpdatePoll();
  releaseEscapeTime += deltaTime;
  if (releaseEscapeTime >= GameDefine::RELEASE_RES_CHECK_Interval) {
    Release();
    // Set to zero instead of reduced by the interval, so one very long frame leads to a single
    // release and not to several in a row.
    releaseEscapeTime = 0.0f;
  }
}

void ResManager::Enqueue(const std::string& path, LoadCallback loadCb, AssetOperationHandle* handle,
                         velk::Weak<AssetReference> reference) {
  // A failed load is reported at once with null, outside the queue and its budget, so a callback
  // has to cope with running inside the completion handler.
  if (!handle->IsAssetVaild()) {
    if (loadCb) loadCb(nullptr);
    return;
  }
  // The entry holds both the object and its reference, which keeps them alive until delivery even
  // if the caller drops its own. A reference that has already ended gives a null `loader`, and
  // `LateUpdate` then skips the entry.
  resQueue.push_back({path, std::move(loadCb), velk::Ref<velk::Object>(handle->AssetObject()),
                      velk::Ref<AssetReference>(reference.Get())});
}

velk::Ref<AssetReference> ResManager::AsyncLoad(const std::string& resourcePath,
                                                LoadCallback loadCb) {
  // For an empty path the callback runs before this method returns, and the caller gets no
  // reference to release.
  if (resourcePath.empty()) {
    Logger::LogError("资源加载路径空");
    if (loadCb) loadCb(nullptr);
    return nullptr;
  }
  // The full path names the bundle and its last part the asset: "UI/Main/Panel.prefab" asks for
  // "Panel.prefab".
  return AsyncLoadByAssetName(resourcePath, FileName(resourcePath), std::move(loadCb));
}

velk::Ref<AssetReference> ResManager::AsyncLoadByAssetName(const std::string& abPath,
                                                           const std::string& assetName,
                                                           LoadCallback loadCb) {
  // The handler has to exist before the reference it belongs to, so it captures an empty slot that
  // is filled afterwards. The slot is weak because the reference owns the handler, and a strong
  // one would make the two keep each other alive.
  auto slot = std::make_shared<velk::Weak<AssetReference>>();
  auto handler = AssetReference::Completion::Closure(
      this, [this, slot, abPath, loadCb](AssetOperationHandle* handle) {
        Enqueue(abPath, loadCb, handle, *slot);
      });
  auto reference = velk::MakeRef<AssetReference>(abPath, std::move(handler));
  *slot = reference;
  // Started only when the slot is filled, so that a handler running within this call would already
  // find its reference.
  reference->LoadAssetAsync(assetName);
  return reference;
}

velk::Ref<AssetReference> ResManager::AsyncLoadAsset(const std::string& resName,
                                                     LoadCallback loadCb) {
  // Validity is not checked here: a finished load without an object gives the callback null, and a
  // handle that is not done gives no call at all.
  auto handler = AssetReference::Completion::Closure(this, [loadCb](AssetOperationHandle* handle) {
    if (handle->IsDone() && loadCb) loadCb(handle->AssetObject());
  });
  auto reference = velk::MakeRef<AssetReference>(resName, std::move(handler));
  reference->LoadAssetAsync();
  return reference;
}

velk::Ref<AssetReference> ResManager::LoadSync(const std::string& resourcePath,
                                               AssetOperationHandle*& handle, bool useResources,
                                               bool OnlyLoadAb) {
  // Made without a completion handler, since the result is read straight from `handle`. The handle
  // can come back null, so callers test it before use, and they release the returned reference
  // themselves.
  auto reference = velk::MakeRef<AssetReference>(resourcePath, nullptr);
  handle = reference->LoadAssetSync(FileName(resourcePath), useResources, OnlyLoadAb);
  return reference;
}

velk::Ref<velk::Material> ResManager::LoadBuiltinMaterial(const std::string& path) {
  AssetOperationHandle* handle = nullptr;
  velk::Ref<AssetReference> reference = LoadSync(path, handle, true, false);
  velk::Object* loaded = handle ? handle->AssetObject() : nullptr;
  const auto* description = As<Velk::Res::MaterialData>(loaded);
  velk::Ref<velk::Material> material;
  // Preset for the case that nothing was loaded or that it has another type. `CreateMaterial`
  // overwrites it when the shader is the cause, so the log names the right reason.
  std::string error = "it is not a material";
  if (description) material = description->CreateMaterial(path, error);
  // The material keeps its shader; the description is not needed once it is made.
  if (reference) reference->Release();
  if (!material) Logger::LogError("ResManager.LoadBuiltinMaterial " + path + ": " + error);
  return material;
}

std::vector<uint8_t> ResManager::LoadLua(velk::Ref<AssetReference>& luaRef,
                                         const std::string& abPath, const std::string& luaName) {
  // A reference handed in by the caller is used again, and `abPath` then matters only as the
  // source of the asset name when `luaName` is empty.
  if (!luaRef) luaRef = velk::MakeRef<AssetReference>(abPath, nullptr);
  const std::string assetName = FileName(luaName.empty() ? abPath : luaName);
  AssetOperationHandle* handle = luaRef->LoadAssetSync(assetName, false, false);
  if (auto* text = handle ? velk::Cast<velk::TextAsset>(handle->AssetObject()) : nullptr) {
    const auto bytes = text->Bytes();
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
  }
  Logger::LogError("Load Lua failed" + assetName);
  // The caller's reference is ended here even if it was passed in, and the null it finds
  // afterwards is the sign of failure.
  luaRef->Release();
  luaRef = nullptr;
  // A script that cannot be read from a bundle points to damaged content, so the cache is cleared
  // unless the player's setting turns that off; an absent setting counts as on.
  if (IsBundleMode() && UPlayerPrefs::GetInt("autoCleanCache", 1) == 1) {
    GameUtility::ClearCacheAb();
    std::optional<velk::LuaValueList> answer;
    if (LuaManager* lua = LuaManager::TryInstance()) {
      answer = lua->CallLuaFunc("Game.LeaveGame", velk::LuaValueList{velk::LuaValue(true)});
    }
    // Any value but nil means that the script took care of leaving, even `false`. Without a script
    // host, or with no answer from it, the return to the login is forced from here.
    if (!answer || answer->empty() || (*answer)[0].IsNil()) GameUtility::BackGameToLogin();
  }
  return {};
}

std::pair<std::string, std::string> ResManager::ShaderLocation(const std::string& shaderName) {
  std::string unit = ResDefine::ShaderManifestPath;
  const size_t first = shaderName.find('/');
  const size_t last = shaderName.rfind('/');
  // "Vok/UI/Glow" has its slashes at 3 and 6, so the part from 3, "/UI", gives the unit
  // "shader/ui" and the asset "Glow". "Vok/Glow" has a single slash, so `first < last` fails and
  // it stays in the shared shader unit, as do names with another prefix.
  if (shaderName.starts_with("Vok") && first != std::string::npos && first < last) {
    unit = "shader" + UString::ToLowerFast(shaderName.substr(first, last - first));
  }
  return {unit, FileNameWithoutExtension(shaderName)};
}

void ResManager::AsynLoadShader(const std::string& shaderName, LoadCallback shaderFinish) {
  // Outside bundle mode the shader comes from the library and the callback runs before this method
  // returns. In bundle mode it runs when the load completes.
  if (!IsBundleMode()) {
    if (shaderFinish) shaderFinish(velk::ShaderLibrary::Find(shaderName));
    return;
  }
  const auto [unit, assetName] = ShaderLocation(shaderName);
  auto slot = std::make_shared<velk::Weak<AssetReference>>();
  auto handler = AssetReference::Completion::Closure(this, [this, slot, shaderFinish](
                                                               AssetOperationHandle* handle) {
    if (!handle->IsDone()) return;
    // A bundle holds the shader's source; its callers want the shader.
    if (shaderFinish) shaderFinish(velk::ShaderOf(handle->AssetObject()));
    // Looked up after the callback, which still needs the loaded object to be held. Only then is
    // the reference released and taken out of the list of running loads, found there by its
    // address.
    AssetReference* reference = slot->Get();
    if (!reference) return;
    reference->Release();
    std::erase_if(_shaderLoads, [reference](const auto& held) { return held.Get() == reference; });
  });
  auto reference = velk::MakeRef<AssetReference>(unit, std::move(handler));
  *slot = reference;
  // Held until the handler releases it: a reference that nobody holds ends before its load does.
  _shaderLoads.push_back(reference);
  reference->LoadAssetAsync(assetName);
}

namespace {

/// Content without a shader bundle or a pipeline asset keeps the engine's own; loading what no
/// manifest lists would only log a failure.
bool ContentHas(const std::string& path) {
  // The manifests list paths in their lower-case manifest form.
  if (!IsBundleMode() || AssetSystem::CheckAssetExist(
                             Velk::Res::AssetPathHelper::ConvertResourcePathToManifestPath(path))) {
    // Outside bundle mode each path counts as present without asking a manifest, so a yes does not
    // promise that the load will succeed.
    return true;
  }
  Logger::Log("the content has no " + path + "; the engine's own is kept");
  return false;
}

}  // namespace

void ResManager::loadAllShader() {
  if (!IsBundleMode() || !ContentHas(ResDefine::ShaderManifestPath)) return;
  WarmUPAllShader(ResDefine::ShaderManifestPath, "__ab_svc");
}

void ResManager::WarmUPAllShader(const std::string& shaderPath,
                                 const std::string& ShaderVariantsName) {
  auto reference = velk::MakeRef<AssetReference>(shaderPath, nullptr);
  AssetOperationHandle* handle = reference->LoadAssetSync(ShaderVariantsName, false, false);
  if (auto* collection =
          handle ? As<velk::ShaderVariantCollection>(handle->AssetObject()) : nullptr) {
    // Warms up the whole collection within this call, which can hold up the frame;
    // `WarmUpAllShaderProgressive` spreads the same work over several.
    collection->WarmUp(collection->VariantCount());
  }
  // The old reference goes only after the new load, so a bundle that both use has a holder
  // throughout. The new one is kept even when it held no collection.
  if (_shaderSVCRef) _shaderSVCRef->Release();
  _shaderSVCRef = reference;
}

velk::Routine ResManager::LoadAllShaderProgressive(int32_t eachNum) {
  if (!IsBundleMode() || !ContentHas(ResDefine::ShaderManifestPath)) co_return;
  co_yield WarmUpAllShaderProgressive(ResDefine::ShaderManifestPath, "__ab_svc", eachNum);
}

// The strings are taken by value because the routine goes on after the caller's arguments are
// gone; references would dangle after the first suspension.
velk::Routine ResManager::WarmUpAllShaderProgressive(std::string shaderPath,
                                                     std::string shaderVariantsName,
                                                     int32_t eachNum) {
  auto reference = velk::MakeRef<AssetReference>(shaderPath, nullptr);
  AssetOperationHandle* handle = reference->LoadAssetSync(shaderVariantsName, false, false);
  // Held by the routine itself, since `ClearRes` or another warm-up may release `_shaderSVCRef`
  // between two frames.
  velk::Ref<velk::ShaderVariantCollection> collection(
      handle ? As<velk::ShaderVariantCollection>(handle->AssetObject()) : nullptr);
  if (_shaderSVCRef) _shaderSVCRef->Release();
  _shaderSVCRef = reference;
  co_yield velk::NextFrame{};
  if (!collection) co_return;
  // One portion a frame until the collection reports that it is complete, so `eachNum` has to be
  // large enough for each call to make progress.
  while (!collection->IsWarmedUp()) {
    collection->WarmUp(eachNum);
    co_yield velk::NextFrame{};
  }
}

void ResManager::WarmUpResourceShader(const std::string& resSvcPath) {
  auto* collection =
      As<velk::ShaderVariantCollection>(velk::BuiltinResources::Load(resSvcPath).Get());
  _res_svc = velk::Ref<velk::Object>(collection);
  if (collection) collection->WarmUp(collection->VariantCount());
}

velk::Routine ResManager::WarmUpResourceShaderProgressive(std::string resSvcPath, int32_t eachNum) {
  velk::Ref<velk::ShaderVariantCollection> collection(
      As<velk::ShaderVariantCollection>(velk::BuiltinResources::Load(resSvcPath).Get()));
  // Assigned even when nothing was found, which lets go of the collection from an earlier warm-up.
  // The local reference keeps the loop going if `ClearRes` empties this field meanwhile.
  _res_svc = velk::Ref<velk::Object>(collection.Get());
  if (!collection) co_return;
  while (!collection->IsWarmedUp()) {
    collection->WarmUp(eachNum);
    co_yield velk::NextFrame{};
  }
}

void ResManager::LoadPipelineAsset(const std::string& assetPath) {
  // The earlier asset is given up before the content is asked, so `_pipelineAsset` is null when
  // the content has none. The graphics settings are not touched in that case.
  if (_pipelineAsset) _pipelineAsset->Release();
  _pipelineAsset = nullptr;
  if (!ContentHas(assetPath)) return;
  _pipelineAsset =
      AsyncLoadAsset(assetPath, LoadCallback::Closure(this, [assetPath](velk::Object* obj) {
                       if (auto* pipeline = As<velk::RenderPipelineAsset>(obj)) {
                         // A name stored in the asset wins. Without one the file name serves, so
                         // "Settings/High.asset" becomes "High".
                         if (pipeline->GetName().empty()) {
                           pipeline->SetName(std::filesystem::path(assetPath).stem().string());
                         }
                         // Both settings get the same asset, so that neither goes on pointing to
                         // the pipeline set before.
                         velk::GraphicsSettings::SetRenderPipeline(pipeline);
                         velk::GraphicsSettings::SetQualityRenderPipeline(pipeline);
                         return;
                       }
                       Logger::LogError("LoadPipelineAsset " + assetPath + ": " +
                                        (obj ? "not a render pipeline asset" : "no asset"));
                     }));
}

void ResManager::DownloadZipFileAsync(int32_t reqCode, const std::string& url,
                                      const std::string& filePath) {
  TaskManager::CreateTask(DownloadZip(reqCode, url, filePath));
}

velk::Routine ResManager::DownloadZip(int32_t reqCode, std::string url, std::string filePath) {
  auto request = velk::MakeRef<Velk::Download::WebGetRequest>(url);
  request->DownLoad();
  // The routine sleeps until the request is done, and a refused URL counts as done too. The
  // condition holds its own reference to the request.
  co_yield velk::WaitUntil{[request] { return request->IsDone(); }};
  bool result = false;
  if (request->HasError()) {
    Logger::LogError("DownloadZipFileAsync " + url + ": " + request->ErrorText());
  } else {
    try {
      // The archive is unpacked from memory and not written to `filePath`, which only gives the
      // target folder: "/data/zip/a.zip" extracts into "/data/zip". A file left there under that
      // name is removed first.
      UFile::DeleteFile(filePath);
      const std::vector<uint8_t> bytes = request->GetData();
      const std::string folder = std::filesystem::path(filePath).parent_path().string();
      result = Compression::UnzipFile(bytes, folder, std::string(), nullptr);
    } catch (const std::exception& error) {
      Logger::LogError("DownloadZipFileAsync " + url + ": " + error.what());
      result = false;
    }
  }
  // Comes after the body and the error text were read, because `Dispose` forgets the request.
  // Failed downloads, exceptions and failed extractions all go on to the event below with false,
  // so the script gets its answer for `reqCode`.
  request->Dispose();
  LuaEventManager::Instance()->SendEventToLua(
      LuaEventKey::OnRecWebRequest,
      velk::LuaValueList{velk::LuaValue(reqCode), velk::LuaValue(result)});
}

std::string ResManager::GetApplicationVersion() const {
  std::string version = velk::CurrentDevice().ApplicationVersion();
  if (!IsBundleMode()) return version;
  const size_t dot = version.rfind('.');
  if (dot == std::string::npos) return version;
  // With application version "1.4.0" and content version 27 this gives "1.4.27". A version without
  // a dot is returned as it is.
  return version.substr(0, dot) + "." +
         std::to_string(Velk::Res::Patch::PatchManager::LocalResourceVersion());
}

bool ResManager::isResUpdate() const { return AssetSystem::bForceDestoryLoader(); }

void ResManager::ClearRes() {
  _res_svc = nullptr;
  if (_shaderSVCRef) _shaderSVCRef->Release();
  _shaderSVCRef = nullptr;
  if (_pipelineAsset) _pipelineAsset->Release();
  _pipelineAsset = nullptr;
  // Waiting callbacks are dropped without being called. Shader loads still running are left alone
  // here; `Destroy` ends those.
  resQueue.clear();
}

void ResManager::Release() { AssetSystem::Release(); }

void ResManager::ForceReleaseAll() { AssetSystem::ForceReleaseAll(); }

void ResManager::Destroy() {
  ClearRes();
  // These references are otherwise released by their completion handlers, which can no longer be
  // relied on once the manager goes.
  for (auto& reference : _shaderLoads)
    reference->Release();
  _shaderLoads.clear();
  // Asks for an existing event manager, so that shutting down does not depend on one. The listener
  // is built from the same object and method as in `Start`, which is what identifies it for
  // removal.
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::GameQualityChangeEvent,
                           MessageListener(this, &ResManager::OnQualityChange));
  }
}

velk::Ref<AssetReference> TextSettingsLoader::_reference;

void TextSettingsLoader::LoadAsset() {
  if (_reference) _reference->Release();
  _reference = nullptr;
  if (!ContentHas(kSettingsPath)) return;
  AssetOperationHandle* handle = nullptr;
  // Kept in the static field after this method ends, whether or not the asset turns out to hold
  // text settings. If it does not, nothing is applied.
  _reference = ResManager::Instance()->LoadSync(kSettingsPath, handle, false, false);
  auto* data = handle ? dynamic_cast<velk::DataAsset*>(handle->AssetObject()) : nullptr;
  if (auto* settings = data ? data->ValueAs<velk::TextSettings>() : nullptr) {
    velk::TextSettings::Apply(settings);
  }
}

void TextSettingsLoader::Destroy() {
  // The text renderer lets go of the settings before the reference that keeps their bundle loaded
  // is released; the other way round it could still be using unloaded data.
  velk::TextSettings::Release();
  if (_reference) _reference->Release();
  _reference = nullptr;
}
