// Keep animation at real-time speed while the game's time scale is lowered (bullet time):
// `AnimUnTimeScale` for a legacy animation, `ShaderUnTimeScale` for a shader-driven one. Placed on
// objects in the level's authoring data; each runs on its own every late frame.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Animation;
class Material;
}  // namespace velk

namespace Velk::ShootingGame {

class VELK_REFLECT AnimUnTimeScale : public velk::Component {
 protected:
  void LateUpdate() override;

 private:
  float _timeScale = 1.0f;
  velk::Weak<velk::Animation> _animation;
};

class VELK_REFLECT ShaderUnTimeScale : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* kAniSpeed = "_AniSpeed";

 protected:
  void LateUpdate() override;

 private:
  float _timeScale = 1.0f;
  velk::Weak<velk::Material> _material;
};

}  // namespace Velk::ShootingGame
