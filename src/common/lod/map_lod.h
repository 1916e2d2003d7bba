// The world's detail bands by camera height and the heights at which decorations change their
// resource detail. One asset per world, owned by the asset system and kept loaded by the map
// configuration.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/events/event_type.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

/// The shadow operation applied when a band is entered.
enum class VELK_REFLECT ShadowOp : int32_t {
  VISIBLE = 0,
  CLOSE = 1,
  UPDATE = 2,
  REALTIME = 3,
};

/// One detail band: camera heights from `Min` up to `Max`, where the next band begins.
class VELK_REFLECT LodData : public velk::Object {
 public:
  VELK_FIELD float Min = 0.0f;
  VELK_FIELD float Max = 0.0f;
  VELK_FIELD int32_t Id = 0;
  VELK_FIELD ShadowOp ShadowOpVal = ShadowOp::VISIBLE;
};

/// One height point at which decorations change resource detail level.
class VELK_REFLECT LodResLodData : public velk::Object {
 public:
  VELK_FIELD int32_t Id = 0;
  /// Camera height in world units.
  VELK_FIELD float HeightPoint = 0.0f;
};

class VELK_REFLECT MapLod : public velk::Object {
 public:
  /// Fills the height-point table; runs once per asset object.
  void InitRunTimeData();
  /// The height point of that id, or null when the asset has none.
  LodResLodData* GetLodResLData(int32_t id) const;

  /// The bands, in ascending height.
  VELK_FIELD std::vector<velk::Ref<LodData>> LodDatas;
  /// The resource-change height points.
  VELK_FIELD std::vector<velk::Ref<LodResLodData>> LodResChangeHeight;

 private:
  std::unordered_map<int32_t, velk::Weak<LodResLodData>> _lodResDic;
  bool _isInit = false;
};

/// The payload of the detail-band change event: the band entered.
class LodIdChange : public IMessage {
 public:
  int32_t lodId = 0;
};
