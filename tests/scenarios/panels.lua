-- The sample's screens, played by touches over the world on a notched screen: the login with a
-- typed name, the HUD clear of the notch, a troop's label that follows it and fades when the camera
-- climbs, the hint line after a fight at a castle, a panel popping in over the blurred world, tabs,
-- a long list scrolled by the wheel, flung and jumped far down with every shown row's labels
-- matching the row, a held row, a reward claimed once with its coins flying to the counter and its
-- button greyed, chat, and the story video with its subtitles. After the panels close every
-- temporary texture is back.

local function TapOn(widget)
  drive.tap(require("UI/Widgets").ScreenCenter(widget))
end

local function Settle(frames)
  drive.frames(frames or 15)
end

-- A notch along the top twentieth of the screen.
local kNotchShare = 0.05
Native.Screen.SetSafeAreaInsets(0, 0, kNotchShare * Native.Screen.Height(), 0)

drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
local Panels = require("UI/Panels")
local Login = require("UI/LoginPanel")

-- The login: a name typed into the field, then the start button, which leads into the world.
Settle()
TapOn(Login.AccountField())
drive.type("Aldric")
TapOn(Login.StartButton())
assert(Native.UPlayerPrefs.GetString("willLoginAccount", "") == "Aldric", "the typed name is kept")
drive.wait(function() return Game.boot.step == "game" end)
drive.wait(function() return Panels.IsOpen("Hud") end)
drive.wait(function() return Game.world.ready end, 900)
local Hud = require("UI/HudPanel")
drive.wait(function() return Hud.ShownCoins() ~= nil end)
Settle(60)
drive.screenshot("1-hud.png")

-- The HUD's top bar ends below the notch; the world behind it reaches the screen's edge.
local _, screenHeight = drive.screen()
local function TopEdge(widget)
  local rect = widget:GetTransform()
  local area = rect:GetRect()
  return rect:TransformPoint(Native.Vector3(0, area.y + area.height, 0)).y
end
local barTop = TopEdge(Hud.TopBar())
local belowNotch = screenHeight * (1 - kNotchShare)
assert(math.abs(barTop - belowNotch) < 2,
       string.format("the top bar ends at %.1f, not below the notch at %.1f", barTop, belowNotch))

-- A label follows the player's marching troop: it stays over the arm as the arm moves.
local world = Native.BigWorldManager.Instance
local troops = Game.troops
local Labels = require("UI/TroopLabels")
local kOwnArm = 1001
drive.wait(function() return world:IsExistArmy(kOwnArm) and Labels.Tag(kOwnArm) ~= nil end, 600)
Settle(30)
local function LabelOffset()
  local tagX, tagY = require("UI/Widgets").ScreenCenter(Labels.Tag(kOwnArm))
  local arm = world:GetArmyClientScreenPos(kOwnArm)
  return tagX - arm.x, tagY - arm.y, tagX, tagY
end
-- Zooming out: above the third detail band the label fades out; coming down it fades back in.
assert(Labels.Shown(kOwnArm) == 1, "the label shows near the ground")
local screenWidth = drive.screen()
local function Band()
  return Native.LodManager.Instance:GetCurLod().Id
end
-- The fingers pinch over open ground, below the arm.
local pinchX, pinchY = screenWidth / 2, screenHeight * 0.7
-- The first touch on the world since the login is a pinch out, and it carries the camera up at
-- once.
local beforePinch = world:GetCurCamerHeight()
drive.pinch(pinchX, pinchY, 200, 40, 10)
local afterPinch = world:GetCurCamerHeight()
print(string.format("panels: the first pinch: camera height %.1f -> %.1f", beforePinch, afterPinch))
assert(afterPinch > beforePinch + 30,
       string.format("the first pinch after the login did not climb (%.1f -> %.1f)", beforePinch,
                     afterPinch))
