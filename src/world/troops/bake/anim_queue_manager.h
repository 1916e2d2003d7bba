// Spreads the animation work of many models over frames. Each play, death or fade request becomes
// a node in one line keyed by the uid of the model (the instance id of its baked animation
// controller); at most `maxExcuteCountPerFrame` nodes run per frame, and a newer request for a
// model replaces its pending one in place. A world module, registered by the world scenes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"
#include "world/troops/bake/l_action_node.h"

class BakeRoleController;

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::Anim {

class VELK_REFLECT AnimQueueManager : public ModuleManager<AnimQueueManager> {
 public:
  using Callback = velk::Delegate<void()>;

  void AddDeferAction(int32_t uid, Callback action);
  void AddPlayAnimation(int32_t uid, IAnimationBase* action, AnimType type, bool useUpandDownPart,
                        bool isOffect, bool playEffect);
  void AddPlayDeath(int32_t uid, IPlayDeath* action, Callback callback);
  void AddPlayResetAlpha(int32_t uid, IPlayResetAlpha* action);
  /// Not queued: the fade starts at once.
  void AddPlayFadeIn(int32_t uid, int32_t roleID, velk::Transform* onwer, BakeRoleController* role,
                     float start, float end, float time, Callback back, Callback unload);
  void PlayDeathFadeOut(int32_t uid, int32_t roleID, BakeRoleController* role,
                        velk::Transform* target, IPlayToSetToTransparent* action, float start,
                        float end, float time);
  void PlayDeleteFadeOut(int32_t uid, int32_t roleID, BakeRoleController* role,
                         velk::Transform* target, IPlayToSetToTransparent* action, float start,
                         float end, float time);
  /// Drops the pending request of uid; one that already ran is not affected.
  void Release(int32_t uid);
  void Tick(float deltaTime) override;
  void Destroy() override;
  VELK_NATIVE void Excute();
  VELK_NATIVE void Print() const;

  /// Takes a node of kind T from its pool and queues it under uid, in the place of a pending
  /// request of uid when there is one.
  template <class T>
  T* AddLActionNode(int32_t uid);

  /// Requests waiting to run.
  VELK_NATIVE size_t PendingCount() const { return _deferActionIndexDict.size(); }
  /// Nodes that ran and wait for their fade to finish.
  VELK_NATIVE size_t WaitingCount() const { return asyncRelease.size(); }
  VELK_NATIVE int32_t maxExcuteCountPerFrame = 60;

 private:
  friend class ManagerBase<AnimQueueManager>;
  AnimQueueManager();

  /// Where a replaced request stood in line.
  struct Place {
    bool replaced = false;
    LActionNode* pre = nullptr;
    LActionNode* next = nullptr;
  };
  /// Releases the pending request of uid, if any, and tells where it stood.
  Place Vacate(int32_t uid);
  void Link(LActionNode* node, int32_t uid, const Place& place);
  template <class T>
  T* QueueFadeOut(int32_t uid, int32_t roleID, BakeRoleController* role, velk::Transform* target,
                  IPlayToSetToTransparent* action, float start, float end, float time);

  LEmptyNode _head;
  LActionNode* LHeadNode = &_head;
  LActionNode* LTailNode = &_head;
  std::unordered_map<int32_t, LActionNode*> _deferActionIndexDict;
  std::vector<LActionNode*> releaseList;
  std::vector<LActionNode*> asyncRelease;
  int32_t countOfExcuteImmediatelyPerFrame = 0;
  /// Moves on whenever the line is emptied, so a walk notices a `Destroy` made by a node it ran.
  uint32_t _lineEpoch = 0;
};

template <class T>
T* AnimQueueManager::AddLActionNode(int32_t uid) {
  const Place place = Vacate(uid);
  T* node = LPool<T>::Get();
  Link(node, uid, place);
  return node;
}

}  // namespace Velk::Anim
