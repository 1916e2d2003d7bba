/*
 * Checks how map areas are found, loaded, coloured and painted, from the quadtree alone up to the
 * season managers and the temperature mask. StartSeason puts a season's records into the test
 * content, and a scripted season number decides which season manager takes them. The tests then
 * hand views and colour requests to MapAreaManager and read the outcome from the season manager
 * behind it. Frames ticks that manager, Poll lets loads finish, and _clock moves time by hand, so
 * each step happens when a test asks for it. The managers are shared instances, so the teardown
 * has to destroy them before the next test.
 */
#include "world/map/area/map_area_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/device.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "map_fixture.h"
#include "world/map/area/map_area_color_manager.h"
#include "world/map/area/map_area_quadtree.h"
#include "world/map/detail/lod_manager.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

using world_map_test::MapFixture;

// The record is visible in bands 0 to 3 unless a test changes that. All areas share one model path
// by default, which is what lets a later season put them into a single draw.
MapAreaData Area(int32_t id, float x, float z, float w, float h, std::string asset = "area") {
  MapAreaData record;
  record.id = id;
  record.worldPos = {x, 0, z};
  record.areaWidth = w;
  record.areaHeight = h;
  record.lodVisibleMin = 0;
  record.lodVisibleMax = 3;
  record.assetPath = "models/prefabs/" + asset;
  return record;
}

TEST(MapAreaQuadtreeTest, SplitsAtTheTwentyFirstRecordAndFindsSpanningRecordsOnce) {
  std::vector<MapAreaData> records;
  // The records lie at x = 10, 12 and so on up to 50, all in the lower left quarter of a 400 by
  // 400 tree.
  for (int i = 0; i < 21; ++i)
    records.push_back(Area(i, 10.0f + 2.0f * float(i), 10.0f, 1.0f, 1.0f));
  records.push_back(Area(99, 200.0f, 200.0f, 100.0f, 100.0f));  // over all four quarters
  // Retrieve answers with this index and not with the id, so the record with id 99 is found below
  // as 21.
  for (size_t i = 0; i < records.size(); ++i)
    records[i].index = int32_t(i);
  MapAreaQuadtree tree(0, {0, 0, 400, 400});
  for (int i = 0; i < 20; ++i)
    tree.Insert(records[size_t(i)]);
  EXPECT_FALSE(tree.HasChildren());
  tree.Insert(records[20]);
  EXPECT_TRUE(tree.HasChildren()) << "the 21st record splits a childless node";
  tree.Insert(records[21]);

  // The view from 150 to 250 reaches into all four quarters, and so does the record. A search that
  // goes down into every quarter must still list it once.
  EXPECT_EQ(tree.Retrieve({150, 150, 100, 100}), std::vector<int32_t>({21})) << "found once";
  // (10, 10) to (11, 11) only touches a view that starts at its edge.
  EXPECT_TRUE(tree.Retrieve({10.5f, 11.5f, 5, 5}).empty());
  // The view is 0.1 wide and ends at 10.3, short of the next record near 12, so record 0 is the
  // whole answer.
  EXPECT_EQ(tree.Retrieve({10.2f, 10.2f, 0.1f, 0.1f}), std::vector<int32_t>({0}));

  // A node made at the last level cannot split any more, so it keeps all 22 records itself, past
  // the limit of 20 that holds higher up.
  MapAreaQuadtree deepest(MapAreaQuadtree::MAX_LEVELS, {0, 0, 400, 400});
  for (const MapAreaData& record : records)
    deepest.Insert(record);
  EXPECT_FALSE(deepest.HasChildren()) << "the last level keeps any number";
  EXPECT_EQ(deepest.ObjectCount(), records.size());
}

