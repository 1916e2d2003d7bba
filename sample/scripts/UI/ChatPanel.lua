-- The chat: the latest lines of the room, read from the top with the newest last, each wrapped to
-- the card's width, and a field to say something.
-- Lines travel through the chat server (see Game/Session); the panel connects on opening.
local Panels = require("UI/Panels")
local Session = require("Game/Session")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local ChatPanel = {}

local kLinesShown = 10
-- A message: the sender's name on a line of its own, then the text wrapped to the card's width.
local kNameHeight = 40
local kGap = 8

local view = {}

-- player: the send button.
function ChatPanel.Send()
  local text = view.field:GetText()
  if text == "" or not Session.IsChatConnected() then
    return
  end
  Session.Say(text)
  view.field:SetText("")
end

local function Close()
  Panels.Close("Chat")
end

function ChatPanel.Build(root)
  local panel, card = Widgets.Card(root, "chat",
                                   { min = { 0.04, 0.12 }, max = { 0.96, 0.9 } })
  Widgets.TitleBar(card, "Chat", Close)
  local lines = Widgets.Node(card, "lines",
                             { min = { 0, 0 }, max = { 1, 1 }, size = { -48, -360 },
                               pos = { 0, 60 } })
  view.area = lines
  view.lines = {}
  for i = 1, kLinesShown do
    local line = Widgets.Image(lines, "line " .. i, i % 2 == 0 and Style.row or Style.rowAlt)
    local from = Widgets.Text(line:GetTransform(), "from", "",
                              { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                size = { -2 * Style.pad, kNameHeight }, pos = { 0, -kGap } },
                              { align = "left", color = Style.accent, size = Style.smallSize })
    local text = Widgets.Text(line:GetTransform(), "text", "",
                              { min = { 0, 0 }, max = { 1, 1 },
                                size = { -2 * Style.pad, -(kNameHeight + 2 * kGap) },
                                pos = { 0, -(kNameHeight + kGap) / 2 } },
                              { align = "left", wrap = true })
    view.lines[i] = { back = line, from = from, text = text }
  end
  view.field = Widgets.Input(card, "say", "Say something",
                             { min = { 0, 0 }, max = { 0.7, 0 }, pivot = { 0, 0 },
                               size = { -36, Style.buttonHeight }, pos = { 24, 24 } })
  view.field:SetCharacterLimit(80)
  view.send = Widgets.Button(card, "send", "Send", ChatPanel.Send,
                             { min = { 0.7, 0 }, max = { 1, 0 }, pivot = { 0, 0 },
                               size = { -36, Style.buttonHeight }, pos = { 12, 24 } })
  view.status = Widgets.Text(card, "status", "",
                             { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                               size = { -48, 56 }, pos = { 0, 24 + Style.buttonHeight } },
                             { size = 26, color = Style.faint })
  view.shown = -1
  view.connected = nil
  if not Session.IsChatConnected() then
    Session.ConnectChat()
  end
  return panel
end

-- The newest message lies nearest the field and the older ones stack above it, each as tall as its
-- wrapped text; those that no longer fit under the title are not shown.
local function Refresh()
  local messages = Session.chatMessages
  local area = view.area:GetRect()
  local textWidth = area.width - 2 * Style.pad
  local y = 0
  local full = false
  for i, line in ipairs(view.lines) do
    local message = not full and messages[#messages - i + 1] or nil
    local height = 0
    if message then
      local wrapped = line.text:GetPreferredValues(message.text, textWidth).y
      height = kNameHeight + wrapped + 3 * kGap
      full = y + height > area.height
    end
    local shown = message ~= nil and not full
    line.back:GetSceneObject():SetActive(shown)
    if shown then
      line.from:SetText(message.from)
      line.text:SetText(message.text)
      Widgets.Place(line.back:GetTransform(), { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                                                size = { 0, height }, pos = { 0, y } })
      y = y + height + kGap
    end
  end
  view.width = area.width
end

function ChatPanel.Update()
  -- A new message, or a new width of the card (a turned phone, a resized window), lays the lines
  -- out again.
  if Session.chatChanged ~= view.shown or view.area:GetRect().width ~= view.width then
    view.shown = Session.chatChanged
    Refresh()
  end
  local connected = Session.IsChatConnected()
  if connected ~= view.connected then
    view.connected = connected
    view.status:SetText(connected and "" or "Connecting to the chat...")
    view.send:SetGray(not connected, false)
  end
end

-- The screen's controls, for the scenarios that play it.
function ChatPanel.Field()
  return view.field
end

function ChatPanel.SendButton()
  return view.send
end

-- The lines shown now, newest first: what the player reads.
function ChatPanel.ShownLines()
  local shown = {}
  for _, line in ipairs(view.lines or {}) do
    if line.back:GetSceneObject():GetActiveSelf() then
      shown[#shown + 1] = line.text:GetText()
    end
  end
  return shown
end

-- The label of the newest line shown, or nil.
function ChatPanel.NewestLabel()
  local line = view.lines and view.lines[1]
  return line and line.back:GetSceneObject():GetActiveSelf() and line.text or nil
end

function ChatPanel.Closed()
  view = {}
end

return ChatPanel
