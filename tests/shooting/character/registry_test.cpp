#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/skills/base_buff_obj.h"

namespace {

using Velk::ShootingGame::Shape;

class RegistryTest : public shooting_test::CharacterWorld {
 protected:
  void SetUp() override {
    CharacterWorld::SetUp();
    DefineAttr(100, "hp = 100");
    // A searcher of our side that targets by its record (aiType 3 lets it search).
    DefineCharacter(5001,
                    "chaType = 5, camp = 1, aiType = 3, attributeId = 100, level = 1, "
                    "searchRadius = 10, pursuitMax = 20, bodyRadius = 0.5");
    DefineCharacter(5002, "chaType = 5, camp = 0, attributeId = 100, level = 1, bodyRadius = 0.5");
    DefineCharacter(5003, "chaType = 5, camp = 2, attributeId = 100, level = 1, bodyRadius = 0.5");
  }
};

TEST_F(RegistryTest, TheSearchTakesTheNearestAndKeepsItWhileItMay) {
  ChaState* searcher = Spawn(5001);
  // Switched off so that no behaviour moves it; the search still runs.
  searcher->AIEnabled = false;
  ChaState* far = Spawn(5002, {6, 0, 0});
  ChaState* tieA = Spawn(5002, {0, 0, 4});
  ChaState* tieB = Spawn(5002, {0, 0, -4});
  Spawn(5003, {1, 0, 0});
  Step();
  EXPECT_EQ(searcher->GetAttackTarget(), tieA);

  // Within its switch cool-down a nearer enemy does not take over.
  ChaState* near = Spawn(5002, {2, 0, 0});
  Step();
  EXPECT_EQ(searcher->GetAttackTarget(), tieA);
  searcher->changeAttackTargetCD = 0;
  Step();
  EXPECT_EQ(searcher->GetAttackTarget(), near);

  EXPECT_NE(far, tieB);
}

TEST_F(RegistryTest, PursuitKeepsATargetBeyondTheSearchDistance) {
  ChaState* searcher = Spawn(5001);
  searcher->AIEnabled = false;
  ChaState* target = Spawn(5002, {5, 0, 0});
  Step();
  ASSERT_EQ(searcher->GetAttackTarget(), target);
  target->transform->SetPosition({15, 0, 0});
  searcher->changeAttackTargetCD = 0;
  Step();
  EXPECT_EQ(searcher->GetAttackTarget(), target);

  // Beyond both distances it is dropped, and the nearest candidate is taken in the same pass.
  target->transform->SetPosition({25, 0, 0});
  ChaState* other = Spawn(5002, {8, 0, 0});
  searcher->changeAttackTargetCD = 0;
  Step();
  EXPECT_EQ(searcher->GetAttackTarget(), other);
}

TEST_F(RegistryTest, LockedGroupsAndTargetsThatLeaveTheirLife) {
  ChaState* searcher = Spawn(5001);
  searcher->AIEnabled = false;
  ChaState* other = Spawn(5002, {2, 0, 0});
  ChaState* grouped = Spawn(5002, {5, 0, 0});
  grouped->unitGroupId = 4;
  searcher->LockAttackGroupId = 4;
  Step();
  EXPECT_EQ(searcher->GetAttackTarget(), grouped);

  // A target that went back to its pool and was reused is no longer the target.
  grouped->Kill(false, false);
  Step(2);
  searcher->SetAttackTarget(grouped);
  EXPECT_EQ(searcher->GetAttackTarget(), grouped);
  ChaState* reused = Spawn(5002, {5, 0, 0});
  ASSERT_EQ(reused, grouped);
  EXPECT_EQ(searcher->GetAttackTarget(), nullptr);
  EXPECT_NE(other, nullptr);
}

TEST_F(RegistryTest, ShapeSearches) {
  ChaState* ours = Spawn(5001);
  ChaState* a = Spawn(5002, {3, 0, 0});
  ChaState* b = Spawn(5002, {1, 0, 0});
  Spawn(5003, {2, 0, 0});

  auto hits = registry->SearchTargetByPos(Shape(5.0f), {}, 0, 0, -1, true);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].Get(), b);
  EXPECT_EQ(hits[1].Get(), a);
  hits = registry->SearchTargetByPos(Shape(5.0f), {}, 0, 0, b->chaId, false);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].Get(), a);
  // Camp 1 and camp 2 both search our side.
  for (int camp : {1, 2}) {
    hits = registry->SearchTargetByPos(Shape(1.0f), {}, 0, camp, -1, false);
    ASSERT_EQ(hits.size(), 1u) << camp;
    EXPECT_EQ(hits[0].Get(), ours);
  }
  // Nothing hit gives an empty list that holds no memory.
  hits = registry->SearchTargetByPos(Shape(0.1f), {50, 0, 50}, 0, 0, -1, true);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(hits.capacity(), 0u);
}

