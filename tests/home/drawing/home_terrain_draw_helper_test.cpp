/*
 * Checks how HomeTerrainDrawHelper turns tile positions into a mask texture, border pieces per
 * tile and three draw lists. SetTileMaskSize must come first, as it fixes the origin, tile size
 * and cell grid that later calls use. AddTileData and SetTileData then mark mask cells, record
 * tiles under a key made from the floored position, rebuild border pieces from the neighbours and
 * refill the upload lists. With culling on, those lists follow the home camera's view. Drawing
 * also needs the ground material and the border pieces to have loaded.
 */
#include "home/drawing/home_terrain_draw_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../home_fixture.h"
#include "common/camera/camera_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/matrix4x4.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "home_draw_fixture.h"

namespace {

using velk::Vector3;

/// Where a piece stands and how far it is turned: +z turned by the angle lands on
/// (sin, 0, cos).
struct Piece {
  float x, z, angle;
};

// Reads position and turn back out of the matrices, so that tests can state pieces as x, z and
// degrees. The fields m03 and m23 are the x and z of the translation.
std::vector<Piece> Pieces(const std::vector<velk::Matrix4x4>& matrices) {
  std::vector<Piece> pieces;
  for (const velk::Matrix4x4& m : matrices) {
    const Vector3 forward = m.MultiplyVector({0.0f, 0.0f, 1.0f});
    float angle = std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f;
    // atan2 gives -180 to 180, so a piece facing -x comes out as -90 and becomes 270. The margin
    // of half a degree keeps a tiny negative angle at 0 instead of 360, and the rounding allows an
    // exact comparison.
    if (angle < -0.5f) angle += 360.0f;
    pieces.push_back({m.m03, m.m23, std::round(angle)});
  }
  return pieces;
}

// Order counts: pieces are compared index by index. A wrong count ends this helper early, which
// protects the indexing below, but the calling test goes on.
void ExpectPieces(const std::vector<velk::Matrix4x4>& matrices, const std::vector<Piece>& want,
                  const char* what) {
  const std::vector<Piece> got = Pieces(matrices);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << what << " piece " << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4f) << what << " piece " << i;
    EXPECT_EQ(got[i].angle, want[i].angle) << what << " piece " << i;
  }
}

