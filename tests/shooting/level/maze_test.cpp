// The maze board: taps report the tile under them or nothing, and tiles darken and brighten.
#include <gtest/gtest.h>

#include "../fixture/arena_fixture.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/physics/collider.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/maze/shoot_maze_helpers.h"

namespace shooting_test {
namespace {

// Builds a small scene with a tagged camera and a raycast helper, then checks the event each tap
// sends and the colour a tile gets. A tap goes from a screen position through the camera to the
// maze layer, and its result reaches the scripts as an event with the helper's id. The tiles carry
// a collider for the taps and a renderer for the colours.
class MazeTest : public ArenaWorld {
 protected:
  void SetUp() override {
    velk::GraphicsDeviceOptions options;
    // The null backend gives the renderers a device without a window or real drawing.
    options.backend = velk::GraphicsBackend::Null;
    options.width = 64;
    options.height = 64;
    device = velk::GraphicsDevice::Create(options);
    ArenaWorld::SetUp();
    velk::SceneObject* eye = velk::SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<velk::Camera>();
    camera->SetAspect(1.0f);
    // Ten up and ten back with a pitch of 45 degrees aims the camera exactly at the origin, so the
    // centre of the 64 x 64 screen, (32, 32), meets a tile placed there.
    eye->GetTransform()->SetPosition({0, 10, -10});
    eye->GetTransform()->SetEulerAngles({45, 0, 0});
    helper = velk::SceneObject::Create("area")->AddComponent<ShootMazeRaycastHelper>();
    helper->id = 4;
  }
  void TearDown() override {
    ArenaWorld::TearDown();
    // Released after the world, so that its renderers and materials never outlive the device.
    device.reset();
  }
  /// A tile on the maze layer, a box of 4 x 4 lying on the ground at `centre`.
  velk::SceneObject* Tile(velk::Vector3 centre) {
    velk::SceneObject* tile = velk::SceneObject::Create("tile");
    tile->GetTransform()->SetPosition(centre);
    tile->AddComponent<velk::BoxCollider>()->SetSize({4, 0.2f, 4});
    tile->SetLayer(Velk::ShootingGame::GameDefine::LayerOf("MazeLayer"));
    tile->AddComponent<velk::MeshRenderer>();
    return tile;
  }

  std::unique_ptr<velk::GraphicsDevice> device;
  velk::Camera* camera = nullptr;
  ShootMazeRaycastHelper* helper = nullptr;
};

TEST_F(MazeTest, ATapSendsTheTileUnderItOrNothing) {
  Tile({0, 0, 0});
  AddWall({0, 0, 0}, {60, 0.1f, 60});  // on the default layer, which taps do not see
  ClearEvents();
  helper->Tap({32, 32});
  // Row 63 is at the edge of the screen, away from the tile, which reaches only 2 units from the
  // origin.
  helper->Tap({32, 63});
  std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 2u);
  // A search that may match only at position 0 is a test of the beginning: the event, the helper's
  // id 4, then the tile, whose text is not fixed.
  EXPECT_EQ(events[0].rfind("10201 4 ", 0), 0u);
  EXPECT_NE(events[0], "10201 4 nil") << "the tile under the centre of the screen";
  EXPECT_EQ(events[1], "10201 4 nil") << "a tap that misses every tile still reports";
}

TEST_F(MazeTest, ATileDarkensOnceAndBrightensToWhite) {
  velk::SceneObject* tile = Tile({0, 0, 0});
  auto* renderer = tile->GetComponent<velk::MeshRenderer>();
  auto block = velk::MakeRef<velk::MaterialPropertyBlock>();
  // Darkening twice must give the same colour as once, so the shade is set and not multiplied
  // again.
  for (bool dark : {true, true, false}) {
    ShootMazeTileColorHelper::ChangeTileDark(tile->GetTransform(), dark);
    // The colour is read from the renderer's property block, where the helper puts it, and not
    // from a material.
    renderer->GetPropertyBlock(*block);
    velk::Color expected = dark ? velk::Color(0.72f, 0.7f, 0.6f, 1) : velk::Color::White();
    EXPECT_EQ(block->GetColor("_MainColor"), expected) << dark;
  }
  // A missing tile is accepted: the call has to return, and there is nothing to compare.
  ShootMazeTileColorHelper::ChangeTileDark(nullptr, true);
}

}  // namespace
}  // namespace shooting_test
