// Enrols one home object in the per-object shadow atlas while it is enabled: its active renderers,
// the object's own and its children's, make one slice. Lives on the object it enrols.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT HomePerObjShadowAutoRegister : public velk::Component {
 public:
  /// The slice takes the double resolution (set in the scene).
  VELK_FIELD bool doubleResolution = false;
  /// The slice id that the atlas gave.
  VELK_FIELD int32_t id = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

/// The scripts' patch points for per-object shadows of home objects: unpatched, none of them
/// does anything.
class VELK_REFLECT HomePerObjShadowHelper : public velk::Component {
 public:
  void SetCameraOffset(velk::Vector3 offset);
  int32_t RegisterSliceData(velk::Transform* trs, bool doubleResolution);
  void ReplaceSliceData(velk::Transform* trs, int32_t id, bool doubleResolution);
  void UnRegisterSliceData(int32_t id);
};
