-- The home island. The world's HUD brings the player here and back. The compiled half draws the
-- island (framed tiles, grass, crops, route dots, shadows) and runs its small activities; these
-- scripts decide the layout: which tiles are open, where buildings, crops, the sheep, the pine and
-- the fruit tree stand. They place buildings through the home building manager, carve their
-- footprints out of the home's walkable ground, and hear a tap on one (event 10304 with its
-- configuration id), a stroke of the shears (10308) and a fruit touching the ground (10309).
local Home = { placed = {}, tapped = {}, strokes = 0, fruitDrops = 0, logsLanded = 0,
               sounds = {}, inside = false, ready = false }

local Event = Native.LuaEventKey
local kTapEvent = Event.HomeClickBuilding
local kShearEvent = Event.HomeGameShearingTouchPos
local kFruitEvent = Event.HomeGameFruitTouchGround

-- Home model ids: the city's buildings drawn at the home's size, each with its footprint in world
-- units (x, z).
local kModels = {
  [501] = { skin = "home/house", area = { 4, 4 } },
  [502] = { skin = "home/farm", area = { 8, 4 } },
  [503] = { skin = "home/barracks", area = { 4, 8 } },
  [504] = { skin = "home/tower", area = { 4, 4 } },
}

-- The first layout: configuration id, model id and the footprint's centre in home units (the
-- home's units are the world's: the island lies from the origin along +x and +z).
Home.layout = {
  { id = 1, model = 501, x = 6, z = 15 },
  { id = 2, model = 502, x = 14, z = 15 },
  { id = 3, model = 503, x = 18, z = 9 },
  { id = 4, model = 504, x = 11, z = 4 },
}

-- The island's grid: 12 x 12 tiles of 2 units. A tile is open inside the island's oval, and on
-- the islet across the bridge; `kLockedTile` lies just off the island's front until the player
-- unlocks it.
local kTile = 2
local kTiles = 12
local kHomeSize = kTile * kTiles
local kIslet = { { 9, 9 }, { 10, 9 }, { 9, 10 }, { 10, 10 } }
Home.lockedTile = { 5, 0 }

local kPaths = {
  stage = "home/stage", sea = "home/sea", sheep = "home/sheep", fruitTree = "home/fruittree",
  fruit = "home/fruit", pine = "home/pine", log = "home/log", bridge = "home/bridge",
  dot = "home/dot", plantShadow = "home/plantshadow", wheat = "home/wheat",
  flowers = "home/flowers",
}
local kSounds = { sow = "audio/home_sow", shear = "audio/home_shear", log = "audio/home_log",
                  fruit = "audio/home_fruit" }
