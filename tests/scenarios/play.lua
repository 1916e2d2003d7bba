-- Plays the sample offscreen as far as it goes and keeps a picture of each step.
drive.wait(function() return Game ~= nil end)
drive.frames(30)
drive.screenshot("boot.png")
