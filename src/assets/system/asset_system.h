// The registry of every asset loader: one per content unit, keyed by the unit's manifest path. It
// makes and shares loaders, polls them, and destroys those nobody references once their grace time
// has passed (parking those still loading). Driven by the resource facade, which polls it every
// frame and releases every 3 s. All state is process-wide; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/defines/res_define.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Res {

class AssetLoaderBase;
class IDecryptServices;

enum class VELK_REFLECT EAssetLoadMode : int32_t { ResourceMode = 0, BundleMode = 1 };

class VELK_REFLECT AssetSystem {
 public:
  /// Seconds of real time an unreferenced bundle loader stays before it may be destroyed.
  VELK_NATIVE static constexpr float kUnloadDelay = 3.0f;

  static void Initialize(const std::string& resRoot, EAssetLoadMode resMode,
                         ResDefine::ResQuality resQuality, IDecryptServices* decryptServices);
  VELK_PROPERTY static bool Initialized();
  /// The next `Initialize` wipes the sandbox first.
  static void SetClearAbAndDirty();

  /// One more reference to the loader of `resourcePath`, made when missing.
  static AssetLoaderBase* CreateLoader(const std::string& resourcePath, bool useResources);
  static AssetLoaderBase* CreateLoaderInternal(const std::string& ManifestPath, bool useResources);
  /// A live loader, or a parked one revived; no count changes.
  static AssetLoaderBase* TryGetLoader(const std::string& manifestPath);

  static void UpdatePoll();
  static void Release();
  static void ReleaseScene();
  static void ForceReleaseAll();
  static void ForceReleaseForHotUpdate();
  static bool IsAllLoaderDone();
  static bool CheckAssetExist(const std::string& assetPath);
  VELK_NATIVE static const std::vector<velk::Ref<AssetLoaderBase>>& GetAllLoaders();
  static int32_t GetLoaderCount();
  /// The references held on the live loaders, summed: how much of its content the game holds.
  static int32_t GetReferenceCount();
  static int32_t GetLoaderFailedCount();
  /// Parked loaders (for diagnostics and tests).
  VELK_NATIVE static int32_t GetParkedLoaderCount();

  VELK_PROPERTY static bool bForceDestoryLoader();
  VELK_PROPERTY static const std::string& LocationRoot();
  VELK_PROPERTY static EAssetLoadMode LoadMode();
  VELK_PROPERTY static ResDefine::ResQuality ResQuality();
  VELK_PROPERTY static IDecryptServices* DecryptServices();
  /// Sets the mode without initialising (tools and tests that only poll loaders).
  VELK_NATIVE static void SetLoadMode(EAssetLoadMode mode);

  /// The quality module's managed-memory check, run at the end of every `Release`.
  VELK_NATIVE static void SetMemoryCheck(std::function<void()> check);

  /// Forgets every loader and setting, as at process start (tests).
  VELK_NATIVE static void ResetForTests();
};

}  // namespace Velk::Res
