-- The second start after an update: the content is current, so nothing is downloaded and the
-- client goes from the login to the game.
local Event = Native.LuaEventKey
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
assert(Game.versionText == "Velk sample, content 2", "the updated content is kept")
Game.boot.Begin()
drive.wait(function() return Game.boot.step == "game" or Game.boot.step == "prompt" end)
assert(Game.boot.step == "game", "a second start asked for an update")
for _, event in ipairs(Game.events) do
  assert(event.id ~= Event.BeginUptResVer and event.id ~= Event.PatchStatesChange, "a second start downloaded: event " .. event.id)
end
