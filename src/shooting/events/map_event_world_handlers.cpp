// The node kinds that act on the level: map objects, characters, tasks, the camera, audio and the
// battle's pause. Each completes its node at once, from the callback of the work it starts, or
// never, as the kind's authors expect; a node that names a character nobody is stays open.
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/audio/audio_manager.h"
#include "core/logging/logger.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/events/map_event_handlers.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/dynamic_obstacle_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/cha_control_state.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/runtime/level/shoot_task_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_class_tables.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"
#include "shooting/skills/skill_info.h"

namespace Velk::ShootingGame {
namespace {

using Key = ShootingGameEventKey;
using Kind = EMapEventDoType;

/// The melee weapon, which the player always holds.
constexpr int32_t kMeleeWeaponId = 1008;
/// Seconds a character takes to turn to a node's direction.
constexpr float kTurnTime = 0.3f;
/// Bosses never fall to a node that clears the enemies.
constexpr int32_t kBossType = static_cast<int32_t>(EChaType::BossEnemy);
constexpr float kQuarterTurnDegrees = 90.0f;
// Logged when no character answers to the node's object id; the text means "no such object id".
constexpr const char* kNoObject = "没有此对象id";

/// A callback that completes the node, if anyone still holds it, when the work ends.
velk::Delegate<void()> Completes(MapEventNode* node) {
  // Held weakly, so that work still pending neither keeps the node alive nor writes to one that is
  // gone; in that case the callback does nothing.
  velk::Weak<MapEventNode> weak(node);
  return velk::Delegate<void()>::Closure(nullptr, [weak] {
    if (MapEventNode* held = weak.Get()) held->isComplete = true;
  });
}

// Null without a level, and whenever the level returns no main player, so callers test the result
// before using it.
ChaState* MainPlayer() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->GetMainPlayer() : nullptr;
}

/// The five switch kinds: map object [0] on or off by [1], through its manager.
template <class Manager, void (Manager::*Set)(int32_t, bool)>
void Switch(MapEventObj* eventObj, MapEventNode* node) {
  // The setter is a template argument, so each instantiation is a plain function that fits the
  // handler table. CreateMonsterGroup uses it too, with SetUnitGroupEnable. As in the other
  // handlers that take parameters, all of them are read before Skipped() is asked, and nothing is
  // changed ahead of that return.
  NodeArgs args(eventObj, node);
  const int32_t id = args.Int(0);
  const bool on = args.Bool(1);
  if (args.Skipped()) return;
  (Manager::Instance()->*Set)(id, on);
  node->isComplete = true;
}

// Without a main player nobody receives the weapon, but the scripts are still told and the node
// still completes.
void CollectWeapon(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t weaponId = args.Int(0);
  if (args.Skipped()) return;
  // Weapon 1008 is already in the player's hands, so it is not handed over again, yet the
  // GetWeapon message below goes out for it as for the others.
  if (weaponId != kMeleeWeaponId) {
    if (ChaState* player = MainPlayer())
      CharacterManager::Instance()->CollectWeapon(player, weaponId);
  }
  SendToScripts(Key::GetWeapon, node, {velk::LuaValue(weaponId)});
  node->isComplete = true;
}

void UpdateTaskProgress(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t taskId = args.Int(0);
  const int32_t amount = args.Int(1);
  if (args.Skipped()) return;
  // The task manager takes the amount first, so a script that reacts to the message runs after the
  // change.
  ShootTaskManager::Instance()->UpdateTaskProgress(taskId, amount);
  SendToScripts(Key::UpdateTaskProgress, node, {velk::LuaValue(taskId), velk::LuaValue(amount)});
  node->isComplete = true;
}

/// A buff given by an item goes through a passive skill with no caster, so that its row's target
/// type picks who gets it.
void GiveItemBuff(int32_t buffId) {
  const auto& skills = ShootClassTables::Get().Skills();
  const auto make = skills.find(static_cast<int32_t>(ESkillClassType::PassiveSkill));
  // Without a factory for passive skills the item gives no buff; CollectThings still goes on with
  // its sound, effect and message.
  if (make == skills.end()) {
    Logger::LogError(fmt::format("item buff {}: no passive skill class", buffId));
    return;
  }
  // A skill record made up on the spot: only buffId1 is set, the other fields keep their defaults.
  auto record = std::make_shared<SkillInfo>();
  record->buffId1 = buffId;
  velk::Ref<BaseSkillObj> skill = make->second();
  skill->Init(nullptr, record, static_cast<int32_t>(ESkillClassType::PassiveSkill), false);
  ShootSkillManager::Instance()->PlaySkill(skill.Get());
}

// The count goes to the scripts only: with a count of 5 the item's buff, sound and effect are
// still given once. The node is not completed here; that is left to the scripts, which receive it
// with the GetItem message.
void CollectThings(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t itemId = args.Int(0);
  const int32_t count = args.Int(1);
  if (args.Skipped()) return;
  // A reference of its own, so that the node handed to the scripts at the end is alive even if the
  // work before it drops the event.
  velk::Ref<MapEventNode> keep(node);
  const ShootItem item = MapEventManager::Instance()->GetItemConfig(itemId);
  if (item.buffId > 0) GiveItemBuff(item.buffId);
  if (!item.itemAudio.empty())
    ShootAudioManager::Instance()->PlaySound(item.itemAudio, nullptr, true);
  if (item.getEffect > 0) {
    // The effect goes to the character that object id 0 resolves to; if there is none, it is left
    // out and the scripts are still told.
    if (ChaState* holder = NodeCharacter(0)) {
      ShootEffectManager::Instance()->CreateEffect(item.getEffect, holder,
                                                   velk::Quaternion::Identity(), false);
    }
  }
  SendToScripts(Key::GetItem, node, {velk::LuaValue(itemId), velk::LuaValue(count)});
}

void PlayDynamicViewAnim(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t viewId = args.Int(0);
  const auto anim = static_cast<ShootPreAniType>(args.Int(1));
  const bool atOnce = args.Bool(2);
  if (args.Skipped()) return;
  // With parameter 2 set the event does not wait: the node completes first and the animation gets
  // an empty callback. Otherwise the node stays open until the animation calls back through
  // Completes.
  if (atOnce) node->isComplete = true;
  DynamicViewManager::Instance()->PlayViewAnim(viewId, anim,
                                               atOnce ? velk::Delegate<void()>() : Completes(node));
}

void UpdatePlayerControlState(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const bool free = args.Bool(0);
  if (args.Skipped()) return;
  if (ChaState* player = MainPlayer()) {
    // True gives control back (origin), false takes it away (stun). The node completes even
    // without a player, so a missing one does not hold up the event.
    player->timelineControlState = free ? ChaControlState::origin : ChaControlState::stun;
  }
  node->isComplete = true;
}

void PlayUnitAnim(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const std::string anim = args.String(1);
  const bool flag = args.Bool(2);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) return;
  // The AI goes off before the animation starts, so that it does not steer the character
  // meanwhile. This handler does not switch it back on; an EnableAI node with true does. If
  // PlayEventAnim returns false, the node stays open.
  character->SetAIEnable(false);
  if (character->PlayEventAnim(anim, flag)) node->isComplete = true;
}

