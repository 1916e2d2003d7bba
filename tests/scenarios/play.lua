-- Plays the sample offscreen as far as it goes, keeping a picture of each step: the logo, the
-- login, and the game after the content check.
drive.allowErrors("[Season]")
drive.screenshot("1-logo.png")
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
drive.screenshot("2-login.png")
Game.boot.Begin()
drive.wait(function() return Game.boot.step == "game" or Game.boot.step == "prompt" end)
if Game.boot.step == "prompt" then
  Game.boot.ConfirmUpdate()
  drive.wait(function() return false end)
end
drive.frames(30)
drive.screenshot("3-game.png")
