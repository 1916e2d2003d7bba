-- The settings, on three tabs: Graphics (the quality level, kept as the player's own choice,
-- bloom and the weather of the big world), Sound (the volumes of music and sounds) and Account (the story video, and the way back
-- to the login screen). Each change applies at once.
local Panels = require("UI/Panels")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local SettingsPanel = {}

local kTabs = { "Graphics", "Sound", "Account" }
local kLevels = { { 0, "Low" }, { 1, "Normal" }, { 2, "High" }, { 3, "Ultimate" } }
local kCustomQuality = Native.GameQuality.GameCustomEnum.GameQuality
local kMusicLayer = 0
local kSoundLayers = { 3, 4 }
local kMusicKey = "SampleMusicVolume"
local kSoundKey = "SampleSoundVolume"
-- Holding the log-out button this long logs out: a tap alone does nothing.
local kLogOutHold = 0.8

local view = {}

local function Quality()
  return Native.GameQuality.Instance
end

-- player: a quality tile.
function SettingsPanel.ChooseLevel(level)
  Quality():SetCustomSettingsInt(kCustomQuality, level)
  Quality():SwitchLevelInt(level)
end

local function SetMusic(volume)
  Native.UPlayerPrefs.SetFloat(kMusicKey, volume)
  Native.AudioManager.Instance:SetVolume(kMusicLayer, volume)
end

local function SetSounds(volume)
  Native.UPlayerPrefs.SetFloat(kSoundKey, volume)
  for _, layer in ipairs(kSoundLayers) do
    Native.AudioManager.Instance:SetVolume(layer, volume)
  end
end

-- A caption on the left of a row `top` units below the page's top.
local function RowCaption(page, text, top)
  Widgets.Text(page, text, text,
               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 }, size = { 0, 70 },
                 pos = { 0, -top } },
               { align = "left", color = Style.faint })
end

-- A row of exclusive tiles; `choose(value)` runs when the player lights one. Returns the tiles by
-- value.
local function Tiles(page, name, entries, top, current, choose)
  local row = Widgets.Node(page, name,
                           { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                             size = { 0, 120 }, pos = { 0, -top } })
  local group = row:GetSceneObject():AddComponent("Velk.UI.UToggleGroup")
  local tiles = {}
  for i, entry in ipairs(entries) do
    local value, caption = entry[1], entry[2]
    local tile = Widgets.Toggle(row, caption, caption, function(isOn)
      if isOn then
        choose(value)
      end
    end, { min = { (i - 1) / #entries, 0 }, max = { i / #entries, 1 }, size = { -16, 0 } }, group)
    tile:silentSet(value == current, true)
    tiles[value] = tile
  end
  return tiles
end

-- The Graphics page's settings, each a caption over its row of tiles, one every this many units.
local kSettingStep = 240
local kTilesBelowCaption = 80

local function BuildGraphics(page)
  local World = require("Game/World")
  local settings = {
    { "Quality", "quality", kLevels, Quality().CurQualityLv, SettingsPanel.ChooseLevel },
    { "Bloom", "bloom", { { true, "On" }, { false, "Off" } }, Quality().IsBloomEnable,
      function(on) Quality():SetBloomEnable(on) end },
    { "Weather", "weather", { { false, "Fine" }, { true, "Rain" } }, World.raining,
      World.SetRain },
  }
  local rows = {}
  for i, setting in ipairs(settings) do
    local caption, name, entries, current, choose = table.unpack(setting)
    local top = (i - 1) * kSettingStep
    RowCaption(page, caption, top)
    rows[name] = Tiles(page, name, entries, top + kTilesBelowCaption, current, choose)
  end
  view.levels, view.bloom, view.weather = rows.quality, rows.bloom, rows.weather
end

local function BuildSound(page)
  RowCaption(page, "Music", 0)
  view.music = Widgets.Slider(page, "music", SetMusic,
                              { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                size = { -40, 40 }, pos = { 0, -100 } })
  view.music:SetValueWithoutNotify(Native.UPlayerPrefs.GetFloat(kMusicKey, 1))
  RowCaption(page, "Sounds", 220)
  view.sounds = Widgets.Slider(page, "sounds", SetSounds,
                               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                 size = { -40, 40 }, pos = { 0, -320 } })
  view.sounds:SetValueWithoutNotify(Native.UPlayerPrefs.GetFloat(kSoundKey, 1))
end

local function BuildAccount(page)
  RowCaption(page, "Playing as " .. require("Game/Session").Account(), 0)
  Widgets.Button(page, "story", "Watch the story", function() Panels.Open("Video") end,
                 { min = { 0.5, 1 }, pivot = { 0.5, 1 }, size = { 620, Style.buttonHeight },
                   pos = { 0, -110 } })
  local logOut = Widgets.Button(page, "log out", "Hold to log out", nil,
                                { min = { 0.5, 1 }, pivot = { 0.5, 1 },
                                  size = { 620, Style.buttonHeight }, pos = { 0, -290 } },
                                Style.danger, "Velk.UI.UButtonLong")
  logOut.longPressTime = kLogOutHold
  logOut:AddLongPressListener(function(held)
    if held then
      Native.GameUtility.BackGameToLogin()
    end
  end)
  view.logOut = logOut
end

local kPages = { Graphics = BuildGraphics, Sound = BuildSound, Account = BuildAccount }

-- player: a tab.
function SettingsPanel.ShowTab(name)
  for tab, page in pairs(view.pages) do
    page:GetSceneObject():SetActive(tab == name)
  end
  view.tab = name
end

local function Close()
  Panels.Close("Settings")
end

function SettingsPanel.Build(root)
  local panel, card = Widgets.Card(root, "settings", { min = { 0.5, 0.5 }, size = { 980, 1060 } })
  Widgets.TitleBar(card, "Settings", Close)
  local tabs = Widgets.Node(card, "tabs",
                            { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                              size = { -48, 110 }, pos = { 0, -150 } })
  local group = tabs:GetSceneObject():AddComponent("Velk.UI.UToggleGroup")
  view.pages, view.tabs = {}, {}
  for i, name in ipairs(kTabs) do
    local page = Widgets.Node(card, name .. " page",
                              { min = { 0, 0 }, max = { 1, 1 }, size = { -96, -360 },
                                pos = { 0, -150 } })
    kPages[name](page)
    view.pages[name] = page
    view.tabs[name] = Widgets.Toggle(tabs, name, name, function(isOn)
      if isOn then
        SettingsPanel.ShowTab(name)
      end
    end, { min = { (i - 1) / #kTabs, 0 }, max = { i / #kTabs, 1 }, size = { -12, 0 } }, group)
  end
  view.tabs[kTabs[1]]:silentSet(true, true)
  SettingsPanel.ShowTab(kTabs[1])
  return panel
end

-- What the screen shows, for the scenarios: the open tab, the lit quality level, the tab toggles,
-- the weather tiles and the log-out button.
function SettingsPanel.Shown()
  local level
  for value, tile in pairs(view.levels or {}) do
    if tile.isOn then
      level = value
    end
  end
  return { tab = view.tab, level = level, tabs = view.tabs, levels = view.levels,
           weather = view.weather, logOut = view.logOut }
end

function SettingsPanel.Closed()
  view = {}
end

return SettingsPanel
