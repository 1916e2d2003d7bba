// Draws the particle systems on its object and below it inside a UI canvas, in the canvas's
// space: the systems simulate as usual while their own renderers stay off, and this graphic turns
// their particles into quads each frame (one unit of the systems is `Scale` canvas units). Owned
// by its scene object.
#pragma once

#include <vector>

#include "engine/reflect/macros.h"
#include "engine/ui/graphic.h"

namespace velk {

class ParticleSystem;

class VELK_REFLECT UIParticle : public MaskableGraphic {
 public:
  UIParticle();
  ~UIParticle() override;

  /// Plays, stops (clearing) or pauses every system below.
  void Play();
  void Stop();
  void Pause();
  VELK_PROPERTY bool GetIsPlaying() const;
  VELK_PROPERTY float GetScale() const { return _scale; }
  VELK_PROPERTY void SetScale(float scale);
  /// Finds the systems below again (after the hierarchy changed).
  void Refresh();

  VELK_NATIVE Texture* GetMainTexture() const override;
  VELK_NATIVE const std::vector<Weak<ParticleSystem>>& Systems() const { return _systems; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnPopulateMesh(VertexHelper& mesh) override;

 private:
  VELK_FIELD float _scale = 1.0f;
  std::vector<Weak<ParticleSystem>> _systems;
  bool _hadParticles = false;
};

}  // namespace velk
