-- The roguelike run of the sample's shooting level: the upgrade rows (one per family, five levels
-- each where a family grows), the numbers of each upgrade per level that the compiled half asks
-- for through `ShootRogueBuffConfig`, the drones the drone upgrades fly, the effects the upgrades
-- play, and the order in which level-ups offer the families, so that a run meets every one.
-- Times are in milliseconds, per-values in 1/10,000.
local Rows = {}

local kMaxLevel = 5

-- A roguelike family's level-1 row: updated every frame, growing to `maxStack`.
local function Upgrade(id, maxStack)
  return { id = id, buffType = 0, args = { 0, 0 }, maxStack = maxStack or kMaxLevel,
           firestTick = true }
end

Rows.buffs = {}
for family = 300100, 302700, 100 do
  local single = family >= 301200 and family <= 301500
  Rows.buffs[family + 1] = Upgrade(family + 1, single and 1 or kMaxLevel)
end
for _, id in ipairs({ 400401, 400501, 400601 }) do
  Rows.buffs[id] = { id = id, buffType = 0, args = { 0, 0 } }
end

-- The drones: small turrets of our side with a cannon each.
Rows.heroes = {
  [299996] = { id = 299996, name = "Drone", modelPath = "shoot/turret", chaType = 2, camp = 1,
               aiType = 1, attributeId = 299900, bodyRadius = 0.35, searchRadius = 10,
               hitEffectRadius = 0.4, followInnerDis = 1.5, followOuterDis = 3,
               followInnerDis2 = 5, followOuterDis2 = 8, cannotBeSelected = true,
               hpUIHeigth = 1.6, hpUIWidth = 0.8 },
  [299997] = { id = 299997, name = "Heavy drone", modelPath = "shoot/turret", chaType = 2,
               camp = 1, aiType = 1, attributeId = 299900, bodyRadius = 0.35, searchRadius = 10,
               hitEffectRadius = 0.4, followInnerDis = 1.5, followOuterDis = 3,
               followInnerDis2 = 5, followOuterDis2 = 8, cannotBeSelected = true,
               hpUIHeigth = 1.6, hpUIWidth = 0.8 },
}
Rows.attrs = {
  [299900] = { hp = 500, attackLower = 18, attackUpper = 24, moveSpeed = 6 },
}
Rows.weapons = {
  [2999] = { id = 2999, name = "Drone cannon", gunType = 8, ballistic = { 3 },
             attackDistance = 10, damagePer = { 6000 } },
}

-- Effect ids the upgrades and perks play.
local kEffects = {
  [346] = { "rogue_strike", 0.5 }, [347] = { "rogue_kill", 0.6 }, [350] = { "rogue_orb", -1 },
  [364] = { "rogue_leech", -1 }, [366] = { "rogue_save", 1.2 }, [367] = { "rogue_shield", -1 },
  [368] = { "rogue_heal", -1 }, [369] = { "rogue_muzzle", 0.3 }, [370] = { "rogue_muzzle", 0.3 },
  [371] = { "rogue_muzzle", 0.3 }, [372] = { "rogue_impact", 0.4 },
  [374] = { "rogue_dart", -1 }, [375] = { "rogue_blade", -1 }, [376] = { "rogue_lightning", 0.6 },
  [377] = { "rogue_trail", -1 }, [380] = { "rogue_fire", -1 },
  [381] = { "rogue_explosion", 0.8 }, [382] = { "rogue_aura", -1 },
  [383] = { "rogue_boomerang", -1 }, [384] = { "rogue_head", -1 },
  [386] = { "rogue_bottle", -1 }, [387] = { "rogue_missile", -1 },
  [389] = { "rogue_shatter", 0.6 },
}
Rows.effects = {}
for id, effect in pairs(kEffects) do
  Rows.effects[id] = { prefabPath = "effects/" .. effect[1], lifeTime = effect[2] }
end

