-- The heroes' skills in the sample's shooting level and the buffs they give. The captain plays the
-- skill buttons, one for each way of aiming: a mine thrown onto a ground circle, a dash along a
-- direction, an aimed shot at a chosen enemy, a self-buff on a tap, and a cannon tower placed on
-- the grid. The scout runs hers by herself: a healing bolt when the captain is down to half health,
-- and a mark on whatever she shoots that bursts on its fourth hit. Times are seconds, per-values
-- 1/10,000.
local Rows = {}

-- The skill lists of the heroes the level brings, by hero id.
Rows.heroSkills = {
  [20] = { 100101, 100501, 102701, 101501, 10601 },
  [21] = { 100601, 101401 },
}

-- What each skill button says while its skill is ready.
Rows.skillNames = {
  [100101] = "Mine", [100501] = "Dash", [102701] = "Snipe", [101501] = "Rally", [10601] = "Tower",
}

local kFx = "shoot/skills/"

Rows.skills = {
  -- Button skills (skillType 3, the tower 4); releaseType 2 circle, 3 direction, 4 enemy, 5 tap,
  -- 1 tower footprint.
  [100101] = { id = 100101, skillType = 3, releaseType = 2, cooldown = 8, initialCooldown = 1,
               consume = 10, releaseDistance = 7, releaseParam1 = 1, releaseParam2 = 8, skillAnimName = 1,
               skillAnimDuration = 0.6, fixedDamage = 140, damagePer = 0, buffId1 = 770101,
               resPath1 = kFx .. "fx_mine_flight", resPath2 = kFx .. "fx_mine",
               resPath3 = kFx .. "fx_mine_burst" },
  [100501] = { id = 100501, skillType = 3, releaseType = 3, cooldown = 10, initialCooldown = 1,
               consume = 10, releaseParam1 = 12, fixedDamage = 90, damagePer = 0,
               resPath1 = kFx .. "fx_dash_trail", resPath2 = kFx .. "fx_dash_aura",
               resPath3 = kFx .. "fx_dash_return" },
  [102701] = { id = 102701, skillType = 3, releaseType = 4, cooldown = 9, initialCooldown = 1,
               consume = 15, releaseDistance = 15, releaseParam1 = 15, fixedDamage = 320,
               damagePer = 0, resPath1 = "shoot/fx_muzzle", resPath2 = kFx .. "fx_aim_charge",
               resPath3 = kFx .. "fx_aim_mark", resPath4 = "shoot/fx_muzzle",
               resPath5 = kFx .. "fx_aim_shot", resPath6 = kFx .. "fx_aim_hit" },
  [101501] = { id = 101501, skillType = 3, releaseType = 5, cooldown = 14, initialCooldown = 1,
               consume = 5, buffId1 = 771101 },
  [10601] = { id = 10601, skillType = 4, releaseType = 1, cooldown = 15, initialCooldown = 1,
              consume = 20, param1 = 301, releaseParam1 = 2, releaseParam2 = 2 },
  -- The scout's own: a kept AI skill and a running passive.
  [100601] = { id = 100601, skillType = 2, cooldown = 12, initialCooldown = 3, skillAnimName = 1,
               fixedDamage = 250, damagePer = 1000, resPath1 = kFx .. "fx_heal_bolt",
               resPath2 = kFx .. "fx_heal" },
  [101401] = { id = 101401, skillType = 5, buffId1 = 3201, fixedDamage = 80, damagePer = 0 },
}

Rows.buffs = {
  -- The mine's burst slows what it hits for three seconds.
  [770101] = { id = 770101, buffType = 1, duration = 3, args = { 6, -4000 } },
  -- The self-buff: half again the attack and a fifth more speed for six seconds, in a gold glow.
  [771101] = { id = 771101, buffType = 1, duration = 6, effectId = { 201 },
               args = { 2, 5000, 6, 2000 } },
  -- The scout's mark: three stacks, then the burst; it fades after six seconds without a hit.
  [3201] = { id = 3201, buffType = 0, maxStack = 3, duration = 6, args = { 0, 0 } },
}

-- The tower button's preview shows the tower's model, which the aim asks for with the hero
-- function by the tower's id; the tower itself is made from its row among the level's enemies.
Rows.heroes = {
  [301] = { id = 301, chaType = 3, camp = 1, modelPath = "shoot/tower" },
}

Rows.effects = {
  [201] = { prefabPath = kFx .. "fx_glow", bindPointName = "Body", lifeTime = -1 },
}

return Rows
