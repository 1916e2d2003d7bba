/*
 * Packs each notice into one call of LuaEventManager::SendEventToLua under the single number
 * kEvent. Three private helpers choose the form of the arguments: SendIntegers for whole numbers,
 * SendFloats for notices that carry a fraction, and SendList for those that carry a bool and need
 * each value to keep its own type. The notices keep no state between calls; only SendList holds
 * static storage, without a lock, so the sends must stay on one thread. A handler runs before the
 * notice returns and may send another notice itself.
 */
#include "shooting/runtime/level/map_event_show.h"

#include <deque>
#include <initializer_list>

#include "engine/lua/lua_value.h"
#include "script/lua_event_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr int32_t kEvent = ShootingShowEventKey::EventId;

// Serves the notices that consist of a sub-code alone: overload resolution prefers this plain
// function to the template below with an empty pack.
void SendIntegers(int32_t subCode) { LuaEventManager::Instance()->SendEventToLua(kEvent, subCode); }

// Widens each argument to a 64-bit integer, so HpRecover(7) sends 10 and then 7 after the event
// number. A fraction passed here would be cut off by the cast.
template <class... P>
void SendIntegers(int32_t subCode, P... values) {
  LuaEventManager::Instance()->SendEventToLua(kEvent, int64_t{subCode},
                                              static_cast<int64_t>(values)...);
}

// Sends the sub-code as a float too, so a notice has one argument type throughout:
// NotifyPowerPoint(3, 0.5f) sends 12.0, 3.0 and 0.5. A float holds whole numbers exactly up to
// 16777216, which limits the values that can travel this way.
template <class... P>
void SendFloats(int32_t subCode, P... values) {
  LuaEventManager::Instance()->SendEventToLua(kEvent, static_cast<float>(subCode),
                                              static_cast<float>(values)...);
}

/// Sends an argument list in storage kept from send to send. A send from inside a handler of
/// another (a script that hurts a character while it shows a hit) takes the next list along.
void SendList(std::initializer_list<velk::LuaValue> values) {
  // A deque, because adding an element at its end leaves references to the others valid. An outer
  // send still holds its `list` while a nested one adds storage; a vector could move that list
  // away under it.
  static std::deque<velk::LuaValueList> lists;
  static size_t depth = 0;
  // `depth` is the number of sends in progress. The first send ever finds 0 lists at depth 0 and
  // adds one; a send from its handler finds 1 list at depth 1 and adds a second, which later
  // nested sends use again.
  if (depth == lists.size()) lists.emplace_back();
  velk::LuaValueList& list = lists[depth];
  list.assign(values);
  // Raised only once the list is filled and before the event goes out, so that a send from a
  // handler takes another list and leaves this one intact.
  ++depth;
  struct Done {
    velk::LuaValueList& list;
    ~Done() {
      // The destructor runs on every way out of the send, an exception included. Emptying the list
      // here keeps the static storage from holding on to the Lua values until the next send.
      list.clear();
      --depth;
    }
  } done{list};
  LuaEventManager::Instance()->SendEventToLua(kEvent, list);
}

}  // namespace

void MapEventShow::WeaponInfoChange() { SendIntegers(ShootingShowEventKey::ShootWeaponChange); }

// Goes through the list because either number helper would cast the bool to 0 or 1, and in Lua the
// number 0 counts as true.
void MapEventShow::WeaponBulletChange(bool isCur) {
  SendList({velk::LuaValue(ShootingShowEventKey::ShootBulletChange), velk::LuaValue(isCur)});
}

void MapEventShow::TaskInfoChange() { SendIntegers(ShootingShowEventKey::ShootTaskChange); }

void MapEventShow::StopAddBullet() { SendIntegers(ShootingShowEventKey::ShootStopAddBullet); }

void MapEventShow::AddBullet(float timer) {
  SendFloats(ShootingShowEventKey::ShootAddBullet, timer);
}

void MapEventShow::HpChange(int32_t id, int32_t chaType, int32_t hp, int32_t maxhp, float hpheigth,
                            float hpwidth, int32_t shield, bool notween) {
  // Whole numbers, floats and a bool travel together here, each in its own type. The handlers
  // receive them by position, so a change of order must be made in the scripts as well.
  SendList({velk::LuaValue(ShootingShowEventKey::ShootHPChange), velk::LuaValue(id),
            velk::LuaValue(chaType), velk::LuaValue(hp), velk::LuaValue(maxhp),
            velk::LuaValue(hpheigth), velk::LuaValue(hpwidth), velk::LuaValue(shield),
            velk::LuaValue(notween)});
}

void MapEventShow::NotifyBreakEvent() { SendIntegers(ShootingShowEventKey::BreakEvent); }

void MapEventShow::ShowWeaponTitle(int32_t type, int32_t weaponid, int32_t viewid) {
  SendIntegers(ShootingShowEventKey::ShowWeaponTitle, type, weaponid, viewid);
}

void MapEventShow::NotifyGameFail(int32_t failType, float waitTime) {
  // The cancel has to come before the send: a handler of the notice may quit the level, and the
  // release manager would then be asked to cancel after it had been told that the level is over.
  ShootSkillReleaseManager::Instance()->CancelSkill();
  SendFloats(ShootingShowEventKey::GameFail, failType, waitTime);
}

void MapEventShow::HpRecover(int32_t id) { SendIntegers(ShootingShowEventKey::ShootHPRecover, id); }

void MapEventShow::NotifyTeamPlayerDie(int32_t heroID) {
  SendIntegers(ShootingShowEventKey::TeamPlayerDie, heroID);
}

void MapEventShow::NotifyPowerPoint(int32_t level, float levelProgress) {
  SendFloats(ShootingShowEventKey::PowerPointChange, level, levelProgress);
}

void MapEventShow::ClickActiveEvent() { SendIntegers(ShootingShowEventKey::ClickActiveEvent); }

void MapEventShow::GamePauseChange() { SendIntegers(ShootingShowEventKey::GamePauseChange); }

void MapEventShow::EventStart(int32_t eventid) {
  SendIntegers(ShootingShowEventKey::EventStart, eventid);
}

void MapEventShow::PowerStorageProcess(float value) {
  SendFloats(ShootingShowEventKey::powerStorageProcess, value);
}

void MapEventShow::ClosePowerStorage() { SendIntegers(ShootingShowEventKey::closePowerStorage); }

void MapEventShow::NotifyExpUpdate(int32_t level, float levelProgress) {
  SendFloats(ShootingShowEventKey::ExpUpdate, level, levelProgress);
}

void MapEventShow::NotifyLevelUp(int32_t level, float levelProgress) {
  SendFloats(ShootingShowEventKey::LevelUp, level, levelProgress);
}

void MapEventShow::NotifyPlayerResurrection() {
  SendIntegers(ShootingShowEventKey::PlayerResurrection);
}

void MapEventShow::NotifyGetChest() { SendIntegers(ShootingShowEventKey::GetChest); }

void MapEventShow::UpdateKillCount(int32_t count) {
  SendIntegers(ShootingShowEventKey::UpdateKillCount, count);
}

}  // namespace Velk::ShootingGame
