-- Marches and battles in the big world, as the dev server orders them: the player's arm is
-- dragged to a point and marches in formation along its line, animated and leaving footprints,
-- arriving at the server's time. Dragged onto the archers and their hero it fights them: arrows,
-- blows and the hero's fire bolts fly and hit, the player's skill bursts on the enemy, soldiers
-- die, and the fight is heard in the mix. It then fights a castle, and the world is left in the middle of a
-- third fight, which leaves nothing behind.
drive.startGame()

-- The music is muted, so that the mix holds only the world's sounds.
local kMusicLayer = 0
Native.AudioManager.Instance:Mute(kMusicLayer, true)

local world = Native.BigWorldManager.Instance
local troops = Game.troops
local kOwnArm, kArchers, kRiders = 1001, 2001, 2002
-- What a frame of the loopback mix must reach to count as heard (the sounds peak near 0.5).
local kAudible = 0.01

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
  -- The arms' formations come with the world's load: none is sent before it has loaded.
  drive.wait(function() return Game.world.ready end, 900)
  drive.wait(function() return count(9002) > views end, 900)
  drive.frames(20)
  drive.wait(function() return not world:IsWorldCameraMoving() end, 300)
end

local function screenOf(uid)
  local at = world:GetArmyClientScreenPos(uid)
  return at.x, at.y
end

local function shown(kind)
  local n = 0
  for _, each in ipairs(troops.shown) do
    if each == kind then n = n + 1 end
  end
  return n
end

-- The battle effects on screen: the effect objects under the effect manager's root that are awake.
local function showingEffects()
  local root = Native.EffectMngr.Instance:GetRoot()
  local n = 0
  for i = 0, root:ChildCount() - 1 do
    if root:GetChild(i):GetSceneObject():IsActiveInHierarchy() then n = n + 1 end
  end
  return n
end

-- Plays frames until `done`, keeping the loudest frame of the mix and the most effects seen.
local function watch(done, limit)
  local loudest, effects = 0, 0
  drive.wait(function()
    loudest = math.max(loudest, drive.stats().audioPeak)
    effects = math.max(effects, showingEffects())
    return done()
  end, limit)
  return loudest, effects
end

-- The game's music starts once its clip has loaded, which on a slow machine is after the game has
-- begun: the voices before the world are counted once it plays, so that the count after the world
-- holds the music as this one does and any voice beyond it is the world's.
drive.wait(function()
  return Native.AudioManager.Instance:GetLayer(kMusicLayer).Source.IsPlaying
end, 900)
local before = drive.stats()
Game.city.Enable(true)
enterWorld()
troops.Enter()
drive.wait(function()
  return world:IsExistArmy(kOwnArm) and world:IsExistArmy(kArchers) and world:IsExistArmy(kRiders)
end, 600)
-- The soldiers' bodies load a few a frame.
drive.frames(60)
drive.screenshot("1-arms.png")