// Unloading depends on elapsed seconds, so the engine's time comes from a clock that the tests
// move themselves.
class MapAreaTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    velk::Time::SetSource(&_clock);
    _clock.Advance(1.0);
  }
  void TearDown() override {
    // TryInstance gives nothing for a manager that the test never used, so the teardown does not
    // create one just to destroy it.
    if (auto* manager = MapAreaManagerS0::TryInstance()) manager->OnDestroy();
    if (auto* manager = MapAreaManagerOtherSeason::TryInstance()) manager->OnDestroy();
    if (auto* manager = MapAreaColorManager::TryInstance()) manager->OnDestroy();
    if (auto* manager = MapAreaManager::TryInstance()) manager->OnDestroy();
    if (auto* manager = BigWorldManager::TryInstance()) manager->OnDestroy();
    // The source is a member of this fixture. It has to be taken out before the fixture dies, or
    // the engine's time would read a dead object.
    velk::Time::SetSource(nullptr);
    MapFixture::TearDown();
    velk::SceneManager::Reset();
  }

  /// The big world of a season with these areas, an area model with a renderer, and the mask.
  void StartSeason(int season, const std::vector<MapAreaData>& records) {
    MapAreaConfig config;
    config.mapAreaDataList = records;
    // Season 2 gives the prefix s02_ and so the asset asset/s02_mapareaconfig. The fixed zero
    // suits seasons of one digit.
    const std::string prefix = "s0" + std::to_string(season) + "_";
    AddData("asset/" + prefix + "mapareaconfig", config);
    AddAreaModel();
    // The sizes have to agree with one another: 100 times 4 and 10 times 40 both come to 400, the
    // world width that the mask test counts on.
    const std::string functions = "GetSeasonNum = function() return " + std::to_string(season) +
                                  " end, GetLogicSize = function() return 4 end,"
                                  "GetWorldLogicSize = function() return {x = 100, y = 100} end,"
                                  "GetMapTileSize = function() return {x = 40, y = 40} end,"
                                  "GetClientMapCellCount = function() return {x = 10, y = 10} end,";
    // GetLuaValue looks a name up as a Lua expression and calls what it finds, so a name must lead
    // to a function. One that leads to nothing answers 0.
    Scripts(functions, "",
            "{GetLuaValue = function(name) local f = load('return ' .. name)(); "
            "if f then return f() end return 0 end}");
    // The configuration is set up first and the area manager started after it. Poll then finishes
    // the loads, so a test can read its areas as soon as StartSeason returns.
    MapConfigManager::Instance()->Init(MapConfigManager::InitCallback(), WorldEnum::BigWorld, -1);
    MapAreaManager::Instance()->Start();
    Poll();
  }

  // The model is written to text and the live object destroyed at once, so nothing of it stays in
  // the scene. Every load then builds a fresh asset from the copied text.
  static void AddAreaModel() {
    velk::SceneObject* model = velk::SceneObject::Create("area");
    std::string json = velk::PrefabAsset::ToJson(*model);
    model->Destroy();
    velk::BuiltinResources::Register("models/prefabs/area", [json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson("models/prefabs/area", json, error);
    });
  }

  // The ticks do not move _clock. Hidden time is measured by the clock, so five ticks of 1.0 after
  // an advance of two seconds still leave an area loaded.
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      MapAreaManager::Instance()->Tick(1.0f);
  }

  // x and z are the low corner, while ViewPort wants the centre: View(40, 40, 30, 30) covers 40 to
  // 70 both ways around the centre 55.
  static ViewPort View(float x, float z, float w, float d) {
    ViewPort view;
    view.SetSize({w, d});
    view.SetCenter({x + w / 2, z + d / 2});
    return view;
  }

  velk::ManualTimeSource _clock;
};

TEST_F(MapAreaTest, SeasonZeroAreasLoadInViewAndUnloadAfterFiveHiddenSeconds) {
  // Area 5 at 50 lies within the view from 40 to 70, and area 6 at 300 lies far outside.
  StartSeason(0, {Area(5, 50, 50, 10, 10), Area(6, 300, 300, 10, 10)});
  MapAreaManagerS0* season = MapAreaManagerS0::Instance();
  MapAreaManager::Instance()->UpdateMapAreaVisible(View(40, 40, 30, 30));
  Poll();
  // Both areas have their object whether in view or not; the asset inside it tells whether the
  // model is loaded.
  ASSERT_NE(season->GetAreaObject(5), nullptr);
  EXPECT_TRUE(season->GetAreaObject(5)->asset) << "the area in view is loaded";
  EXPECT_FALSE(season->GetAreaObject(6)->asset);

  // Hidden and shown again within five seconds: the same instance.
  velk::Weak<velk::SceneObject> first = season->GetAreaObject(5)->asset;
  MapAreaManager::Instance()->UpdateMapAreaVisible(View(200, 200, 30, 30));
  _clock.Advance(2.0);
  Frames(5);
  MapAreaManager::Instance()->UpdateMapAreaVisible(View(40, 40, 30, 30));
  // There is no Poll before this check: the instance never went away, so nothing has to load.
  EXPECT_EQ(season->GetAreaObject(5)->asset.Get(), first.Get());

  // Hidden for five seconds: gone at the next sweep, and loaded again when it comes back.
  MapAreaManager::Instance()->UpdateMapAreaVisible(View(200, 200, 30, 30));
  // Exactly five seconds are enough, so the limit includes its end. The time counts from this
  // second hide; the two seconds of the first one were dropped when the area was shown again.
  _clock.Advance(5.0);
  Frames(5);
  EXPECT_FALSE(first);
  MapAreaManager::Instance()->UpdateMapAreaVisible(View(40, 40, 30, 30));
  // The old instance is gone, so the area needs a new load, and the model is there only after
  // Poll.
  Poll();
  EXPECT_TRUE(season->GetAreaObject(5)->asset);
}

