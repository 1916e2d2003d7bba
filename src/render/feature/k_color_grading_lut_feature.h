// The colour-grading table's steering state, shared by everything that asks for the table to be
// baked again (scene switches, weather, camera helpers).
#pragma once

#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"

namespace Velk::Rendering {

class VELK_REFLECT KColorGradingLutParams : public IManualUpdate {
 public:
  void Clear() override;
};

class VELK_REFLECT KColorGradingLutFeature {
 public:
  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KColorGradingLutParams* K_Params();
};

}  // namespace Velk::Rendering
