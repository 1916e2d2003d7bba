-- Server messages: decoded with "pb" from the descriptor set that the content build compiles.
local Messages = { handlers = {}, ready = false }

local kMessageNames = {
  [1] = "sample.Hello",
  [2] = "sample.Chat",
}

function Messages.Load()
  -- TODO(assets): the bytes of "messages.pb" in the bundle "proto", handed to require("pb").load
  Messages.ready = false
end

function Messages.On(id, handler)
  Messages.handlers[id] = handler
end

function Messages.Dispatch(id, body)
  local name = kMessageNames[id]
  local handler = Messages.handlers[id]
  if not (name and handler and Messages.ready) then
    return
  end
  handler(require("pb").decode(name, body))
end

return Messages
