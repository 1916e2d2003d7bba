-- Plays the sample for a long time with a seeded hand: random touches over the world, echoes and
-- chat through the game server, pauses, dropped connections, visits to the small world and the
-- home island, the shooting level played to its win, quit midway and paused while a skill is
-- aimed in bullet time, and returns to the login screen from the world, the home, the level and
-- bullet time. Nothing may fail, and after the first cycles the live objects, the pooled
-- characters of the level and the process's memory stay level: every class of object but the
-- pools that keep what they make, and those stay within what they can hold. Each cycle prints the
-- classes whose count changed, the level's characters and the heaps' live bytes beside what they
-- hold: resident memory that grows while the live bytes stay level is memory the heaps keep for
-- reuse, not a leak.
-- SOAK_FRAMES sets how long it plays (make test plays two cycles); SOAK_SEED the hand; a run past
-- the drive's half hour of game time also passes it --max-frames. The long form, 100,000 frames:
--   SOAK_FRAMES=100000 build/bin/velk-drive tests/scenarios/soak.lua --own-state \
--     --content build/tests/scenarios/world/out/app --max-frames 120000
-- The game's scripts restart on every return to login, so the soak runs in a state of the drive's
-- own and reaches them through `drive.game`.

local frames = tonumber(os.getenv("SOAK_FRAMES") or "") or 0
local seed = tonumber(os.getenv("SOAK_SEED") or "") or 20261229
math.randomseed(seed)

-- A value of the game's scripts, as text; nil while they are down.
local function ask(expression)
  return drive.game("return " .. expression)
end

local function call(expression, ...)
  local args = {}
  for i, value in ipairs({ ... }) do
    args[i] = type(value) == "string" and string.format("%q", value) or tostring(value)
  end
  drive.game(expression .. "(" .. table.concat(args, ", ") .. ")")
end

local function until_(expression, limit)
  drive.wait(function() return ask(expression) == "true" end, limit)
end

local function residentKb()
  local statm = io.open("/proc/self/statm")
  if not statm then return 0 end
  local pages = statm:read("n") and statm:read("n") or 0
  statm:close()
  return pages * 4
end

local width, height = drive.screen()

local function randomTouches(count)
  for _ = 1, count do
    local x, y = math.random(40, width - 40), math.random(80, height - 80)
    local pick = math.random(4)
    if pick == 1 then
      drive.tap(x, y)
    elseif pick == 2 then
      drive.drag(x, y, math.random(40, width - 40), math.random(80, height - 80), math.random(3, 12))
    elseif pick == 3 then
      local from, to = math.random(40, 200), math.random(40, 200)
      drive.pinch(width / 2, height / 2, from, to, math.random(4, 10))
    else
      drive.frames(math.random(1, 20))
    end
  end
end

local function login()
  until_("Game ~= nil and Game.fsmState == 1", 6000)
  call("Game.boot.Begin")
  until_("Game.boot.step == 'game'", 6000)
end

local function echo()
  local text = "soak " .. math.random(1, 1000000)
  call("Game.session.Echo", text)
  drive.wait(function() return ask("Game.session.echoed") == text end, 3000)
end

local function backToLogin()
  Native.GameUtility.BackGameToLogin()
  drive.wait(function() return ask("Game.fsmState") ~= "2" end, 3000)
  drive.frames(30)
end

-- The screen centre of a widget that `expression` names in the game's scripts, as two numbers;
-- nil while it is not there.
local function screenCentre(expression)
  local at = ask(string.format([[(function()
    local widget = %s
    if widget == nil or Native.isnull(widget) then return nil end
    local x, y = require("UI/Widgets").ScreenCenter(widget)
    return string.format("%%.1f %%.1f", x, y)
  end)()]], expression))
  if at == nil or at == "nil" then return nil end
  local x, y = at:match("(%S+) (%S+)")
  return tonumber(x), tonumber(y)
end

-- A tap on a button of the world's HUD, opened first when it is closed.
local function tapHud(name)
  drive.game([[local Panels = require("UI/Panels")
    if not Panels.IsOpen("Hud") then Panels.Open("Hud") end]])
  local x, y
  drive.wait(function()
    x, y = screenCentre(string.format("require('UI/HudPanel').Button(%q)", name))
    return x ~= nil
  end, 120)
  drive.frames(2)
  drive.tap(x, y)
end

-- The live objects of the classes whose full names contain `pattern`.
local function censusOf(pattern)
  local n = 0
  for name, count in pairs(drive.census()) do
    if string.find(name, pattern, 1, true) then n = n + count end
  end
  return n
