-- The settings: the graphics quality level (kept as the player's own choice), bloom, and the
-- volumes of music and sounds. Each change applies at once.
local Panels = require("UI/Panels")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local SettingsPanel = {}

local kLevels = { { 0, "Low" }, { 1, "Normal" }, { 2, "High" }, { 3, "Ultimate" } }
local kCustomQuality = Native.GameQuality.GameCustomEnum.GameQuality
local kMusicLayer = 0
local kSoundLayers = { 3, 4 }
local kMusicKey = "SampleMusicVolume"
local kSoundKey = "SampleSoundVolume"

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

-- A caption on the left of a settings row `top` units below the card's top.
local function RowCaption(card, text, top)
  Widgets.Text(card, text, text,
               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 }, size = { -96, 70 },
                 pos = { 0, -top } },
               { align = "left", color = Style.faint })
end

local function Close()
  Panels.Close("Settings")
end

function SettingsPanel.Build(root)
  local panel, card = Widgets.Card(root, "settings",
                                   { min = { 0.5, 0.5 }, size = { 980, 1160 } })
  Widgets.TitleBar(card, "Settings", Close)

  RowCaption(card, "Graphics quality", 160)
  local tiles = Widgets.Node(card, "quality",
                             { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                               size = { -96, 130 }, pos = { 0, -240 } })
  local group = tiles:GetSceneObject():AddComponent("Velk.UI.UToggleGroup")
  local current = Quality().CurQualityLv
  view.levels = {}
  for i, entry in ipairs(kLevels) do
    local level, caption = entry[1], entry[2]
    local toggle = Widgets.Toggle(tiles, caption, caption, function(isOn)
      if isOn then
        SettingsPanel.ChooseLevel(level)
      end
    end, { min = { (i - 1) / #kLevels, 0 }, max = { i / #kLevels, 1 }, size = { -16, 0 } }, group)
    toggle:silentSet(level == current, true)
    view.levels[level] = toggle
  end

  RowCaption(card, "Bloom", 420)
  view.bloom = Widgets.Toggle(card, "bloom", "On",
                              function(isOn) Quality():SetBloomEnable(isOn) end,
                              { min = { 1, 1 }, pivot = { 1, 1 }, size = { 240, 100 },
                                pos = { -48, -405 } })
  view.bloom:silentSet(Quality().IsBloomEnable, true)

  RowCaption(card, "Music", 580)
  view.music = Widgets.Slider(card, "music", SetMusic,
                              { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                size = { -96, 40 }, pos = { 0, -670 } })
  view.music:SetValueWithoutNotify(Native.UPlayerPrefs.GetFloat(kMusicKey, 1))

  RowCaption(card, "Sounds", 760)
  view.sounds = Widgets.Slider(card, "sounds", SetSounds,
                               { min = { 0, 1 }, max = { 1, 1 }, pivot = { 0.5, 1 },
                                 size = { -96, 40 }, pos = { 0, -850 } })
  view.sounds:SetValueWithoutNotify(Native.UPlayerPrefs.GetFloat(kSoundKey, 1))

  Widgets.Button(card, "log out", "Back to login", function()
    Native.GameUtility.BackGameToLogin()
  end, { min = { 0.5, 0 }, pivot = { 0.5, 0 }, size = { 560, Style.buttonHeight },
         pos = { 0, 48 } }, Style.danger)
  return panel
end

-- The quality level whose tile is lit.
function SettingsPanel.ShownLevel()
  for level, toggle in pairs(view.levels or {}) do
    if toggle.isOn then
      return level
    end
  end
  return nil
end

function SettingsPanel.Closed()
  view = {}
end

return SettingsPanel