-- The crops: plant type, baked model, and their spots (x, z, turn).
local kWheat = 1
local kFlowers = 2
local function Field()
  local spots = {}
  for row = 0, 2 do
    for column = 0, 3 do
      spots[#spots + 1] = { x = 4.2 + column * 1.1, z = 6.4 + row * 1.1, rotate = 25 * column }
    end
  end
  return spots
end
local kFlowerSpots = { { x = 3.2, z = 11.5 }, { x = 8.6, z = 2.8 }, { x = 16.8, z = 4.2 },
                       { x = 20.2, z = 12.6 }, { x = 9.2, z = 11.0 }, { x = 13.8, z = 10.8 },
                       { x = 19.4, z = 19.8 }, { x = 3.0, z = 5.0 } }

local kWelcome = "Your island: tap a building, shear the sheep, pick the apples"

local references = {}
local assets = {}
local view = {}

local function Buildings()
  return Native.HomeBuildingManager.Instance
end

local function Navigation()
  return Native.HomeNavMeshHelper.Instance
end

local function Audio()
  return Native.HomeAudioManager.Instance
end

local function Play(name)
  Home.sounds[#Home.sounds + 1] = name
  Audio():PlaySound(kSounds[name], nil, false)
end

-- The record that the compiled half asks for by model id; nil for a model that is no home's.
function Home.Model(modelId)
  local model = kModels[modelId]
  if model == nil then
    return nil
  end
  return { skin = model.skin, scale = 1, rotate = 0, inCityScale = 1,
           area = { model.area[1], model.area[2] }, rolemodelid = 0, playidle = false }
end

function Home.IsOpen(i, j)
  if i == Home.lockedTile[1] and j == Home.lockedTile[2] then
    return Home.unlocked == true
  end
  for _, tile in ipairs(kIslet) do
    if tile[1] == i and tile[2] == j then
      return true
    end
  end
  local u, v = (i - 5.5) / 5.0, (j - 5.0) / 4.6
  return u * u + v * v <= 1.0
end

local function TileCentre(i, j)
  return i * kTile + kTile / 2, j * kTile + kTile / 2
end

-- The walkable ground follows the open tiles: the grid of the navigation helper has a ring of
-- closed cells round the island (cell (i + 1, j + 1) is tile (i, j)), so that its walk from
-- cell (0, 0) meets every tile.
local function UpdateWalls()
  local grid, states = {}, {}
  for row = 0, kTiles + 1 do
    grid[row] = {}
    for column = 0, kTiles + 1 do
      local id = row * 100 + column
      grid[row][column] = id
      states[id] = Home.IsOpen(column - 1, row - 1) and 1 or 0
    end
  end
  Navigation():SetNavMeshObstacle(grid, states)
end

-- Places the layout's buildings that do not stand yet under `root`.
function Home.PlaceBuildings(root)
  local buildings = Buildings()
  buildings:SetRoot(root)
  for _, entry in ipairs(Home.layout) do
    Home.Place(entry.id, entry.model, entry.x, entry.z)
  end
end

-- Places one building and carves its footprint; nothing for an id that stands already.
function Home.Place(id, model, x, z)
  if Home.placed[id] ~= nil then
    return Home.placed[id]
  end
  local position = Native.Vector3(x, 0, z)
  Home.placed[id] = Buildings():SpawnHomeBuilding(id, model, position, nil, 0)
  -- Its model comes a little later and goes onto the home's layer then.
  Home.relayerFrames = 90
  local area = kModels[model].area
  Navigation():AddHomeBuildObstacle(id, x, z, area[1], area[2], 0)
  return Home.placed[id]
end

function Home.RemoveBuildings()
  Buildings():DeleteAllBuilding()
  for id in pairs(Home.placed) do
    Navigation():DelHomeBuildObstacle(id)
  end
  Home.placed = {}
end

local function Load(done)
  local waiting = 0
  for key, path in pairs(kPaths) do
    if assets[key] == nil then
      waiting = waiting + 1
      references[key] = Native.ResManager.Instance:AsyncLoad(path, function(asset)
        if asset == nil then
          error("the home is missing " .. path)
        end
        assets[key] = asset
        waiting = waiting - 1
        if waiting == 0 then
          done()
        end
      end)
    end
  end
  if waiting == 0 then
    done()
  end
end

local function Put(key, parent, x, z, scale, turn)
  local object = assets[key]:Instantiate(parent)
  local transform = object:GetTransform()
  transform:SetLocalPosition(Native.Vector3(x, 0, z))
  if scale then
    transform:SetLocalScale(Native.Vector3(scale, scale, scale))
  end
  if turn then
    transform:SetLocalEulerAngles(Native.Vector3(0, turn, 0))
  end
  return object
end

local function SetLayerBelow(object, layer)
  object:SetLayer(layer)
  local transform = object:GetTransform()
  for i = 0, transform:ChildCount() - 1 do
    SetLayerBelow(transform:GetChild(i):GetSceneObject(), layer)
  end
end

-- The first object named `name` at or below `transform`.
local function FindBelow(transform, name)
  if transform:GetSceneObject():GetName() == name then
    return transform:GetSceneObject()
  end
  for i = 0, transform:ChildCount() - 1 do
    local found = FindBelow(transform:GetChild(i), name)
    if found ~= nil then
      return found
    end
  end
  return nil
end

local function MaterialOf(key)
  local probe = assets[key]:Instantiate(nil)
  local material = probe:GetComponentInChildren("MeshRenderer", true):GetSharedMaterial()
  probe:Destroy()
  return material
end

-- A plant type's template as the plant helper reads it: the baked crop as its "BaseModel", with
-- a "Shadow" below whose material presses the crop flat onto the ground. The baked body makes its
-- mesh and material when it first wakes, so the template wakes under the root before it is put
-- away under the hidden holder.
local function PlantTemplate(key, holder, shadowMaterial)
  local model = assets[key]:Instantiate(view.root:GetTransform())
  local body = model:GetTransform():Find("Body"):GetSceneObject()
  body:SetName("BaseModel")
  local shadow = Native.SceneObject.Create("Shadow", body:GetTransform())
  shadow:AddComponent("MeshRenderer"):SetSharedMaterial(shadowMaterial)
  model:GetTransform():SetParent(holder, false)
  return model
end

local function Plants(root)
  local holder = Native.SceneObject.Create("PlantTemplates", root:GetTransform())
  holder:SetActive(false)
  local shadowMaterial = MaterialOf("plantShadow")
  local object = Native.SceneObject.Create("HomePlants", root:GetTransform())
  object:SetActive(false)
  local plants = object:AddComponent("HomePlantDrawHelper")
  plants.plantResList = {
    { plantType = kWheat, plantGO = PlantTemplate("wheat", holder:GetTransform(), shadowMaterial) },
    { plantType = kFlowers,
      plantGO = PlantTemplate("flowers", holder:GetTransform(), shadowMaterial) },
  }
  object:SetActive(true)
  local wheat, keys = {}, {}
  for i, spot in ipairs(Field()) do
    wheat[i] = { state = 1, rotate = spot.rotate, x = spot.x, z = spot.z }
    keys[i] = i - 1
  end
  plants:SetPlantInfo(kWheat, wheat, { { x = 3, y = 5 }, { x = 6, y = 5 } })
  local flowers, flowerKeys = {}, {}
  for i, spot in ipairs(kFlowerSpots) do
    flowers[i] = { state = 1, rotate = i * 47, x = spot.x, z = spot.z }
    flowerKeys[i] = i - 1
  end
  plants:SetPlantInfo(kFlowers, flowers, { { x = 0, y = 0 }, { x = kHomeSize, y = kHomeSize } })
  -- The wheat stands grown but for the last spot, which waits to be sown; the flowers bloom.
  local grown, grownKeys = {}, {}
  for i = 1, #wheat - 1 do
    grown[i] = { state = 3, rotate = wheat[i].rotate, x = wheat[i].x, z = wheat[i].z }
    grownKeys[i] = i - 1
  end
  plants:UpdatePlantInfo(kWheat, grownKeys, grown)
  for i = 1, #flowers do
    flowers[i].state = 2
  end
  plants:UpdatePlantInfo(kFlowers, flowerKeys, flowers)
  Home.fieldSize = #wheat
  return plants
end

-- The tiles that the terrain draws and the grass grows on.
local function OpenTiles()
  local tiles = {}
  for j = 0, kTiles - 1 do
    for i = 0, kTiles - 1 do
      if Home.IsOpen(i, j) then
        local x, z = TileCentre(i, j)
        tiles[#tiles + 1] = Native.Vector3(x, 0, z)
      end
    end
  end
  return tiles
end

local function Build()
  local root = assets.stage:Instantiate(nil)
  view.root = root
  local rootTransform = root:GetTransform()

  local terrain = Native.SceneObject.Create("HomeTerrain", rootTransform)
  view.terrain = terrain:AddComponent("HomeTerrainDrawHelper")
  view.terrain:SetTileMaskSize(kHomeSize, kHomeSize, kTile, 0, 0)
  view.terrain:SetTileData(OpenTiles())

  local grassObject = Native.SceneObject.Create("HomeGrass", rootTransform)
  grassObject:SetActive(false)
  view.grass = grassObject:AddComponent("HomeGrassDrawHelper")
  view.grass.CShaderName = "HomeGrassCulling"
  view.grass.MaxCount = 12000
  grassObject:SetActive(true)
  view.grass:SetHomeConfig(0, 0, kHomeSize, kHomeSize, kTile, kTile)

  -- The home's scenery layer is named once its drawing asks for it.
  local homeLayer = Native.Layers.NameToLayer("HomeDefault")
  local terrainLayer = Native.Layers.NameToLayer("HomeTerrianLayer")
  view.homeLayer = homeLayer

  view.plants = Plants(root)
  local dots = Native.SceneObject.Create("HomeRoute", rootTransform)
  view.dots = dots:AddComponent("HomePointDrawHelper")
  view.dots:SetParamData(MaterialOf("dot"), 0.45, 1.0)

  Put("sea", rootTransform, 0, 0)
  Put("bridge", rootTransform, 19, 17)
  view.pine = Put("pine", rootTransform, 21, 6, 1.3)
  Put("pine", rootTransform, 2.5, 13, 1.1, 40)
  view.woodpile = Native.SceneObject.Create("Woodpile", rootTransform)
  view.woodpile:GetTransform():SetLocalPosition(Native.Vector3(15.5, 0, 9))
  view.fruitTree = Put("fruitTree", rootTransform, 20, 20, 1.2)
  view.sheep = Put("sheep", rootTransform, 6.5, 4.2, 1.5, -30)

  -- The walkable ground: one floor over the home area, walled off round the open tiles.
  local floor = Native.SceneObject.Create("HomeNavFloor", rootTransform)
  floor:GetTransform():SetLocalPosition(Native.Vector3(kHomeSize / 2, -0.5, kHomeSize / 2))
  floor:AddComponent("BoxCollider"):SetSize(Native.Vector3(kHomeSize + 8, 1, kHomeSize + 8))
  -- Baked alone, on the home's layer: the world's colliders stay out of the home's mesh.
  floor:SetLayer(homeLayer)
  view.navData = Native.NavMeshData.BakeScene(Native.NavMeshBuildSettings(), 1 << homeLayer)
  Native.NavMesh.AddNavMeshData(view.navData)
  floor:Destroy()
  Navigation():SetHomeSize(kTile, 0, 0)
  UpdateWalls()
  Home.PlaceBuildings(rootTransform)

  local wool = FindBelow(view.sheep:GetTransform(), "Wool")
  view.shearing = view.sheep:AddComponent("HomeSheepShearing")
  view.woodFly = root:AddComponent("HomeWoodFlyHelper")
  view.woodFly:LoadWoodRes(kPaths.log)
  view.woodFly.duration = 0.6

  local world = Native.BigWorldManager.Instance
  world:ChangeHomeModel(true)
  local camera = world:GetCurMainCamera()
  view.camera = camera
  -- The home camera sees only the home: the world stays where it is, out of its sight.
  camera:SetCullingMask((1 << homeLayer) | (1 << terrainLayer)
                        | (1 << Native.Layers.NameToLayer("HomeEffect")))
  Native.HomeShadowMananger.Instance:SetCullingMask(1 << homeLayer)
  SetLayerBelow(root, homeLayer)
  view.shearing:Init(128, "Wool", "Velk/Home/WoolMask", 0.22, 0.08)
  Native.AudioListenerManager.Instance:SetFollowCamera(camera)
  require("UI/HudPanel").Hint(kWelcome, true)
  require("UI/HudPanel").SetHomeCaption("World")
  Home.ready = true
end

-- Enters the home from the world; `done` runs once it stands.
function Home.Enter(done)
  if Home.inside then
    return
  end
  Home.inside = true
  Home.ready = false
  Load(function()
    Build()
    if done then
      done()
    end
  end)
end

-- Back to the world: everything the home made goes, and its assets are given back.
function Home.Leave()
  if not Home.inside then
    return
  end
  Home.RemoveBuildings()
  if view.dots then
    view.dots:ClearAllPoint()
  end
  view.terrain:Destroy()
  view.grass:Destroy()
  view.plants:Clear()
  view.woodFly:Destroy()
  Navigation():SetNavMeshObstacle({}, {})
  Native.NavMesh.RemoveNavMeshData(view.navData)
  Native.BigWorldManager.Instance:ChangeHomeModel(false)
  view.root:Destroy()
  view = {}
  for key, reference in pairs(references) do
    reference:Release()
    references[key] = nil
    assets[key] = nil
  end
  require("UI/HudPanel").ClearHint(kWelcome)
  require("UI/HudPanel").SetHomeCaption("Home")
  Home.inside = false
  Home.ready = false
  Home.unlocked = false
  Home.logs = nil
end

function Home.Toggle()
  if Home.inside then
    Home.Leave()
  else
    Home.Enter()
  end
end

-- Unlocks the tile off the island's front: the border moves round it and it becomes walkable.
function Home.UnlockTile()
  if Home.unlocked then
    return
  end
  Home.unlocked = true
  local x, z = TileCentre(Home.lockedTile[1], Home.lockedTile[2])
  view.terrain:AddTileData(x, z)
  UpdateWalls()
end

-- Dots along the walking route between two ground points.
function Home.ShowRoute(x, z, tx, tz)
  view.dots:DrawPointLine(x, z, tx, tz)
end

-- Sows the field's last spot: the wheat is born and grows.
function Home.Sow()
  local last = Home.fieldSize
  local spot = Field()[last]
  view.plants:UpdatePlantInfo(kWheat, { last - 1 },
                              { { state = 2, rotate = spot.rotate, x = spot.x, z = spot.z } })
  Play("sow")
end

-- A log flies from the pine onto the woodpile.
function Home.FlyLog()
  local log = view.woodFly:FlyWoodToChaState(view.root:GetTransform(), view.pine:GetTransform(),
                                             view.woodpile:GetTransform(), 0.3, 1.0)
  Home.logs = Home.logs or {}
  Home.logs[#Home.logs + 1] = log
  -- It lands after its flight's 0.6 s, some 20 frames.
  Home.logFlying = 20
  SetLayerBelow(log, view.homeLayer)
end

-- The logs on the woodpile go to the house, which takes them in.
function Home.DeliverLogs()
  if Home.logs == nil then
    return
  end
  view.woodFly:FlyWoodToWoodProcessingPlant(view.root:GetTransform(), Home.logs,
                                            Native.Vector3(6, 1, 15))
  Home.logs = nil
end

-- The fruit tree lets an apple go.
function Home.DropFruit()
  local fruit = assets.fruit:Instantiate(view.fruitTree:GetTransform())
  fruit:GetTransform():SetLocalPosition(Native.Vector3(0.6, 1.45, -0.5))
  local drop = fruit:AddComponent("HomeFruitDrop")
  drop:Init(0.1, 0.35, 3, 9.8)
  drop:Drop()
  SetLayerBelow(fruit, view.homeLayer)
  view.fruit = fruit
end

-- What the scenarios look at.
function Home.View()
  return view
end

function Home.Update()
  if Home.relayerFrames and view.root then
    SetLayerBelow(view.root, view.homeLayer)
    Home.relayerFrames = Home.relayerFrames > 0 and Home.relayerFrames - 1 or nil
  end
  if Home.logFlying then
    Home.logFlying = Home.logFlying - 1
  end
  if Home.logFlying == 0 then
    Home.logFlying = nil
    Home.logsLanded = Home.logsLanded + 1
    Play("log")
  end
end

function Home.HandleEvent(id, args)
  if id == kTapEvent then
    Home.tapped[#Home.tapped + 1] = args[1]
  elseif id == kShearEvent then
    local reached = type(args[1]) == "table" and args[1][1] or args[1]
    Home.strokes = Home.strokes + 1
    if reached == 1 and Home.strokes % 6 == 1 then
      Play("shear")
    end
  elseif id == kFruitEvent then
    Home.fruitDrops = Home.fruitDrops + 1
    Play("fruit")
  end
end

return Home
