-- Finds the game and chat servers: the content server lists them in "servers.txt" beside the
-- content, one per line ("game 127.0.0.1 4000", "chat ws://127.0.0.1:4001").
local Servers = { list = nil, request = nil, failed = false }

function Servers.Fetch()
  local cdn = Native.SDKManager.Instance:GetCdnUrl()
  Servers.list, Servers.failed = nil, false
  Servers.request = Native.Velk.Download.WebGetRequest(cdn .. "/servers.txt")
  Servers.request:DownLoad()
end

local function Parse(text)
  local list = {}
  for kind, rest in string.gmatch(text, "(%a+)%s+([^\n]+)") do
    list[kind] = rest
  end
  return list
end

-- Polled once a frame while a fetch runs; true once the list is in (or the fetch failed).
function Servers.Poll()
  local request = Servers.request
  if not request or not request:IsDone() then
    return false
  end
  Servers.request = nil
  if request:HasError() then
    Servers.failed = true
  else
    Servers.list = Parse(request:GetText())
  end
  request:Dispose()
  return true
end

-- The game server as host and port, or nil.
function Servers.Game()
  local entry = Servers.list and Servers.list.game
  if not entry then
    return nil
  end
  local host, port = string.match(entry, "^(%S+)%s+(%d+)$")
  return host, tonumber(port)
end

return Servers