// Turns the character towards a direction, in spite of the name; no position is set here. The node
// completes when the 0.3 second turn calls back, and a missing character leaves it open with a
// warning.
void UpdateObjPosition(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const velk::Vector3 direction = args.Vector3(1);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogWarning(kNoObject);
    return;
  }
  character->RotateToDir(direction, kTurnTime, Completes(node));
}

void UpdateObjMoveTarget(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const velk::Vector3 target = args.Vector3(1);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogWarning(kNoObject);
    return;
  }
  // This only gives the order. The node stays open until the move calls back, so its completion
  // marks the end of the move and not its start.
  character->OrderEventMoveTo(target, Completes(node));
}

void DropItem(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t eventId = args.Int(0);
  const int32_t groupId = args.Int(1);
  const int32_t dropId = args.Int(2);
  if (args.Skipped()) return;
  // Holds the node until isComplete is written, whatever creating the pickup event does to the
  // running events in between.
  velk::Ref<MapEventNode> keep(node);
  MapEventManager::Instance()->CreateCollectItemEvent(eventId, groupId, dropId);
  node->isComplete = true;
}

void SwitchAI(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t unitId = args.Int(0);
  const int32_t aiType = args.Int(1);
  const int32_t camp = args.Int(2);
  if (args.Skipped()) return;
  velk::Ref<MapEventNode> keep(node);
  // The id is looked up among the dynamic units, not through NodeCharacter. A unit that is not
  // found is no error: GetPartner is still sent and the node completes.
  if (ChaState* unit = DynamicUnitManager::Instance()->GetUnitById(unitId)) {
    unit->SetAIType(aiType);
    CharacterManager::Instance()->ChangeChaCamp(unit, camp);
  }
  SendToScripts(Key::GetPartner, node);
  node->isComplete = true;
}

