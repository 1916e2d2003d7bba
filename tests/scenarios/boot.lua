-- Boots the sample: its entry table is bound and its frames advance on the fixed step.
-- The patcher logs the manifest it loaded as an error line; that one is expected.
drive.allowErrors("[Season]")
drive.wait(function() return Game ~= nil end)
local before = drive.stats()
drive.frames(30)
local after = drive.stats()
assert(after.frame - before.frame == 30, "frames did not advance")
assert(Game.frame >= 30, "the scripts' Update did not run every frame")
assert(after.errors == before.errors, "errors were logged during the boot")
