// Pickups on a loaded level: what each builder makes and the ids it takes, walking over an item,
// taking a weapon with the attack button, thrown weapons, drops, the stage-passed rule and the
// item records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixture/level_fixture.h"
#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/runtime/bullet/weapon_info.h"

namespace shooting_test {
namespace {

using namespace Velk::ShootingGame;

// The recorder keeps just the sub-code and completes each node at once, so pickup events run
// through without real panels; events without a node are allowed for. The item rows differ in
// type: 4 has type 1 and waits for a wound, 3 and 5 have type 2, and 5 also carries a buff.
constexpr const char* kPickupScripts = R"(
got = {}
onEvent = function(id, list)
  if id ~= 10000 or type(list) ~= "table" then return end
  got[#got + 1] = tostring(list[1])
  if list[2] then list[2].isComplete = true end
end
stagePassed = false
function GetStageIsPass() return stagePassed end
items = {
  [3] = {id = 3, model = "Models/test/potion", type = 2},
  [4] = {id = 4, model = "Models/test/potion", type = 1},
  [5] = {id = 5, model = "Models/test/potion", type = 2, buffId = 990001},
}
function GetBuffCSharpInfo(id)
  if id == 990001 then return {id = id, targetType = 3, duration = 10.0, args = {0, 0}} end
end
function GetShootItemCSharpInfo(id) return items[id] end
dropTables = {[60] = {{itemType = 2, itemId = 3, count = 5}}}
function GetDropCSharpInfo(id) return dropTables[id] end
)";

// Builds pickups through the event engine or the unit manager and reads the triggers, views and
// colliders they leave in the managers' lists.
class MapEventPickupsTest : public LevelWorld {
 protected:
  void SetUp() override {
    LevelWorld::SetUp();
    Run("ShootData = { DceShootClientReportLog = function() end }");
    Run(kPickupScripts);
    velk::test::ServeTemplate("Models/test/potion");
    velk::test::ServeTemplate("Models/Prefabs/gfx_xweapon_ts_01");
    DefineWeapon(2, "gunType = 1, ballistic = {1}, modelPath = 'Models/test/gun1'");
    ASSERT_TRUE(Load(Record()));
    events = MapEventManager::Instance();
    events->StartEvent();
    player = level->GetMainPlayer();
    ASSERT_TRUE(player);
  }

  std::vector<std::string> Got() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("got");
  }
  // New views go to the back of the list, so this is the newest one, and the list must not be
  // empty. Building another pickup changes the answer; tests that need the earlier view keep its
  // id or pointer.
  const MapDynamicView* LastView() const {
    return DynamicViewManager::Instance()->GetDynamicViews().back().Get();
  }
  const MapDynamicCollider* LastCollider() const {
    return DynamicColliderManager::Instance()->GetDynamicColliders().back().Get();
  }
  /// The trigger of an event id, or null.
  MapEventTrigger* TriggerOf(int32_t id) const {
    // A slot may be empty, so each is tested before its id is read. The list owns the result,
    // which can go when its event finishes.
    for (const velk::Ref<MapEventTrigger>& trigger : events->allTriggerList) {
      if (trigger && trigger->eventId == id) return trigger.Get();
    }
    return nullptr;
  }

