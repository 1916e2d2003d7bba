-- What a session does once the game runs: a ciphered request and its answer (the echo), chat over
-- the chat server, a purchase through the platform SDK, and leaving, which the server answers with
-- a last word before it closes the connection.
local Servers = require("Boot/Servers")

local Session = {
  echoed = nil,      -- the text the last echo brought back
  chatLines = {},    -- chat messages received, in order
  paid = nil,        -- "success" or "fail" once the SDK answers a purchase
  lastWord = nil,    -- the server's last message before it closed
}

local kEcho = 1001
local kCloseRequest = 1009
local kLastWord = 1010
local kPaySuccess = 9154
local kPayFail = 9155
local kChatPush = 9165

function Session.Echo(text)
  Session.echoed = nil
  Native.NetManager.Instance:SendBytesMsg(kEcho, text)
end

function Session.ConnectChat()
  local url = Servers.list and Servers.list.chat
  if url then
    Native.ZEBNetManager.Instance:ConnectServer(url)
  end
end

function Session.Say(text)
  Native.ZEBNetManager.Instance:SendMsg(text)
end

function Session.Buy(productId)
  Session.paid = nil
  Native.SDKManager.Instance:Pay(productId, "")
end

-- Asks the server to end the session; it answers with its last word and closes.
function Session.Leave()
  Session.lastWord = nil
  Native.NetManager.Instance:SendBytesMsg(kCloseRequest, "")
end

-- Connects to the game server again after the server closed the connection.
function Session.Reconnect()
  local host, port = Servers.Game()
  Native.NetManager.Instance:ConnectServer(host, port)
end

function Session.IsConnected()
  local net = Native.NetManager.Instance
  return net.State == 5 and net.IsExchangeEncrypt
end

function Session.HandleMsg(id, body)
  if id == kEcho then
    Session.echoed = body
  elseif id == kLastWord then
    Session.lastWord = body
  else
    return false
  end
  return true
end

function Session.HandleEvent(id, arg)
  if id == kChatPush then
    Session.chatLines[#Session.chatLines + 1] = arg
  elseif id == kPaySuccess then
    Session.paid = "success"
  elseif id == kPayFail then
    Session.paid = "fail"
  end
end

return Session