void StartNewTask(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t taskId = args.Int(0);
  if (args.Skipped()) return;
  velk::Ref<MapEventNode> keep(node);
  // The task is started before the message goes out, so scripts that handle StartNewTask run after
  // StartTask has returned.
  ShootTaskManager::Instance()->StartTask(taskId);
  SendToScripts(Key::StartNewTask, node, {velk::LuaValue(taskId)});
  node->isComplete = true;
}

// Parameter 0 of a PlayMusic node is cast to this, so the numbers are level data and must stay as
// they are. A value outside 0 to 4 matches no case and plays nothing.
enum class Layer : int32_t { Music = 0, Ambient = 1, Voice = 2, Sound = 3, UI = 4 };

void PlayMusic(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const auto layer = static_cast<Layer>(args.Int(0));
  const bool play = args.Bool(1);
  const std::string path = args.String(2);
  const bool loop = args.Bool(3);
  if (args.Skipped()) return;
  // The play flag matters to Music and Sound only, and Voice and UI use neither it nor loop. For
  // example, (3, false) calls StopAllLoopSound whatever the path, (3, true, path, true) starts a
  // loop, (3, true, path, false) plays once, and (0, false) does nothing. No case completes the
  // node.
  switch (layer) {
    case Layer::Music:
      if (play) ShootAudioManager::Instance()->PlayMusic(path, loop);
      break;
    case Layer::Ambient:
      ShootAudioManager::Instance()->PlayAmbient(path, loop);
      break;
    case Layer::Voice:
      AudioManager::Instance()->PlayVoice(path);
      break;
    case Layer::Sound:
      if (!play) {
        ShootAudioManager::Instance()->StopAllLoopSound();
      } else if (loop) {
        ShootAudioManager::Instance()->PlayLoopSound(path);
      } else {
        ShootAudioManager::Instance()->PlaySound(path, nullptr, true);
      }
      break;
    case Layer::UI:
      AudioManager::Instance()->PlayUISound(path);
      break;
  }
}

void GameSuccess(MapEventObj*, MapEventNode* node) {
  velk::Ref<MapEventNode> keep(node);
  // The skill release is cancelled before the scripts start their success handling; without a
  // release manager this step is skipped.
  if (ShootSkillReleaseManager* release = ShootSkillReleaseManager::TryInstance()) {
    release->CancelSkill();
  }
  SendToScripts(Key::GameSuccess, node);
  node->isComplete = true;
}

