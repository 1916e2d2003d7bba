-- The update screen: shown when the server offers newer content. It asks before downloading, then
-- shows what the patcher reports (the step, the bytes and packages done, unpacking) and, when a
-- fetch, a download or a check fails, says so and offers to try again. The update ends with the
-- scripts restarting on the new content, which opens the login screen afresh.
local Start = require("Boot/Start")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local UpdatePanel = {}

-- The patcher's states (PatchStatesChange).
local kStateTexts = {
  [0] = "Fetching the list of new content...",
  [1] = "Working out what to download...",
  [2] = "Downloading...",
  [3] = "Download finished.",
}

local kFailureTexts = {
  manifest = "The list of new content could not be fetched.",
  download = "The download was interrupted.",
  check = "A downloaded file was damaged.",
}

local view = {}

local function Megabytes(bytes)
  return string.format("%.1f MB", (bytes or 0) / (1024 * 1024))
end

-- The line under the bar: bytes and packages done.
local function ProgressText(download)
  if not download or not download.total or download.total <= 0 then
    return ""
  end
  local text = Megabytes(download.done) .. " of " .. Megabytes(download.total)
  if download.packageTotal and download.packageTotal > 0 then
    text = text .. string.format("   (%d of %d packages)", download.packages, download.packageTotal)
  end
  return text
end

function UpdatePanel.Build(root)
  local panel = Widgets.Image(root, "update", Style.back, nil, "plain")
  local screen = panel:GetTransform()
  Widgets.Text(screen, "title", "VELK",
               { min = { 0, 0.74 }, max = { 1, 0.84 } }, { size = 150, color = Style.accent })

  local card = Widgets.Image(screen, "card", Style.card,
                             { min = { 0.5, 0.5 }, size = { 900, 620 }, pos = { 0, -40 } })
  local cardRect = card:GetTransform()
  Widgets.Text(cardRect, "heading", "New content",
               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 }, size = { -96, 90 },
                 pos = { 0, -40 } },
               { size = Style.titleSize })
  view.message = Widgets.Text(cardRect, "message", "",
                              { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                size = { -96, 150 }, pos = { 0, -140 } },
                              { wrap = true, color = Style.faint })
  view.bar = Widgets.Bar(cardRect, "progress",
                         { min = { 0, 0.5 }, max = { 1, 0.5 }, size = { -96, 36 },
                           pos = { 0, -50 } })
  view.detail = Widgets.Text(cardRect, "detail", "",
                             { min = { 0, 0.5 }, max = { 1, 0.5 }, size = { -96, 60 },
                               pos = { 0, -110 } },
                             { size = Style.smallSize, color = Style.faint, autoSize = true })
  view.action, view.actionLabel = Widgets.Button(cardRect, "action", "Update now",
                                                 UpdatePanel.Act,
                                                 { min = { 0.5, 0 }, pivot = { 0.5, 0 },
                                                   size = { 520, 130 }, pos = { 0, 48 } })
  view.shown = {}
  return screen
end

-- player: the screen's button: start the update, or try again after a failure.
function UpdatePanel.Act()
  if Start.step == "prompt" then
    Start.ConfirmUpdate()
  elseif Start.retry then
    Start.Retry()
  end
end

-- What the screen shows now: message, button caption (nil: no button), bar fraction and detail.
local function Now()
  if Start.step == "prompt" then
    return "Newer content is ready on the server. Download it to play.", "Update now", 0, ""
  end
  local download = Start.download
  local fraction = 0
  if download and download.total and download.total > 0 then
    fraction = download.done / download.total
  end
  if Start.failed and Start.retry then
    return kFailureTexts[Start.failed] .. " Check the network and try again.", "Try again",
           fraction, ProgressText(download)
  end
  local message = kStateTexts[Start.patchState] or "Preparing the update..."
  if download and download.unpacking then
    message = "Unpacking..."
  end
  return message, nil, fraction, ProgressText(download)
end

function UpdatePanel.Update()
  local message, action, fraction, detail = Now()
  local shown = view.shown
  if message ~= shown.message then
    shown.message = message
    view.message:SetText(message)
  end
  if action ~= shown.action then
    shown.action = action
    view.action:GetSceneObject():SetActive(action ~= nil)
    view.actionLabel:SetText(action or "")
  end
  if fraction ~= shown.fraction then
    shown.fraction = fraction
    view.bar:SetValue(fraction)
  end
  if detail ~= shown.detail then
    shown.detail = detail
    view.detail:SetText(detail)
  end
end

-- The screen's controls, for the scenarios that play it.
function UpdatePanel.ActionButton()
  return view.action
end

function UpdatePanel.Message()
  return view.message and view.message:GetText()
end

function UpdatePanel.Closed()
  view = {}
end

return UpdatePanel
