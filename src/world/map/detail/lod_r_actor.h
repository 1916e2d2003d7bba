// A render-only actor whose model exists in up to three detail levels, each held by a detail
// element that loads its model under the actor's own root. The level comes from the resource
// detail id that the detail-level registry announces for the actor's decoration kind or, in the
// registry's height mode, from the world camera's height; only the chosen level's model stays
// alive once it has loaded. Hiding parks the root far away instead of deactivating objects. Map
// decorations derive it. Owned by its manager, or by its pool while idle. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/only_r_actor.h"
#include "world/map/data/map_actor.h"
#include "world/map/detail/lod_adapter_manager.h"

class LodElement;

/// One level's asset name and whether the content has it.
struct VELK_REFLECT LodAssetInfo {
  VELK_FIELD std::string LodAssetName;
  VELK_FIELD bool IsExist = false;
};

class VELK_REFLECT LodRActor : public OnlyRActor {
 public:
  LodRActor();
  ~LodRActor() override;

  /// Where hidden roots wait.
  VELK_NATIVE static constexpr velk::Vector3 kHiddenRootPosition{-2000.0f, 0.0f, 2000.0f};

  /// The first start takes a root and makes the elements; every start then starts the actor.
  void Start() override;
  /// Clears the current asset, destroys the elements and gives the root back.
  void Destroy() override;
  /// Gives the children their origin layer back, then disables.
  void Disable() override;
  void SetLocalScale(velk::Vector3 scale) override;
  /// Parks the root at `kHiddenRootPosition` when hiding and brings it back when showing.
  void SetVisible(bool visible) override;
  void SetLayer(int layer) override;
  void RecoveryLayer();

  /// Chooses the level by the change mode and loads it.
  void UpdateLod();
  /// Loads the level that the kind's table gives the resource detail id; nothing without one.
  void UpdateLod(int32_t lodResId);
  /// No element is current, the kind is -1 and the actor leaves the registry; loaded models stay
  /// until the next swap.
  void ClearCurLodAsset();

  /// Registered with the detail-level registry.
  VELK_PROPERTY bool GetLodAvailable() const { return _isLodAvailable; }
  VELK_PROPERTY void SetLodAvailable(bool value);
  /// The decoration kind whose table chooses the level; -1 keeps the previous table.
  VELK_PROPERTY int32_t GetCurMapActorId() const { return _curMapActorId; }
  VELK_PROPERTY void SetCurMapActorId(int32_t value);
  /// The base asset name; a new one configures the elements.
  VELK_PROPERTY const std::string& GetLodAssetName() const { return _lodAssetName; }
  VELK_PROPERTY void SetLodAssetName(const std::string& value);

  /// The root that the level models hang under, or null before the first start.
  VELK_NATIVE velk::Transform* GetRoot() const;
  /// The element of the level asked for last, or null.
  VELK_NATIVE LodElement* GetCurLodElement() const;
  VELK_NATIVE LodElement* GetLodElement(int level) const;
  VELK_NATIVE int32_t GetMaxAvailableLodLevel() const { return _maxAvaibleLodLv; }
  /// Forgets the stored existence flags (content changed under a running process).
  VELK_NATIVE static void ClearAssetInfoCache();

  /// The object's own height, taken off the camera height.
  VELK_FIELD float BoundHeight = 0.0f;
  VELK_FIELD int32_t LodCount = 1;
  /// Extra height taken off the camera height.
  VELK_FIELD float LodCheckHeight = 0.0f;
  VELK_FIELD ::LodChangeMode LodChangeMode = ::LodChangeMode::LodChange;
  /// The actor's key within its kind's registration, set by the owner.
  VELK_FIELD uint64_t GlobalId = 0;

 protected:
  /// Whether the root is parked (`SetVisible(false)`).
  bool IsRootHidden() const { return !isVisible; }
  /// Where a hidden root comes back to.
  void SetPrimePosition(velk::Vector3 position) { _primePosition = position; }
  velk::Weak<velk::Transform> _root;

 private:
  void ConfigureElements();
  void UpdateLodLv(int lodLv);
  void OnLodLoaded(LodElement* element);
  void RefreshChildren();
  void ApplyLayer(int layer);
  void ClearOtherElements(LodElement* keep);

  std::vector<velk::Ref<LodElement>> _lodElements;
  bool _isLodAvailable = false;
  velk::Weak<LodElement> _lastLodElement;
  std::string _lodAssetName;
  int32_t _originLayer = -1;
  int32_t _curLayer = -1;
  bool _forceRefreshChildrenLayers = true;
  int32_t _curMapActorId = 0;
  int32_t _maxAvaibleLodLv = 0;
  velk::Vector3 _primePosition;
  const MapActor::LodResTable* _resLodLv = nullptr;
  velk::Weak<MapActor> _resLodOwner;
};
