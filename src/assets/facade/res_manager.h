// The facade through which the scripts and most managers load assets without handling operation
// handles: asynchronous loads that deliver the object to a callback (at most
// `SpwanCountEveryFrame` a frame), synchronous loads, script chunks, shaders and their warm-up,
// the render-pipeline settings asset, and zip downloads for the scripts. The first module the boot
// object registers; its late-frame step drives the asset system. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "assets/system/asset_reference.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

class IMessage;

namespace velk {
class Material;
}  // namespace velk

class VELK_REFLECT ResManager : public ModuleManager<ResManager> {
 public:
  using LoadCallback = velk::Delegate<void(velk::Object* obj)>;

  /// A finished asynchronous load waiting for its delivery.
  struct resInsInfo {
    std::string resName;
    LoadCallback finishCb;
    velk::Ref<velk::Object> obj;
    velk::Ref<Velk::Res::AssetReference> loader;
  };

  void Start() override;
  void LateUpdate(float deltaTime) override;
  void Destroy() override;

  velk::Ref<Velk::Res::AssetReference> AsyncLoad(const std::string& resourcePath,
                                                 LoadCallback loadCb);
  velk::Ref<Velk::Res::AssetReference> AsyncLoadByAssetName(const std::string& abPath,
                                                            const std::string& assetName,
                                                            LoadCallback loadCb);
  /// Delivers in the loader's poll, not through the queue.
  velk::Ref<Velk::Res::AssetReference> AsyncLoadAsset(const std::string& resName,
                                                      LoadCallback loadCb);
  velk::Ref<Velk::Res::AssetReference> LoadSync(const std::string& resourcePath,
                                                VELK_OUT Velk::Res::AssetOperationHandle*& handle,
                                                bool useResources = false, bool OnlyLoadAb = false);
  /// A new material made from the material data asset at `path` of the built-in resources
  /// (`Velk::Res::MaterialData`), loaded at once, in bundle mode too. Null, logged, when the path
  /// names no such asset or its shader is not known.
  velk::Ref<velk::Material> LoadBuiltinMaterial(const std::string& path);
  /// The bytes of a script chunk, or empty after a logged failure (which may clear the content
  /// cache and ask the scripts to leave the game).
  std::vector<uint8_t> LoadLua(VELK_REF velk::Ref<Velk::Res::AssetReference>& luaRef,
                               const std::string& abPath, const std::string& luaName);
  void AsynLoadShader(const std::string& shaderName, LoadCallback shaderFinish);
  void loadAllShader();
  VELK_NATIVE void WarmUPAllShader(const std::string& shaderPath,
                                   const std::string& ShaderVariantsName);
  VELK_NATIVE velk::Routine LoadAllShaderProgressive(int32_t eachNum);
  VELK_NATIVE velk::Routine WarmUpAllShaderProgressive(std::string shaderPath,
                                                       std::string shaderVariantsName,
                                                       int32_t eachNum);
  void WarmUpResourceShader(const std::string& resSvcPath);
  VELK_NATIVE velk::Routine WarmUpResourceShaderProgressive(std::string resSvcPath,
                                                            int32_t eachNum);
  void LoadPipelineAsset(const std::string& assetPath);
  /// Downloads a zip archive, extracts it beside `filePath` and sends 9156 with (`reqCode`, ok).
  void DownloadZipFileAsync(int32_t reqCode, const std::string& url, const std::string& filePath);
  /// The application's version text with the content version as its last part.
  std::string GetApplicationVersion() const;
  bool isResUpdate() const;
  /// Gives up the shader and pipeline references and the delivery queue.
  void ClearRes();
  VELK_NATIVE static void Release();
  VELK_NATIVE void ForceReleaseAll();
  VELK_NATIVE void OnQualityChange(IMessage* message);

  /// The unit and asset name of a shader (see `AsynLoadShader`).
  VELK_NATIVE static std::pair<std::string, std::string> ShaderLocation(
      const std::string& shaderName);
  VELK_NATIVE size_t QueuedCount() const { return resQueue.size(); }

  VELK_FIELD bool SkipCDN = true;
  VELK_FIELD int32_t SpwanCountEveryFrame = 10;

 private:
  friend class ManagerBase<ResManager>;
  ResManager() = default;

  /// Hands the script host its chunk loader and the core utilities their view of the asset
  /// system.
  void InstallHooks();
  velk::Routine DownloadZip(int32_t reqCode, std::string url, std::string filePath);
  void Enqueue(const std::string& path, LoadCallback loadCb,
               Velk::Res::AssetOperationHandle* handle,
               velk::Weak<Velk::Res::AssetReference> reference);

  std::deque<resInsInfo> resQueue;
  int32_t curFrameInstanceCount = 0;
  float releaseEscapeTime = 0.0f;
  velk::Ref<Velk::Res::AssetReference> _shaderSVCRef;
  /// The built-in shader-variant collection last warmed up.
  velk::Ref<velk::Object> _res_svc;
  velk::Ref<Velk::Res::AssetReference> _pipelineAsset;
  /// Shader loads in flight; each is released when it completes.
  std::vector<velk::Ref<Velk::Res::AssetReference>> _shaderLoads;
  bool _started = false;
};

/// Loads the text renderer's settings asset through the facade and hands it to the text renderer.
class VELK_REFLECT TextSettingsLoader {
 public:
  /// The content path of the settings asset.
  VELK_NATIVE static constexpr const char* kSettingsPath = "UIV3/Font/TextSettings.asset";

  static void LoadAsset();
  static void Destroy();

 private:
  /// Holds the settings asset's bundle while the text renderer uses it.
  static velk::Ref<Velk::Res::AssetReference> _reference;
};
