-- A session against the dev server: the key exchange and a ciphered request with its answer, chat,
-- a purchase through the SDK layer, a last message and a close by the server, a reconnect, and a
-- return to the login screen, after which the client boots again.

local function Session()
  return Game.session
end

drive.stage("session", function()
  drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
  Game.boot.Begin()
  drive.wait(function() return Game.boot.step == "game" end)

  Session().Echo("hello over the cipher")
  drive.wait(function() return Session().echoed ~= nil end)
  assert(Session().echoed == "hello over the cipher", "the echo came back as " .. Session().echoed)

  Session().ConnectChat()
  drive.wait(function() return Native.ZEBNetManager.Instance.NetworkState == 5 end)
  Session().Say("hi all")
  drive.wait(function() return #Session().chatLines > 0 end)
  assert(Session().chatLines[1] == "hi all", "chat brought " .. tostring(Session().chatLines[1]))

  Session().Buy("com.velk.gems.small")
  drive.wait(function() return Session().paid ~= nil end)
  assert(Session().paid == "success", "the purchase " .. Session().paid)

  Session().Leave()
  drive.wait(function() return Session().lastWord ~= nil and not Session().IsConnected() end)
  assert(Session().lastWord == "bye", "the last word was " .. Session().lastWord)

  Session().Reconnect()
  drive.wait(Session().IsConnected)
  Session().Echo("back again")
  drive.wait(function() return Session().echoed == "back again" end)

  -- Back to the login screen: the client tears the session down and boots again.
  Native.GameUtility.BackGameToLogin()
  drive.wait(function() return false end)
end)

drive.stage("again", function()
  drive.wait(function() return Game.fsmState == 1 end)
  Game.boot.Begin()
  drive.wait(function() return Game.boot.step == "game" end)
end)
