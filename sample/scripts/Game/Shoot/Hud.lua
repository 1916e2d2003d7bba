-- The shooting level's screen: the captain's health, experience and ammunition along the top with
-- the task under them, health bars over every wounded character, the move stick bottom left, the
-- fire, saber and skill buttons bottom right, and the cards the level's events open (a dialogue,
-- the boss's introduction, tips, the end of the level). Built under the safe area when a level
-- loads and taken away when it ends.
local Root = require("UI/Root")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local Hud = {}

local Native = Native
local Game = Native.Velk.ShootingGame
local Color = Native.Color
local V2 = Native.Vector2
local V3 = Native.Vector3

local kStickSize = 380
local kKnobSize = 150
local kFireSize = 250
local kSaberSize = 150
local kSkillSize = 130
-- The skill buttons round the fire button: three on the inner arc, two on the outer.
local kSkillSlots = { { -233, 476 }, { -367, 407 }, { -436, 273 }, { -294, 616 }, { -473, 513 } }
local kSkillReady = Color(0.6, 0.5, 1, 0.9)
local kSkillCooling = Color(0.32, 0.3, 0.42, 0.85)
local kBarWidth = 120
local kTipSeconds = 2.5
local kFollowCharacter = 7
local kHealth = Color(0.35, 0.85, 0.4, 1)
local kFoeHealth = Color(0.92, 0.28, 0.24, 1)
local kShield = Color(0.45, 0.75, 1.0, 1)
local kExperience = Color(0.55, 0.45, 1.0, 1)
local kFire = Color(1.0, 0.55, 0.2, 1)
local kSaber = Color(0.35, 0.95, 0.85, 1)
local kPanel = Color(0.06, 0.08, 0.12, 0.78)

-- The captain's lines and the others' in the dialogues the level opens, by dialogue id.
local kDialogues = {
  [1] = {
    { "Captain Vel", "Raiders came over the north wall. Rhea, cover my back." },
    { "Scout Rhea", "The tower is loaded. Send them round the wall and it will do the rest." },
    { "Captain Vel", "Clear them out and the gate opens. Move!" },
  },
}
local kFailCauses = { "The captain has fallen", "The protected group was lost", "Time is up" }

local view = {}

