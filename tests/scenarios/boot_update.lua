-- The first start of a client whose content is older than the server's: the logo, the login, the
-- update prompt, a download that is cut part way and retried, the scripts restarting on the new
-- content and showing its text, then the game.
drive.allowErrors("[Season]")

local function Boot()
  return Game.boot
end

drive.stage("login", function()
  drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
  assert(Game.versionText == "Velk sample, content 1", "the client ships version 1")
  drive.screenshot("1-login.png")
  Boot().Begin()
  drive.wait(function() return Boot().step == "prompt" end)
  assert(Boot().serverVersion == "1.0.2", "the server offers " .. tostring(Boot().serverVersion))
  drive.screenshot("2-update-prompt.png")
  Boot().ConfirmUpdate()
  -- The dev server cuts the package once; the player retries and the download resumes.
  drive.wait(function() return Boot().retry ~= nil end)
  drive.screenshot("3-download-cut.png")
  Boot().Retry()
  -- The update ends by restarting the scripts on the new content: the next stage runs there.
  drive.wait(function() return false end)
end)

drive.stage("updated", function()
  drive.wait(function() return Game.fsmState == 1 end)
  assert(Game.versionText == "Velk sample, content 2", "the new content's text: " .. Game.versionText)
  Boot().Begin()
  drive.wait(function() return Boot().step == "game" end)
  assert(Game.fsmState == 2, "the client is in the game")
  drive.screenshot("4-game.png")
end)
