-- The world's look through the game's renderer features, judged by its pictures and by what each
-- feature counts: with the castles and the troops out and the camera still, the buildings' shadows
-- stay in their kept map while the troops' shadows are drawn every frame; many redraw requests in
-- one frame cost one redraw; grading and screen fog change the picture and give it back; each
-- quality level switches what it says; a pipeline switch and its return restore the picture; in
-- the small world the war fog hides the ground outside the visible ranges and reveals it inside.
drive.startGame()

local world = Native.BigWorldManager.Instance
local quality = Native.GameQuality.Instance
local troops = Game.troops
local kOwnArm = 1001
local kLow, kNormal, kHigh, kUltimate = 0, 1, 2, 3
local width, height = drive.screen()

local function feature(name)
  for _, each in ipairs(Native.GraphicsSettings.Current():Features()) do
    if each:GetName() == name then return each end
  end
  error("the pipeline has no renderer feature " .. name)
end

local shadows = feature("MixDirectionShadow")
local grading = feature("ColorGradingLut")
local land = feature("BigWorldLandBake")
local shadowParams = Native.Velk.Rendering.KMixDirectionShadowFeatureRender.K_Params
local gradingParams = Native.Velk.Rendering.KColorGradingLutFeature.K_Params

local function counters()
  return { static = shadows:StaticDraws(), dynamic = shadows:DynamicDraws(),
           grading = grading:BakeCount(), land = land:BakeCount() }
end