TEST_F(RegistryTest, QueriesAndRemovalAtTheNextUpdate) {
  EXPECT_FALSE(registry->GetAllTower().has_value());
  EXPECT_FALSE(registry->GetAllTeamPlayer().has_value());
  EXPECT_TRUE(registry->CheckIsFullHp());
  DefineCharacter(5004, "chaType = 3, camp = 1, attributeId = 100, level = 1");
  DefineCharacter(5005, "chaType = 2, camp = 1, attributeId = 100, level = 1, dialogId = 77");
  ChaState* tower = Spawn(5004);
  ChaState* mate = Spawn(5005);
  ASSERT_TRUE(registry->GetAllTower().has_value());
  EXPECT_EQ(registry->GetAllTower()->front().Get(), tower);
  EXPECT_EQ(registry->GetChaStateByDialogId(77), mate);
  EXPECT_EQ(registry->GetChaStateByConfigId(5005), mate);
  EXPECT_EQ(registry->originalOurChars.size(), 1u);
  mate->ForceChangeHP(1);
  EXPECT_FALSE(registry->CheckIsFullHp());

  registry->RemoveCharacter(mate);
  EXPECT_EQ(registry->GetChaStateById(mate->chaId), mate);
  Step();
  EXPECT_EQ(registry->GetChaStateById(mate->chaId), nullptr);
  EXPECT_EQ(registry->originalOurChars.size(), 1u);
}

TEST_F(RegistryTest, CampChangesMoveBetweenTheLists) {
  ChaState* enemy = Spawn(5002);
  registry->ChangeChaCamp(enemy, 1);
  EXPECT_EQ(registry->enemysChars.size(), 0u);
  ASSERT_EQ(registry->ourChars.size(), 1u);
  // A character closed before its change leaves its new list with its queued removal.
  registry->PoolClose(enemy);
  registry->ChangeChaCamp(enemy, 0);
  Step();
  EXPECT_TRUE(registry->ourChars.empty());
  EXPECT_TRUE(registry->enemysChars.empty());
}

/// Runs `onTick` in every buff step of its holder.
class HookBuff : public Velk::ShootingGame::BaseBuffObj {
 public:
  std::function<void()> onTick;
  void DoUpdate() override {
    if (onTick) onTick();
  }
};

TEST_F(RegistryTest, ASummonACampChangeAndAReturnDuringTheStepsLeaveEachStepOnce) {
  ChaState* first = Spawn(5002, {0, 0, 0});
  ChaState* turned = Spawn(5002, {3, 0, 0});
  ChaState* returned = Spawn(5002, {6, 0, 0});
  ChaState* last = Spawn(5002, {9, 0, 0});
  ChaState* summoned = nullptr;
  // Enemies step from the last listed to the first: the hook runs before the others step.
  auto hook = velk::MakeRef<HookBuff>();
  hook->buffInfo.id = 101;
  hook->buffInfo.firestTick = true;
  hook->onTick = [&] {
    if (summoned) return;
    summoned = registry->CreateCharacter(5002, 1, {12, 0, 0}, 0, 1, 0, 0, true, {});
    registry->ChangeChaCamp(turned, 1);
    registry->PoolClose(returned);
  };
  last->AddBuff(hook.Get());
  for (ChaState* character : {first, turned, returned, last})
    character->SetImmuneTime(1.0f);
  Step();
  ASSERT_NE(summoned, nullptr);
  // Every other character stepped once, the one returned to its pool included; the one that
  // changed sides after our side's walk waits for the next frame rather than stepping twice.
  for (ChaState* character : {first, returned, last})
    EXPECT_NEAR(character->GetImmuneTime(), 0.9f, 1e-4f) << character->chaId;
  EXPECT_EQ(turned->GetImmuneTime(), 1.0f);
  ASSERT_EQ(registry->ourChars.size(), 1u);
  EXPECT_EQ(registry->ourChars.front().Get(), turned);
  Step();
  EXPECT_EQ(registry->GetChaStateById(returned->chaId), nullptr);
  EXPECT_EQ(registry->GetChaStateById(summoned->chaId), summoned);
  EXPECT_NEAR(turned->GetImmuneTime(), 0.9f, 1e-4f);
  EXPECT_NEAR(first->GetImmuneTime(), 0.8f, 1e-4f);
}