class HomeTerrainTest : public home_test::HomeWorld {
 protected:
  // The paths are replaced before a helper exists, because it already reads them while it is being
  // added to its object.
  void SetUp() override {
    HomeWorld::SetUp();
    Run(R"(
      GlobalConfig.GetHomeTerrainMaterialPath = function() return "home/terrain/ground" end
      GlobalConfig.GetTileFramePath1 = function() return "home/terrain/corner" end
      GlobalConfig.GetTileFramePath2 = function() return "home/terrain/half_edge" end
    )");
  }
  void TearDown() override {
    // The camera manager is shared between tests, so the cameras that a test loaded are released
    // here.
    if (auto* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    HomeWorld::TearDown();
  }
  HomeTerrainDrawHelper* Make() {
    auto* helper = velk::SceneObject::Create("terrain")->AddComponent<HomeTerrainDrawHelper>();
    Give("terrain", helper);
    return helper;
  }
  /// A 10 x 10 home of unit tiles from the origin: a 12 x 12 mask.
  HomeTerrainDrawHelper* MakeGrid() {
    // With the origin at 0 and unit tiles, a tile centred on 0.5, 0.5 falls into cell 1, 1, since
    // row and column 0 belong to the ring.
    HomeTerrainDrawHelper* helper = Make();
    helper->SetTileMaskSize(10.0f, 10.0f, 1.0f, 0.0f, 0.0f);
    return helper;
  }
  // Cells are stored row by row, and a red value of 0 marks a tile while 1 marks empty ground.
  static bool IsTileCell(const HomeTerrainDrawHelper& helper, int i, int j) {
    return helper.MaskColors()[size_t(i + helper.MaskWidth() * j)].r == 0.0f;
  }
};

// The key is floor(x) + floor(z) * 10000, taken from world coordinates and not from tile indices:
// 1.5, 2.2 gives 20001 and -3, 7.99 gives 69997. The function is static, so no world is set up.
TEST(HomeTileKey, IsFlooredAndWrapsForLargeCoordinates) {
  struct Case {
    float x, z;
    int32_t key;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The wrapping case sums to 5000000000, which leaves 705032704 modulo 2^32. Its expected value
  // is computed unsigned because signed overflow is undefined in C++.
  for (const Case& c : {
           Case{0.0f, 0.0f, 0},
           Case{1.5f, 2.2f, 1 + 2 * 10000},
           Case{-0.5f, -0.5f, -1 - 10000},  // floor goes toward minus infinity
           Case{-3.0f, 7.99f, -3 + 7 * 10000},
           // 2e9 + 3e5 * 1e4 passes 32 bits: it wraps, the same every time.
           Case{2.0e9f, 3.0e5f, int32_t(uint32_t(2000000000u) + uint32_t(300000u) * 10000u)},
           // Out of range and NaN saturate instead of being undefined.
           Case{1.0e20f, 0.0f, std::numeric_limits<int32_t>::max()},
           Case{nan, 0.0f, 0},
       }) {
    EXPECT_EQ(HomeTerrainDrawHelper::ConvertTilePos(c.x, c.z), c.key) << c.x << ", " << c.z;
  }
}

TEST_F(HomeTerrainTest, MaskSizeAddsTheRingAndStartsEmpty) {
  HomeTerrainDrawHelper* helper = Make();
  helper->SetTileMaskSize(20.0f, 30.0f, 2.0f, -5.0f, 4.0f);
  // 20 / 2 is 10 tiles and 30 / 2 is 15, and the ring adds one cell on either side: 12 by 17. The
  // first two parts of the global vector are that grid in world units, 24 by 34.
  EXPECT_EQ(helper->MaskWidth(), 12);
  EXPECT_EQ(helper->MaskHeight(), 17);
  EXPECT_EQ(velk::Shader::GetGlobalVector("_HomeTileSize"), velk::Vector4(24, 34, 2, 2));
  velk::Texture2D* mask = helper->MaskTexture();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(velk::Shader::GetGlobalTexture("_HomeTerrainMask"), mask);
  EXPECT_EQ(mask->Width(), 12);
  EXPECT_EQ(mask->Height(), 17);
  EXPECT_EQ(mask->Format(), velk::TextureFormat::R8);
  EXPECT_EQ(mask->GetFilterMode(), velk::FilterMode::Point);
  EXPECT_EQ(mask->GetWrapMode(), velk::TextureWrapMode::Clamp);
  ASSERT_EQ(helper->MaskColors().size(), 12u * 17u);
  for (const velk::Color& c : helper->MaskColors())
    EXPECT_EQ(c, velk::Color(1, 0, 0, 1));

  // A size that cannot make a mask is refused and the old mask stays.
  Run(R"(ok, message = pcall(function() terrain:SetTileMaskSize(20, 30, 0, 0, 0) end))");
  // A tile size of 0 would divide by zero and a width of -20 would give a negative cell count;
  // both are refused before the mask changes.
  EXPECT_FALSE(Global<bool>("ok"));
  EXPECT_THROW(helper->SetTileMaskSize(-20.0f, 30.0f, 2.0f, 0.0f, 0.0f), velk::ArgumentError);
  EXPECT_EQ(helper->MaskWidth(), 12);
}

TEST_F(HomeTerrainTest, CellIndexRoundsTiesToEvenAndIsUploaded) {
  HomeTerrainDrawHelper* helper = MakeGrid();
  // (x - 0.5) / 1 is 2.5 at x = 3 (cell 2) and 3.5 at x = 4 (cell 4), plus the ring.
  helper->AddTileData(3.0f, 0.5f);
  helper->AddTileData(4.0f, 0.5f);
  EXPECT_TRUE(IsTileCell(*helper, 3, 1));
  EXPECT_TRUE(IsTileCell(*helper, 5, 1));
  EXPECT_FALSE(IsTileCell(*helper, 4, 1));
  // MaskColors is the copy in memory; reading the texture as well shows that AddTileData passes
  // the change on.
  EXPECT_EQ(helper->MaskTexture()->GetPixel(5, 1).r, 0.0f) << "the mask is uploaded";
  EXPECT_EQ(helper->MaskTexture()->GetPixel(4, 1).r, 1.0f);
}

TEST_F(HomeTerrainTest, ATileOutsideTheMaskOnEitherAxisIsAScriptError) {
  HomeTerrainDrawHelper* helper = MakeGrid();
  // Column 12 would once have landed in the next row; each axis is checked on its own.
  for (const char* call : {"terrain:AddTileData(11.5, 0.5)", "terrain:AddTileData(-1.5, 0.5)",
                           "terrain:AddTileData(0.5, 11.5)", "terrain:AddTileData(0.5, -1.5)",
                           "terrain:AddTileData(0 / 0, 0.5)", "terrain:AddTileData(0.5, 1 / 0)"}) {
    Run(std::string("ok, message = pcall(function() ") + call + " end)");
    EXPECT_FALSE(Global<bool>("ok")) << call;
    EXPECT_NE(Global<std::string>("message").find("tile mask"), std::string::npos) << call;
  }
  // A refused tile leaves no trace: no list entry, no frame under its key and no mask cell.
  EXPECT_TRUE(helper->TileDrawData().homeTileDataList.empty());
  EXPECT_EQ(helper->FrameOf(HomeTerrainDrawHelper::ConvertTilePos(11.5f, 0.5f)), nullptr);
  for (const velk::Color& c : helper->MaskColors())
    EXPECT_EQ(c.r, 1.0f);
  // The ring's cells hold tiles.
  EXPECT_NO_THROW(helper->AddTileData(10.5f, -0.5f));
  EXPECT_TRUE(IsTileCell(*helper, 11, 0));

  // In a list, the tiles before the bad one stay, and nothing else of the call happens.
  Run(R"(ok = pcall(function()
    terrain:SetTileData({Native.Vector3(2.5, 0, 2.5), Native.Vector3(40, 0, 2.5)}) end))");
  EXPECT_FALSE(Global<bool>("ok"));
  ASSERT_EQ(helper->TileDrawData().homeTileDataList.size(), 1u);
  EXPECT_TRUE(IsTileCell(*helper, 3, 3));
  // The cell is marked in memory, but the upload comes after the whole list and is never reached.
  EXPECT_EQ(helper->MaskTexture()->GetPixel(3, 3).r, 1.0f) << "no upload";
  EXPECT_TRUE(
      helper->FrameOf(HomeTerrainDrawHelper::ConvertTilePos(2.5f, 2.5f))->frame1List.empty())
      << "no frame rebuild";
  EXPECT_TRUE(helper->TileDrawData().uploadMatrixs.empty()) << "no list rebuild";
}

// Without a size there is no grid to place a tile in, so the call fails with a state error and
// records nothing.
TEST_F(HomeTerrainTest, TileOperationsBeforeTheMaskSizeAreRefused) {
  HomeTerrainDrawHelper* helper = Make();
  EXPECT_THROW(helper->AddTileData(0.5f, 0.5f), velk::StateError);
  EXPECT_TRUE(helper->TileDrawData().homeTileDataList.empty());
}

TEST_F(HomeTerrainTest, TileMatrixScalesTheQuadOntoTheTile) {
  HomeTerrainDrawHelper* helper = Make();
  helper->SetTileMaskSize(20.0f, 20.0f, 2.0f, 0.0f, 0.0f);
  helper->AddTileData(3.0f, 5.0f);
  // Positions are tile centres: centre 3, 5 with size 2 gives a rectangle from 2, 4 to 4, 6.
  const HomeTile& tile = helper->TileDrawData().homeTileDataList.at(0);
  EXPECT_EQ(tile.rect, velk::Rect(2, 4, 2, 2));
  // The matrix maps the unit quad's corners at -0.5 and 0.5 exactly onto opposite corners of that
  // rectangle.
  EXPECT_EQ(tile.matrix.MultiplyPoint({-0.5f, 0.0f, -0.5f}), Vector3(2, 0, 4));
  EXPECT_EQ(tile.matrix.MultiplyPoint({0.5f, 0.0f, 0.5f}), Vector3(4, 0, 6));
}

TEST_F(HomeTerrainTest, FramePiecesFollowTheNeighbours) {
  const float s = 2.0f;
  HomeTerrainDrawHelper* helper = Make();
  helper->SetTileMaskSize(20.0f, 20.0f, s, -10.0f, -10.0f);
  // The frame is looked up again on each use, because adding a neighbour rebuilds it.
  auto frameAt = [&](float x, float z) {
    return helper->FrameOf(HomeTerrainDrawHelper::ConvertTilePos(x, z));
  };

  // Alone: the four corner pieces in corner order.
  helper->SetTileData({{1, 0, 1}});
  // Corners are told apart by their angle. The later cases show that 180 and 90 belong to the -x
  // side, and 270 and 0 to the +x side.
  ExpectPieces(frameAt(1, 1)->frame1List, {{1, 1, 180}, {1, 1, 90}, {1, 1, 270}, {1, 1, 0}},
               "single corners");
  EXPECT_TRUE(frameAt(1, 1)->frame2List.empty());

  // A neighbour along +x, added later: the western tile is rebuilt with it.
  helper->AddTileData(1 + s, 1);
  // The western tile loses its two corners on the shared side and the eastern tile its opposite
  // two. Half edges fill the open sides instead, one of each pair shifted by half a tile, here to
  // x 2.
  ExpectPieces(frameAt(1, 1)->frame1List, {{1, 1, 180}, {1, 1, 90}}, "west corners");
  ExpectPieces(frameAt(1, 1)->frame2List, {{1 + s / 2, 1, 180}, {1, 1, 0}}, "west half edges");
  ExpectPieces(frameAt(1 + s, 1)->frame1List, {{3, 1, 270}, {3, 1, 0}}, "east corners");
  ExpectPieces(frameAt(1 + s, 1)->frame2List, {{3, 1, 180}, {3 - s / 2, 1, 0}}, "east half edges");

  // Only a diagonal neighbour NE: corner 3 gives both half edges, no corner piece.
  helper->SetTileMaskSize(20.0f, 20.0f, s, -10.0f, -10.0f);
  // The tiles at -5, -5 and -3, -3 touch at a single corner. The piece at 270 is the one that
  // disappears, and two half edges take its place.
  helper->SetTileData({{-5, 0, -5}, {-5 + s, 0, -5 + s}});
  ExpectPieces(frameAt(-5, -5)->frame1List, {{-5, -5, 180}, {-5, -5, 90}, {-5, -5, 0}},
               "diagonal corners");
  ExpectPieces(frameAt(-5, -5)->frame2List, {{-5, -5, 270}, {-5 + s / 2, -5, 180}},
               "diagonal half edges");

  // All eight neighbours: nothing.
  std::vector<Vector3> block;
  // Centres at 3, 5 and 7 on both axes form a 3 by 3 block. Its middle tile has no open side, so
  // it needs no border.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz)
      block.push_back({5.0f + dx * s, 0.0f, 5.0f + dz * s});
  helper->SetTileData(block);
  EXPECT_TRUE(frameAt(5, 5)->frame1List.empty());
  EXPECT_TRUE(frameAt(5, 5)->frame2List.empty());
}

TEST_F(HomeTerrainTest, ReplacedTilesKeepTheirKeysAndCells) {
  HomeTerrainDrawHelper* helper = MakeGrid();
  Run(R"(terrain:SetTileData({Native.Vector3(0.5, 0, 0.5), Native.Vector3(1.5, 0, 0.5)}))");
  ASSERT_EQ(helper->TileDrawData().uploadMatrixs.size(), 2u);
  // Replacing the list empties the draw data but not the keys or mask cells. The tile at 1.5 is no
  // longer drawn, yet the remaining one still gets the borders of a tile with a neighbour.
  helper->SetTileData({{0.5f, 0.0f, 0.5f}});
  EXPECT_EQ(helper->TileDrawData().homeTileDataList.size(), 1u);
  EXPECT_EQ(helper->TileDrawData().uploadMatrixs.size(), 1u);
  EXPECT_TRUE(IsTileCell(*helper, 2, 1)) << "the removed tile's cell stays a tile";
  const HomeTileFrame* frame = helper->FrameOf(HomeTerrainDrawHelper::ConvertTilePos(0.5f, 0.5f));
  EXPECT_EQ(frame->frame1List.size(), 2u) << "the removed tile still counts as a neighbour";
  EXPECT_EQ(helper->CornerDrawData().uploadMatrixs.size(), 2u);
  EXPECT_EQ(helper->HalfEdgeDrawData().uploadMatrixs.size(), 2u);

  // A tile added twice is drawn twice, with its pieces twice.
  helper->AddTileData(0.5f, 0.5f);
  EXPECT_EQ(helper->TileDrawData().uploadMatrixs.size(), 2u);
  EXPECT_EQ(helper->CornerDrawData().uploadMatrixs.size(), 4u);
  EXPECT_EQ(helper->HalfEdgeDrawData().uploadMatrixs.size(), 4u);
}

TEST_F(HomeTerrainTest, CullingKeepsTilesThatOverlapTheViewStrictly) {
  HomeTerrainDrawHelper* helper = MakeGrid();
  CameraManager* cameras = CameraManager::Instance();
  // The home camera has to be loaded before its view can be looked up.
  cameras->LoadCamera(CamEnum::Home);
  SceneCameraHelper* view = cameras->GetSceneCameraInfo(CamEnum::Home);
  ASSERT_NE(view, nullptr);
  // The view covers x in [2, 4] and z in [0, 2].
  view->CurViewPort.SetSize({2.0f, 2.0f});
  view->CurViewPort.SetCenter({3.0f, 1.0f});
  // The tiles cover x 1 to 2, 2 to 3, 4 to 5 and 2 to 3. The first and third share just a border
  // with the view and the other two lie inside it.
  helper->SetTileData({{1.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, {4.5f, 0, 0.5f}, {2.5f, 0, 1.5f}});
  ASSERT_EQ(helper->TileDrawData().uploadMatrixs.size(), 4u) << "unculled";

  Run("terrain.cull = true");
  EXPECT_TRUE(helper->cull);
  // Setting the flag doesn't refilter by itself; the lists change with this call.
  helper->UpdateTileVisible();
  // Held as a reference to the helper's own list, so the checks further down see each later
  // rebuild.
  const auto& drawn = helper->TileDrawData().uploadMatrixs;
  ASSERT_EQ(drawn.size(), 2u) << "tiles touching only an edge (x 1..2, x 4..5) are left out";
  EXPECT_EQ(drawn[0].GetPosition().x, 2.5f);
  EXPECT_EQ(drawn[1].GetPosition().z, 1.5f);

  // With culling the lists follow every camera update.
  view->CurViewPort.SetCenter({5.0f, 1.0f});
  EventManager::Instance()->PostMessage(EEventType::HomeCameraUpdate, nullptr);
  EXPECT_EQ(drawn.size(), 2u) << "the listener only starts with the component";
  // Running a frame starts the component, and with it the listening, so the same message now takes
  // effect.
  Frame();
  EventManager::Instance()->PostMessage(EEventType::HomeCameraUpdate, nullptr);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].GetPosition().x, 4.5f);

