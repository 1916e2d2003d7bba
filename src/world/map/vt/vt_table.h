// One virtual-texture level of the world map's baked terrain. The configuration asset lists the
// levels; every loaded block gets its own copy of each level, which prepares the path of the
// level's baked-terrain model for the block, loads the model and keeps it until cleared. Owned by
// the block's virtual-texture record.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT VTTable : public velk::Object {
 public:
  using LoadedCallback = velk::Delegate<void(int32_t)>;

  static constexpr const char* kDefaultPathPrefix = "models/prefabs/";

  VTTable();
  ~VTTable() override;

  /// Prepares the model path and texture-array slice for the block (once).
  void LoadTable(int32_t mapNum);
  /// Loads the model, or calls back at once when it is present. A second call while a load is in
  /// flight is dropped: the first callback stays.
  void LoadAllPages(LoadedCallback callBack);
  /// Drops the model and its load; a load in flight then only cleans up.
  void Clear();
  /// `Clear`, then unprepared.
  void Destroy();

  VELK_PROPERTY velk::Transform* GetTileTran() const;
  VELK_PROPERTY bool GetIsClear() const { return _isClear; }
  VELK_PROPERTY bool GetIsLoaded() const { return _isLoaded; }
  VELK_PROPERTY int32_t GetMapId() const { return _mapId; }
  VELK_PROPERTY bool GetIsTexAllLoaded() const { return _isTexAllLoaded; }
  VELK_NATIVE const std::string& ModelPath() const { return _modelPath; }
  VELK_NATIVE int32_t Tex2DArrayIdx() const { return _Tex2DArrayIdx; }
  VELK_NATIVE bool IsLoading() const;

  /// The level's number; a per-block copy gets its position in the configuration's list.
  VELK_FIELD int32_t MipMapLevel = 0;
  VELK_FIELD int32_t TableSize = 0;
  /// The first height detail band at which the level applies.
  VELK_FIELD int32_t LodId = 0;
  VELK_FIELD int32_t PageResolution = 0;
  /// Folder of the level models.
  VELK_FIELD std::string PathPrefix = kDefaultPathPrefix;

 private:
  void OnModelLoaded(velk::Object* loaded);

  bool _isLoaded = false;
  int32_t _mapId = -1;
  bool _isClear = false;
  std::string _modelPath;
  velk::Weak<velk::Transform> _tileTran;
  velk::Ref<Velk::Res::AssetReference> _tileAr;
  LoadedCallback _lastCallBack;
  int32_t _Tex2DArrayIdx = -1;
  bool _isTexAllLoaded = false;
  static inline std::string _sb;
};
