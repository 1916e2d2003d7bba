-- Castles and their cities as a player meets them: the big world opens over the player's castle,
-- whose buildings stand on their own cells; panning brings the server's castles in and sends far
-- ones away; a tap on the castle reaches the scripts; the castle and a house are upgraded; the
-- castle is dragged to a new spot in the placing mode and the server confirms it; a mark goes up
-- beside it; zooming out swaps every city for its far model and zooming in brings the cities back.
drive.startGame()

local world = Native.BigWorldManager.Instance
local City = Game.city
local width, height = drive.screen()
local cx, cy = width / 2, height / 2
local kOwn = 5001
local kCell = 0.0635
local kScale = 3.4

local function settle(frames)
  drive.frames(frames or 20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

local function citiesLoaded()
  for _, castle in pairs(City.castles) do
    for uid in pairs(castle.buildings) do
      if City.loaded[uid] == nil then return false end
    end
  end
  return true
end

local function known()
  local uids = {}
  for uid in pairs(City.castles) do uids[uid] = true end
  return uids
end

local function own()
  return City.Find(kOwn)
end

City.Enable(true)
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
drive.wait(function() return City.answers > 0 and own() ~= nil end, 900)
settle()
drive.wait(citiesLoaded, 600)
drive.frames(60)  -- the ground of the farther blocks comes a little later
drive.screenshot("1-city.png")
print("city: " .. City.count .. " castles in the first view")
assert(City.count > 1, "the first view holds the player's castle and others")

-- Every building's footprint centre lies on its cell, at the castle's scale.
local function checkCells(castle)
  local site = castle.site
  for i, record in ipairs(site.buildings) do
    local building = castle.buildings[record.uid]
    local column, row = record.cell % 55, record.cell // 55
    local half = record.size * kCell / 2
    local x = site.x + kScale * (-2 + (column + 4) * kCell + half)
    local z = site.z + kScale * (-2.03 + (row + 4) * kCell + half)
    local at = building:GetCenterWorldPosition()
    assert(math.abs(at.x - x) < 0.02 and math.abs(at.z - z) < 0.02,
           string.format("building %d of castle %d stands at %.3f, %.3f, not on its cell at "
                         .. "%.3f, %.3f", record.uid, site.uid, at.x, at.z, x, z))
    assert(i == 1 or building.isMainBuilding == false, "only the castle is the main building")
  end
end
checkCells(own())

-- Panning brings new castles in; far enough away the first ones go.
local function flyTo(x, z)
  local arrived = false
  world:MoveCameraToWorldPos(Native.Vector3(x, 0, z), function() arrived = true end, nil, false)
  drive.wait(function() return arrived end, 600)
  settle(30)
end

local first = known()
local home = own().site
local x0 = world:GetCameraViewPortCenter().x
for _ = 1, 5 do
  drive.drag(cx + width * 0.35, cy, cx - width * 0.35, cy, 12)
  settle(30)
end
print(string.format("city: the drags panned the camera %.1f units east",
                    world:GetCameraViewPortCenter().x - x0))
drive.wait(function()
  for uid in pairs(City.castles) do
    if not first[uid] then return true end
  end
  return false
end, 600)
drive.wait(citiesLoaded, 600)
drive.frames(10)
drive.screenshot("2-panned.png")
print("city: " .. City.count .. " castles after panning, " .. City.deleted .. " deleted")
assert(City.deleted > 0, "castles that fell out of the view were deleted")
assert(own() ~= nil, "the player's castle is kept while away")

-- Back over the castle: a tap on it reaches the scripts.
flyTo(home.x, home.z)
drive.wait(citiesLoaded, 600)
-- On a loaded machine the castle's picking shape can come a few frames after its buildings: a
-- player would tap again, and so does this.
local tapped = false
for attempt = 1, 5 do
  local screen = world:GetCastleScreenPos(kOwn)
  drive.tap(screen.x, screen.y)
  tapped = pcall(drive.wait, function() return City.tapped == kOwn end, 60)
  if tapped then break end
  print("city: the tap on the player's castle went unanswered, tapping again (" .. attempt .. ")")
end
assert(tapped, "a tap on the player's castle reaches the scripts")

-- Upgrades: the castle itself, then a house, which may not pass the castle's level.
local castle = own()
local house = castle.site.buildings[2]
City.Upgrade(kOwn, house.uid)
drive.wait(function() return City.upgraded ~= nil end, 300)
assert(City.refused == "the castle must be raised first", tostring(City.refused))
City.Upgrade(kOwn, castle.site.buildings[1].uid)
drive.wait(function() return City.upgraded ~= nil end, 300)
assert(City.refused == nil, tostring(City.refused))
City.Upgrade(kOwn, house.uid)
drive.wait(function() return City.upgraded ~= nil end, 300)
assert(City.refused == nil, tostring(City.refused))
local main = castle.buildings[castle.site.buildings[1].uid]
assert(main.modelId == 112, "the castle wears its second level: " .. main.modelId)
assert(castle.buildings[house.uid].modelId == house.model + 1, "the house went up a level")
drive.wait(citiesLoaded, 600)
drive.frames(10)
drive.screenshot("3-upgraded.png")

-- The placing mode, from the tapped castle's Move button: the castle shows its arena and follows
-- the finger; the server takes the spot.
City.CastleAction(1)
assert(City.placing == kOwn, "the Move button of the tapped castle starts the placing mode")
drive.frames(20)
local from = world:GetCastleScreenPos(kOwn)
local before = castle.logic:GetCurPosition()
drive.drag(from.x, from.y, from.x + width * 0.12, from.y + height * 0.05, 20)
drive.frames(5)
drive.screenshot("4-placing.png")
local after = castle.logic:GetCurPosition()
print(string.format("city: placing moved the castle from %.1f, %.1f to %.1f, %.1f; %d drag steps",
                    before.x, before.z, after.x, after.z, City.placeDrags))
assert(City.placeDrags > 0, "placing drags were reported")
assert(math.abs(after.x - before.x) > 1, "the castle followed the finger")
City.CastleAction(1)
drive.wait(function() return City.moved ~= nil end, 300)
assert(City.moved.moved == true, "the server took the new spot")
drive.wait(function()
  return own() ~= nil and math.abs(own().logic:GetCurPosition().x - City.moved.x) < 0.01
end, 60)
drive.wait(citiesLoaded, 600)
checkCells(own())

-- A mark beside the castle.
local moved = own().site
local mark = City.PlaceMark(moved.x + 14, moved.z - 6, "#ffcc00")
drive.wait(function() return City.markShown[mark] ~= nil end, 120)
drive.frames(20)
drive.screenshot("5-moved-and-marked.png")

-- Zoomed out the cities give way to their far models; zoomed in they come back.
for _ = 1, 6 do
  drive.pinch(cx, cy, 200, 40, 10)
end
settle(60)
drive.wait(function() return City.far end, 300)
-- The castle's far model stands in for its city, which is out of sight.
local function shows(name)
  local object = Native.SceneObject.Find(name)
  return object ~= nil and object:IsActiveInHierarchy() and object:GetLayer() == 0
end
drive.wait(function() return shows("castle_far_lv2_own") and not shows("castle_lv2_own") end, 300)
drive.frames(30)
drive.screenshot("6-far.png")
print("city: camera at " .. world:GetCurCamerHeight() .. " shows far models")
for _ = 1, 6 do
  drive.pinch(cx, cy, 40, 200, 10)
end
settle(60)
drive.wait(function() return not City.far end, 300)
drive.wait(function() return shows("castle_lv2_own") and not shows("castle_far_lv2_own") end, 300)
drive.frames(30)
drive.screenshot("7-near.png")

Game.world.Leave()
drive.frames(30)
