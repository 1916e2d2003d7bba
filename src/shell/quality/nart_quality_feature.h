// Carries the quality level into the drawing of one authored object: for each level the
// rendering-layer mask of its renderers, whether they cast shadows and whether their materials
// receive them. Applied to every renderer under the object whenever the level changes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class Renderer;
}

class VELK_REFLECT NArtQualityFeature : public velk::Component {
 public:
  /// Per level, indexed Low 0, Normal 1, High 2, Ultimate 3.
  VELK_FIELD std::array<uint32_t, 4> RenderLayer{};
  VELK_FIELD std::array<bool, 4> CastShadow{};
  VELK_FIELD std::array<bool, 4> ReceiveShadow{};
  /// The renderers under the object, collected on demand.
  VELK_NATIVE std::vector<velk::Weak<velk::Renderer>> MRs;
  /// The level last handled; -1 before the first.
  int32_t CurQualityLevel = -1;

  VELK_NATIVE void OnQualityChange(IMessage* message);
  void UpdateCurQuality(bool isForce);
  void ForeUpdateCurQuality() { UpdateCurQuality(true); }
  /// Collects the renderers of the object and of its active descendants.
  void Refresh();
  void UpdateFeature(int32_t qualityLevel, bool isForce);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
