// The skill manager component of a 3D model (a hero in a screen, a city or home building, a
// castle's skill-effect model): it holds the model's skill players, plays one skill type on all of
// them with shared finish, prepare and update callbacks, stops and releases them, and runs their
// timelines on the model's own per-frame update. Subclasses give the skill types their meaning for
// a kind of model.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class ModelSkillPlayer;

class VELK_REFLECT BaseSkillActionMgr : public velk::Component {
 public:
  using Callback = velk::Delegate<void()>;
  using UpdateCallback = velk::Delegate<void(float elapsed)>;

  BaseSkillActionMgr();
  ~BaseSkillActionMgr() override;

  /// Prepares the players once; also run at creation.
  virtual void Awake();
  /// Plays `skillType` on every player. `allPlayFinshCb` runs once every player has finished,
  /// `preparePlayCb` once per player on its first advance, `updatePlayCb` with the elapsed time on
  /// every running frame; `finishPlayIdle` asks for `PlayIdle` after all have finished. Nothing
  /// happens, and nothing is called, while the model is inactive.
  void PlayModelSkill(int32_t skillType, Callback allPlayFinshCb, Callback preparePlayCb,
                      bool finishPlayIdle, UpdateCallback updatePlayCb);
  void StopModelSkill();
  virtual void PlayIdle(Callback preparePlayCb) {}
  bool IsHaveSkill(int32_t skillType);
  void DestoryAllRes(bool DestroyAll);
  virtual void SetRunSpeed(float speed);
  void PreLoadRes();
  bool CheckPreLoadResOk() const;

  /// The runner of the players' timelines.
  VELK_NATIVE velk::RoutineRunner& Routines() { return _routines; }
  VELK_NATIVE bool IsInit() const { return bInit; }

  VELK_FIELD std::vector<velk::Ref<ModelSkillPlayer>> skillPlayers;
  VELK_FIELD float runSpeed = 1.0f;

 protected:
  void OnCreate() override { Awake(); }
  void Update() override { _routines.Update(); }
  void OnDestroy() override;
  bool IsModelActive() const;

  bool bInit = false;

 private:
  velk::RoutineRunner _routines;
};
