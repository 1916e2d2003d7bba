// The manifests of bundle mode: the packaged manifest, one local manifest per season (sandbox) and
// the remote ones the update downloaded and not yet took over. Answers which record and which copy
// (packaged or sandbox) a manifest path uses. A lazily made singleton; main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "assets/patch/patch_manifest.h"
#include "core/framework/manager_base.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

class Task;

namespace Velk::Res {

class VELK_REFLECT AssetBundleManager : public ManagerBase<AssetBundleManager> {
 public:
  using ManifestTable = velk::OrderedMap<std::string, velk::Ref<Patch::PatchManifest>>;

  /// Reads the manifests again as a task spread over frames; `bInit` is false until done.
  VELK_NATIVE void Init(std::set<std::string> keys);
  void Destroy() override;

  VELK_NATIVE const Patch::PatchElement* GetLocalPathElementInfo(
      const std::string& manifestPath) const;
  VELK_NATIVE const Patch::PatchElement* GetAPPPathElementInfo(
      const std::string& manifestPath) const;
  /// True when the sandbox copy of the path is to be read.
  bool CheckPatchInLocalPath(const std::string& manifestPath) const;
  bool CheckAssetExist(const std::string& manifestPath) const;
  /// Every remote manifest replaces the local one of its season (or is added).
  void UpdateLocalPatchManifest();
  int32_t GetLocalResourceVersion() const;
  int32_t GetAppResourceVersion() const;

  /// "s" followed by the season number.
  static std::string SeasonKey(int32_t season);

  VELK_NATIVE velk::Ref<Patch::PatchManifest> appPatchManifest;
  VELK_NATIVE ManifestTable localPatchManifest;
  VELK_NATIVE ManifestTable remotePatchManifest;
  VELK_NATIVE std::set<std::string> variantKeys;
  VELK_FIELD bool bInit = false;

 private:
  friend class ManagerBase<AssetBundleManager>;
  AssetBundleManager();
  ~AssetBundleManager() override;

  velk::Routine InitializeAsync();
  const Patch::PatchElement* Lookup(const Patch::PatchManifest& manifest,
                                    const std::string& manifestPath) const;

  velk::Ref<Task> _reading;
};

}  // namespace Velk::Res
