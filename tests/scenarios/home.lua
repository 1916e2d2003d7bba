-- The home island, reached from the world's HUD: a framed island of tiles with grass, crops and
-- shadows. A tile off its front is unlocked: the border moves round it and it becomes walkable. A
-- building is placed: the dotted route between two points bends round it, and a tap on it reaches
-- the scripts with its id. A crop is sown, the sheep shorn, a log flown onto the woodpile and an
-- apple dropped from the fruit tree, each with its sound. Back in the world and home again, and
-- out once more: the live objects and the asset references are back where the first visit left
-- them.
drive.startGame()
local Panels = require("UI/Panels")
local Hud = require("UI/HudPanel")
local Widgets = require("UI/Widgets")
local Home = Game.home
local width, height = drive.screen()

local function TapOn(widget)
  drive.tap(Widgets.ScreenCenter(widget))
end

local function Screen(x, y, z)
  local at = Home.View().camera:WorldToScreenPoint(Native.Vector3(x, y, z))
  return at.x, at.y
end

-- The resource facade lets go of unused assets every three seconds, and a released loader goes
-- three seconds of real time after that; the world streams its blocks back in meanwhile: the
-- level is read once the count holds still. The drive's real time moves with its frames, so the
-- wait is counted in frames (seven seconds of them): a wait on the wall clock plays fewer frames
-- on a busy machine and may read the loaders before they go.
local function Settled()
  drive.frames(210)
  local last = -1
  for _ = 1, 40 do
    drive.frames(30)
    local now = drive.stats().objects
    if now == last then
      break
    end
    last = now
  end
  return { objects = drive.stats().objects, census = drive.census() }
end

local function Count(census, pattern)
  local n = 0
  for name, count in pairs(census) do
    if string.find(name, pattern) then
      n = n + count
    end
  end
  return n
end

Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
if not Panels.IsOpen("Hud") then
  Panels.Open("Hud")
end
drive.wait(function() return Panels.IsOpen("Hud") end)
drive.frames(30)
drive.screenshot("0-world.png")

-- Home from the HUD.
TapOn(Hud.Button("Home"))
drive.wait(function() return Home.ready end, 900)
drive.frames(120)
drive.screenshot("1-island.png")
local changed = drive.difference("0-world.png", "1-island.png")
assert(changed > 0.5, string.format("the island takes the screen (%.2f of it changed)", changed))

-- The tile off the front: water first, then ground framed by the border.
local navigation = Native.HomeNavMeshHelper.Instance
local tileX, tileZ = 11, 1
local reachable = navigation:CheckPosReachable(Native.Vector3(tileX, 0, tileZ))
assert(not reachable, "a locked tile is not walkable")
local sx, sy = Screen(tileX, 0, tileZ)
local tileRect = { math.floor(sx - 40), math.floor(sy - 30), 80, 60 }
Home.UnlockTile()
drive.frames(20)
drive.screenshot("2-unlocked.png")
local tileChange = drive.difference("1-island.png", "2-unlocked.png", tileRect)
assert(tileChange > 0.15, string.format("the unlocked tile shows (%.2f changed)", tileChange))
assert(navigation:CheckPosReachable(Native.Vector3(tileX, 0, tileZ)),
       "the unlocked tile is walkable")
assert(navigation:CheckPosCanBeReached(Native.Vector3(8, 0, 6), Native.Vector3(tileX, 0, tileZ)),
       "and can be walked to from the island")