TEST_F(MapAreaTest, ColourRequestsApplyOneAFrameAndReachTheirPairedIds) {
  // A request also reaches the id 1000 above it where there is one: 5 reaches 1005 and 999 reaches
  // 1999.
  StartSeason(0, {Area(5, 50, 50, 10, 10), Area(1005, 60, 50, 10, 10), Area(999, 70, 50, 1, 1),
                  Area(1999, 80, 50, 1, 1)});
  MapAreaManagerS0* season = MapAreaManagerS0::Instance();
  MapAreaManager* areas = MapAreaManager::Instance();
  // The three requests wait in a queue and are applied in the order they came, one for each frame.
  areas->SetMapAreaColor(5, true, 1, 0, 0, 1);
  areas->SetMapAreaColor(1005, true, 0, 1, 0, 1);
  areas->SetMapAreaColor(999, false, 0, 0, 1, 1);
  Frames(1);
  EXPECT_EQ(season->GetAreaObject(5)->color, velk::Color(1, 0, 0, 1));
  EXPECT_EQ(season->GetAreaObject(1005)->color, velk::Color(1, 0, 0, 1)) << "5 also colours 1005";
  EXPECT_EQ(season->QueuedRequests(), 2u);
  Frames(1);
  // The request made for 1005 itself comes later in the queue and replaces the red it had taken
  // from 5. Nothing flows back from 1005 to 5.
  EXPECT_EQ(season->GetAreaObject(1005)->color, velk::Color(0, 1, 0, 1));
  EXPECT_EQ(season->GetAreaObject(5)->color, velk::Color(1, 0, 0, 1)) << "1005 pairs with nobody";
  Frames(1);
  EXPECT_EQ(season->GetAreaObject(1999)->color, velk::Color(0, 0, 1, 1));
  EXPECT_FALSE(season->GetAreaObject(1999)->occupy) << "an unoccupied request keeps its colour";
  ASSERT_TRUE(areas->GetMapAreaData(1005));
  EXPECT_FLOAT_EQ(areas->GetMapAreaData(1005)->worldPos.x, 60.0f);
  EXPECT_FALSE(areas->GetMapAreaData(7));
}

TEST_F(MapAreaTest, LaterSeasonsGroupAreasByAssetAndWhitenUnoccupiedOnes) {
  // The lists of the draw data follow the order of these records: 5 is entry 0, 1005 is entry 1
  // and 8 is entry 2.
  StartSeason(2, {Area(5, 50, 50, 10, 10), Area(1005, 60, 50, 10, 10), Area(8, 70, 50, 10, 10)});
  MapAreaManagerOtherSeason* season = MapAreaManagerOtherSeason::Instance();
  ASSERT_EQ(season->DrawDataCount(), 1u) << "one asset, one draw";
  MapAreaManager* areas = MapAreaManager::Instance();
  areas->SetMapAreaColor(5, true, 1, 0, 0, 1);
  areas->SetMapAreaColor(8, false, 0, 0, 1, 1);
  Frames(1);
  // The pointer is read again after the next frame, so the draw data has to stay where it is and
  // be changed in place.
  const MapAreaDrawData* data = season->GetDrawData(5);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->mapAreaColorList[1], velk::Vector4(1, 0, 0, 1)) << "1005 follows 5";
  EXPECT_EQ(data->mapAreaOccupyStateList[1], 1.0f);
  // One matrix for each of the three areas, although they share a single draw.
  EXPECT_EQ(data->uploadMatrixs.size(), 3u);
  Frames(1);
  EXPECT_EQ(data->mapAreaColorList[2], velk::Vector4(1, 1, 1, 1))
      << "an unoccupied request is white whatever its colour";
  EXPECT_EQ(data->mapAreaOccupyStateList[2], 0.0f);
}

