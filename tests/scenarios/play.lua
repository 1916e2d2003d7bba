-- Plays the sample offscreen as far as it goes, keeping a picture of each step: the logo, the
-- login screen, and the game after the content check. The player starts with a tap on the login
-- screen's button.
drive.screenshot("1-logo.png")
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
local Login = require("UI/LoginPanel")
local Widgets = require("UI/Widgets")
drive.frames(5)
drive.screenshot("2-login.png")
drive.tap(Widgets.ScreenCenter(Login.StartButton()))
drive.wait(function() return Game.boot.step ~= "idle" end)
drive.wait(function() return Game.boot.step == "game" or Game.boot.step == "prompt" end)
assert(Game.boot.step == "game", "the sample's content is current")
drive.frames(30)
drive.screenshot("3-game.png")
