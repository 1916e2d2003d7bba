/*
 * Pins down the numeric conventions of GameUtility and its neighbours: tile, map and build
 * indices, rounding, edge rules, curves, string lengths, battle record paths and screen rays.
 * Expected values are small enough to work out by hand. Much of the code under test reads shared
 * state, such as the world metrics, the screen size source, the stores and the scene, so tests set
 * up what they need. The map and ray fixtures also take their state down again.
 */
#include "core/utility/game_utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "../temp_folder.h"
#include "core/defines/game_define.h"
#include "core/defines/res_define.h"
#include "core/utility/bezier.h"
#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/mesh.h"
#include "engine/io/stores.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// A world of 40 x 30 tiles of side 2, cut into map cells of 20 x 20 world units (10 x 10 tiles),
// 4 per row and 3 per column.
struct MapTest : ::testing::Test {
  // The fields are set separately but must agree: 40 x 2 = 80 and 30 x 2 = 60 world units, 20 / 2
  // = 10 tiles per cell, 80 / 20 = 4 cells per row and 60 / 20 = 3 per column. A change to one has
  // to be carried to the others.
  void SetUp() override {
    metrics.LogicSize = 2.0f;
    metrics.WorldSize = {40.0f, 30.0f};
    metrics.MapSize = {20.0f, 20.0f};
    metrics.MapCellCount = {4.0f, 3.0f};
    metrics.MapCellLogicSize = {10.0f, 10.0f};
    metrics.WorldRealSize = {80.0f, 60.0f};
    metrics.ClientWorldBeginPos = {100.0f, 200.0f};
    // GameUtility gets the address, so a test that later edits a field changes what the functions
    // see. TearDown must clear it before the fixture goes away.
    GameUtility::SetWorldMapMetrics(&metrics);
  }
  void TearDown() override { GameUtility::SetWorldMapMetrics(nullptr); }
  WorldMapMetrics metrics;
};

TEST_F(MapTest, TileIdsAndPositions) {
  EXPECT_EQ(GameUtility::GetTileId(3, 2), 83);
  // 7.9 / 2 and 4.1 / 2 are cut down to tile 3, 2, and the id is 3 + 2 x 40 = 83. The
  // three-dimensional form takes x and z and ignores the height.
  EXPECT_EQ(GameUtility::GetTileId(velk::Vector2(7.9f, 4.1f)), 3 + 2 * 40);
  EXPECT_EQ(GameUtility::GetTileId(velk::Vector3(7.9f, 9.0f, 4.1f)), 83);
  // Lower corner, without the client begin position; the centre adds it.
  EXPECT_EQ(GameUtility::GetTileWorldPos(83), velk::Vector2(6.0f, 4.0f));
  // x is 100 + 3 x 2 + 1 = 107 and z is 200 + 2 x 2 + 1 = 205, the last 1 being half a tile.
  EXPECT_EQ(GameUtility::ConvertLogicPosToWorldPosCenter({3.0f, 2.0f}),
            velk::Vector3(107.0f, 0.0f, 205.0f));
  // Map 5 is column 1, row 1 with 4 cells per row, so it starts at tile 10, 10, and local tile 1,
  // 2 is world tile 11, 12.
  EXPECT_EQ(GameUtility::GetMapWorldTileId(5, 1, 2), GameUtility::GetTileId(11, 12));
  EXPECT_EQ(GameUtility::WorldTileIdToLocalTile(5, GameUtility::GetTileId(11, 12)),
            velk::Vector2Int(1, 2));
  EXPECT_EQ(GameUtility::CalTileIdToMapId(GameUtility::GetTileId(11, 12)), 5);
  EXPECT_EQ(GameUtility::ConvertServerToTerrianPos({3.0f, 4.0f}), velk::Vector3(3.0f, 0.0f, 4.0f));
}

