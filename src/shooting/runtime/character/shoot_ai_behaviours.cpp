/*
 * Makes one decision per call for the hero's automatic battle, teammates, towers, monsters and
 * drones. The behaviours read the character's state and order attacks, skills, moves or idling
 * through `ChaState`; the hero's steps go through `InputManager` instead, and drones have their
 * transform set directly. Side, back-off and follow flags live in the character, so successive
 * frames continue one manoeuvre. Monsters and towers share `CommonStep`, the drones share
 * `DroneStep`, and hero and teammates dodge with `SideStep`.
 */
#include "shooting/runtime/character/shoot_ai_behaviours.h"

#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/transform.h"
#include "shooting/map/level_info.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/input/input_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/skill_info.h"

namespace Velk::ShootingGame {

namespace {

constexpr float kTiny = 0.00001f;
constexpr int32_t kAISkillType = 2;
/// The automatic battle backs off inside 3 units until beyond 5, and closes in beyond 8.
constexpr float kBackOffStart = 3.0f;
// The gap between the two limits is a hysteresis: at distance 4 a retreat under way goes on, but a
// new one does not start.
constexpr float kBackOffEnd = 5.0f;
constexpr float kCloseInStart = 8.0f;
/// Distance to a patrol point at which the next one is taken.
constexpr float kPatrolReach = 1.0f;
/// A teammate's side step lasts at most its distance to the leader over this, in seconds.
constexpr float kSideStepDivisor = 5.0f;
/// A drone farther than this (squared) from its anchor jumps onto it.
constexpr float kDroneJumpSqr = 5.0f;
constexpr float kDroneOffset = 0.5f;

constexpr int32_t kFollowing = int32_t(EAIState::Following);
constexpr int32_t kAttackFollowing = int32_t(EAIState::AttackFollowing);

// Lengths up to `kTiny` give zero, which avoids a division by zero; callers read a zero vector as
// "no direction".
velk::Vector3 NormalizedOrZero(velk::Vector3 v) {
  const float length = v.Magnitude();
  return length <= kTiny ? velk::Vector3::Zero() : v / length;
}

// The result has length 1 whatever the length of `v`, so a side step is one unit long.
velk::Vector3 TurnAboutUp(velk::Vector3 v, float degrees) {
  return NormalizedOrZero(velk::Quaternion::AngleAxis(degrees, velk::Vector3::Up()) * v);
}

MapInfo* LevelMap() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->mapInfo.Get() : nullptr;
}

ChaState* Hero() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->GetMainPlayer() : nullptr;
}

// Without a level or map nothing counts as blocked.
bool Blocked(velk::Vector3 from, velk::Vector3 to) {
  MapInfo* map = LevelMap();
  return map && map->CheckPosByRay(from, to);
}

bool WallOnRay(velk::Vector3 from, velk::Vector3 to) {
  MapInfo* map = LevelMap();
  const velk::Vector3 delta = to - from;
  const float length = delta.Magnitude();
  if (!map || length <= kTiny) return false;
  velk::Vector3 point;
  return map->CheckBoxColliderByRay(from, delta / length, length, point);
}

/// The side step along `s1` or `s2` of a character that is `autoBattleMoveLeft` along s1; the
/// flag flips when the current side is blocked and the other is not.
velk::Vector3 SideStep(ChaState& c, velk::Vector3 s1, velk::Vector3 s2, bool b1, bool b2) {
  // Example: moving along s1 with s1 blocked and s2 free returns s2 at once and clears the flag,
  // so later frames stay on s2 instead of trying s1 again. With both blocked the step is zero and
  // the flag stays.
  if (c.autoBattleMoveLeft) {
    if (b1 && !b2) {
      c.autoBattleMoveLeft = false;
      return s2;
    }
    return b1 ? velk::Vector3::Zero() : s1;
  }
  if (b2 && !b1) {
    c.autoBattleMoveLeft = true;
    return s1;
  }
  return b2 ? velk::Vector3::Zero() : s2;
}

