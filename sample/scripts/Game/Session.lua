-- What a session does once the game runs: a ciphered request and its answer (the echo), chat over
-- the chat server, a purchase through the platform SDK, and leaving, which the server answers with
-- a last word before it closes the connection.
local Messages = require("Game/Messages")
local Servers = require("Boot/Servers")
local Event = Native.LuaEventKey

local Session = {
  echoed = nil,      -- the text the last echo brought back
  chatLines = {},    -- the texts of the chat messages received, in order
  chatMessages = {}, -- the same messages as { from, text }
  chatChanged = 0,   -- counts the chat messages received, for screens that show them
  paid = nil,        -- "success" or "fail" once the SDK answers a purchase
  lastWord = nil,    -- the server's last message before it closed
}

local kEcho = 1001
local kCloseRequest = 1009
local kLastWord = 1010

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

-- The account the player logged in with (the login screen keeps it in the preferences).
function Session.Account()
  local name = Native.UPlayerPrefs.GetString("willLoginAccount", "")
  return name ~= "" and name or "Player"
end

-- Chat lines travel as "sample.Chat" messages.
function Session.Say(text)
  Native.ZEBNetManager.Instance:SendMsg(Messages.Encode("sample.Chat",
                                                         { from = Session.Account(), text = text }))
end

function Session.IsChatConnected()
  local chat = Native.ZEBNetManager.Instance
  return chat.NetworkState == 5
end

local function OnChat(body)
  local message, problem = Messages.Decode("sample.Chat", body)
  if message == nil then
    -- Somebody else's bytes in the room: not a line of chat.
    Native.Logger.LogWarning("chat: a message that is no chat line (" .. tostring(problem) .. ")")
    return
  end
  Session.chatLines[#Session.chatLines + 1] = message.text
  Session.chatMessages[#Session.chatMessages + 1] = { from = message.from, text = message.text }
  Session.chatChanged = Session.chatChanged + 1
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
  if id == Event.OnZEBPushMsg then
    OnChat(arg)
  elseif id == Event.OnSDKPaySuccess then
    Session.paid = "success"
  elseif id == Event.OnSDKPayFail then
    Session.paid = "fail"
  end
end

return Session
