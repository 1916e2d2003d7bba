-- The ranking: every player of the server in one long list, which keeps only about a screenful of
-- row cells and rebinds them as the list scrolls. Rows come from the server a page at a time
-- (Game/Ranking); a row whose page is on its way shows its rank and waits. A field jumps to a rank,
-- and holding a row shows that player's card.
local Panels = require("UI/Panels")
local Ranking = require("Game/Ranking")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local RankingPanel = {}

local kJumpSeconds = 0.4
local kGlideRows = 30
local kRowSpacing = 6
local kHoldSeconds = 0.5
local V2 = Native.Vector2

local view = {}

local function Crest(icon)
  return "ui/crest_" .. tostring(icon)
end

local function FormatPower(power)
  local text = tostring(power)
  -- Thousands apart: 8,993,871.
  return (text:reverse():gsub("(%d%d%d)", "%1,"):reverse():gsub("^,", ""))
end

-- One row cell's script table: the list calls its ChangeCell with the row's position (from 1).
-- The list reads the table's own fields, so the functions are put on each table.
local Row = {}

function Row.New(transform)
  local cell = { rank = nil, ChangeCell = Row.ChangeCell }
  local object = transform:GetSceneObject()
  cell.back = object:GetComponent("Velk.UI.UImage")
  local hold = object:GetComponent("Velk.UI.UButtonLong")
  hold:AddLongPressListener(function(held)
    -- A finger that drags the list slowly is no hold.
    local velocity = view.list and view.list.velocity
    local still = velocity == nil or (math.abs(velocity.x) + math.abs(velocity.y)) < 1
    if held and cell.rank and still then
      RankingPanel.ShowPlayer(cell.rank)
    end
  end)
  cell.place = transform:Find("place"):GetSceneObject():GetComponent("Velk.UI.UText")
  cell.crest = transform:Find("crest"):GetSceneObject():GetComponent("Velk.UI.URawImage")
  cell.name = transform:Find("name"):GetSceneObject():GetComponent("Velk.UI.UText")
  cell.power = transform:Find("power"):GetSceneObject():GetComponent("Velk.UI.UText")
  return cell
end

function Row:ChangeCell(position)
  self.rank = position
  self.back.color = position % 2 == 0 and Style.row or Style.rowAlt
  self.place:SetText(tostring(position))
  local entry = Ranking.Row(position)
  self.crest:GetSceneObject():SetActive(entry ~= nil)
  if entry then
    self.crest:SetTexture(Crest(entry.icon), false)
    self.name:SetText(entry.name)
    self.power:SetText(FormatPower(entry.power))
  else
    self.name:SetText("...")
    self.power:SetText("")
  end
end

-- The template that the list copies for each cell.
local function BuildTemplate(parent)
  local back = Widgets.Image(parent, "row", Style.row,
                             { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                               size = { 0, Style.rowHeight } })
  back:GetSceneObject():AddComponent("ULoopCell")
  -- The list measures rows by their preferred height, which the row's picture would set.
  local size = back:GetSceneObject():AddComponent("LayoutElement")
  size:SetMinHeight(Style.rowHeight)
  size:SetPreferredHeight(Style.rowHeight)
  local hold = back:GetSceneObject():AddComponent("Velk.UI.UButtonLong")
  hold:SetTargetGraphic(back)
  hold.longPressTime = kHoldSeconds
  -- The list's own drag goes on under a held row: the press only scales the row a little.
  hold.tweenTapScale = 0.02
  local rect = back:GetTransform()
  Widgets.Text(rect, "place", "",
               { min = { 0, 0 }, max = { 0, 1 }, pivot = { 0, 0.5 }, size = { 150, 0 },
                 pos = { 12, 0 } },
               { color = Style.accent, autoSize = true, minSize = 24 })
  local crest = Widgets.Node(rect, "crest",
                             { min = { 0, 0.5 }, pivot = { 0, 0.5 }, size = { 96, 96 },
                               pos = { 170, 0 } })
  crest:GetSceneObject():AddComponent("Velk.UI.URawImage"):SetRaycastTarget(false)
  Widgets.Text(rect, "name", "",
               { min = { 0, 0 }, max = { 0.62, 1 }, size = { -300, 0 }, pos = { 150, 0 } },
               { align = "left" })
  Widgets.Text(rect, "power", "",
               { min = { 0.62, 0 }, max = { 1, 1 }, size = { -36, 0 }, pos = { -12, 0 } },
               { align = "right", color = Style.faint, size = 36 })
  return back:GetSceneObject()
