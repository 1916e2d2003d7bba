// A developer overlay tool that marks every visible particle system on screen and can switch the
// marked ones all on or off. Developers attach it to any object; while enabled it adds two
// switches and its markers to the developer overlay's pass. Owned by its scene object.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/content/texture_asset.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class ParticleSystem;
class Transform;
}  // namespace velk

class VELK_REFLECT ParticleDebugTools : public velk::Component {
 public:
  /// The systems marked under one parent transform, and the screen area they span.
  struct ParticleInfo {
    std::vector<velk::Weak<velk::Transform>> Child;
    /// Overlay pixels, y measured from the top of the screen.
    velk::Rect AreaRect;
    bool IsShow = true;
  };

  /// Every particle system found at the last rebuild.
  VELK_NATIVE const std::vector<velk::Weak<velk::ParticleSystem>>& RenderParticleSystems() const {
    return _allPS;
  }
  /// The systems on screen at the last rebuild: the ones that `IsCloseAll` switches.
  VELK_NATIVE const std::vector<velk::Weak<velk::ParticleSystem>>& OnScreenParticleSystems() const {
    return _particleSystems;
  }
  /// The marked groups of the last pass, by parent transform, in the order first marked.
  VELK_NATIVE const std::vector<std::pair<const velk::Transform*, ParticleInfo>>& SameRoot() const {
    return _sameRoot;
  }

  /// Draws the markers: one overlay pass (the developer overlay runs it while shown).
  void OnOverlayGui();

  /// Marker size in pixels.
  VELK_FIELD int TexSize = 10;
  VELK_FIELD bool IsShowDebug = false;
  /// Seconds of overlay time before the first rebuild of the system lists.
  VELK_FIELD float CheckDelay = 0.6f;
  /// The on-screen systems are active while this is true and inactive while it is false.
  VELK_FIELD bool IsCloseAll = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  ParticleInfo& InfoOf(const velk::Transform* parent, velk::Vector2 point);

  std::vector<velk::Weak<velk::ParticleSystem>> _particleSystems;
  velk::Ref<velk::TextureAsset> _debugTex;
  velk::Ref<velk::TextureAsset> _debugRect;
  float _lastDeltaTime = 0.0f;
  std::vector<velk::Weak<velk::ParticleSystem>> _allPS;
  bool _lastIsCloseAll = false;
  std::vector<std::pair<const velk::Transform*, ParticleInfo>> _sameRoot;
  bool _loaded = false;
};
