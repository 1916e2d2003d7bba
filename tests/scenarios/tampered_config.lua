-- The content server offers a client configuration whose text was changed after it was signed:
-- the client refuses it, never runs it, and starts as usual.
drive.allowErrors("client configuration refused")
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
drive.frames(120)
assert(ClientConfig == nil, "the tampered client configuration ran")
assert(Tampered == nil, "the added line ran")
Game.boot.Begin()
drive.wait(function() return Game.boot.step == "game" end)
