-- The sprites that every screen draws its shapes with, painted by the scripts into one sprite atlas
-- at start, so that panels, buttons and bars batch into few draws: "white" (a plain square) and
-- "round" (a square with rounded corners, sliced so that it stretches to any size).
local Atlas = {}

local kRoundSize = 48
local kRadius = 20
-- Pixels of the rounded sprite's border that stay unstretched.
local kRoundBorder = 22

-- A square picture whose pixels `coverage(x, y)` paints white with that alpha.
local function Paint(size, coverage)
  local colors = {}
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      colors[#colors + 1] = Native.Color(1, 1, 1, coverage(x + 0.5, y + 0.5))
    end
  end
  local texture = Native.Texture2D(size, size)
  texture:SetPixels(colors)
  return texture
end

-- How much of the pixel at (x, y) lies inside a square with rounded corners (one pixel of blend).
local function Rounded(x, y)
  local cx = math.max(kRadius, math.min(kRoundSize - kRadius, x))
  local cy = math.max(kRadius, math.min(kRoundSize - kRadius, y))
  local distance = math.sqrt((x - cx) ^ 2 + (y - cy) ^ 2)
  return math.max(0, math.min(1, kRadius + 0.5 - distance))
end

function Atlas.Get()
  if Atlas.atlas ~= nil and not Native.isnull(Atlas.atlas) then
    return Atlas.atlas
  end
  local atlas = Native.SpriteAtlas(256)
  local border = kRoundBorder
  atlas:AddTexture("white", Paint(4, function() return 1 end), Native.Vector4(1, 1, 1, 1))
  atlas:AddTexture("round", Paint(kRoundSize, Rounded),
                   Native.Vector4(border, border, border, border))
  Atlas.atlas = atlas
  return atlas
end

return Atlas
