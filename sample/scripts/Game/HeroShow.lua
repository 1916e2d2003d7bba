-- The hero stage: the sample's hero on a stage of its own with a camera and a light, idling, and
-- playing its show skill on request. The skill tells the scripts when its strike lands (event
-- 9041 with the model's name and "hero_show").
local Event = Native.LuaEventKey
local HeroShow = {
  ready = false,     -- the stage and the hero's model have loaded
  strikes = 0,       -- strikes reported by the show skill
  shows = 0,         -- show skills played to their end
}

local kStage = "models/HeroShow"
local kModel = "models/hero"

-- The loads' references, kept with the stage: a load whose reference is collected never completes.
local references = {}

local function Load(path, done)
  references[#references + 1] = Native.ResManager.Instance:AsyncLoad(path, function(asset)
    if asset == nil then
      error("the hero stage is missing " .. path)
    end
    done(asset)
  end)
end

function HeroShow.Open()
  if HeroShow.stage ~= nil then
    return
  end
  Load(kStage, function(stageAsset)
    HeroShow.stage = stageAsset:Instantiate(nil)
    local hero = HeroShow.stage:GetTransform():Find("Hero")
    Load(kModel, function(modelAsset)
      local model = modelAsset:Instantiate(hero)
      local manager = hero:GetSceneObject():GetComponent("HeroModelSkillActionMgr")
      for _, player in ipairs(manager.skillPlayers) do
        player.animation = model:GetComponent("Animation")
      end
      HeroShow.manager = manager
      HeroShow.ready = true
      manager:PlayIdle(nil)
    end)
  end)
end

-- The show skill, then back to the idle.
function HeroShow.PlayShow()
  HeroShow.manager:PlayShow(function()
    HeroShow.shows = HeroShow.shows + 1
  end)
end

function HeroShow.HandleEvent(id, args)
  if id == Event.SkillTriggerEvent and type(args) == "table" and args[2] == "hero_show" then
    HeroShow.strikes = HeroShow.strikes + 1
  end
end

return HeroShow
