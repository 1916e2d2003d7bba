// What the camera helpers ask of the rendering features, which build on them: the colour grading's
// lookup table is rebuilt when a camera shows or hides, and the shadow modes switch the mixed
// shadow feature and redraw the shadow proxy. Each feature installs its answer from its own source
// file, so that the answer is in place wherever the feature is part of the program; a request on
// an entry left empty does nothing. Main thread only.
#pragma once

#include <functional>

struct CameraRenderHooks {
  /// The colour grading rebuilds its lookup table in the coming frame.
  std::function<void()> rebuildColorGrading;
  /// The mixed shadow feature draws static and dynamic shadows apart, or all as dynamic.
  std::function<void(bool mix)> setMixShadow;
  /// The shadow proxy is redrawn at once (the shadow manager is made when there is none).
  std::function<void(bool refreshStaticShadowMap)> forceUpdateShadowProxy;

  void RebuildColorGrading() const {
    if (rebuildColorGrading) rebuildColorGrading();
  }
  void SetMixShadow(bool mix) const {
    if (setMixShadow) setMixShadow(mix);
  }
  void ForceUpdateShadowProxy(bool refreshStaticShadowMap) const {
    if (forceUpdateShadowProxy) forceUpdateShadowProxy(refreshStaticShadowMap);
  }
};

CameraRenderHooks& CameraRender();