TEST_F(MapTest, TileWindowHasOneColumnFewerThanRows) {
  std::vector<int> tiles{-7};
  GameUtility::GetTileIds(GameUtility::GetTileId(10, 10), 1.0f, tiles);  // r = 0
  EXPECT_EQ(tiles, std::vector<int>{-7});  // nothing cleared, nothing added
  tiles.clear();
  GameUtility::GetTileIds(GameUtility::GetTileId(10, 10), 4.0f, tiles);  // r = 2
  // Rows run from 8 to 12, but columns only from 8 to 11, since the upper column is left out.
  EXPECT_EQ(tiles.size(), 5u * 4u);
  EXPECT_EQ(tiles.front(), GameUtility::GetTileId(8, 8));
  EXPECT_EQ(tiles.back(), GameUtility::GetTileId(11, 12));
  tiles.clear();
  GameUtility::GetTileIds(GameUtility::GetTileId(0, 29), 4.0f, tiles);
  EXPECT_EQ(tiles.back(), GameUtility::GetTileId(1, 30));  // one row past the top, harmless
  // The window covers tiles on both sides of the cell borders at tile 10, so it touches four
  // cells.
  auto maps = GameUtility::CalTileIdToMapIds(GameUtility::GetTileId(10, 10), 4.0f);
  EXPECT_EQ(maps, (std::unordered_set<int>{0, 1, 4, 5}));
}