-- The attack button's pictures: its fire sight, the hand that picks up, the lid that opens.
local function Paint(atlas, name, size, coverage)
  local colors = {}
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
      colors[#colors + 1] = Color(1, 1, 1, coverage(u, v))
    end
  end
  local texture = Native.Texture2D(size, size)
  texture:SetPixels(colors)
  atlas:AddTexture(name, texture, Native.Vector4(0, 0, 0, 0))
end

local function Disc(u, v, radius)
  local d = math.sqrt(u * u + v * v)
  return math.max(0, math.min(1, (radius - d) * 24 + 0.5))
end

local function Ring(u, v, radius, width)
  local d = math.sqrt(u * u + v * v)
  return math.max(0, math.min(1, (width / 2 - math.abs(d - radius)) * 24 + 0.5))
end

-- The level's own atlas, painted when its screen opens and let go with it.
local function Sprites()
  if view.atlas ~= nil and not Native.isnull(view.atlas) then return view.atlas end
  local atlas = Native.SpriteAtlas(256)
  view.atlas = atlas
  Paint(atlas, "disc", 64, function(u, v) return Disc(u, v, 0.97) end)
  Paint(atlas, "ring", 64, function(u, v) return Ring(u, v, 0.9, 0.12) end)
  Paint(atlas, "STG_BT_fire", 96, function(u, v)
    local sight = math.max(Ring(u, v, 0.5, 0.1), (math.abs(u) < 0.05 or math.abs(v) < 0.05) and
                           math.sqrt(u * u + v * v) < 0.72 and 1 or 0)
    return math.max(0.35 * Disc(u, v, 0.97), sight)
  end)
  Paint(atlas, "STG_BT_shiqu", 96, function(u, v)
    local arrow = (math.abs(u) < 0.12 and v > -0.2 and v < 0.55) or
                  (v <= -0.2 and v > -0.6 and math.abs(u) < (v + 0.6) * 0.9)
    return math.max(0.35 * Disc(u, v, 0.97), arrow and 1 or 0)
  end)
  Paint(atlas, "STG_BT_open", 96, function(u, v)
    local box = math.abs(u) < 0.45 and v > -0.45 and v < 0.25
    local lid = math.abs(u) < 0.55 and v > 0.32 and v < 0.5
    return math.max(0.35 * Disc(u, v, 0.97), (box or lid) and 1 or 0)
  end)
  return atlas
end

local function Sprite(parent, name, sprite, color, at)
  local image = Widgets.Image(parent, name, color, at, "plain")
  image.spriteAtlas = Sprites()
  image.spriteName = sprite
  return image
end

-- A bar whose fill is the left `fraction` of it.
local function Bar(parent, name, color, at)
  local back = Widgets.Image(parent, name, Color(0.04, 0.05, 0.08, 0.85), at, "plain")
  back:SetRaycastTarget(false)
  local fill = Widgets.Image(back:GetTransform(), "fill", color,
                             { min = { 0, 0 }, max = { 1, 1 }, pivot = { 0, 0.5 } }, "plain")
  fill:SetRaycastTarget(false)
  return { back = back, fill = fill:GetTransform() }
end

local function SetFraction(bar, fraction)
  fraction = math.max(0, math.min(1, fraction))
  bar.fill:SetAnchorMax(V2(fraction, 1))
end

local function Label(parent, name, text, at, options)
  options = options or {}
  options.color = options.color or Style.text
  return Widgets.Text(parent, name, text, at, options)
end

-- The screen's top: health, experience, the time left, ammunition, the task, and the pause, auto
-- and leave buttons.
local function BuildTop(hud, shoot)
  local top = Widgets.Image(hud, "top", kPanel, { min = { 0, 1 }, max = { 1, 1 },
                                                  pivot = { 0.5, 1 }, size = { 0, 170 } }, "plain")
  local rect = top:GetTransform()
  view.health = Bar(rect, "health", kHealth, { min = { 0, 1 }, pivot = { 0, 1 },
                                               size = { 520, 44 }, pos = { 28, -24 } })
  view.healthText = Label(view.health.back:GetTransform(), "value", "", nil,
                          { size = Style.smallSize })
  view.experience = Bar(rect, "experience", kExperience,
                        { min = { 0, 1 }, pivot = { 0, 1 }, size = { 520, 22 }, pos = { 28, -80 } })
  view.levelText = Label(rect, "level", "Lv 1", { min = { 0, 1 }, pivot = { 0, 1 },
                                                   size = { 200, 40 }, pos = { 560, -70 } },
                         { align = "left", size = Style.smallSize, color = kExperience })
  local clock = Widgets.Image(hud, "clock plate", kPanel, { min = { 0, 1 }, pivot = { 0, 1 },
                                                          size = { 200, 64 }, pos = { 20, -184 } })
  clock:SetRaycastTarget(false)
  view.timeLeft = Label(clock:GetTransform(), "time left", "", nil, { size = 40 })
  local plate = Widgets.Image(hud, "ammo plate", kPanel, { min = { 1, 1 }, pivot = { 1, 1 },
                                                         size = { 470, 64 }, pos = { -20, -184 } })
  plate:SetRaycastTarget(false)
  view.ammo = Label(plate:GetTransform(), "ammo", "", { min = { 0, 0 }, max = { 1, 1 },
                                                         size = { -40, 0 } },
                    { align = "right", size = 40, color = Style.accent })
  view.task = Label(rect, "task", "", { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 0 },
                                         size = { -56, 46 }, pos = { 0, 6 } },
                    { align = "left", size = Style.smallSize })
  local buttons = {
    { "II", function() shoot.Pause() end },
    { "Auto", function() shoot.ToggleAutoBattle() end },
    { "Leave", function() shoot.Leave() end },
  }
  view.buttons = {}
  for i, entry in ipairs(buttons) do
    local button, label = Widgets.Button(rect, entry[1], entry[1], entry[2],
                                         { min = { 1, 1 }, pivot = { 1, 1 }, size = { 130, 84 },
                                           pos = { -20 - (3 - i) * 142, -20 } }, Style.cardTop)
    label:SetColor(Style.text)
    view.buttons[entry[1]] = { button = button, label = label }
  end
end

