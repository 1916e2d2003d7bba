/*
 * Keeps pending animation work in a doubly linked line behind an empty head node, with a map from
 * uid to node over the same waiting nodes. A request takes a pooled node, which either steps into
 * the place of the uid's older request or joins the tail. Each tick walks from the head within a
 * budget, runs the nodes, cuts them off the line, and then releases them. Nodes whose fade still
 * runs move to asyncRelease and are asked again on later passes.
 */
#include "world/troops/bake/anim_queue_manager.h"

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/transform.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier_manager.h"

namespace Velk::Anim {

namespace {

// These sizes are reserved up front and are not limits; the containers grow past them.
constexpr size_t kIndexCapacity = 2000;
constexpr size_t kReleaseListCapacity = 30;
constexpr size_t kAsyncReleaseCapacity = 1024;

}  // namespace

AnimQueueManager::AnimQueueManager() {
  _deferActionIndexDict.reserve(kIndexCapacity);
  releaseList.reserve(kReleaseListCapacity);
  asyncRelease.reserve(kAsyncReleaseCapacity);
}

// The neighbours are read before the node goes back to its pool. The map still points at the
// released node afterwards, so a Link for the same uid must follow at once, as in AddLActionNode.
AnimQueueManager::Place AnimQueueManager::Vacate(int32_t uid) {
  auto found = _deferActionIndexDict.find(uid);
  if (found == _deferActionIndexDict.end()) return {};
  LActionNode* old = found->second;
  Place place{true, old->Pre(), old->Next()};
  old->Release();
  return place;
}

void AnimQueueManager::Link(LActionNode* node, int32_t uid, const Place& place) {
  node->uid = uid;
  // In a line A, B, C, a new request for B stands between A and C again: a model that asks
  // repeatedly does not lose its turn. `pre` is at least the head node, so it needs no null check;
  // a null `next` means the node was the tail.
  if (place.replaced) {
    _deferActionIndexDict[uid] = node;
    node->SetPre(place.pre);
    node->SetNext(place.next);
    place.pre->SetNext(node);
    if (place.next) {
      place.next->SetPre(node);
    } else {
      LTailNode = node;
    }
    return;
  }
  _deferActionIndexDict.emplace(uid, node);
  if (LHeadNode->Next()) {
    LTailNode->SetNext(node);
    node->SetPre(LTailNode);
  } else {
    node->SetPre(LHeadNode);
    node->SetNext(nullptr);
    LHeadNode->SetNext(node);
  }
  LTailNode = node;
}

void AnimQueueManager::AddDeferAction(int32_t uid, Callback action) {
  AddLActionNode<LDelegateActionNode>(uid)->action = std::move(action);
}

void AnimQueueManager::AddPlayAnimation(int32_t uid, IAnimationBase* action, AnimType type,
                                        bool useUpandDownPart, bool isOffect, bool playEffect) {
  auto* node = AddLActionNode<LAnimationNode>(uid);
  node->action = AnimTarget<IAnimationBase>(action);
  node->animType = type;
  node->useUpandDownPart = useUpandDownPart;
  node->isOffect = isOffect;
  node->playEffect = playEffect;
}

void AnimQueueManager::AddPlayDeath(int32_t uid, IPlayDeath* action, Callback callback) {
  auto* node = AddLActionNode<LPlayDeathNode>(uid);
  node->action = AnimTarget<IPlayDeath>(action);
  node->callback = std::move(callback);
}

void AnimQueueManager::AddPlayResetAlpha(int32_t uid, IPlayResetAlpha* action) {
  AddLActionNode<LPlayResetAlphaNode>(uid)->action = AnimTarget<IPlayResetAlpha>(action);
}

void AnimQueueManager::AddPlayFadeIn(int32_t uid, int32_t roleID, velk::Transform* onwer,
                                     BakeRoleController* role, float start, float end, float time,
                                     Callback back, Callback unload) {
  // The two callbacks are dropped without being run when there is no living controller.
  if (!role || !role->IsAlive()) {
    velk::LogError("AnimQueueManager.AddPlayFadeIn: no role controller for uid {}", uid);
    return;
  }
  role->ToSetToTransparent(start, end, time, std::move(back), std::move(unload));
}

template <class T>
T* AnimQueueManager::QueueFadeOut(int32_t uid, int32_t roleID, BakeRoleController* role,
                                  velk::Transform* target, IPlayToSetToTransparent* action,
                                  float start, float end, float time) {
  T* node = AddLActionNode<T>(uid);
  node->action = AnimTarget<IPlayToSetToTransparent>(action);
  node->start = start;
  node->end = end;
  node->time = time;
  node->id = roleID;
  node->roleController = role;
  node->target = target;
  // The node comes from a pool and may carry the mark of its former use.
  node->Interrupted = false;
  // Through the collector handed to MarkFree, the soldier pool can reach this node.
  node->Collector().node = node;
  node->StartTime = velk::Time::TimeSinceLevelLoad();
  // The pool may take the model back at any time from now on.
  SoldierManager::Instance()->MarkFree(roleID, &node->Collector(), role && role->IsMySelf());
  return node;
}

void AnimQueueManager::PlayDeathFadeOut(int32_t uid, int32_t roleID, BakeRoleController* role,
                                        velk::Transform* target, IPlayToSetToTransparent* action,
                                        float start, float end, float time) {
  QueueFadeOut<LPlayDeathFadeOutNode>(uid, roleID, role, target, action, start, end, time);
}

void AnimQueueManager::PlayDeleteFadeOut(int32_t uid, int32_t roleID, BakeRoleController* role,
                                         velk::Transform* target, IPlayToSetToTransparent* action,
                                         float start, float end, float time) {
  QueueFadeOut<LPlayDeleteFadeOutNode>(uid, roleID, role, target, action, start, end, time);
}

void AnimQueueManager::Release(int32_t uid) {
  auto found = _deferActionIndexDict.find(uid);
  if (found == _deferActionIndexDict.end()) return;
  LActionNode* node = found->second;
  // The map entry goes before the node is released, so nothing that the release runs can find it
  // under its uid.
  _deferActionIndexDict.erase(found);
  LActionNode* pre = node->Pre();
  LActionNode* next = node->Next();
  if (next) {
    pre->SetNext(next);
    next->SetPre(pre);
  } else {
    pre->SetNext(nullptr);
    LTailNode = pre;
  }
  node->Release();
}

void AnimQueueManager::Tick(float deltaTime) {
  ModuleManager<AnimQueueManager>::Tick(deltaTime);
  Excute();
  // Reset after the pass, so an Excute called between two ticks spends from the next tick's
  // budget.
  countOfExcuteImmediatelyPerFrame = 0;
}

void AnimQueueManager::Excute() {
  // Walks backwards, so erasing an entry does not make the loop skip the one after it.
  for (size_t i = asyncRelease.size(); i-- > 0;) {
    LActionNode* node = asyncRelease[i];
    if (!node->CouldAsyncRelsase()) continue;
    asyncRelease.erase(asyncRelease.begin() + static_cast<std::ptrdiff_t>(i));
    node->Release();
  }
  releaseList.clear();
  const uint32_t epoch = _lineEpoch;
  LActionNode* cursor = LHeadNode;
  // With 100 requests waiting and a limit of 60, this pass runs 60 and the next one 40.
  // Interrupted nodes are taken off the line without using the budget. A request queued by a
  // running node joins the tail and may still run in this same pass.
  while (cursor->Next() && countOfExcuteImmediatelyPerFrame < maxExcuteCountPerFrame) {
    cursor = cursor->Next();
    // A request that the running node makes for its own model is a new one.
    _deferActionIndexDict.erase(cursor->uid);
    releaseList.push_back(cursor);
    if (cursor->Interrupted) continue;
    cursor->Excute();
    ++countOfExcuteImmediatelyPerFrame;
    // The line was emptied by the node it ran: what is left of the walk has been released.
    if (_lineEpoch != epoch) break;
  }
  // Cuts off the nodes that were walked: after A and B of A, B, C, the head leads to C. If a node
  // emptied the line, the head and tail are already right, and the cursor must not be followed.
  if (_lineEpoch == epoch && cursor != LHeadNode) {
    LActionNode* rest = cursor->Next();
    LHeadNode->SetNext(rest);
    if (rest) {
      rest->SetPre(LHeadNode);
    } else {
      LTailNode = LHeadNode;
    }
  }
  // Releasing may run callbacks that queue more: walk by index over a list that may grow.
  for (size_t i = 0; i < releaseList.size(); ++i) {
    LActionNode* node = releaseList[i];
    // A node whose fade is still going keeps its data until a later pass finds it finished.
    if (node->CouldAsyncRelsase()) {
      node->Release();
    } else {
      asyncRelease.push_back(node);
    }
  }
  releaseList.clear();
}

void AnimQueueManager::Print() const {
  velk::LogError("Print  == {}", _deferActionIndexDict.size());
}

void AnimQueueManager::Destroy() {
  ModuleManager<AnimQueueManager>::Destroy();
  for (auto& [uid, node] : _deferActionIndexDict)
    node->Release();
  _deferActionIndexDict.clear();
  LHeadNode->SetNext(nullptr);
  LTailNode = LHeadNode;
  ++_lineEpoch;
}

}  // namespace Velk::Anim
