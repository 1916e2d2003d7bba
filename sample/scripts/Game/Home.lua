-- The home island's buildings. The compiled half draws them; these scripts decide which stand
-- where, place them through the home building manager, carve their footprints out of the home's
-- walkable ground and hear a tap on one (event 10304 with its configuration id).
local Home = { placed = {}, tapped = {} }

local kTapEvent = Native.LuaEventKey.HomeClickBuilding

-- Home model ids over the city's models, each with its footprint in world units (x, z).
local kModels = {
  [501] = { skin = "models/city/house_lv1", area = { 4, 4 } },
  [502] = { skin = "models/city/farm_lv1", area = { 8, 4 } },
  [503] = { skin = "models/city/barracks_lv1", area = { 4, 8 } },
  [504] = { skin = "models/city/tower_lv1", area = { 4, 4 } },
}

-- The first layout: configuration id, model id and the footprint's centre in home units.
Home.layout = {
  { id = 1, model = 501, x = 6, z = 6 },
  { id = 2, model = 502, x = 16, z = 6 },
  { id = 3, model = 503, x = 6, z = 16 },
  { id = 4, model = 504, x = 16, z = 16 },
}

-- The record that the compiled half asks for by model id; nil for a model that is no home's.
function Home.Model(modelId)
  local model = kModels[modelId]
  if model == nil then
    return nil
  end
  return { skin = model.skin, scale = 1, rotate = 0, inCityScale = 1,
           area = { model.area[1], model.area[2] }, rolemodelid = 0, playidle = false }
end

local function Buildings()
  return Native.HomeBuildingManager.Instance
end

local function Navigation()
  return Native.HomeNavMeshHelper.Instance
end

-- Places the layout's buildings that do not stand yet under `root`.
function Home.PlaceBuildings(root)
  local buildings = Buildings()
  buildings:SetRoot(root)
  for _, entry in ipairs(Home.layout) do
    if Home.placed[entry.id] == nil then
      local position = Native.Vector3(entry.x, 0, entry.z)
      Home.placed[entry.id] = buildings:SpawnHomeBuilding(entry.id, entry.model, position, nil, 0)
      local area = kModels[entry.model].area
      Navigation():AddHomeBuildObstacle(entry.id, entry.x, entry.z, area[1], area[2], 0)
    end
  end
end

function Home.RemoveBuildings()
  Buildings():DeleteAllBuilding()
  for id in pairs(Home.placed) do
    Navigation():DelHomeBuildObstacle(id)
  end
  Home.placed = {}
end

function Home.HandleEvent(id, args)
  if id == kTapEvent then
    Home.tapped[#Home.tapped + 1] = args[1]
  end
end

return Home
