-- The chat: the latest lines of the room, newest at the bottom, and a field to say something.
-- Lines travel through the chat server (see Game/Session); the panel connects on opening.
local Panels = require("UI/Panels")
local Session = require("Game/Session")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local ChatPanel = {}

local kLinesShown = 10
local kLineHeight = 104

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
  view.lines = {}
  for i = 1, kLinesShown do
    local y = (i - 1) * kLineHeight
    local line = Widgets.Image(lines, "line " .. i, i % 2 == 0 and Style.row or Style.rowAlt,
                               { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                                 size = { 0, kLineHeight - 8 }, pos = { 0, y } })
    local from = Widgets.Text(line:GetTransform(), "from", "",
                              { min = { 0, 0 }, max = { 0.3, 1 }, size = { -24, 0 } },
                              { align = "left", color = Style.accent, size = Style.smallSize })
    local text = Widgets.Text(line:GetTransform(), "text", "",
                              { min = { 0.3, 0 }, max = { 1, 1 }, size = { -24, 0 } },
                              { align = "left" })
    -- Line 1 is the lowest, so the newest message is nearest the field.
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

local function Refresh()
  local messages = Session.chatMessages
  for i, line in ipairs(view.lines) do
    local message = messages[#messages - i + 1]
    line.back:GetSceneObject():SetActive(message ~= nil)
    if message then
      line.from:SetText(message.from)
      line.text:SetText(message.text)
    end
  end
end

function ChatPanel.Update()
  if Session.chatChanged ~= view.shown then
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

function ChatPanel.Closed()
  view = {}
end

return ChatPanel