// Removes a character in steps: tell the scripts, update the health display, cancel its attack,
// then return it to the pool, at once or after a fade. Code outside this handler runs between the
// steps, so the character is fetched from its link again after the script and display calls. One
// that is already gone by then counts as deleted, and the node completes.
void DeleteObj(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const float fade = args.Float(1);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogError(fmt::format("DeleteObj找不到该对象{} args0{}", args.EventId(), objectId));
    return;
  }
  velk::Ref<MapEventNode> keep(node);
  // Taken before the first call that can remove the character; after such a call only what the
  // link returns may be used, not the old pointer.
  const ChaLink link(character);
  SendToScripts(Key::DeleteObj, node, {velk::LuaValue(character->chaId), velk::LuaValue(objectId)});
  // The scripts may have removed the character meanwhile.
  character = link.Get();
  if (!character) {
    node->isComplete = true;
    return;
  }
  // A character without properties, or with an HP limit of 0, has no health to show, so the
  // display is not called for it.
  if (PropertyInfo* prop = character->GetProperty(); prop && prop->GetHPLimit() > 0) {
    MapEventShow::HpChange(character->chaId, character->characterInfo.chaType, 0,
                           prop->GetHPLimit(), character->characterInfo.hpUIHeigth,
                           character->characterInfo.hpUIWidth, character->GetShield(), false);
    character = link.Get();
    if (!character) {
      node->isComplete = true;
      return;
    }
  }
  character->CancelAttack(false);
  // A fade of zero or less pools the character now. With 1.5, say, the pooling and the node's
  // completion both wait for the callback of FadeTo.
  if (fade <= 0.0f) {
    CharacterManager::Instance()->PoolClose(character);
    node->isComplete = true;
    return;
  }
  // The fade outlasts this call, so its callback captures the link and a weak pointer instead of
  // raw ones. If the character has gone when it fires, nothing is pooled, but a node that is still
  // held completes all the same.
  velk::Weak<MapEventNode> weak(node);
  character->FadeTo(fade, velk::Delegate<void()>::Closure(nullptr, [link, weak] {
                      if (ChaState* faded = link.Get()) {
                        if (CharacterManager* characters = CharacterManager::TryInstance()) {
                          characters->PoolClose(faded);
                        }
                      }
                      if (MapEventNode* held = weak.Get()) held->isComplete = true;
                    }));
}

void ChangeObjCamp(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const int32_t camp = args.Int(1);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogError(fmt::format("ChangeObjCamp找不到该对象{}  args{}", args.EventId(), objectId));
    return;
  }
  // The camp changes first, so that the passive buffs are judged for the character in its new
  // camp. Swapping the two calls would judge it in the old one.
  CharacterManager::Instance()->ChangeChaCamp(character, camp);
  ShootBuffManager::Instance()->JudgeAddPassiveBuff(character);
  node->isComplete = true;
}

void SetObjAnimController(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const std::string path = args.String(1);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogError(
        fmt::format("SetObjAnimController找不到该对象{} args:{}", args.EventId(), objectId));
    return;
  }
  // The node completes from the callback of the switch, so it stays open while the new controller
  // is not yet in place.
  character->SwitchAnimControll(path, Completes(node));
}

void SetCameraFollow(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const bool follow = args.Bool(0);
  if (args.Skipped()) return;
  ShootCameraManager::Instance()->SetFollowEnable(follow);
  node->isComplete = true;
}

void SetCameraMove(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const auto operation = static_cast<ECameraOperation>(args.Int(0));
  const float duration = args.Float(1);
  const velk::Vector3 position = args.Vector3(2);
  const velk::Vector3 angles = args.Vector3(3);
  const float fov = args.Float(4);
  if (args.Skipped()) return;
  // The one duration is passed for the position, the angles and the field of view alike, so the
  // three changes share the same length. The node completes from the camera's callback.
  ShootCameraManager::Instance()->MoveCamera(operation, 0.0f, position, duration, 0.0f, angles,
                                             duration, 0.0f, fov, duration, Completes(node));
}

void EnableAI(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const bool enable = args.Bool(1);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogError(fmt::format("EnableAI找不到该对象{}  argsid:{}", args.EventId(), objectId));
    return;
  }
  // Also the way to give a character its AI back after PlayUnitAnim, which leaves it off.
  character->SetAIEnable(enable);
  node->isComplete = true;
}

