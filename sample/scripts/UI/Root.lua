-- The UI root that every screen is built under: a canvas scaled to 1080 units across, drawn over
-- whatever the cameras draw, so that its units are screen pixels times the canvas scale. A UI
-- camera that draws nothing sits under it: the screen blur takes its pictures when that camera
-- renders, last of all. Made on first use, kept across scene loads, and ended with the scripts.
local Root = {}

local kName = "UIRoot"
local kCameraTag = "UICamera"
local kWidth = 1080
local kHeight = 1920
local kClearNothing = 4
local kCameraDepth = 50
-- Above the logo screen's canvas, which fades out under the login screen.
local kSortingOrder = 10

local function Build()
  -- A root left by scripts that ended without their end entry (a crash of the runtime) goes.
  local leftover = Native.SceneObject.Find(kName)
  if leftover ~= nil then
    leftover:Destroy()
  end
  local canvasObject = Native.RectTransform.CreateObject(kName, nil)
  canvasObject:KeepAcrossSceneLoads()
  -- The camera sits under the canvas: the screen blur finds the canvas as its camera's parent.
  local cameraObject = Native.SceneObject.Create("UICamera", canvasObject:GetTransform())
  cameraObject:SetTag(kCameraTag)
  local camera = cameraObject:AddComponent("Camera")
  camera:SetClearFlags(kClearNothing)
  camera:SetCullingMask(0)
  camera:SetDepth(kCameraDepth)

  local canvas = canvasObject:AddComponent("Canvas")
  canvas:SetRenderMode(Native.RenderMode.ScreenSpaceOverlay)
  canvas:SetSortingOrder(kSortingOrder)
  local scaler = canvasObject:AddComponent("CanvasScaler")
  scaler:SetScaleMode(Native.CanvasScaler.ScaleMode.ScaleWithScreenSize)
  scaler:SetReferenceResolution(Native.Vector2(kWidth, kHeight))
  -- Phones are tall: the width decides the scale, and taller phones get more room.
  scaler:SetMatchWidthOrHeight(0)
  -- The part of the screen that no notch or rounded corner covers: what must stay readable and
  -- touchable (the HUD) goes in there; full-screen backs stay on the canvas itself.
  local safe = Native.RectTransform.CreateObject("safe area", canvasObject:GetTransform())
  local area = safe:GetTransform()
  area:SetAnchorMin(Native.Vector2(0, 0))
  area:SetAnchorMax(Native.Vector2(1, 1))
  area:SetSizeDelta(Native.Vector2(0, 0))
  safe:AddComponent("Velk.UI.SafeArea")
  Root.object, Root.camera, Root.safe = canvasObject, camera, safe
end

-- The canvas's transform, made on first use.
function Root.Get()
  if Root.object == nil or Native.isnull(Root.object) then
    Build()
  end
  return Root.object:GetTransform()
end

-- The safe area's rectangle under the canvas.
function Root.Safe()
  Root.Get()
  return Root.safe:GetTransform()
end

function Root.Camera()
  Root.Get()
  return Root.camera
end

-- Ends the root and every screen under it (the scripts are ending).
function Root.End()
  if Root.object ~= nil and not Native.isnull(Root.object) then
    Root.object:Destroy()
  end
  Root.object, Root.camera = nil, nil
end

return Root