  MapEventManager* events = nullptr;
  ChaState* player = nullptr;
};

TEST_F(MapEventPickupsTest, BuildsEachKindWithItsEventsAndIds) {
  const velk::Vector3 at{3, 0, 3};
  const auto one = velk::Vector3::One();
  const auto still = velk::Quaternion::Identity();
  const size_t before = events->allTriggerList.size();
  // The id just handed out is also the counter's value, so later readings of _eventId compare with
  // first. The caller gives the pickup its id, and the extra events draw theirs from the counter.
  const int32_t first = events->GenerateEventId();

  // Three triggers appear: the pickup under first, and the prompt and the card, which take the
  // counter to first + 2.
  events->CreateCollectWeaponEvent(first, 2, at, still, one, false);
  EXPECT_EQ(events->allTriggerList.size(), before + 3);
  EXPECT_EQ(events->_eventId, first + 2) << "the prompt and the card take two ids";
  const MapEventTrigger* take = TriggerOf(first);
  ASSERT_TRUE(take);
  EXPECT_EQ(take->model->runType, EMapEventRunType::Active);
  EXPECT_EQ(take->model->triggerImagePath, "STG_BT_shiqu");
  EXPECT_EQ(LastView()->position.y, 0.2f) << "a weapon lies a little above the floor";
  EXPECT_EQ(LastCollider()->mapShape.radius, 0.5f);
  EXPECT_EQ(Notices(8).back(), "10001 8 1 2 " + std::to_string(LastView()->id));

  // first + 10 is the caller's own number and leaves the counter alone. The prompt is the one
  // event that draws an id, so the counter goes from first + 2 to first + 3 and the list grows by
  // two.
  events->CreateCollectWeaponEvent(first + 10, 1008, at, still, one, false);
  EXPECT_EQ(events->allTriggerList.size(), before + 5) << "the melee form has no card";
  EXPECT_EQ(events->_eventId, first + 3);
  const MapEventTrigger* melee = TriggerOf(first + 10);
  ASSERT_TRUE(melee);
  EXPECT_EQ(melee->model->nodes.back()->doEvent, EMapEventDoType::EffectFly)
      << "its collider stays on after the pickup";

  // Item 4 has type 1, which gives it a TriggerHeal trigger. Its collider reaches three times as
  // far as a weapon's.
  events->CreateCollectItemEvent(first + 20, 4, 2, at, still, one, false);
  EXPECT_EQ(events->_eventId, first + 3) << "an item takes no id";
  EXPECT_EQ(TriggerOf(first + 20)->triggerType, EMapEventTriggerType::TriggerHeal);
  EXPECT_EQ(LastCollider()->mapShape.radius, 1.5f);

  // The scripts are asked at each build, so switching the global affects the next calls and not
  // the pickups already made.
  Run("stagePassed = true");
  const size_t built = events->allTriggerList.size();
  events->CreateCollectWeaponEvent(first + 30, 2, at, still, one, false);
  events->CreateCollectItemEvent(first + 31, 3, 1, at, still, one, false);
  EXPECT_EQ(events->allTriggerList.size(), built) << "a passed stage drops nothing";
  events->CreateCollectWeaponEvent(first + 32, 2, at, still, one, true);
  EXPECT_EQ(events->allTriggerList.size(), built + 3) << "unless told to ignore it";
}

TEST_F(MapEventPickupsTest, WalkingOverAnItemTakesItAndAHealingOneWaitsForAWound) {
  // Both items lie on the player, so distance plays no part and the type of each item decides when
  // it is taken.
  const velk::Vector3 at = player->Position();
  events->CreateCollectItemEvent(80, 4, 1, at, velk::Quaternion::Identity(), velk::Vector3::One(),
                                 false);
  const int32_t healView = LastView()->id;
  events->CreateCollectItemEvent(81, 3, 5, at, velk::Quaternion::Identity(), velk::Vector3::One(),
                                 false);
  Frame(3);
  EXPECT_EQ(Got(), std::vector<std::string>{"17"}) << "the plain item is taken at once";
  // These belong to the second item, the last one built. They are switched off but remain in the
  // managers' lists.
  EXPECT_FALSE(LastView()->IsOn());
  EXPECT_FALSE(LastCollider()->IsOn());
  EXPECT_TRUE(TriggerOf(80)) << "everybody is at full health";

  player->ForceChangeHP(player->resource->hp - 10);
  Frame(2);
  EXPECT_EQ(Got(), (std::vector<std::string>{"17", "17"}));
  for (const velk::Ref<MapDynamicView>& view : DynamicViewManager::Instance()->GetDynamicViews()) {
    if (view->id == healView) EXPECT_FALSE(view->IsOn());
  }
}

TEST_F(MapEventPickupsTest, AnItemWithABuffGivesItToThoseItsRowNames) {
  // Item 5 leads to its buff row through buffId 990001. The row's targetType 3 picks the receiver,
  // and its duration of 10 outlasts the three frames run here.
  events->CreateCollectItemEvent(85, 5, 1, player->Position(), velk::Quaternion::Identity(),
                                 velk::Vector3::One(), false);
  Frame(3);
  EXPECT_EQ(Got(), std::vector<std::string>{"17"});
  EXPECT_TRUE(player->HasBuff(990001)) << "the row's target is the main player";
}

TEST_F(MapEventPickupsTest, TheAttackButtonTakesAnOfferedWeapon) {
  events->CreateCollectWeaponEvent(90, 2, player->Position(), velk::Quaternion::Identity(),
                                   velk::Vector3::One(), false);
  // Taken while the view is the newest and read after the pickup, which works because the view is
  // switched off and not removed.
  const MapDynamicView* view = LastView();
  Frame(2);
  ASSERT_TRUE(events->currActiveEventTrigger);
  EXPECT_EQ(events->currActiveEventTrigger->eventId, 90);
  const std::vector<std::string> shown = Got();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "16"), shown.end()) << "the click prompt";
  EXPECT_NE(std::find(shown.begin(), shown.end(), "18"), shown.end()) << "the weapon card";

  ASSERT_TRUE(events->RunActiveMapEvent());
  Frame(2);
  WeaponObj* held = player->GetCurrWeaponObj(true);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->GetWeaponInfo()->id, 2);
  EXPECT_FALSE(view->IsOn());
  EXPECT_FALSE(TriggerOf(90)) << "a taken weapon's event goes";
  EXPECT_FALSE(events->currActiveEventTrigger) << "the offer ends";
}