-- The player's arm stands by its castle's south wall. The castle takes every press whose ray meets
-- its pick sphere, so the sphere must not reach over the troops: each tap on them is theirs (the
-- arm's press ends with 9013), none the castle's (9032).
do
  local armX, armY = screenOf(kOwnArm)
  local mine, castle = 0, 0
  for dy = -30, 50, 20 do
    for dx = -80, 80, 20 do
      local ended, tapped = count(9013), count(9032)
      drive.tap(armX + dx, armY + dy)
      drive.frames(2)
      if count(9013) > ended then mine = mine + 1 end
      if count(9032) > tapped then castle = castle + 1 end
    end
  end
  print(("march_battle: of the taps on the arm by the wall %d were its own, %d the castle's"):format(
    mine, castle))
  assert(castle == 0, "a tap on troops by the castle's wall went to the castle")
  assert(mine >= 30, "the taps on the arm reach it")
end

-- Drag the player's arm to a point on the ground beside it: the server sends the march.
local width, height = drive.screen()
local fromX, fromY = screenOf(kOwnArm)
local toX, toY = fromX - width * 0.12, fromY - height * 0.18
drive.drag(fromX, fromY, toX, toY, 12)
drive.wait(function() return troops.marches[kOwnArm] ~= nil end, 300)
local march = troops.marches[kOwnArm]
assert(march.total > 0, "the march takes time")

-- It arrives when the server's time passes the march's end, not before. Real time runs on within a
-- frame, so the two are compared with a little slack. The position seen here was set during the
-- frame just played, which began after the previous look: only a look that was already past the
-- end bounds that frame's time from below, however long a frame takes on a loaded machine.
local kSlack = 300
local due = march.begin + march.total
local lastOnTheWay, arrivedAt, previousLook = nil, nil, nil
drive.wait(function()
  local at = world:GetArmyPos(kOwnArm)
  local dx, dz = at.x - march.target.x, at.y - march.target.z
  local now = troops.ServerTime()
  local frameBegan = previousLook
  previousLook = now
  if dx * dx + dz * dz > 0.01 then
    if not lastOnTheWay or (lastOnTheWay < march.begin + march.total / 2 and
                            now >= march.begin + march.total / 2) then
      drive.screenshot("2-marching.png")
    end
    lastOnTheWay = now
    assert(not frameBegan or frameBegan < due + kSlack,
           "the arm is still on its way after the march's end")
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
local quiet = 0
for _ = 1, 10 do
  drive.frames(1)
  quiet = math.max(quiet, drive.stats().audioPeak)
end
fromX, fromY = screenOf(kOwnArm)
toX, toY = screenOf(kArchers)
-- On the way the finger rests over the archers: they are ringed as the drag's target, and the
-- preview line runs to them over whatever stands between.
drive.touchDown(fromX, fromY)
for i = 1, 12 do
  drive.touchMove(fromX + (toX - fromX) * i / 12, fromY + (toY - fromY) * i / 12)
end
drive.frames(15)
assert(troops.aimed == kArchers, "the archers under the finger are not ringed: " ..
       tostring(troops.aimed))
drive.screenshot("3-aiming.png")
drive.touchUp(toX, toY)
drive.frames(1)
assert(troops.aimed == nil, "the ring stayed after the drag")
drive.wait(function() return #troops.steps > 0 or #troops.shown > 0 end, 300)
-- The camera goes along, so that the fight (and the skill on the archers) is in the middle of
-- the view.
local archers = world:GetArmyPos(kArchers)
world:MoveCameraToWorldPos(Native.Vector3(archers.x - 3, 0, archers.y - 10), nil, nil, false)
drive.wait(function() return world:IsInFight(kOwnArm) end, 1800)
-- Real time runs the server's battle while frames run the client's animation, so on a loaded
-- machine a fight may see few frames: what it shows and sounds is gathered over both fights.
local loudest, effects = watch(function() return shown("volley") >= 2 end, 1800)
drive.frames(10)
drive.screenshot("4-fight.png")
local function gather(l, e)
  loudest, effects = math.max(loudest, l), math.max(effects, e)
end
gather(watch(function() return shown("skill") >= 1 end, 1800))
drive.frames(20)
drive.screenshot("5-skill.png")
gather(watch(function() return shown("fall") >= 1 end, 1800))
print(("march_battle: mix peaked at %.3f in the fight (%.3f before it), %d effects at once"):format(
  loudest, quiet, effects))
assert(quiet < kAudible, "the resting arm is silent")
drive.frames(20)
drive.screenshot("6-fall.png")
drive.wait(function() return #troops.steps == 0 end, 900)
assert(not world:IsInFight(kOwnArm), "the fight has ended")
drive.frames(60)
assert(not world:IsExistArmy(kArchers), "the fallen arm is gone")
-- The steps due with the fall (the last volleys) come before it, as the server lists them: the
-- fallen archers are not drawn again by a volley after it.
local fallAt
for i, kind in ipairs(troops.shown) do
  if kind == "fall" then
    fallAt = fallAt or i
  end
end
assert(troops.shown[fallAt - 1] == "volley" and troops.shown[fallAt + 1] == "end",
       "only the battle's end follows the fall: " .. table.concat(troops.shown, " "))

-- Onto the castle nearest the view, with the camera along.
local city = troops.city
assert(city and city.uid, "the server names a city")
local ends, volleys = shown("end"), shown("volley")
troops.Order(kOwnArm, 0, 0, city.uid)
world:MoveCameraToWorldPos(Native.Vector3(city.x, 0, city.z - 8), nil, nil, false)
drive.wait(function() return world:IsInFight(kOwnArm) end, 1800)
local cityLoudest, cityEffects = watch(function() return shown("volley") >= volleys + 2 end, 1800)
drive.screenshot("7-city.png")
print(("march_battle: at the castle the mix peaked at %.3f, %d effects at once"):format(
  cityLoudest, cityEffects))
gather(cityLoudest, cityEffects)
assert(loudest > kAudible, "the fights are heard in the mix")
assert(effects > 0, "the fights show their projectiles and hits")
drive.wait(function() return shown("end") > ends end, 1800)
drive.frames(30)

-- Onto the riders, and out of the world while they fight: nothing of the world is left.
local riders = world:GetArmyPos(kRiders)
world:MoveCameraToWorldPos(Native.Vector3(riders.x, 0, riders.y - 8), nil, nil, false)
drive.frames(60)
fromX, fromY = screenOf(kOwnArm)
toX, toY = screenOf(kRiders)
drive.drag(fromX, fromY, toX, toY, 12)
drive.wait(function() return world:IsInFight(kOwnArm) end, 1800)
drive.frames(30)
drive.screenshot("8-third-fight.png")
local inFight = drive.stats()
local effectRoot = Native.EffectMngr.Instance:GetRoot()
local skillRoot = Native.SkillManager.Instance:GetRoot()
troops.Leave()
Game.world.Leave()
drive.frames(150)
local after = drive.stats()
print(("march_battle: objects %d before the world, %d in the fight, %d after it; voices %d, %d, %d")
  :format(before.objects, inFight.objects, after.objects, before.voices, inFight.voices,
          after.voices))
assert(not world:IsInFight(kOwnArm), "no fight outlives the world")
assert(Native.isnull(effectRoot), "the battle effects went with the world")
assert(Native.isnull(skillRoot), "the skills went with the world")
assert(after.voices <= before.voices, "no sound of the world plays on")
assert(after.audioPeak < kAudible, "the mix is silent again")
print("march_battle: shown " .. table.concat(troops.shown, " "))
