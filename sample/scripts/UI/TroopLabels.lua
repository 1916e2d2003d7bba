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
local kTagSize = { 230, 64 }
-- How far a fighting arm's tag rises above its anchor, and the gap kept between stacked tags, in
-- canvas units.
local kFightRaise = 90
local kTagGap = 8
-- How much a tag grows while a drag aims at its arm.
local kAimedScale = 1.25

local view = { labels = {} }

local function Hud()
  return Native.Velk.UI.HudManager.Instance
end

-- `layer` is a full-screen rectangle of the HUD; tags are placed in it from its lower-left corner.
function TroopLabels.Start(layer)
  view.layer = layer
  view.labels = {}
  view.fades = layer:GetSceneObject():AddComponent("Velk.UI.HudTweenAlphaManager")
  view.root = layer:GetRoot()
end

-- Tags are placed in canvas units: screen pixels over the canvas's scale. The HUD manager is the
-- world's, made again with each world the player enters, and the canvas scale follows the screen's
-- size: the factors are kept up to date rather than set once.
local function KeepScaleFactors()
  local scale = view.root:GetLocalScale().x
  if scale <= 0 then
    return
  end
  local hud = Hud()
  local factor = 1 / scale
  local stale = math.abs(hud.scale_factory_x - factor) > 1e-6
  if stale or math.abs(hud.scale_factory_y - factor) > 1e-6 then
    hud:SetScaleFactory(view.root, factor, factor)
  end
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
  -- The HUD places the anchor over the arm; the tag itself sits on it, raised where it would cover
  -- another tag or a fight.
  local anchor = Widgets.Node(view.layer, "troop " .. uid,
                              { min = { 0, 0 }, pivot = { 0.5, 0 }, size = kTagSize })
  local tag = Widgets.Image(anchor, "tag", arm.mine and Style.accent or Style.danger,
                            { min = { 0.5, 0 }, pivot = { 0.5, 0 }, size = kTagSize })
  tag:SetRaycastTarget(false)
  local text = Widgets.Text(tag:GetTransform(), "name", arm.mine and "My troops" or "Raiders",
                            nil, { size = 30, color = arm.mine and Style.onAccent or Style.text })
  local group = Hud():GetHUDFollow()
  group:SetUidAndType(uid, kArm)
  group:AddTrackPos(kAnchored, { anchor }, kLift)
  Hud():RegisterHUDFollow(group)
  group:SetHUDVisible(true)
  local alpha = anchor:GetSceneObject():AddComponent("CanvasGroup")
  local fade = view.fades:Enter(anchor, nil, alpha, kNearestBand, kFarthestBand)
  view.labels[uid] = { anchor = anchor:GetSceneObject(), tag = tag, group = group, text = text,
                       alpha = alpha, fade = fade, raise = 0,
                       colour = arm.mine and Style.accent or Style.danger,
                       textColour = arm.mine and Style.onAccent or Style.text }
end

-- Raises tags that would sit on a fight or on each other: the tags of two arms that fight go up
-- clear of the higher of the two on the screen, and of two tags that overlap the higher one goes
-- up until it clears the lower.
local function Untangle()
  local foes = require("Game/Troops").foes
  local scale = view.root:GetLocalScale().x
  local placed, byUid = {}, {}
  for uid, label in pairs(view.labels) do
    if not Native.isnull(label.anchor) and label.anchor:GetActiveSelf() then
      local anchor = label.anchor:GetTransform()
      local area = anchor:GetRect()
      local x, y = Widgets.ScreenCenter(anchor)
      local entry = { uid = uid, label = label, x = x, y = y - area.height * scale / 2,
                      w = area.width * scale, h = area.height * scale, raise = 0 }
      placed[#placed + 1] = entry
      byUid[uid] = entry
    end
  end
  for _, entry in ipairs(placed) do
    if foes[entry.uid] ~= nil then
      local foe = byUid[foes[entry.uid]]
      local above = foe and math.max(0, foe.y - entry.y) / scale or 0
      entry.raise = above + kFightRaise
    end
  end
  table.sort(placed, function(a, b)
    if a.y ~= b.y then
      return a.y < b.y
    end
    return a.uid < b.uid
  end)
  for i, upper in ipairs(placed) do
    for j = 1, i - 1 do
      local lower = placed[j]
      local lowerTop = lower.y + (lower.raise + kTagGap) * scale + lower.h
      local upperBottom = upper.y + upper.raise * scale
      if math.abs(upper.x - lower.x) < (upper.w + lower.w) / 2 and upperBottom < lowerTop then
        upper.raise = (lowerTop - upper.y) / scale
      end
    end
    if upper.raise ~= upper.label.raise then
      upper.label.raise = upper.raise
      upper.label.tag:GetTransform():SetAnchoredPosition(Native.Vector2(0, upper.raise))
    end
  end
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
  if not Native.isnull(label.anchor) then
    label.anchor:Destroy()
  end
end

function TroopLabels.Update()
  if not view.layer then
    return
  end
  -- The world's troops stay where they are while the player is on the home island, out of sight.
  view.layer:GetSceneObject():SetActive(not require("Game/Home").inside)
  KeepScaleFactors()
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
  Untangle()
end

-- Lights up the tag of the arm `uid` that a drag would attack (nil: none), growing it in a
-- brighter colour.
function TroopLabels.Aim(uid)
  if view.aimed == uid then
    return
  end
  local function Light(label, on)
    if label and not Native.isnull(label.tag) then
      local size = on and kAimedScale or 1
      label.tag:GetTransform():SetLocalScale(Native.Vector3(size, size, 1))
      label.tag.color = on and Style.text or label.colour
      label.text:SetColor(on and Style.danger or label.textColour)
    end
  end
  Light(view.labels[view.aimed], false)
  view.aimed = uid
  Light(view.labels[uid], true)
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
  return label.anchor:GetActiveSelf() and label.alpha:GetAlpha() or 0
end

function TroopLabels.Stop()
  for uid in pairs(view.labels) do
    Remove(uid)
  end
  view = { labels = {} }
end

return TroopLabels
