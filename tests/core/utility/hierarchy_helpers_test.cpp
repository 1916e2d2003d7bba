/*
 * Exercises the static helpers for hierarchies, rectangles, models, containers and tween setup.
 * Most tests start from the same three-object chain and compare a helper's result with a value
 * that can be worked out by hand from positions, sizes or names. Several also pin down what a
 * helper does with null, with an empty container or with a transform of the wrong kind. One helper
 * keeps a predicate in shared state, so the test that sets it must clear it again before it ends.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <unordered_map>

#include "core/utility/dictionary_ext.h"
#include "core/utility/game_utility.h"
#include "core/utility/scene_object_extensions.h"
#include "core/utility/u_engine_tools.h"
#include "core/utility/u_helper.h"
#include "engine/base/error.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace {

// Adds nothing to Component; it exists as a type to search for and as a pointer element type.
class Marker : public velk::Component {};

// Builds the chain a > b > c, each object at its parent's origin, so that world positions in the
// tests come only from the offsets they set. Reset runs before the flush so that whatever it
// leaves for the end of the frame is dealt with before the next test.
struct HierarchyTest : ::testing::Test {
  void SetUp() override {
    a = velk::SceneObject::Create("a");
    b = velk::SceneObject::Create("b", a->GetTransform());
    c = velk::SceneObject::Create("c", b->GetTransform());
  }
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  // Plain pointers that own nothing; SetUp assigns new objects for each test, and they must not be
  // used after TearDown.
  velk::SceneObject* a = nullptr;
  velk::SceneObject* b = nullptr;
  velk::SceneObject* c = nullptr;
};

TEST_F(HierarchyTest, PathsAndDepths) {
  // The root passed in is part of the path, so a path from an object to itself is its own name and
  // not an empty string.
  EXPECT_EQ(UEngineTools::GetFullPath(c->GetTransform(), a->GetTransform()), "a/b/c");
  EXPECT_EQ(UEngineTools::GetFullPath(c->GetTransform(), b->GetTransform()), "b/c");
  EXPECT_EQ(UEngineTools::GetFullPath(a->GetTransform(), a->GetTransform()), "a");
  EXPECT_EQ(UEngineTools::GetFullPathInHierarchy(c->GetTransform()), "a/b/c");
  EXPECT_EQ(SceneObjectExtensions::CalReleativeDepthWithRoot(c->GetTransform(), c->GetTransform()),
            0);
  // Depth counts the steps up to the root: c to b to a makes 2.
  EXPECT_EQ(SceneObjectExtensions::CalReleativeDepthWithRoot(c->GetTransform(), a->GetTransform()),
            2);
}

TEST_F(HierarchyTest, ComponentsAboveAndNodeNumbers) {
  Marker* marker = a->AddComponent<Marker>();
  a->SetActive(false);
  // The marker sits on an inactive object two levels up, so the search must go past c itself and
  // must not skip hidden parents.
  EXPECT_EQ(SceneObjectExtensions::GetComponentInParentIngoreHide<Marker>(c), marker);
  EXPECT_EQ(SceneObjectExtensions::GetComponentInParentIngoreHide<Marker>(nullptr), nullptr);
  // Nothing was switched off on c; it counts as inactive because its ancestor a is.
  EXPECT_FALSE(SceneObjectExtensions::IsUIActive(c->GetTransform()));
  SceneObjectExtensions::SetUIActive(a, true);
  EXPECT_TRUE(SceneObjectExtensions::IsUIActive(c->GetTransform()));

  SceneObjectExtensions::SetTransformRotation(c->GetTransform(), 0.0f, -90.0f, 0.0f);
  float x = 0, y = 0, z = 0;
  SceneObjectExtensions::GetTransformEuler(c->GetTransform(), x, y, z);
  // Angles read back in the range 0 to 360, so -90 returns as 270. The tolerance covers the trip
  // through the stored rotation.
  EXPECT_NEAR(y, 270.0f, 1e-3f);
  SceneObjectExtensions::SetTransformLocalPos(b->GetTransform(), 1.0f, 2.0f, 3.0f);
  SceneObjectExtensions::GetTransformWorldPos(c->GetTransform(), x, y, z);
  // c still has a zero local position and a is at the origin, so c's world position equals b's
  // offset; c's own rotation does not move it.
  EXPECT_EQ(velk::Vector3(x, y, z), velk::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_FALSE(SceneObjectExtensions::Color32Equal({1, 2, 3, 4}, {1, 2, 3, 5}));
}

// With no predicate the route climbs to the top of the hierarchy. With one, the matching ancestor
// is left out, so d gives b.c.d, but a route asked of the root itself still yields its own name.
TEST_F(HierarchyTest, ArtPathsStopBelowThePanelRoot) {
  EXPECT_EQ(SceneObjectExtensions::GetArtPathRoute(c->GetTransform(), "/"), "a/b/c");
  velk::SceneObject* d = velk::SceneObject::Create("d", c->GetTransform());
  SceneObjectExtensions::SetPanelRootTest(
      [](velk::SceneObject* go) { return go->GetName() == "a"; });
  EXPECT_EQ(SceneObjectExtensions::GetArtPathRoute(d->GetTransform(), "."), "b.c.d");
  EXPECT_EQ(SceneObjectExtensions::GetArtPathRoute(a->GetTransform(), "."), "a");
  // The predicate outlives the fixture, so leaving it set would change the routes in later tests.
  SceneObjectExtensions::SetPanelRootTest(nullptr);
}

TEST_F(HierarchyTest, RectangleEditsKeepWhatTheyDoNotSet) {
  // The cast is valid because CreateObject gives the new object a RectTransform as its transform.
  auto* rect = static_cast<velk::RectTransform*>(
      velk::RectTransform::CreateObject("panel", a->GetTransform())->GetTransform());
  SceneObjectExtensions::SetRectTransformSize(rect, 100.0f, 40.0f);
  EXPECT_EQ(rect->GetSizeDelta(), velk::Vector2(100.0f, 40.0f));
  SceneObjectExtensions::SetTransformLocalPos(b->GetTransform(), 10.0f, 0.0f, 0.0f);
  // With the pivot at the centre, the 100 by 40 rectangle starts at (-50, -20) around its own
  // position. Seen from b, which is 10 to the right, that becomes (-60, -20). The size does not
  // change.
  EXPECT_EQ(GameUtility::CalculateRelativeRect(b->GetTransform(), rect),
            velk::Rect(-60.0f, -20.0f, 100.0f, 40.0f));
  // c has a plain transform with no rectangle, which gives an empty Rect and not an error.
  EXPECT_EQ(GameUtility::CalculateRelativeRect(b->GetTransform(), c->GetTransform()), velk::Rect());

  // The rectangle stays where it was on screen: its local position takes up the pivot's move.
  SceneObjectExtensions::SetPivot(rect, {0.0f, 0.0f});
  EXPECT_EQ(rect->GetPivot(), velk::Vector2(0.0f, 0.0f));
  // Moving the pivot from the centre to the corner shifts it by half the size, 100 / 2 and 40 / 2,
  // towards the negative side.
  EXPECT_EQ(rect->GetLocalPosition(), velk::Vector3(-50.0f, -20.0f, 0.0f));
  SceneObjectExtensions::SetPivot(nullptr, {0.0f, 0.0f});

  // Each call must keep the other axis: if AnchorPosY rewrote x, the 7 would be lost.
  SceneObjectExtensions::AnchorPosX(rect, 7.0f);
  SceneObjectExtensions::AnchorPosY(rect, 9.0f);
  EXPECT_EQ(rect->GetAnchoredPosition(), velk::Vector2(7.0f, 9.0f));
  // Null is an error here, whereas SetPivot above accepts it and does nothing.
  EXPECT_THROW(SceneObjectExtensions::AnchorPosX(nullptr, 1.0f), velk::NullReferenceError);
}

TEST(SceneObjectExtensionsTest, TheBootsTweenRoomIs800TweensAnd50Sequences) {
  SceneObjectExtensions::InitUICustomSet();
  EXPECT_EQ(velk::TweenManager::TweenCapacity(), 800);
  EXPECT_EQ(velk::TweenManager::SequenceCapacity(), 50);
}

// The callback erases the node it was given, including the last one, so the walk must take the
// next position before calling it. Erasing from a std::list invalidates only the erased iterator,
// which leaves that saved position usable. The value walk over a map is stricter and throws when
// the map grows under it.
TEST(UHelperTest, WalksSurviveRemovingTheCurrentElement) {
  std::list<int> values{1, 2, 3, 4};
  std::vector<int> seen;
  UHelper::ForEachNode(values, [&](std::list<int>::iterator node) {
    seen.push_back(*node);
    if (*node % 2 == 0) values.erase(node);
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(values, (std::list<int>{1, 3}));

  std::map<int, int> map{{1, 10}, {2, 20}};
  EXPECT_THROW(UHelper::ForEachValue(map, [&](int) { map.emplace(3, 30); }), velk::StateError);
}

// AddRange never overwrites: key 1 keeps true although the second map says false, and only key 2
// is added. GetFirstElement returns the type's zero value for an empty container; for a std::set
// the first element is the smallest, so {5, 3} gives 3.
TEST(DictionaryExtTest, MergesMissingKeysAndPicksTheFirst) {
  std::unordered_map<int64_t, bool> groups{{1, true}};
  DictionaryExt::AddRange(groups, std::unordered_map<int64_t, bool>{{1, false}, {2, false}});
  EXPECT_EQ(groups.at(1), true);
  EXPECT_EQ(groups.at(2), false);
  EXPECT_EQ(DictionaryExt::GetFirstElement(std::set<int>{}), 0);
  EXPECT_EQ(DictionaryExt::GetFirstElement(std::set<Marker*>{}), nullptr);
  EXPECT_EQ(DictionaryExt::GetFirstElement(std::set<int>{5, 3}), 3);
}

}  // namespace

namespace {

// The two measures differ in height. The quad lies flat, 2 by 2, at y = 5: GetPrefabSize reaches
// from the origin up to it and reports 5, while CalBounds takes the extent of the mesh alone and
// reports 0.
TEST_F(HierarchyTest, ModelSizes) {
  c->GetTransform()->SetLocalPosition({0.0f, 5.0f, 0.0f});
  c->AddComponent<velk::MeshFilter>()->SetSharedMesh(
      GameUtility::CreateQuadeMesh(2.0f, false).Get());
  c->AddComponent<velk::MeshRenderer>();
  // Measured from the origin: the model floats 5 above it.
  EXPECT_EQ(GameUtility::GetPrefabSize(a), velk::Vector3(2.0f, 5.0f, 2.0f));
  EXPECT_EQ(GameUtility::GetPrefabSize(nullptr), velk::Vector3());
  EXPECT_EQ(GameUtility::CalBounds(b), velk::Vector3(2.0f, 0.0f, 2.0f));
}

}  // namespace
