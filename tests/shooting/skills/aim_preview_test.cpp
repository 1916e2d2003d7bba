// Aiming previews: the level's previews load once and a failed one does not
// hold the level up; the ground circle is red behind a wall and cyan on open ground; a tower
// footprint is red over a standing tower and green beside it.
#include <cmath>
#include <memory>
#include <string>

#include "../../assets/served_templates.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/camera/camera_manager.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"
#include "skill_fixture.h"
#include "ui/kit/u_input.h"
#include "world/troops/arm/process_line.h"

namespace shoot_skill_test {
namespace {

using Velk::ShootingGame::ShootGameManager;

/// A preview template with a renderer on its root, or on a child named "ruler".
void ServePreview(const std::string& path, bool ruler) {
  // A fragment of the object's JSON, so the same text fits either the root or the child.
  const std::string renderer = R"("components": [{"id": 9, "type": "MeshFilter"},
                                                 {"id": 10, "type": "MeshRenderer"}])";
  const std::string root =
      ruler ? R"("children": [{"id": 2, "name": "ruler", )" + renderer + "}]" : renderer;
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": ")" + path + R"(", )" +
      root + "}}";
  // The loader runs after this function has returned, so it holds its own copies of the path and
  // the JSON. A parse error is reported through the test instead of being lost.
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    auto prefab = velk::PrefabAsset::FromJson(path, json, error);
    EXPECT_TRUE(prefab) << error;
    return prefab;
  });
}

// Builds a small level for aiming. A test places characters and towers, adds skill buttons, calls
// EnterLevel, and pumps the loads before it starts an aim. The aim is then driven by Tick, alone
// in click mode or after an injected touch.
class AimPreviewTest : public SkillWorld {
 protected:
  using CharacterManager = Velk::ShootingGame::CharacterManager;
  static constexpr float kStep = 1.0f / 30.0f;

  void SetUp() override {
    SkillWorld::SetUp();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    Floor(false);
    ShootGameManager::Instance()->mapInfo = velk::MakeRef<Velk::ShootingGame::MapInfo>(nullptr);
    // The circle, selection and line previews are served here, the direction arrow is not. The
    // test of a failed preview depends on that gap.
    ServePreview("Models/Prefabs/gfx_xadorn_yq_01", false);
    ServePreview("Models/Prefabs/shoot_selected", true);
    ServePreview("Models/Prefabs/shootSkillLine", false);
    RecordSkillsOf(990100);
    release = ShootSkillReleaseManager::Instance();
    release->Start();
  }
  // Tests bring up different managers, so TryInstance is used and a null result is skipped. The
  // release manager ends before the cameras, the game and the character registry are taken down,
  // and the base fixture goes last, mirroring SetUp.
  void TearDown() override {
    velk::Input::Reset();
    if (UInput* input = UInput::TryInstance()) input->OnDestroy();
    if (auto* manager = ShootSkillReleaseManager::TryInstance()) manager->End();
    if (auto* cameras = Velk::ShootingGame::ShootCameraManager::TryInstance()) cameras->OnDestroy();
    if (auto* game = ShootGameManager::TryInstance()) game->DestroySelf();
    if (auto* registry = CharacterManager::TryInstance()) registry->DestroySelf();
    if (auto* power = Velk::ShootingGame::ShootPowerManager::TryInstance()) power->DestroySelf();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    velk::NavMesh::RemoveAllNavMeshData();
    SkillWorld::TearDown();
  }

