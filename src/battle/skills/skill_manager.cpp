/*
 * Turns each released skill into a linked pair, one LSkill for its data and one RSkill for its
 * display, and keeps both listed until DeleteSkill pools them again. UpdateSkill filters the
 * request, takes a pair, fills the logic half and then enables the render half; Tick drives the
 * render halves only. Show items come from a third pool, keyed by effect path. Start creates the
 * lists and pools, so it must run before a skill can be spawned. Buffs take a separate path,
 * waiting in buffQueue until Tick sends them to the scripts.
 */
#include "battle/skills/skill_manager.h"

#include <exception>

#include "battle/skills/l_skill.h"
#include "battle/skills/r_skill.h"
#include "battle/skills/skill_show_item.h"
#include "engine/base/log.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/actors/fight/fight_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/troops/arm/arm_manager.h"

namespace {

constexpr int kAliveCapacity = 128;
constexpr int kIdleSkills = 20;
constexpr int kIdleShowItems = 50;

}  // namespace

SkillManager::SkillManager() = default;
SkillManager::~SkillManager() = default;

void SkillManager::Start() {
  ModuleManager<SkillManager>::Start();
  // The root outlives scene loads and is held weakly, so a repeated Start reuses a living one and
  // builds another only when it is gone.
  if (!_skillRoot) {
    velk::SceneObject* root = velk::SceneObject::Create("SkillRoot");
    root->KeepAcrossSceneLoads();
    _skillRoot = velk::Weak<velk::Transform>(root->GetTransform());
  }
  _aliveRSkill = std::make_unique<RSkillList>(kAliveCapacity);
  _aliveLSkill = std::make_unique<LSkillList>(kAliveCapacity);
  _rSkillPool = std::make_unique<ObjectPoolManager<RSkill>>(kIdleSkills);
  _lSkillPool = std::make_unique<ObjectPoolManager<LSkill>>(kIdleSkills);
  _skillShowPool = std::make_unique<ActorPoolKeyManager<std::string>>(kIdleShowItems);
  buffQueue.Clear();
}

velk::Transform* SkillManager::GetRoot() const { return _skillRoot.Get(); }

int SkillManager::AliveCount() const { return _aliveRSkill ? _aliveRSkill->Count() : 0; }

// A slot may be empty, so callers must expect null even below the array's count.
RSkill* SkillManager::AliveRSkill(int slot) const {
  return _aliveRSkill ? (*_aliveRSkill)[slot] : nullptr;
}

void SkillManager::UpdateSkill(int64_t uid, int32_t skillId, int32_t type,
                               std::vector<float> args) {
  if (!_aliveRSkill) {
    velk::LogError("SkillManager.UpdateSkill before the world's modules started");
    return;
  }
  ArmManager* arms = ArmManager::TryInstance();
  const LodManager* lods = LodManager::TryInstance();
  const LodData* level = lods ? lods->GetCurLod() : nullptr;
  // With a disable level of 3, a skill released at level 3 or above is dropped and one at level 2
  // passes. If either manager is absent the check is skipped.
  if (level && arms && level->Id >= arms->GetDisbaleLodLevel()) return;
  // The test is strict: with 10 alive one more still passes, and with 11 alive the next is
  // refused.
  if (arms && arms->isSimple && _aliveRSkill->Count() > kSimpleModeSkillLimit) return;
  FightManager* fights = FightManager::TryInstance();
  LFight* fight = nullptr;
  if (!fights || !fights->GetFight(uid, fight)) {
    velk::LogWarning("释放技能的时候战斗已经结束");
    return;
  }
  LSkill* lSkill = nullptr;
  RSkill* rSkill = nullptr;
  SpwanSkill(uid, lSkill, rSkill);
  // The pair is already linked here, so a message sent by either update reaches the render skill.
  // Enable comes last so that it finds the skill and fight data filled in.
  lSkill->UpdataSkillData(skillId, type, std::move(args));
  lSkill->UpdataFightData(fight);
  rSkill->Enable();
}

void SkillManager::SpwanSkill(int64_t id, LSkill*& lSkill, RSkill*& rSkill) {
  velk::Ref<RSkill> render;
  velk::Ref<LSkill> logic;
  _rSkillPool->Spwan(render);
  _lSkillPool->Spwan(logic);
  // Both directions are wired before the pair is listed, so whoever finds a skill on the alive
  // lists finds it complete.
  logic->SetMessageHandler(LSkill::MessageHandler(render.Get(), &RSkill::OnReceiveMsg));
  render->SetLSkill(logic.Get());
  _aliveRSkill->Add(render.Get());
  _aliveLSkill->Add(logic.Get());
  lSkill = logic.Get();
  rSkill = render.Get();
}