-- The move stick: its idle picture, the ring it aims in, the knob and the arrow at the rim. The
-- stick reads its aim against the ring's anchored position in the safe area's units, so the ring,
-- the knob and the arrow are anchored at the lower left corner of an area that starts there.
local function BuildStick(hud)
  local side = kStickSize + 100
  local area = Widgets.Image(hud, "stick", Color(1, 1, 1, 0.0),
                             { min = { 0, 0 }, pivot = { 0, 0 }, size = { side, side } }, "plain")
  local rect = area:GetTransform()
  local function AtCentre(name, sprite, color, size)
    local image = Sprite(rect, name, sprite, color, { min = { 0, 0 }, size = { size, size },
                                                      pos = { side / 2, side / 2 } })
    image:SetRaycastTarget(false)
    return image
  end
  local back = AtCentre("back", "disc", Color(1, 1, 1, 0.08), kStickSize)
  local idle = AtCentre("idle", "ring", Color(1, 1, 1, 0.45), kStickSize)
  local aimer = AtCentre("aimer", "ring", Color(0.5, 0.85, 1, 0.7), kStickSize)
  local inner = AtCentre("inner", "ring", Color(1, 1, 1, 0.2), kStickSize * 0.5)
  local knob = AtCentre("knob", "disc", Color(0.55, 0.85, 1, 0.9), kKnobSize)
  local arrow = AtCentre("arrow", "disc", Color(1, 0.85, 0.3, 0.95), 40)
  local stick = area:GetSceneObject():AddComponent("Velk.ShootingGame.AnalogStick")
  stick.aimer = aimer:GetTransform()
  stick.pointer = knob:GetTransform()
  stick.dpadInner = inner:GetTransform()
  stick.dpadOuter = back:GetTransform()
  stick.directionalPointer = arrow:GetTransform()
  stick.dpadCosmetic = idle:GetTransform()
  stick.colorPressed = Color(1, 1, 1, 0.12)
  stick:UpdateBound()
  aimer:GetSceneObject():SetActive(false)
  arrow:GetSceneObject():SetActive(false)
  return stick
end

-- A round button with a caption: a fire, saber or skill button.
local function RoundButton(hud, name, sprite, color, size, pos, caption, class)
  local back = Sprite(hud, name, sprite, color, { min = { 1, 0 }, pivot = { 0.5, 0.5 },
                                                  size = { size, size }, pos = pos })
  local label = Label(back:GetTransform(), "caption", caption or "", nil,
                      { size = Style.smallSize, color = Style.onAccent })
  local button = back:GetSceneObject():AddComponent(class or "Velk.ShootingGame.UniversalButton")
  return button, back, label
end

local function BuildButtons(hud)
  local fire, fireImage = RoundButton(hud, "fire", "STG_BT_fire", kFire, kFireSize,
                                      { -190, 230 })
  fire.TargetGraphic = fireImage
  fire.colorPressed = Color(1, 0.8, 0.5, 1)
  fire.colorInactive = Color(0.5, 0.5, 0.5, 0.8)
  local saber, saberImage = RoundButton(hud, "saber", "disc", kSaber, kSaberSize, { -420, 150 },
                                        "Saber")
  saber.TargetGraphic = saberImage
  view.skills = {}
  for i, pos in ipairs(kSkillSlots) do
    local drag, back, label = RoundButton(hud, "skill " .. i, "disc", kSkillReady, kSkillSize,
                                          pos, tostring(i), "Velk.ShootingGame.UShootSkillDrag")
    drag:SetSkillData(i - 1)
    view.skills[i] = { drag = drag, back = back, label = label }
  end
  return fire, fireImage, saber
end