  /// A 20 x 20 floor round the origin; with `wall`, a wall across it where |x| is below 1.
  void Floor(bool wall) {
    // The navigation data is global. Clearing it first lets a test call Floor(true) over the plain
    // floor that SetUp laid.
    velk::NavMesh::RemoveAllNavMeshData();
    std::vector<velk::Vector3> corners{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    std::vector<int> triangles{0, 1, 2, 0, 2, 3};
    if (wall) {
      // The wall is a gap and no geometry: one quad ends at x = -1, the other starts at x = 1, and
      // no triangle joins them. Corners 0 to 3 belong to the left quad, 4 to 7 to the right one.
      corners = {{-10, 0, -10}, {-10, 0, 10}, {-1, 0, 10}, {-1, 0, -10},
                 {1, 0, -10},   {1, 0, 10},   {10, 0, 10}, {10, 0, -10}};
      triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    }
    // The member keeps a reference to the data for as long as the fixture lives, since
    // AddNavMeshData is handed a bare pointer.
    navMesh = velk::NavMeshData::Bake(corners, triangles, velk::NavMeshBuildSettings{});
    velk::NavMesh::AddNavMeshData(navMesh.Get());
  }
  /// A character standing at `position` facing yaw `degree`.
  ChaState* Place(int32_t chaType, velk::Vector3 position, float degree = 0.0f) {
    // The id is 2100 plus the number of characters so far, which keeps the characters of a test
    // apart.
    ChaState* character = Character(chaType, 1, 2100 + int32_t(characters.size()));
    velk::SceneObject* body = velk::SceneObject::Create("body");
    body->GetTransform()->SetPosition(position);
    body->GetTransform()->SetRotation(velk::Quaternion::Euler(0.0f, degree, 0.0f));
    character->transform = body->GetTransform();
    return character;
  }
  /// A standing tower of 2 x 2 cells of our side at `position`.
  ChaState* Tower(velk::Vector3 position) {
    ChaState* tower = Place(3, position);
    tower->characterInfo.towerWidth = 2;
    tower->characterInfo.towerHeight = 2;
    // Place alone does not enter a character in the registry. A tower has to be listed there to
    // block an area.
    CharacterManager::Instance()->ourChars.push_back(velk::Ref<ChaState>(tower));
    return tower;
  }
  /// A skill button of release type `type` for `caster`.
  void Button(ChaState* caster, int32_t type, const std::string& extra) {
    // The id grows with the list of active skills: the first button is 990101, the fourth 990104.
    // The order of these calls is also the index that the tests later pass to the release manager.
    const int32_t id = 990101 + int32_t(Skills()->activeSkillList.size());
    // `extra` is spliced in behind the release type and must start with a comma. With type 2 and
    // ", releaseDistance = 5" the row reads {id = 990101, skillType = 3, releaseType = 2,
    // releaseDistance = 5}. The row is written first because AddActiveSkill is given nothing but
    // the id.
    Run("skillRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
        ", skillType = 3, releaseType = " + std::to_string(type) + extra + "}");
    Skills()->AddActiveSkill(caster, id);
  }
  /// A level camera 20 units above the origin, looking straight down.
  void CameraAbove() {
    // The shooting scene's camera is the "Main Camera" under "CameraParent".
    velk::SceneObject* rig = velk::SceneObject::Create("CameraParent");
    // Position and downward turn sit on the rig; the camera object below it inherits both.
    rig->GetTransform()->SetPosition({0.0f, 20.0f, 0.0f});
    rig->GetTransform()->SetRotation(velk::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    camera = lens->AddComponent<velk::Camera>();
    // An earlier test's helper would still hold that test's camera.
    CameraManager::Instance()->DeleteCamera(CamEnum::Shoot);
    CameraManager::Instance()->LoadCamera(CamEnum::Shoot);
  }
  /// A finger event over the ground point (x, 0, z), then one step of the release.
  void Touch(int finger, velk::TouchPhase phase, float x, float z) {
    // Projecting the ground point lets a test speak in world coordinates. `camera` must be set
    // before the first call.
    const velk::Vector3 screen = camera->WorldToScreenPoint({x, 0.0f, z});
    velk::Input::InjectTouch(finger, phase, {screen.x, screen.y});
    // The injected touch becomes part of the input state with the new frame, so BeginFrame has to
    // come between the injection and the Tick that reads it.
    velk::Input::BeginFrame();
    release->Tick(kStep);
  }
  static velk::Color ColourOf(velk::MaterialPropertyBlock* block, const char* name) {
    // A missing block gives a default colour, so the test fails on the comparison instead of
    // crashing on a null pointer.
    return block ? block->GetColor(name) : velk::Color();
  }

  ShootSkillReleaseManager* release = nullptr;
  velk::Camera* camera = nullptr;
  velk::Ref<velk::NavMeshData> navMesh;
};

TEST_F(AimPreviewTest, ACircleIsRedBehindAWallAndCyanOnOpenGround) {
  Floor(true);
  // Yaw 90 faces +x. With a release distance of 5 the circle lands at x = -4 + 5 = 1, on the far
  // side of the gap.
  ChaState* hero = Place(2, {-4.0f, 0.0f, 0.0f}, 90.0f);
  Button(hero, 2, ", releaseDistance = 5");
  release->EnterLevel();
  // EnterLevel starts the loads and the pump carries them through. Without it the preview objects
  // checked below would not be there.
  velk::test::PumpLoads();
  ASSERT_TRUE(release->GetPreLoadFinish());
  // Previews are looked up by release type: 2 is the circle.
  ASSERT_NE(release->GetPreviewObject(2), nullptr);

  const velk::Color cyan(0x87 / 255.0f, 1.0f, 0xfd / 255.0f, 1.0f);
  const velk::Color red(1.0f, 0x73 / 255.0f, 0x65 / 255.0f, 1.0f);
  // In click mode the circle lies releaseDistance ahead of the caster: across the wall.
  release->StartClickReleaseSkillById(nullptr, 0);
  // Starting the aim is not enough: the Tick places the circle, judges the spot and sets the
  // colour.
  release->Tick(kStep);
  EXPECT_FALSE(release->GetPutValid());
  EXPECT_EQ(ColourOf(release->GetAoePropertyBlock(), "_BaseColor"), red);
  release->CancelSkill();

  // Yaw 270 faces -x, so the circle lies at -4 - 5 = -9, on the same side of the wall and still on
  // the floor that ends at -10.
  hero->transform->SetRotation(velk::Quaternion::Euler(0.0f, 270.0f, 0.0f));
  release->StartClickReleaseSkillById(nullptr, 0);
  release->Tick(kStep);
  EXPECT_TRUE(release->GetPutValid());
  EXPECT_EQ(ColourOf(release->GetAoePropertyBlock(), "_BaseColor"), cyan);
  EXPECT_NEAR(release->GetReleasePos().x, -9.0f, 1e-4f);
  // The line, a plain model, was given its progress line and reaches the circle.
  ASSERT_NE(release->GetLineControl(), nullptr);
  // The line's x scale is its length, here the full distance of 5 from the caster to the circle.
  EXPECT_NEAR(release->GetLineControl()->GetTransform()->GetLocalScale().x, 5.0f, 1e-4f);
  release->CancelSkill();
  // Aiming may slow the time down; cancelling has to leave the global scale at 1.
  EXPECT_FLOAT_EQ(velk::Time::TimeScale(), 1.0f);
}

TEST_F(AimPreviewTest, AFootprintIsRedOverAStandingTowerAndGreenBesideIt) {
  velk::test::ServeTemplate("Models/test/tower");
  Run("heroRows[25] = {id = 25, chaType = 3, modelPath = 'Models/test/tower'}");
  ChaState* hero = Place(2, {-4.0f, 0.0f, 0.0f});
  Tower({4.0f, 0.0f, 4.0f});
  // param1 names the hero row whose model is previewed, and the two release parameters give the
  // footprint in cells.
  Button(hero, 1, ", param1 = 25, releaseParam1 = 2, releaseParam2 = 2");
  release->EnterLevel();
  velk::test::PumpLoads();
  ASSERT_TRUE(release->GetPreLoadFinish());
  ASSERT_NE(release->GetTowerModel(0), nullptr);

  struct Case {
    velk::Vector3 centre;
    bool valid;
  };
  // A footprint of 2 is tested as 1.9. Two such rectangles meet when their centres are less than
  // 1.9 apart: 5.8 - 4 = 1.8 overlaps, 5.9 - 4 = 1.9 just touches and is allowed. At 9.8 the
  // footprint reaches 10.75, past the floor's edge at 10.
  const Case cases[] = {
      {{4.0f, 0.0f, 4.0f}, false},  // on the tower
      {{5.8f, 0.0f, 4.0f}, false},  // overlapping by a little
      {{5.9f, 0.0f, 4.0f}, true},   // the shrunk rectangles only touch
      {{7.0f, 0.0f, 4.0f}, true},   // beside it
      {{9.8f, 0.0f, 0.0f}, false},  // half off the walkable ground
  };
  for (const Case& c : cases)
    EXPECT_EQ(release->CheckAreaValid(c.centre, 2, 2), c.valid) << c.centre.x << ", " << c.centre.z;

  // The aim has to be running before the colour is read. The validity is then passed in directly,
  // so this test needs neither camera nor touch.
  release->StartReleaseSkillById(nullptr, 0, 0);
  release->SkillPutTowerChangeColor(release->CheckAreaValid({4.0f, 0.0f, 4.0f}, 2, 2));
  EXPECT_EQ(ColourOf(release->GetTowerPropertyBlock(), "_Color"),
            ShootSkillReleaseManager::redColor);
  release->SkillPutTowerChangeColor(release->CheckAreaValid({7.0f, 0.0f, 4.0f}, 2, 2));
  EXPECT_EQ(ColourOf(release->GetTowerPropertyBlock(), "_Color"),
            ShootSkillReleaseManager::greenColor);
  release->CancelSkill();
}

TEST_F(AimPreviewTest, DraggingATowerOntoATowerTurnsItRedAndBesideItGreenThenPlacesIt) {
  // The camera comes first because Touch projects its ground points through it.
  CameraAbove();
  velk::test::ServeTemplate("Models/test/tower");
  Run("heroRows[25] = {id = 25, chaType = 3, modelPath = 'Models/test/tower'}");
  ChaState* hero = Place(2, {-4.0f, 0.0f, 0.0f});
  Tower({4.0f, 0.0f, 4.0f});
  Button(hero, 1, ", param1 = 25, releaseParam1 = 2, releaseParam2 = 2");
  // The manager is created before its method is replaced from Lua. The replacement notes each
  // amount in `paid`, which the end of the test compares.
  Velk::ShootingGame::ShootPowerManager::Instance();
  Run(R"(
    paid = {}
    Native.patch(Native.Velk.ShootingGame.ShootPowerManager, "ChangePowerPoint",
                 function(self, point) paid[#paid + 1] = point end)
  )");
  release->EnterLevel();
  velk::test::PumpLoads();
  // The reference keeps the skill object alive while it moves to the running list, so that it can
  // be compared and read afterwards.
  velk::Ref<Velk::ShootingGame::BaseSkillObj> button(Skills()->GetActiveSkillDataByIndex(0));
  button->CD = 0.0f;

  // The last argument is the finger that steers the aim; the touches below use the same number 1.
  release->StartReleaseSkillById(nullptr, 0, 1);
  // (4.2, 4.3) snaps to (4, 4), the very centre of the standing tower.
  Touch(1, velk::TouchPhase::Began, 4.2f, 4.3f);
  EXPECT_FALSE(release->GetPutValid());
  EXPECT_EQ(ColourOf(release->GetTowerPropertyBlock(), "_Color"),
            ShootSkillReleaseManager::redColor);
  // (7.2, 4.3) snaps to (7, 4). That is 3 from the tower's centre, more than the 1.9 at which the
  // footprints touch.
  Touch(1, velk::TouchPhase::Moved, 7.2f, 4.3f);
  EXPECT_TRUE(release->GetPutValid());
  EXPECT_EQ(ColourOf(release->GetTowerPropertyBlock(), "_Color"),
            ShootSkillReleaseManager::greenColor);
  // The footprint snaps to whole cells.
  EXPECT_NEAR(release->GetReleasePos().x, 7.0f, 1e-4f);
  EXPECT_NEAR(release->GetReleasePos().z, 4.0f, 1e-4f);

  // Lifting the finger on a valid spot ends bullet time and hands the skill over to the running
  // list with the snapped position.
  Touch(1, velk::TouchPhase::Ended, 7.2f, 4.3f);
  EXPECT_FALSE(release->GetIsBulletTime());
  // An assertion that stops the test, because back() on an empty list is undefined.
  ASSERT_FALSE(Skills()->runningSkillList.empty());
  EXPECT_EQ(Skills()->runningSkillList.back().Get(), button.Get());
  EXPECT_NEAR(button->releasePos.x, 7.0f, 1e-4f);
  // A single entry shows that placing charges exactly once; the amount is 0 because the row names
  // no cost.
  EXPECT_EQ(LuaManager::Instance()->GetLuaGlobalTable<std::vector<int>>("paid"),
            std::vector<int>{0});
}

TEST_F(AimPreviewTest, ATowerOnAFourthButtonHasItsOwnModel) {
  velk::test::ServeTemplate("Models/test/tower");
  Run("heroRows[25] = {id = 25, chaType = 3, modelPath = 'Models/test/tower'}");
  ChaState* hero = Place(2, {-4.0f, 0.0f, 0.0f});
  // Three tap buttons take the indices 0 to 2, so the tower button gets index 3. Its model must be
  // stored under that index and not under the count of towers.
  for (int i = 0; i < 3; ++i)
    Button(hero, 5, "");
  Button(hero, 1, ", param1 = 25, releaseParam1 = 2, releaseParam2 = 2");
  release->EnterLevel();
  velk::test::PumpLoads();
  ASSERT_TRUE(release->GetPreLoadFinish());
  EXPECT_EQ(release->GetTowerModel(0), nullptr) << "a tap button has no tower";
  ASSERT_NE(release->GetTowerModel(3), nullptr);
  // An index past the last button and a negative one both give null instead of reading outside the
  // list.
  EXPECT_EQ(release->GetTowerModel(4), nullptr);
  EXPECT_EQ(release->GetTowerModel(-1), nullptr);
}

TEST_F(AimPreviewTest, AFingerAboveTheHorizonMovesNoPreview) {
  // A camera 5 units up looking level along +z: the upper half of the screen shows sky.
  velk::SceneObject* rig = velk::SceneObject::Create("CameraParent");
  // The rig is not turned, so the camera looks along +z and its horizon lies at a height of 5.
  rig->GetTransform()->SetPosition({0.0f, 5.0f, -10.0f});
  velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
  camera = lens->AddComponent<velk::Camera>();
  CameraManager::Instance()->LoadCamera(CamEnum::Shoot);
  ChaState* hero = Place(2, {0.0f, 0.0f, -8.0f});
  Button(hero, 2, ", releaseDistance = 5, releaseParam1 = 1, releaseParam2 = 4");
  release->EnterLevel();
  velk::test::PumpLoads();

  release->StartReleaseSkillById(nullptr, 0, 1);
  // The ground point is 5 below and 10 ahead of the camera, so this touch falls below the horizon
  // and sets a position to compare with.
  Touch(1, velk::TouchPhase::Began, 0.0f, 0.0f);
  const velk::Vector3 aimed = release->GetReleasePos();
  EXPECT_NEAR(aimed.z, 0.0f, 1e-3f);
  // The first point is at camera height, so its ray runs level and never meets the ground. The
  // second lies higher, so its ray climbs and would meet the ground plane only behind the camera.
  for (const velk::Vector3& sky :
       {velk::Vector3(0.0f, 5.0f, 10.0f), velk::Vector3(3.0f, 9.0f, 0.0f)}) {
    const velk::Vector3 screen = camera->WorldToScreenPoint(sky);
    velk::Input::InjectTouch(1, velk::TouchPhase::Moved, {screen.x, screen.y});
    velk::Input::BeginFrame();
    release->Tick(kStep);
    EXPECT_EQ(release->GetReleasePos(), aimed) << "the touch is ignored";
  }
  // The ignored touches do not end the aim either: bullet time is still on until the cancel.
  EXPECT_TRUE(release->GetIsBulletTime());
  release->CancelSkill();
}

TEST_F(AimPreviewTest, ThePlacementAreaLeavesOutCellsUnderTowersAndOffTheFloor) {
  // A null drawing device of an upright phone, so that the camera's corners reach the ground.
  velk::GraphicsDeviceOptions options;
  options.backend = velk::GraphicsBackend::Null;
  options.width = 540;
  options.height = 960;
  // Created before the camera and kept until the test ends, since the size of the placement area
  // depends on the screen's shape.
  std::unique_ptr<velk::GraphicsDevice> device = velk::GraphicsDevice::Create(options);
  CameraAbove();
  Velk::ShootingGame::ShootCameraManager::Instance();
  velk::test::ServeTemplate("Models/test/tower");
  Run("heroRows[25] = {id = 25, chaType = 3, modelPath = 'Models/test/tower'}");
  ChaState* hero = Place(2, {-4.0f, 0.0f, 0.0f});
  Tower({4.0f, 0.0f, 4.0f});
  Button(hero, 1, ", param1 = 25, releaseParam1 = 2, releaseParam2 = 2");
  release->EnterLevel();
  velk::test::PumpLoads();
  // The placement grid read below belongs to a running aim, so the aim is started first.
  release->StartReleaseSkillById(nullptr, 0, 0);

  const int columns = release->GetGridXSize();
  const int rows = release->GetGridYSize();
  // A grid this large has cells on the tower as well as on free ground. A smaller one could pass
  // the loop below without testing anything.
  ASSERT_GT(columns, 10);
  ASSERT_GT(rows, 10);
  ASSERT_NE(release->GetGridMesh(), nullptr);
  ASSERT_NE(release->GetGridObject(), nullptr);
  const velk::Vector3 origin = release->GetGridObject()->GetTransform()->GetPosition();
  const std::vector<int> triangles = release->GetGridMesh()->GetTriangles();
  // Six indices per cell, hidden cells included. The assertion also keeps the indexing in the loop
  // within the array.
  ASSERT_EQ(triangles.size(), size_t(columns * rows * 6));
  int drawn = 0;
  int hidden = 0;
  for (int i = 0; i < rows; ++i) {
    for (int k = 0; k < columns; ++k) {
      // A row has one vertex more than it has cells, so c is the cell's lower left vertex. With 12
      // columns, cell k = 2 of row i = 1 has c = 1 * 13 + 2 = 15.
      const int c = i * (columns + 1) + k;
      // A drawn cell is wound c, c + columns + 1, c + 1, so its second index tells it from a
      // hidden one. In the example that is entry (12 + 2) * 6 + 1 = 85, which holds 28 when the
      // cell is drawn.
      const bool up = triangles[size_t((i * columns + k) * 6 + 1)] == c + columns + 1;
      // The grid object's position is the corner of cell (0, 0); half a cell more gives the
      // centre.
      const float x = origin.x + float(k) + 0.5f;
      const float z = origin.z + float(i) + 0.5f;
      // A 0.9 cell meets the standing tower's 1.9 footprint within 1.4 of its centre; the floor
      // ends at 10, its walkable part a little inside that, and the cells on that edge are left
      // to the navigation mesh.
      const bool underTower = std::fabs(x - 4.0f) < 1.35f && std::fabs(z - 4.0f) < 1.35f;
      // The limits on both sides leave a band untested: 1.35 to 1.45 around the tower's limit of
      // 1.4, and 9 to 10.3 at the floor's edge. Cells there may go either way by rounding or by
      // the baked mesh.
      const bool offFloor = std::fabs(x) > 10.3f || std::fabs(z) > 10.3f;
      const bool onFloor = std::fabs(x) < 9.0f && std::fabs(z) < 9.0f;
      if (underTower || offFloor) {
        EXPECT_FALSE(up) << "cell at " << x << ", " << z;
        ++hidden;
      } else if (onFloor && (std::fabs(x - 4.0f) > 1.45f || std::fabs(z - 4.0f) > 1.45f)) {
        EXPECT_TRUE(up) << "cell at " << x << ", " << z;
        ++drawn;
      }
    }
  }
  // Counting guards against a loop in which no cell met either condition, which would otherwise
  // pass without a single check.
  EXPECT_GT(drawn, 50);
  EXPECT_GE(hidden, 4);
  release->CancelSkill();
  // Leaving the level drops the grid object; cancelling the aim alone is not checked for that.
  release->QuitLevel();
  EXPECT_EQ(release->GetGridObject(), nullptr);
}

TEST_F(AimPreviewTest, AFailedPreviewIsLoggedAndTheLevelGoesOnWithoutIt) {
  ChaState* hero = Place(2, velk::Vector3::Zero());
  // The direction arrow's assets are not served.
  Button(hero, 3, ", releaseParam1 = 4");
  Button(hero, 2, ", releaseDistance = 5");
  release->EnterLevel();
  velk::test::PumpLoads();
  // A failed load still counts as finished, otherwise one missing asset would keep the level
  // waiting for ever.
  EXPECT_TRUE(release->GetPreLoadFinish());
  EXPECT_EQ(release->GetPreviewObject(3), nullptr);
  // The circle's button comes after the failing one, so its preview also shows that the loading
  // went on past the failure.
  EXPECT_NE(release->GetPreviewObject(2), nullptr);
  // A direction aim without its arrow still aims and releases.
  release->StartClickReleaseSkillById(nullptr, 0);
  release->Tick(kStep);
  EXPECT_TRUE(release->GetPutValid());
  release->CancelSkill();

  // Leaving the level drops the previews and clears the finished flag, so a level entered later
  // cannot take the old state for its own.
  release->QuitLevel();
  EXPECT_EQ(release->GetPreviewObject(2), nullptr);
  EXPECT_FALSE(release->GetPreLoadFinish());
}

}  // namespace
}  // namespace shoot_skill_test