-- Each upgrade's numbers by level, in the order the compiled half reads them.
local kLevels = {
  -- Blades: cool-down, count, orbit, hit radius, ms a turn, damage %, fixed, burst, hit
  -- interval, birth radius, ramp, alpha.
  [300101] = {
    { 3000, 3, 2.2, 0.6, 1500, 6000, 12, 4000, 400, 1.0, 300, 70 },
    { 3000, 4, 2.4, 0.6, 1400, 7000, 14, 4500, 400, 1.0, 300, 70 },
    { 2800, 5, 2.6, 0.7, 1300, 8000, 16, 5000, 350, 1.0, 300, 70 },
    { 2600, 6, 2.8, 0.7, 1200, 9000, 18, 5500, 350, 1.0, 300, 70 },
    { 0, 6, 3.0, 0.8, 1100, 10000, 20, 6000, 300, 1.0, 300, 70 },
  },
  -- Lightning: cool-down, strikes, interval, search radius, blast radius, damage %, fixed.
  [300201] = {
    { 2500, 3, 200, 9, 1.5, 8000, 20 }, { 2400, 4, 180, 9, 1.6, 9000, 22 },
    { 2300, 5, 160, 10, 1.7, 10000, 24 }, { 2200, 6, 150, 10, 1.8, 11000, 26 },
    { 2000, 8, 120, 11, 2.0, 12000, 30 },
  },
  -- Burning trail: scale, ms a point burns, radius, fixed a second, damage % a second, interval.
  [300301] = {
    { 1.0, 2000, 0.8, 30, 4000, 300 }, { 1.1, 2400, 0.9, 36, 5000, 300 },
    { 1.2, 2800, 1.0, 42, 6000, 300 }, { 1.3, 3200, 1.1, 48, 7000, 250 },
    { 1.4, 3600, 1.2, 55, 8000, 250 },
  },
  -- Drones: weapon, ms attacking, ms resting.
  [300401] = { { 2999, 5000, 3000 }, { 2999, 6000, 2500 }, { 2999, 7000, 2000 },
               { 2999, 8000, 1500 }, { 2999, 9000, 1000 } },
  [300501] = { { 2999, 4000, 4000 }, { 2999, 5000, 3500 }, { 2999, 6000, 3000 },
               { 2999, 7000, 2500 }, { 2999, 8000, 2000 } },
  -- Fire bottles: cool-down, bottles, ms burning, fire radius, throw radius, speed, fixed,
  -- damage %, hit interval.
  [300601] = {
    { 3000, 3, 2500, 1.4, 4, 9, 15, 5000, 400 }, { 3000, 4, 2800, 1.5, 4, 9, 17, 5500, 400 },
    { 3000, 5, 3100, 1.6, 5, 10, 19, 6000, 350 }, { 3000, 6, 3400, 1.7, 5, 10, 21, 6500, 350 },
    { 3000, 7, 3700, 1.8, 6, 11, 24, 7000, 300 },
  },
  -- Missiles: cool-down, missiles, interval, speed, search radius, blast radius, fixed, damage %.
  [300701] = {
    { 3000, 2, 250, 12, 12, 1.6, 25, 9000 }, { 2800, 3, 220, 12, 12, 1.7, 28, 10000 },
    { 2600, 4, 200, 13, 13, 1.8, 31, 11000 }, { 2400, 5, 180, 13, 13, 1.9, 34, 12000 },
    { 2200, 6, 150, 14, 14, 2.0, 38, 13000 },
  },
  -- Aura: radius, scale, fixed, damage %, hit interval.
  [300801] = { { 2.5, 1.0, 8, 3000, 600 }, { 2.8, 1.1, 10, 3500, 550 },
               { 3.1, 1.2, 12, 4000, 500 }, { 3.4, 1.3, 14, 4500, 450 },
               { 3.8, 1.5, 16, 5000, 400 } },
  -- Fans (both read these): cool-down, count, interval, speed, hit radius, fixed, damage %,
  -- hit interval.
  [300901] = {
    { 2500, 2, 120, 11, 0.5, 14, 6000, 600 }, { 2400, 3, 110, 11, 0.5, 16, 6500, 600 },
    { 2300, 4, 100, 12, 0.55, 18, 7000, 550 }, { 2200, 6, 90, 12, 0.6, 20, 7500, 500 },
    { 2000, 8, 80, 13, 0.6, 22, 8000, 500 },
  },
  -- Boomerangs: cool-down, count, interval, speed, ms outbound, ms braking, hit radius, fixed,
  -- damage %, hit interval.
  [301101] = {
    { 2600, 1, 200, 12, 500, 400, 0.6, 20, 7000, 400 },
    { 2500, 2, 200, 12, 500, 400, 0.6, 22, 7500, 400 },
    { 2400, 2, 180, 13, 550, 400, 0.7, 24, 8000, 350 },
    { 2300, 3, 160, 13, 550, 400, 0.7, 26, 8500, 350 },
    { 2200, 3, 150, 14, 600, 400, 0.8, 28, 9000, 300 },
  },
  -- Guns: the scout rifle, the shotgun, the rifle, the scout rifle again.
  [301201] = { { 1002 } }, [301301] = { { 1003 } }, [301401] = { { 1001 } },
  [301501] = { { 1002 } },
  -- One attribute each: attack %, hit points %, damage taken %, power gain %.
  [301601] = { { 1000 }, { 2000 }, { 3000 }, { 4000 }, { 5000 } },
  [301701] = { { 1000 }, { 2000 }, { 3000 }, { 4000 }, { 5000 } },
  [301801] = { { 500 }, { 1000 }, { 1500 }, { 2000 }, { 2500 } },
  [301901] = { { 1000 }, { 2000 }, { 3000 }, { 4000 }, { 5000 } },
  -- Modifiers: shorter cool-downs, regeneration (ms, share of the limit), longer bursts.
  [302001] = { { 1000 }, { 1500 }, { 2000 }, { 2500 }, { 3000 } },
  [302101] = { { 3000, 200 }, { 2800, 250 }, { 2600, 300 }, { 2400, 350 }, { 2000, 400 } },
  [302201] = { { 1500 }, { 3000 }, { 4500 }, { 6000 }, { 7500 } },
  -- Movement speed, pickup range, hit points again.
  [302301] = { { 800 }, { 1600 }, { 2400 }, { 3200 }, { 4000 } },
  [302401] = { { 2500 }, { 5000 }, { 7500 }, { 10000 }, { 12500 } },
  [302501] = { { 800 }, { 1600 }, { 2400 }, { 3200 }, { 4000 } },
  -- Wider ranges, faster projectiles.
  [302601] = { { 2500 }, { 4000 }, { 5500 }, { 7000 }, { 8500 } },
  [302701] = { { 2000 }, { 3500 }, { 5000 }, { 6500 }, { 8000 } },
}