TEST_F(MapTest, MapCellsClampOnlyTheFarEdges) {
  // 25 / 20 gives column 1 and 45 / 20 gives row 2.
  EXPECT_EQ(GameUtility::CalMapId(25.0f, 45.0f), 1 + 2 * 4);
  EXPECT_EQ(GameUtility::CalMapId(500.0f, 500.0f), 3 + 2 * 4);
  // The near edges are not pulled back to cell 0, so callers must expect a negative id.
  EXPECT_EQ(GameUtility::CalMapId(-1.0f, 0.0f), -1);
  // Map 6 is column 2, row 1, so its corner is 40, 20; the centre lies half a cell, 10 units,
  // further on each axis.
  EXPECT_EQ(GameUtility::GetMapOrigin(6), velk::Vector3(40.0f, 0.0f, 20.0f));
  EXPECT_EQ(GameUtility::GetMapCenter2D(6), velk::Vector2(50.0f, 30.0f));
  EXPECT_EQ(GameUtility::GetMapRect(6), velk::Rect(40.0f, 20.0f, 20.0f, 20.0f));
  EXPECT_EQ(GameUtility::GetMapRelativeMap(6), 0 + 4 * 1);

  EXPECT_EQ(GameUtility::CalRectOverLapMapIds(velk::Rect(2.0f, 2.0f, 3.0f, 3.0f)),
            std::vector<int>{0});
  // The rectangle spans 15 to 25 on both axes and crosses the cell border at 20 in each.
  EXPECT_EQ(GameUtility::CalRectOverLapMapIds(velk::Rect(15.0f, 15.0f, 10.0f, 10.0f)),
            (std::vector<int>{0, 1, 4, 5}));
  int lb = 0, rt = 0, lt = 0, rb = 0;
  ViewPort view;
  view.SetCenter({20.0f, 20.0f});
  view.SetSize({10.0f, 10.0f});
  GameUtility::CalRectOverLapMapIds(view, lb, rt, lt, rb);
  // Centre 20 and size 10 span the same 15 to 25; the outputs come as left bottom, right top, left
  // top, right bottom.
  EXPECT_EQ(std::vector<int>({lb, rt, lt, rb}), (std::vector<int>{0, 5, 4, 1}));

  // In this mode the local position comes back unchanged, without the 40, 20 origin of map 6.
  metrics.CurWorldMode = 1;
  EXPECT_EQ(GameUtility::ConvertMapLocalPosToWorldPos(6, {1.0f, 2.0f, 3.0f}),
            velk::Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(MapTest, AWorldWithoutWholeRowsIsAnErrorNotACrash) {
  // A width of 0.5 leaves no whole tile in a row, and splitting an id into column and row would
  // divide by zero.
  metrics.WorldSize = {0.5f, 30.0f};
  metrics.MapCellCount = {0.0f, 3.0f};
  EXPECT_THROW(GameUtility::GetTileWorldPos(83), velk::StateError);
  EXPECT_THROW(GameUtility::WorldTileIdToLocalTile(5, 83), velk::StateError);
  EXPECT_THROW(GameUtility::GetMapOrigin(6), velk::StateError);
  EXPECT_THROW(GameUtility::GetMapRelativeMap(6), velk::StateError);
  EXPECT_THROW(GameUtility::GetMapWorldTileId(5, 1, 2), velk::StateError);
  metrics.WorldSize = {40.0f, 30.0f};
  // The world is valid again, so this exception can only come from the argument -2.
  EXPECT_THROW(GameUtility::GetTileWorldPos(83, -2), velk::StateError);
}

TEST(GameUtilityTest, WithoutAWorldOnlyTheToolFormsWork) {
  // Without metrics a row is 1680 tiles wide: 1 + 1 x 1680. The next check then fits cells of 120
  // tiles, 14 per row, as map 15 is column 1, row 1.
  EXPECT_EQ(GameUtility::GetTileId(1, 1), 1681);
  EXPECT_EQ(GameUtility::GetMapWorldTileId(15, 0, 0), GameUtility::GetTileId(120, 120));
  EXPECT_EQ(GameUtility::GetMapRelativeMap(11), 11);
  EXPECT_THROW(GameUtility::CalMapId(1.0f, 1.0f), velk::StateError);
  // 65535 is the largest 16-bit value; pairing the extremes shows that neither coordinate spills
  // into the other within the key.
  for (int x : {0, 1, 300, 65535})
    for (int z : {0, 7, 65535}) {
      auto [px, pz] = GameUtility::TerritoryKeyToPos(GameUtility::TerritoryPosToKey(x, z));
      EXPECT_EQ(px, x);
      EXPECT_EQ(pz, z);
    }
}

TEST(GameUtilityTest, BuildIndicesRoundTrip) {
  struct Case {
    velk::Vector2 pos;
    int index;
  };
  // With 55 cells per row, 54 + 54 x 55 = 3024 is the last index and 55 is already outside. The
  // axes round differently near a half: x = 2.5 goes down to 2 (2 + 3 x 55 = 167), while y = 2.495
  // already goes up to 3 (3 + 3 x 55 = 168). y = 2.49 still gives row 2, index 113.
  for (Case c :
       {Case{{54, 54}, 3024}, Case{{55, 0}, -1}, Case{{-0.4f, 0}, 0}, Case{{3, 2.495f}, 168},
        Case{{3, 2.5f}, 168}, Case{{2.5f, 3}, 167}, Case{{3, 2.49f}, 113}})
    EXPECT_EQ(GameUtility::ConvertBuildPosToBuildIndex(c.pos), c.index)
        << c.pos.x << "," << c.pos.y;
  // Goes through all 55 x 55 = 3025 cells and stops at the first that does not come back as
  // itself.
  for (int i = 0; i <= 3024; ++i)
    ASSERT_EQ(GameUtility::ConvertCityPositionToBuildIndex(
                  GameUtility::ConvertBuildIndexToCityPosition(i)),
              i);
  EXPECT_EQ(GameUtility::ConverBuildIndexToBuildPos(57), velk::Vector2Int(2, 1));
  const float half = 2.5f * GameDefine::CITY_PER_GRIDE_LENGTH;
  // Snapping sends a half down here too, from 2.5 grid lengths to 2.
  EXPECT_FLOAT_EQ(GameUtility::FormatGridCityPosition({half, 0}).x,
                  2.0f * GameDefine::CITY_PER_GRIDE_LENGTH);
}

TEST(GameUtilityTest, GridMeshAndQuads) {
  auto grid = GameUtility::CreateNormalGrid(2, 1);
  EXPECT_EQ(grid->VertexCount(), 6);
  // Vertices are numbered row by row, 0 to 2 and then 3 to 5. Each cell gives two triangles, the
  // first cell 0, 3, 1 and 1, 3, 4, and the same turning order must hold throughout or some faces
  // would point the other way.
  EXPECT_EQ(grid->GetTriangles(), (std::vector<int>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  EXPECT_EQ(grid->GetUVs(0)[5], velk::Vector2(1.0f, 1.0f));
  EXPECT_FALSE(GameUtility::checkShowQuad(10, 0, 4, 11, 0));
  EXPECT_FALSE(GameUtility::checkShowQuad(10, 8, 4, 1, 5));  // in the ignored outer band
  EXPECT_TRUE(GameUtility::checkShowQuad(10, 0, 4, 5, 5));
  auto quad = GameUtility::CreateQuadeMesh(2.0f, true);
  // The quad is centred on the origin, so a side of 2 puts its corners at 1 and -1.
  EXPECT_EQ(quad->GetVertices()[2], velk::Vector3(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(quad->GetNormals().size(), 4u);
}

TEST(GameUtilityTest, AnglesAndOverlaps) {
  // The angle is signed: turning from +z to +x is positive, and swapping the arguments flips the
  // sign.
  EXPECT_FLOAT_EQ(GameUtility::CalcVectorAngle({1, 0, 0}, {0, 0, 1}), -90.0f);
  EXPECT_FLOAT_EQ(GameUtility::CalcVectorAngle({0, 0, 1}, {1, 0, 0}), 90.0f);
  EXPECT_FLOAT_EQ(GameUtility::CalcVector2Angle({1, 0}, {0, 1}), -90.0f);
  // A zero vector has no direction; the result is a plain 0, not NaN.
  EXPECT_EQ(GameUtility::CalcVectorAngle({0, 0, 0}, {1, 0, 0}), 0.0f);
  EXPECT_FLOAT_EQ(GameUtility::ConvertHorizonFov(60.0f, 1.0f), 60.0f);
  // The tangent of half the angle scales with the aspect ratio: tan 30 x 16 / 9 is about 1.026,
  // whose arctangent, doubled, is about 91.5 degrees.
  EXPECT_NEAR(GameUtility::ConvertHorizonFov(60.0f, 16.0f / 9.0f), 91.5f, 0.05f);

  const velk::Bounds a({0, 0, 0}, {2, 2, 2});
  EXPECT_FALSE(GameUtility::IsBoundsIntersect(a, velk::Bounds({2, 0, 0}, {2, 2, 2})));
  // An overlap of only 0.01 still counts as apart. In the next check the boxes are far apart in y
  // yet intersect, so height is ignored.
  EXPECT_FALSE(GameUtility::IsBoundsIntersect(a, velk::Bounds({1.99f, 0, 0}, {2, 2, 2})));
  EXPECT_TRUE(GameUtility::IsBoundsIntersect(a, velk::Bounds({1.5f, 5, 0.5f}, {2, 2, 2})));
  // A point on the border is inside, whereas rectangles that share only an edge do not intersect.
  EXPECT_TRUE(GameUtility::IsPosInRect(velk::Rect(0, 0, 1, 1), {1, 1}));
  EXPECT_FALSE(GameUtility::IsRectIntersect(velk::Rect(0, 0, 1, 1), velk::Rect(1, 0, 1, 1)));
  // A negative width reaches to the left, so this rectangle covers x from 2 to 5, with its edges
  // included.
  EXPECT_TRUE(GameDefine::ContainEdges(velk::RectInt(5, 0, -3, 2), {3, 2}));
  EXPECT_FALSE(GameDefine::ContainEdges(velk::RectInt(5, 0, -3, 2), {6, 0}));
}

TEST(GameUtilityTest, SegmentsAgainstARectangle) {
  EXPECT_EQ(GameUtility::GetIntersection({0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {4, 0, 0}),
            velk::Vector3(2, 2, 0));
  // Parallel segments, flat or sloping, give the default vector, so callers cannot tell that from
  // a crossing at that very point.
  EXPECT_EQ(GameUtility::GetIntersection({0, 1, 0}, {4, 1, 0}, {0, 2, 0}, {4, 2, 0}),
            velk::Vector3());
  EXPECT_EQ(GameUtility::GetIntersection({0, 1, 0}, {4, 5, 0}, {0, 2, 0}, {4, 6, 0}),
            velk::Vector3());
  // The box reaches from 3 to 7 on x and y, so a line going up from its centre leaves at y = 7. A
  // line that stays inside meets no side, and its first point is returned.
  const velk::Bounds box({5, 5, 0}, {4, 4, 0});
  EXPECT_EQ(GameUtility::GetRectLinePos(box, {5, 5, 0}, {5, 20, 0}), velk::Vector3(5, 7, 0));
  EXPECT_EQ(GameUtility::GetRectLinePos(box, {4.5f, 5, 0}, {5.5f, 5, 0}),
            velk::Vector3(4.5f, 5, 0));
}

TEST(GameUtilityTest, BezierCurves) {
  const velk::Vector3 a(0, 0, 0), b(1, 2, 0), c(2, 0, 0);
  // The parameter is clamped to 0 and 1, so values outside give the end points.
  EXPECT_EQ(Bezier::EvaluateQuadratic(a, b, c, -1.0f), a);
  EXPECT_EQ(Bezier::EvaluateQuadratic(a, b, c, 2.0f), c);
  EXPECT_EQ(Bezier::EvaluateQuadratic(a, b, c, 0.5f), velk::Vector3(1, 1, 0));

  const std::vector<velk::Vector2> line{{0, 0}, {10, 0}, {20, 0}};
  auto path = Bezier::EvaluateQuadPath(line, 2.0f, 4.0f);
  // The corner at 10 is cut 2 units before and after and replaced by 5 points from 8 to 12; with
  // the two ends that makes 7. A path of two points has no corner and keeps its length.
  ASSERT_EQ(path.size(), 7u);
  EXPECT_EQ(path[1], velk::Vector2(8, 0));
  EXPECT_EQ(path[5], velk::Vector2(12, 0));
  for (auto p : path)
    EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(Bezier::EvaluateQuadPath({{0, 0}, {1, 1}}, 2.0f, 4.0f).size(), 2u);

  // Zero segments leave only the start; otherwise n segments give n + 1 points, ending exactly on
  // the last one.
  EXPECT_EQ(GameUtility::GetBeizerList(a, b, c, 0), std::vector<velk::Vector3>{a});
  auto arc = GameUtility::GetBeizerList(a, b, c, 4);
  ASSERT_EQ(arc.size(), 5u);
  EXPECT_EQ(arc.back(), c);
  // Both end points come before the two control points. At the middle, x = (0 + 3 x 1 + 3 x 2 + 3)
  // / 8 = 1.5 and y = (3 + 3) / 8 = 0.75.
  auto cubic = GameUtility::BezierCurve({0, 0}, {3, 0}, {1, 1}, {2, 1}, 2);
  EXPECT_EQ(cubic[1], velk::Vector2(1.5f, 0.75f));
}

TEST(GameUtilityTest, StringsCountUtf16Units) {
  // A four-byte UTF-8 sequence needs two UTF-16 units, so with the letter a the length is 3.
  EXPECT_EQ(GameUtility::GetStringLength("a\xF0\x9F\x98\x80"), 3);
  EXPECT_EQ(GameUtility::GetSubString("abcdef", 2, 3), "cde");
  // A range running past the end throws and is not shortened.
  EXPECT_THROW(GameUtility::GetSubString("abc", 2, 5), velk::IndexError);
  EXPECT_FALSE(GameUtility::IsLetterOrDigit(""));
  EXPECT_TRUE(GameUtility::IsLetterOrDigit("ab12"));
  EXPECT_TRUE(GameUtility::IsLetterOrDigit("\xE5\x9F\x8E"));
  EXPECT_FALSE(GameUtility::IsLetterOrDigit("a b"));
  EXPECT_FALSE(GameUtility::IsLetterOrDigit("a_b"));
}

TEST(GameDefineTest, ComputedValuesKeepTheFirstScreenSize) {
  // The source is a plain function, so the size it reads lives outside the test; it is set here
  // so that a repeated run starts from the same screen.
  static velk::Vector2Int size;
  size = {1000, 2000};
  GameDefine::SetScreenSizeSource([] { return size; });
  // Drops values computed earlier in the process, so the next read asks the new source.
  GameDefine::ResetScreenValues();
  EXPECT_EQ(GameDefine::ScreenCenter(), velk::Vector2(500, 1000));
  EXPECT_EQ(GameDefine::DragLegionEdgeLimit(), velk::Vector2(100, 200));
  size = {2000, 1000};
  // The size has changed, but the first computed value stays until the next reset.
  EXPECT_EQ(GameDefine::ScreenCenter(), velk::Vector2(500, 1000));
  EXPECT_FLOAT_EQ(GameDefine::ClickCityBias(), 12.0f);
  GameDefine::SetScreenSizeSource(nullptr);
  GameDefine::ResetScreenValues();
  EXPECT_THROW(GameDefine::ScreenCenter(), velk::StateError);

  EXPECT_EQ(GameDefine::CITY_BUILD_INGORE(), 13);
  // 59 x 13 / 55 is 13.95: rounded, not cut off.
  GameDefine::CITY_BUILD_SET_LENGTH = 59;
  EXPECT_EQ(GameDefine::CITY_BUILD_INGORE(), 14);
  // The length is shared static state, so it has to be put back for whatever runs next.
  GameDefine::CITY_BUILD_SET_LENGTH = 55;
  EXPECT_EQ(GameDefine::luaKey().size(), 32u);
  for (auto quality : {ResDefine::ResQuality::None, ResDefine::ResQuality::Max})
    EXPECT_EQ(ResDefine::GetPatchManifestFileName(quality, false), "PatchManifest.bytes");
  EXPECT_EQ(ResDefine::GetPatchManifestFileName(ResDefine::ResQuality::Low, true),
            "PatchManifest.txt");
}

}  // namespace

namespace {

TEST(BattleRecordTest, RecordsStayInsideTheirFolder) {
  core_test::TempFolder folder;
  // Everything is redirected into the temporary folder, so no real records are touched.
  velk::Stores::Configure({folder / "pack", folder / "data", folder / "data/.temp"});
  const std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(GameUtility::ReadBattleRecord("r1"));
  GameUtility::SaveBattleRecord("season/r1", bytes);
  EXPECT_EQ(GameUtility::ReadBattleRecord("season/r1"), bytes);
  // The last name starts inside the folder and only then climbs out, so a check of the first part
  // alone would miss it.
  for (const char* bad : {"../escape", "/etc/passwd", "", "a/../../b"}) {
    EXPECT_THROW(GameUtility::SaveBattleRecord(bad, bytes), velk::ArgumentError) << bad;
    EXPECT_THROW(GameUtility::ReadBattleRecord(bad), velk::ArgumentError) << bad;
    EXPECT_THROW(GameUtility::DeleBattleRecord(bad), velk::ArgumentError) << bad;
  }
  // This is where ../escape would land when resolved from data/BattleRecord.
  EXPECT_FALSE(std::filesystem::exists(folder / "data/escape"));

  // Deleting a record name empties the folder of that name; the folder stays.
  GameUtility::SaveBattleRecord("top", bytes);
  GameUtility::DeleBattleRecord("season");
  EXPECT_FALSE(GameUtility::ReadBattleRecord("season/r1"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "data/BattleRecord/season"));
  GameUtility::ClearAllBattleRecord();
  EXPECT_FALSE(GameUtility::ReadBattleRecord("top"));

  // Guide records are read from the pack folder, not from the data folder used for saved ones, but
  // their names are held to the same rule.
  folder.Write("pack/CG/GuideBattleLog/g1", "guide");
  EXPECT_EQ(GameUtility::ReadGuideBattleRecord("g1"),
            std::vector<uint8_t>({'g', 'u', 'i', 'd', 'e'}));
  EXPECT_THROW(GameUtility::ReadGuideBattleRecord("../../data/x"), velk::ArgumentError);
}

// A camera 10 units up looking straight down at a crate on a floor: the tap at the screen's centre
// meets the crate's top at height 3, then the floor's top half a unit below ground height (a hit
// at exactly 0 would depend on the ray's rounding).
struct ScreenRayTest : ::testing::Test {
  static constexpr int kGroundLayer = 8;
  static constexpr int kCrateLayer = 9;
  static constexpr int kBoth = (1 << kGroundLayer) | (1 << kCrateLayer);

  void SetUp() override {
    // The null backend gives the camera a 100 x 100 screen without a window, which puts the centre
    // at 50, 50.
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = 100;
    options.height = 100;
    device = velk::GraphicsDevice::Create(options);
    // Sizes are full edge lengths: the floor's top is -1.5 + 1 = -0.5 and the crate's is 2 + 1 =
    // 3.
    ground = Box("floor", kGroundLayer, {0.0f, -1.5f, 0.0f}, {50.0f, 2.0f, 50.0f});
    crate = Box("crate", kCrateLayer, {0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    velk::SceneObject* lens = velk::SceneObject::Create("camera");
    lens->GetTransform()->SetPosition({0.0f, 10.0f, 0.0f});
    lens->GetTransform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
    camera = lens->AddComponent<velk::Camera>();
  }
  void TearDown() override {
    // The scene goes first and the pending objects are flushed next, so nothing from the scene is
    // left when the device is destroyed.
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    device.reset();
  }
  static velk::SceneObject* Box(const char* name, int layer, velk::Vector3 at, velk::Vector3 size) {
    velk::SceneObject* box = velk::SceneObject::Create(name);
    box->SetLayer(layer);
    box->GetTransform()->SetPosition(at);
    box->AddComponent<velk::BoxCollider>()->SetSize(size);
    return box;
  }

  const velk::Vector2 centre{50.0f, 50.0f};
  std::unique_ptr<velk::GraphicsDevice> device;
  velk::SceneObject* ground = nullptr;
  velk::SceneObject* crate = nullptr;
  velk::Camera* camera = nullptr;
};

TEST_F(ScreenRayTest, TheFirstHitCountsOnlyAboveTheGroundWhenAsked) {
  velk::SceneObject* hitObject = nullptr;
  velk::Vector3 point;
  ASSERT_TRUE(GameUtility::RayLineToScreen(camera, centre, hitObject, point, true, kBoth));
  EXPECT_EQ(hitObject, crate);
  EXPECT_NEAR(point.y, 3.0f, 1e-3f);

  const int groundOnly = 1 << kGroundLayer;
  EXPECT_FALSE(GameUtility::RayLineToScreen(camera, centre, hitObject, point, true, groundOnly))
      << "a hit below ground height is no hit when the height is checked";
  // A miss clears the output, so the crate from the call before does not linger.
  EXPECT_EQ(hitObject, nullptr);
  // The same ray counts as a hit once the height check is off.
  ASSERT_TRUE(GameUtility::RayLineToScreen(camera, centre, hitObject, point, false, groundOnly));
  EXPECT_EQ(hitObject, ground);
  EXPECT_NEAR(point.y, -0.5f, 1e-3f);

  EXPECT_FALSE(
      GameUtility::RayLineToScreen(camera, {2.0f, 2.0f}, hitObject, point, false, 1 << kCrateLayer))
      << "the corner's ray passes beside the crate";
}

TEST_F(ScreenRayTest, EveryHitKeepsItsPlaceAndThoseBelowGroundHeightStayEmpty) {
  std::vector<velk::SceneObject*> hits;
  ASSERT_TRUE(GameUtility::RayLineToScreenArrar(camera, centre, hits, false, kBoth));
  EXPECT_EQ(hits.size(), 2u);
  // Counting instead of indexing keeps the test independent of the order in which hits are
  // returned.
  EXPECT_EQ(std::count(hits.begin(), hits.end(), crate), 1);
  EXPECT_EQ(std::count(hits.begin(), hits.end(), ground), 1);

  ASSERT_TRUE(GameUtility::RayLineToScreenArrar(camera, centre, hits, true, kBoth));
  ASSERT_EQ(hits.size(), 2u) << "a hit below the check keeps its entry";
  EXPECT_EQ(std::count(hits.begin(), hits.end(), crate), 1);
  // The floor's entry turns into null, so callers have to test each entry even when the call
  // returns true.
  EXPECT_EQ(std::count(hits.begin(), hits.end(), nullptr), 1);

  // No object is on layer 20; the call returns false and also empties the list left from before.
  EXPECT_FALSE(GameUtility::RayLineToScreenArrar(camera, centre, hits, false, 1 << 20));
  EXPECT_TRUE(hits.empty());
}

}  // namespace