void SaveBornPosition(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const velk::Vector3 position = args.Vector3(0);
  if (args.Skipped()) return;
  // Saves the position authored in the node, not the place where the player stands at that moment.
  ShootLocalDataManager::Instance()->SetHeroPositionVector(position);
  node->isComplete = true;
}

void GamePause(MapEventObj*, MapEventNode* node) {
  // Set ahead of the pause, so the node is already complete when the battle stops, and also when
  // there is no level to pause.
  node->isComplete = true;
  if (ShootGameManager* level = ShootGameManager::TryInstance()) level->PauseBattle();
}

void PlayVoice(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const std::string path = args.String(0);
  if (args.Skipped()) return;
  // This handler serves Kind::PlaySound in spite of its name. Unlike PlayMusic it completes the
  // node, and does so before the sound starts, so the event does not wait for the sound to end.
  node->isComplete = true;
  AudioManager::Instance()->PlaySound(path);
}

void ResetFollowPos(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const float speed = args.Float(0);
  if (args.Skipped()) return;
  // The node completes when the camera calls back, not when the return is ordered.
  ShootCameraManager::Instance()->ResetFollowCameraPos(speed, Completes(node));
}

void ShowBossFeature(MapEventObj*, MapEventNode* node) {
  // The node itself is passed on, with no callback from Completes, and this handler does not mark
  // it; completing it is left to the receiver.
  ShootCameraManager::Instance()->MoveCameraToBoss(node);
}

void PauseLogic(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const bool pause = args.Bool(0);
  if (args.Skipped()) return;
  // Complete whether or not there is a level. True then pauses the battle, as GamePause does, and
  // false resumes it, so one kind covers both ends of a pause.
  node->isComplete = true;
  ShootGameManager* level = ShootGameManager::TryInstance();
  if (!level) return;
  if (pause) {
    level->PauseBattle();
  } else {
    level->ResumeBattle();
  }
}

void PlayEffect(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t objectId = args.Int(0);
  const int32_t effectId = args.Int(1);
  const velk::Vector3 offset = args.Vector3(2);
  const std::string audio = args.String(3);
  if (args.Skipped()) return;
  ChaState* character = NodeCharacter(objectId);
  if (!character) {
    Logger::LogError(kNoObject);
    return;
  }
  // The effect is started and not followed: no callback is passed, and this handler leaves
  // isComplete alone.
  character->PlayEffect(effectId, offset, audio);
}

void PlayBakeViewAnim(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t viewId = args.Int(0);
  const auto clip = static_cast<AnimType>(args.Int(1));
  if (args.Skipped()) return;
  // Completed before the clip starts and with an empty callback, so the event goes on while the
  // clip plays. PlayDynamicViewAnim is the kind that can wait for its animation.
  node->isComplete = true;
  DynamicViewManager::Instance()->PlayBakeAnim(viewId, clip, {});
}

void KillAllEnemy(MapEventObj*, MapEventNode*) {
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return;
  // A death can remove or add enemies: walk the list as it was, each in the life it had.
  std::vector<ChaLink> enemies;
  // Links are collected first because killing while walking enemysChars itself could invalidate
  // the loop's iterators.
  enemies.reserve(characters->enemysChars.size());
  for (const velk::Ref<ChaState>& enemy : characters->enemysChars)
    enemies.emplace_back(enemy.Get());
  for (const ChaLink& link : enemies) {
    ChaState* enemy = link.Get();
    // An enemy removed by an earlier death in this walk gives null, and one that died with it is
    // still there but dead; both are passed over. Bosses are skipped by type, so they survive this
    // node.
    if (!enemy || enemy->IsDead || enemy->characterInfo.chaType == kBossType) continue;
    enemy->Kill(true, false);
  }
}

