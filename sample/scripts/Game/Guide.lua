-- The new-player guide. The sample's player starts with the guide done; a scenario may run it
-- again through the world facade (SetNewGuideFinish).
local Guide = { finished = true }

function CheckNewGuideFinish()
  return Guide.finished
end

return Guide
