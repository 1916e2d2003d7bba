-- Tunables that the client reads by name through GlobalConfig.<function>.
GlobalConfig = {}

local kSeasonCount = 1
local kMaxScriptMemoryMb = 0 -- 0: never collect on the client's asset release

function GlobalConfig.GetSeasonNum()
  return kSeasonCount
end

function GlobalConfig.GetMaxMonoUsedSize()
  return kMaxScriptMemoryMb
end

function GlobalConfig.GetServerAOILayer()
  return { 0, 1, 2 }
end

return GlobalConfig