// The season managers outlive a visit to the big world, and the band manager enters a visit's
// first band without announcing it: areas shown from high above on one visit must not stay shown
// on the next, whose camera starts low. Each visit starts from the band it stands in.
class MapAreaVisitTest : public MapAreaTest {
 protected:
  // This area is visible in bands 3 and 4 and in none below, so a band left over from an earlier
  // visit shows at once.
  static MapAreaData High() {
    MapAreaData record = Area(5, 50, 50, 10, 10);
    record.lodVisibleMin = 3;
    record.lodVisibleMax = 4;
    return record;
  }
  // The change lives on the stack for the length of this call, so listeners have to take the band
  // from it at once and must not keep the pointer.
  static void Announce(int32_t band) {
    LodIdChange change;
    change.lodId = band;
    EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
  }
  // Destroy ends the visit but leaves the manager instances and the configuration in place, unlike
  // OnDestroy in the teardown. That is what lets stale state reach the next visit.
  static void VisitAgain() {
    MapAreaManager::Instance()->Destroy();
    MapAreaManager::Instance()->Start();
    Poll();
  }
};

TEST_F(MapAreaVisitTest, SeasonZeroAreasShownFromHighAboveAreHiddenOnTheNextVisit) {
  StartSeason(0, {High()});
  MapAreaManagerS0* season = MapAreaManagerS0::Instance();
  MapAreaManager* areas = MapAreaManager::Instance();
  Announce(3);
  areas->UpdateMapAreaVisible(View(40, 40, 30, 30));
  ASSERT_TRUE(season->GetAreaObject(5)->isVisible) << "shown from high above";
  VisitAgain();
  // The same view as before, so the band alone makes the difference: it is back at 0, below the
  // area's lowest band of 3.
  areas->UpdateMapAreaVisible(View(40, 40, 30, 30));
  EXPECT_EQ(MapAreaManagerS0::Instance(), season) << "the same manager serves the next visit";
  EXPECT_FALSE(season->GetAreaObject(5)->isVisible) << "no band entered yet: the lowest";
}

TEST_F(MapAreaVisitTest, LaterSeasonsDrawForTheBandTheNextVisitStandsIn) {
  StartSeason(2, {High()});
  MapAreaManagerOtherSeason* season = MapAreaManagerOtherSeason::Instance();
  Announce(4);
  ASSERT_EQ(season->CurLod(), 4);
  // The band manager of the next visit has entered band 1, quietly, when the visit begins.
  MapLod bands;
  for (const auto& [bottom, top] : {std::pair{0.0f, 40.0f}, {40.0f, 80.0f}, {80.0f, 400.0f}}) {
    auto band = velk::MakeRef<LodData>();
    // The id is the list's size before the push, so the bands count from 0: 0 to 40, 40 to 80 and
    // 80 to 400.
    band->Id = int32_t(bands.LodDatas.size());
    band->Min = bottom;
    band->Max = top;
    bands.LodDatas.push_back(band);
  }
  bands.LodResChangeHeight.push_back(velk::MakeRef<LodResLodData>());
  LodManager::Instance()->InitalLodActions(bands, nullptr);
  // A height of 50 falls between 40 and 80, which is band 1. The season manager hears nothing of
  // it and still stands at 4 until the next visit begins.
  LodManager::Instance()->Evaluate(50);
  ASSERT_NE(LodManager::Instance()->GetCurLod(), nullptr);
  ASSERT_EQ(LodManager::Instance()->GetCurLod()->Id, 1);
  VisitAgain();
  EXPECT_EQ(season->CurLod(), 1);
  // With the band manager gone there is no current band to take over, so the next visit must fall
  // back to 0 instead of keeping 1.
  LodManager::Instance()->OnDestroy();
  VisitAgain();
  EXPECT_EQ(season->CurLod(), 0) << "before the band manager has entered a band";
}

