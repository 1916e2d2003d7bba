-- Quality levels: what the client may spend per frame at each level.
QualityConfig = {}

-- The picture of each level: main-light shadows and their map's resolution, whether moving
-- troops redraw their shadows every frame (else they are drawn with the scenery, when it is), and
-- anti-aliasing (0 none, 1 two samples, 2 four samples, 3 morphological).
local kLevels = {
  Low = { spawnsPerFrame = 1, actionsPerFrame = 1,
          shadows = false, shadowMap = 1024, movingShadows = false, aa = 0 },
  Normal = { spawnsPerFrame = 2, actionsPerFrame = 2,
             shadows = true, shadowMap = 1024, movingShadows = false, aa = 0 },
  High = { spawnsPerFrame = 4, actionsPerFrame = 3,
           shadows = true, shadowMap = 2048, movingShadows = true, aa = 3 },
  Ultimate = { spawnsPerFrame = 6, actionsPerFrame = 4,
               shadows = true, shadowMap = 2048, movingShadows = true, aa = 2 },
}

local current = kLevels.Normal

local function Apply(level)
  current = level
  local quality = Native.GameQuality.Instance
  quality:SetShadowMapResolution(level.shadowMap)
  quality:SetShadow(level.shadows)
  quality:ConfigBigWorldDynamicShadowPass(level.movingShadows)
  quality:SetAA(level.aa)
end

function QualityConfig.SetLowLevel() Apply(kLevels.Low) end
function QualityConfig.SetNormalLevel() Apply(kLevels.Normal) end
function QualityConfig.SetHighLevel() Apply(kLevels.High) end
function QualityConfig.SetUltimateLevel() Apply(kLevels.Ultimate) end

function QualityConfig.GetSpwanCountEveryFrame()
  return current.spawnsPerFrame
end

-- Effect objects (category 1) wake a member per action: a volley of a whole arm wakes in a frame.
local kEffectActions = 48
local kEffectCategory = 1

function QualityConfig.GetActionMaxCount(category)
  if category == kEffectCategory then
    return kEffectActions
  end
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
