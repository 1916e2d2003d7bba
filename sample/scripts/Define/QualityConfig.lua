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

return QualityConfig
