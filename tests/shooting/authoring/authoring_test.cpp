/*
 * Checks the level-authoring components by building them under a root and reading back their ids,
 * sizes, previews and outlines. The fixture makes a fresh root for each test, and a helper adds
 * groups whose members are created by kind. The root hands out ids from one counter per kind and
 * records them by object identity, so the id tests depend on the order in which components are
 * created. Previews and the root's return to the origin only show after a frame tick, while ids
 * and outlines are read straight after the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../assets/served_templates.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/authoring/shoot_components.h"
#include "shooting/authoring/shoot_root.h"

namespace authoring_test {
namespace {

using namespace Velk::ShootingGame;

class AuthoringTest : public ::testing::Test {
 protected:
  void SetUp() override { root = velk::SceneObject::Create("Level")->AddComponent<ShootRoot>(); }
  void TearDown() override {
    // The scene goes before the heap's frame-end flush. Nothing may use the fixture's root pointer
    // after this, and the next test's SetUp assigns a new one.
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  /// A group under the root carrying a component of each kind given.
  velk::SceneObject* Group(const std::vector<EMapDynamicObjType>& kinds = {}) {
    // CreatGroup must return an object that already carries a ShootGroup, because the loop uses
    // that component without a null check. With no kinds given, the group stays as CreatGroup made
    // it.
    velk::SceneObject* group = root->CreatGroup("group");
    for (EMapDynamicObjType kind : kinds)
      group->GetComponent<ShootGroup>()->AddShootByEnum(kind);
    return group;
  }

  ShootRoot* root = nullptr;
};

TEST_F(AuthoringTest, NewComponentsTakeTheNextIdOfTheirKind) {
  using Kind = EMapDynamicObjType;
  // Group is left out of the list because CreatGroup has already given each object its group id.
  const std::vector<Kind> all{Kind::View, Kind::Obstacle, Kind::Collider, Kind::Enemy};
  velk::SceneObject* first = Group(all);
  velk::SceneObject* second = Group(all);
  EXPECT_EQ(first->GetComponent<ShootGroup>()->GroupId, 1001);
  EXPECT_EQ(second->GetComponent<ShootGroup>()->GroupId, 1002);
  // Each kind counts in a thousand of its own, so ids of different kinds do not disturb each
  // other: the first view gets 2001 and the second 2002, while obstacles go from 3001 to 3002.
  const struct {
    Kind kind;
    int firstId;
  } rows[] = {
      {Kind::View, 2001}, {Kind::Obstacle, 3001}, {Kind::Collider, 4001}, {Kind::Enemy, 5001}};
  // Any kind without its own case is read as an enemy, so a new row for another kind needs a case
  // here first.
  const auto idOf = [](velk::SceneObject* group, Kind kind) {
    switch (kind) {
      case Kind::View:
        return group->GetComponent<ShootView>()->ViewId;
      case Kind::Obstacle:
        return group->GetComponent<ShootObstacle>()->ObstacleId;
      case Kind::Collider:
        return group->GetComponent<ShootCollider>()->ColliderId;
      default:
        return group->GetComponent<ShootEnemy>()->EnemyId;
    }
  };
  for (const auto& row : rows) {
    EXPECT_EQ(idOf(first, row.kind), row.firstId) << int(row.kind);
    EXPECT_EQ(idOf(second, row.kind), row.firstId + 1) << int(row.kind);
  }
  // The root knows each component by its object.
  EXPECT_EQ(root->enemyDic.at(ShootRoot::IdentityOf(*second)), 5002);
}

TEST_F(AuthoringTest, AHeldIdIsKeptUnlessTakenAndACopyGetsFreshIds) {
  velk::SceneObject* authored = velk::SceneObject::Create("authored");
  // Keeping the object inactive while the component is added leaves room to write 5040 before
  // activation. Activating it then meets an id that is already held and free, which is the case
  // under test.
  authored->SetActive(false);
  authored->GetTransform()->SetParent(root->GetTransform(), false);
  auto* spawner = authored->AddComponent<ShootEnemy>();
  spawner->EnemyId = 5040;
  authored->SetActive(true);
  EXPECT_EQ(spawner->EnemyId, 5040);
  // Counting goes on above the largest held id.
  EXPECT_EQ(Group({EMapDynamicObjType::Enemy})->GetComponent<ShootEnemy>()->EnemyId, 5041);

  // The copy starts with the original's 5040, which is taken, and 5041 went to the group just
  // above, so the counter gives it 5042.
  velk::SceneObject* copy = velk::SceneObject::Instantiate(*authored, root->GetTransform());
  EXPECT_EQ(copy->GetComponent<ShootEnemy>()->EnemyId, 5042);
  EXPECT_EQ(spawner->EnemyId, 5040);

  // A forced id stands even when another component holds it.
  copy->GetComponent<ShootEnemy>()->SetConstID(5040);
  EXPECT_EQ(copy->GetComponent<ShootEnemy>()->EnemyId, 5040);
  // SetConstID has to change both the component's field and the root's record, or the two would
  // disagree about the same object.
  EXPECT_EQ(root->enemyDic.at(ShootRoot::IdentityOf(*copy)), 5040);
}

TEST_F(AuthoringTest, TheRootsIdOperations) {
  const auto outside = static_cast<EMapDynamicObjType>(7);
  // For a kind the root does not count, both operations hand back the id they were given, here 99,
  // and record nothing that the later checks would see.
  EXPECT_EQ(root->GetParamIDByEnum(outside, 12, 99), 99);
  EXPECT_EQ(root->SetParamIDByEnum(outside, 12, 99), 99);
  // Asking twice for one object answers its recorded id; a held id of 0 takes the counter.
  EXPECT_EQ(root->GetParamIDByEnum(EMapDynamicObjType::Group, 12, 0), 1001);
  // The record wins over the held id: object 12 already has 1001, so the 1500 is ignored.
  EXPECT_EQ(root->GetParamIDByEnum(EMapDynamicObjType::Group, 12, 1500), 1001);
  EXPECT_EQ(root->GetMaxID(EMapDynamicObjType::View, {}), 2001);
  // An empty record yields the kind's first id; otherwise the result is one above the largest
  // value, whatever the key order: 2007 gives 2008.
  EXPECT_EQ(root->GetMaxID(EMapDynamicObjType::View, {{1, 2007}, {2, 2003}}), 2008);
  root->SetParamIDByEnum(EMapDynamicObjType::Collider, 40, 4010);
  // SetMaxID derives the counters again from the records. The collider recorded as 4010 moves its
  // counter to 4011, and obstacles, having no record, stay at 3001.
  root->SetMaxID();
  EXPECT_EQ(root->collloder_id, 4011);
  EXPECT_EQ(root->obstacle_id, 3001);
}

TEST_F(AuthoringTest, AreasGetAUnitSizeAndGroupsAddAndRemoveTheirMembers) {
  velk::SceneObject* group = Group(
      {EMapDynamicObjType::Obstacle, EMapDynamicObjType::Collider, EMapDynamicObjType::Group});
  auto* obstacle = group->GetComponent<ShootObstacle>();
  // Size and radius are never set here, so these values are what a newly added area receives.
  EXPECT_EQ(obstacle->size, velk::Vector3::One());
  EXPECT_EQ(obstacle->radius, 1.0f);
  EXPECT_EQ(group->GetComponent<ShootCollider>()->radius, 1.0f);
  EXPECT_TRUE(obstacle->enable);
  EXPECT_EQ(obstacle->root.Get(), root);

  auto* members = group->GetComponent<ShootGroup>();
  members->AddShootByEnum(EMapDynamicObjType::View);
  // Deleting one kind must leave the others alone, which is why a view is added first and looked
  // up afterwards. The lookups run without a frame tick, so removal has to take effect at once.
  members->DelShootObstacle();
  EXPECT_EQ(group->GetComponent<ShootObstacle>(), nullptr);
  EXPECT_NE(group->GetComponent<ShootView>(), nullptr);
  members->ClearAllScr();
  EXPECT_EQ(group->GetComponent<ShootView>(), nullptr);
  EXPECT_EQ(group->GetComponent<ShootCollider>(), nullptr);
}

TEST_F(AuthoringTest, TheRootMovesAndScalesItsGroupsAndStaysAtTheOrigin) {
  // An empty name is replaced by a generated one, so each group can be told apart in the scene by
  // some name.
  velk::SceneObject* group = root->CreatGroup("");
  EXPECT_FALSE(group->GetName().empty());
  group->GetTransform()->SetPosition({1, 0, 2});
  // The y of a start position is its yaw in degrees, not a height. MovePos adds the offset to all
  // three components, so (3, 90, 4) moved by (1, 1, 1) becomes (4, 91, 5).
  root->bornPosition = {3, 90, 4};
  root->MovePos({1, 1, 1});
  EXPECT_EQ(group->GetTransform()->GetPosition(), velk::Vector3(2, 1, 3));
  EXPECT_EQ(root->bornPosition, velk::Vector3(4, 91, 5));
  root->ScaleTran({2, 1, 3});
  EXPECT_EQ(group->GetTransform()->GetLocalScale(), velk::Vector3(2, 1, 3));
  // Turning the root must not touch the scale the groups were just given.
  root->RotateAngle(45);
  EXPECT_EQ(group->GetTransform()->GetLocalScale(), velk::Vector3(2, 1, 3));

  // The displacement lasts only until the next frame, which puts the root back at the origin.
  root->GetTransform()->SetPosition({5, 0, 5});
  velk::FrameLoop::Tick();
  EXPECT_EQ(root->GetTransform()->GetPosition(), velk::Vector3::Zero());
}

TEST_F(AuthoringTest, AViewShowsItsTemplateAndDropsTheOldPreview) {
  // Both templates must be served before Load asks for them by path.
  velk::test::ServeTemplate("models/crate", {"lid"});
  velk::test::ServeTemplate("models/door");
  velk::SceneObject* group = Group({EMapDynamicObjType::View});
  auto* view = group->GetComponent<ShootView>();
  view->model = velk::BuiltinResources::Load("models/crate");
  // Assigning a model builds nothing by itself; the preview is made during the tick.
  velk::FrameLoop::Tick();
  velk::SceneObject* preview = view->resLoad.Get();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetName(), "models/crate");
  EXPECT_EQ(preview->GetTransform()->GetParent(), group->GetTransform());
  // The weak handle does not keep the old preview alive, so it tests false once that object is
  // destroyed. A raw pointer could not show this.
  const velk::Weak<velk::SceneObject> first(preview);

  view->model = velk::BuiltinResources::Load("models/door");
  velk::FrameLoop::Tick();
  EXPECT_FALSE(first);
  ASSERT_NE(view->resLoad.Get(), nullptr);
  EXPECT_EQ(view->resLoad->GetName(), "models/door");

  // A null model is a valid state: the next tick drops the preview and makes no new one.
  view->model = nullptr;
  velk::FrameLoop::Tick();
  EXPECT_EQ(view->resLoad.Get(), nullptr);
}

TEST_F(AuthoringTest, OutlinesOfStartsAndAreas) {
  root->bornPosition = {2, 90, 3};
  root->teamBornPosition = {{0, 0, 5}};
  const std::vector<OutlineLine> starts = root->Outline();
  // The number of segments in a full circle is rounded up so that the last one closes it; a step
  // of 0.1, for instance, would give 63. Each start adds one ring and one yaw line, and with the
  // main player and one teammate that makes 2 * ring + 2 lines.
  const size_t ring = size_t(std::ceil(2 * M_PI / kOutlineRingStep));
  ASSERT_EQ(starts.size(), 2 * ring + 2);
  // The main player's ring closes on itself, one unit around its start.
  EXPECT_EQ(starts.front().from, starts[ring - 1].to);
  EXPECT_NEAR((starts.front().from - velk::Vector3(2, 0, 3)).Magnitude(), 1.0f, 1e-4f);
  // Its yaw line points along the start yaw (90 degrees: +x).
  const OutlineLine& yaw = starts[ring];
  EXPECT_EQ(yaw.from, velk::Vector3(2, 0, 3));
  EXPECT_EQ(yaw.to, velk::Vector3(3, 0, 3));
  EXPECT_EQ(yaw.color, velk::Color(1, 0, 1, 1));
  // The last line belongs to the teammate's start, which is told from the main player's by its
  // colour.
  EXPECT_EQ(starts.back().color, velk::Color(0.6f, 0.7f, 1, 1));

  velk::SceneObject* group = Group({EMapDynamicObjType::Obstacle, EMapDynamicObjType::Collider});
  group->GetTransform()->SetPositionAndRotation({0, 2, 0}, velk::Quaternion::Euler(0, 90, 0));
  auto* collider = group->GetComponent<ShootCollider>();
  collider->Shape = int32_t(EAuthoringShape::Box);
  // The half sizes are 2 and 1. The corner (-2, 0, -1) turned by 90 degrees about y lands on (-1,
  // 0, 2), and the object's height of 2 makes it (-1, 2, 2), the first point checked below. The y
  // size of 1 plays no part in the outline.
  collider->size = {4, 1, 2};
  const std::vector<OutlineLine> box = collider->Outline();
  ASSERT_EQ(box.size(), 4u);
  // Turned a quarter: the 4-wide side runs along z, at the object's height.
  EXPECT_EQ(box[0].from, velk::Vector3(-1, 2, 2));
  // The four sides form a closed loop, each box ending where it began.
  EXPECT_EQ(box[3].to, box[0].from);
  EXPECT_EQ(box[0].color, velk::Color(1, 0, 0, 1));
  const std::vector<OutlineLine> circle = group->GetComponent<ShootObstacle>()->Outline();
  // The obstacle's shape was never changed, so it is drawn round, with as many segments as a
  // start's ring.
  ASSERT_EQ(circle.size(), ring);
  // A round area lies on the ground whatever the object's height.
  EXPECT_EQ(circle[0].from.y, 0.0f);
  EXPECT_EQ(circle[0].color, velk::Color(0, 0, 1, 1));
}

}  // namespace
}  // namespace authoring_test
