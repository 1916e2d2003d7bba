-- The opening video: asked for from the login screen, the start-video state plays the generated
-- video full screen with its subtitles.
local kStateCGVideo = 1
local fsm = Native.Velk.Fsm.FsmManager.Instance
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
fsm:ChangeState(kStateCGVideo)
drive.frames(45)
assert(fsm.RunStateType == kStateCGVideo, "the start-video state was left early")
local before = drive.stats()
drive.screenshot("opening.png")
drive.frames(10)
assert(drive.stats().errors == before.errors, "errors were logged while the video played")