-- A building in the way of a route: the route's corners go round its footprint.
local buildX, buildZ = 10, 9
Home.Place(5, 501, buildX, buildZ)
drive.frames(30)
Home.ShowRoute(5, 9.5, 14.5, 9.5)
local path = navigation:GetPathPos(5, 9.5, 14.5, 9.5)
assert(path ~= nil and #path > 2, "the route bends: " .. tostring(path and #path))
for _, corner in ipairs(path) do
  local inside = math.abs(corner.x - buildX) < 1.9 and math.abs(corner.z - buildZ) < 1.9
  assert(not inside, string.format("a corner at %.1f, %.1f lies in the building", corner.x,
                                   corner.z))
end
drive.frames(10)
drive.screenshot("3-route.png")

local bx, by = Screen(buildX, 1.2, buildZ)
drive.tap(bx, by)
drive.frames(10)
local tapped = false
for _, id in ipairs(Home.tapped) do
  tapped = tapped or id == 5
end
assert(tapped, "the tap on the new building reaches the scripts with its id")

-- Sowing: the field's last spot is born and grows.
Home.sounds = {}
Home.Sow()
drive.frames(20)
drive.screenshot("4-sown.png")
drive.frames(40)

-- Shearing: strokes over the sheep's wool.
local view = Home.View()
local wx, wy = Screen(6.5, 1.0, 4.2)
drive.drag(wx - 50, wy, wx + 50, wy + 10, 30)
drive.frames(5)
drive.drag(wx + 40, wy - 15, wx - 40, wy + 15, 30)
drive.frames(10)
local progress = view.shearing:GetProgress()
print(string.format("home: %d strokes, %.2f of the wool shorn", Home.strokes, progress))
assert(Home.strokes > 0 and progress > 0.05, "the shears reach the wool")
drive.screenshot("5-shorn.png")

-- A log flies onto the woodpile, then on to the house.
Home.FlyLog()
drive.frames(8)
drive.screenshot("6-log.png")
drive.wait(function() return Home.logsLanded == 1 end, 120)
Home.DeliverLogs()
drive.frames(40)

-- An apple falls, bounces and rests.
Home.DropFruit()
drive.wait(function() return Home.fruitDrops == 1 end, 120)
drive.frames(60)
drive.screenshot("7-fruit.png")
local heard = {}
for _, name in ipairs(Home.sounds) do
  heard[name] = true
end
for _, name in ipairs({ "sow", "shear", "log", "fruit" }) do
  assert(heard[name], "the " .. name .. " is heard")
end
assert(drive.stats().errors == 0, "nothing went wrong at home")

-- Back to the world, and home again: the second visit leaves what the first one did.
TapOn(Hud.Button("Home"))
drive.frames(30)
assert(not Home.inside, "back in the world")
drive.screenshot("8-world-again.png")
local first = Settled()
TapOn(Hud.Button("Home"))
drive.wait(function() return Home.ready end, 900)
drive.frames(60)
drive.screenshot("9-home-again.png")
local during = drive.census()
TapOn(Hud.Button("Home"))
drive.frames(30)
local second = Settled()
local references = { first = Count(first.census, "AssetReference"),
                     second = Count(second.census, "AssetReference") }
print(string.format("home: %d live objects after the first visit, %d after the second; "
                    .. "asset references %d and %d", first.objects, second.objects,
                    references.first, references.second))
assert(references.second <= references.first, "no asset reference outlives its visit")
-- Nothing of the home lives on in the world; loaders and pools elsewhere come and go with wall
-- time, so the total is taken with a little slack.
for _, class in ipairs({ "HomeTerrainDrawHelper", "HomeGrassDrawHelper", "HomePlantDrawHelper",
                         "HomePointDrawHelper", "HomeSheepShearing", "HomeWoodFlyHelper",
                         "RHomeBuilding", "LHomeBuilding" }) do
  assert(Count(during, "^" .. class .. "$") > 0, class .. " lives at home")
  local left = Count(second.census, "^" .. class .. "$")
  assert(left == 0, string.format("%d %s outlive the visit", left, class))
end
for name, count in pairs(second.census) do
  local was = first.census[name] or 0
  if count ~= was then
    print(string.format("home:   %+d %s (%d)", count - was, name, count))
  end
end
assert(second.objects <= first.objects + 60,
       string.format("the live objects are back at their level: %d, then %d", first.objects,
                     second.objects))