TEST_F(RegistryTest, RecordsComeFromTheScriptsByTheIdsLeadingDigits) {
  const struct {
    int id;
    const char* function;
  } cases[] = {{2001, "GetRoleBaseHeroCSharpInfo"},   {20345, "GetRoleBaseHeroCSharpInfo"},
               {29, "GetRoleBaseHeroCSharpInfo"},     {1999, "GetRoleBaseEnemyCSharpInfo"},
               {30001, "GetRoleBaseEnemyCSharpInfo"}, {-5, "GetRoleBaseEnemyCSharpInfo"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(CharacterManager::CharacterConfigFunction(c.id), c.function) << c.id;
  }
  // Unknown ids give empty records; attribute sets are clones of one cached set.
  EXPECT_EQ(registry->GetCharacterConfigById(424242).id, 0);
  EXPECT_EQ(registry->GetPropertyConfigById(999)->ratio, 1.0f);
  auto first = registry->GetPropertyConfigById(100);
  first->hp = 5;
  EXPECT_EQ(registry->GetPropertyConfigById(100)->hp, 100);

  // Runtime ids go on across levels.
  const int before = CharacterManager::GetCharacterId();
  Spawn(5002);
  registry->DestroySelf();
  registry = CharacterManager::Instance();
  EXPECT_EQ(Spawn(5002)->chaId, before + 1);
}

TEST_F(RegistryTest, TheModelsArrivalServesTheLifeThatHoldsTheCharacter) {
  using Created = CharacterManager::CreateCallback;
  // The first of a model loads it; the arrival finds the record copied and the character listed.
  std::vector<std::string> seen;
  auto note = [&seen, this](const char* name) {
    return Created::Closure(nullptr, [&seen, this, name](ChaState* character) {
      const bool listed = registry->GetChaStateById(character->chaId) == character;
      seen.push_back(std::string(name) + " " + std::to_string(character->characterInfo.id) +
                     (listed ? " listed" : " unlisted"));
    });
  };
  ChaState* first = registry->CreateCharacter(5002, 1, {}, 0, 1, 0, 0, true, note("first"));
  EXPECT_FALSE(first->IsSetViewed);
  velk::test::PumpLoads();
  // A second of the same, already loaded model may be answered at once.
  registry->CreateCharacter(5002, 1, {3, 0, 0}, 0, 1, 0, 0, true, note("second"));
  velk::test::PumpLoads();
  EXPECT_EQ(seen, (std::vector<std::string>{"first 5002 listed", "second 5002 listed"}));

  // Closed before its model came, a character runs no callback; taken again meanwhile, the
  // arrival runs the callback of its new life, once.
  DefineCharacter(5006, "chaType = 5, camp = 0, attributeId = 100, level = 1");
  DefineCharacter(5007, "chaType = 5, camp = 0, attributeId = 100, level = 1");
  ChaState* closed = registry->CreateCharacter(5006, 1, {}, 0, 1, 0, 0, true, note("closed"));
  ChaState* early = registry->CreateCharacter(5007, 1, {}, 0, 1, 0, 0, true, note("old life"));
  ASSERT_FALSE(early->IsSetViewed);
  registry->PoolClose(closed);
  registry->PoolClose(early);
  ChaState* again = registry->CreateCharacter(5007, 1, {}, 0, 1, 0, 0, true, note("new life"));
  ASSERT_EQ(again, early);
  seen.clear();
  velk::test::PumpLoads();
  EXPECT_EQ(seen, std::vector<std::string>{"new life 5007 listed"});
  EXPECT_TRUE(closed->IsSetViewed);
  EXPECT_TRUE(again->IsSetViewed);
}

}  // namespace
