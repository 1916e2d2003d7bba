-- Quality levels: what the client may spend per frame at each level.
QualityConfig = {}

local kLevels = {
  Low = { spawnsPerFrame = 1, actionsPerFrame = 1 },
  Normal = { spawnsPerFrame = 2, actionsPerFrame = 2 },
  High = { spawnsPerFrame = 4, actionsPerFrame = 3 },
  Ultimate = { spawnsPerFrame = 6, actionsPerFrame = 4 },
}

local current = kLevels.Normal

function QualityConfig.SetLowLevel() current = kLevels.Low end
function QualityConfig.SetNormalLevel() current = kLevels.Normal end
function QualityConfig.SetHighLevel() current = kLevels.High end
function QualityConfig.SetUltimateLevel() current = kLevels.Ultimate end

function QualityConfig.GetSpwanCountEveryFrame()
  return current.spawnsPerFrame
end

function QualityConfig.GetActionMaxCount(category)
  return current.actionsPerFrame
end

-- World battle effects by effect level (0 high, 1 medium, 2 low): how many effects of one asset a
-- soldier starts in one pass of an animation, and the least seconds between two spawns of one
-- effect object (-1: no limit).
local kEffectCounts = { [0] = 3, [1] = 2, [2] = 1 }
local kEffectSpawnGaps = { [0] = -1, [1] = 0.05, [2] = 0.1 }

function QualityConfig.GetEffectCountByLevel(level)
  return kEffectCounts[level] or 1
end

function QualityConfig.GetWorldEffectTotalFreq(level)
  return kEffectSpawnGaps[level] or -1
end

-- Soldier bodies: at most this many of one role at once, and how many idle bodies each kind of
-- pool keeps for reuse.
function QualityConfig.GetSordierMaxCount(roleId)
  return 120
end

function QualityConfig.GetSoldierRecoverMaxCount()
  return { 6, 6, 6 }
end

-- Soldiers go back to their pools one by one as arms leave, not all at once.
function IsOpenSoldierReceive()
  return false
end

return QualityConfig
