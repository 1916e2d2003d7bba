/*
 * Builds small scenes of colliders and checks what rays, box casts and overlap queries report
 * about them. Most tests drop a ray from y = 10, so the expected distance is 10 less the height of
 * the surface. No test steps a simulation: a change to a transform, shape, layer or switch must
 * show in the very next query. The later grid test repeats such changes at random and compares the
 * nearest hits with a simple model kept beside the scene.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "engine/gfx/mesh.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

class PhysicsTest : public ::testing::Test {
 protected:
  // The scenes are global, so objects left by one test would be hit by the rays of the next.
  void TearDown() override {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
  }
  static SceneObject* Object(const char* name, Vector3 position, int layer = 0) {
    SceneObject* object = SceneObject::Create(name);
    object->GetTransform()->SetPosition(position);
    object->SetLayer(layer);
    return object;
  }
  static BoxCollider* Box(const char* name, Vector3 position, Vector3 size, int layer = 0) {
    auto* box = Object(name, position, layer)->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
  }
  // A set drops order and repeats, so comparisons don't depend on the order of hits; objects in
  // one test need different names for this to tell them apart.
  static std::set<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::set<std::string> names;
    for (const auto& hit : hits)
      names.insert(hit.GetSceneObject()->GetName());
    return names;
  }
  static Ray Down(float x, float z) { return Ray({x, 10.0f, z}, {0.0f, -1.0f, 0.0f}); }
};

TEST_F(PhysicsTest, RaysHitEachColliderKindAtItsSurface) {
  Box("box", {0, 0, 0}, {2, 2, 2});
  auto* sphere = Object("sphere", {10, 0, 0})->AddComponent<SphereCollider>();
  sphere->SetRadius(1.5f);
  Ref<Mesh> quad = MakeRef<Mesh>();
  std::vector<Vector3> corners = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  // This winding makes the cross product of the first two edges point up, which gives the upward
  // normal expected below. The object stands at y = 1, and so does the surface.
  std::vector<int> triangles = {0, 1, 2, 0, 2, 3};
  quad->SetVertices(corners);
  quad->SetTriangles(triangles);
  Object("mesh", {20, 1, 0})->AddComponent<MeshCollider>()->SetSharedMesh(quad.Get());
  // A flat box, as the ground quads of the world carry.
  Box("flat", {30, 0.5f, 0}, {4, 0, 4});

  struct Case {
    float x;
    const char* name;
    float surfaceY;
  };
  for (Case c :
       {Case{0, "box", 1.0f}, {10, "sphere", 1.5f}, {20, "mesh", 1.0f}, {30, "flat", 0.5f}}) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Down(c.x, 0), hit));
    EXPECT_EQ(hit.GetSceneObject()->GetName(), c.name);
    EXPECT_NEAR(hit.point.y, c.surfaceY, 1e-3f);
    EXPECT_NEAR(hit.distance, 10.0f - c.surfaceY, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  }
  // x = 5 lies in the gap between the box, which ends at 1, and the sphere, which begins at 8.5.
  EXPECT_FALSE(Physics::Raycast(Down(5, 0)));
  // A flat box is hit from below too.
  RaycastHit below;
  ASSERT_TRUE(Physics::Raycast(Ray({30, -5, 0}, {0, 1, 0}), below));
  EXPECT_NEAR(below.normal.y, -1.0f, 1e-3f);
}

TEST_F(PhysicsTest, RotatedAndScaledShapesAndUnlimitedLength) {
  // Placed far out to show that a ray without a given length has no short default reach: the near
  // face is at 5000 - 2 = 4998, and the limit of 4000 further down stops short of it.
  BoxCollider* box = Box("box", {0, 0, 5000}, {1, 1, 1});
  box->GetTransform()->SetLocalScale({4, 1, 1});
  box->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
  // Turned a quarter about y, the long axis lies along z: a ray along x meets it 0.5 from its
  // centre, one along z 2 from it.
  RaycastHit side;
  ASSERT_TRUE(Physics::Raycast(Ray({-100, 0, 5000}, {1, 0, 0}), side));
  EXPECT_NEAR(side.point.x, -0.5f, 1e-3f);
  RaycastHit end;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), end));
  EXPECT_NEAR(end.distance, 4998.0f, 1e-2f);
  EXPECT_NEAR(end.normal.z, -1.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 4000.0f));
  // A ray without a direction hits nothing.
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0})));
}

TEST_F(PhysicsTest, LayerMasksTriggersAndInactiveObjects) {
  // The four boxes stand in one column, so from above a ray meets off, ignored, trigger and ground
  // in turn. Each query below leaves out some of them, and the nearest one left shows which rule
  // applied.
  Box("ground", {0, 0, 0}, {10, 1, 10}, 8);
  BoxCollider* trigger = Box("trigger", {0, 3, 0}, {1, 1, 1});
  trigger->SetTrigger(true);
  Box("ignored", {0, 6, 0}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
  BoxCollider* off = Box("off", {0, 8, 0}, {1, 1, 1});
  off->GetSceneObject()->SetActive(false);

  RaycastHit hit;
  // By default triggers count as hits, while the ignore-raycast layer is left out.
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
  EXPECT_EQ(hit.GetSceneObject()->GetName(), "trigger");
  // The final false leaves triggers out, so the ray goes on to the ground.
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit, Physics::kUnlimited, Physics::kDefaultRaycastLayers,
                               false));
  EXPECT_EQ(hit.GetSceneObject()->GetName(), "ground");
  // The mask has one bit per layer; 1 << 8 accepts layer 8 alone, where the ground is.
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit, Physics::kUnlimited, 1 << 8));
  EXPECT_EQ(hit.GetSceneObject()->GetName(), "ground");
  // Asking for all layers brings the ignored box back, but an inactive object stays out under any
  // mask.
  EXPECT_EQ(Names(Physics::RaycastAll(Down(0, 0), Physics::kUnlimited, Physics::kAllLayers)),
            (std::set<std::string>{"ground", "trigger", "ignored"}));

  // Layers are read when the query runs; a disabled collider leaves at once.
  hit.GetSceneObject()->SetLayer(3);
  EXPECT_FALSE(Physics::Raycast(Down(0, 0), 1e6f, 1 << 8));
  off->GetSceneObject()->SetActive(true);
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
  EXPECT_EQ(hit.GetSceneObject()->GetName(), "off");
  off->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
  EXPECT_EQ(hit.GetSceneObject()->GetName(), "trigger");
}

TEST_F(PhysicsTest, MovesAndShapeChangesCountAtOnce) {
  BoxCollider* box = Box("box", {0, 0, 0}, {1, 1, 1});
  SceneObject* parent = Object("parent", {0, 0, 0});
  EXPECT_TRUE(Physics::Raycast(Down(0, 0)));

  box->GetTransform()->SetPosition({5, 0, 0});
  EXPECT_FALSE(Physics::Raycast(Down(0, 0)));
  EXPECT_TRUE(Physics::Raycast(Down(5, 0)));

  // A move of an ancestor moves the collider too.
  box->GetTransform()->SetParent(parent->GetTransform());
  // The box is at 5 under a parent at the origin, so moving the parent to -5 brings it back to 0.
  parent->GetTransform()->SetPosition({-5, 0, 0});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Down(5, 0)));
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));

  // The height of 4 puts the top at 2. Raising the centre by 1 then gives a top of 3 and a bottom
  // of -1.
  box->SetSize({1, 4, 1});
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  box->SetCenter({0, 1, 0});
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
  Bounds bounds = box->GetBounds();
  EXPECT_NEAR(bounds.Max().y, 3.0f, 1e-3f);
  EXPECT_NEAR(bounds.Min().y, -1.0f, 1e-3f);

  // Colliders of one size share a shape: a twin of the box's first size keeps it while the box
  // changes, and a scale of its own does not reach the box.
  BoxCollider* twin = Box("twin", {20, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(Physics::Raycast(Down(20, 0), hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  // The centre is still raised by 1, so the box's top is at 1.5, while the twin's doubled height
  // puts its own at 1.
  box->SetSize({1, 1, 1});
  twin->GetTransform()->SetLocalScale({1, 2, 1});
  ASSERT_TRUE(Physics::Raycast(Down(20, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
  // Destroying one user of a shared shape must leave the other's intact.
  twin->GetSceneObject()->Destroy();
  EXPECT_NEAR(box->GetBounds().Max().y, 1.5f, 1e-3f);

  // A destroyed object leaves the world; a hit taken before turns null.
  box->GetSceneObject()->Destroy();
  EXPECT_FALSE(Physics::Raycast(Down(0, 0)));
  EXPECT_EQ(hit.GetSceneObject(), nullptr);
}

TEST_F(PhysicsTest, AllHitsGiveOneHitPerCollider) {
  Box("a", {0, 0, 0}, {1, 1, 1});
  Box("b", {0, 3, 0}, {1, 1, 1});
  Object("c", {0, 6, 0})->AddComponent<SphereCollider>();
  Box("aside", {4, 3, 0}, {1, 1, 1});
  std::vector<RaycastHit> hits = Physics::RaycastAll(Down(0, 0));
  EXPECT_EQ(Names(hits), (std::set<std::string>{"a", "b", "c"}));
  for (const auto& hit : hits)
    EXPECT_NEAR(hit.distance, 10.0f - hit.point.y, 1e-3f);
  // The box aside is at x = 4 but z = 0, so a ray at z = 8 passes it.
  EXPECT_TRUE(Physics::RaycastAll(Down(4, 8)).empty());
}

TEST_F(PhysicsTest, BoxCastsAndOverlaps) {
  Box("wall", {0, 0, 10}, {10, 4, 1});
  Box("far", {0, 0, 30}, {1, 1, 1});
  Box("aside", {20, 0, 10}, {1, 1, 1});
  // The second argument is half the box's size. Its front starts at z = 1 and the wall's face is
  // at 9.5, hence the distance of 8.5 and the contact at 9.5.
  std::vector<RaycastHit> hits = Physics::BoxCastAll({0, 0, 0}, {1, 1, 1}, {0, 0, 1});
  EXPECT_EQ(Names(hits), (std::set<std::string>{"wall", "far"}));
  RaycastHit nearest;
  ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, nearest));
  EXPECT_EQ(nearest.GetSceneObject()->GetName(), "wall");
  EXPECT_NEAR(nearest.distance, 8.5f, 1e-2f);
  EXPECT_NEAR(nearest.point.z, 9.5f, 1e-2f);
  // Turned a quarter about y, a long thin box reaches the one aside.
  Quaternion turned = Quaternion::Euler(0, 90, 0);
  // The half length of 20 now lies along x and reaches the aside box, which begins at 19.5. The
  // limit of 15 keeps the far box, at 29.5, out.
  EXPECT_EQ(Names(Physics::BoxCastAll({0, 0, 0}, {0.1f, 0.1f, 20.0f}, {0, 0, 1}, turned, 15.0f)),
            (std::set<std::string>{"wall", "aside"}));
  // Unturned, the same box reaches from z = -45 to -5. Moved by 15 its front gets to 10, just into
  // the wall, and it stays too thin in x to touch the aside box.
  EXPECT_EQ(Names(Physics::BoxCastAll({0, 0, -25}, {0.1f, 0.1f, 20.0f}, {0, 0, 1}, {}, 15.0f)),
            (std::set<std::string>{"wall"}));

  auto names = [](const std::vector<Collider*>& colliders) {
    std::set<std::string> out;
    for (Collider* collider : colliders)
      out.insert(collider->GetName());
    return out;
  };
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 9}, 1.0f)), (std::set<std::string>{"wall"}));
  // Half sizes again: x runs from 0 to 20, which overlaps the wall's right part and the aside
  // box's left edge.
  EXPECT_EQ(names(Physics::OverlapBox({10, 0, 10}, {10, 1, 1})),
            (std::set<std::string>{"wall", "aside"}));
  EXPECT_TRUE(Physics::OverlapBox({0, 0, 20}, {1, 1, 1}).empty());
}

// Enough colliders that the broadphase rebuilds its trees and moves colliders at rest between
// them. Seeded changes of every kind run between rounds of rays, and each ray's nearest hit must
// agree with a plain model of the grid: boxes in columns of three levels, the highest that the
// query accepts being the one hit.
TEST_F(PhysicsTest, ManyCollidersAgreeWithTheirModelThroughEveryChange) {
  constexpr int kSide = 24;
  constexpr int kLevels = 3;
  constexpr int kLayers[] = {0, 8, Physics::kIgnoreRaycastLayer};
  // What the model believes about one place in the grid. A null box means the place is empty, and
  // `on` stands for the enabled and active switches together.
  struct Slot {
    BoxCollider* box = nullptr;
    bool trigger = false;
    int layer = 0;
    bool on = true;
  };
  std::vector<std::array<Slot, kLevels>> cells(kSide * kSide);
  std::mt19937 random(11);
  // A plain remainder is used because the standard fixes the generator's numbers but not those of
  // its distributions, so the sequence is the same with any library.
  auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
  auto position = [](int cell, int level) {
    // NOLINTNEXTLINE(bugprone-integer-division): the cell's row
    return Vector3(2.0f * (cell % kSide), 3.0f * level, 2.0f * (cell / kSide));
  };
  auto place = [&](int cell, int level) {
    Slot& slot = cells[cell][level];
    // Resets the whole record, so a new box starts on and not a trigger; its layer is then read
    // back from the object.
    slot = {Box(std::to_string(cell * kLevels + level).c_str(), position(cell, level), {1, 1, 1},
                kLayers[pick(3)])};
    slot.layer = slot.box->GetSceneObject()->GetLayer();
  };
  for (int cell = 0; cell < kSide * kSide; ++cell)
    place(cell, pick(kLevels));

  auto expected = [&](int cell, int mask, bool triggers) -> std::optional<int> {
    // Goes from the top down, as the ray does, so the first acceptable box is the nearest.
    for (int level = kLevels - 1; level >= 0; --level) {
      const Slot& slot = cells[cell][level];
      if (slot.box && slot.on && (mask & (1 << slot.layer)) && (triggers || !slot.trigger))
        return level;
    }
    return std::nullopt;
  };
  // The ASSERT macros return from this lambda, so it must return nothing.
  auto check = [&](int round) {
    for (int cell = 0; cell < kSide * kSide; ++cell) {
      // One query takes the default layers with triggers, the other layer 8 without, so changes of
      // layer and trigger both show up.
      for (auto [mask, triggers] :
           {std::pair{Physics::kDefaultRaycastLayers, true}, std::pair{1 << 8, false}}) {
        Ray ray(position(cell, 0) + Vector3(0, 10, 0), {0, -1, 0});
        RaycastHit hit;
        bool hitSomething = Physics::Raycast(ray, hit, Physics::kUnlimited, mask, triggers);
        std::optional<int> level = expected(cell, mask, triggers);
        ASSERT_EQ(hitSomething, level.has_value()) << "round " << round << " cell " << cell;
        if (!level) continue;
        ASSERT_EQ(hit.GetCollider(), cells[cell][*level].box) << "round " << round;
        // Tops are at 3 * level + 0.5: a hit on level 2 is 10 - 6.5 = 3.5 away.
        ASSERT_NEAR(hit.distance, 10.0f - (3.0f * *level + 0.5f), 1e-3f);
      }
    }
  };
  check(0);
  for (int round = 1; round <= 12; ++round) {
    for (int change = 0; change < 40; ++change) {
      int cell = pick(kSide * kSide);
      int level = pick(kLevels);
      Slot& slot = cells[cell][level];
      // An empty place gets a new box, which makes up for those destroyed along the way.
      if (!slot.box) {
        place(cell, level);
        continue;
      }
      switch (pick(5)) {
        case 0: {
          int toCell = pick(kSide * kSide);
          int toLevel = pick(kLevels);
          // The break leaves the switch only. A taken place, the box's own included, cancels the
          // move, as two boxes in one place would leave the nearest hit undecided.
          if (cells[toCell][toLevel].box) break;
          slot.box->GetTransform()->SetPosition(position(toCell, toLevel));
          // Moves the record and empties the old place in one step, so the model never lists a box
          // twice.
          cells[toCell][toLevel] = std::exchange(slot, {});
          break;
        }
        case 1:
          slot.on = !slot.on;
          if (pick(2))
            slot.box->SetEnabled(slot.on);
          else
            slot.box->GetSceneObject()->SetActive(slot.on);
          // Both switches are put back on together so that each is only ever off alone.
          if (slot.on) {
            slot.box->SetEnabled(true);
            slot.box->GetSceneObject()->SetActive(true);
          }
          break;
        case 2:
          slot.box->GetSceneObject()->Destroy();
          // Cleared at once, because the destroyed box must be gone from queries without waiting
          // for the end of a frame.
          slot = {};
          break;
        case 3:
          slot.layer = kLayers[pick(3)];
          slot.box->GetSceneObject()->SetLayer(slot.layer);
          break;
        default:
          slot.trigger = !slot.trigger;
          slot.box->SetTrigger(slot.trigger);
          break;
      }
    }
    check(round);
  }
}

TEST_F(PhysicsTest, BadMeshesHitNothing) {
  Ref<Mesh> mesh = MakeRef<Mesh>();
  auto* collider = Object("mesh", {0, 0, 0})->AddComponent<MeshCollider>();
  EXPECT_FALSE(Physics::Raycast(Down(0, 0)));
  collider->SetSharedMesh(mesh.Get());
  EXPECT_FALSE(Physics::Raycast(Down(0, 0)));
  std::vector<Vector3> corners = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
  mesh->SetVertices(corners);
  std::vector<int> triangles = {0, 1, 2};
  mesh->SetTriangles(triangles);
  // Set again now that the mesh has geometry, so the test doesn't depend on the collider noticing
  // a change made in place.
  collider->SetSharedMesh(mesh.Get());
  // The triangle covers the half of the square where z is at least x. The point (0, 0) lies right
  // on its slanted edge, so the ray is moved to x = -0.5, well inside.
  EXPECT_TRUE(Physics::Raycast(Down(-0.5f, 0)));
  collider->SetSharedMesh(nullptr);
  EXPECT_FALSE(Physics::Raycast(Down(-0.5f, 0)));
}

}  // namespace
}  // namespace velk