TEST_F(MapAreaTest, TheTemperatureMaskPaintsChangedValuesOnly) {
  StartSeason(0, {Area(5, 50, 50, 10, 10)});
  MapAreaColorManager* mask = MapAreaColorManager::Instance();
  mask->SetCityAreaTemperatureAdded(5, 0.0f);
  // An area that was never painted counts as zero already, so setting zero is no change and queues
  // nothing.
  EXPECT_EQ(mask->QueuedRectangles(), 0u) << "zero for an area never painted";
  mask->SetCityAreaTemperatureAdded(5, 25.0f);
  mask->SetCityAreaTemperatureAdded(5, 25.0f);
  EXPECT_EQ(mask->QueuedRectangles(), 1u) << "the same value twice paints once";
  velk::LogCapture log;
  // Area 7 is not in the season's records. The call logs the id and leaves the queue at the one
  // rectangle from before.
  mask->SetCityAreaTemperatureAdded(7, 10.0f);
  EXPECT_TRUE(log.Contains("mapAreaId 无效 7"));
  EXPECT_EQ(mask->QueuedRectangles(), 1u);
}
TEST_F(MapAreaTest, TheMaskIsMadeFromTheContentTextureAndPaintedThroughTheContentShader) {
  // A GPU context when there is one; the null device otherwise, where nothing is drawn.
  velk::GraphicsDeviceOptions options;
  options.width = 16;
  options.height = 16;
  std::unique_ptr<velk::GraphicsDevice> device;
  // Create throws when there is no graphics context to be had. The second try changes the backend
  // in the same options, which is why gpu can be read from them afterwards.
  try {
    device = velk::GraphicsDevice::Create(options);
  } catch (const velk::StateError&) {
    options.backend = velk::GraphicsBackend::Null;
    device = velk::GraphicsDevice::Create(options);
  }
  const bool gpu = options.backend != velk::GraphicsBackend::Null;
  // The path is relative to the working directory, so the test has to be started from the right
  // folder or it stops at the next line.
  std::ifstream file("../../../sample/bundles/shader/shader/BigWorldAreaColor.shader");
  ASSERT_TRUE(file) << "the sample's mask shader";
  std::stringstream source;
  source << file.rdbuf();
  velk::ShaderLibrary::Register(velk::Shader::Parse(source.str(), "BigWorldAreaColor").Get());
  // Content loads hand over the picture as the content asset, not as a texture.
  velk::Image black{8, 8, std::vector<uint8_t>(8 * 8 * 4, 0)};
  // The picture is 8 by 8 and zero in every channel, so any green found later comes from the
  // painting. The loader holds its own copy of it.
  velk::BuiltinResources::Register("models/textures/s00_temperaturemask", [black] {
    return velk::Ref<velk::Asset>(velk::TextureAsset::Create("s00_temperaturemask", black));
  });

  StartSeason(0, {Area(5, 100, 100, 200, 200)});
  MapAreaColorManager* mask = MapAreaColorManager::Instance();
  // StartSeason does not start the mask. It is started here, after the shader and the texture are
  // registered, and Poll then finishes the texture's load.
  mask->Start();
  Poll();
  ASSERT_NE(mask->GetMask(), nullptr) << "the mask is made from the content texture";
  // Kept for comparing addresses only. The tick replaces the mask, so this pointer must not be
  // read through afterwards.
  const velk::RenderTexture* first = mask->GetMask();
  mask->SetCityAreaTemperatureAdded(5, 25.0f);
  // A single tick is enough to paint the queued rectangle, even with no time passing.
  mask->Tick(0.0f);
  EXPECT_EQ(mask->QueuedRectangles(), 0u) << "painted through the shader's material";
  EXPECT_NE(mask->GetMask(), first) << "a fresh mask for the painted rectangle";
  if (gpu) {
    // The world is 400 units wide: the area's 200 units are the lower left quarter, half green.
    const velk::RgbaImage image = mask->GetMask()->ReadPixels();
    // Each of the 8 pixels covers 50 units. The area reaches 100 units to either side of its
    // centre at 100, so from 0 to 200: pixel 1, at 50 to 100, is painted, and pixel 6, at 300 to
    // 350, stays black. Half of 255 is about 128, and the margin of 8 allows for rounding.
    EXPECT_NEAR(image.Channel(1, 1, 1), 128, 8);
    EXPECT_EQ(image.Channel(6, 6, 1), 0);
  }
  // The shader library is shared by the whole process, so the shader is taken out again before
  // other tests run.
  velk::ShaderLibrary::Clear();
}
}  // namespace
