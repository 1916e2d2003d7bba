// A started effect manager with a role configuration of the test's own, on a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/effects/kinds/p_effect_kinds.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/dynamic_actor.h"

// Drives the effect manager by hand: time comes from the member clock and moves when Frame
// advances it, so delays and lifetimes can be counted in steps.
class EffectTest : public ::testing::Test {
 protected:
  static constexpr int32_t kRole = 12;

  // The clock goes in before Start, so the manager sees manual time from its first moment.
  void SetUp() override {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(kStep);
    manager()->Start();
    roles = velk::MakeRef<RoleAnimShow>();
    attaches = velk::MakeRef<RoleAnimAttach>();
  }
  // The managers end first, then the scene and the objects waiting for destruction. The time
  // source must be taken out as well, because the clock is a member of the fixture and the pointer
  // to it would dangle.
  void TearDown() override {
    if (EffectMngr* m = EffectMngr::TryInstance()) m->OnDestroy();
    if (SkillConfigManager* c = SkillConfigManager::TryInstance()) c->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  EffectMngr* manager() { return EffectMngr::Instance(); }

  static velk::Ref<BulletItem> Item(BulletType type, float delay, float maxTime,
                                    const std::string& path = "fx/spark") {
    auto item = velk::MakeRef<BulletItem>();
    item->bulletType = int32_t(type);
    item->delayShowTime = delay;
    item->maxTime = maxTime;
    item->objPath = path;
    item->scale = 1.0f;
    return item;
  }
  /// Configures one animation of the test role and indexes the configuration again.
  RoleAction* Configure(AnimType type, std::initializer_list<velk::Ref<BulletItem>> items,
                        int32_t loopCount = 0) {
    // The role is made once; later calls add their action to it, so one test can configure several
    // animations.
    if (roles->roleItem.empty()) {
      auto role = velk::MakeRef<RoleItem>();
      role->roleId = kRole;
      roles->roleItem.push_back(role);
    }
    auto action = velk::MakeRef<RoleAction>();
    action->actionType = int32_t(type);
    action->loopCount = loopCount;
    action->bulletItem.assign(items.begin(), items.end());
    roles->roleItem[0]->roleAnim.push_back(action);
    SkillConfigManager::Instance()->IndexRoleEffects(roles.Get());
    // The raw pointer stays valid as long as roles holds the action.
    return action.Get();
  }
  velk::Ref<AttachObj> Hit(int32_t id, const std::string& targets, float time) {
    auto hit = velk::MakeRef<AttachObj>();
    hit->id = id;
    hit->targetType = targets;
    hit->attachEffect = "fx/hit";
    hit->attachTime = time;
    hit->attachScle = 1.0f;
    attaches->attachItem.push_back(hit);
    SkillConfigManager::Instance()->IndexAttachEffects(attaches.Get());
    return hit;
  }
  /// A hub bound to a soldier standing at the origin facing +z, aiming at `target`.
  Parallal::PEffectHub* SoldierHub(velk::Vector3 target = {0.0f, 0.0f, 10.0f}) {
    // The fixture keeps the soldier alive, since the hub is given the address of its transAgent.
    soldier = velk::MakeRef<DynamicActor>();
    Parallal::PEffectHub* hub = manager()->SpawnEffectHub();
    hub->InitSoldier(&soldier->transAgent(), nullptr, 1.0f);
    hub->InitRoleId(kRole);
    hub->OnEnmyChange(7, true, target, 0, 0.5f);
    return hub;
  }
  /// One frame of the effect manager.
  void Frame(float seconds = kStep) {
    // The clock advances before BeginFrame, so the frame begins with the new time, and Tick comes
    // before Update.
    clock.Advance(seconds);
    velk::Time::BeginFrame();
    manager()->Tick(seconds);
    manager()->Update();
  }
  void Frames(int count, float seconds = kStep) {
    for (int i = 0; i < count; ++i)
      Frame(seconds);
  }
  int LiveEffects() { return manager()->Effects().Count(); }

  // An eighth of a second is exact in binary: 8 frames make 1 s without rounding, and int(6.0f /
  // kStep) gives 48.
  static constexpr float kStep = 0.125f;
  velk::ManualTimeSource clock;
  velk::Ref<RoleAnimShow> roles;
  velk::Ref<RoleAnimAttach> attaches;
  velk::Ref<DynamicActor> soldier;
};
