/*
 * Checks which virtual camera is live and that the brain hands its position and field of view to
 * the real camera. The fixture's helper builds virtual cameras as scene objects. The test changes
 * their priority or state, then calls ManualUpdate before it reads the brain or the camera again.
 */
#include "engine/gfx/virtual_camera.h"

#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk::test {
namespace {

class VirtualCameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
  }
  static VirtualCamera* Virtual(const char* name, Vector3 at, float fov, int priority) {
    SceneObject* object = SceneObject::Create(name);
    object->GetTransform()->SetPosition(at);
    auto* lens = object->AddComponent<VirtualCamera>();
    lens->SetFieldOfView(fov);
    lens->SetPriority(priority);
    return lens;
  }
};

TEST_F(VirtualCameraTest, TheBrainTakesThePoseOfTheLiveVirtualCamera) {
  SceneObject* engine = SceneObject::Create("Camera");
  Camera* camera = engine->AddComponent<Camera>();
  auto* brain = engine->AddComponent<CameraBrain>();
  // With no virtual camera in the scene the update must pass without one and report null.
  brain->ManualUpdate();
  EXPECT_EQ(brain->GetActiveVirtualCamera(), nullptr);

  VirtualCamera* low = Virtual("Low", {1, 2, 3}, 20, 5);
  VirtualCamera* high = Virtual("High", {4, 5, 6}, 40, 9);
  VirtualCamera* tie = Virtual("Tie", {7, 8, 9}, 50, 9);
  EXPECT_EQ(VirtualCamera::Live(), tie) << "of equal priorities the one enabled last";
  // Without the tie, 9 beats 5 and `high` is live.
  tie->SetEnabled(false);
  brain->ManualUpdate();
  EXPECT_EQ(brain->GetActiveVirtualCamera(), high);
  EXPECT_EQ(camera->GetTransform()->GetPosition(), Vector3(4, 5, 6));
  EXPECT_EQ(camera->GetFieldOfView(), 40.0f);

  // Switching off the whole object, not just the component, also removes its camera from the
  // choice.
  high->GetSceneObject()->SetActive(false);
  brain->ManualUpdate();
  EXPECT_EQ(brain->GetActiveVirtualCamera(), low);
  EXPECT_EQ(camera->GetTransform()->GetPosition(), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace velk::test
