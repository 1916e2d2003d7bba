#include "render/shadow/k_mix_direction_shadow_feature_render.h"

#include <algorithm>

#include "engine/base/clock.h"

namespace Velk::Rendering {

void KMixDirectionShadowParams::SetUpdateDuration(float value) {
  _updateDuration = std::max(_updateDuration, velk::Time::GameTime() + value);
}

void KMixDirectionShadowParams::Clear() {
  // TODO(render): release the mixed shadow feature's kept maps once the feature exists
}

KMixDirectionShadowParams* KMixDirectionShadowFeatureRender::K_Params() {
  static velk::Ref<KMixDirectionShadowParams> params = velk::MakeRef<KMixDirectionShadowParams>();
  return params.Get();
}

}  // namespace Velk::Rendering
