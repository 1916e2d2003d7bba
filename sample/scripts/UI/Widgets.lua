-- Builders for script-made screens. Each makes one child object of `parent`, places it and adds
-- one control, and returns that control. Places are tables in canvas units (the canvas is 1080
-- units wide whatever the phone):
--   { min = {x, y}, max = {x, y} }        anchors as fractions of the parent (default: fill it)
--   size = {w, h}, pos = {x, y}           size beyond the anchors, and offset from them
--   pivot = {x, y}                        the point of the child that `pos` places
local Atlas = require("UI/Atlas")
local Style = require("UI/Style")

local Widgets = {}

local V2 = Native.Vector2
local kCenter = Native.TextHorizontalAlignment.Center
local kMiddle = Native.TextVerticalAlignment.Middle

local function Pair(value, default)
  value = value or default
  return V2(value[1], value[2])
end

-- Places a rectangle; without a place it fills its parent.
function Widgets.Place(rect, at)
  at = at or {}
  rect:SetAnchorMin(Pair(at.min, { 0, 0 }))
  rect:SetAnchorMax(Pair(at.max or at.min, { 1, 1 }))
  rect:SetPivot(Pair(at.pivot, { 0.5, 0.5 }))
  rect:SetSizeDelta(Pair(at.size, { 0, 0 }))
  rect:SetAnchoredPosition(Pair(at.pos, { 0, 0 }))
  return rect
end

-- An empty rectangle: a group for other widgets.
function Widgets.Node(parent, name, at)
  local object = Native.RectTransform.CreateObject(name, parent)
  return Widgets.Place(object:GetTransform(), at)
end

-- A coloured shape: "round" (corners rounded, the default) for cards and buttons, "plain" for
-- full-screen backs, bars and dividers.
function Widgets.Image(parent, name, color, at, shape)
  local image = Widgets.Node(parent, name, at):GetSceneObject():AddComponent("Velk.UI.UImage")
  image.spriteAtlas = Atlas.Get()
  if shape == "plain" then
    image.spriteName = "white"
  else
    image.spriteName = "round"
    image:SetType(Native.Image.Type.Sliced)
  end
  image.color = color
  return image
end

-- A picture from a sprite atlas that the scripts filled (see UI/Icons).
function Widgets.Icon(parent, name, atlas, sprite, at)
  local image = Widgets.Image(parent, name, Native.Color(1, 1, 1, 1), at)
  image:SetRaycastTarget(false)
  image.spriteAtlas = atlas
  image.spriteName = sprite
  return image
end

-- A label. `options`: size, color, align ("left", "center", "right"), wrap, autoSize.
function Widgets.Text(parent, name, text, at, options)
  options = options or {}
  local label = Widgets.Node(parent, name, at):GetSceneObject():AddComponent("Velk.UI.UText")
  label:SetFontSize(options.size or Style.textSize)
  label:SetAlignment(Native.TextHorizontalAlignment[Style.align[options.align or "center"]])
  label:SetVerticalAlignment(kMiddle)
  label:SetWordWrapping(options.wrap or false)
  if options.autoSize then
    label:SetFontSizeMin(options.minSize or Style.smallSize)
    label:SetFontSizeMax(options.size or Style.textSize)
    label:SetAutoSize(true)
  elseif not options.wrap then
    label:SetOverflow(Native.TextOverflow.Ellipsis)
  end
  label:SetRaycastTarget(false)
  label:SetColor(options.color or Style.text)
  label:SetText(text or "")
  return label
end

-- A button with a caption; `onClick` runs on each accepted tap. Returns the button and its
-- caption label. `class` makes another kind of button ("Velk.UI.UButtonLong" for long presses).
function Widgets.Button(parent, name, caption, onClick, at, color, class)
  local back = Widgets.Image(parent, name, color or Style.accent, at)
  local object = back:GetSceneObject()
  local button = object:AddComponent(class or "Velk.UI.UButton")
  button:SetTargetGraphic(back)
  local label = Widgets.Text(back:GetTransform(), "caption", caption, nil,
                             { size = Style.buttonSize, color = Style.onAccent, autoSize = true })
  if onClick then
    button:AddListener(onClick)
  end
  return button, label
end

-- A one-line text field with a placeholder; typed text is `field:GetText()`.
function Widgets.Input(parent, name, placeholder, at)
  local back = Widgets.Image(parent, name, Style.field, at)
  local object = back:GetSceneObject()
  local viewport = Widgets.Node(back:GetTransform(), "viewport", nil)
  viewport:SetOffsetMin(V2(Style.pad, 0))
  viewport:SetOffsetMax(V2(-Style.pad, 0))
  viewport:GetSceneObject():AddComponent("RectMask2D")
  local hint = Widgets.Text(viewport, "placeholder", placeholder, nil,
                            { align = "left", color = Style.faint })
  local label = Widgets.Text(viewport, "text", "", nil, { align = "left" })
  local field = object:AddComponent("Velk.UI.UInputField")
  field:SetTextViewport(viewport)
  field:SetTextComponent(label)
  field:SetPlaceholder(hint)
  field:SetTargetGraphic(back)
  return field
end

