// A particle system: a component that emits, moves, ages and colours particles after its modules,
// plays, pauses, stops and clears on its own or with the systems below it, and can be run
// forward in one call. Its randomness comes from its seed, so a seeded system repeats exactly.
// The frame steps every playing system after `Update`; the `ParticleSystemRenderer` on the same
// object draws it. Owned by its scene object.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/random.h"
#include "engine/math/vector3.h"
#include "engine/particles/particle_modules.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class ParticleSystem;
class ParticleSystemRenderer;

/// One live particle, in the system's simulation space.
struct VELK_REFLECT Particle {
  VELK_FIELD Vector3 position;
  VELK_FIELD Vector3 velocity;
  /// Velocity added by the modules this step (not integrated into `velocity`).
  VELK_FIELD Vector3 animatedVelocity;
  /// Degrees; billboards turn by `z`.
  VELK_FIELD Vector3 rotation3D;
  /// Degrees a second.
  VELK_FIELD Vector3 angularVelocity3D;
  VELK_FIELD Vector3 startSize3D{1.0f, 1.0f, 1.0f};
  VELK_FIELD Color startColor = Color::White();
  VELK_FIELD float remainingLifetime = 0.0f;
  VELK_FIELD float startLifetime = 0.0f;
  VELK_FIELD uint32_t randomSeed = 0;

  float GetRotation() const { return rotation3D.z; }
  void SetRotation(float degrees) { rotation3D.z = degrees; }
  float GetStartSize() const { return startSize3D.x; }
  void SetStartSize(float size) { startSize3D = {size, size, size}; }
  /// The age over the lifetime, 0 at birth.
  float NormalizedAge() const;
  /// The colour and size after the system's modules over the particle's life.
  Color GetCurrentColor(const ParticleSystem& system) const;
  Vector3 GetCurrentSize3D(const ParticleSystem& system) const;
  float GetCurrentSize(const ParticleSystem& system) const { return GetCurrentSize3D(system).x; }
};