local function settle(frames)
  drive.frames(frames or 20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

local function shot(name)
  drive.screenshot(name)
  return name
end

-- The share of changed pixels between two pictures, printed for the record.
local function changed(a, b, rect)
  local share, mean = drive.difference(a, b, rect)
  print(("rendering: %s -> %s: %.4f of the pixels changed, mean %.2f"):format(a, b, share, mean))
  return share, mean
end

local function worldCamera()
  return Native.SceneObject.Find("camera/Main Camera"):GetComponent("Camera")
end

Game.city.Enable(true)
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
-- The world's stage brings the shadow proxy camera, the world camera's graded volume, the
-- shadow-casting sun and its assist light for the moving casters; the world is judged at the high
-- quality level.
quality:SwitchLevelInt(kHigh)
drive.wait(function() return Game.city.answers > 0 end, 900)
troops.Enter()
drive.wait(function() return world:IsExistArmy(kOwnArm) end, 600)
settle()
-- The soldiers' bodies and the farther blocks and their trees come a few a frame: the picture is
-- taken once it no longer changes.
local function steady(name)
  drive.frames(120)
  local last = shot(name)
  local still = 0
  for _ = 1, 30 do
    drive.frames(30)
    local now = shot(name)
    still = drive.difference(last, now) < 0.002 and still + 1 or 0
    if still == 3 then return now end
    last = shot(name .. ".last.png")
  end
  error("the picture never settles")
end
local base = steady("1-world.png")

-- A still camera: the kept shadow map, the grading table and the land bake stay as they are; only
-- the moving casters are drawn, every frame.
do
  local before = counters()
  drive.frames(60)
  local after = counters()
  print(("rendering: still camera: static %d -> %d, dynamic %d -> %d, grading %d -> %d, land %d -> %d")
        :format(before.static, after.static, before.dynamic, after.dynamic, before.grading,
                after.grading, before.land, after.land))
  assert(after.static == before.static, "a still camera redraws the static shadow map")
  assert(after.grading == before.grading, "a still camera bakes the grading table again")
  assert(after.land == before.land, "a still camera bakes the land again")
  assert(after.dynamic >= before.dynamic + 55, "the moving casters are drawn every frame")
  assert(changed(base, shot("1-still.png")) < 0.02, "a still world keeps its picture")
end

-- Many requests in one frame, from actors, the camera and the quality settings, cost one redraw.
do
  local before = counters()
  local manager = Native.ShadowMananger.Instance
  for _ = 1, 8 do manager:ForceUpdateShadowProxy(true) end
  manager:EnableShadowPass()
  shadowParams.immediately = true
  gradingParams.immediately = true
  gradingParams.immediately = true
  drive.frames(10)
  local after = counters()
  assert(after.static == before.static + 1,
         "ten shadow requests in a frame drew " .. (after.static - before.static) .. " maps")
  assert(after.grading == before.grading + 1,
         "two grading requests in a frame baked " .. (after.grading - before.grading) .. " tables")
end

-- The player's arm marches: its soldiers' shadows go with them, drawn over the kept map of the
-- castles, which is not drawn again while the camera stays.
do
  local from = world:GetArmyPos(kOwnArm)
  local before = counters()
  troops.Order(kOwnArm, from.x - 12, from.y - 8, 0)
  drive.wait(function()
    local at = world:GetArmyPos(kOwnArm)
    return (at.x - from.x) ^ 2 + (at.y - from.y) ^ 2 > 4
  end, 600)
  local first = shot("2-march-a.png")
  drive.frames(20)
  local second = shot("2-march-b.png")
  local after = counters()
  assert(changed(first, second) > 0.001, "the marching soldiers move in the picture")
  assert(after.static == before.static, "marching troops redraw the castles' shadows")
  assert(after.dynamic > before.dynamic + 20, "the soldiers' shadows are drawn as they march")
  drive.wait(function()
    local at = world:GetArmyPos(kOwnArm)
    return (at.x - from.x + 12) ^ 2 + (at.y - from.y + 8) ^ 2 < 0.05
  end, 1800)
  drive.frames(30)
end
base = shot("3-arrived.png")

-- The quality levels: Low has no main-light shadows; Normal has them, with a 1024 map and the troops
-- drawn with the scenery; High draws a 2048 map, the troops every frame and smooths edges after
-- the frame; Ultimate takes four samples a pixel instead.
do
  local pictures, figures = {}, {}
  for _, level in ipairs({ kLow, kNormal, kHigh, kUltimate }) do
    quality:SwitchLevelInt(level)
    drive.frames(10)
    local before = counters()
    drive.frames(30)
    local after = counters()
    pictures[level] = shot(("4-quality-%d.png"):format(level))
    figures[level] = { dynamic = after.dynamic - before.dynamic,
                       resolution = quality:GetCurMainLightShadowmapResolution(),
                       shadows = shadowParams.supportsMainLightShadows,
                       msaa = Native.GraphicsSettings.Current().msaaSampleCount }
    print(("rendering: quality %d: shadows %s, map %d, dynamic draws %d, msaa %d"):format(
      level, tostring(figures[level].shadows), figures[level].resolution, figures[level].dynamic,
      figures[level].msaa))
  end
  assert(not figures[kLow].shadows and figures[kLow].dynamic == 0, "Low draws no shadows")
  assert(figures[kNormal].shadows and figures[kNormal].resolution == 1024, "Normal: 1024 shadows")
  assert(figures[kNormal].dynamic == 0, "Normal draws the troops with the scenery only")
  assert(figures[kHigh].resolution == 2048 and figures[kHigh].dynamic >= 25,
         "High: a 2048 map and the troops every frame")
  assert(figures[kUltimate].msaa == 4 and figures[kHigh].msaa == 1, "Ultimate takes four samples")
  assert(changed(pictures[kLow], pictures[kNormal]) > 0.01, "shadows show from Normal up")
  assert(changed(pictures[kNormal], pictures[kHigh]) > 0.001, "High draws finer shadows")
  assert(changed(pictures[kHigh], pictures[kUltimate]) > 0.0005, "Ultimate smooths otherwise")
  quality:SwitchLevelInt(kHigh)
  drive.frames(10)
  assert(changed(base, shot("4-quality-back.png")) < 0.02, "High again gives the High picture")
end

-- Grading: a grey look baked into the table changes the whole picture; the neutral look brings it
-- back.
do
  local post = Native.PostProcessManager.Instance
  local before = counters()
  post:SetColorAdjustmentsSaturation(-100)
  gradingParams.immediately = true
  drive.frames(3)
  local grey = shot("5-grey.png")
  local share, mean = changed(base, grey)
  assert(share > 0.3 and mean > 4, "grading turns the picture grey")
  post:SetColorAdjustmentsSaturation(0)
  gradingParams.immediately = true
  drive.frames(3)
  assert(changed(base, shot("5-neutral.png")) < 0.02, "neutral grading gives the picture back")
  assert(counters().grading == before.grading + 2, "each grading change bakes one table")
end

-- Screen fog on the world camera's feature bits hides the far ground; off again, it is gone.
do
  local camera = worldCamera()
  local settings = camera._settings
  local mask = settings.featureMask
  settings.featureMask = mask | 0x10
  camera._settings = settings
  drive.frames(3)
  local foggy = shot("6-fog.png")
  local top = { 0, height // 2, width, height // 2 }
  assert(changed(base, foggy, top) > 0.2, "screen fog hides the far ground")
  settings.featureMask = mask
  camera._settings = settings
  drive.frames(3)
  assert(changed(base, shot("6-clear.png")) < 0.02, "without the fog bit the picture comes back")
end

-- A scene that switches the pipeline draws through a configuration of its own; when it goes, the
-- world's configuration returns, its kept textures are made again and the picture comes back.
do
  local pipeline = Native.GraphicsSettings.Current()
  local camera = worldCamera()
  local before = counters()
  local switch = Native.SceneObject.Create("PipelineSwitch")
  local view = switch:AddComponent("Camera")
  local from = camera:GetSceneObject():GetTransform()
  switch:GetTransform():SetPositionAndRotation(from:GetPosition(), from:GetRotation())
  view:SetFieldOfView(camera:GetFieldOfView())
  view:SetNearClipPlane(camera:GetNearClipPlane())
  view:SetFarClipPlane(camera:GetFarClipPlane())
  view:SetClearFlags(camera:GetClearFlags())
  view:SetBackgroundColor(camera:GetBackgroundColor())
  local change = switch:AddComponent("ChangeRenderPipline")
  change.targetAsset = Native.RenderPipelineAsset()
  drive.frames(5)
  assert(Native.GraphicsSettings.Current() ~= pipeline, "the scene's configuration is active")
  local plain = shot("7-switched.png")
  assert(changed(base, plain) > 0.05, "without the game's features the world looks plain")
  switch:Destroy()
  drive.frames(2)
  world:SetCameraActive(true, true)  -- the world's camera, hidden by the switch, shows again
  drive.frames(10)
  assert(Native.GraphicsSettings.Current() == pipeline, "the world's configuration is back")
  assert(counters().static > before.static, "the shadow map is drawn again after the return")
  assert(changed(base, shot("7-back.png")) < 0.02, "switching back restores the picture")
end

-- The small world's war fog: without a range nothing is drawn; a range reveals the ground inside
-- it and the fog hides the rest; without the range the fog goes again.
do
  local fog = Native.KSmallWorldWarFogRenderHelper.Instance
  troops.Leave()
  Game.world.Leave()
  drive.frames(60)
  Game.world.EnterSmallWorld(1)
  drive.wait(function() return Game.world.ready end, 900)
  settle()
  drive.frames(60)
  local open = shot("8-small.png")
  local c = world:GetCameraViewPortCenter()
  fog:AddVisibleRangeData(1, Native.Vector3(c.x, 0, c.y), 12)
  drive.frames(3)
  local fogged = shot("8-war-fog.png")
  local middle = { width // 2 - 20, height // 2 - 20, 40, 40 }
  local corner = { 0, 0, width // 5, height // 5 }
  assert(changed(open, fogged, middle) < 0.05, "the range reveals the ground inside it")
  assert(changed(open, fogged, corner) > 0.5, "the war fog hides the ground outside the range")
  fog:DelVisibleRangeData(1)
  drive.frames(3)
  assert(changed(open, shot("8-no-range.png")) < 0.02, "without a range no fog is drawn")
  Game.world.Leave()
  drive.frames(30)
end