-- A toggle drawn as a tile that lights up when on; toggles of one `group` (a UToggleGroup) are
-- exclusive. `onChange(isOn)` runs when the player changes it.
function Widgets.Toggle(parent, name, caption, onChange, at, group)
  local back = Widgets.Image(parent, name, Style.row, at)
  local toggle = back:GetSceneObject():AddComponent("Velk.UI.UToggle")
  toggle.m_Graphic = back
  toggle.OnColor = Style.selected
  toggle.OffColor = Style.row
  toggle:SetTargetGraphic(back)
  toggle:SetTransition(Native.Selectable.Transition.None)
  local label = Widgets.Text(back:GetTransform(), "caption", caption, nil,
                             { size = Style.textSize, autoSize = true, minSize = 24 })
  if group then
    toggle.group = group
  end
  if onChange then
    toggle:AddListener(onChange)
  end
  return toggle, label
end

-- A slider the player drags; `onChange(value)` runs with values from 0 to 1.
function Widgets.Slider(parent, name, onChange, at)
  local back = Widgets.Image(parent, name, Style.field, at, "plain")
  local area = Widgets.Node(back:GetTransform(), "fill area", nil)
  local fill = Widgets.Image(area, "fill", Style.accent, nil, "plain")
  local handleArea = Widgets.Node(back:GetTransform(), "handle area", nil)
  local handle = Widgets.Image(handleArea, "handle", Style.text,
                               { min = { 0, 0 }, max = { 0, 1 }, size = { 56, 56 } })
  local slider = back:GetSceneObject():AddComponent("Velk.UI.USlider")
  slider:SetFillRect(fill:GetTransform())
  slider:SetHandleRect(handle:GetTransform())
  slider:SetTargetGraphic(handle)
  slider:SetMinValue(0)
  slider:SetMaxValue(1)
  if onChange then
    slider:AddValueListener(onChange)
  end
  return slider
end

-- A bar that shows a fraction: `bar:SetValue(0.4)`. The player cannot drag it.
function Widgets.Bar(parent, name, at)
  local back = Widgets.Image(parent, name, Style.field, at, "plain")
  local area = Widgets.Node(back:GetTransform(), "fill area", nil)
  local fill = Widgets.Image(area, "fill", Style.accent, nil, "plain")
  local bar = back:GetSceneObject():AddComponent("Velk.UI.USlider")
  bar:SetFillRect(fill:GetTransform())
  bar:SetMinValue(0)
  bar:SetMaxValue(1)
  bar:SetInteractable(false)
  bar:SetValue(0)
  return bar
end

-- A full-screen panel root under the UI root: a dimmed back that swallows taps, and a card.
-- Returns the root rectangle and the card rectangle.
function Widgets.Card(root, name, at, dim)
  local panel = Widgets.Node(root, name, nil)
  Widgets.BlurBehind(panel)
  Widgets.Image(panel, "dim", dim or Style.dim, nil, "plain")
  local card = Widgets.Image(panel, "card", Style.card, at)
  Widgets.PopIn(card:GetTransform())
  return panel, card:GetTransform()
end

-- A blurred picture of what the cameras drew behind a full-screen panel, taken as the panel opens
-- (the panel steps out of view for that one frame). It shows once it is ready.
function Widgets.BlurBehind(panel)
  local holder = Widgets.Node(panel, "blur", nil):GetSceneObject()
  local picture = holder:AddComponent("RawImage")
  picture:SetRaycastTarget(false)
  picture:SetEnabled(false)
  local blur = holder:AddComponent("Velk.UI.UScreenBlur")
  blur.panelRoot = panel:GetSceneObject()
  -- Fewer, smaller steps than the default: the world stays recognisable behind the glass.
  blur.BlurIteration = 5
  -- The capture moves the panel out of view; once it is taken the panel comes back.
  blur:manualReset(function()
    if not Native.isnull(picture) then
      panel:SetLocalPosition(Native.Vector3(0, 0, 0))
      picture:SetEnabled(true)
    end
  end)
  return blur
end

-- A card's title bar with a close button; `onClose` runs when it is tapped.
function Widgets.TitleBar(card, title, onClose)
  local bar = Widgets.Image(card, "title bar", Style.cardTop,
                            { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                              size = { 0, Style.barHeight } })
  Widgets.Text(bar:GetTransform(), "title", title,
               { min = { 0, 0 }, max = { 1, 1 }, size = { -2 * Style.barHeight, 0 } },
               { size = Style.titleSize, autoSize = true })
  if onClose then
    Widgets.Button(bar:GetTransform(), "close", "X", onClose,
                   { min = { 1, 0.5 }, pivot = { 1, 0.5 }, pos = { -Style.pad, 0 },
                     size = { Style.barHeight - Style.pad, Style.barHeight - Style.pad } },
                   Style.danger)
  end
  return bar:GetTransform()
end

-- Makes a panel's card pop in when it opens: it grows from a little smaller and fades in.
function Widgets.PopIn(card)
  local object = card:GetSceneObject()
  object:AddComponent("CanvasGroup")
  local grow = object:AddComponent("Velk.UI.TweenScale")
  grow.from, grow.to, grow.duration = 0.86, 1, 0.22
  grow.easeType = Native.Ease.OutBack
  local fade = object:AddComponent("Velk.UI.TweenAlpha")
  fade.fromAlpha, fade.toAlpha, fade.duration = 0, 1, 0.18
  fade.easeType = Native.Ease.OutQuad
  grow:ReBindData()
  fade:ReBindData()
  grow:Play()
  fade:Play()
end

-- Where the centre of a widget is on the screen, in pixels from the bottom left (the canvas is
-- drawn over the screen, so its world positions are pixels).
function Widgets.ScreenCenter(widget)
  local rect = widget:GetTransform()
  local area = rect:GetRect()
  local center = rect:TransformPoint(Native.Vector3(area.x + area.width / 2,
                                                    area.y + area.height / 2, 0))
  return center.x, center.y
end

return Widgets
