/*
 * Simulates particles on the CPU: each step ages and moves the live ones, then emits new ones by
 * rate, bursts and distance travelled. Step, prewarming and Simulate all go through Run, which
 * calls Age first and EmitOverInterval after it, and every emitted particle is made by EmitOne.
 * Live particles fill the front of one array, and the live count alone says where they end. Play,
 * Pause, Stop and Clear apply a small state change to each system in Tree. Restart reseeds the
 * random stream, so the order in which values are drawn from it decides what a given seed plays.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/particles/particle_frame.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegrees = 3.14159265358979f / 180.0f;
/// More particles than this are refused, whatever the settings ask.
constexpr int kCapacityLimit = 1 << 20;

/// A number in [0, 1] that stays the same for a particle's whole life: drawn from its seed and
/// the property that asks (so that size and colour do not pick the same point).
float ParticleRandom(uint32_t seed, uint32_t salt) {
  uint32_t h = seed ^ (salt * 0x9E3779B9u);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return float(h >> 8) / float(1u << 24);
}

enum Salt : uint32_t {
  kSaltColor = 1,
  kSaltSize = 2,
  kSaltRotation = 3,
  kSaltVelocity = 4,
  kSaltFrame = 5,
};

}  // namespace

float Particle::NormalizedAge() const {
  // Without a lifetime there is nothing to divide by, and the particle counts as fully aged.
  if (startLifetime <= 0.0f) return 1.0f;
  // With a lifetime of 4 and 1 second remaining the age is 0.75. The clamp covers a particle born
  // older than its lifetime and one set from outside with more time left than it started with.
  return std::clamp(1.0f - remainingLifetime / startLifetime, 0.0f, 1.0f);
}

Color Particle::GetCurrentColor(const ParticleSystem& system) const {
  Color color = startColor;
  if (system.colorOverLifetime.enabled) {
    // The start colour is only tinted in the returned copy, so repeated calls do not build up. The
    // seeded random keeps the pick between two gradients steady from frame to frame.
    color = color * system.colorOverLifetime.color.Evaluate(NormalizedAge(),
                                                            ParticleRandom(randomSeed, kSaltColor));
  }
  return color;
}

Vector3 Particle::GetCurrentSize3D(const ParticleSystem& system) const {
  Vector3 size = startSize3D;
  if (system.sizeOverLifetime.enabled) {
    size = size * system.sizeOverLifetime.size.Evaluate(NormalizedAge(),
                                                        ParticleRandom(randomSeed, kSaltSize));
  }
  return size;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::SetTime(float time) { _time = std::max(time, 0.0f); }

void ParticleSystem::SetRandomSeed(uint32_t seed) {
  // The stream is reseeded at once, so an Emit before the next play already draws from this seed.
  // A play with automatic seeding replaces it.
  _seed = seed;
  _random.InitState(seed);
}

// Lowering the limit removes no live particles; EmitOne just refuses new ones until the count
// falls below it.
void ParticleSystem::SetMaxParticles(int count) { main.maxParticles = std::max(count, 0); }

void ParticleSystem::SetSimulationSpace(ParticleSystemSimulationSpace space) {
  if (space == main.simulationSpace) return;
  // Live particles keep their place in the world.
  Matrix4x4 before = SimulationToWorld();
  // The old matrix has to be taken before this assignment, because SimulationToWorld reads the
  // space from here. For an unrotated, unscaled object at (5, 0, 0), going from local to world
  // moves a particle from (1, 0, 0) to (6, 0, 0).
  main.simulationSpace = space;
  Matrix4x4 toNew = SimulationToWorld().Inverse() * before;
  for (int i = 0; i < _live; ++i) {
    _particles[i].position = toNew.MultiplyPoint3x4(_particles[i].position);
    _particles[i].velocity = toNew.MultiplyVector(_particles[i].velocity);
  }
}

std::vector<ParticleSystem*> ParticleSystem::Tree(bool withChildren) const {
  std::vector<ParticleSystem*> systems;
  // Const queries such as AnyAlive share this walk with the calls that change the systems, hence
  // the cast.
  auto* self = const_cast<ParticleSystem*>(this);
  if (!withChildren) {
    systems.push_back(self);
    return systems;
  }
  SceneObject* object = GetSceneObject();
  // A system without an object yields an empty list here, so calls with children do nothing on it.
  if (!object) return systems;
  systems = object->GetComponentsInChildren<ParticleSystem>(true);
  // Puts this system at the front, exactly once, whatever order the search returned.
  if (systems.empty() || systems.front() != self) {
    std::erase(systems, self);
    systems.insert(systems.begin(), self);
  }
  return systems;
}

Matrix4x4 ParticleSystem::SimulationToWorld() const {
  switch (main.simulationSpace) {
    case ParticleSystemSimulationSpace::World:
      return Matrix4x4::Identity();
    case ParticleSystemSimulationSpace::Custom:
      // A custom space whose transform is gone or was not set behaves like world space.
      if (Transform* custom = main.customSimulationSpace.Get()) {
        return custom->GetLocalToWorldMatrix();
      }
      return Matrix4x4::Identity();
    case ParticleSystemSimulationSpace::Local:
      break;
  }
  Transform* transform = GetTransform();
  if (!transform) return Matrix4x4::Identity();
  if (main.scalingMode == ParticleSystemScalingMode::Hierarchy) {
    return transform->GetLocalToWorldMatrix();
  }
  // Outside hierarchy scaling the object's own scale applies but that of its parents does not.
  return Matrix4x4::TRS(transform->GetPosition(), transform->GetRotation(),
                        transform->GetLocalScale());
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const {
  SceneObject* object = GetSceneObject();
  return object ? object->GetComponent<ParticleSystemRenderer>() : nullptr;
}

Matrix4x4 ParticleSystem::ShapeToSimulation() const {
  Matrix4x4 shapeMatrix =
      Matrix4x4::TRS(shape.position, Quaternion::Euler(shape.rotation), shape.scale);
  // In local space the object's transform is already part of SimulationToWorld; applying it here
  // too would count it twice.
  if (main.simulationSpace == ParticleSystemSimulationSpace::Local) return shapeMatrix;
  // World and custom systems emit from the object into their own space.
  Transform* transform = GetTransform();
  Matrix4x4 objectToWorld = Matrix4x4::Identity();
  if (transform) {
    objectToWorld = main.scalingMode == ParticleSystemScalingMode::Hierarchy
                        ? transform->GetLocalToWorldMatrix()
                        : Matrix4x4::TRS(transform->GetPosition(), transform->GetRotation(),
                                         transform->GetLocalScale());
  }
  // Read from right to left: shape to object, object to world, world to simulation space.
  return SimulationToWorld().Inverse() * objectToWorld * shapeMatrix;
}

void ParticleSystem::Restart() {
  // Dropping the count is enough to remove the particles, as the array keeps its storage for
  // reuse.
  _live = 0;
  _time = 0.0f;
  _cycle = 0;
  _rateCarry = 0.0f;
  _distanceCarry = 0.0f;
  // Forgetting the last position keeps a move made between two plays from emitting particles by
  // distance.
  _hasLastPosition = false;
  if (_autoSeed) _seed = Random::Shared().NextUInt();
  // Must precede the delay below, which takes the first value of the stream, so that a fixed seed
  // also repeats its delay.
  _random.InitState(_seed);
  _delayLeft = std::max(main.startDelay.Evaluate(0.0f, _random.Value()), 0.0f);
}

void ParticleSystem::PlaySelf() {
  // Playing an already playing system changes nothing; in particular it does not restart the
  // cycle.
  if (_state == State::Playing) return;
  bool resume = _state == State::Paused;
  if (!resume) Restart();
  // Set before prewarming, because Run emits only in the playing state.
  _state = State::Playing;
  _emitting = true;
  if (!resume && main.prewarm && main.loop && main.duration > 0.0f) {
    const float step = FrameLoop::FixedDeltaTime();
    // Lives through one full cycle in fixed steps, so the effect appears already filled. Run uses
    // up the start delay on the way, and what is left of it is dropped afterwards.
    for (float t = 0.0f; t < main.duration; t += step)
      Run(step, true);
    _delayLeft = 0.0f;
  }
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  _emitting = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) _live = 0;
  // A paused system that stops keeps its particles frozen no longer: it lives them out.
  _state = State::Stopped;
  _time = 0.0f;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* system : Tree(withChildren))
    system->PlaySelf();
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* system : Tree(withChildren)) {
    // An idle system with no particles stays stopped, so that a later Play starts it from the
    // beginning instead of resuming it.
    if (system->_state == State::Playing || system->_live > 0) system->_state = State::Paused;
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* system : Tree(withChildren))
    system->StopSelf(behavior);
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* system : Tree(withChildren))
    system->_live = 0;
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
  const float step = FrameLoop::FixedDeltaTime();
  // Both checks come before any system is touched, so a refused call leaves the whole tree as it
  // was.
  if (!std::isfinite(t)) throw ArgumentError(fmt::format("Simulate: the time {} is not finite", t));
  if (t > kMaxSimulateSeconds) {
    throw ArgumentError(fmt::format("Simulate: {} s is longer than {} s", t, kMaxSimulateSeconds));
  }
  for (ParticleSystem* system : Tree(withChildren)) {
    if (restart) {
      system->_state = State::Stopped;
      system->Restart();
    }
    // Playing only for the length of this call: Run would not emit otherwise, and the pause at the
    // end makes Step leave the result alone. Run is called directly, so the simulation speed has
    // no effect here.
    system->_state = State::Playing;
    system->_emitting = true;
    if (fixedTimeStep) {
      float left = t;
      // A remainder of at most half a step is dropped. With a step of 0.02, a time of 0.055 runs
      // 0.02, 0.02 and 0.015, while 0.045 runs only the two full steps.
      while (left > step * 0.5f) {
        float dt = std::min(step, left);
        system->Run(dt, true);
        left -= dt;
      }
    } else if (t > 0.0f) {
      system->Run(t, true);
    }
    system->_state = State::Paused;
  }
}

void ParticleSystem::Emit(int count) {
  // Start values are read at the current point of the cycle, or at its beginning when the duration
  // is zero.
  float fraction = main.duration > 0.0f ? _time / main.duration : 0.0f;
  for (int i = 0; i < count; ++i)
    EmitOne(fraction, 0.0f);
}

bool ParticleSystem::AnyAlive(bool withChildren) const {
  for (ParticleSystem* system : Tree(withChildren)) {
    if (system->_live > 0) return true;
    // A system with no particles yet still counts while it can emit: it loops, is inside its cycle
    // or is waiting out its delay.
    if (system->_state == State::Playing && system->_emitting &&
        (system->main.loop || system->_time < system->main.duration || system->_delayLeft > 0)) {
      return true;
    }
  }
  return false;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  // A short buffer gets the first particles only; in a longer one the rest is left untouched.
  int count = std::min(int(out.size()), _live);
  std::copy_n(_particles.begin(), count, out.begin());
  return count;
}

std::vector<Particle> ParticleSystem::GetParticles() const {
  return {_particles.begin(), _particles.begin() + _live};
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
  int count =
      std::min<int>(int(particles.size()), std::clamp(main.maxParticles, 0, kCapacityLimit));
  // The array only grows; entries past the live count are stale and get overwritten later.
  if (int(_particles.size()) < count) _particles.resize(size_t(count));
  std::copy_n(particles.begin(), count, _particles.begin());
  _live = count;
}

// Adds one particle behind the live ones, or none when the system is full or the drawn lifetime is
// not positive. The cycle fraction picks the point on the start curves. Position and direction are
// first made in shape space and then taken to simulation space. The random draws happen in a fixed
// order, so adding or moving one changes every later particle of a given seed.
void ParticleSystem::EmitOne(float cycleFraction, float ageAlready) {
  int capacity = std::clamp(main.maxParticles, 0, kCapacityLimit);
  if (_live >= capacity) return;
  // Has to happen before the reference below is taken, since growing the array may move it.
  if (int(_particles.size()) <= _live) _particles.resize(size_t(_live) + 1);
  Particle& p = _particles[size_t(_live)];
  p = Particle();
  p.randomSeed = _random.NextUInt();
  float lifetime = main.startLifetime.Evaluate(cycleFraction, _random.Value());
  // The live count has not been raised yet, so the slot simply stays free for the next particle.
  if (lifetime <= 0.0f) return;
  p.startLifetime = lifetime;
  p.remainingLifetime = lifetime;
  p.startColor = main.startColor.Evaluate(cycleFraction, _random.Value());
  p.SetStartSize(main.startSize.Evaluate(cycleFraction, _random.Value()));
  p.rotation3D.z = main.startRotation.Evaluate(cycleFraction, _random.Value());

  Vector3 position;
  Vector3 direction = Vector3::Forward();
  if (shape.enabled) {
    // Thickness 0 puts every particle on the outer radius. With radius 2, thickness 0.25 and a
    // draw of 0.5 the result is 2 * (1 - 0.125) = 1.75.
    float radius = shape.radius * (1.0f - shape.radiusThickness * _random.Value());
    float arc = shape.arc * kDegrees * _random.Value();
    switch (shape.shapeType) {
      case ParticleSystemShapeType::Sphere:
      case ParticleSystemShapeType::Hemisphere: {
        direction = _random.OnUnitSphere();
        if (shape.shapeType == ParticleSystemShapeType::Hemisphere) {
          // Folding the lower half up keeps the directions evenly spread without drawing again.
          direction.z = std::fabs(direction.z);
        }
        position = direction * radius;
        break;
      }
      case ParticleSystemShapeType::Cone: {
        Vector3 onBase(std::cos(arc), std::sin(arc), 0.0f);
        position = onBase * radius;
        // The limit of 89 degrees keeps the tangent finite.
        float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * kDegrees);
        // Particles lean outward in proportion to their distance from the axis: at 45 degrees, one
        // halfway out gets a slope of 0.5, about 27 degrees. A cone of radius 0 uses the full
        // angle, so it still spreads from its tip.
        float rim = shape.radius > 0.0f ? radius / shape.radius : 1.0f;
        direction = (Vector3::Forward() + onBase * (spread * rim)).Normalized();
        break;
      }
      case ParticleSystemShapeType::Box:
        // The braces fix the order of the three draws from left to right, which plain function
        // arguments would not.
        position = {_random.Range(-0.5f, 0.5f), _random.Range(-0.5f, 0.5f),
                    _random.Range(-0.5f, 0.5f)};
        direction = Vector3::Forward();
        break;
      case ParticleSystemShapeType::Circle: {
        Vector3 onRim(std::cos(arc), std::sin(arc), 0.0f);
        position = onRim * radius;
        direction = onRim;
        break;
      }
      case ParticleSystemShapeType::Edge:
        position = {_random.Range(-shape.radius, shape.radius), 0.0f, 0.0f};
        direction = Vector3::Up();
        break;
      case ParticleSystemShapeType::Point:
        break;
    }
    if (shape.randomDirectionAmount > 0.0f) {
      direction = Vector3::Lerp(direction, _random.OnUnitSphere(), shape.randomDirectionAmount)
                      .Normalized();
    }
  }
  Matrix4x4 toSimulation = ShapeToSimulation();
  p.position = toSimulation.MultiplyPoint3x4(position);
  Vector3 along = toSimulation.MultiplyVector(direction);
  // Normalizing takes the scale of the shape and the object out of the direction, so the start
  // speed alone sets how fast the particle flies. A scale of zero leaves no direction and the
  // particle stands still.
  if (along.SqrMagnitude() > 0.0f) along = along.Normalized();
  p.velocity = along * main.startSpeed.Evaluate(cycleFraction, _random.Value());
  ++_live;
  if (ageAlready > 0.0f) {
    // Particles born during the step have already lived part of it.
    p.remainingLifetime -= ageAlready;
    p.position += p.velocity * ageAlready;
  }
}

// Emits what falls between two times of one cycle. Run splits a step at the end of the cycle, so
// the interval does not wrap.
void ParticleSystem::EmitOverInterval(float from, float to, float deltaTime) {
  if (!_emitting || !emission.enabled) return;
  float duration = std::max(main.duration, 1e-4f);
  float fraction = std::clamp(from / duration, 0.0f, 1.0f);
  float rate = std::max(emission.rateOverTime.Evaluate(fraction, _random.Value()), 0.0f);
  // Fractions of a particle carry over between steps: a rate of 10 with steps of 0.02 adds 0.2
  // each time and emits on every fifth step.
  _rateCarry += rate * (to - from);
  // Steps that add up to a whole particle in exact arithmetic must emit it despite rounding.
  int count = int(std::floor(_rateCarry + 1e-4f));
  _rateCarry -= float(count);
  for (int i = 0; i < count; ++i) {
    // Spreads the births evenly over the interval, oldest first, to avoid clumps: 2 particles in
    // 0.1 seconds get ages 0.075 and 0.025.
    float age = (to - from) * (float(count - i) - 0.5f) / float(count);
    EmitOne(fraction, std::max(age, 0.0f));
  }
  for (const ParticleSystemBurst& burst : emission.bursts) {
    // A count of zero or less repeats without limit; the time check in the loop ends it. The
    // smallest interval keeps the repeat times advancing.
    int cycles = burst.cycleCount <= 0 ? INT32_MAX : burst.cycleCount;
    float interval = std::max(burst.repeatInterval, 1e-4f);
    for (int k = 0; k < cycles; ++k) {
      float at = burst.time + float(k) * interval;
      // The end of the interval is excluded and its start included, so a burst on the border of
      // two steps fires once, in the later one.
      if (at >= to || at > duration) break;
      bool inStep = at >= from && (at < to || (from == to && at == from));
      if (!inStep) continue;
      // Each repeat is decided on its own, and a certain burst spends no random number on it.
      if (burst.probability < 1.0f && _random.Value() > burst.probability) continue;
      int burstCount = int(std::lround(burst.count.Evaluate(fraction, _random.Value())));
      // A burst at 0.03 in a step from 0.02 to 0.04 makes particles that are already 0.01 old, so
      // the timing does not depend on where steps fall.
      for (int i = 0; i < burstCount; ++i)
        EmitOne(at / duration, to - at);
    }
  }
  (void)deltaTime;
}

// Moves the live particles by one step, drops the dead and closes the gaps.
void ParticleSystem::Age(float deltaTime) {
  Matrix4x4 worldToSimulation = SimulationToWorld().Inverse();
  Vector3 gravity;
  // Evaluated once a step with a fixed middle value, so all particles share the same gravity.
  float gravityScale = main.gravityModifier.Evaluate(_time / std::max(main.duration, 1e-4f), 0.5f);
  if (gravityScale != 0.0f) {
    // Turned into simulation space so that particles of a rotated local system still fall toward
    // the world's down.
    gravity = worldToSimulation.MultiplyVector(Vector3(0.0f, -kGravity * gravityScale, 0.0f));
  }
  // Survivors move forward in order: if the second of 4 dies, the others end in slots 0, 1 and 2.
  // Writing never overtakes reading, so nothing unread is lost.
  int write = 0;
  for (int read = 0; read < _live; ++read) {
    Particle p = _particles[size_t(read)];
    p.remainingLifetime -= deltaTime;
    if (p.remainingLifetime <= 0.0f) continue;
    float age = p.NormalizedAge();
    p.velocity += gravity * deltaTime;
    // Rebuilt from zero each step; otherwise the module's velocity would add up over the
    // particle's life.
    p.animatedVelocity = Vector3::Zero();
    float speedScale = 1.0f;
    if (velocityOverLifetime.enabled) {
      // One value serves the three axes and the speed modifier, so a particle keeps the same place
      // between the curves throughout.
      float lerp = ParticleRandom(p.randomSeed, kSaltVelocity);
      Vector3 extra(velocityOverLifetime.x.Evaluate(age, lerp),
                    velocityOverLifetime.y.Evaluate(age, lerp),
                    velocityOverLifetime.z.Evaluate(age, lerp));
      if (velocityOverLifetime.worldSpace) {
        extra = worldToSimulation.MultiplyVector(extra);
      } else if (main.simulationSpace != ParticleSystemSimulationSpace::Local && GetTransform()) {
        // Unless world space is asked for, the curves are in the object's axes. Local simulation
        // already uses those; other spaces go through the world.
        extra = worldToSimulation.MultiplyVector(GetTransform()->TransformDirection(extra));
      }
      p.animatedVelocity = extra;
      speedScale = velocityOverLifetime.speedModifier.Evaluate(age, lerp);
    }
    // The modifier scales the particle's own velocity but not the part added by the module.
    p.position += (p.velocity * speedScale + p.animatedVelocity) * deltaTime;
    float spin = p.angularVelocity3D.z;
    if (rotationOverLifetime.enabled) {
      spin += rotationOverLifetime.z.Evaluate(age, ParticleRandom(p.randomSeed, kSaltRotation));
    }
    p.rotation3D.z += spin * deltaTime;
    _particles[size_t(write++)] = p;
  }
  _live = write;
}

void ParticleSystem::Run(float deltaTime, bool emit) {
  if (deltaTime <= 0.0f) return;
  // Ageing comes before emission because EmitOne already gives newborns their share of this step;
  // the other order would age them twice.
  Age(deltaTime);
  if (!emit || _state != State::Playing) return;
  float left = deltaTime;
  if (_delayLeft > 0.0f) {
    // Only the rest of the step after the delay reaches emission: with 0.03 of delay and steps of
    // 0.02, the second step emits for 0.01.
    float wait = std::min(_delayLeft, left);
    _delayLeft -= wait;
    left -= wait;
    if (left <= 0.0f) return;
  }
  // Emission walks the cycle, wrapping (looping) or ending at the duration.
  while (left > 0.0f && _emitting) {
    float duration = std::max(main.duration, 1e-4f);
    float remaining = std::max(duration - _time, 0.0f);
    // A step that ends within rounding of the cycle's end ends the cycle, so that the loop
    // always makes progress.
    bool reachesEnd = left >= remaining - duration * 1e-6f;
    float take = reachesEnd ? remaining : left;
    float to = reachesEnd ? duration : _time + left;
    EmitOverInterval(_time, to, take);
    left = reachesEnd ? std::max(left - remaining, 0.0f) : 0.0f;
    _time = to;
    if (reachesEnd) {
      if (!main.loop) {
        // The state stays playing so that the last particles live on; Step sets it to stopped when
        // they are gone.
        _emitting = false;
        break;
      }
      _time = 0.0f;
      ++_cycle;
    }
  }
  if (emission.rateOverDistance.MaxValue() > 0.0f && emission.enabled && _emitting &&
      GetTransform()) {
    Vector3 now = GetTransform()->GetPosition();
    // The first pass only records the position, as there is no distance to measure yet.
    if (_hasLastPosition) {
      _distanceCarry += Vector3::Distance(now, _lastWorldPosition) *
                        emission.rateOverDistance.Evaluate(_time / std::max(main.duration, 1e-4f),
                                                           _random.Value());
      int count = int(std::floor(_distanceCarry));
      // Moving 0.5 at a rate of 3 gives 1.5: one particle now, and 0.5 kept for later steps.
      _distanceCarry -= float(count);
      for (int i = 0; i < count; ++i)
        EmitOne(_time / std::max(main.duration, 1e-4f), 0.0f);
    }
    _lastWorldPosition = now;
    _hasLastPosition = true;
  }
}

void ParticleSystem::Step(float deltaTime) {
  if (_state == State::Paused) return;
  if (_state == State::Stopped && _live == 0) return;
  // The simulation speed enters only here. At a speed of 0 Run returns at once and everything
  // stands still.
  Run(deltaTime * main.simulationSpeed, _state == State::Playing);
  // A system that has ended its only cycle stops once its last particle has died.
  if (_state == State::Playing && !_emitting && _live == 0) _state = State::Stopped;
}

// Returned by value, so the caller's list does not change when systems are enabled or disabled
// while it is walked.
std::vector<ParticleSystem*> ParticleSystem::ActiveSystems() { return detail::ParticleSystems(); }

void ParticleSystem::OnEnable() {
  detail::AddParticleSystem(this);
  if (main.playOnAwake) {
    // Systems that play on wake start over whenever their object is activated again.
    _state = State::Stopped;
    PlaySelf();
  }
}

void ParticleSystem::OnDisable() { detail::RemoveParticleSystem(this); }

void ParticleSystem::OnDestroy() { detail::RemoveParticleSystem(this); }

}  // namespace velk
