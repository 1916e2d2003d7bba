// The queued requests of the animation action queue: one node per request, linked in the queue's
// line and keyed by the uid of the model it is for. Every kind comes from and goes back to its own
// pool (`LPool<T>`), so a steady stream of requests allocates nothing once the pools are warm.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "world/actors/base/anim_type.h"
#include "world/troops/bake/anim_interfaces.h"

class BakeRoleController;

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::Anim {

class IRelease {
 public:
  virtual ~IRelease() = default;
  virtual void Release() = 0;
};

/// One queued request. `Release` unlinks it; each kind also clears its fields and goes back to
/// its pool.
class LActionNode : public IRelease {
 public:
  LActionNode* Pre() const { return _pre; }
  LActionNode* Next() const { return _next; }
  void SetPre(LActionNode* pre) {
    _pre = pre;
    HavePre = pre != nullptr;
  }
  void SetNext(LActionNode* next) {
    _next = next;
    HaveNext = next != nullptr;
  }

  virtual void Excute() = 0;
  void Release() override;
  virtual void CallBack() {}
  /// True: the node can go back to its pool right after it ran.
  virtual bool CouldAsyncRelsase() const { return true; }
  virtual void UpdateReleseState(bool state) {}

  /// Counts the node's uses; deferred work made for one use checks it before it runs.
  uint32_t LifeStamp() const { return _lifeStamp; }

  int32_t uid = 0;
  bool HavePre = false;
  bool HaveNext = false;
  /// Finished or cancelled from outside: skipped when the queue reaches it.
  bool Interrupted = false;
  float StartTime = 0.0f;

 private:
  LActionNode* _pre = nullptr;
  LActionNode* _next = nullptr;
  uint32_t _lifeStamp = 0;
};

/// Idle nodes of one kind, first in first out. The first `Get` fills the pool with `capacity`
/// nodes; an empty pool makes a new one. Nodes live as long as the process.
template <class T>
class LPool {
 public:
  static constexpr int capacity = 400;

  static T* Get() {
    if (!_initSize) {
      _initSize = true;
      Ring().reserve(capacity);
      for (int i = 0; i < capacity; ++i)
        Release(Make());
    }
    if (_count == 0) return Make();
    T* node = Ring()[_head];
    _head = (_head + 1) % Ring().size();
    --_count;
    return node;
  }

  static void Release(T* node) {
    std::vector<T*>& ring = Ring();
    if (_count == ring.size()) Grow();
    ring[(_head + _count) % ring.size()] = node;
    ++_count;
  }

  static size_t IdleCount() { return _count; }

 private:
  static T* Make() {
    Owned().push_back(std::make_unique<T>());
    return Owned().back().get();
  }
  static void Grow() {
    std::vector<T*>& ring = Ring();
    std::vector<T*> bigger;
    bigger.reserve(ring.empty() ? capacity : ring.size() * 2);
    for (size_t i = 0; i < _count; ++i)
      bigger.push_back(ring[(_head + i) % ring.size()]);
    bigger.resize(bigger.capacity(), nullptr);
    ring.swap(bigger);
    _head = 0;
  }
  static std::vector<T*>& Ring() {
    static std::vector<T*> ring;
    return ring;
  }
  static std::vector<std::unique_ptr<T>>& Owned() {
    static std::vector<std::unique_ptr<T>> owned;
    return owned;
  }

  inline static bool _initSize = false;
  inline static size_t _head = 0;
  inline static size_t _count = 0;
};

/// The head of the line; it does nothing.
class LEmptyNode final : public LActionNode {
 public:
  void Excute() override {}
};

class LDelegateActionNode final : public LActionNode {
 public:
  void Excute() override;
  void Release() override;

  velk::Delegate<void()> action;
};

class LAnimationNode final : public LActionNode {
 public:
  void Excute() override;
  void Release() override;

  AnimTarget<IAnimationBase> action;
  AnimType animType = AnimType::Idle;
  bool isOffect = true;
  bool playEffect = true;
  bool useUpandDownPart = true;
};

class LPlayDeathNode final : public LActionNode {
 public:
  void Excute() override;
  void Release() override;

  AnimTarget<IPlayDeath> action;
  velk::Delegate<void()> callback;
};

class LPlayResetAlphaNode final : public LActionNode {
 public:
  void Excute() override;
  void Release() override;

  AnimTarget<IPlayResetAlpha> action;
};

class LPlayToSetToTransparentNode final : public LActionNode {
 public:
  void Excute() override;
  void Release() override;

  AnimTarget<IPlayToSetToTransparent> action;
  float start = 0.0f;
  float end = 0.0f;
  float time = 0.0f;
  velk::Delegate<void()> back;
};

class LFadeOutNode;

/// The soldier pool's handle on a model that is fading out: taking the model back stops its fades
/// and finishes the node.
class LFadeOutNodeCollect : public IModelRecovery {
 public:
  void AutoRecovery() override;
  int32_t GetModelUID() override;

  LFadeOutNode* node = nullptr;
};

class LPlayDeathNodeCollect final : public LFadeOutNodeCollect {};
class LPlayDeleteFadeOutNodeCollect final : public LFadeOutNodeCollect {};

/// What the death and the delete fade-outs share: they wait in the queue's release list until
/// their fade says they are done.
class LFadeOutNode : public LActionNode {
 public:
  /// A node whose model is gone can no longer be finished by its fade: it goes back at once.
  bool CouldAsyncRelsase() const override { return __bRelease || !roleController.Get(); }
  void UpdateReleseState(bool state) override { __bRelease = state; }
  void CallBack() override;
  /// The recovery handle made with the node.
  virtual LFadeOutNodeCollect& Collector() = 0;

  AnimTarget<IPlayToSetToTransparent> action;
  float start = 0.0f;
  float end = 0.0f;
  float time = 0.0f;
  int32_t id = 0;
  velk::Weak<BakeRoleController> roleController;
  velk::Weak<velk::Transform> target;

 protected:
  /// Still within its fade time since it was queued.
  bool IsFresh() const;
  /// `CallBack` for this use of the node only.
  velk::Delegate<void()> CallBackOnce();
  void ClearFade();

  bool __bRelease = true;
};

class LPlayDeathFadeOutNode final : public LFadeOutNode {
 public:
  LPlayDeathFadeOutNode() { collectUnit.node = this; }
  void Excute() override;
  void Release() override;
  LFadeOutNodeCollect& Collector() override { return collectUnit; }

  LPlayDeathNodeCollect collectUnit;
};

class LPlayDeleteFadeOutNode final : public LFadeOutNode {
 public:
  LPlayDeleteFadeOutNode() { collector.node = this; }
  void Excute() override;
  void Release() override;
  LFadeOutNodeCollect& Collector() override { return collector; }

  LPlayDeleteFadeOutNodeCollect collector;
};

}  // namespace Velk::Anim