/// Plays the first held AI skill that may be cast now; true when one was played.
bool PlayFirstAISkill(ChaState& c) {
  // The walk ends at the first cast, and the table stays walkable if a condition changes it; the
  // skill is held by a local, as an entry may move when the table grows.
  for (const auto& entry : c.skills) {
    const velk::Ref<BaseSkillObj> skill = entry.value;
    if (!skill || !skill->info || skill->info->skillType != kAISkillType) continue;
    ChaState* caster = skill->GetCaster();
    if (!caster || !caster->IsInAttackInterval() || !skill->MeetConditions()) continue;
    c.AIPlaySkill(skill.Get());
    return true;
  }
  return false;
}

// Either a weapon that allows moving while attacking or a pause between attacks is enough; without
// a weapon only the pause counts.
bool CanMove(const ChaState& c) {
  const WeaponObj* weapon = c.GetCurrWeaponObj(false);
  return (weapon && weapon->GetWeaponInfo()->canMoveInAttack) || c.IsInAttackInterval();
}

bool AliveTarget(const ChaState& c) {
  const ChaState* target = c.GetAttackTarget();
  return target && !target->IsDead;
}

}  // namespace

void ShootAIMainPLayerAutoBattle::DoUpdate(ChaState* chaState, float deltaTime) {
  // The behaviour acts on the level's main player and does not use `chaState`.
  ChaState* m = Hero();
  if (!m) return;
  CharacterManager* registry = CharacterManager::TryInstance();
  const velk::Vector3 p = m->Position();
  ChaState* t = m->GetAttackTarget();
  const bool wall = t && WallOnRay(p, t->Position());
  // A wall in between ends the engagement only for a target whose `aiType` is 0. Others stay
  // engaged, and `cancel = wall` below stops the attack while the hero goes on manoeuvring.
  const bool engage = t && (!wall || t->characterInfo.aiType != 0);
  velk::Vector3 destination = p;
  bool cancel = false;
  if (!engage) {
    ChaState* e = registry ? registry->HasEnemy() : nullptr;
    std::optional<velk::Vector3> step;
    if (MapInfo* map = LevelMap(); e && map) {
      velk::Vector3 point = p;
      // An enemy without a path leaves `step` empty, and the patrol points take over.
      if (map->FindPath(p, e->Position(), point)) step = point;
    }
    if (step) {
      destination = *step;
    } else if (MapInfo* map = LevelMap()) {
      const std::vector<velk::Vector3>& patrol = map->levelInfo.autoBattleMovePos;
      const int32_t index = m->autoBattleMoveToIndex;
      // Once the index has passed the last point, the destination stays `p` and the hero stands
      // still.
      if (index >= 0 && size_t(index) < patrol.size()) {
        destination = patrol[size_t(index)];
        if (velk::Vector3::Distance(p, destination) < kPatrolReach) ++m->autoBattleMoveToIndex;
      }
    }
    cancel = true;
  } else {
    m->StartAttack();
    const velk::Vector3 away = p - t->Position();
    const float h = away.Magnitude();
    // `u` points from the target to the hero: adding it backs off, subtracting it closes in.
    const velk::Vector3 u = h <= kTiny ? velk::Vector3::Zero() : away / h;
    const bool back = Blocked(p, p + u);
    velk::Vector3 move = velk::Vector3::Zero();
    // `autoBattleMoveFront` is set when the way back is blocked, and the hero then walks towards
    // the target. It ends when `u` has turned by more than 90 degrees since the last frame,
    // meaning the hero has passed the target: from (1,0,0) to (-1,0,0) the dot product is -1.
    if (!m->autoBattleMoveFront || velk::Vector3::Dot(u, m->autoBattleLastDir) < 0.0f) {
      m->autoBattleLastDir = u;
      m->autoBattleMoveFront = false;
      if (h < kBackOffStart || m->autoBattleMoveBack) {
        if (back) {
          m->autoBattleMoveFront = true;
        } else {
          m->autoBattleMoveBack = true;
          move = move + u;
        }
      }
      // Tested after the step was added, so the frame that crosses 5 still backs off. At distance
      // 9 with the flag set and the way free, this step and the closing one cancel out; the next
      // frame closes in.
      if (h > kBackOffEnd && m->autoBattleMoveBack) m->autoBattleMoveBack = false;
      if (h > kCloseInStart) move = move - u;
    } else {
      m->autoBattleLastDir = u;
      move = move - u;
    }
    if (h > 1.0f && m->beAttacked > 0.0f) {
      const velk::Vector3 s1 = TurnAboutUp(u, 90.0f);
      const velk::Vector3 s2 = TurnAboutUp(u, -90.0f);
      // The sides are probed from where `move` already leads, so the dodge is checked together
      // with the advance or retreat.
      const bool b1 = Blocked(p, p + move + s1);
      const bool b2 = Blocked(p, p + move + s2);
      move = move + SideStep(*m, s1, s2, b1, b2);
    }
    destination = p + move;
    cancel = wall;
  }
  velk::Vector3 waypoint = destination;
  if (MapInfo* map = LevelMap()) {
    // Starting at `p` means that a waypoint left unset gives a zero direction, and no move is
    // sent.
    velk::Vector3 point = p;
    map->FindPath(p, destination, point);
    waypoint = point;
  }
  const velk::Vector3 direction = NormalizedOrZero(waypoint - p);
  if (direction != velk::Vector3::Zero()) {
    if (InputManager* input = InputManager::TryInstance()) input->Move(direction);
  }
  if (cancel) m->CancelAttack(false);
}

