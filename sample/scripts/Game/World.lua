-- The world map as the sample plays it: the stage that the world's scenes look for (the world
-- camera and the sun), entering and leaving the big world and the small world, the phase of the
-- day, and the view reports: each area the camera shows is sent to the game server, which answers
-- with the number of areas it has heard of.
local Event = Native.LuaEventKey
local World = {
  scene = nil,        -- "big" or "small" while a world is entered
  ready = false,      -- the entered world has loaded (InitAllMapLoaded)
  viewReports = 0,    -- view areas sent to the server
  serverViews = 0,    -- view areas the server says it has heard of
  lastView = nil,     -- {x, z, width, depth, height} of the last area sent
  raining = false,    -- rain falls on the big world (it starts again on every visit)
}

local kStagePaths = { "world/camera", "world/MainLight" }
local kBigWorld = 1
local kSmallWorld = 2
local kViewReport = 1101
local kViewAnswer = 1102
local kDay = 0
local kNight = 1
-- The player's city stands on a dry meadow near the middle of the map that velk-mapgen makes
-- from its default seed; a small world opens over its middle.
local kPlayerCity = { x = 654, y = 602 }
local kSmallWorldMiddle = { x = 80, y = 80 }

local stage = {}
-- The loads of the stage's assets: a load whose reference is collected never completes, and the
-- stage keeps its assets for as long as it stands.
local stageReferences = {}

-- The sample never leaves its start scene, whose logo screen would stay in front of the world and
-- take its touches: the world puts it away when it opens.
local kStartScreen = { "LogoCanvas", "LogoCamera" }

local function PutStartScreenAway()
  for _, name in ipairs(kStartScreen) do
    local object = Native.SceneObject.Find(name)
    if object ~= nil then
      object:SetActive(false)
    end
  end
end

-- The stage is made once and kept across visits: the scenes find it by name. `done` runs once it
-- stands.
local function MakeStage(done)
  if #stage == #kStagePaths then
    done()
    return
  end
  local waiting = #kStagePaths
  for i, path in ipairs(kStagePaths) do
    stageReferences[i] = Native.ResManager.Instance:AsyncLoad(path, function(asset)
      if asset == nil then
        error("the world stage is missing " .. path)
      end
      stage[i] = asset:Instantiate(nil)
      waiting = waiting - 1
      if waiting == 0 then
        done()
      end
    end)
  end
end

local function Enter(sceneType, scene, ...)
  local message = { n = select("#", ...), ... }
  World.ready = false
  World.scene = scene
  MakeStage(function()
    PutStartScreenAway()
    local world = Native.BigWorldManager.Instance
    world:ChangeSceneManager(sceneType)
    if message.n > 0 then
      world:SendMsgToSceneMgr(0, message)
    end
    Native.EnviromentTimeManager.Instance:UpdateEnviroment(kDay)
  end)
end

function World.EnterBigWorld()
  Enter(kBigWorld, "big")
end

function World.EnterSmallWorld(mapId)
  Enter(kSmallWorld, "small", mapId)
end

function World.Leave()
  -- Night shading stays switched on after a blend back to day until a phase is asked for again;
  -- the small world has no phases, so the day is asked for on the way out.
  if World.scene == "big" then
    Native.EnviromentTimeManager.Instance:UpdateEnviroment(kDay)
  end
  Native.BigWorldManager.Instance:ExitSceneManager()
  World.scene = nil
  World.ready = false
end

-- Shows or hides the stage (another scene, as the shooting level, brings a camera of its own).
function World.SetStageShown(shown)
  for _, object in ipairs(stage) do
    if not Native.isnull(object) then
      object:SetActive(shown)
    end
  end
end

function World.SetNight(night)
  Native.EnviromentTimeManager.Instance:UpdateEnviroment(night and kNight or kDay)
end

-- Rain over the big world: the world camera carries the falling rain and the world takes the
-- rainy look. It is kept for the next visits; it falls only while the big world is entered.
function World.SetRain(rain)
  World.raining = rain
  if World.scene ~= "big" or not World.ready then
    return
  end
  local manager = Native.RainManager.Instance
  if rain then
    manager:Run()
  else
    manager:StopfadeOut(false)
  end
end

-- The area of interest: centre and size on the ground, the camera's height, whether it is in the
-- server's highest band, and whether it is only a preview.
local function SendView(center, size, height, beyond, preview)
  local view = { center.x, center.y, size.x, size.y, height }
  World.lastView = view
  World.viewReports = World.viewReports + 1
  local body = string.format("%.2f %.2f %.2f %.2f %.2f %d %d", view[1], view[2], view[3], view[4],
                             view[5], beyond and 1 or 0, preview and 1 or 0)
  Native.NetManager.Instance:SendBytesMsg(kViewReport, body)
end

-- Where the camera opens when a world is entered (the client asks by this global name).
function GetPlayerPos()
  return World.scene == "small" and kSmallWorldMiddle or kPlayerCity
end

function World.HandleEvent(id, args)
  if id == Event.InitAllMapLoaded then
    World.ready = true
    -- The world's sounds are heard from its camera (the sample's world camera is no base camera
    -- of the camera manager, which would have the listener follow it).
    local camera = Native.BigWorldManager.Instance:GetCurMainCamera()
    Native.AudioListenerManager.Instance:SetFollowCamera(camera)
    if World.raining then
      World.SetRain(true)
    end
  elseif id == Event.UpdateMapInfo then
    -- The five values may come as they are or as one list.
    local values = args
    if #args == 1 and type(args[1]) == "table" then
      values = args[1]
    end
    SendView(values[1], values[2], values[3], values[4], values[5])
  end
end

function World.HandleMsg(id, body)
  if id ~= kViewAnswer then
    return false
  end
  World.serverViews = tonumber(body) or World.serverViews
  return true
end

return World
