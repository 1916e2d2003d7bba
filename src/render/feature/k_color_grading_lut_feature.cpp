#include "render/feature/k_color_grading_lut_feature.h"

namespace Velk::Rendering {

void KColorGradingLutParams::Clear() {
  // TODO(render): run the colour-grading pass's Cleanup when the params know their feature
}

KColorGradingLutParams* KColorGradingLutFeature::K_Params() {
  static velk::Ref<KColorGradingLutParams> params = velk::MakeRef<KColorGradingLutParams>();
  return params.Get();
}

}  // namespace Velk::Rendering