void ShootAITeammateCommon::DoUpdate(ChaState* chaState, float deltaTime) {
  ChaState& c = *chaState;
  // The order is the priority: death, a running skill, a new skill, following the leader, then the
  // attack target. The first three end the frame; following does not, so a teammate can attack
  // while it follows.
  if (c.AICheckIsDie()) {
    c.AIPlayDie();
    return;
  }
  if (c.GetIsSkilling()) return;
  // Finished states are cleared before new ones are chosen, at most one per frame, with Following
  // first.
  if (ShootAIManager::CheckHasSomeAIState(c, kFollowing) && c.AICheckFollowTargetEnd()) {
    c.aiState &= ~kFollowing;
  } else if (ShootAIManager::CheckHasSomeAIState(c, kAttackFollowing) &&
             c.AICheckFollowAttackTargetEnd()) {
    c.aiState &= ~kAttackFollowing;
  }
  if (c.IsInAttackInterval() && PlayFirstAISkill(c)) return;
  ChaState* leader = c.GetFollowTarget();
  if (leader && !leader->IsDead) {
    // This test and the one before `kAttackFollowing` is set further down keep the two states
    // exclusive: whichever began first must end before the other can start.
    if (c.AICheckFollowTargetStart() && !ShootAIManager::CheckHasSomeAIState(c, kAttackFollowing)) {
      c.aiState |= kFollowing;
    }
    if (ShootAIManager::CheckHasSomeAIState(c, kFollowing) && CanMove(c)) {
      c.AIPlayMoveToFollowTarget();
    }
  }
  if (AliveTarget(c)) {
    if (c.AICheckAttackTargetDistnace()) {
      c.StartAttack();
      const WeaponObj* weapon = c.GetCurrWeaponObj(false);
      const bool mobile = weapon && weapon->GetWeaponInfo()->canMoveInAttack;
      const bool idleState = !ShootAIManager::CheckHasSomeAIState(c, kFollowing) &&
                             !ShootAIManager::CheckHasSomeAIState(c, kAttackFollowing);
      // Without a leader there is no distance to bound the side step by, so there is none.
      ChaState* anchor = c.GetFollowTarget();
      if (mobile && idleState && c.beAttacked > 0.0f && anchor) {
        const velk::Vector3 a = c.Position() - anchor->Position();
        // The cap follows the current distance: 10 units from the leader leave at most 2 seconds
        // of side stepping, 1 unit at most 0.2.
        c.beAttacked = std::min(c.beAttacked, a.Magnitude() / kSideStepDivisor);
        // `a` runs from the leader to the teammate, so the side steps circle the leader, not the
        // target.
        const velk::Vector3 s1 = TurnAboutUp(a, 90.0f);
        const velk::Vector3 s2 = TurnAboutUp(a, -90.0f);
        const velk::Vector3 position = c.Position();
        const bool b1 = Blocked(position, position + s1);
        const bool b2 = Blocked(position, position + s2);
        const velk::Vector3 step = SideStep(c, s1, s2, b1, b2);
        if (step != velk::Vector3::Zero()) c.AIMoveTo(position + step, false);
      }
    } else {
      c.beAttacked = 0.0f;
      if (!ShootAIManager::CheckHasSomeAIState(c, kFollowing)) c.aiState |= kAttackFollowing;
    }
    if (ShootAIManager::CheckHasSomeAIState(c, kAttackFollowing) && CanMove(c)) {
      c.AIPlayMoveToAttackTarget();
    }
  }
  if (ShootAIManager::CheckHasSomeAIState(c, kAttackFollowing)) return;
  if (!c.GetAttackTarget() && !ShootAIManager::CheckHasSomeAIState(c, kFollowing)) c.AIPlayIdle();
}

