-- A device below the game's demands (the drive reports a shader level of 20): the start shows only
-- the notice, never the login, and the notice's one button quits. The game's scripts never start,
-- so this scenario runs in a state of the drive's own and reads the start through the bindings.
local kInvalidDevice = 6

local function state()
  local fsm = Native.Velk.Fsm.FsmManager.Instance
  return fsm and fsm.RunStateType
end

drive.wait(function() return state() == kInvalidDevice end)
drive.frames(60)
assert(state() == kInvalidDevice, "the start left the notice: state " .. tostring(state()))
drive.screenshot("notice.png")
assert(not drive.quitRequested(), "the application quit before the button was pressed")

-- The button sits at the middle of the lower part of the notice's panel.
local width, height = drive.screen()
drive.tap(width / 2, height * (0.36 + 0.12 * 0.28))
drive.wait(drive.quitRequested, 30)
