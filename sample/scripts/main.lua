-- The entry chunk: the client binds the functions of the table it returns.
require("Define/GlobalConfig")
require("Define/QualityConfig")
local Messages = require("Game/Messages")
local Values = require("Game/Values")
local Start = require("Boot/Start")
local Session = require("Game/Session")
local HeroShow = require("Game/HeroShow")
local World = require("Game/World")
local Troops = require("Game/Troops")
local City = require("Game/City")
local Guide = require("Game/Guide")
local Home = require("Game/Home")
local Shoot = require("Game/Shoot/Shoot")
local SideModes = require("Game/SideModes")
local Version = require("Define/Version")
local Screens = require("UI/Screens")

local Game = {
  frame = 0,
  time = 0.0,
  events = {},
  language = "en",
  fsmState = 0,
  versionText = Version.text,
  boot = Start,
  session = Session,
  hero = HeroShow,
  world = World,
  troops = Troops,
  city = City,
  guide = Guide,
  home = Home,
  shoot = Shoot,
  sideModes = SideModes,
  screens = Screens,
}

-- The client reports the connection's state here (3 none, 4 connecting, 5 connected, 6 timed out).
NetSystem = { state = 3, reachable = true }

function NetSystem.OnNoticeNetState(state)
  NetSystem.state = state
end

function NetSystem.OnNoticeNetReachChange(reachable)
  NetSystem.reachable = reachable
end

-- The server's clock in milliseconds, as the troops last heard it from the server.
function NetSystem.GetServerTime()
  return Troops.ServerTime()
end

function NetSystem.GetNetWorkDelay()
  return 0
end

function Game.Start()
  Messages.Load()
end

function Game.End(hotUpdate)
  Screens.End()
  Messages.Unload()
  Game.events = {}
  Game.restarting = hotUpdate
end

function Game.Update(deltaTime)
  Game.frame = Game.frame + 1
  Game.time = Game.time + deltaTime
  Start.Update(deltaTime)
  Troops.Update()
  City.Update()
  Shoot.Update(deltaTime)
  Home.Update()
  Screens.Update()
end

-- The text of a language key; the sample has one language and shows the keys themselves.
function Game.GetLanguage(key)
  return key
end

-- The language the player plays in, as a code ("en", "th", "zh_CN").
function Game.GetGameLanguage()
  return Game.language
end

function Game.SetLanguageType()
  Game.language = Game.language or "en"
end

-- The client's start-up machine tells the scripts where it stands: 1 login, 2 the game.
function Game.ChangeFsmState(state)
  Game.fsmState = state
  Screens.OnFsmState(state)
  if state == 2 then
    Start.EnterGame()
    Native.AudioManager.Instance:PlayMusic("audio/bgm_loop", true, nil)
  end
end

function Game.HandleMsg(id, body)
  local handled = Start.HandleMsg(id, body) or Session.HandleMsg(id, body) or
                  World.HandleMsg(id, body) or
                  Troops.HandleMsg(id, body) or City.HandleMsg(id, body)
  if not handled then
    Messages.Dispatch(id, body)
  end
end

-- One function serves every event shape; the arguments after the id tell them apart.
function Game.HandleEvent(id, ...)
  local args = { ... }
  Game.events[#Game.events + 1] = { id = id, args = args }
  -- Events with objects arrive as one list.
  local list = args
  if type(args[1]) == "table" then
    list = args[1]
  end
  local first = list[1]
  Start.HandleEvent(id, first, list)
  Session.HandleEvent(id, first)
  HeroShow.HandleEvent(id, args[1])
  World.HandleEvent(id, args)
  Troops.HandleEvent(id, args)
  City.HandleEvent(id, args)
  Home.HandleEvent(id, args)
  Shoot.HandleEvent(id, args)
  SideModes.HandleEvent(id, args)
end

-- The typed value getters: "GlobalConfig.GetSeasonNum" calls that function of GlobalConfig.
function Game.GetLuaValue(name, args)
  return Values.Call(name, args)
end

_G.Game = Game
return Game
