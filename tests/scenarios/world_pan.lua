-- Pans the big world as a player would: enters it, drags, flings and pinches from the ground to
-- the top band and back, taps the ground, flies to a far point, lets night fall, visits the small
-- world and enters the big world again. The game server hears of every new view area. After
-- leaving, the asset loaders and references are back at their level from before the first visit,
-- and another round of visits leaves the live objects where the first round left them.
drive.startGame()

local world = Native.BigWorldManager.Instance
local World = Game.world
local width, height = drive.screen()
local cx, cy = width / 2, height / 2

local function settle(frames)
  drive.frames(frames or 20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

local function center()
  local c = world:GetCameraViewPortCenter()
  return c.x, c.y
end

-- The server has answered every view area sent so far.
local function heardAll()
  drive.wait(function() return World.serverViews == World.viewReports end, 300)
end

local function entered(enter)
  enter()
  drive.wait(function() return World.ready end, 900)
  settle()
end

local function leave()
  World.Leave()
  drive.frames(120)  -- released loaders go after their unload delay
end

local Assets = Native.Velk.Res.AssetSystem
-- The world's stage (its camera and its sun) is loaded on the first visit and kept for the next.
local kStageAssets = 2
local base = drive.stats()
local baseLoaders, baseReferences = Assets.GetLoaderCount(), Assets.GetReferenceCount()

entered(World.EnterBigWorld)
heardAll()
assert(World.viewReports > 0, "entering the world reports its view area")
drive.frames(60)  -- the water of the farther blocks comes a little later
drive.screenshot("1-entered.png")

-- Drags and a fling across the ground move the view, and the server hears of the new areas.
local reports = World.serverViews
local x0, z0 = center()
-- The first drag starts on open ground below the player's castle: one that starts on the castle
-- is the castle's own once its picking shape has loaded, which on a loaded machine comes later.
drive.drag(cx, cy + height * 0.3, cx - width * 0.3, cy + height * 0.3, 12)
settle()
local x1, z1 = center()
assert(math.abs(x1 - x0) > 5, "a drag moves the view (" .. x0 .. " -> " .. x1 .. ")")
drive.drag(cx, cy, cx, cy + height * 0.3, 4)  -- a quick flick flings on
settle(60)
local x2, z2 = center()
assert(math.abs(z2 - z1) > 5, "a fling moves the view (" .. z1 .. " -> " .. z2 .. ")")
heardAll()
assert(World.serverViews > reports, "the server hears of the new view areas")
drive.screenshot("2-panned.png")

-- Pinches out to the top band and back to the ground.
local lowest = world:GetCurCamerHeight()
for _ = 1, 8 do
  drive.pinch(cx, cy, 200, 40, 10)
end
settle(60)
local top = world:GetCurCamerHeight()
print("world_pan: camera height " .. lowest .. " -> " .. top)
assert(top > lowest + 150, "pinching out climbs to the top band")
drive.frames(90)  -- the far land and the clouds come in
drive.screenshot("3-top.png")
for _ = 1, 8 do
  drive.pinch(cx, cy, 40, 200, 10)
end
settle(60)
assert(world:GetCurCamerHeight() < top - 150, "pinching in comes back to the ground")
drive.frames(60)
drive.screenshot("4-ground.png")

-- The mouse's wheel zooms as a pinch does: a long turn out, a quick flick of a few notches back
-- in (they reach the game in one frame), then a long turn in.
local beforeWheel = world:GetCurCamerHeight()
drive.wheel(cx, cy, -1, 30)
settle()
local wheeledOut = world:GetCurCamerHeight()
drive.wheel(cx, cy, 3, 1)
settle()
local flicked = world:GetCurCamerHeight()
drive.wheel(cx, cy, 1, 30)
settle()
local wheeledIn = world:GetCurCamerHeight()
print("world_pan: the wheel took the camera " .. beforeWheel .. " -> " .. wheeledOut .. " -> " ..
      flicked .. " -> " .. wheeledIn)
assert(wheeledOut > beforeWheel + 5, "the wheel turned toward the user zooms out")
assert(flicked < wheeledOut - 1, "a flick of the wheel away from the user zooms in")
assert(wheeledIn < beforeWheel + 5, "a long turn of the wheel zooms back to the ground")

-- A tap on the ground, then a flight to a far point.
drive.tap(cx, cy)
drive.frames(10)
local target = Native.Vector3(900, 0, 900)
local arrived = false
world:MoveCameraToWorldPos(target, function() arrived = true end, nil, false)
drive.wait(function() return arrived end, 900)
settle()
local fx, fz = center()
print("world_pan: flight arrived at " .. fx .. ", " .. fz)
assert(math.abs(fx - 900) < 40 and math.abs(fz - 900) < 40, "the flight ends over its target")
heardAll()
drive.frames(60)
drive.screenshot("5-far.png")

-- Night falls.
World.SetNight(true)
drive.frames(90)
assert(Native.EnviromentTimeManager.Instance:GetCurTime() == 1, "night has fallen")
drive.screenshot("6-night.png")
World.SetNight(false)
drive.frames(90)

-- The small world, then the big world again. Leaving gives back every asset reference that the
-- visits took but the stage's. The live objects are compared with their level after the first round, not before
-- it: the map's pool of decoration placements is shared by all worlds and never shrinks, so the
-- first visit fills it (some thousands of idle placements) and later visits reuse them.
-- Released loaders go a few seconds of real time after their last user, and the resource facade
-- sweeps them every few seconds: the counts are read once that much time has passed. The drive's
-- real time moves with its frames, so the wait is counted in frames (nine seconds of them).
local function measure()
  drive.frames(270 + 30)
  return drive.stats().objects, Assets.GetLoaderCount(), Assets.GetReferenceCount()
end

leave()
entered(function() World.EnterSmallWorld(1) end)
drive.frames(60)
drive.screenshot("7-small.png")
leave()
local objects, loaders, references = measure()
entered(World.EnterBigWorld)
drive.frames(60)
drive.screenshot("8-again.png")
leave()
entered(function() World.EnterSmallWorld(1) end)
leave()
local objectsAgain, loadersAgain, referencesAgain = measure()
print("world_pan: objects " .. base.objects .. " before, " .. objects .. " after a round, " ..
      objectsAgain .. " after two; loaders " .. baseLoaders .. ", " .. loaders .. ", " ..
      loadersAgain .. "; references " .. baseReferences .. ", " .. references .. ", " ..
      referencesAgain .. "; view areas heard " .. World.serverViews)
for round, counts in ipairs({ { loaders, references }, { loadersAgain, referencesAgain } }) do
  assert(counts[1] <= baseLoaders, "round " .. round .. " left " .. counts[1] ..
         " asset loaders, " .. baseLoaders .. " before the first visit")
  assert(counts[2] <= baseReferences + kStageAssets, "round " .. round .. " left " ..
         counts[2] .. " asset references, " .. baseReferences .. " before the first visit")
end
assert(objectsAgain <= objects, "live objects grew from " .. objects .. " to " .. objectsAgain)
