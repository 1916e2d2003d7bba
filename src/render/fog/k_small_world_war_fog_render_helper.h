// The small world's war fog ranges: one instance matrix per range id, given by the scripts. The
// war fog feature draws every range into a visibility texture and a fog plane that reads it.
// Lives for the whole process, across scenes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
}  // namespace velk

/// One visible range: its id, centre and radius.
struct VELK_REFLECT WarFogData {
  VELK_FIELD int64_t id = 0;
  VELK_FIELD velk::Vector3 position;
  VELK_FIELD float radius = 0.0f;
};

class VELK_REFLECT KSmallWorldWarFogRenderHelper : public velk::Object {
 public:
  /// The process's registry, made on first use and kept for the process; the scripts reach it
  /// by this name.
  VELK_PROPERTY static KSmallWorldWarFogRenderHelper* Instance();
  /// Marks the small world's camera for the war fog.
  void Init(velk::Camera* mainCamera);
  /// Stores (or replaces) the range of `id`: the unit range mesh at `position`, scaled by `radius`.
  void AddVisibleRangeData(int64_t id, velk::Vector3 position, float radius);
  void AddVisibleRangeData(const std::vector<WarFogData>& datas);
  void DelVisibleRangeData(int64_t id);
  /// The instance matrices in the ranges' order, rebuilt after a change.
  VELK_PROPERTY const std::vector<velk::Matrix4x4>& GetMatrices();

  VELK_PROPERTY bool GetEnable() const { return _enable; }
  VELK_PROPERTY void SetEnable(bool enable) { _enable = enable; }
  int RangeCount() const { return static_cast<int>(_matricesDict.Count()); }

 private:
  velk::OrderedMap<int64_t, velk::Matrix4x4> _matricesDict;
  std::vector<velk::Matrix4x4> _matricesList;
  bool _isDirty = false;
  bool _enable = true;
};
