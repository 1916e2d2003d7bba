-- The login against a game server that fails the key exchange in a new way at each connection
-- (the dev server's --handshakes): it refuses, sends a frame no frame can be, sends a key reply too
-- short to be a key, and says nothing at all. Each time the login screen names the failure (the
-- silent and the short one after the scripts' own time-out) and its button turns into Retry. At
-- the last try the server first sends a key that the client must refuse and then a valid one: the
-- exchange goes on to the valid key and the player reaches the game.
-- The refusal, the broken frame and the short key reply are each logged as an error.
drive.expectErrors(3)

local kTimeOutFrames = 10 * 30

drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
local Login = require("UI/LoginPanel")
local Widgets = require("UI/Widgets")
drive.frames(5)

-- Taps the button and returns the frame of the tap. A refusal can come back within the frames
-- of the tap itself, and within the button's click interval (0.15 s of real time) of the tap
-- before: the next tap waits that out.
local tappedAt = -1
local function TapStart()
  drive.wait(function() return Native.Time.RealtimeSinceStartup() - tappedAt > 0.3 end)
  local frame = Game.frame
  drive.tap(Widgets.ScreenCenter(Login.StartButton()))
  tappedAt = Native.Time.RealtimeSinceStartup()
  return frame
end

local failures = {
  { name = "refused", timesOut = false },
  { name = "broken frame", timesOut = false },
  { name = "short key", timesOut = true },
  { name = "silent", timesOut = true },
}
for index, failure in ipairs(failures) do
  local before = Game.boot.failures
  local began = TapStart()
  drive.wait(function() return Game.boot.failures > before end, 3 * kTimeOutFrames)
  assert(Game.boot.step == "idle", failure.name .. ": the start is at " .. Game.boot.step)
  local waited = Game.frame - began
  assert(Game.boot.failed == "connect", failure.name .. ": the start failed at " ..
         tostring(Game.boot.failed))
  if failure.timesOut then
    assert(waited >= kTimeOutFrames, failure.name .. ": gave up after " .. waited .. " frames")
  else
    assert(waited < kTimeOutFrames, failure.name .. ": took " .. waited .. " frames to fail")
  end
  drive.frames(2)
  assert(Login.Status():find("No answer from the game server", 1, true),
         failure.name .. ": the screen says " .. tostring(Login.Status()))
  assert(Login.StartCaption() == "Retry", failure.name .. ": the button says " ..
         tostring(Login.StartCaption()))
  if index == #failures then
    drive.screenshot("1-failed.png")
  end
end

TapStart()
drive.wait(function() return Game.boot.step == "game" end, 3 * kTimeOutFrames)
assert(Native.NetManager.Instance.IsExchangeEncrypt, "the valid key after the refused one holds")
Game.session.Echo("after a refused key")
drive.wait(function() return Game.session.echoed ~= nil end)
assert(Game.session.echoed == "after a refused key", "the echo came back as " ..
       tostring(Game.session.echoed))
drive.frames(10)
drive.screenshot("2-game.png")