drive.frames(20)
-- A drag across the ground, as a player looks around before zooming out further.
drive.drag(pinchX, pinchY, pinchX - 150, pinchY, 12)
drive.frames(20)
for _ = 1, 40 do
  if Band() > 2 then
    break
  end
  drive.pinch(pinchX, pinchY, 200, 40, 10)
end
assert(Band() > 2, "pinching out did not climb above the third band")
drive.wait(function() return Labels.Shown(kOwnArm) == 0 end, 300)
drive.screenshot("1-label-faded.png")
for _ = 1, 40 do
  if Band() <= 1 then
    break
  end
  drive.pinch(pinchX, pinchY, 40, 200, 10)
end
drive.wait(function() return Labels.Shown(kOwnArm) == 1 end, 300)
-- The pinches and the drag have carried the view away from the arm: it comes back over the arm,
-- so that the tag is followed, and the card below dragged, where the player sees them.
local armAt = world:GetArmyPos(kOwnArm)
world:MoveCameraToWorldPos(Native.Vector3(armAt.x, 0, armAt.y - 8), nil, nil, false)
Settle(90)
local function OnScreen(what)
  local at = world:GetArmyClientScreenPos(kOwnArm)
  assert(at.x > 0 and at.x < screenWidth and at.y > 0 and at.y < screenHeight,
         string.format("%s: the arm is off the screen at (%.0f, %.0f)", what, at.x, at.y))
end
OnScreen("before its march")

local dx0, dy0, x0, y0 = LabelOffset()
-- A short march, which keeps the arm on the screen.
troops.Order(kOwnArm, armAt.x - 4, armAt.y - 6)
drive.wait(function() return troops.marches[kOwnArm] ~= nil end, 300)
Settle(45)
-- Trackers are placed by a worker's job, whose answer may come a frame late on a busy machine;
-- the tag's offset from the arm changes by a few pixels with the view's perspective.
local kDrift = 12
for _ = 1, 120 do
  local dx, dy = LabelOffset()
  if math.abs(dx - dx0) < kDrift and math.abs(dy - dy0) < kDrift then
    break
  end
  drive.frames(1)
end
OnScreen("after its march")
drive.screenshot("1-troop-label.png")
local dx1, dy1, x1, y1 = LabelOffset()
assert(math.abs(x1 - x0) + math.abs(y1 - y0) > 5, "the label stayed put while its arm marched")
assert(math.abs(dx1 - dx0) < kDrift and math.abs(dy1 - dy0) < kDrift,
       string.format("the label drifted from its arm: (%.1f, %.1f) then (%.1f, %.1f)", dx0, dy0,
                     dx1, dy1))
assert(dy1 > 0, "the label floats above its arm")

-- The troop card under the hint line hands a drag over to the player's arm: dragged out onto the
-- ground beside the arm, it sends the arm there (a drag that stayed with the card or panned the
-- camera would send nothing). The arm is busy until its march above ends.
do
  local sent = troops.marches[kOwnArm]
  drive.wait(function() return troops.ServerTime() > sent.begin + sent.total + 300 end, 900)
  local card = Hud.TroopCard()
  assert(card:IsActiveInHierarchy(), "the troop card shows while the player has troops")
  local cardX, cardY = require("UI/Widgets").ScreenCenter(card)
  OnScreen("before the card's drag")
  local arm = world:GetArmyClientScreenPos(kOwnArm)
  local standing = world:GetArmyPos(kOwnArm)
  local orders = troops.orders
  drive.drag(cardX, cardY, arm.x + 60, arm.y, 16)
  drive.wait(function() return troops.orders > orders end, 300)
  drive.wait(function() return troops.marches[kOwnArm] ~= sent end, 300)
  local to = troops.marches[kOwnArm].target
  local moved = math.sqrt((to.x - standing.x) ^ 2 + (to.z - standing.y) ^ 2)
  print(string.format("panels: the troop card sent the arm %.1f units", moved))
  assert(moved > 0.5 and moved < 10, "the troop card's arm did not go where the card was let go")
  drive.screenshot("1-sent-by-card.png")
end