/// One side of the fence around a boss: a carving box of side 2b.
void AddFence(velk::Transform* root, velk::Vector3 at, float side, bool turned) {
  velk::SceneObject* object = velk::SceneObject::Create("BossFence", root);
  velk::Transform* node = object->GetTransform();
  node->SetPosition(at);
  // The box is long along x, which suits the front and back sides. The left and right sides get a
  // quarter turn about the up axis, so that they run along z.
  if (turned) {
    node->SetRotation(velk::Quaternion::AngleAxis(kQuarterTurnDegrees, velk::Vector3::Up()));
  }
  node->SetLocalScale({side, 1.0f, 1.0f});
  auto* carve = object->AddComponent<velk::NavMeshObstacle>();
  carve->SetShape(velk::NavMeshObstacleShape::Box);
  carve->SetSize({side, 1.0f, 1.0f});
}

// Places a boss near the main player and closes both in with four fence sides. The centre moves
// half a fence half-width towards a corner that has room, which leaves the player inside the fence
// but off its middle.
void CreateEnemyByPlayerRelativePos(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t unitId = args.Int(0);
  const int32_t effectId = args.Int(1);
  const int32_t fenceSide = args.Int(2);
  if (args.Skipped()) return;
  if (effectId == 0) return;
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = MainPlayer();
  // Here the node completes although nothing was placed, so a missing player or level does not
  // keep it open.
  if (!level || !player) {
    Logger::LogError(
        fmt::format("map event {}: a boss fence needs the main player", args.EventId()));
    node->isComplete = true;
    return;
  }
  // Half the side, rounded down to a whole number: 8 gives b = 4 and h = 2, while 7 gives b = 3
  // and so sides of 6.
  const auto b = static_cast<float>(fenceSide >> 1);
  const float h = b * 0.5f;
  const velk::Vector3 p = player->Position();
  MapInfo* map = level->mapInfo.Get();
  // Without a map no point counts as reachable, so none of the corners is chosen and the centre
  // stays on the player.
  auto reach = [&](velk::Vector3 to) { return map && map->CheckPosCanBeReached(p, to); };
  const bool left = reach({p.x - b, p.y, p.z});
  const bool right = reach({p.x + b, p.y, p.z});
  const bool front = reach({p.x, p.y, p.z + b});
  const bool back = reach({p.x, p.y, p.z - b});
  velk::Vector3 centre = p;
  // The first corner whose two neighbouring directions are both reachable wins, right before left
  // and front before back. With b = 4 and the player at x 10, z 20, right and front free give the
  // centre x 12, z 22. If only opposite directions are free, such as left and right, the centre
  // stays at the player.
  if (right && front) {
    centre = {p.x + h, p.y, p.z + h};
  } else if (right && back) {
    centre = {p.x + h, p.y, p.z - h};
  } else if (left && front) {
    centre = {p.x - h, p.y, p.z + h};
  } else if (left && back) {
    centre = {p.x - h, p.y, p.z - h};
  }
  DynamicUnitManager* units = DynamicUnitManager::Instance();
  // The unit is moved before it is enabled and activated, so that it does not appear at its old
  // place first.
  units->UpdateUnitPos(unitId, centre);
  units->SetUnitEnable(unitId, true);
  units->SetUnitActive(unitId, true);
  ShootEffectManager::Instance()->CreateEffect(effectId, centre, velk::Quaternion::Identity(),
                                               false);
  velk::Transform* root = level->GetTransform();
  const float side = 2.0f * b;
  // Each side stands b away from the centre. For the centre x 12, z 22 and b = 4 they lie at z 26,
  // z 18, x 16 and x 8, with the player at x 10, z 20 between them.
  AddFence(root, centre + velk::Vector3(0, 0, b), side, false);
  AddFence(root, centre + velk::Vector3(0, 0, -b), side, false);
  AddFence(root, centre + velk::Vector3(b, 0, 0), side, true);
  AddFence(root, centre + velk::Vector3(-b, 0, 0), side, true);
  node->isComplete = true;
}

