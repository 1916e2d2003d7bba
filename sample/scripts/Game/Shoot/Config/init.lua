-- The shooting level's configuration rows, gathered from the row files listed below and served to
-- the compiled half through the global functions it calls by name. Each row file returns a table
-- of kinds ("heroes", "enemies", "attrs", "weapons", "items", "drops", "tasks", "levels",
-- "effects", "skills", "buffs", and "heroSkills": the skill ids each hero brings, by the hero's
-- config id), each a table of rows by id; a file added beside this one joins by being listed
-- here. Two files giving one id of one kind is an error that names both.
local Config = { rows = {}, sources = {} }

local kRowFiles = {
  "Game/Shoot/Config/LevelRows",
  "Game/Shoot/Config/HeroSkillRows",
  "Game/Shoot/Config/MonsterSkillRows",
  "Game/Shoot/Config/RoguelikeRows",
}

local function Merge(file, rows)
  for kind, entries in pairs(rows) do
    local merged = Config.rows[kind] or {}
    local from = Config.sources[kind] or {}
    for id, row in pairs(entries) do
      if merged[id] ~= nil then
        error(string.format("%s: %s row %s is given by %s too", file, kind, tostring(id), from[id]))
      end
      merged[id] = row
      from[id] = file
    end
    Config.rows[kind] = merged
    Config.sources[kind] = from
  end
end

for _, file in ipairs(kRowFiles) do
  Merge(file, require(file))
end

-- The row of `kind` with that id, or nil.
function Config.Row(kind, id)
  local rows = Config.rows[kind]
  return rows and rows[id]
end

local function Rows(kind)
  return function(id)
    return Config.Row(kind, id)
  end
end

GetRoleBaseHeroCSharpInfo = Rows("heroes")
GetRoleBaseEnemyCSharpInfo = Rows("enemies")
GetAttrCSharpInfo = Rows("attrs")
GetWeaponCSharpInfo = Rows("weapons")
GetTaskCSharpInfo = Rows("tasks")
GetShootItemCSharpInfo = Rows("items")
GetDropCSharpInfo = Rows("drops")
GetEffectCSharpInfo = Rows("effects")
GetSkillCSharpInfo = Rows("skills")
GetBuffCSharpInfo = Rows("buffs")

-- The roguelike levels in order, and the special drops: the level has none of the latter.
function GetRoguelikeNewLevelCSharpInfo()
  return Config.rows.levels
end

function CheckSpecialDrop()
  return nil
end

-- The damage (or heal) of one queued record, in whole hit points: the middle of the attacker's
-- attack range scaled by the record's share and the attack bonus, with the final bonuses of the
-- attacker and the defender's reduction, plus the record's fixed part. Never below 1.
function DamageValue(d, asHeal)
  local attack = 0
  local bonus, final = 0, 0
  local prop = d.attackProp
  if prop ~= nil and not Native.isnull(prop) then
    attack = (prop.attackLower + prop.attackUpper) / 2
    bonus, final = prop.attackPer, prop.finalDamagePer
  end
  local amount = attack * d.damagePer / 10000 * (1 + bonus / 10000) * (1 + final / 10000)
  local defender = d.defender
  if not asHeal and defender ~= nil and not Native.isnull(defender) then
    local guard = defender.Property
    if guard ~= nil and not Native.isnull(guard) then
      amount = amount * math.max(0, 1 - guard.finalDamageReducePer / 10000)
    end
  end
  return math.max(1, math.floor(amount + d.fixedDamage))
end

-- Effects of one template at most alive at once.
function GetShootEachEffectMaxCount()
  return 20
end

-- Seconds between the monsters' roars.
function GetAudioRoarIntervalMin()
  return 4.0
end

function GetAudioRoarIntervalMax()
  return 9.0
end

return Config
