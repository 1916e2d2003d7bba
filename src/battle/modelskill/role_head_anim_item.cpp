/*
 * Runs one delayed portrait action on its own clock, then hands itself back to the pool. Show sets
 * the times, and Tick adds frame time and moves currStage from Dealy through Showing to End;
 * animator and army-effect entries skip Showing because the portrait does their work. Effect
 * entries load their model once under a root node and keep it, so a reused entry does not load
 * again.
 */
#include "battle/modelskill/role_head_anim_item.h"

#include "assets/system/asset_reference.h"
#include "battle/modelskill/role_head_anim_manager.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/particles/ui_particle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/actor_asset_loads.h"

namespace {

constexpr const char* kEffectFolder = "models/prefabs/";

void ResetLocal(velk::Transform* node) {
  node->SetLocalScale(velk::Vector3::One());
  node->SetLocalPosition(velk::Vector3::Zero());
  node->SetLocalRotation(velk::Quaternion::Identity());
}

}  // namespace

RoleHeadAnimItem::RoleHeadAnimItem(RoleHeadType type, std::string path)
    : type(type), path(std::move(path)) {}

RoleHeadAnimItem::~RoleHeadAnimItem() = default;

// Effect entries alone get a root. For the other kinds it stays empty, which makes SetEffectShow
// do nothing when the pool calls it on them.
void RoleHeadAnimItem::InitRoot() {
  if (type != RoleHeadType::ShowEffect || root) return;
  root = velk::Weak<velk::Transform>(velk::SceneObject::Create("headEffect")->GetTransform());
}

// Both limits count from this call: a delay of 0.5 and a shown time of 2 give showTime 0.5 and
// endTime 2.5. Resetting currTime and currStage is what lets a pooled entry, left at End, run
// again.
void RoleHeadAnimItem::Show(RoleHeadAnim* portrait, float delay, float shown) {
  anim = velk::Weak<RoleHeadAnim>(portrait);
  currTime = 0.0f;
  showTime = delay;
  endTime = delay + shown;
  currStage = Stage::Dealy;
}

void RoleHeadAnimItem::Tick() {
  currTime += velk::Time::DeltaTime();
  switch (currStage) {
    case Stage::Dealy: {
      if (currTime <= showTime) return;
      RoleHeadAnim* portrait = anim.Get();
      if (type == RoleHeadType::PlayAnim) {
        if (portrait) portrait->PlayAnim(path);
        Receive();
      } else if (type == RoleHeadType::ShowArmEffect) {
        if (portrait) portrait->ShowArmEffect(path, endTime - showTime);
        Receive();
      } else {
        currStage = Stage::Showing;
        // isLoadRes means that a load was requested, not that it has finished. If it is still
        // under way, OnEffectLoaded shows the effect on arrival.
        if (isLoadRes) {
          SetEffectShow(true);
        } else {
          LoadRes();
        }
      }
      return;
    }
    case Stage::Showing:
      // Loading time counts as shown time: an effect that arrives one second into Showing is
      // visible for one second less.
      if (currTime > endTime) Receive();
      return;
    case Stage::End:
      return;
  }
}

void RoleHeadAnimItem::LoadRes() {
  InitRoot();
  if (isLoadRes) {
    SetEffectShow(true);
    return;
  }
  // Set before the request, so that a later play cannot start a second load.
  isLoadRes = true;
  assetRes = actor_assets::AsyncLoad(
      kEffectFolder + path, actor_assets::LoadCallback(this, &RoleHeadAnimItem::OnEffectLoaded));
}

void RoleHeadAnimItem::OnEffectLoaded(velk::Object* asset) {
  velk::Transform* holder = root.Get();
  if (!asset) {
    velk::LogWarning("head portrait effect {}{} did not load", kEffectFolder, path);
    return;
  }
  if (!holder) return;
  velk::SceneObject* effect = actor_assets::Instantiate(asset, holder, kEffectFolder + path);
  if (!effect) return;
  ResetLocal(effect->GetTransform());
  // An entry that ended while its effect loaded stays hidden in the pool.
  SetEffectShow(currStage == Stage::Showing);
}

void RoleHeadAnimItem::SetEffectShow(bool isShow) {
  InitRoot();
  velk::Transform* holder = root.Get();
  if (!holder) return;
  holder->GetSceneObject()->SetActive(isShow);
  auto* particles = holder->GetSceneObject()->GetComponentInChildren<velk::UIParticle>(true);
  if (particles && isShow) particles->Play();
  if (particles && !isShow) particles->Stop();
}

void RoleHeadAnimItem::SetParent(velk::Transform* parent) {
  if (type != RoleHeadType::ShowEffect) return;
  InitRoot();
  velk::Transform* holder = root.Get();
  if (!holder) return;
  // Reset after the move, because the local values are relative to the new parent.
  holder->SetParent(parent, false);
  ResetLocal(holder);
}

// The entry reaches End before the pool gets it, so a further Tick cannot hand it back again. The
// pool does not look for duplicates. Without a manager the entry just ends and is not pooled.
void RoleHeadAnimItem::Receive() {
  anim.Reset();
  currStage = Stage::End;
  if (RoleHeadAnimManager* manager = RoleHeadAnimManager::TryInstance())
    manager->ReceiveSkillShowItem(this);
}

void RoleHeadAnimItem::Destroy() {
  if (velk::Transform* holder = root.Get()) holder->GetSceneObject()->Destroy();
  root.Reset();
  actor_assets::Release(assetRes);
}
