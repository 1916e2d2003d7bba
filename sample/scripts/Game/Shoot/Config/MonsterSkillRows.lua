-- The monster and boss skills of the sample's shooting level, the buffs they hand out, and the
-- monsters that cast them: the warlord's fan of orbs, ring of orbs and rain of strikes, the acid
-- mother that spits poison pools, and the bombers that run at the heroes and blow themselves up.
-- Times are in seconds, damage percentages in 1/10,000.
local Rows = {}

-- A kind's rows keyed by their ids.
local function ById(list)
  local rows = {}
  for _, row in ipairs(list) do
    rows[row.id] = row
  end
  return rows
end

Rows.skills = ById({
  -- The warlord: a fan of four slow orbs from his off hand.
  { id = 910301, skillType = 2, cooldown = 8, initialCooldown = 5,
    releaseDistance = 14, fixedDamage = 60, skillAnimName = 1,
    resPath1 = "shoot/fx_boss_flare", resPath2 = "shoot/fx_orb",
    resPath3 = "shoot/fx_orb_hit" },
  -- A ring of five orbs that circles him, widening to 11 and narrowing back twice.
  { id = 910401, skillType = 2, cooldown = 22, initialCooldown = 10,
    releaseDistance = 10, fixedDamage = 35, skillAnimName = 1,
    resPath1 = "shoot/fx_orb", resPath2 = "shoot/fx_orb_hit" },
  -- Strikes on the heroes, a second after a red mark shows where each stood; he takes less
  -- damage meanwhile.
  { id = 910201, skillType = 2, cooldown = 30, initialCooldown = 16,
    releaseDistance = 20, fixedDamage = 70, buffId1 = 9811, skillAnimName = 1,
    resPath1 = "shoot/fx_boss_aura", resPath2 = "shoot/fx_strike_mark" },
  -- The acid mother's three lobbed shots, each leaving a pool that slows and poisons.
  { id = 910101, skillType = 2, cooldown = 9, initialCooldown = 3,
    releaseDistance = 12, fixedDamage = 30, skillAnimName = 1,
    resPath1 = "shoot/fx_acid_spit", resPath2 = "shoot/fx_acid",
    resPath3 = "shoot/fx_acid_mark", resPath4 = "shoot/fx_acid_pool" },
  -- A bomber swells for a moment beside a hero and blows itself up.
  { id = 900301, skillType = 2, cooldown = 0, initialCooldown = 0.5,
    releaseDistance = 2.2, fixedDamage = 120, skillAnimName = 1,
    skillAnimDuration = 1.2, resPath1 = "shoot/fx_swell",
    resPath2 = "shoot/fx_burn" },
})

Rows.buffs = ById({
  -- The acid pools: a third slower, and poison every half second while standing in one.
  { id = 9401, buffType = 1, args = { 6, -3300 }, duration = 2 },
  { id = 9501, buffType = 6, args = { 0, 6 }, tickTime = 0.5, duration = 2 },
  -- The warlord's guard while his strikes fall: a third less damage taken.
  { id = 9811, buffType = 1, args = { 21, 3300 }, duration = 15 },
})

Rows.enemies = ById({
  { id = 513, name = "The Warlord", modelPath = "shoot/brute", chaType = 7, camp = 0,
    aiType = 3, armsId = 1102, attributeId = 2330, bodyRadius = 0.9, searchRadius = 20,
    hitEffectRadius = 0.9, pursuitMax = 60, corpseTime = 2.5, moveAnimSpeed = 0.8,
    hpUIHeigth = 3.8, hpUIWidth = 1.6, bornDuration = 0.8, bornEffectId = 5,
    hitEffect = 3, deathEffectId = 4, rankPoint = 100, skillId1 = 910301,
    skillId2 = 910401, skillId3 = 910201, roarAudio = "audio/shoot_roar",
    deathAudio = "audio/shoot_fall" },
  { id = 511, name = "Acid Mother", modelPath = "shoot/brute", chaType = 6, camp = 0,
    aiType = 3, armsId = 1101, attributeId = 2310, bodyRadius = 0.8, searchRadius = 16,
    hitEffectRadius = 0.8, pursuitMax = 40, corpseTime = 1.5, moveAnimSpeed = 0.9,
    hpUIHeigth = 3.2, hpUIWidth = 1.4, bornDuration = 0.6, bornEffectId = 5,
    hitEffect = 3, deathEffectId = 4, rankPoint = 40, skillId1 = 910101,
    roarAudio = "audio/shoot_roar", deathAudio = "audio/shoot_fall" },
  { id = 512, name = "Bomber", modelPath = "shoot/grunt", chaType = 5, camp = 0,
    aiType = 4, attributeId = 2320, bodyRadius = 0.5, searchRadius = 18,
    hitEffectRadius = 0.5, pursuitMax = 40, corpseTime = 0.6, moveAnimSpeed = 1.3,
    hpUIHeigth = 2.0, hpUIWidth = 1.0, bornDuration = 0.6, bornEffectId = 5,
    hitEffect = 3, deathEffectId = 51, rankPoint = 15, skillId1 = 900301,
    deathAudio = "audio/shoot_blast" },
})

-- A bomber's end: the blast it dies in; the slam and the charge of the boss that drags the heroes
-- it hits, which its skills make by these ids.
Rows.effects = {
  [51] = { prefabPath = "shoot/fx_blast", lifeTime = 0.9 },
  [391] = { prefabPath = "shoot/fx_slam", lifeTime = 4.6 },
  [392] = { prefabPath = "shoot/fx_burrow", lifeTime = 2.4 },
  [393] = { prefabPath = "shoot/fx_strike_mark", lifeTime = 2.4 },
  [394] = { prefabPath = "shoot/fx_charge", bindPointName = "Body", lifeTime = 2.9 },
  [395] = { prefabPath = "shoot/fx_burrow", lifeTime = 1.0 },
}

Rows.attrs = {
  [2330] = { hp = 3200, attackLower = 70, attackUpper = 95, moveSpeed = 2.4 },
  [2310] = { hp = 900, attackLower = 30, attackUpper = 40, moveSpeed = 2.4 },
  [2320] = { hp = 120, attackLower = 0, attackUpper = 0, moveSpeed = 4.6 },
}

return Rows
