-- The rows of the sample's shooting level: its characters, their attribute sets and weapons, the
-- pickups and drop tables, the tasks, the roguelike levels and the effects that characters play by
-- id. Attribute percentages are in 1/10,000.
local Rows = {}

-- Characters the level's heroes are made from (ids 20 to 29, asked for by the hero function).
Rows.heroes = {
  [20] = { id = 20, name = "Captain Vel", modelPath = "shoot/hero", chaType = 1, camp = 1,
           aiType = 999, attributeId = 1100, bodyRadius = 0.45, searchRadius = 13,
           hitEffectRadius = 0.5, corpseTime = 2, moveAnimSpeed = 1, hpUIHeigth = 2.3,
           hpUIWidth = 1.3, bulletDirToTarget = 1.5, hitEffect = 3, deathEffectId = 4,
           deathAudio = "audio/shoot_fall", dialogId = 1 },
  [21] = { id = 21, name = "Scout Rhea", modelPath = "shoot/mate", chaType = 2, camp = 1,
           aiType = 1, armsId = 1002, attributeId = 1200, bodyRadius = 0.45, searchRadius = 11,
           hitEffectRadius = 0.5, followInnerDis = 2, followOuterDis = 4, followInnerDis2 = 6,
           followOuterDis2 = 9, corpseTime = 2, moveAnimSpeed = 1, hpUIHeigth = 2.2,
           hpUIWidth = 1.1, bulletDirToTarget = 1.5, hitEffect = 3, deathEffectId = 4,
           deathAudio = "audio/shoot_fall", dialogId = 2 },
}

-- Everything else the level makes: the monsters, the boss and our tower.
Rows.enemies = {
  [501] = { id = 501, name = "Raider", modelPath = "shoot/grunt", chaType = 5, camp = 0,
            aiType = 3, armsId = 1101, attributeId = 2100, bodyRadius = 0.5, searchRadius = 40,
            hitEffectRadius = 0.5, pursuitMax = 60, corpseTime = 1.2, moveAnimSpeed = 1,
            hpUIHeigth = 2.0, hpUIWidth = 1.0, bornDuration = 0.6, bornEffectId = 5,
            hitEffect = 3, deathEffectId = 4, rankPoint = 10, roarAudio = "audio/shoot_roar",
            deathAudio = "audio/shoot_fall" },
  [502] = { id = 502, name = "The Brute King", modelPath = "shoot/brute", chaType = 7, camp = 0,
            aiType = 3, armsId = 1102, attributeId = 2200, bodyRadius = 0.9, searchRadius = 20,
            hitEffectRadius = 0.9, pursuitMax = 60, corpseTime = 2.5, moveAnimSpeed = 0.8,
            hpUIHeigth = 3.8, hpUIWidth = 1.6, bornDuration = 0.8, bornEffectId = 5,
            hitEffect = 3, deathEffectId = 4, rankPoint = 100, roarAudio = "audio/shoot_roar",
            deathAudio = "audio/shoot_fall", skillId1 = 910301, skillId2 = 910401,
            skillId3 = 910201 },
  [301] = { id = 301, name = "Cannon tower", modelPath = "shoot/tower", chaType = 3, camp = 1,
            aiType = 2, armsId = 1201, attributeId = 3100, bodyRadius = 0.8, searchRadius = 13,
            hitEffectRadius = 0.8, corpseTime = 1, hpUIHeigth = 2.4, hpUIWidth = 1.2,
            hitEffect = 3, deathEffectId = 4, towerWidth = 2, towerHeight = 2 },
}

-- Attribute sets: a character's base set is its `attributeId` + its level - 1.
Rows.attrs = {
  [1100] = { hp = 2000, attackLower = 42, attackUpper = 55, moveSpeed = 5.5 },
  [1200] = { hp = 900, attackLower = 26, attackUpper = 34, moveSpeed = 5.0 },
  [2100] = { hp = 170, attackLower = 12, attackUpper = 18, moveSpeed = 3.3 },
  [2101] = { hp = 240, attackLower = 15, attackUpper = 21, moveSpeed = 3.5 },
  [2200] = { hp = 2600, attackLower = 45, attackUpper = 60, moveSpeed = 2.6 },
  [3100] = { hp = 1500, attackLower = 70, attackUpper = 90 },
}

