// The little guide state that the compiled half keeps while the scripts run the new-player guide:
// whether the guide is finished, the guide ids the scripts report and the builder's out-area
// square. A module that both world scenes register; the world facade and the troops reach it
// through the world's hooks.
#pragma once

#include <cstdint>

#include "core/framework/manager_base.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT GuideManager : public ModuleManager<GuideManager> {
 public:
  /// Cells between the out-area's corner cell and its square.
  static constexpr int32_t kOutAreaInset = 5;

  VELK_PROPERTY bool GetNewGuideFinish() const { return _finishNewGuide; }
  VELK_PROPERTY void SetNewGuideFinish(bool value) { _finishNewGuide = value; }
  /// False unless the scripts patch it.
  bool IsNewGuideAnimation();
  void SetServerGuideId(int32_t guideid);
  void SetCurGuideId(int32_t guideid);
  void SetShowBuilderOutArea(bool show);
  /// Whether the quad of building-grid cell (x, y) shows: false inside the out-area square while
  /// it is in force.
  bool CheckShowQuad(int32_t x, int32_t y) const;

  void Start() override;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<GuideManager>;
  GuideManager();

  VELK_FIELD int32_t _serverGuideId = -1;
  VELK_FIELD bool _finishNewGuide = false;
  VELK_FIELD int32_t _curGuideId = -1;
  VELK_FIELD int32_t _guideAnimationId = 2;
  VELK_FIELD int32_t _guideBuildingId = 8;
  VELK_FIELD bool _bShowBuilderOutArea = false;
  VELK_FIELD int32_t _OutAreaIndex = 0;
  VELK_FIELD int32_t _OutAreaSize = 0;
};
