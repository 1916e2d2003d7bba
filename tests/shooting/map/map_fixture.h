// A small walkable arena for the shooting map's tests: a 20 x 20 floor around the origin with a
// wall along z from -10 to 2 at x = 0 (a gap from z = 2 to 10), and a 4 x 4 island at x = 30 that
// no path reaches. The level's managers are ended, and the scene cleared, after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/math/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/dynamic_obstacle_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/character/character_manager.h"

namespace map_test {

using namespace Velk::ShootingGame;
using velk::Vector3;

class MapArena : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Random::InitState(7);
    Box({0, -0.5f, 0}, {20, 1, 20});
    Box({0, 1.5f, -4}, {1, 3, 12}, "ShootWall");
    Box({30, -0.5f, 0}, {4, 1, 4});
    _data = velk::NavMeshData::BakeScene(velk::NavMeshBuildSettings{});
    velk::NavMesh::AddNavMeshData(_data.Get());
  }
  void TearDown() override {
    EndManagers();
    velk::NavMesh::RemoveAllNavMeshData();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  static void EndManagers() {
    if (auto* m = DynamicGroupManager::TryInstance()) m->DestroySelf();
    if (auto* m = CharacterManager::TryInstance()) m->DestroySelf();
    if (auto* m = DynamicObstacleManager::TryInstance()) m->DestroySelf();
    if (auto* m = DynamicViewManager::TryInstance()) m->DestroySelf();
    if (auto* m = DynamicColliderManager::TryInstance()) m->DestroySelf();
    if (auto* m = DynamicUnitManager::TryInstance()) m->DestroySelf();
  }

  static void Box(Vector3 position, Vector3 size, const std::string& tag = "") {
    velk::SceneObject* object = velk::SceneObject::Create("box");
    object->GetTransform()->SetPosition(position);
    object->AddComponent<velk::BoxCollider>()->SetSize(size);
    if (!tag.empty()) object->SetTag(tag);
  }

  velk::Ref<velk::NavMeshData> _data;
};

}  // namespace map_test
