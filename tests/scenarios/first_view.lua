-- The world as a new player first sees it: the first view leaves room to come closer as well as to
-- climb, and from the farthest zoom the castles' far models stand apart on the screen.
drive.startGame()
local world = Native.BigWorldManager.Instance
local City = Game.city
City.Enable(true)
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
drive.frames(60)
local width, height = drive.screen()
local entered = world:GetCurCamerHeight()
drive.screenshot("1-first-view.png")

-- Fingers spreading over the middle of the screen bring the camera down.
for _ = 1, 6 do
  drive.pinch(width / 2, height * 0.55, 40, 200, 10)
  drive.frames(5)
end
drive.frames(30)
local closest = world:GetCurCamerHeight()
print(string.format("first_view: entered at %.1f, came down to %.1f", entered, closest))
assert(closest < entered - 5,
       string.format("the first view was the closest zoom: %.1f, then %.1f", entered, closest))
drive.screenshot("2-closer.png")

-- All the way up: the castles show their far models.
local top = GlobalConfig.GetBigWorldCameraMaxHeight()
for _ = 1, 60 do
  if world:GetCurCamerHeight() >= top - 0.5 then
    break
  end
  drive.pinch(width / 2, height * 0.55, 200, 40, 10)
  drive.frames(3)
end
drive.wait(function() return City.far end, 300)
drive.frames(90)

-- Each far model's box on the screen: the corners of its walls, from the ground to its roofs.
local kHalf, kTall = 1.65, 2.4
local function ScreenBox(model)
  local at, scale = model:GetPosition(), model:GetLossyScale().x
  local box = { x0 = math.huge, y0 = math.huge, x1 = -math.huge, y1 = -math.huge }
  for _, dx in ipairs({ -kHalf, kHalf }) do
    for _, dz in ipairs({ -kHalf, kHalf }) do
      for _, dy in ipairs({ 0, kTall }) do
        local p = world:ConvertWorldPosToScreenPos(
          Native.Vector3(at.x + dx * scale, at.y + dy * scale, at.z + dz * scale))
        box.x0, box.x1 = math.min(box.x0, p.x), math.max(box.x1, p.x)
        box.y0, box.y1 = math.min(box.y0, p.y), math.max(box.y1, p.y)
      end
    end
  end
  if box.x1 < 0 or box.x0 > width or box.y1 < 0 or box.y0 > height then
    return nil
  end
  return box
end
-- The castles' drawn halves hang under one root; a far model is a child of its castle's.
local boxes = {}
local root = Native.SceneObject.Find("RCastle"):GetTransform()
for i = 0, root:ChildCount() - 1 do
  local castle = root:GetChild(i)
  for j = 0, castle:ChildCount() - 1 do
    local part = castle:GetChild(j)
    local object = part:GetSceneObject()
    if object:GetName():find("far") and object:IsActiveInHierarchy() then
      boxes[#boxes + 1] = { name = castle:GetSceneObject():GetName(), box = ScreenBox(part) }
    end
  end
end
for i = #boxes, 1, -1 do
  if boxes[i].box == nil then
    table.remove(boxes, i)
  end
end
local function Area(b)
  return math.max(0, b.x1 - b.x0) * math.max(0, b.y1 - b.y0)
end
local worst = 0
for i = 1, #boxes do
  for j = i + 1, #boxes do
    local a, b = boxes[i].box, boxes[j].box
    local shared = Area({ x0 = math.max(a.x0, b.x0), y0 = math.max(a.y0, b.y0),
                          x1 = math.min(a.x1, b.x1), y1 = math.min(a.y1, b.y1) })
    worst = math.max(worst, shared / math.min(Area(a), Area(b)))
  end
end
print(string.format("first_view: %d far castles on the screen, the most two share is %.0f%%", #boxes,
                    worst * 100))
drive.screenshot("3-farthest.png")
assert(worst < 0.02, string.format("far castles overlap on the screen by %.0f%%", worst * 100))
