-- The story video on a wide screen of about the video's own shape, the client's own window: the
-- picture fills the screen, and the subtitles stay on it, over the picture's bottom.
local Panels = require("UI/Panels")
local Video = require("UI/VideoPanel")
drive.wait(function() return Panels.IsOpen("Login") end)
-- The canvas takes the screen's size in its first frames.
drive.frames(5)
Panels.Open("Video")
drive.wait(function()
  local player = Video.Player()
  return player ~= nil and player.Player ~= nil and player.Player.Time > 0.5
end)
local label = Video.Player().SubtitleLabel
assert(label ~= nil and not Native.isnull(label), "the story video shows subtitles")
local rect = label:GetTransform()
local area = rect:GetRect()
local bottom = rect:TransformPoint(Native.Vector3(area.x, area.y, 0)).y
local top = rect:TransformPoint(Native.Vector3(area.x, area.y + area.height, 0)).y
local _, height = drive.screen()
assert(bottom >= 0 and top <= height,
       string.format("the subtitles lie off the screen: %.0f to %.0f of %d", bottom, top, height))
drive.screenshot("story-video.png")
