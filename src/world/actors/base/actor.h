// The root of every pooled, ticked object of the world: logic actors, render actors, render-only
// actors and the effect, audio, skill and line actors built on them. It gives them one id, the
// enabled, destroyed and pause flags, one state number and one current timed action, and the
// lifecycle that owners and pools call. Pools own idle actors; owners own the ones they spawned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace GameAction {
class ActionBase;
}  // namespace GameAction

/// Something its owner advances once a frame.
class ITickAble {
 public:
  virtual ~ITickAble() = default;
  virtual void Tick(float deltaTime) = 0;
};

class VELK_REFLECT Actor : public IPoolElement, public ITickAble {
 public:
  Actor();
  /// Gives the id through the `ID` setter, so a valid id calls OnIdChanged.
  explicit Actor(int id);
  ~Actor() override;

  VELK_PROPERTY int GetID() const { return _id; }
  /// Ignored for -1 and for the current id; otherwise stores it and calls OnIdChanged.
  VELK_PROPERTY void SetID(int value);
  /// Pool-facing form of the setter.
  VELK_NATIVE void ID(int value) { SetID(value); }
  VELK_PROPERTY bool GetIsPause() const { return _isPause; }
  VELK_PROPERTY void SetIsPause(bool value) { _isPause = value; }
  VELK_PROPERTY GameAction::ActionBase* GetCurAction() const;
  VELK_PROPERTY bool GetIsDestroyed() const { return isDestroyed; }
  VELK_PROPERTY bool GetIsEnable() const { return isEnable; }

  /// The run-time class name followed by the id ("LCastle7").
  virtual std::string ToString() const;
  /// The pool's discard: disables when enabled, destroys the current action, marks the actor
  /// destroyed and ends its life. The id stays.
  void Destroy() override;
  virtual void OnIdChanged() {}
  /// Enables, then clears the destroyed and pause flags.
  virtual void Start();
  /// Sets the pause flag; the current action keeps running.
  virtual void Pause();
  virtual void Resume();
  virtual void Enable();
  virtual void Disable();
  /// Advances the current action unless it is done.
  void Tick(float deltaTime) override;
  /// The per-frame transform write of subclasses.
  virtual void Update() {}
  /// Makes `action` current and starts it after `delayStart` seconds. A different unfinished
  /// action is completed (its callback fires once) and destroyed first.
  virtual void PlayAction(GameAction::ActionBase* action, float delayStart);
  /// Finishes the current action without its callback; it stays current.
  virtual void StopCurAction();
  /// Moves on each time a pool takes the actor back, so holders notice a reuse.
  VELK_NATIVE uint32_t LifeStamp() const { return _lifeStamp; }
  VELK_NATIVE void NextLife() { ++_lifeStamp; }

  int curState = 0;

 private:
  // Declared here to share the first cache line with the object's live flag: a crowd's walk
  // checks both for every soldier before anything else.
  uint32_t _lifeStamp = 0;

 protected:
  /// What an actor seldom uses, in one record made on first use: the current action here, and
  /// what the kinds add (names, callbacks, loads). A crowd's soldiers use none of it while they
  /// march and fight, so each carries one pointer for all of it. A kind that adds to the record
  /// derives it and makes its own (`NewRecord`).
  struct Record {
    Record();
    virtual ~Record();
    /// Nothing in the record is in use, so it may go.
    virtual bool Idle() const;

    velk::Ref<GameAction::ActionBase> curAction;
  };
  /// An empty record of this actor's kind. A record made inside a constructor is of the kind
  /// being constructed, so a kind whose subclasses make records of their own makes none there.
  VELK_NATIVE virtual std::unique_ptr<Record> NewRecord() const;
  /// The record, made by the first call.
  VELK_NATIVE Record& MakeRecord();
  VELK_NATIVE Record* RecordIfAny() const { return _record.get(); }
  /// Lets the record go once nothing in it is in use.
  void DropIdleRecord();

 private:
  std::unique_ptr<Record> _record;

 protected:
  /// Always equals (the current action is none), so that a tick without one reads no record.
  bool curActionIsNULL = true;
  int _id = -1;
  bool isEnable = false;
  bool isDestroyed = false;

 private:
  bool _isPause = false;
};
