-- The sample's shooting level played through its map events: the captain walks to the flag and the
-- briefing opens; closing it brings the raiders. The shut gate holds the captain back until the
-- raiders fall; then it opens and a shotgun lies behind it, which the attack button, changed to a
-- pick-up, takes. On the boss ground the camera flies to the Brute King, shows his card and comes
-- back; his fall wins the level. Played again from its saved progress, the finished events stay
-- finished.
drive.startGame()
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
drive.frames(30)

local Shoot = Game.shoot
local Hud = require("Game/Shoot/Hud")
local G = Native.Velk.ShootingGame
local Key = Native.KeyCode
local kTalk, kBossCard = 1, 21
local kBriefing, kGateOpens, kBoss, kWin = 1, 2, 4, 5
local kRaiders, kBossGroup = 1, 3
local kGateZ = 6
local kWeaponEvent = 20
local kShotgun = 1003

local function level() return G.ShootGameManager.Instance end
local function player() return level().MainPlayer end
local function events() return G.MapEventManager.Instance end

local function hasTrigger(id)
  for _, trigger in ipairs(events().allTriggerList) do
    if trigger.eventId == id then return true end
  end
  return false
end

local function finished(id)
  for _, done in ipairs(events().completeEventList) do
    if done == id then return true end
  end
  return false
end

local function living(group)
  local n = 0
  for _, enemy in ipairs(G.CharacterManager.Instance.enemysChars) do
    if enemy.unitGroupId == group and not enemy.IsDead then n = n + 1 end
  end
  return n
end

local held = {}
local function hold(key, down)
  if (held[key] or false) ~= down then
    Native.Input.InjectKeyHeld(key, down)
    held[key] = down
  end
end
local function release()
  for _, key in ipairs({ Key.W, Key.A, Key.S, Key.D }) do hold(key, false) end
end

-- Walks with the keys until the captain stands within `near` of (x, z), `stop` holds, or `frames`
-- pass.
local function walkTo(x, z, near, frames, stop)
  near = near or 0.5
  for _ = 1, frames or 600 do
    if stop and stop() then break end
    local at = player():Position()
    local dx, dz = x - at.x, z - at.z
    if dx * dx + dz * dz <= near * near then break end
    hold(Key.D, dx > 0.2)
    hold(Key.A, dx < -0.2)
    hold(Key.W, dz > 0.2)
    hold(Key.S, dz < -0.2)
    drive.frames(1)
  end
  release()
  drive.frames(2)
end

local function play()
  drive.wait(function() return Shoot.state == "playing" end, 900)
  drive.frames(20)
  -- The captain is not to fall while the scenario looks on, and walks where it is steered.
  player().ImmuneTime = 100000
  if level():GetAutoBattleType() == 1 then Shoot.ToggleAutoBattle() end
end

Shoot.Enter()
play()
drive.screenshot("1-arena.png")

-- The briefing: the flag's trigger opens the dialogue, and the raiders wait for it to close.
walkTo(0, -13, 1.5)
drive.wait(function() return (Shoot.screens[kTalk] or 0) >= 1 end, 120)
drive.frames(10)
assert(Hud.DialogueOpen(), "the briefing opens")
assert(living(kRaiders) == 0, "no raider comes while the captain speaks")
drive.screenshot("2-briefing.png")
while Hud.DialogueOpen() do
  Hud.NextDialogue()
  drive.frames(15)
end
drive.wait(function() return living(kRaiders) > 0 end, 300)
drive.frames(20)
drive.screenshot("3-raiders.png")

-- Straight to the gate, before the scout and the tower have the raiders down, and along it: it
-- does not let the captain through.
player().transform:SetPosition(Native.Vector3(1, 0, 4.3))
drive.frames(2)
local furthest = -100
for _, key in ipairs({ Key.A, Key.D, Key.A }) do
  hold(Key.W, true)
  hold(key, true)
  for _ = 1, 25 do
    drive.frames(1)
    furthest = math.max(furthest, player():Position().z)
  end
  hold(key, false)
end
release()
assert(living(kRaiders) > 0 and not finished(kGateOpens), "the raiders still hold the gate")
assert(furthest < kGateZ, "the shut gate holds (reached z = " .. furthest .. ")")
drive.screenshot("4-gate-holds.png")

-- The raiders fall to the automatic battle; the gate opens and the shotgun drops behind it.
Shoot.ToggleAutoBattle()
drive.wait(function() return living(kRaiders) == 0 end, 2400)
Shoot.ToggleAutoBattle()
drive.wait(function() return finished(kGateOpens) end, 300)
assert(not finished(kBoss), "the captain stays off the boss ground")
drive.wait(function() return hasTrigger(kWeaponEvent) end, 60)
drive.frames(30)
drive.screenshot("5-gate-open.png")

-- At the shotgun the attack button offers the pick-up, and pressing it takes the gun.
walkTo(0, 8.5, 0.5)
walkTo(-7, 8.5, 0.3)
drive.wait(function()
  local offered = events().currActiveEventTrigger
  return offered ~= nil and offered.eventId == kWeaponEvent
end, 60)
drive.frames(5)
drive.screenshot("6-pick-up-offered.png")
hold(Key.Space, true)
drive.frames(3)
hold(Key.Space, false)
drive.wait(function()
  local weapon = player():GetCurrWeaponObj(true)
  return weapon ~= nil and weapon.WeaponInfo.id == kShotgun
end, 60)
drive.frames(10)
drive.screenshot("7-shotgun.png")

-- The boss ground: the camera flies to the Brute King, shows his card and comes back.
local camera = G.ShootCameraManager.Instance
local flying = function() return not camera.FollowEnable end
walkTo(0, 11, 0.8, 300, flying)
drive.wait(flying, 60)
drive.wait(function() return (Shoot.screens[kBossCard] or 0) >= 1 end, 300)
drive.frames(10)
drive.screenshot("8-boss-card.png")
drive.wait(function() return camera.FollowEnable end, 600)
drive.frames(20)
drive.screenshot("9-camera-back.png")

-- His fall wins the level.
Shoot.ToggleAutoBattle()
drive.wait(function() return Shoot.state == "won" end, 3000)
drive.frames(30)
drive.screenshot("10-won.png")
assert(living(kBossGroup) == 0, "the boss and his guard are down")

-- Played again from the saved progress (the raiders' task keeps it, the boss's does not): the
-- events that had finished by then are gone from the level's script, and the gate opens at once
-- for the task already done.
Shoot.Replay()
play()
for _, id in ipairs({ kBriefing }) do
  assert(not hasTrigger(id), "finished event " .. id .. " is skipped")
end
assert(hasTrigger(kBoss) and hasTrigger(kWin), "the boss is still to come")
drive.wait(function() return finished(kGateOpens) end, 120)
drive.frames(30)
assert((Shoot.screens[kTalk] or 0) == 0, "no briefing again")
drive.screenshot("11-replay.png")
Shoot.Leave()
drive.wait(function() return Game.world.ready end, 900)