  // After `Destroy` it no longer listens.
  Run("terrain:Destroy()");
  // Back at the first view, a helper that still listened would show two tiles again.
  view->CurViewPort.SetCenter({3.0f, 1.0f});
  EventManager::Instance()->PostMessage(EEventType::HomeCameraUpdate, nullptr);
  EXPECT_EQ(drawn.size(), 1u);
}

TEST_F(HomeTerrainTest, DrawsThreeInstancedListsOnceTheAssetsAreIn) {
  auto ground = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  auto border = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  velk::Ref<velk::Mesh> cornerMesh = velk::Mesh::CreateQuad(1.0f);
  velk::Ref<velk::Mesh> edgeMesh = velk::Mesh::CreateQuad(0.5f);
  home_test::ServeObject("home/terrain/ground", ground);
  home_test::ServeObject("home/terrain/border_mat", border);
  home_test::ServeObject("home/terrain/corner_mesh", cornerMesh);
  home_test::ServeObject("home/terrain/edge_mesh", edgeMesh);
  home_test::ServePiece("home/terrain/corner", "home/terrain/corner_mesh",
                        "home/terrain/border_mat");
  home_test::ServePiece("home/terrain/half_edge", "home/terrain/edge_mesh",
                        "home/terrain/border_mat");
  // The helper is made after the assets are served, since it asks for them as it is created; Pump
  // then lets the loading finish.
  HomeTerrainDrawHelper* helper = MakeGrid();
  Pump();
  ASSERT_NE(helper->TileDrawData().material, nullptr);
  // A copy lets the helper change the ground material without touching the loaded asset.
  EXPECT_NE(helper->TileDrawData().material, ground) << "the ground material is a copy";
  EXPECT_EQ(helper->CornerDrawData().material, border) << "the border's is shared";
  EXPECT_EQ(helper->HalfEdgeDrawData().mesh, edgeMesh);
  EXPECT_TRUE(errors.empty()) << errors.front();

  velk::FrameDraws().clear();
  Frame();
  EXPECT_TRUE(velk::FrameDraws().empty()) << "no tiles, no draws";

  // Two tiles side by side have two corners and two half edges each, so both border lists hold
  // four matrices.
  helper->SetTileData({{0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}});
  velk::FrameDraws().clear();
  Frame();
  const auto& draws = velk::FrameDraws();
  ASSERT_EQ(draws.size(), 3u);
  // The ground is drawn with a plain quad of four vertices that the tile matrices scale into
  // place.
  EXPECT_EQ(draws[0].mesh->VertexCount(), 4);
  EXPECT_EQ(draws[0].material, helper->TileDrawData().material);
  EXPECT_EQ(draws[0].matrices.size(), 2u);
  EXPECT_EQ(draws[1].mesh, cornerMesh);
  EXPECT_EQ(draws[1].matrices.size(), 4u);
  EXPECT_EQ(draws[2].mesh, edgeMesh);
  EXPECT_EQ(draws[2].matrices.size(), 4u);
  for (const velk::QueuedDraw& draw : draws) {
    EXPECT_FALSE(draw.castShadows);
    EXPECT_TRUE(draw.receiveShadows);
    EXPECT_EQ(draw.layer, velk::Layers::NameToLayer("HomeTerrianLayer"));
  }
}

