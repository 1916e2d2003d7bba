-- Pans the big world as a player would: enters it, drags, flings and pinches from the ground to
-- the top band and back, taps the ground, flies to a far point, lets night fall, visits the small
-- world and enters the big world again. Another round of visits leaves the live objects and the
-- asset references where the first round left them.
drive.allowErrors("[Season]")
-- The sample ships no troop, skill or area content and no decoration models yet.
drive.allowErrors("not find assetbundle")
drive.allowErrors("is missing")
drive.allowErrors("environment parameters did not load")
drive.allowErrors("解析不成功")
drive.allowErrors("cur LodData is null")
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
Game.boot.Begin()
drive.wait(function() return Game.boot.step == "game" or Game.boot.step == "prompt" end)
assert(Game.boot.step == "game", "the sample's content is current")
drive.frames(10)

local world = Native.BigWorldManager.Instance
local width, height = drive.screen()
local cx, cy = width / 2, height / 2

local function count(id)
  local n = 0
  for _, event in ipairs(Game.events) do
    if event.id == id then n = n + 1 end
  end
  return n
end

local function settle(frames)
  drive.frames(frames or 20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

-- The sample's map has no terrain or decoration models yet and its blocks never report loaded, so
-- the world's first view report stands for its readiness.
local function enter(sceneType, ...)
  local views = count(9002)
  world:ChangeSceneManager(sceneType)
  if select("#", ...) > 0 then world:SendMsgToSceneMgr(0, { n = select("#", ...), ... }) end
  drive.wait(function() return count(9002) > views end, 900)
  settle()
end

local function enterBigWorld()
  enter(1)
end

local function leave()
  world:ExitSceneManager()
  drive.frames(120)  -- released loaders go after their unload delay
end

local base = drive.stats()
local baseLoaders = Native.Velk.Res.AssetSystem.GetLoaderCount()

enterBigWorld()
drive.screenshot("1-entered.png")
local views = count(9002)

-- Drags and a fling across the ground.
drive.drag(cx, cy, cx - width * 0.3, cy, 12)
settle()
drive.drag(cx, cy, cx, cy + height * 0.3, 4)  -- a quick flick flings on
settle(60)
drive.screenshot("2-panned.png")
print("world_pan: view reports " .. views .. " -> " .. count(9002))

-- Pinches out to the top band and back to the ground.
local lowest = world:GetCurCamerHeight()
for _ = 1, 6 do
  drive.pinch(cx, cy, 200, 40, 10)
end
settle(60)
print("world_pan: camera height " .. lowest .. " -> " .. world:GetCurCamerHeight())
drive.screenshot("3-top.png")
for _ = 1, 6 do
  drive.pinch(cx, cy, 40, 200, 10)
end
settle(60)
drive.screenshot("4-ground.png")

-- A tap on the ground, then a flight to a far point.
drive.tap(cx, cy)
drive.frames(10)
local target = Native.Vector3(900, 0, 900)
local arrived = false
world:MoveCameraToWorldPos(target, function() arrived = true end, nil, false)
drive.frames(300)
settle()
local center = world:GetCameraViewPortCenter()
print("world_pan: flight arrived " .. tostring(arrived) .. " at " .. center.x .. ", " .. center.y)
drive.screenshot("5-far.png")

-- Night falls.
Native.EnviromentTimeManager.Instance:UpdateEnviroment(1)  -- night
drive.frames(60)
drive.screenshot("6-night.png")

-- The small world, then the big world again: a second round of visits leaves the live objects
-- and the asset references where the first round left them.
-- Released loaders go a few seconds of real time after their last user, and the resource facade
-- sweeps them every few seconds: the count is read once that much wall time has passed.
local function measure()
  local start = os.time()
  drive.wait(function() return os.time() - start >= 9 end, 1000000)
  drive.frames(30)
  return drive.stats().objects, Native.Velk.Res.AssetSystem.GetLoaderCount()
end

leave()
enter(2, 1)
drive.screenshot("7-small.png")
leave()
local objects, loaders = measure()
enterBigWorld()
drive.screenshot("8-again.png")
leave()
enter(2, 1)
leave()
local objectsAgain, loadersAgain = measure()
print("world_pan: objects " .. base.objects .. " before, " .. objects .. " after a round, " ..
      objectsAgain .. " after two; loaders " .. baseLoaders .. ", " .. loaders .. ", " ..
      loadersAgain)
assert(loadersAgain <= loaders, "asset loaders grew from " .. loaders .. " to " .. loadersAgain)
assert(objectsAgain <= objects, "live objects grew from " .. objects .. " to " .. objectsAgain)
