/*
 * Groups animated components by detail level so that a whole level can be started or stopped
 * together. A component registers under its `baseLOD` when created and leaves when destroyed.
 * `Play` and `Stop` walk the known levels and pass each component its level. Components are held
 * weakly, so one that has ended is skipped and swept out by the next `UnRegister` on its level.
 */
#include "world/map/detail/animate_lod_manager.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Velk::AnimateLOD {

void AnimateLodManager::Register(int32_t lod, AbstractAnimateLOD* abstractAnimate) {
  if (!abstractAnimate) return;
  auto found = mAnimates.find(lod);
  if (found == mAnimates.end()) {
    found = mAnimates.emplace(lod, std::vector<velk::Weak<AbstractAnimateLOD>>()).first;
    found->second.reserve(40);
    // `Destroy` empties `mAnimates` but keeps `mlods`, so the level may be listed already; a
    // second entry would step its components twice.
    if (std::find(mlods.begin(), mlods.end(), lod) == mlods.end()) mlods.push_back(lod);
  }
  found->second.emplace_back(abstractAnimate);
  // A late component catches up: with `curlod` at 2, one registered for level 1 plays at once and
  // one for level 3 waits. After `Destroy`, `curlod` is -1, so levels from 0 up wait.
  if (curlod >= lod) abstractAnimate->Play(curlod);
}

void AnimateLodManager::UnRegister(int32_t lod, AbstractAnimateLOD* abstractAnimate) {
  auto found = mAnimates.find(lod);
  if (found == mAnimates.end()) return;
  auto& list = found->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [abstractAnimate](const velk::Weak<AbstractAnimateLOD>& held) {
                              return held.Get() == abstractAnimate || !held;
                            }),
             list.end());
}

void AnimateLodManager::Play() { ForEach(&AbstractAnimateLOD::Play); }

void AnimateLodManager::Stop() { ForEach(&AbstractAnimateLOD::Stop); }

void AnimateLodManager::ForEach(void (AbstractAnimateLOD::*step)(int32_t)) {
  for (int32_t level : mlods) {
    auto found = mAnimates.find(level);
    if (found == mAnimates.end()) continue;
    // A copy: a component may register or leave while it starts.
    const auto list = found->second;
    for (const auto& held : list) {
      if (AbstractAnimateLOD* animate = held.Get()) (animate->*step)(level);
    }
  }
}

void AnimateLodManager::Destroy() {
  curlod = -1;
  mAnimates.clear();
}

void AbstractAnimateLOD::RegisterLOD() { AnimateLodManager::Instance()->Register(baseLOD, this); }

void AbstractAnimateLOD::UnRegisterLOD() {
  // The manager may end before its components do, and then there is no list to leave.
  if (AnimateLodManager* manager = AnimateLodManager::TryInstance()) {
    manager->UnRegister(baseLOD, this);
  }
}

void AbstractAnimateLOD::OnCreate() {
  trans = GetTransform();
  RegisterLOD();
}

void AbstractAnimateLOD::OnDestroy() {
  UnRegisterLOD();
  velk::Component::OnDestroy();
}

void FanAnimate::OnCreate() {
  // The player is found before registering: a fan registered inside a close band plays at once.
  _animation = velk::Weak<velk::Animation>(GetComponent<velk::Animation>());
  if (velk::Animation* animation = _animation.Get()) animation->SetPlayAutomatically(false);
  AbstractAnimateLOD::OnCreate();
}

void FanAnimate::Play(int32_t lod) {
  // Set even when the object has no animation player.
  isPlaying = true;
  if (velk::Animation* animation = _animation.Get()) animation->Play();
}

void FanAnimate::Stop(int32_t lod) { isPlaying = false; }

void FanAnimate::Contine() {
  if (isPlaying) Play(-1);
}

void FanAnimate::Pause() {
  if (isPlaying) Stop(-1);
}

}  // namespace Velk::AnimateLOD
