-- The sample's hero on its stage: it idles, plays its show skill (the strike is reported to the
-- scripts by the skill itself) and goes back to its idle.
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
-- The screens draw over the stage: the login screen steps aside while the hero shows.
require("UI/Panels").Close("Login")
Game.hero.Open()
drive.wait(function() return Game.hero.ready end)
drive.frames(10)
drive.screenshot("1-hero-idle.png")
Game.hero.PlayShow()
drive.wait(function() return Game.hero.strikes == 1 end)
drive.frames(3)
drive.screenshot("2-hero-show.png")
drive.wait(function() return Game.hero.shows == 1 end)
drive.frames(5)
drive.screenshot("3-hero-back-to-idle.png")
assert(Game.hero.strikes == 1, "the show skill struck once")
