-- The first start of a client whose content is older than the server's, played on the screens by
-- taps: the login, the update screen's question, a download that is cut part way and retried from
-- the screen, the scripts restarting on the new content and showing its text, then the game.
-- The server cuts the package once: that download's failure, and the failed package it leaves,
-- are the errors expected.
drive.allowErrors("[Season]DownloadPatch Failed")
drive.allowErrors("[Season] 下载失败")

local function Boot()
  return Game.boot
end

local function TapOn(widget)
  drive.tap(require("UI/Widgets").ScreenCenter(widget))
end

drive.stage("login", function()
  drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
  assert(Game.versionText == "Velk sample, content 1", "the client ships version 1")
  local Login = require("UI/LoginPanel")
  local Update = require("UI/UpdatePanel")
  drive.frames(5)
  drive.screenshot("1-login.png")
  TapOn(Login.StartButton())
  drive.wait(function() return Boot().step == "prompt" end)
  assert(Boot().serverVersion == "1.0.2", "the server offers " .. tostring(Boot().serverVersion))
  drive.frames(5)
  drive.screenshot("2-update-prompt.png")
  TapOn(Update.ActionButton())
  assert(Boot().step == "updating", "the update screen's button starts the update")
  -- The dev server cuts the package once; the player retries from the screen and it resumes.
  drive.wait(function() return Boot().retry ~= nil end)
  drive.frames(2)
  assert(Update.Message():find("interrupted"), "the screen says: " .. Update.Message())
  drive.screenshot("3-download-cut.png")
  TapOn(Update.ActionButton())
  assert(Boot().retry == nil, "the screen's button retried")
  -- The update ends by restarting the scripts on the new content: the next stage runs there.
  drive.wait(function() return false end)
end)

drive.stage("updated", function()
  drive.wait(function() return Game.fsmState == 1 end)
  assert(Game.versionText == "Velk sample, content 2", "the new content's text: " .. Game.versionText)
  local Login = require("UI/LoginPanel")
  drive.frames(5)
  TapOn(Login.StartButton())
  drive.wait(function() return Boot().step == "game" end)
  assert(Game.fsmState == 2, "the client is in the game")
  drive.frames(10)
  drive.screenshot("4-game.png")
end)