-- Weapons. 1008 is the saber every hero carries beside its gun.
Rows.weapons = {
  [1001] = { id = 1001, name = "Rifle", modelPath = "shoot/rifle", gunType = 2, ballistic = { 1 },
             ammunitionTime = 1.6, ammunitionNumber = 12, recoilForce = 3, attackDistance = 14,
             pursuitDistance = 16, damagePer = { 10000 }, speedDownFront = 0.4,
             speedDownLeft = 0.9, speedDownAfter = 1.4, hasFirePose = true,
             canMoveInAttack = true, ammunitionAudio = "audio/shoot_reload" },
  [1002] = { id = 1002, name = "Scout rifle", modelPath = "shoot/rifle", gunType = 2,
             ballistic = { 1 }, ammunitionTime = 1.8, ammunitionNumber = 30, recoilForce = 4,
             attackDistance = 12, pursuitDistance = 14, damagePer = { 8000 }, hasFirePose = true,
             canMoveInAttack = true },
  [1003] = { id = 1003, name = "Shotgun", modelPath = "shoot/rifle", gunType = 4,
             ballistic = { 1, 1, 1, 1 }, ammunitionTime = 2.2, ammunitionNumber = 8,
             recoilForce = 14, attackDistance = 9, pursuitDistance = 11, damagePer = { 7000 },
             speedDownFront = 0.6, speedDownLeft = 1.1, speedDownAfter = 1.6, hasFirePose = true,
             canMoveInAttack = true, ammunitionAudio = "audio/shoot_reload" },
  [1008] = { id = 1008, name = "Saber", modelPath = "shoot/saber", gunType = 7, ballistic = { 5 },
             attackDistance = 2.4, damagePer = { 15000 }, canMoveInAttack = true },
  [1101] = { id = 1101, name = "Claws", gunType = 7, ballistic = { 2 }, attackDistance = 1.5,
             damagePer = { 10000 } },
  [1102] = { id = 1102, name = "Crushing blow", gunType = 7, ballistic = { 4 },
             attackDistance = 2.8, damagePer = { 10000 } },
  [1201] = { id = 1201, name = "Cannon", modelPath = "shoot/turret", gunType = 8,
             ballistic = { 3 }, attackDistance = 12, damagePer = { 10000 } },
}

-- Pickups: experience orbs that killed raiders drop, a healing orb, and the supply crate's find.
Rows.items = {
  [6] = { id = 6, model = "shoot/pickup_heal", type = 1, paras = 0, scale = 1 },
  [7] = { id = 7, model = "shoot/pickup_exp", type = 2, paras = 25, scale = 1 },
  [12] = { id = 12, model = "shoot/crate", type = 2, paras = 0, scale = 1 },
}

-- Drop tables: a raider's orb, the boss's three, and the shotgun behind the gate.
Rows.drops = {
  [1] = { { itemType = 4, itemId = 7, count = 1, dropType = 1, weight = 10000 } },
  [2] = { { itemType = 4, itemId = 7, count = 3, dropType = 1, weight = 10000 },
          { itemType = 4, itemId = 6, count = 1, dropType = 1, weight = 10000 } },
  [3] = { { itemType = 1, itemId = 1003, count = 1, dropType = 1, weight = 10000 } },
}

Rows.tasks = {
  [1] = { id = 1, taskType = 1, desc = "Defeat the raiders behind the wall", taskLimit = 7,
          unitGroupId = 1 },
  [2] = { id = 2, taskType = 1, desc = "Defeat the Brute King and his guard", taskLimit = 5,
          unitGroupId = 3 },
}

-- The hero's levels: the experience that completes each.
Rows.levels = {
  { id = 1, exp = 50 },
  { id = 2, exp = 110 },
  { id = 3, exp = 180 },
  { id = 4, exp = 280 },
  { id = 5, exp = 420 },
}

-- Effects that characters play by id.
Rows.effects = {
  [3] = { prefabPath = "shoot/fx_hit", bindPointName = "Body", lifeTime = 0.4 },
  [4] = { prefabPath = "shoot/fx_death", lifeTime = 0.8 },
  [5] = { prefabPath = "shoot/fx_born", lifeTime = 0.7 },
  [6] = { prefabPath = "shoot/fx_fence", lifeTime = -1 },
}

return Rows