-- The cards: the dialogue along the bottom, the boss's card, the tip line and the end card.
local function BuildCards(hud)
  view.tip = Label(hud, "tip", "", { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                      size = { -80, 70 }, pos = { 0, -270 } },
                   { size = 44, color = Style.accent })
  view.tip:GetSceneObject():SetActive(false)

  local dialogue = Widgets.Image(hud, "dialogue", kPanel, { min = { 0, 0 }, max = { 1, 0 },
                                                            pivot = { 0.5, 0 }, size = { -40, 330 },
                                                            pos = { 0, 480 } })
  local rect = dialogue:GetTransform()
  view.speaker = Label(rect, "speaker", "", { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                               size = { -60, 60 }, pos = { 0, -20 } },
                       { align = "left", size = 40, color = Style.accent })
  view.line = Label(rect, "line", "", { min = { 0, 0 }, max = { 1, 1 }, size = { -60, -150 },
                                         pos = { 0, 10 } },
                    { align = "left", wrap = true, size = 38 })
  view.next = Widgets.Button(rect, "next", "Continue", function() Hud.NextDialogue() end,
                             { min = { 1, 0 }, pivot = { 1, 0 }, size = { 260, 80 },
                               pos = { -24, 20 } })
  view.dialogue = dialogue:GetSceneObject()
  view.dialogue:SetActive(false)

  local boss = Widgets.Image(hud, "boss card", Color(0.25, 0.06, 0.12, 0.9),
                             { min = { 0.5, 0.5 }, size = { 760, 340 }, pos = { 0, -330 } })
  local bossRect = boss:GetTransform()
  view.bossName = Label(bossRect, "name", "", { min = { 0, 1 }, max = { 1, 1 },
                                                 pivot = { 0.5, 1 }, size = { -40, 90 },
                                                 pos = { 0, -20 } },
                        { size = 60, color = Color(1, 0.75, 0.3, 1) })
  view.bossSkills = Label(bossRect, "skills", "", { min = { 0, 0 }, max = { 1, 1 },
                                                     size = { -60, -140 }, pos = { 0, -30 } },
                          { wrap = true, size = 36 })
  view.boss = boss:GetSceneObject()
  view.boss:SetActive(false)

  view.loading = Widgets.Image(hud, "loading", Style.back, nil, "plain"):GetSceneObject()
  Label(view.loading:GetTransform(), "caption", "Entering the arena...", nil, { size = 52 })
end

function Hud.Open(shoot)
  Hud.Close()
  view = { bars = {}, shoot = shoot }
  local safe = Root.Safe()
  local hud = Widgets.Node(safe, "shoot hud", nil)
  view.root = hud
  view.barLayer = Widgets.Node(hud, "bars", nil)
  BuildTop(hud, shoot)
  view.stick = BuildStick(hud)
  view.fire, view.fireImage, view.saber = BuildButtons(hud)
  BuildCards(hud)
  view.pauseCover = Label(hud, "paused", "Paused - press II or Escape", nil, { size = 60 })
  view.pauseCover:GetSceneObject():SetActive(false)
end

function Hud.Close()
  if view.root ~= nil and not Native.isnull(view.root) then
    view.root:GetSceneObject():Destroy()
  end
  view = { bars = {} }
end

-- The level is ready: the controls go to the level's input and the cover goes.
function Hud.Ready()
  if view.root == nil then return end
  local input = Game.InputManager.Instance
  input.inputMove = view.stick
  input.attackButtons = view.fire
  input.attackImage = view.fireImage
  input.lightSaberAttackButton = view.saber
  input.lerpStopping = false
  view.saber.onPointerDown:Add(function(index) input:OnActivateLightSaberAttack(index) end)
  view.saber.onPointerUp:Add(function(index) input:OnCancelLightSaberAttack(index) end)
  view.loading:SetActive(false)
  Hud.Weapon()
  Hud.Task()
  Hud.Auto()
end

function Hud.Weapon()
  if view.ammo == nil then return end
  local level = Game.ShootGameManager.Instance
  local ammo = level:GetBulletNumByIsCur(true)
  local weapon = require("Game/Shoot/Config/init").Row("weapons", level:GetWeaponidByIsCur(true))
  local name = weapon and weapon.name or ""
  if view.reloading then
    view.ammo:SetText(name .. "  reloading")
  elseif ammo >= 0 and weapon and (weapon.ammunitionNumber or 0) > 0 then
    view.ammo:SetText(string.format("%s  %d/%d", name, ammo, weapon.ammunitionNumber))
  else
    view.ammo:SetText(name)
  end
end

function Hud.Reload(seconds)
  view.reloading = seconds ~= nil
  Hud.Weapon()
end

function Hud.Task()
  if view.task == nil then return end
  local task = Game.ShootGameManager.Instance:GetCurTaskInfo()
  if task == nil or Native.isnull(task) then
    view.task:SetText("")
    return
  end
  local info = task.TaskInfo
  view.task:SetText(string.format("%s  %d/%d", info.desc, math.min(task.progress, info.taskLimit),
                                  info.taskLimit))