-- "ShootRogueBuffConfig.GetShootRoguelikeBuff<id>Config(level)": the numbers of that level, the
-- last level's beyond it.
ShootRogueBuffConfig = {}
for id, levels in pairs(kLevels) do
  ShootRogueBuffConfig["GetShootRoguelikeBuff" .. id .. "Config"] = function(level)
    return levels[math.min(level, #levels)]
  end
end

-- Every family in the order a run offers them, three a level-up: the weapons first, then the
-- guns and attributes, the modifiers between.
Rows.picks = {
  300101, 302601, 300801, 300201, 300301, 300701, 300401, 302001, 300601, 300901, 301001,
  301101, 300501, 302201, 302701, 301201, 301301, 301401, 301501, 301601, 301701, 301801,
  301901, 302101, 302301, 302401, 302501,
}

-- What the level-up offer calls each family.
local kNames = {
  [300100] = "Blades", [300200] = "Lightning", [300300] = "Burning trail", [300400] = "Drone",
  [300500] = "Heavy drone", [300600] = "Fire bottles", [300700] = "Missiles",
  [300800] = "Damage aura", [300900] = "Spinning heads", [301000] = "Darts",
  [301100] = "Boomerangs", [301200] = "Scout rifle", [301300] = "Shotgun", [301400] = "Rifle",
  [301500] = "Scout rifle II", [301600] = "Attack", [301700] = "Health", [301800] = "Armour",
  [301900] = "Power gain", [302000] = "Quicker weapons", [302100] = "Regeneration",
  [302200] = "Longer bursts", [302300] = "Speed", [302400] = "Magnet", [302500] = "Vigour",
  [302600] = "Wider reach", [302700] = "Faster shots",
}

function RoguelikeUpgradeName(id)
  return kNames[id // 100 * 100] or tostring(id)
end

-- The upgrades a level-up offers: the next three families of the run's order, round again.
function ShootRoguelikeOffer(levelUp)
  local offer = {}
  for i = 0, 2 do
    offer[#offer + 1] = Rows.picks[((levelUp - 1) * 3 + i) % #Rows.picks + 1]
  end
  return offer
end

return Rows
