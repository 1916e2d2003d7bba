-- Labels over the world's troops: one tag per arm that the world shows (the player's own in the
-- accent colour), kept over its arm by a HUD follower group as the arm marches and the camera
-- moves, and taken away with the arm. Tags belong near the ground: they fade out as the camera
-- climbs above the third detail band and back in when it comes down. A tag comes only once its
-- arm's first soldier has a body: while the world loads, the bodies arrive a few a frame, and a
-- tag over bare ground would run seconds ahead of its troop.
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local TroopLabels = {}

local kArm = Native.Velk.UI.UpdateHUDScreenPosGroup.HudType.arm
local kAnchored = Native.Velk.UI.UpdateHUDScreenPosGroup.PosType.anchPos
-- How far above the arm's middle the tag floats, in world units.
local kLift = Native.Vector3(0, 4, 0)
-- The detail bands (0 nearest the ground) in which tags show.
local kNearestBand, kFarthestBand = 0, 2

local view = { labels = {} }

local function Hud()
  return Native.Velk.UI.HudManager.Instance
end

-- `layer` is a full-screen rectangle of the HUD; tags are placed in it from its lower-left corner.
function TroopLabels.Start(layer)
  view.layer = layer
  view.labels = {}
  view.fades = layer:GetSceneObject():AddComponent("Velk.UI.HudTweenAlphaManager")
  -- Tags are placed in canvas units: screen pixels over the canvas's scale.
  local root = layer:GetRoot()
  local scale = root:GetLocalScale().x
  Hud():SetScaleFactory(root, 1 / scale, 1 / scale)
end

-- Whether the arm `uid` shows its first soldier's body.
local function BodyShown(uid)
  local rarm = Native.ArmManager.Instance:GetRArmy(uid)
  if Native.isnull(rarm) then
    return false
  end
  for _, group in ipairs(rarm:GetArmGroup()) do
    local soldiers = group:GetSoldier()
    if #soldiers > 0 then
      return soldiers[1]:IsResReady()
    end
  end
  return false
end

local function Add(uid, arm)
  local tag = Widgets.Image(view.layer, "troop " .. uid, arm.mine and Style.accent or Style.danger,
                            { min = { 0, 0 }, pivot = { 0.5, 0 }, size = { 230, 64 } })
  tag:SetRaycastTarget(false)
  local text = Widgets.Text(tag:GetTransform(), "name", arm.mine and "My troops" or "Raiders",
                            nil, { size = 30, color = arm.mine and Style.onAccent or Style.text })
  local group = Hud():GetHUDFollow()
  group:SetUidAndType(uid, kArm)
  group:AddTrackPos(kAnchored, { tag:GetTransform() }, kLift)
  Hud():RegisterHUDFollow(group)
  group:SetHUDVisible(true)
  local alpha = tag:GetSceneObject():AddComponent("CanvasGroup")
  local fade = view.fades:Enter(tag:GetTransform(), nil, alpha, kNearestBand, kFarthestBand)
  view.labels[uid] = { tag = tag:GetSceneObject(), group = group, text = text, alpha = alpha,
                       fade = fade }
end

local function Remove(uid)
  local label = view.labels[uid]
  view.labels[uid] = nil
  -- The groups end with the HUD manager when the world goes first.
  if not Native.isnull(label.group) then
    Hud():UnRegisterHUDFollow(label.group.Index)
  end
  if not Native.isnull(view.fades) then
    view.fades:Exit(label.fade)
  end
  if not Native.isnull(label.tag) then
    label.tag:Destroy()
  end
end

function TroopLabels.Update()
  if not view.layer then
    return
  end
  local arms = require("Game/Troops").arms
  for uid, arm in pairs(arms) do
    if not view.labels[uid] and BodyShown(uid) then
      Add(uid, arm)
    end
  end
  for uid in pairs(view.labels) do
    if not arms[uid] then
      Remove(uid)
    end
  end
end

-- The tag over arm `uid`, or nil.
function TroopLabels.Tag(uid)
  local label = view.labels[uid]
  return label and label.tag:GetTransform()
end

-- How much of the tag over arm `uid` shows, from 0 (faded out) to 1; nil without a tag.
function TroopLabels.Shown(uid)
  local label = view.labels[uid]
  if not label then
    return nil
  end
  return label.tag:GetActiveSelf() and label.alpha:GetAlpha() or 0
end

function TroopLabels.Stop()
  for uid in pairs(view.labels) do
    Remove(uid)
  end
  view = { labels = {} }
end

return TroopLabels
