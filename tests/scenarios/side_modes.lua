-- The side modes in the big world: the resource-level overlay shows over the map while the camera
-- is low enough and hides above; a level map floats in at an offset with its trees and chests and
-- goes again; the endless land's blocks spawn beside the player's city and are seen through the
-- endless land's own camera, one is selected, the player's legion is dragged over them and the
-- legions of two blocks are exchanged; the door mode
-- places its walled court and answers a path across it; and the card mode's table turns a tap into
-- its script event while the hero plays his card timeline. The guide highlights a HUD button, and
-- the troops' long drag is told only once the guide has ended.
drive.startGame()

local Event = Native.LuaEventKey
local world = Native.BigWorldManager.Instance
local Modes = Game.sideModes
local troops = Game.troops
local width, height = drive.screen()
local kOwnArm = 1001
local kCity = { x = 654, z = 602 }

local function settle(frames)
  drive.frames(frames or 20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

local function flyTo(x, z)
  local arrived = false
  world:MoveCameraToWorldPos(Native.Vector3(x, 0, z), function() arrived = true end, nil, false)
  drive.wait(function() return arrived end, 600)
  settle(30)
end

local function toHeight(h)
  local done = false
  world:MoveCameraToHeight(h, function() done = true end, function() done = true end)
  drive.wait(function() return done end, 600)
  settle(30)
end

local function screenOf(point)
  local at = world:GetCurMainCamera():WorldToScreenPoint(point)
  return at.x, at.y
end

local function count(id)
  local n = 0
  for _, event in ipairs(Game.events) do
    if event.id == id then n = n + 1 end
  end
  return n
end

Game.city.Enable(true)
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
troops.Enter()
drive.wait(function() return world:IsExistArmy(kOwnArm) end, 600)
settle()

-- The endless land will lie on the meadow by the lake south of the city, its first row the
-- player's; the player's legion sets out for it now, for its soldiers walk.
local kCorner = { x = kCity.x - 38, z = kCity.z - 40 }
local first = Native.Vector3(kCorner.x, 0, kCorner.z)
world:SetEndlessArmyPos(kOwnArm, first)

-- The resource-level overlay: drawn while the camera is within its detail levels.
local overlay = Native.ResLevelEffectManager.Instance
world:ShowResLevelMask(true)
toHeight(180)
flyTo(720, 700)
drive.wait(function() return overlay:IsDrawn() end, 300)
drive.screenshot("1-overlay-shown.png")
toHeight(330)
assert(not overlay:IsDrawn(), "the overlay stays drawn above its detail levels")
drive.screenshot("2-overlay-hidden.png")
world:ShowResLevelMask(false)
toHeight(60)

-- A level map floats in over the land south-west of the city, with its trees and chests.
local kLevelOffset = Native.Vector3(kCity.x - 110, 10, kCity.z - 90)
local levelCentre = Native.Vector3(kLevelOffset.x + 32, 10, kLevelOffset.z + 32)
toHeight(120)
flyTo(levelCentre.x, levelCentre.z)
Modes.LoadLevel(1, kLevelOffset)
drive.wait(function() return Modes.level.loaded == 1 end, 600)
drive.wait(function()
  local placed = 0
  for _, chest in pairs(Modes.level.chests) do
    if type(chest) ~= "string" then placed = placed + 1 end
  end
  return placed == 3
end, 300)
drive.frames(30)
drive.screenshot("3-level.png")
assert(Modes.level.shown == 3, "the level's chests were announced " .. Modes.level.shown .. " times")
Modes.UnloadLevel(1)
drive.frames(10)
assert(Modes.level.gone == 3, "the level's chests went " .. Modes.level.gone .. " times")
assert(next(Modes.level.chests) == nil, "a chest stayed behind the level")
drive.frames(20)
drive.screenshot("4-level-gone.png")

-- The field is seen through the endless land's own camera.
toHeight(45)
flyTo(kCorner.x + 7.5, kCorner.z + 2.5)
Modes.SpawnEndless(kCorner, 4)
local worldCamera = world:GetCurMainCamera()
Modes.EnterEndless()
assert(world:GetCurMainCamera() ~= worldCamera, "the endless land has a camera of its own")
world:SetEndlessBlockLegionByUid(100, kOwnArm)
world:SetEndlessArmyPos(kOwnArm, first)
local function legionAt(x, z)
  local at = world:GetArmyClientWorldPos(kOwnArm)
  return math.abs(at.x - x) < 0.5 and math.abs(at.z - z) < 0.5
end
drive.wait(function() return legionAt(first.x, first.z) end, 600)
drive.frames(30)
drive.screenshot("5-endless.png")

-- A drag from the legion's block over an own block and then over another player's.
local x0, y0 = screenOf(first)
local x1, y1 = screenOf(Native.Vector3(kCorner.x + 10, 0, kCorner.z))
local x2, y2 = screenOf(Native.Vector3(kCorner.x + 10, 0, kCorner.z + 5))
drive.touchDown(x0, y0)
drive.frames(3)
for i = 1, 12 do
  drive.touchMove(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12)
  drive.frames(1)
end
drive.frames(5)
assert(Modes.endless.selected == 0, "the dragged block is not the selected one")
drive.screenshot("6-endless-drag-valid.png")
for i = 1, 8 do
  drive.touchMove(x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8)
  drive.frames(1)
end
drive.frames(5)
drive.screenshot("7-endless-drag-invalid.png")
drive.touchUp(x2, y2)
drive.frames(5)

-- The scripts hold the release's rules: the legion goes to block 103 by an exchange.
local endless = Native.EndlessLandManager.Instance
endless:ExchangeBlockLegion(100, 103)
assert(Modes.endless.selected == 3, "the exchange selects the second block")
drive.wait(function() return legionAt(kCorner.x + 15, kCorner.z) end, 600)
drive.frames(20)
drive.screenshot("8-endless-exchanged.png")
world:ChangeBlockSelect(0)
Modes.ClearEndless()
Modes.LeaveEndless()
assert(world:GetCurMainCamera() == worldCamera, "the world's camera is back")
drive.frames(10)

-- The door mode's court on the open ground south-east of the city, and a path across it from
-- gate to gate.
local kCourt = { x = kCity.x + 76, z = kCity.z - 87 }
toHeight(60)
flyTo(kCourt.x, kCourt.z)
-- The court's ground is cleared of the wood's trees while the mode stands.
local courtRect = Native.Rect(kCourt.x - 14, kCourt.z - 14, 28, 28)
world:SetMapRectVisible(Native.Vector2(kCourt.x, kCourt.z), courtRect, false)
Modes.OpenDoor(kCourt.x, kCourt.z)
drive.wait(function() return Modes.door.loaded end, 600)
local door = Native.DoorGameManager.Instance
local kCourtTop = 1
local from = Native.Vector3(kCourt.x - 8, kCourtTop, kCourt.z - 10)
local to = Native.Vector3(kCourt.x + 8, kCourtTop, kCourt.z + 10)
local found, px, pz = door:FindPath(from, to)
assert(found, "no path across the court")
-- The open court's path runs straight: its next corner lies on the line toward the far gate.
local dx, dz = to.x - from.x, to.z - from.z
local along = ((px - from.x) * dx + (pz - from.z) * dz) / (dx * dx + dz * dz)
local off = math.abs((px - from.x) * dz - (pz - from.z) * dx) / math.sqrt(dx * dx + dz * dz)
assert(along > 0.05 and along <= 1.001 and off < 0.6,
       string.format("the path's next corner is %.1f, %.1f", px, pz))
local gates = door:GetTransListByStr(door.DoorRoot, "door_")
assert(#gates == 2, "the court has " .. #gates .. " gates")
local inside = door:CheckPointIsInMap(Native.Vector3(kCourt.x, 0, kCourt.z))
assert(inside, "the court's middle is off its walkable ground")
local outside = door:CheckPointIsInMap(Native.Vector3(kCourt.x + 20, 0, kCourt.z))
assert(not outside, "the meadow beside the court counts as walkable")
drive.frames(20)
-- The path is drawn for the picture: from the first gate to its next corner and on.
local lift = Native.Vector3(0, 0.3, 0)
local corner = Native.Vector3(px, kCourtTop, pz)
Native.DebugLines.DrawLine(from + lift, corner + lift, Native.Color(1, 0.85, 0.2, 1))
Native.DebugLines.DrawLine(corner + lift, to + lift, Native.Color(1, 0.85, 0.2, 1))
drive.screenshot("9-door.png")
Modes.CloseDoor()
world:SetMapRectVisible(Native.Vector2(kCourt.x, kCourt.z), courtRect, true)

-- The guide highlights the HUD's ranking button: a tap beside it is caught, a tap on it opens
-- the ranking.
local Panels = require("UI/Panels")
local Hud = require("UI/HudPanel")
local Widgets = require("UI/Widgets")
toHeight(60)
flyTo(kCity.x, kCity.z - 10)
Panels.Open("Hud")
drive.wait(function() return Hud.Button("Ranking") ~= nil end, 60)
drive.frames(5)
Modes.ShowGuide(Hud.Button("Ranking"))
drive.frames(5)
drive.screenshot("10-guide.png")
drive.tap(Widgets.ScreenCenter(Hud.Button("Chat")))
drive.frames(10)
assert(not Panels.IsOpen("Chat"), "a tap beside the highlight went through the guide")
drive.tap(Widgets.ScreenCenter(Hud.Button("Ranking")))
drive.wait(function() return Panels.IsOpen("Ranking") end, 120)
Panels.Close("Ranking")
Modes.HideGuide()
Panels.Close("Hud")
drive.frames(20)

-- A long drag of the player's troops tells of the long drag only once the guide has ended.
local function longDrag()
  local x, y = world:GetArmyClientScreenPos(kOwnArm).x, world:GetArmyClientScreenPos(kOwnArm).y
  drive.touchDown(x, y)
  drive.frames(3)
  for i = 1, 45 do
    drive.touchMove(x + i, y + i * 0.5)
    drive.frames(1)
  end
  -- Back onto the troops, so that the release orders no march.
  drive.touchMove(x, y)
  drive.frames(2)
  drive.touchUp(x, y)
  drive.frames(10)
end
local tips = count(Event.ShowLongDragLegionTips)
world:SetNewGuideFinish(false)
longDrag()
assert(count(Event.ShowLongDragLegionTips) == tips, "the long drag was told during the guide")
world:SetNewGuideFinish(true)
longDrag()
assert(count(Event.ShowLongDragLegionTips) == tips + 1, "the long drag was not told after it")

-- The card mode: its table, a tap on a card place, and the hero's card timeline.
Game.world.Leave()
Modes.OpenCard()
drive.wait(function() return Modes.card.ready end, 600)
drive.frames(20)
local cardCamera = Native.SceneObject.Find("CameraParent"):GetTransform():Find("Main Camera")
local lens = cardCamera:GetSceneObject():GetComponent("Camera")
local place = lens:WorldToScreenPoint(Native.Vector3(3, 0.1, 3))
drive.tap(place.x, place.y)
drive.frames(5)
local touch = Modes.card.touches[1]
assert(touch ~= nil and touch.id == Event.CardBeginTouch, "the tap gave no card touch")
assert(touch.block ~= nil and touch.block:GetName() == "card_5",
       "the tap found " .. tostring(touch.block and touch.block:GetName()))
drive.screenshot("11-card-before.png")
Modes.PlayCard(false)
drive.frames(16)
drive.screenshot("12-card-timeline.png")
local moved = drive.difference("11-card-before.png", "12-card-timeline.png")
print(string.format("side_modes: the card timeline changed %.1f%% of the picture", moved * 100))
assert(moved > 0.002, "the hero stood still through his card timeline")
drive.wait(function() return Modes.card.timelines == 1 end, 300)
Modes.CloseCard()
print(string.format("side_modes: %d endless selections, %d card touches",
                    Modes.endless.selections, #Modes.card.touches))