end

local function BuildList(parent)
  -- Between the jump row at the top and the status line at the bottom.
  local list = Widgets.Node(parent, "list",
                            { min = { 0, 0 }, max = { 1, 1 }, size = { -48, -350 },
                              pos = { 0, -95 } })
  local object = list:GetSceneObject()
  object:AddComponent("RectMask2D")
  -- Catches drags over the gaps between rows.
  object:AddComponent("Velk.UI.UImage").color = Native.Color(0, 0, 0, 0.2)
  local content = Widgets.Node(list, "content",
                               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 } })
  local column = content:GetSceneObject():AddComponent("VerticalLayoutGroup")
  column:SetSpacing(kRowSpacing)
  column:SetChildForceExpand(true, false)
  column:SetChildControlSize(true, false)
  content:GetSceneObject():AddComponent("ContentSizeFitter"):SetVerticalFit(
      Native.ContentSizeFitter.FitMode.PreferredSize)
  local template = BuildTemplate(list)
  template:SetActive(false)

  -- The list reads its axis when it starts: set it up inactive.
  object:SetActive(false)
  local loop = object:AddComponent("Velk.UI.ULoopScrollView")
  loop.LoopHorizontal = false
  loop.horizontal = false
  loop.vertical = true
  loop.content = content
  loop.cellItem = template
  -- A notch of the mouse's wheel moves the list by a row.
  loop.scrollSensitivity = Style.rowHeight + kRowSpacing
  object:SetActive(true)
  return loop
end

-- player: the jump field's button.
function RankingPanel.Jump()
  local rank = tonumber(view.jumpField:GetText())
  if rank then
    RankingPanel.JumpTo(rank)
  end
end

-- Scrolls so that `rank` is the first row shown: a short glide to a row nearby, at once to a
-- row far away (a glide would run through every row between).
function RankingPanel.JumpTo(rank)
  local total = Ranking.total or 1
  rank = math.max(1, math.min(total, math.floor(rank)))
  local far = math.abs(rank - 1 - view.list:GetItemTypeStart()) > kGlideRows
  view.list:SrollToCell(rank - 1, nil, far, kJumpSeconds, not far)
end

local function Close()
  Panels.Close("Ranking")
end

-- The card of the player at `rank`, over the list; a tap anywhere closes it.
function RankingPanel.ShowPlayer(rank)
  local entry = Ranking.Row(rank)
  if not entry then
    return
  end
  RankingPanel.HidePlayer()
  local shade = Widgets.Image(view.card, "player", Style.dim, nil, "plain")
  local closeTap = shade:GetSceneObject():AddComponent("Velk.UI.UButton")
  closeTap:AddListener(RankingPanel.HidePlayer)
  closeTap.tweenScaleTarget = 0
  local card = Widgets.Image(shade:GetTransform(), "card", Style.cardTop,
                             { min = { 0.5, 0.5 }, size = { 760, 560 } })
  Widgets.PopIn(card:GetTransform())
  local rect = card:GetTransform()
  local crest = Widgets.Node(rect, "crest", { min = { 0.5, 1 }, pivot = { 0.5, 1 },
                                              size = { 200, 200 }, pos = { 0, -40 } })
  local picture = crest:GetSceneObject():AddComponent("Velk.UI.URawImage")
  picture:SetRaycastTarget(false)
  picture:SetTexture(Crest(entry.icon), false)
  Widgets.Text(rect, "name", entry.name,
               { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 }, size = { -48, 90 },
                 pos = { 0, 170 } },
               { size = Style.titleSize })
  Widgets.Text(rect, "details", string.format("Rank %d   Power %s", entry.rank,
                                              FormatPower(entry.power)),
               { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 }, size = { -48, 70 },
                 pos = { 0, 80 } },
               { color = Style.faint })
  view.player = { shade = shade:GetSceneObject(), rank = rank }
