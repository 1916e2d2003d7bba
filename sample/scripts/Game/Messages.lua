-- Server messages: encoded and decoded with "pb" from the descriptor set that the content build
-- compiles from sample/proto into the bundle "proto". A module names the message type of each id
-- it handles with `Messages.On`, and sends with `Messages.Send`.
local pb = require("pb")

local Messages = { handlers = {}, types = {}, ready = false, failed = nil }

local kBundle = "proto"
local kDescriptors = "messages"

-- Loads the message definitions; `Messages.ready` is set once they are in.
function Messages.Load()
  Messages.ready, Messages.failed = false, nil
  Messages.reference = Native.ResManager.Instance:AsyncLoadByAssetName(kBundle, kDescriptors,
                                                                         function(asset)
    if asset == nil then
      Messages.failed = "the message definitions are missing"
      error(Messages.failed)
    end
    local loaded, problem = pb.load(asset.Text)
    if not loaded then
      Messages.failed = "the message definitions do not load: " .. tostring(problem)
      error(Messages.failed)
    end
    Messages.ready = true
  end)
end

-- Gives the definitions' asset back (the scripts are ending).
function Messages.Unload()
  if Messages.reference ~= nil then
    Messages.reference:Release()
    Messages.reference = nil
  end
  Messages.handlers, Messages.types, Messages.ready = {}, {}, false
end

-- `handler(message)` receives every server message `id`, decoded as `typeName`.
function Messages.On(id, typeName, handler)
  Messages.types[id] = typeName
  Messages.handlers[id] = handler
end

-- Encodes `message` as `typeName` and sends it to the game server as `id`.
function Messages.Send(id, typeName, message)
  local body = typeName and pb.encode(typeName, message or {}) or ""
  Native.NetManager.Instance:SendBytesMsg(id, body)
end

function Messages.Encode(typeName, message)
  return pb.encode(typeName, message)
end

-- The decoded message, or nil and the reason.
function Messages.Decode(typeName, body)
  if not Messages.ready then
    return nil, "the message definitions are not loaded"
  end
  return pb.decode(typeName, body)
end

-- True when a handler took the message. A body that does not decode is an error of the server's.
function Messages.Dispatch(id, body)
  local handler = Messages.handlers[id]
  if not handler then
    return false
  end
  local message, problem = Messages.Decode(Messages.types[id], body)
  if message == nil then
    error("message " .. id .. " (" .. Messages.types[id] .. "): " .. tostring(problem))
  end
  handler(message)
  return true
end

return Messages