end

function Hud.Auto()
  local entry = view.buttons and view.buttons.Auto
  if entry == nil then return end
  local auto = Game.ShootGameManager.Instance:GetAutoBattleType() == 1
  entry.label:SetText(auto and "Auto on" or "Auto")
end

function Hud.Experience(level, progress)
  if view.experience == nil then return end
  SetFraction(view.experience, progress)
  view.levelText:SetText("Lv " .. level)
end

-- A health bar over character `id`, made when it is first wounded; the captain's also fills the
-- top.
function Hud.Bar(id, chaType, hp, maxHp, height, width, shield)
  if view.root == nil or maxHp <= 0 then return end
  if chaType == 1 then
    SetFraction(view.health, hp / maxHp)
    view.healthText:SetText(string.format("%d / %d", hp, maxHp))
  end
  local bar = view.bars[id]
  if bar == nil or Native.isnull(bar.back) then
    local color = chaType <= 4 and kHealth or kFoeHealth
    bar = Bar(view.barLayer, "bar " .. id, color,
              { min = { 0, 0 }, pivot = { 0.5, 0 }, size = { kBarWidth * math.max(width, 0.5), 16 } })
    bar.shield = Widgets.Image(bar.back:GetTransform(), "shield", kShield,
                               { min = { 0, 1 }, max = { 0, 1 }, pivot = { 0, 0 }, size = { 0, 6 } },
                               "plain")
    local follow = bar.back:GetSceneObject():AddComponent("Velk.ShootingGame.UpdateItemPos")
    local scale = Root.Get():GetLocalScale().x
    local factor = scale > 0 and 1 / scale or 1
    follow:SetScaleFactory(factor, factor)
    follow:InitTrackPos(Root.Safe(), Root.Camera(), kFollowCharacter, bar.back:GetTransform(), id,
                        V3(0, math.max(height, 1.0), 0), V2(0, 0))
    follow:SetHUDVisible(true)
    bar.follow = follow
    view.bars[id] = bar
  end
  bar.back:GetSceneObject():SetActive(true)
  bar.follow:SetHUDVisible(true)
  SetFraction(bar, hp / maxHp)
  bar.shield:GetTransform():SetSizeDelta(V2(kBarWidth * math.min(1, (shield or 0) / maxHp), 6))
end

function Hud.HideBar(id)
  local bar = view.bars and view.bars[id]
  if bar ~= nil and not Native.isnull(bar.back) then
    bar.back:GetSceneObject():SetActive(false)
  end
end

function Hud.BarOf(id)
  local bar = view.bars and view.bars[id]
  return bar and not Native.isnull(bar.back) and bar.back:GetSceneObject() or nil
end

function Hud.Tip(text)
  if view.tip == nil or text == nil then return end
  view.tip:SetText(text)
  view.tip:GetSceneObject():SetActive(true)
  view.tipShownAt = view.clock or 0
end

function Hud.LineOf(id)
  local lines = kDialogues[id]
  return lines and lines[1][2] or ""
end

-- A dialogue of the level's events: its lines one at a time; `done` runs when the last closes.
function Hud.Dialogue(id, done)
  local lines = kDialogues[id] or { { "", "..." } }
  view.lines, view.lineIndex, view.dialogueDone = lines, 1, done
  view.dialogue:SetActive(true)
  view.speaker:SetText(lines[1][1])
  view.line:SetText(lines[1][2])
end

function Hud.DialogueOpen()
  return view.dialogue ~= nil and not Native.isnull(view.dialogue) and view.dialogue:GetActiveSelf()
end

function Hud.NextDialogue()
  if not Hud.DialogueOpen() then return end
  view.lineIndex = view.lineIndex + 1
  local line = view.lines[view.lineIndex]
  if line then
    view.speaker:SetText(line[1])
    view.line:SetText(line[2])
    return
  end
  view.dialogue:SetActive(false)
  local done = view.dialogueDone
  view.dialogueDone = nil
  if done then done() end
end