void SceneItem(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  const int32_t itemId = args.Int(0);
  const velk::Vector3 at = args.Vector3(1);
  if (args.Skipped()) return;
  // The node is held through the item lookup and the spawn, so the last write reaches a live
  // object whatever they set off.
  velk::Ref<MapEventNode> keep(node);
  const ShootItem item = MapEventManager::Instance()->GetItemConfig(itemId);
  // The item is put into the level and given to nobody; the node completes once it is spawned,
  // without waiting for a pickup.
  ShootPowerManager::Instance()->SpawnDropObj(item, at);
  node->isComplete = true;
}

}  // namespace

// Fills the table slots of the kinds handled in this file and leaves the other slots as they are.
// Each kind set here has a slot of its own, so the order of the calls does not matter. A new
// handler takes effect only once it is set here.
void AddWorldHandlers(MapEventHandlerTable& table) {
  const auto set = [&table](Kind kind, MapEventFun handler) {
    // The kind's number is the slot index, so renumbering EMapEventDoType moves the handlers along
    // with it, while level data that stores the old numbers would reach different ones.
    table[size_t(kind)] = std::move(handler);
  };
  set(Kind::CollectWeapon, CollectWeapon);
  set(Kind::UpdateTaskProgress, UpdateTaskProgress);
  set(Kind::CollectThings, CollectThings);
  set(Kind::UpdateMapDynamicGroupEnable,
      Switch<DynamicGroupManager, &DynamicGroupManager::SetGroupEnable>);
  set(Kind::UpdateMapDynamicObstacleEnable,
      Switch<DynamicObstacleManager, &DynamicObstacleManager::SetObstacleEnable>);
  set(Kind::UpdateMapDynamicViewEnable,
      Switch<DynamicViewManager, &DynamicViewManager::SetViewEnable>);
  set(Kind::UpdateMapDynamicColliderEnable,
      Switch<DynamicColliderManager, &DynamicColliderManager::SetColliderEnable>);
  set(Kind::UpdateMapDynamicEnemyEnable,
      Switch<DynamicUnitManager, &DynamicUnitManager::SetUnitEnable>);
  set(Kind::PlayDynamicViewAnim, PlayDynamicViewAnim);
  set(Kind::UpdatePlayerControlState, UpdatePlayerControlState);
  set(Kind::PlayObjAnim, PlayUnitAnim);
  set(Kind::UpdateObjPosition, UpdateObjPosition);
  set(Kind::UpdateObjMoveTarget, UpdateObjMoveTarget);
  set(Kind::DropItem, DropItem);
  set(Kind::SwitchAI, SwitchAI);
  set(Kind::StartNewTask, StartNewTask);
  set(Kind::CreateMonsterGroup,
      Switch<DynamicUnitManager, &DynamicUnitManager::SetUnitGroupEnable>);
  set(Kind::PlayMusic, PlayMusic);
  set(Kind::GameSuccess, GameSuccess);
  set(Kind::DeleteObj, DeleteObj);
  set(Kind::ChangeObjCamp, ChangeObjCamp);
  set(Kind::SetObjAnimController, SetObjAnimController);
  set(Kind::SetCameraFollow, SetCameraFollow);
  set(Kind::SetCameraMove, SetCameraMove);
  set(Kind::EnableAI, EnableAI);
  set(Kind::SaveBornPosition, SaveBornPosition);
  set(Kind::GamePause, GamePause);
  set(Kind::PlaySound, PlayVoice);
  set(Kind::ResetFollowPos, ResetFollowPos);
  set(Kind::ShowBossFeature, ShowBossFeature);
  set(Kind::PauseLogic, PauseLogic);
  set(Kind::CreatEffectById, PlayEffect);
  set(Kind::PlayBakeViewAnim, PlayBakeViewAnim);
  set(Kind::KillAllEnemy, KillAllEnemy);
  set(Kind::CreateBossEnemy, CreateEnemyByPlayerRelativePos);
  set(Kind::SceneItem, SceneItem);
}

}  // namespace Velk::ShootingGame
