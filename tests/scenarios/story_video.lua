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

-- Turned to a tall screen while it plays, the picture follows: it spans the new width at the
-- video's shape, in the middle, and the subtitles move onto the band below it.
drive.resize(540, 960)
drive.frames(3)
local function OnScreen(rect)
  local r = rect:GetRect()
  local low = rect:TransformPoint(Native.Vector3(r.x, r.y, 0))
  local high = rect:TransformPoint(Native.Vector3(r.x + r.width, r.y + r.height, 0))
  return low.x, low.y, high.x, high.y
end
local player = Video.Player()
local left, bottom, right, top = OnScreen(player:GetTransform())
local shape = player.Player.Height / player.Player.Width
local function Near(a, b) return math.abs(a - b) <= 2 end
assert(Near(left, 0) and Near(right, 540),
       string.format("the picture spans %.0f to %.0f of a 540 wide screen", left, right))
assert(Near(top - bottom, 540 * shape) and Near(bottom + top, 960),
       string.format("the picture lies from %.0f to %.0f of a 960 high screen", bottom, top))
local _, subBottom, _, subTop = OnScreen(label:GetTransform())
assert(subTop <= bottom + 1 and subBottom >= 0,
       string.format("the subtitles (%.0f to %.0f) lie under the picture (from %.0f)", subBottom,
                     subTop, bottom))
drive.screenshot("story-video-tall.png")