-- The boss's card: shown with its introduction's list (sub-code, node, name, three skills), taken
-- away with nothing.
function Hud.BossCard(list)
  if view.boss == nil then return end
  if list == nil then
    view.boss:SetActive(false)
    return
  end
  local values = {}
  for i = 3, (list.n or #list) do
    values[#values + 1] = tostring(list[i])
  end
  view.bossName:SetText(values[1] or "")
  local skills = {}
  for i = 2, #values do
    skills[#skills + 1] = values[i]
  end
  view.bossSkills:SetText(table.concat(skills, "\n"))
  view.boss:SetActive(true)
end

function Hud.Paused(paused)
  if view.pauseCover ~= nil then
    view.pauseCover:GetSceneObject():SetActive(paused)
  end
end

-- The end of the level: the win or the defeat, with the way back and another try.
function Hud.End(won, cause)
  if view.root == nil or view.endCard ~= nil then return end
  local card = Widgets.Image(view.root, "end card", Color(0.06, 0.08, 0.12, 0.92),
                             { min = { 0.5, 0.5 }, size = { 800, 520 } })
  local rect = card:GetTransform()
  Label(rect, "title", won and "Victory!" or "Defeated", { min = { 0, 1 }, max = { 1, 1 },
                                                           pivot = { 0.5, 1 }, size = { 0, 120 },
                                                           pos = { 0, -40 } },
        { size = 80, color = won and Style.good or Style.danger })
  Label(rect, "reason", won and "The Brute King is beaten" or (kFailCauses[cause] or ""),
        { min = { 0, 0.5 }, max = { 1, 0.5 }, size = { -40, 80 }, pos = { 0, 20 } }, { size = 40 })
  local shoot = view.shoot
  Widgets.Button(rect, "leave", "Leave", function() shoot.Leave() end,
                 { min = { 0, 0 }, pivot = { 0, 0 }, size = { 330, 110 }, pos = { 40, 40 } })
  Widgets.Button(rect, "again", "Try again", function() shoot.Replay() end,
                 { min = { 1, 0 }, pivot = { 1, 0 }, size = { 330, 110 }, pos = { -40, 40 } })
  view.endCard = card:GetSceneObject()
end

-- The dialogue's button, for the scenarios.
function Hud.ContinueButton()
  return view.next
end

-- The end card's buttons, for the scenarios.
function Hud.EndCard()
  return view.endCard
end

-- The seconds the clock shows as left, for the scenarios.
function Hud.SecondsLeft()
  return view.secondsLeft
end

function Hud.Controls()
  return { stick = view.stick, fire = view.fire, saber = view.saber, skills = view.skills }
end

-- `clock`: the scripts' seconds of this level.
-- Each skill button shows its skill's name when it is ready and the seconds left while it cools.
local function UpdateSkills()
  local level = Game.ShootGameManager.Instance
  for i, button in ipairs(view.skills or {}) do
    local skill = level:GetActiveSkillDataByIndex(i - 1)
    button.back:GetSceneObject():SetActive(skill ~= nil)
    if skill ~= nil then
      local id = skill.SkillInfo.id
      local cooling = skill.CD > 0
      local name = require("Game/Shoot/Config/init").Row("skillNames", id) or tostring(i)
      button.label:SetText(cooling and string.format("%.0f", math.ceil(skill.CD)) or name)
      button.back.color = cooling and kSkillCooling or kSkillReady
    end
  end
end

-- The time the captain has left, in whole seconds, redrawn when it changes; red in the last
-- half minute.
local kLowSeconds = 30
local function UpdateClock()
  local level = Game.ShootGameManager.Instance
  local left = math.max(0, math.ceil(view.shoot.timeLimit - level.LevelTime))
  if left == view.secondsLeft then return end
  view.secondsLeft = left
  view.timeLeft:SetText(string.format("%d:%02d", left // 60, left % 60))
  view.timeLeft:SetColor(left <= kLowSeconds and Style.danger or Style.text)
end

function Hud.Update(clock)
  view.clock = clock
  local state = view.shoot ~= nil and view.shoot.state
  if view.skills ~= nil and state == "playing" then
    UpdateSkills()
  end
  -- The clock stops with the level, at 0:00 when the time ran out.
  if view.timeLeft ~= nil and (state == "playing" or state == "lost") then
    UpdateClock()
  end
  if view.tipShownAt ~= nil and clock - view.tipShownAt > kTipSeconds then
    view.tip:GetSceneObject():SetActive(false)
    view.tipShownAt = nil
  end
end

return Hud
