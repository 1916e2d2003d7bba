-- Opens and closes the screens. A screen is a module "UI/<Name>Panel" with
--   Build(root, ...)  makes the screen under the UI root and returns its root transform;
--   Update()          optional, called once a frame while the screen is open;
--   Closed()          optional, called after the screen's objects are gone.
-- Screens stack in the order they were opened; the last one is drawn on top.
local Root = require("UI/Root")

local Panels = { open = {}, order = {} }

-- The screens that the player stands on rather than opens: Escape (the back key) never closes them.
local kGround = { Login = true, Update = true, Hud = true }

local function Module(name)
  return require("UI/" .. name .. "Panel")
end

function Panels.IsOpen(name)
  return Panels.open[name] ~= nil
end

-- Opens the screen `name` (again on top when it is open already); the extra arguments go to its
-- Build. Returns the screen's module.
function Panels.Open(name, ...)
  local screen = Module(name)
  if Panels.open[name] then
    Panels.open[name]:SetAsLastSibling()
    for i, open in ipairs(Panels.order) do
      if open == name then
        table.remove(Panels.order, i)
        break
      end
    end
    Panels.order[#Panels.order + 1] = name
    return screen
  end
  local root = screen.Build(Root.Get(), ...)
  root:GetSceneObject():SetName(name)
  Panels.open[name] = root
  Panels.order[#Panels.order + 1] = name
  return screen
end

function Panels.Close(name)
  local root = Panels.open[name]
  if not root then
    return
  end
  Panels.open[name] = nil
  for i, open in ipairs(Panels.order) do
    if open == name then
      table.remove(Panels.order, i)
      break
    end
  end
  if not Native.isnull(root) then
    root:GetSceneObject():Destroy()
  end
  local screen = Module(name)
  if screen.Closed then
    screen.Closed()
  end
end

-- The back key: closes the screen on top, unless the player stands on it. True when one closed.
function Panels.Back()
  for i = #Panels.order, 1, -1 do
    local name = Panels.order[i]
    if not kGround[name] then
      Panels.Close(name)
      return true
    end
  end
  return false
end

function Panels.CloseAll()
  for i = #Panels.order, 1, -1 do
    Panels.Close(Panels.order[i])
  end
end

function Panels.Update()
  if Native.Input.GetKeyDown(Native.KeyCode.Escape) then
    Panels.Back()
  end
  -- A screen may open or close screens from its update: walk a copy.
  for _, name in ipairs({ table.unpack(Panels.order) }) do
    local screen = Module(name)
    if Panels.open[name] and screen.Update then
      screen.Update()
    end
  end
end

-- The client asks whether a panel's blurred background may share the camera manager's capture;
-- the sample's panels each take their own.
UIManager = {}

function UIManager.IsPanelNeedCacheCapture(panelName)
  return false
end

return Panels
