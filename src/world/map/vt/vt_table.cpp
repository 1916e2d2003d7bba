/*
 * Turns a block number and a level into a model path, then loads that baked-terrain model and
 * places one instance of it. LoadTable has to run first, since LoadAllPages returns without
 * calling back while the path is empty or the table is unprepared. A load then ends either in
 * OnModelLoaded or in Clear, and whichever comes first takes the stored callback, so it runs once
 * at most.
 */
#include "world/map/vt/vt_table.h"

#include <fmt/format.h>

#include "assets/system/asset_reference.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "engine/anim/template_instance.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/map/config/map_asset_load.h"
#include "world/map/config/map_config_manager.h"

VTTable::VTTable() = default;
VTTable::~VTTable() = default;

velk::Transform* VTTable::GetTileTran() const { return _tileTran.Get(); }

// The reference is held from the request on and the instance exists from completion on, so loading
// is the gap between the two.
bool VTTable::IsLoading() const { return _tileAr && !_tileTran; }

void VTTable::LoadTable(int32_t mapNum) {
  if (_isLoaded) return;
  _mapId = mapNum;
  MapConfigManager* config = MapConfigManager::Instance();
  switch (config->GetCurWorldMode()) {
    case WorldEnum::BigWorld: {
      _sb.clear();
      fmt::format_to(std::back_inserter(_sb), "{}{}MapBakeTerrain{}", PathPrefix,
                     config->GetSeasonFilePrefix(), MipMapLevel);
      _modelPath = _sb;
      const int32_t relative = GameUtility::GetMapRelativeMap(mapNum);
      if (relative < 0) {
        Logger::LogError(
            fmt::format("MapVTTable find relative map id falied: mapNum:{}, relativeMapid:{}",
                        mapNum, relative));
      }
      auto slice = GameDefine::LodMapTex2DArrayDic.find(relative);
      if (slice == GameDefine::LodMapTex2DArrayDic.end()) {
        Logger::LogError(fmt::format(
            "MapVTTable.LoadTable _mapId:{}, relativeMapId:{} not find correct Tex2DArrayIdx",
            _mapId, relative));
        // The table still counts as loaded with -1; OnModelLoaded then places the model, logs the
        // failure and leaves the slice unset.
        _Tex2DArrayIdx = -1;
      } else {
        _Tex2DArrayIdx = slice->second;
      }
      break;
    }
    case WorldEnum::SmallWorld:
      _sb.clear();
      // With the default prefix, block 7 at level 2 gives models/prefabs/S7MapBakeTerrain2.
      fmt::format_to(std::back_inserter(_sb), "{}S{}MapBakeTerrain{}", PathPrefix, _mapId,
                     MipMapLevel);
      _modelPath = _sb;
      _Tex2DArrayIdx = 0;
      break;
  }
  _isLoaded = true;
}

void VTTable::LoadAllPages(LoadedCallback callBack) {
  if (_modelPath.empty() || !_isLoaded) return;
  if (_tileTran && callBack) {
    callBack(_mapId);
    return;
  }
  _isClear = false;
  if (_tileAr) return;
  _lastCallBack = std::move(callBack);
  // The weak handle lets the completion do nothing if the table is gone by then.
  velk::Weak<VTTable> self(this);
  _tileAr = world_map::AsyncLoad(_modelPath, [self](velk::Object* loaded) {
    if (VTTable* table = self.Get()) table->OnModelLoaded(loaded);
  });
}

void VTTable::OnModelLoaded(velk::Object* loaded) {
  velk::SceneObject* instance = nullptr;
  if (_isLoaded && !_isClear) instance = velk::InstantiateTemplate(loaded);
  if (instance) {
    _tileTran = instance->GetTransform();
    if (_Tex2DArrayIdx == -1) {
      Logger::LogError("MapVTTable.LoadAllPages failed _Tex2DArrayIdx == -1");
    } else if (auto* renderer = instance->GetComponentInChildren<velk::MeshRenderer>()) {
      velk::MaterialPropertyBlock block;
      // Reading the block first keeps the renderer's other overrides, and the slice reaches this
      // renderer without changing a shared material.
      renderer->GetPropertyBlock(block);
      block.SetInt("_tex2DArrayIdx", _Tex2DArrayIdx);
      renderer->SetPropertyBlock(&block);
    }
  } else {
    if (_tileAr) _tileAr->Release();
    _tileAr.Reset();
  }
  // Moved out before the call, so a callback that starts another load can store its own without
  // having it wiped afterwards.
  LoadedCallback callback = std::move(_lastCallBack);
  _lastCallBack = nullptr;
  if (callback) callback(_mapId);
}

void VTTable::Clear() {
  if (_isClear) return;
  if (velk::Transform* tile = _tileTran.Get()) tile->GetSceneObject()->Destroy();
  _tileTran.Reset();
  if (_tileAr) _tileAr->Release();
  _tileAr.Reset();
  _isClear = true;
  // Releasing the reference cancels its completion, so a load in flight completes here, into its
  // cleanup branch: nothing is placed and its caller is told.
  LoadedCallback pending = std::move(_lastCallBack);
  _lastCallBack = nullptr;
  if (pending) pending(_mapId);
}

void VTTable::Destroy() {
  Clear();
  _isLoaded = false;
}
