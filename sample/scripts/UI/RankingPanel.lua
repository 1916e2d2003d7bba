-- The ranking: every player of the server in one long list, which keeps only about a screenful of
-- row cells and rebinds them as the list scrolls. Rows come from the server a page at a time
-- (Game/Ranking); a row whose page is on its way shows its rank and waits. A field jumps to a rank.
local Panels = require("UI/Panels")
local Ranking = require("Game/Ranking")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local RankingPanel = {}

local kJumpSeconds = 0.4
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

-- One row cell's script table: the list calls ChangeCell with the row's position (from 1).
local Row = {}
Row.__index = Row

function Row.New(transform)
  local cell = setmetatable({ rank = nil }, Row)
  cell.back = transform:GetSceneObject():GetComponent("Velk.UI.UImage")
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
  local list = Widgets.Node(parent, "list",
                            { min = { 0, 0 }, max = { 1, 1 }, size = { -48, -340 },
                              pos = { 0, 50 } })
  local object = list:GetSceneObject()
  object:AddComponent("RectMask2D")
  -- Catches drags over the gaps between rows.
  object:AddComponent("Velk.UI.UImage").color = Native.Color(0, 0, 0, 0.2)
  local content = Widgets.Node(list, "content",
                               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 } })
  local column = content:GetSceneObject():AddComponent("VerticalLayoutGroup")
  column:SetSpacing(6)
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

-- Scrolls so that `rank` is the first row shown, over a short glide.
function RankingPanel.JumpTo(rank)
  local total = Ranking.total or 1
  rank = math.max(1, math.min(total, math.floor(rank)))
  view.list:SrollToCell(rank - 1, nil, false, kJumpSeconds, true)
end

local function Close()
  Panels.Close("Ranking")
end

function RankingPanel.Build(root)
  local panel, card = Widgets.Card(root, "ranking", { min = { 0.03, 0.06 }, max = { 0.97, 0.92 } })
  Widgets.TitleBar(card, "Ranking", Close)
  view.jumpField = Widgets.Input(card, "jump to", "Rank",
                                 { min = { 0, 1 }, max = { 0.6, 1 }, pivot = { 0, 1 },
                                   size = { -36, 110 }, pos = { 24, -140 } })
  view.jumpField:SetContentType(Native.InputField.ContentType.IntegerNumber)
  view.jumpField:SetCharacterLimit(6)
  Widgets.Button(card, "go", "Go to rank", RankingPanel.Jump,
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

function RankingPanel.Closed()
  view = {}
end

return RankingPanel
