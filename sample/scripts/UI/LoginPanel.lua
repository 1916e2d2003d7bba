-- The login screen: the first screen after the logo and the opening video. The player names the
-- account and starts; the screen then follows the start of the session (servers, connection,
-- content check) until the update screen or the game takes over.
local Start = require("Boot/Start")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")
local Version = require("Define/Version")

local LoginPanel = {
  startedByPlayer = false,   -- the player started with the button (so the world follows)
}

local kAccountKey = "willLoginAccount"
local kDefaultAccount = "Player"

-- What the screen says at each step of the start.
local kStepTexts = {
  servers = "Finding the servers...",
  connecting = "Connecting...",
  version = "Asking for the content version...",
  checking = "Checking the content...",
  prompt = "An update is ready.",
  updating = "Updating...",
  game = "Entering the world...",
}

local view = {}

local function Account()
  local name = view.account:GetText()
  if name == "" then
    name = kDefaultAccount
  end
  return name
end

-- player: the start button.
function LoginPanel.StartGame()
  Native.UPlayerPrefs.SetString(kAccountKey, Account())
  view.failures = Start.failures
  LoginPanel.startedByPlayer = true
  Start.Begin()
end

function LoginPanel.Build(root)
  local panel = Widgets.Image(root, "login", Style.back, nil, "plain")
  local screen = panel:GetTransform()

  Widgets.Text(screen, "title", "VELK",
               { min = { 0, 0.74 }, max = { 1, 0.84 } }, { size = 150, color = Style.accent })
  Widgets.Text(screen, "subtitle", "Castles, crowds and the world between them",
               { min = { 0.06, 0.69 }, max = { 0.94, 0.74 } },
               { size = Style.textSize, color = Style.faint, autoSize = true })

  local card = Widgets.Image(screen, "card", Style.card,
                             { min = { 0.5, 0.5 }, size = { 900, 560 }, pos = { 0, -40 } })
  local cardRect = card:GetTransform()
  Widgets.Text(cardRect, "account label", "Account",
               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 }, size = { -96, 80 },
                 pos = { 0, -40 } },
               { align = "left", color = Style.faint })
  view.account = Widgets.Input(cardRect, "account",
                               "Your name",
                               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                 size = { -96, Style.buttonHeight }, pos = { 0, -130 } })
  view.account:SetCharacterLimit(16)
  view.account:SetText(Native.UPlayerPrefs.GetString(kAccountKey, ""))
  view.start, view.startCaption =
    Widgets.Button(cardRect, "start", "Start", LoginPanel.StartGame,
                   { min = { 0.5, 0 }, pivot = { 0.5, 0 }, size = { 520, 130 }, pos = { 0, 130 } })
  view.status = Widgets.Text(cardRect, "status", "",
                             { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                               size = { -96, 90 }, pos = { 0, 24 } },
                             { size = Style.smallSize, color = Style.faint, autoSize = true })

  Widgets.Text(screen, "version", Version.text,
               { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 }, size = { 0, 80 },
                 pos = { 0, 40 } },
               { size = Style.smallSize, color = Style.faint })
  view.failures = Start.failures
  view.shown = nil
  return screen
end

-- What the screen says after a failed start, by what failed.
local kFailureTexts = {
  servers = "The servers did not answer. Try again.",
  connect = "No answer from the game server. Try again.",
}

function LoginPanel.Update()
  local waiting = Start.step == "idle"
  local text = kStepTexts[Start.step] or ""
  local failed = waiting and Start.failures > view.failures
  if failed then
    text = kFailureTexts[Start.failed] or kFailureTexts.servers
  end
  if text ~= view.shown then
    view.shown = text
    view.status:SetText(text)
    view.start:SetGray(not waiting, waiting)
    -- After a failure the same button tries again.
    view.startCaption:SetText(failed and "Retry" or "Start")
  end
end

-- The account the player logs in with.
function LoginPanel.SavedAccount()
  return Native.UPlayerPrefs.GetString(kAccountKey, kDefaultAccount)
end

-- The screen's controls, for the scenarios that play it.
function LoginPanel.StartButton()
  return view.start
end

function LoginPanel.AccountField()
  return view.account
end

function LoginPanel.Status()
  return view.status and view.status:GetText()
end

function LoginPanel.StartCaption()
  return view.startCaption and view.startCaption:GetText()
end

function LoginPanel.Closed()
  view = {}
end

return LoginPanel
