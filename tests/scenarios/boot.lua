-- Boots the sample: its entry table is bound and its frames advance on the fixed step.
-- The patcher logs the manifest it loaded as an error line; that one is expected.
drive.wait(function() return Game ~= nil end)
local before = drive.stats()
drive.frames(30)
local after = drive.stats()
assert(after.frame - before.frame == 30, "frames did not advance")
assert(Game.frame >= 30, "the scripts' Update did not run every frame")
assert(after.errors == before.errors, "errors were logged during the boot")

-- The logo screen showed the start background, cut to the screen's shape, under the edition's
-- emblem.
local logo = Native.UILogo.Instance()
local background = logo.firstBg
local picture = background and background:GetTexture()
assert(picture ~= nil, "the logo screen shows no background picture")
local uv = background:GetUVRect()
local width, height = drive.screen()
local shown = (uv.width * picture:Width()) / (uv.height * picture:Height())
assert(math.abs(shown / (width / height) - 1) < 0.01,
       string.format("the background shows a part of shape %.3f on a screen of %.3f", shown,
                     width / height))
local emblem = logo.imageLogo:GetTransform():Find("emblem")
assert(emblem ~= nil and emblem:GetComponent("RawImage"):GetTexture() ~= nil,
       "the logo shows no emblem")

-- The boot object hands every logged text to an empty hook that the scripts may fill, and taking
-- the patch away leaves the hook empty again.
local logged = {}
Native.patch(Native.GameStarter, "LogToFile", function(text) logged[#logged + 1] = text end)
Native.Logger.Log("hook sees {0}", {"information"})
Native.Logger.LogWarning("hook sees {0}", {"a warning"})
Native.patch(Native.GameStarter, "LogToFile", nil)
Native.Logger.Log("hook is empty again")
local seen = table.concat(logged, "\n")
assert(seen:find("hook sees information", 1, true), "the hook missed an information line")
assert(seen:find("hook sees a warning", 1, true), "the hook missed a warning")
assert(not seen:find("hook is empty again", 1, true), "the hook kept its patch")