end

local function enterHome()
  tapHud("Home")
  until_("Game.home.ready", 1800)
  randomTouches(3)
  drive.frames(math.random(20, 60))
end

local function leaveHome()
  tapHud("Home")
  until_("not Game.home.inside", 300)
  until_("Game.world.ready", 1800)
  drive.frames(30)
end

local kShoot = "Native.Velk.ShootingGame."

-- Into the sample's level 101 from the HUD's Arena button.
local function enterLevel()
  tapHud("Arena")
  until_("Game.shoot.state == 'playing'", 1800)
  drive.frames(math.random(10, 40))
end

-- Out of the level and back to the world.
local function leaveLevel()
  call("Game.shoot.Leave")
  until_("Game.world.ready", 1800)
  drive.frames(30)
end

-- The level played to its win: the captain walks up to the briefing's flag, its dialogue is read
-- through (when the level has not saved its progress past it), and he fights on automatic battle with the fire button held until the boss has
-- fallen. The characters alive and pooled are counted at the end, before the level goes.
local function winLevel()
  enterLevel()
  local dialogue = "require('Game/Shoot/Hud').DialogueOpen()"
  -- A level that starts from saved progress past the briefing has no dialogue to read.
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.W, true)")
  for _ = 1, 60 do
    if ask(dialogue) == "true" then break end
    drive.frames(5)
  end
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.W, false)")
  while ask(dialogue) == "true" do
    call("GotoNextDialog")
    drive.frames(3)
  end
  drive.game("if " .. kShoot .. "ShootGameManager.Instance:GetAutoBattleType() ~= 1 then " ..
             "Game.shoot.ToggleAutoBattle() end")
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.Space, true)")
  until_("Game.shoot.state == 'won'", 9000)
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.Space, false)")
  drive.frames(30)
  local characters = censusOf("ShootingGame::ChaState")
  leaveLevel()
  return characters
end

-- The level quit midway, after some fighting with the stick and the fire button.
local function quitLevel()
  enterLevel()
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.W, true)")
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.Space, true)")
  drive.frames(math.random(60, 200))
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.W, false)")
  drive.game("Native.Input.InjectKeyHeld(Native.KeyCode.Space, false)")
  leaveLevel()
end

-- A finger off the first skill button: the world slows while the skill is aimed (bullet time),
-- the level is paused there and the application too, and the game goes back to the login screen
-- from there, the finger still down. The captain stands still for it: the automatic battle that
-- the win switched on would carry him into the boss's gate, and the boss's introduction ends any
-- aim and hides the buttons while it plays.
local function bulletTimeToLogin()
  enterLevel()
  drive.game("if " .. kShoot .. "ShootGameManager.Instance:GetAutoBattleType() ~= 0 then " ..
             "Game.shoot.ToggleAutoBattle() end")
  local button = "require('Game/Shoot/Hud').Controls().skills[1].back"
  -- What an aim of the first skill needs, as text for the message when it does not begin.
  local state = "(function() local level = " .. kShoot .. "ShootGameManager.Instance " ..
                "local skill = level:GetActiveSkillDataByIndex(0) " ..
                "if skill == nil then return 'no skill' end " ..
                "return string.format('cooldown %.2f, may release %s, auto %d, paused %s, " ..
                "camera follows %s', skill.CD, tostring(skill:MeetConditions()), " ..
                "level:GetAutoBattleType(), tostring(level.IsPause), " ..
                "tostring(" .. kShoot .. "ShootCameraManager.Instance.FollowEnable)) end)()"
  local bx, by
  drive.wait(function()
    bx, by = screenCentre(button)
    -- The camera follows the captain again once an introduction that began meanwhile is over.
    local ready = ask("(function() local skill = " .. kShoot ..
                      "ShootGameManager.Instance:GetActiveSkillDataByIndex(0) " ..
                      "return skill ~= nil and skill:MeetConditions() and " .. kShoot ..
                      "ShootCameraManager.Instance.FollowEnable end)()")
    return bx ~= nil and ready == "true"
  end, 900)
  drive.touchDown(bx, by)
  drive.frames(2)
  drive.touchMove(bx - 60, by + 60)
  drive.frames(3)
  drive.touchMove(bx - 160, by + 140)
  local slowed = false
  for _ = 1, 60 do
    slowed = ask(kShoot .. "ShootSkillReleaseManager.Instance.IsBulletTime") == "true"
    if slowed then break end
    drive.frames(1)
  end
  assert(slowed, "60 frames after the finger left the first skill button bullet time had not " ..
                 "begun: " .. tostring(ask(state)))
  call("Game.shoot.Pause")
  until_(kShoot .. "ShootGameManager.Instance.IsPause", 30)
  Native.FrameLoop.SendAppPause(true)
  drive.frames(math.random(1, 20))
  Native.FrameLoop.SendAppPause(false)
  drive.frames(math.random(5, 20))
  backToLogin()
  drive.touchUp(bx - 160, by + 140)
  drive.frames(5)