end

function RankingPanel.HidePlayer()
  if view.player and not Native.isnull(view.player.shade) then
    view.player.shade:Destroy()
  end
  view.player = nil
end

-- The rank whose card is shown, or nil.
function RankingPanel.ShownPlayer()
  return view.player and view.player.rank
end

function RankingPanel.Build(root)
  local panel, card = Widgets.Card(root, "ranking", { min = { 0.03, 0.06 }, max = { 0.97, 0.92 } })
  view.card = card
  Widgets.TitleBar(card, "Ranking", Close)
  view.jumpField = Widgets.Input(card, "jump to", "Rank",
                                 { min = { 0, 1 }, max = { 0.6, 1 }, pivot = { 0, 1 },
                                   size = { -36, 110 }, pos = { 24, -140 } })
  view.jumpField:SetContentType(Native.InputField.ContentType.IntegerNumber)
  view.jumpField:SetCharacterLimit(6)
  view.go = Widgets.Button(card, "go", "Go to rank", RankingPanel.Jump,
                 { min = { 0.6, 1 }, max = { 1, 1 }, pivot = { 0, 1 }, size = { -36, 110 },
                   pos = { 12, -140 } })
  view.status = Widgets.Text(card, "status", "Loading the ranking...",
                             { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                               size = { -48, 60 }, pos = { 0, 10 } },
                             { size = 28, color = Style.faint })
  view.list = BuildList(card)
  view.version = Ranking.version
  view.started = false
  Ranking.Open()
  return panel
end

function RankingPanel.Update()
  if not view.started and Ranking.total then
    -- The count arrives with the first page.
    view.started = true
    view.list:InitWithData(Ranking.total, function(transform) return Row.New(transform) end, nil)
    view.status:SetText(string.format("%d players", Ranking.total))
  elseif view.started and view.version ~= Ranking.version then
    view.list:RefreshCells()
  end
  view.version = Ranking.version
end

-- The rows shown now: { rank, text of the rank label, text of the name label } per live cell.
function RankingPanel.ShownRows()
  local shown = {}
  if not view.list then
    return shown
  end
  local content = view.list.content
  for i = 0, content:ChildCount() - 1 do
    local child = content:GetChild(i)
    if child:GetSceneObject():GetActiveSelf() then
      shown[#shown + 1] = {
        place = child:Find("place"):GetSceneObject():GetComponent("Velk.UI.UText"):GetText(),
        name = child:Find("name"):GetSceneObject():GetComponent("Velk.UI.UText"):GetText(),
      }
    end
  end
  return shown
end

function RankingPanel.List()
  return view.list
end

-- Row cells made, shown or waiting for reuse.
function RankingPanel.CellCount()
  return view.list and view.list.content:ChildCount() or 0
end

-- The screen's controls, for the scenarios that play it.
function RankingPanel.JumpField()
  return view.jumpField
end

function RankingPanel.GoButton()
  return view.go
end

-- The live cell that shows `rank`, or nil.
function RankingPanel.CellOfRank(rank)
  local content = view.list and view.list.content
  for i = 0, (content and content:ChildCount() or 0) - 1 do
    local child = content:GetChild(i)
    local place = child:Find("place"):GetSceneObject():GetComponent("Velk.UI.UText")
    if child:GetSceneObject():GetActiveSelf() and place:GetText() == tostring(rank) then
      return child
    end
  end
  return nil
end

function RankingPanel.Closed()
  view = {}
end

return RankingPanel