namespace {

/// The monsters' and the tower's shared steps; `skills`, `attacks` and `chases` tell them apart.
void CommonStep(ChaState& c, bool skills, bool attacks, bool chases, bool needsPause) {
  if (c.AICheckIsDie()) {
    c.AIPlayDie();
    return;
  }
  // Nothing but death is handled while an attack is running, so neither idling nor a chase order
  // interrupts it.
  if (!c.IsInAttackInterval()) return;
  if (needsPause && c.GetIsSkilling()) return;
  if (skills && PlayFirstAISkill(c)) return;
  if (!AliveTarget(c)) {
    c.AIPlayIdle();
    return;
  }
  if (c.AICheckAttackTargetDistnace()) {
    if (attacks) {
      c.StartAttack();
    } else {
      // A character that fights only with skills keeps walking towards its target even within
      // reach, until a skill can be cast.
      c.AIPlayMoveToAttackTarget();
    }
  } else if (chases) {
    c.AIPlayMoveToAttackTarget();
  }
}

void DroneStep(ChaState& c, float deltaTime, float side) {
  ChaState* hero = Hero();
  velk::Transform* root = c.transform.Get();
  velk::Transform* heroRoot = hero ? hero->transform.Get() : nullptr;
  if (heroRoot && root) {
    // The anchor lies half a unit behind the hero and half a unit to one side: left for `side` -1,
    // right for +1.
    const velk::Vector3 anchor = heroRoot->GetPosition() - heroRoot->GetForward() * kDroneOffset +
                                 heroRoot->GetRight() * (side * kDroneOffset);
    const velk::Vector3 position = root->GetPosition();
    // The limit is squared, about 2.24 units: a gap of 3 (9) jumps, a gap of 2 (4) glides.
    if ((anchor - position).SqrMagnitude() > kDroneJumpSqr) {
      root->SetPosition(anchor);
    } else {
      const float speed = hero->GetProperty()->GetMoveSpeed(0.0f);
      // The step is a share of the gap, so the drone slows as it nears the anchor: gap 2, speed 5
      // and a frame of 0.02 s move it 0.2 units.
      root->SetPosition(position + (anchor - position) * speed * deltaTime);
    }
  }
  if (!AliveTarget(c)) {
    // Without a living target the drone turns to the hero's yaw.
    if (heroRoot) c.OrderRotateTo(heroRoot->GetEulerAngles().y);
    c.CancelAttack(false);
    return;
  }
  if (c.AICheckAttackTargetDistnace()) {
    c.StartAttack();
  } else {
    // A target out of reach is not chased, because the position depends on the hero alone.
    c.beAttacked = 0.0f;
  }
}

}  // namespace

void ShootAITowerCommon::DoUpdate(ChaState* chaState, float deltaTime) {
  // The flags are skills, attacks, chases and needsPause: a tower only attacks, and idles without
  // a living target.
  CommonStep(*chaState, false, true, false, false);
}

void ShootAIMonsterCommon::DoUpdate(ChaState* chaState, float deltaTime) {
  CommonStep(*chaState, true, true, true, true);
}

void ShootAIMonsterOnlySkill::DoUpdate(ChaState* chaState, float deltaTime) {
  CommonStep(*chaState, true, false, true, true);
}

void ShootAITeammateUAV1::DoUpdate(ChaState* chaState, float deltaTime) {
  DroneStep(*chaState, deltaTime, -1.0f);
}

void ShootAITeammateUAV2::DoUpdate(ChaState* chaState, float deltaTime) {
  DroneStep(*chaState, deltaTime, 1.0f);
}

}  // namespace Velk::ShootingGame