-- A fight with the raiders: the two tags stand clear of each other and of the melee between the
-- arms.
do
  local kArchers = 2001
  local sent = troops.marches[kOwnArm]
  drive.wait(function() return troops.ServerTime() > sent.begin + sent.total + 300 end, 900)
  local at = world:GetArmyPos(kArchers)
  world:MoveCameraToWorldPos(Native.Vector3(at.x, 0, at.y - 8), nil, nil, false)
  troops.Order(kOwnArm, at.x, at.y, kArchers)
  drive.wait(function() return world:IsInFight(kOwnArm) end, 1800)
  drive.frames(2)
  local function Box(uid)
    local tag = Labels.Tag(uid)
    assert(tag, "arm " .. uid .. " has no tag in the fight")
    local area = tag:GetRect()
    local low = tag:TransformPoint(Native.Vector3(area.x, area.y, 0))
    local high = tag:TransformPoint(Native.Vector3(area.x + area.width, area.y + area.height, 0))
    return { x0 = low.x, y0 = low.y, x1 = high.x, y1 = high.y }
  end
  local mine, theirs = Box(kOwnArm), Box(kArchers)
  drive.screenshot("1-raiders-fight.png")
  local apart = mine.x1 <= theirs.x0 or theirs.x1 <= mine.x0 or mine.y1 <= theirs.y0
    or theirs.y1 <= mine.y0
  assert(apart, "the raiders' tag covers the player's in the fight")
  -- Both float above the fight: above where the higher arm's tag would stand unraised.
  local lift = Native.Vector3(0, 4, 0)
  local a = world:GetArmyClientOffectScreenPos(kOwnArm, lift)
  local b = world:GetArmyClientOffectScreenPos(kArchers, lift)
  local top = math.max(a.y, b.y)
  assert(mine.y0 >= top and theirs.y0 >= top, string.format(
    "a tag sits on the fight: tags from %.0f and %.0f, the fight up to %.0f", mine.y0, theirs.y0,
    top))
  drive.wait(function() return not world:IsInFight(kOwnArm) end, 1800)
end

-- A fight at the castle's walls ends without a fall; the hint line says that it is over rather
-- than that the troops still fight.
do
  local sent = troops.marches[kOwnArm]
  drive.wait(function() return troops.ServerTime() > sent.begin + sent.total + 300 end, 900)
  local function Shown(kind)
    local count = 0
    for _, shown in ipairs(troops.shown) do
      count = count + (shown == kind and 1 or 0)
    end
    return count
  end
  local ends = Shown("end")
  troops.Order(kOwnArm, troops.city.x, troops.city.z, troops.city.uid)
  drive.wait(function() return Hud.ShownHint() == "Your troops are fighting" end, 1800)
  drive.wait(function() return Shown("end") > ends end, 1800)
  assert(Hud.ShownHint() == "The fight at the castle is over",
         "after the fight at the castle the hint says: " .. tostring(Hud.ShownHint()))
  -- News gives way to the standing hint after a few seconds.
  drive.frames(9 * 30)
  assert(Hud.ShownHint() == Hud.StandingHint(), "the news stayed: " .. tostring(Hud.ShownHint()))
end

-- A tapped castle is described on the hint line until it is let go by a tap on open ground.
do
  local City = Game.city
  world:MoveCameraToWorldPos(Native.Vector3(troops.city.x, 0, troops.city.z - 8), nil, nil, false)
  Settle(90)
  local at = world:GetCastleScreenPos(troops.city.uid)
  drive.tap(at.x, at.y)
  drive.wait(function() return City.tapped == troops.city.uid end, 60)
  assert(Hud.ShownHint():find("castle"), "a tapped castle's hint: " .. tostring(Hud.ShownHint()))
  drive.frames(9 * 30)
  assert(Hud.ShownHint():find("castle"), "the tapped castle's hint went while it is tapped")
  -- Open ground below the castle, clear of it and of the bars.
  drive.tap(at.x, math.max(screenHeight * 0.25, at.y - screenHeight * 0.22))
  drive.wait(function() return City.tapped == nil end, 60)
  assert(Hud.ShownHint() == Hud.StandingHint(),
         "after the castle was let go the hint says: " .. tostring(Hud.ShownHint()))