class VELK_REFLECT ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  VELK_FIELD MainModule main;
  VELK_FIELD EmissionModule emission;
  VELK_FIELD ShapeModule shape;
  VELK_FIELD VelocityOverLifetimeModule velocityOverLifetime;
  VELK_FIELD ColorOverLifetimeModule colorOverLifetime;
  VELK_FIELD SizeOverLifetimeModule sizeOverLifetime;
  VELK_FIELD RotationOverLifetimeModule rotationOverLifetime;
  VELK_FIELD TextureSheetAnimationModule textureSheetAnimation;

  /// Starts (or resumes) playing and emitting; a stopped system starts its cycle from 0.
  void Play(bool withChildren = true);
  /// Freezes the particles and the clock; `Play` resumes.
  void Pause(bool withChildren = true);
  /// Stops emitting; the live particles live out their lives unless told to clear.
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  /// Removes every live particle; playing goes on.
  void Clear(bool withChildren = true);
  /// Runs the system forward by `t` seconds now, paused afterwards: from the start (`restart`)
  /// or from where it is, in fixed steps of the frame's fixed step or in one step. A time that is
  /// not finite or longer than `kMaxSimulateSeconds` throws `ArgumentError`.
  void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
  /// The longest time one `Simulate` runs: a longer one would keep the frame for ever (a float time
  /// past 2^24 steps no longer shrinks by a step).
  VELK_NATIVE static constexpr float kMaxSimulateSeconds = 3600.0f;
  /// Emits `count` particles now, playing or not.
  void Emit(int count);

  VELK_PROPERTY bool GetIsPlaying() const { return _state == State::Playing; }
  VELK_PROPERTY bool GetIsPaused() const { return _state == State::Paused; }
  VELK_PROPERTY bool GetIsStopped() const { return _state == State::Stopped && _live == 0; }
  VELK_PROPERTY bool GetIsEmitting() const { return _state == State::Playing && _emitting; }
  /// Playing, or live particles left (in the systems below too with `withChildren`). (Named apart
  /// from `Object::IsAlive`, which tells whether the component itself still exists.)
  bool AnyAlive(bool withChildren = true) const;
  VELK_PROPERTY int GetParticleCount() const { return _live; }
  /// Seconds into the current cycle.
  VELK_PROPERTY float GetTime() const { return _time; }
  VELK_PROPERTY void SetTime(float time);
  /// The seed of the next play. With `UseAutoRandomSeed` every play draws a new one from the
  /// shared generator; without it every play repeats the same particles.
  VELK_PROPERTY uint32_t GetRandomSeed() const { return _seed; }
  VELK_PROPERTY void SetRandomSeed(uint32_t seed);
  VELK_PROPERTY bool GetUseAutoRandomSeed() const { return _autoSeed; }
  VELK_PROPERTY void SetUseAutoRandomSeed(bool automatic) { _autoSeed = automatic; }

  /// The settings that the effect code reads and writes most, for scripts (module records cross
  /// to scripts as copies).
  VELK_PROPERTY MinMaxGradient GetStartColor() const { return main.startColor; }
  VELK_PROPERTY void SetStartColor(const MinMaxGradient& color) { main.startColor = color; }
  VELK_PROPERTY float GetSimulationSpeed() const { return main.simulationSpeed; }
  VELK_PROPERTY void SetSimulationSpeed(float speed) { main.simulationSpeed = speed; }
  VELK_PROPERTY bool GetLoop() const { return main.loop; }
  VELK_PROPERTY void SetLoop(bool loop) { main.loop = loop; }
  VELK_PROPERTY float GetDuration() const { return main.duration; }
  VELK_PROPERTY void SetDuration(float duration) { main.duration = duration; }
  VELK_PROPERTY bool GetPlayOnAwake() const { return main.playOnAwake; }
  VELK_PROPERTY void SetPlayOnAwake(bool play) { main.playOnAwake = play; }
  VELK_PROPERTY MinMaxCurve GetStartLifetime() const { return main.startLifetime; }
  VELK_PROPERTY void SetStartLifetime(const MinMaxCurve& lifetime) {
    main.startLifetime = lifetime;
  }
  VELK_PROPERTY int GetMaxParticles() const { return main.maxParticles; }
  VELK_PROPERTY void SetMaxParticles(int count);
  VELK_PROPERTY ParticleSystemSimulationSpace GetSimulationSpace() const {
    return main.simulationSpace;
  }
  VELK_PROPERTY void SetSimulationSpace(ParticleSystemSimulationSpace space);
  VELK_PROPERTY ParticleSystemCullingMode GetCullingMode() const { return main.cullingMode; }
  VELK_PROPERTY void SetCullingMode(ParticleSystemCullingMode mode) { main.cullingMode = mode; }
  VELK_PROPERTY bool GetEmissionEnabled() const { return emission.enabled; }
  VELK_PROPERTY void SetEmissionEnabled(bool enabled) { emission.enabled = enabled; }

  /// Copies the live particles into `out`; returns how many were written.
  VELK_NATIVE int GetParticles(std::span<Particle> out) const;
  /// Replaces the live particles by the first `size` of `particles` (at most the capacity);
  /// particles with no remaining lifetime are dropped at the next step.
  VELK_NATIVE void SetParticles(std::span<const Particle> particles);
  /// The same for scripts.
  std::vector<Particle> GetParticles() const;
  void SetParticles(const std::vector<Particle>& particles) {
    SetParticles(std::span<const Particle>(particles));
  }
  VELK_NATIVE std::span<const Particle> LiveParticles() const {
    return {_particles.data(), size_t(_live)};
  }

  /// This system and, with `withChildren`, every system below it (inactive ones too), parents
  /// first.
  VELK_NATIVE std::vector<ParticleSystem*> Tree(bool withChildren) const;
  /// From the simulation space to the world.
  VELK_NATIVE Matrix4x4 SimulationToWorld() const;
  /// The renderer on the same object, or null.
  VELK_NATIVE ParticleSystemRenderer* GetRenderer() const;

  /// Advances by `deltaTime` seconds of game time (before the simulation speed): what the frame
  /// does for every playing system.
  VELK_NATIVE void Step(float deltaTime);
  /// Every enabled system on an active object, in the order enabled.
  VELK_NATIVE static std::vector<ParticleSystem*> ActiveSystems();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class State : uint8_t { Stopped, Playing, Paused };

  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void Restart();
  void Run(float deltaTime, bool emit);
  void EmitOne(float cycleFraction, float ageAlready);
  void EmitOverInterval(float from, float to, float deltaTime);
  void Age(float deltaTime);
  Matrix4x4 ShapeToSimulation() const;

  std::vector<Particle> _particles;
  int _live = 0;
  State _state = State::Stopped;
  bool _emitting = false;
  float _time = 0.0f;
  float _delayLeft = 0.0f;
  float _rateCarry = 0.0f;
  float _distanceCarry = 0.0f;
  int _cycle = 0;
  Vector3 _lastWorldPosition;
  bool _hasLastPosition = false;
  RandomStream _random;
  VELK_FIELD uint32_t _seed = 0;
  VELK_FIELD bool _autoSeed = true;
  bool _awakePlayed = false;
};

}  // namespace velk