SkillShowItem* SkillManager::GetSkillShowItem(const std::string& name) {
  if (!_skillShowPool) return nullptr;
  velk::Ref<SkillShowItem> item;
  if (_skillShowPool->Spwan(name, item)) item->Start();
  return item.Get();
}

void SkillManager::ReceiveSkillShowItem(SkillShowItem* item) {
  if (!item || !_skillShowPool) return;
  // The pool key is read from the item's current step, so an item must come back before it is
  // reset to a step with another path or destroyed, which empties the name.
  _skillShowPool->Close(item->GetAseetName(), item);
}

void SkillManager::DeleteSkill(RSkill* rskill) {
  if (!rskill || !_aliveRSkill) return;
  // These references keep both halves alive to the end of the call, whatever the lists and pools
  // let go of.
  velk::Ref<RSkill> keep(rskill);
  velk::Ref<LSkill> logic(rskill->GetLSkill());
  rskill->Disable();
  if (logic) logic->Disable();
  // The Contains and IsInUse checks keep a repeated call from removing or pooling the same skill
  // twice.
  if (_aliveRSkill->Contains(rskill)) _aliveRSkill->Remove(rskill);
  if (logic && _aliveLSkill->Contains(logic.Get())) _aliveLSkill->Remove(logic.Get());
  if (rskill->IsInUse()) _rSkillPool->Close(rskill);
  if (logic && logic->IsInUse()) _lSkillPool->Close(logic.Get());
}

// Finds the script function once and keeps it. A failure is not remembered, so the next call tries
// again once the script state exists.
bool SkillManager::FetchRelation() {
  if (FunHandleRelation) return true;
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return false;
  velk::LuaValue function = lua->Env()->Find("GetSkillRelation");
  if (function.GetKind() != velk::LuaValue::Kind::Function) {
    velk::LogError("SkillManager: the scripts have no function \"GetSkillRelation\"");
    return false;
  }
  FunHandleRelation = velk::MakeLuaDelegate<int32_t(int64_t, int64_t)>(function.AsFunction());
  return true;
}

int32_t SkillManager::GetRelation(int64_t uid, int64_t targetUid) {
  if (!FetchRelation()) return 0;
  try {
    return FunHandleRelation(uid, targetUid);
  } catch (const std::exception& error) {
    velk::LogError("GetSkillRelation({}, {}) failed: {}", uid, targetUid, error.what());
    // A closed script state leaves an inert function: fetch it again next time.
    FunHandleRelation = nullptr;
    return 0;
  }
}

void SkillManager::UpdateBuff(int64_t uid, int32_t buffid) {
  // If buffs 5 and 7 arrive for one uid between two ticks, only 7 is sent.
  std::deque<int32_t>& queue = buffQueue[uid];
  queue.clear();
  queue.push_back(buffid);
}

void SkillManager::Tick(float deltaTime) {
  if (_aliveRSkill) {
    // The loop runs over ArrayCount, not Count, because empty slots can lie between living skills.
    // The bound is read afresh on each pass, so changes to the list during a skill's tick are
    // seen.
    for (int slot = 0; slot < _aliveRSkill->ArrayCount(); ++slot) {
      RSkill* skill = (*_aliveRSkill)[slot];
      if (skill) skill->Tick(deltaTime);
    }
  }
  LuaEventManager* events = LuaEventManager::TryInstance();
  for (auto& entry : buffQueue) {
    if (entry.value.empty()) continue;
    const int32_t buff = entry.value.front();
    // Popped before sending, so a script that answers with UpdateBuff for the same uid leaves its
    // new buff queued for the next tick.
    entry.value.pop_front();
    if (events) events->SendEventToLua(LuaEventKey::PlayBuff, entry.key, int64_t(buff));
  }
}

void SkillManager::Destroy() {
  if (_aliveRSkill) {
    for (int slot = 0; slot < _aliveRSkill->ArrayCount(); ++slot)
      if (RSkill* skill = (*_aliveRSkill)[slot]) skill->Destroy();
    _aliveRSkill->Clear();
  }
  if (_aliveLSkill) {
    for (int slot = 0; slot < _aliveLSkill->ArrayCount(); ++slot)
      if (LSkill* skill = (*_aliveLSkill)[slot]) skill->Destroy();
    _aliveLSkill->Clear();
  }
  buffQueue.Clear();
  if (_rSkillPool) _rSkillPool->Destroy();
  if (_lSkillPool) _lSkillPool->Destroy();
  if (_skillShowPool) _skillShowPool->Destroy();
  // The root goes after the skills and pools, since the show objects hang under it.
  if (velk::Transform* root = _skillRoot.Get()) root->GetSceneObject()->Destroy();
  _skillRoot.Reset();
  FunHandleRelation = nullptr;
}