end

-- The ranking pops in over the world.
TapOn(Hud.Button("Ranking"))
local Ranking = require("UI/RankingPanel")
Settle(3)
drive.screenshot("2-ranking-opening.png")
drive.wait(function() return Ranking.List() ~= nil and #Ranking.ShownRows() > 0 end)
-- Behind the card lies a blurred picture of the world, taken as the panel opened.
local blurPicture = Panels.open["Ranking"]:Find("blur"):GetSceneObject():GetComponent("RawImage")
drive.wait(function() return blurPicture:IsEnabled() end)
local blurTexture = blurPicture:GetTexture()
assert(blurTexture ~= nil and blurTexture:IsTemporary(), "the blur shows a pooled picture")
Settle(20)
drive.screenshot("3-ranking.png")

-- Every live row shows its own rank and the name the server gave that rank.
local function CheckRows(what)
  local rows = Ranking.ShownRows()
  assert(#rows > 0, what .. ": no rows shown")
  local names = require("Game/Ranking").rows
  for _, row in ipairs(rows) do
    local rank = tonumber(row.place)
    assert(rank, what .. ": a row without a rank: " .. tostring(row.place))
    local entry = names[rank]
    if entry then
      assert(row.name == entry.name, string.format("%s: row %d shows %s, not %s", what, rank,
                                                  row.name, entry.name))
    end
  end
  return rows
end

-- The mouse's wheel over the list scrolls it a row a notch; the world behind the card keeps its
-- height (the wheel pinches only where no interface lies under the mouse).
local width, height = drive.screen()
do
  local heightBefore = world:GetCurCamerHeight()
  local firstBefore = tonumber(CheckRows("before the wheel")[1].place)
  drive.wheel(width / 2, height * 0.5, -1, 3)
  Settle(10)
  local wheeled = tonumber(CheckRows("after the wheel")[1].place)
  assert(math.abs(wheeled - (firstBefore + 3)) <= 1,
         string.format("three notches moved the list from row %d to row %d", firstBefore, wheeled))
  assert(world:GetCurCamerHeight() == heightBefore,
         string.format("the wheel over the list moved the camera from %.1f to %.1f", heightBefore,
                       world:GetCurCamerHeight()))
  drive.wheel(width / 2, height * 0.5, 1, 3)
  Settle(10)
  assert(tonumber(CheckRows("back up")[1].place) == firstBefore, "the wheel up did not come back")
end

-- A fling: a quick drag up, and the list runs on.
drive.drag(width / 2, height * 0.35, width / 2, height * 0.7, 3)
Settle(40)
local flung = CheckRows("after the fling")
assert(tonumber(flung[1].place) > 10, "the fling moved the list: first row " .. flung[1].place)
drive.screenshot("4-flung.png")

-- A jump to row 5,000 through typed text.
local RankingPanel = Ranking
local jumpField = RankingPanel.JumpField()
TapOn(jumpField)
drive.type("5000")
TapOn(RankingPanel.GoButton())
Settle(30)
local rankingData = require("Game/Ranking")
drive.wait(function() return rankingData.rows[5000] ~= nil end)
Settle(10)
local jumped = CheckRows("after the jump")
assert(jumped[1].place == "5000", "the jump shows row " .. jumped[1].place .. " first")
for _, row in ipairs(jumped) do
  assert(row.name ~= "...", "row " .. row.place .. " still waits for its page")
end
local cells = RankingPanel.CellCount()
assert(cells <= #jumped + 4, "cells alive: " .. cells .. " for " .. #jumped .. " rows shown")
print("panels: " .. cells .. " cells alive for " .. #jumped .. " rows shown of 10000")
drive.screenshot("5-row-5000.png")

-- Holding a row shows that player's card; a tap closes it. Buttons time presses in real time, so
-- the finger stays down until the card shows.
local hx, hy = require("UI/Widgets").ScreenCenter(RankingPanel.CellOfRank(5002))
drive.touchDown(hx, hy)
drive.wait(function() return RankingPanel.ShownPlayer() ~= nil end)
drive.touchUp(hx, hy)
Settle(10)
assert(RankingPanel.ShownPlayer() == 5002, "the held row's card: " .. tostring(RankingPanel.ShownPlayer()))
drive.screenshot("6-held-row.png")
drive.tap(width / 2, height * 0.15)
Settle(2)
assert(RankingPanel.ShownPlayer() == nil, "a tap closes the card")
-- The back key closes the panel on top, and never the HUD that the player stands on.
drive.key("Escape")
Settle(2)
assert(not Panels.IsOpen("Ranking"), "Escape left the ranking open")
drive.key("Escape")
Settle(2)
assert(Panels.IsOpen("Hud"), "Escape closed the HUD")

-- A reward claimed once: the coins reach the counter and the claimed button turns grey; a tap on
-- the grey button asks the server for nothing.
local Rewards = require("Game/Rewards")
local RewardPanel = require("UI/RewardPanel")
local before = Hud.ShownCoins()
TapOn(Hud.Button("Reward"))
drive.wait(function() return RewardPanel.ButtonAt(1) ~= nil end)
Settle(10)
drive.screenshot("7-rewards.png")
local first = Rewards.list[1]
local CoinFly = require("UI/CoinFly")
TapOn(RewardPanel.ButtonAt(1))
drive.wait(function() return Rewards.Find(first.id).claimed end)
-- The coins fly from the row to the counter, which counts up once the first lands.
drive.wait(function() return CoinFly.Flying() end)
Settle(6)
drive.screenshot("8-coins-flying.png")
-- They land on a counter that shows: one under the panel on top, not the HUD's under its backdrop.
local top = Panels.open[Panels.order[#Panels.order]]
assert(CoinFly.Target():GetTransform():IsChildOf(top), "the coins fly to a counter under a panel")
assert(Hud.ShownCoins() < before + first.coins, "the counter did not wait for the coins")
drive.wait(function() return not CoinFly.Flying() end, 300)
drive.wait(function() return Hud.ShownCoins() == before + first.coins end)
Settle(2)
assert(RewardPanel.ShownCoins() == before + first.coins, "the panel's counter shows the balance")
Settle(10)
drive.screenshot("8-claimed.png")
local version = Rewards.version
-- Past the buttons' guard against double taps, which counts real time.
local claimedAt = Native.Time.RealtimeSinceStartup()
drive.wait(function() return Native.Time.RealtimeSinceStartup() - claimedAt > 0.3 end)
TapOn(RewardPanel.ButtonAt(1))
Settle(10)
assert(Rewards.version == version, "the grey button sent a claim")
assert(Hud.ShownCoins() == before + first.coins, "the coins changed again")
Panels.Close("Reward")

-- Settings: the tabs switch pages, and a quality tile applies its level.
local Settings = require("UI/SettingsPanel")
TapOn(Hud.Button("Settings"))
Settle(10)
drive.screenshot("9-settings.png")
TapOn(Settings.Shown().levels[0])
Settle(2)
assert(Native.GameQuality.Instance.CurQualityLv == 0, "the low tile applies the low level")
TapOn(Settings.Shown().tabs.Sound)
Settle(5)
assert(Settings.Shown().tab == "Sound", "the sound tab shows")
drive.screenshot("10-settings-sound.png")
TapOn(Settings.Shown().tabs.Account)
Settle(5)
assert(Settings.Shown().tab == "Account", "the account tab shows")
Panels.Close("Settings")

-- The weather tiles: rain falls over the world's view until the fine tile is lit again.
local function ChooseWeather(rain)
  TapOn(Hud.Button("Settings"))
  Settle(10)
  TapOn(Settings.Shown().weather[rain])
  Settle(2)
  Panels.Close("Settings")
  Settle(10)
end
ChooseWeather(true)
assert(Native.SceneObject.Find("gfx_common_rain_screen") ~= nil, "the world camera carries rain")
drive.screenshot("11-rain.png")
ChooseWeather(false)
assert(Native.SceneObject.Find("gfx_common_rain_screen") == nil, "the rain stopped")

-- Chat: a typed line goes through the chat server and comes back into the room.
local Chat = require("UI/ChatPanel")
local Session = require("Game/Session")
TapOn(Hud.Button("Chat"))
drive.wait(Session.IsChatConnected)
Settle(5)
TapOn(Chat.Field())
drive.type("Well met, lords")
TapOn(Chat.SendButton())
drive.wait(function() return Chat.ShownLines()[1] == "Well met, lords" end)
-- A long line wraps inside its row, under the one before it.
local kLong = "The northern road is clear; send the archers by the river to the old bridge"
-- A button takes one click in 0.15 s of real time, and the drive's frames can take as little as
-- 4 ms: the second send must not come so soon after the first that the button drops it.
Settle(45)
TapOn(Chat.Field())
drive.type(kLong)
TapOn(Chat.SendButton())
local ok = pcall(drive.wait, function() return Chat.ShownLines()[1] == kLong end)
if not ok then
  error(string.format("the long line did not come back: connected %s, field %q, %d lines heard, "
                      .. "the newest %q, shown first %q", tostring(Session.IsChatConnected()),
                      Chat.Field():GetText(), #Session.chatLines,
                      tostring(Session.chatLines[#Session.chatLines]),
                      tostring(Chat.ShownLines()[1])))
end
Settle(5)
assert(Chat.ShownLines()[2] == "Well met, lords", "the older line stays above the newest")
local label = Chat.NewestLabel()
local box = label:GetTransform():GetRect()
local wrapped = label:GetPreferredValues(kLong, box.width).y
assert(wrapped > 1.5 * label:GetFontSize() and wrapped <= box.height + 1,
       string.format("the long line takes %.0f of its row's %.0f", wrapped, box.height))
drive.screenshot("11-chat.png")
Panels.Close("Chat")

-- The story video plays with its subtitles; the skip button ends it. The video keeps its own
-- time, so the panel may close on its own when the machine is slow.
local Video = require("UI/VideoPanel")
Panels.Open("Video")
local picture
drive.wait(function()
  local player = Video.Player()
  picture = picture or Video.Picture()
  return player ~= nil and player.Player ~= nil and player.Player.Time > 0.5
end)
drive.screenshot("12-video.png")
assert(picture ~= nil and picture:IsTemporary(), "the video draws into a pooled texture")
drive.tap(width / 2, height / 2)
Settle(2)
if Panels.IsOpen("Video") then
  TapOn(Video.SkipButton())
end
drive.wait(function() return not Panels.IsOpen("Video") end)

-- Every panel is closed: the temporary textures that the panels took are back in the pool.
Settle(10)
assert(Native.isnull(picture) or picture:IsInPool(), "the video kept its picture")
assert(blurTexture:IsInPool(), "a closed panel kept its blurred picture")
drive.screenshot("13-closed.png")

-- Entering the world again makes the world's HUD manager anew: the troop tags are still placed in
-- canvas units, the manager's scale factors being the canvas scale's inverse.
local function FactorsMatch()
  local hud = Native.Velk.UI.HudManager.Instance
  local factor = 1 / require("UI/Root").Get():GetLocalScale().x
  return math.abs(hud.scale_factory_x - factor) < 1e-4
    and math.abs(hud.scale_factory_y - factor) < 1e-4
end
assert(FactorsMatch(), "the HUD's scale factors are not the canvas scale's inverse")
Game.world.Leave()
drive.frames(30)
Game.world.EnterBigWorld()
drive.wait(function() return Game.world.ready end, 900)
drive.frames(10)
assert(FactorsMatch(), "after entering the world again the HUD's scale factors are stale")