TEST_F(HomeTerrainTest, WithoutTheBordersNothingIsDrawn) {
  home_test::ServeObject("home/terrain/ground",
                         velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit")));
  Run(R"(GlobalConfig.GetTileFramePath1 = function() return "home/terrain/absent1" end
         GlobalConfig.GetTileFramePath2 = function() return "home/terrain/absent2" end)");
  // The ground material still resolves here, so the missing border pieces are the one thing left
  // to stop the draw.
  HomeTerrainDrawHelper* helper = MakeGrid();
  Pump();
  EXPECT_NE(helper->TileDrawData().material, nullptr);
  for (const char* logged : {"家园地表边框1加载失败", "家园地表边框2加载失败"}) {
    // The whole list is searched because other messages may stand before or between these two.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(logged) != std::string::npos;
    })) << logged;
  }
  helper->AddTileData(0.5f, 0.5f);
  velk::FrameDraws().clear();
  Frame();
  EXPECT_TRUE(velk::FrameDraws().empty());
}

TEST_F(HomeTerrainTest, MissingPathsLeaveTheComponentEmpty) {
  // A single empty path is enough: the helper logs the problem during creation and stays without
  // its set-up.
  Run("GlobalConfig.GetTileFramePath2 = function() return '' end");
  HomeTerrainDrawHelper* helper = Make();
  EXPECT_FALSE(helper->IsSetUp());
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("家园地表显示信息缺失"), std::string::npos);
}

}  // namespace
