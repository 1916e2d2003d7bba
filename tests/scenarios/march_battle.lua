-- Marches and battles in the big world, as the dev server orders them: the player's arm is dragged
-- to a point and marches in formation along its line, animated, arriving at the server's time;
-- dragged onto an enemy arm, it fights it (volleys, the player's skill, the enemy's fall). Leaving
-- the world in the middle of a second fight ends it cleanly.
drive.allowErrors("[Season]")
-- The sample ships no skill, area or move dust content yet.
drive.allowErrors("not find assetbundle")
drive.allowErrors("解析不成功")
drive.allowErrors("gfx_common_dust did not load")
drive.allowErrors("cur LodData is null")
drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
Game.boot.Begin()
drive.wait(function() return Game.boot.step == "game" or Game.boot.step == "prompt" end)
assert(Game.boot.step == "game", "the sample's content is current")
drive.frames(10)

local world = Native.BigWorldManager.Instance
local troops = Game.troops
local kOwnArm, kArchers, kRiders = 1001, 2001, 2002
-- The fights here are the dev server's arms alone: the castles, which stand beside them, stay off.
Game.city.Enable(false)

local function count(id)
  local n = 0
  for _, event in ipairs(Game.events) do
    if event.id == id then n = n + 1 end
  end
  return n
end

local function enterWorld()
  local views = count(9002)
  Game.world.EnterBigWorld()
  drive.wait(function() return count(9002) > views end, 900)
  drive.frames(20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

local function screenOf(uid)
  local at = world:GetArmyClientScreenPos(uid)
  return at.x, at.y
end

enterWorld()
troops.Enter()
drive.wait(function()
  return world:IsExistArmy(kOwnArm) and world:IsExistArmy(kArchers) and world:IsExistArmy(kRiders)
end, 600)
-- The soldiers' bodies load a few a frame.
drive.frames(60)
drive.screenshot("1-arms.png")

-- Drag the player's arm to a point on the ground beside it: the server sends the march.
local width, height = drive.screen()
local fromX, fromY = screenOf(kOwnArm)
local toX, toY = fromX - width * 0.12, fromY - height * 0.18
drive.drag(fromX, fromY, toX, toY, 12)
drive.wait(function() return troops.marches[kOwnArm] ~= nil end, 300)
local march = troops.marches[kOwnArm]
assert(march.total > 0, "the march takes time")

-- It arrives when the server's time passes the march's end, not before. Real time runs on within a
-- frame, so the two are compared with a little slack.
local kSlack = 300
local due = march.begin + march.total
local lastOnTheWay, arrivedAt = nil, nil
drive.wait(function()
  local at = world:GetArmyPos(kOwnArm)
  local dx, dz = at.x - march.target.x, at.y - march.target.z
  local now = troops.ServerTime()
  if dx * dx + dz * dz > 0.01 then
    if not lastOnTheWay or (lastOnTheWay < march.begin + march.total / 2 and
                            now >= march.begin + march.total / 2) then
      drive.screenshot("2-marching.png")
    end
    lastOnTheWay = now
    assert(now < due + kSlack, "the arm is still on its way after the march's end")
    return false
  end
  arrivedAt = now
  return true
end, 900)
print(("march_battle: on the way at %.0f, arrived by %.0f, due %.0f"):format(
  lastOnTheWay or 0, arrivedAt, due))
assert(lastOnTheWay ~= nil, "the arm marched, not jumped")
assert(arrivedAt > due - kSlack, "the arm arrived before the march's end")
drive.frames(15)
drive.screenshot("3-arrived.png")

-- Onto the enemy archers: the fight, volleys, the skill, their fall and the end.
fromX, fromY = screenOf(kOwnArm)
toX, toY = screenOf(kArchers)
drive.drag(fromX, fromY, toX, toY, 12)
drive.wait(function() return #troops.steps > 0 or #troops.shown > 0 end, 300)
drive.wait(function() return world:IsInFight(kOwnArm) end, 1800)
drive.frames(40)
drive.screenshot("4-fight.png")
drive.wait(function()
  for _, kind in ipairs(troops.shown) do
    if kind == "fall" then return true end
  end
  return false
end, 1800)
drive.frames(20)
drive.screenshot("5-fall.png")
drive.wait(function() return #troops.steps == 0 end, 900)
assert(not world:IsInFight(kOwnArm), "the fight has ended")
drive.frames(60)
assert(not world:IsExistArmy(kArchers), "the fallen arm is gone")

-- Onto the riders, and out of the world while they fight.
fromX, fromY = screenOf(kOwnArm)
toX, toY = screenOf(kRiders)
drive.drag(fromX, fromY, toX, toY, 12)
drive.wait(function() return world:IsInFight(kOwnArm) end, 1800)
drive.frames(30)
drive.screenshot("6-second-fight.png")
troops.Leave()
Game.world.Leave()
drive.frames(120)
assert(not world:IsInFight(kOwnArm), "no fight outlives the world")
print("march_battle: shown " .. table.concat(troops.shown, " "))
