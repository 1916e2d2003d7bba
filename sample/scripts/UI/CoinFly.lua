-- Coins flying from where they were won to the HUD's counter. The flight is the UI effects' coin
-- burst: the coins spring out of the source, fan out and fly along curves into the counter. The
-- first coin to land starts the counter counting up; the last one leaves it at the balance.
local Root = require("UI/Root")
local Widgets = require("UI/Widgets")

local CoinFly = {}

local kCoin = "ui/coin"
local kCoins = 8
local kSize = Native.Vector2(64, 64)
-- The burst tells its first landing and its end.
local kFirstLanded, kAllLanded = 0, 1

local view = {}

-- The effect's layer over every screen, made on first use; the coins are copies of a hidden
-- template, a rectangle with the coin picture as its child "icon", and wait under the layer.
local function Effect()
  if view.effect and not Native.isnull(view.effect) then
    return view.effect
  end
  local layer = Widgets.Node(Root.Get(), "coin fly", nil)
  view.effect = layer:GetSceneObject():AddComponent("Velk.UI.CoinFlyEffect")
  local template = Widgets.Node(layer, "coin template", { min = { 0.5, 0.5 }, size = { 64, 64 } })
  local icon = Widgets.Node(template, "icon", nil)
  icon:GetSceneObject():AddComponent("Velk.UI.URawImage"):SetRaycastTarget(false)
  template:GetSceneObject():SetActive(false)
  view.template = template:GetSceneObject()
  return view.effect
end

local function Center(widget)
  local x, y = Widgets.ScreenCenter(widget)
  return Native.Vector3(x, y, 0)
end

-- Sends coins from widget `from` to widget `to`. `landed()` runs when the first coin lands and
-- `done()` when the last has.
function CoinFly.Play(from, to, landed, done)
  local effect = Effect()
  effect:GetTransform():SetAsLastSibling()
  view.flying = true
  view.target = to
  effect:Play(view.template, kCoin, "", "", "", Center(from), Center(to), kCoins, true, false,
              function(state)
                if state == kFirstLanded then
                  landed()
                elseif state == kAllLanded then
                  view.flying = false
                  done()
                end
              end, kSize)
end

-- Where the last coins flew to.
function CoinFly.Target()
  return view.target
end

-- Whether coins are in the air.
function CoinFly.Flying()
  return view.flying == true
end

return CoinFly
