-- The start of a session, from the login screen to the game: find the servers, connect, ask the
-- game server which content version it offers, let the client check and update the content, and
-- enter the game. The screens call the functions marked "player:"; the client's start-up machine
-- and the server drive the rest.
local Servers = require("Boot/Servers")
local Event = Native.LuaEventKey

local Start = {
  step = "idle",        -- idle, servers, connecting, version, checking, prompt, updating, game
  serverVersion = nil,
  patchState = nil,     -- the patcher's last reported state
  progress = nil,       -- the download's last reported progress
  download = nil,       -- { done, total, packages, packageTotal, unpacking } of the last report
  retry = nil,          -- the patcher's retry action after a failure
  failed = nil,         -- what failed last: "servers", "connect", "manifest", "download" or "check"
  failures = 0,
  waited = 0,           -- seconds spent connecting and waiting for the version
}

local kVersionQuery = 1004
local kVersionAnswer = 1005
local kConnecting = 4
local kConnected = 5
local kStateCheckRes = 3
-- How long the game server has to connect, exchange keys and name its version. A server that
-- accepts the connection and then says nothing would otherwise keep the player waiting for ever.
local kConnectSeconds = 10
local kDisconnectOther = 2

local function Fsm()
  return Native.Velk.Fsm.FsmManager.Instance
end

-- player: the login screen's start button, which is also its retry after a failure.
function Start.Begin()
  if Start.step ~= "idle" then
    return
  end
  Start.step = "servers"
  Start.failed = nil
  Servers.Fetch()
end

-- The start stops where it is and waits for the player: the login screen names `what` failed.
local function Fail(what)
  Start.step = "idle"
  Start.failed = what
  Start.failures = Start.failures + 1
end

-- player: the update prompt's button.
function Start.ConfirmUpdate()
  if Start.step ~= "prompt" then
    return
  end
  Start.step = "updating"
  Fsm():SendMesg("2-")
end

-- player: the retry button after a failed download.
function Start.Retry()
  local retry = Start.retry
  Start.retry = nil
  Start.failed = nil
  if retry then
    retry()
  end
end

function Start.Update(deltaTime)
  if Start.step == "servers" and Servers.Poll() then
    local host, port = Servers.Game()
    if not host then
      Fail("servers")
      return
    end
    Start.step = "connecting"
    Start.waited = 0
    Native.NetManager.Instance:ConnectServer(host, port)
  elseif Start.step == "connecting" or Start.step == "version" then
    local net = Native.NetManager.Instance
    Start.waited = Start.waited + (deltaTime or 0)
    local state = net.State
    if state ~= kConnecting and state ~= kConnected then
      -- Refused, cut off or timed out by the client: the connection is gone already.
      Fail("connect")
    elseif Start.waited > kConnectSeconds then
      net:DisconnectServer(kDisconnectOther)
      Fail("connect")
    elseif Start.step == "connecting" and state == kConnected and net.IsExchangeEncrypt then
      Start.step = "version"
      net:SendBytesMsg(kVersionQuery, "")
    end
  end
end

-- A message from the game server; true when it was one of the start's.
function Start.HandleMsg(id, body)
  if id ~= kVersionAnswer or Start.step ~= "version" then
    return false
  end
  Start.serverVersion = body
  Start.step = "checking"
  Fsm():ChangeState(kStateCheckRes)
  -- "1-<version>-<season>-<warm-up next season>"
  Fsm():SendMesg("1-" .. body .. "-0-false")
  return true
end

-- The patcher's events: an update is due, its state, the download's progress (bytes done, bytes
-- in all, packages done, packages in all) and the unpacking's (unpacking, progress), and a failed
-- fetch, download or check, each with a retry action.
local kFailures = {
  [Event.DownloadManifestFail] = "manifest",
  [Event.DownloadFilesFail] = "download",
  [Event.WebFileCheckFailed] = "check",
}

function Start.HandleEvent(id, arg, args)
  if id == Event.BeginUptResVer then
    Start.step = "prompt"
  elseif id == Event.PatchStatesChange then
    Start.patchState = arg
    Start.failed = nil
  elseif id == Event.DownloadFilesState or id == Event.DownloadFilesProgress then
    Start.progress = arg
    local download = Start.download or {}
    if id == Event.DownloadFilesState and args then
      download.done, download.total = args[1], args[2]
      download.packages, download.packageTotal = args[3], args[4]
    elseif args then
      download.unpacking = args[1] == 1
    end
    Start.download = download
  elseif kFailures[id] then
    Start.retry = arg
    Start.failed = kFailures[id]
    Start.failures = Start.failures + 1
  end
end

-- The client entered the game state.
function Start.EnterGame()
  Start.step = "game"
end

return Start