end

-- Pools that keep what they make, by design, and the most each can hold. The map's decoration
-- trees give every run-time copy of a shared layout's body back to one body pool when its block
-- unloads, and that pool never shrinks: it fills to the most copies that were ever alive at once,
-- which grows in steps as the seeded hand zooms out over more blocks than before. A block holds at
-- most one copy of each body of its layout, so the pool holds at most that many over all blocks.
local kBodyCopyBound = [[
local resources = Native.ResManager.Instance
local references = {}
local function open(name)
  -- The sample's map is its first season's.
  local reference, handle = resources:LoadSync("Asset/s01_" .. name, false, false)
  references[#references + 1] = reference
  return handle.AssetObject.Value
end
local bodies, total = {}, 0
for _, entry in ipairs(open("MapQuadTreeIndexConfigs").IndexConfig) do
  -- An entry past 1000 names its layout; any other takes the layout of its row and column parity.
  local layout = entry >= 1000 and entry - 1000 or (entry // 10 % 2) * 10 + entry % 10 % 2
  bodies[layout] = bodies[layout] or #open("BaseMapQuadTree" .. layout).MSTBodies
  total = total + bodies[layout]
end
for _, reference in ipairs(references) do reference:Release() end
return total
]]

local pools = {}

local function readPoolBounds()
  pools.MapSTreeBody = tonumber(drive.game(kBodyCopyBound))
  assert(pools.MapSTreeBody, "the map's layouts could not be read")
  print("soak: the body pool holds at most " .. pools.MapSTreeBody .. " bodies")
end

local function enterWorld()
  call("Game.world.EnterBigWorld")
  until_("Game.world.ready", 6000)
end

-- One cycle, from the login screen to the login screen four times over: from the world, the
-- home, the shooting level's bullet time and the level itself. Returns the characters, alive and
-- pooled, that the level held at its win.
local function cycle(index)
  login()
  if index == 1 then readPoolBounds() end
  echo()
  enterWorld()
  randomTouches(12)
  if index == 1 then drive.screenshot("cycle-1-world.png") end
  -- A pause and a resume, as when the player switches away.
  Native.FrameLoop.SendAppPause(true)
  drive.frames(math.random(1, 30))
  Native.FrameLoop.SendAppPause(false)
  randomTouches(6)
  -- The server drops the connection; the session comes back and answers again.
  call("Game.session.Leave")
  drive.wait(function() return ask("Game.session.IsConnected()") == "false" end, 3000)
  call("Game.session.Reconnect")
  until_("Game.session.IsConnected()", 3000)
  echo()
  call("Game.world.Leave")
  drive.frames(30)
  call("Game.world.EnterSmallWorld", 1)
  until_("Game.world.ready", 6000)
  randomTouches(4)
  call("Game.world.Leave")
  drive.frames(30)
  -- Back to the login screen from the world: the scripts end and the client boots again.
  enterWorld()
  backToLogin()

  -- The home island, left for the world and entered again; back to login from inside it.
  login()
  enterWorld()
  enterHome()
  if index == 1 then drive.screenshot("cycle-1-home.png") end
  leaveHome()
  randomTouches(4)
  enterHome()
  backToLogin()

  -- The shooting level: won, quit midway, and left for the login screen from bullet time.
  login()
  enterWorld()
  local characters = winLevel()
  if index == 1 then drive.screenshot("cycle-1-after-win.png") end
  quitLevel()
  randomTouches(3)
  bulletTimeToLogin()

  -- Back to login from inside the level as it plays.
  login()
  enterWorld()
  enterLevel()
  drive.frames(math.random(30, 120))
  backToLogin()
  return characters
end

-- Released loaders and pooled objects go a few seconds of real time after their last user. The
-- drive's real time moves with its frames, so the wait is counted in frames (six seconds of them):
-- the same on a busy machine as on an idle one.
local function settled()
  drive.frames(180 + 30)
  local stats = drive.stats()
  local heap = stats.heapKb
  return { objects = stats.objects, rss = residentKb(), census = drive.census(), heap = heap }
end

-- The classes whose count differs between two censuses, by name: "+12 Foo (40)".
local function changes(before, after)
  local names = {}
  for name in pairs(after) do names[#names + 1] = name end
  for name in pairs(before) do
    if after[name] == nil then names[#names + 1] = name end
  end
  table.sort(names)
  local lines = {}
  for _, name in ipairs(names) do
    local was, now = before[name] or 0, after[name] or 0
    if now ~= was then
      lines[#lines + 1] = string.format("%+d %s (%d)", now - was, name, now)
    end
  end
  return lines
end

-- The second cycle's level and the latest: the checks need no other, and a soak of a hundred
-- cycles would otherwise hold a hundred censuses in the memory it measures.
local second, last
local index = 0
repeat
  index = index + 1
  local characters = cycle(index)
  local level = settled()
  level.characters = characters
  print(string.format(
      "soak: cycle %d at frame %d: %d live objects, %d kB resident, %d characters at the win",
      index, drive.stats().frame, level.objects, level.rss, characters))
  local heap = level.heap
  -- The sanitizers' heaps report no figures.
  if heap.cHeld > 0 then
    print(string.format(
        "soak:   heaps: new %d kB live of %d kB held, malloc %d kB live of %d kB held",
        heap.scalableInUse, heap.scalableHeld, heap.cInUse, heap.cHeld))
  end
  if last then
    for _, line in ipairs(changes(last.census, level.census)) do
      print("soak:   " .. line)
    end
  end
  -- At the login screen nothing of the shooting level is left: it goes with the level.
  for name, count in pairs(level.census) do
    if string.find(name, "ShootingGame::", 1, true) then
      assert(count == 0, string.format("%d %s outlive the shooting level", count, name))
    end
  end
  if index == 2 then second = level end
  last = level
until index >= 2 and drive.stats().frame >= frames

-- A class of which one object is made once on a later cycle (a manager first used there) is not a
-- leak; a leak of one object a cycle outgrows this over a long soak.
local kClassSlack = 10
-- Objects destroyed while still owned: loaders let them go a few seconds after their last user.
local kDestroyedSlack = 50
-- Live bytes of `operator new` that may come after the second cycle: the body pool's steps (some
-- hundred bytes a body) and caches that fill once. A leak of 100 kB a cycle outgrows this in 80
-- cycles.
local kNewSlackKb = 8192
-- The same for the C library's heap, which is mostly the software GL driver's: its textures and
-- buffers, and the shader variants that it compiles when a draw first needs one and keeps in a
-- cache of its own. That cache levels at a cycle that depends on the run's timing, in steps of up
-- to 18 MB after the second cycle in runs of 30,000 frames.
local kMallocSlackKb = 24576

-- From the second cycle on every class stays level but the pools, which stay within their bound:
-- a leak grows a class every cycle.
if frames > 0 then
  local names = {}
  for name in pairs(last.census) do names[#names + 1] = name end
  table.sort(names)
  for _, name in ipairs(names) do
    local count, bound = last.census[name], pools[name]
    if bound then
      assert(count <= bound, string.format("%d %s outgrow their pool's %d", count, name, bound))
    elseif name == "(destroyed)" then
      assert(count <= kDestroyedSlack, count .. " destroyed objects are still owned")
    else
      local before = second.census[name] or 0
      assert(count <= before + kClassSlack,
             string.format("live %s grew from %d to %d", name, before, count))
    end
  end
end
-- The level's characters, alive and in their pools, at the end of each win: the pools give back
-- what the level returns to them, so the same level holds the same number every time.
local kCharacterSlack = 4
if frames > 0 then
  assert(last.characters <= second.characters + kCharacterSlack,
         string.format("the level's characters grew from %d to %d", second.characters,
                       last.characters))
end
if index >= 6 then
  for _, heap in ipairs({ { "scalableInUse", "new", kNewSlackKb },
                          { "cInUse", "malloc", kMallocSlackKb } }) do
    local field, name, slack = heap[1], heap[2], heap[3]
    local was, now = second.heap[field], last.heap[field]
    assert(now <= was + slack,
           string.format("live %s memory grew from %d kB to %d kB", name, was, now))
  end
  assert(last.rss <= second.rss * 1.1 + 20000,
         "resident memory grew from " .. second.rss .. " kB to " .. last.rss .. " kB")
end
