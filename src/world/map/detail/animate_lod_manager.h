// Small looping animations of scene objects (a turning fan) that play only at close camera range.
// Each animated component registers under a base detail level; the detail band manager starts all
// of them when the camera enters a band with real-time shadows and stops them on every other band
// change. The manager is a lazily made singleton without a tick; the components belong to their
// scene objects.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Animation;
class Transform;
}  // namespace velk

namespace Velk::AnimateLOD {

class AbstractAnimateLOD;

class VELK_REFLECT AnimateLodManager : public ModuleManager<AnimateLodManager> {
 public:
  /// Files the component under its level (the first of a level also remembers the level's order)
  /// and plays it at once when the current level reaches it.
  void Register(int32_t lod, AbstractAnimateLOD* abstractAnimate);
  void UnRegister(int32_t lod, AbstractAnimateLOD* abstractAnimate);
  /// Plays (or stops) every registered component, level by level in the order of first
  /// registration.
  void Play();
  void Stop();
  void Destroy() override;

  int32_t curlod = -1;

 private:
  friend class ManagerBase<AnimateLodManager>;
  AnimateLodManager() = default;
  void ForEach(void (AbstractAnimateLOD::*step)(int32_t));

  std::map<int32_t, std::vector<velk::Weak<AbstractAnimateLOD>>> mAnimates;
  std::vector<int32_t> mlods;
};

/// An animated component: registered from its creation to its destruction.
class VELK_REFLECT AbstractAnimateLOD : public velk::Component {
 public:
  /// The level under which the component registers.
  VELK_FIELD int32_t baseLOD = 4;
  bool isPlaying = false;

  void RegisterLOD();
  void UnRegisterLOD();
  virtual void Play(int32_t lod) = 0;
  virtual void Stop(int32_t lod) = 0;
  virtual void Contine() = 0;
  virtual void Pause() = 0;

 protected:
  void OnCreate() override;
  void OnEnable() override { Contine(); }
  void OnDisable() override { Pause(); }
  void OnDestroy() override;

  velk::Weak<velk::Transform> trans;
};

/// A fan whose default clip turns it.
class VELK_REFLECT FanAnimate : public AbstractAnimateLOD {
 public:
  void Play(int32_t lod) override;
  void Stop(int32_t lod) override;
  void Contine() override;
  void Pause() override;

 protected:
  void OnCreate() override;

 private:
  /// The clip player of the same object; its default clip turns the fan.
  velk::Weak<velk::Animation> _animation;
};

}  // namespace Velk::AnimateLOD
