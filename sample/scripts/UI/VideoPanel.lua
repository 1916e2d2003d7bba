-- The story video, full screen over everything, with its subtitles under the picture; a tap shows
-- the skip button, and the panel closes itself when the video ends.
local Panels = require("UI/Panels")
local Style = require("UI/Style")
local Widgets = require("UI/Widgets")

local VideoPanel = {}

local kVideo = "CG/CGVideo/video01.mp4"
local kSubtitles = "CGSubtitles/GameStartSubtitlesI18NConfig1"
local kStreamingAssets = Native.Velk.UI.UVideoPlayer.VideoPathType.RelativeToStreamingAssetsFolder
local kEvents = Native.Velk.UI.UVideoPlayer.VideoEventType
-- The subtitles' line under the picture, and its gap from the picture.
local kSubtitleHeight = 140
local kSubtitleGap = 24

local view = {}

local function Close()
  Panels.Close("Video")
end

-- The subtitles ship with the application as a built-in resource.
local function Subtitles()
  local reference, handle = Native.ResManager.Instance:LoadSync(kSubtitles, true, false)
  local asset = handle and handle.AssetObject
  view.subtitleReference = reference
  return asset and asset.Value
end

function VideoPanel.Build(root)
  local panel = Widgets.Image(root, "video", Native.Color(0, 0, 0, 1), nil, "plain")
  local screen = panel:GetTransform()
  local video = Widgets.Node(screen, "picture", nil)
  view.picture = video
  local player = video:GetSceneObject():AddComponent("Velk.UI.UVideoPlayer")
  -- Drawn into a raw image of the panel, under the subtitles and the skip button.
  player.FullScreenMode = Native.Velk.UI.UVideoPlayer.VideoFullScreenMode.No
  local subtitles = Subtitles()
  if subtitles then
    player.SubtitlesI18NConfig = subtitles
    player.Subtitles = true
  end
  player:AddListener(kEvents.End, Close)
  player:AddListener(kEvents.Error, Close)
  player:Play(kStreamingAssets, kVideo, false)
  view.player = player

  -- The first tap anywhere shows the skip button.
  local reveal = panel:GetSceneObject():AddComponent("Velk.UI.UButton")
  reveal.tweenScaleTarget = 0
  view.skip = Widgets.Button(screen, "skip", "Skip", Close,
                             { min = { 1, 1 }, pivot = { 1, 1 }, size = { 240, 100 },
                               pos = { -32, -180 } })
  view.skip:GetSceneObject():SetActive(false)
  reveal:AddListener(function() view.skip:GetSceneObject():SetActive(true) end)
  return screen
end

-- The player puts its subtitles over the bottom of the picture, where the video's light banner
-- passes; they read better white on the black band under the picture, where the band has room
-- for them. A screen of about the video's own shape has no band, and they stay on the picture,
-- where the player puts them.
local kOnPicture = { min = { 0, 0 }, max = { 1, 0 }, size = { 0, 100 }, pos = { 0, 150 } }
local kUnderPicture = { min = { 0, 0 }, max = { 1, 0 }, pivot = { 0.5, 1 },
                        size = { -64, kSubtitleHeight }, pos = { 0, -kSubtitleGap } }

local function PlaceSubtitles(band)
  local label = view.player.SubtitleLabel
  if label == nil or Native.isnull(label) then
    return
  end
  Widgets.Place(label:GetTransform(),
                band < kSubtitleHeight + kSubtitleGap and kOnPicture or kUnderPicture)
end

-- Once the video's size is known, its picture fills the screen's width at the video's shape; a
-- new screen size (a turned phone, a resized window) fits it again.
function VideoPanel.Update()
  local player = view.player and view.player.Player
  if not player or player.Width <= 0 then
    return
  end
  local screen = view.picture:GetParent():GetRect()
  local fit = string.format("%gx%g %dx%d", screen.width, screen.height, player.Width,
                            player.Height)
  if fit == view.fitted then
    return
  end
  view.fitted = fit
  local height = screen.width * player.Height / player.Width
  Widgets.Place(view.picture, { min = { 0.5, 0.5 }, size = { screen.width, height } })
  PlaceSubtitles((screen.height - height) / 2)
end

function VideoPanel.Player()
  return view.player
end

function VideoPanel.SkipButton()
  return view.skip
end

-- The picture the video is drawn into (a pooled render texture), or nil before the first.
function VideoPanel.Picture()
  local image = view.player and view.player:GetSceneObject():GetComponent("RawImage")
  return image and image:GetTexture()
end

function VideoPanel.Closed()
  if view.subtitleReference then
    view.subtitleReference:Release()
  end
  view = {}
end

return VideoPanel