TEST_F(MapEventPickupsTest, ATwoDropFrameGivesEachDropItsOwnViewAndCollider) {
  DynamicUnitManager* units = DynamicUnitManager::Instance();
  DropInfo drop;
  drop.itemType = 2;
  drop.itemId = 3;
  drop.count = 1;
  // No frame runs between the two drops, and the second must still get ids of its own: a shared
  // view or collider would be switched off with the first pickup taken.
  units->DropItem(drop, player);
  const int32_t firstView = LastView()->id;
  const int32_t firstCollider = LastCollider()->id;
  units->DropItem(drop, player);
  EXPECT_NE(LastView()->id, firstView);
  EXPECT_NE(LastCollider()->id, firstCollider);
  Frame(2);
  EXPECT_EQ(Got(), (std::vector<std::string>{"17", "17"})) << "both are taken, each once";

  events->CreateCollectItemEvent(95, 999, 60);
  EXPECT_FALSE(TriggerOf(95)) << "no such group";
}

TEST_F(MapEventPickupsTest, AThrownWeaponLandsWhereTheFloorEnds) {
  // At x = 9 and turned by 90 degrees the player faces along x, towards a floor that ends before x
  // = 11, where a throw of 2 units would land.
  player->transform.Get()->SetPosition({9, 0, 0});
  player->transform.Get()->SetRotation(velk::Quaternion::Euler({0, 90, 0}));
  Frame();
  WeaponObj* weapon = player->GetCurrWeaponObj(true);
  ASSERT_TRUE(weapon && weapon->weaponTRS);
  const velk::Vector3 start = player->Position();
  velk::Vector3 edge;
  ASSERT_TRUE(level->mapInfo->GetPosByRay(start, start + player->GetForward() * 2.0f, edge));
  // A guard for the setup: if the floor went on to 10.9 or beyond, landing at the edge and landing
  // 2 units ahead could hardly be told apart.
  ASSERT_LT(edge.x, start.x + 1.9f);
  const size_t before = events->allTriggerList.size();
  events->CreateCollectWeaponEvent(player, weapon);
  EXPECT_EQ(events->allTriggerList.size(), before) << "the pickup waits for the flight";
  // Twelve frames outlast the flight. The pickup is then built with its prompt and card, which
  // gives three triggers.
  for (int i = 0; i < 12; ++i)
    Frame();
  ASSERT_EQ(events->allTriggerList.size(), before + 3);
  EXPECT_NEAR(LastCollider()->position.x, edge.x, 1e-3f) << "not 2 units ahead, at the edge";
  EXPECT_NEAR(LastCollider()->position.z, edge.z, 1e-3f);
}

TEST_F(MapEventPickupsTest, AFlightThatOutlivesItsLevelDoesNothing) {
  Frame();
  WeaponObj* weapon = player->GetCurrWeaponObj(true);
  ASSERT_TRUE(weapon && weapon->weaponTRS);
  // Two things are left hanging for the quit to cut off: a weapon in flight and a pickup built
  // just before, whose loads may still be open.
  events->CreateCollectWeaponEvent(player, weapon);
  events->CreateCollectWeaponEvent(91, 2, {1, 0, 1}, velk::Quaternion::Identity(),
                                   velk::Vector3::One(), false);
  // After the quit and the flush the level and its engine are gone, so level is cleared, and
  // neither events nor player may be used below.
  level->QuitLevel();
  velk::ObjectHeap::FlushFrameEnd();
  level = nullptr;
  // As many frames as the landing test gives a flight, with loads pumped as well, so that both
  // kinds of late callback get their turn.
  for (int i = 0; i < 12; ++i) {
    velk::test::PumpLoads();
    velk::FrameLoop::Tick();
  }
  EXPECT_FALSE(MapEventManager::TryInstance()) << "no engine is made again for a late callback";
  EXPECT_FALSE(DynamicViewManager::TryInstance());
}

TEST_F(MapEventPickupsTest, KeepsKnownItemRecordsAndAsksAgainForUnknownOnes) {
  velk::LogCapture log;
  EXPECT_EQ(events->GetItemConfig(3).model, "Models/test/potion");
  Run("items[3] = nil");
  EXPECT_EQ(events->GetItemConfig(3).model, "Models/test/potion") << "kept";
  // An unknown id yields a record with id 0. It is asked for twice because a remembered miss would
  // be logged once, while two log entries show that the look-up was made again.
  EXPECT_EQ(events->GetItemConfig(99).id, 0);
  EXPECT_EQ(events->GetItemConfig(99).id, 0);
  size_t misses = 0;
  for (const velk::LogCapture::Entry& entry : log.Entries())
    misses += entry.message.find("找不到shootItemId：99") != std::string::npos ? 1 : 0;
  EXPECT_EQ(misses, 2u) << "logged on every call";
}

}  // namespace
}  // namespace shooting_test
