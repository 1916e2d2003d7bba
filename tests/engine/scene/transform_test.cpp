/*
 * Checks transforms from the arithmetic of poses down to the memory they occupy. Most expected
 * values come from one parent that is moved, turned and scaled with one child below it, worked out
 * by hand or rebuilt from matrices. Further tests cover sibling and component order, reparenting
 * and destruction. The last ones compare heap use before and after a step, so whatever else might
 * allocate has to be done before the first measurement.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/heap.h"
#include "engine/base/log.h"
#include "engine/scene/transform.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

using ::testing::ElementsAre;

// Turned and scaled values carry rounding errors, so each component may be off by 1e-4. Tests that
// need exact results compare with EXPECT_EQ instead.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

void ExpectSameRotation(Quaternion actual, Quaternion expected) {
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped. The bound 0.9999 lets through a difference of about 1.6 degrees.
  EXPECT_GT(std::abs(Quaternion::Dot(actual, expected)), 0.9999f);
}

class Transforms : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    parent = SceneObject::Create("parent")->GetTransform();
    child = SceneObject::Create("child", parent)->GetTransform();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    // In the world this offset becomes (2, 0, 0) by the scale, (0, 0, -2) by the turn and (1, 2,
    // 1) once the parent's position is added. Many expected values below start from that point.
    child->SetLocalPosition({1, 0, 0});
  }
  Transform* parent;
  Transform* child;
  // Probes write here through a raw pointer, so it has to outlive them. It does, as gtest runs
  // TearDown, which resets the scenes, before the fixture's members are destroyed.
  Journal journal;
};

TEST_F(Transforms, WorldValuesComposeDownTheHierarchy) {
  // A quarter turn about y takes +x to -z; the parent's scale doubles the offset.
  ExpectNear(child->GetPosition(), {1, 2, 1});
  ExpectNear(child->GetForward(), {1, 0, 0});
  ExpectNear(child->GetRight(), {0, 0, -1});
  ExpectNear(child->GetLossyScale(), {2, 2, 2});
  ExpectNear(parent->TransformPoint({1, 0, 0}), child->GetPosition());
  ExpectNear(child->InverseTransformPoint(child->GetPosition()), {0, 0, 0});
  ExpectNear(parent->InverseTransformPoint({1, 2, 1}), {1, 0, 0});
  // The three kinds of conversion differ in what they apply: a point takes position, turn and
  // scale, a vector leaves out the position, and a direction leaves out the scale too, so the unit
  // (0, 0, -1) comes back as the unit (1, 0, 0).
  ExpectNear(parent->TransformVector({1, 0, 0}), {0, 0, -2});
  ExpectNear(parent->InverseTransformVector({0, 0, -2}), {1, 0, 0});
  ExpectNear(parent->InverseTransformDirection({0, 0, -1}), {1, 0, 0});
  ExpectNear(child->GetLocalToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), {1, 2, 1});
  ExpectNear(child->GetWorldToLocalMatrix().MultiplyPoint3x4({1, 2, 1}), {0, 0, 0});
}

// A world matrix is its parent's times its own pose, to the bit, however the poses turn, scale and
// move: the composition of world matrices leaves out only their constant bottom rows.
TEST_F(Transforms, AWorldMatrixIsExactlyItsParentsTimesItsPose) {
  Transform* grandchild = SceneObject::Create("grandchild", child)->GetTransform();
  const Vector3 turns[] = {{0, 180, 0}, {33, -71, 12.5f}, {-90, 0.1f, 270}};
  // Uneven, mirrored and very unequal scales: a shortcut in the composition that changed the
  // rounding would show up here.
  const Vector3 scales[] = {{1, 1, 1}, {0.37f, 3, -2}, {1e-3f, 1e4f, 7}};
  for (const Vector3& turn : turns) {
    for (const Vector3& scale : scales) {
      child->SetLocalPosition({-4.25f, 0.5f, 1e3f});
      child->SetLocalEulerAngles(turn);
      child->SetLocalScale(scale);
      grandchild->SetLocalPosition({0.1f, -7, 3});
      grandchild->SetLocalEulerAngles(-turn);
      const Matrix4x4 local = Matrix4x4::TRS(child->GetLocalPosition(), child->GetLocalRotation(),
                                             child->GetLocalScale());
      // The grandchild's scale is not set anywhere, so it is one.
      const Matrix4x4 below = Matrix4x4::TRS(grandchild->GetLocalPosition(),
                                             grandchild->GetLocalRotation(), Vector3::One());
      // The grouping is part of the expectation: float products are not associative, so parent
      // times local has to be formed first and only then multiplied by the pose below.
      const Matrix4x4 world = parent->GetLocalToWorldMatrix() * local;
      EXPECT_EQ(child->GetLocalToWorldMatrix(), world);
      EXPECT_EQ(grandchild->GetLocalToWorldMatrix(), world * below);
    }
  }
}

TEST_F(Transforms, AWriteIsVisibleAtOnceBelowIt) {
  // Reading before the first write gives the transforms a world value that can go stale; without
  // it the later reads might be computed fresh and prove nothing.
  ExpectNear(child->GetPosition(), {1, 2, 1});
  parent->SetPosition({0, 0, 0});
  ExpectNear(child->GetPosition(), {0, 0, -2});
  parent->SetLocalScale({1, 1, 1});
  // With the parent at the origin and its scale at 1, only the quarter turn is left: (1, 0, 0)
  // becomes (0, 0, -1).
  ExpectNear(child->GetPosition(), {0, 0, -1});
  parent->SetRotation(Quaternion::Identity());
  ExpectNear(child->GetPosition(), {1, 0, 0});
  // World setters on the child go through the parent's space.
  child->SetPosition({5, 5, 5});
  // By now the parent has no offset, turn or scale, so local and world position agree.
  ExpectNear(child->GetLocalPosition(), {5, 5, 5});
  parent->Translate({1, 0, 0});
  ExpectNear(child->GetPosition(), {6, 5, 5});
  child->SetEulerAngles({0, 45, 0});
  ExpectNear(child->GetEulerAngles(), {0, 45, 0});
}

TEST_F(Transforms, AChildOnItsParentsOriginFollowsItUntilItHasAnOffsetOfItsOwn) {
  // Body has no offset of its own, so its position is the child's, and a move two levels up must
  // still reach it.
  Transform* body = SceneObject::Create("body", child)->GetTransform();
  ExpectNear(body->GetPosition(), {1, 2, 1});
  ExpectNear(body->GetForward(), {1, 0, 0});
  parent->SetPosition({0, 0, 0});
  ExpectNear(body->GetPosition(), {0, 0, -2});
  body->SetLocalPosition({0, 1, 0});
  // The offset of 1 in y is doubled by the parent's scale, hence 2.
  ExpectNear(body->GetPosition(), {0, 2, -2});
  body->SetLocalPosition({0, 0, 0});
  child->SetLocalPosition({0, 0, 0});
  // Now both body and child sit on their parent's origin, so the parent's position passes down
  // through two levels unchanged.
  ExpectNear(body->GetPosition(), {0, 0, 0});
  body->SetLocalScale({1, 1, 3});
  ExpectNear(body->GetLossyScale(), {2, 2, 6});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
  Transform* other = SceneObject::Create("other")->GetTransform();
  other->SetPosition({-4, 0, 0});
  other->SetEulerAngles({30, 0, 0});
  const Vector3 position = child->GetPosition();
  const Quaternion rotation = child->GetRotation();

  // By default the world pose is kept and the local values are recomputed. Since other has a scale
  // of 1, the child has to take over the factor 2 it used to inherit.
  child->SetParent(other);
  EXPECT_EQ(child->GetParent(), other);
  ExpectNear(child->GetPosition(), position);
  ExpectSameRotation(child->GetRotation(), rotation);
  ExpectNear(child->GetLossyScale(), {2, 2, 2});

  child->SetParent(nullptr);
  ExpectNear(child->GetPosition(), position);
  ExpectNear(child->GetLocalScale(), {2, 2, 2});
  EXPECT_EQ(child->GetSceneObject()->GetScene(), parent->GetSceneObject()->GetScene());

  // With false the local values are kept instead. As a root the child had its world position (1,
  // 2, 1) as its local one, and that same triple now counts from the parent.
  child->SetParent(parent, false);
  ExpectNear(child->GetLocalPosition(), position);
  // The child is below the parent again, so this would close a loop; a transform is refused as its
  // own parent for the same reason.
  EXPECT_THROW(parent->SetParent(child), ArgumentError);
  EXPECT_THROW(parent->SetParent(parent), ArgumentError);
}

TEST_F(Transforms, AxesAndRotations) {
  Transform* t = SceneObject::Create("t")->GetTransform();
  // Each setter is checked for its own axis alone; the next one may turn the other axes as it
  // likes.
  t->SetForward({1, 0, 0});
  ExpectNear(t->GetForward(), {1, 0, 0});
  t->SetUp({0, 0, 1});
  ExpectNear(t->GetUp(), {0, 0, 1});
  t->SetRight({0, 1, 0});
  ExpectNear(t->GetRight(), {0, 1, 0});

  // Turning about its own axis and about the world's differ once the object is tilted.
  t->SetRotation(Quaternion::Euler(90, 0, 0));
  Transform* u = SceneObject::Create("u")->GetTransform();
  u->SetRotation(Quaternion::Euler(90, 0, 0));
  t->Rotate({0, 90, 0}, Space::Self);
  u->Rotate({0, 90, 0}, Space::World);
  // A turn in its own space is multiplied on the right, one in world space on the left. From the
  // same tilt the two give different rotations.
  ExpectSameRotation(t->GetRotation(), Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 90, 0));
  ExpectSameRotation(u->GetRotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0));
  // The form with axis and angle undoes the turn of 90 degrees about the object's own y axis.
  t->Rotate({0, 1, 0}, -90, Space::Self);
  ExpectSameRotation(t->GetRotation(), Quaternion::Euler(90, 0, 0));

  Transform* orbit = SceneObject::Create("orbit")->GetTransform();
  orbit->SetPosition({1, 0, 0});
  orbit->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
  // The orbit moves the position from (1, 0, 0) to (0, 0, -1) and turns the object by the same
  // angle, so its forward axis goes from +z to +x.
  ExpectNear(orbit->GetPosition(), {0, 0, -1});
  ExpectNear(orbit->GetForward(), {1, 0, 0});
  orbit->LookAt({0, 0, 5});
  ExpectNear(orbit->GetForward(), {0, 0, 1});
  // The object faces +z after LookAt, so its own axes and the world's agree and the move ends at
  // -1 + 2 = 1 in either space.
  orbit->Translate({0, 0, 2});
  ExpectNear(orbit->GetPosition(), {0, 0, 1});
}

TEST_F(Transforms, SiblingOrder) {
  Transform* second = SceneObject::Create("second", parent)->GetTransform();
  Transform* third = SceneObject::Create("third", parent)->GetTransform();
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < parent->ChildCount(); ++i)
      out.push_back(parent->GetChild(i)->GetName());
    return out;
  };
  EXPECT_THAT(names(), ElementsAre("child", "second", "third"));
  third->SetAsFirstSibling();
  // The list goes from child, second, third to third, child, second by the first move and to
  // third, second, child by this one.
  child->SetAsLastSibling();
  EXPECT_THAT(names(), ElementsAre("third", "second", "child"));
  // A negative index is clamped to the front rather than refused, unlike in GetChild, which throws
  // for an index past the end.
  second->SetSiblingIndex(-5);
  EXPECT_EQ(second->GetSiblingIndex(), 0);
  EXPECT_THROW(parent->GetChild(3), IndexError);
  second->GetSceneObject()->Destroy();
  // The destroyed child leaves the list at once, before any frame has ended.
  EXPECT_THAT(names(), ElementsAre("third", "child"));
}

// An object keeps its components and its children in one list: whatever order they are added,
// removed and moved in, each keeps its own order, past the few the object holds in place.
TEST_F(Transforms, ComponentsAndChildrenKeepTheirOwnOrdersWhateverComesBetween) {
  SceneObject* holder = parent->GetSceneObject();
  std::vector<Probe*> probes;
  auto addProbe = [&](const char* name) {
    // Entries stay in this vector after their probes are destroyed, so the indices used below do
    // not shift.
    probes.push_back(holder->AddComponent<Probe>(name, &journal));
  };
  auto addChild = [&](const char* name) { SceneObject::Create(name, parent); };
  addProbe("a");
  addChild("second");
  addProbe("b");
  addChild("third");
  addProbe("c");
  addChild("fourth");
  auto children = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < parent->ChildCount(); ++i)
      out.push_back(parent->GetChild(i)->GetName());
    return out;
  };
  auto components = [&] {
    std::vector<Component*> out;
    for (Component* component : holder->GetAllComponents())
      out.push_back(component);
    return out;
  };
  using Components = std::vector<Component*>;
  EXPECT_THAT(children(), ElementsAre("child", "second", "third", "fourth"));
  EXPECT_EQ(components(), (Components{parent, probes[0], probes[1], probes[2]}));

  probes[1]->Destroy();
  // Index 3 is "fourth". Once it is in front, "child" has moved to index 1, which is the one the
  // next line destroys.
  parent->GetChild(3)->SetAsFirstSibling();
  parent->GetChild(1)->GetSceneObject()->Destroy();
  EXPECT_THAT(children(), ElementsAre("fourth", "second", "third"));
  // The transform stays first among the components, and removing the middle probe closes the gap
  // without changing the order of the rest.
  EXPECT_EQ(components(), (Components{parent, probes[0], probes[2]}));
  EXPECT_EQ(holder->GetComponentInChildren<Probe>(), probes[0]);
  EXPECT_EQ(parent->Find("third")->GetParent(), parent);

  // Once all but the transform and a child are gone, the same holds in place.
  probes[0]->Destroy();
  probes[2]->Destroy();
  parent->GetChild(0)->GetSceneObject()->Destroy();
  // Index 0 again on purpose: after "fourth" has gone, "second" has moved up into its place, and
  // "third" is left.
  parent->GetChild(0)->GetSceneObject()->Destroy();
  addProbe("d");
  EXPECT_THAT(children(), ElementsAre("third"));
  EXPECT_EQ(components(), (Components{parent, probes[3]}));
  holder->Destroy();
  EXPECT_EQ(child->GetSceneObject(), nullptr) << "children go with it";
}

TEST_F(Transforms, ALongListOfChildrenKeepsItsOrderAsItGrows) {
  // Past a few dozen entries the list grows a step at a time; components added on the way stay
  // ahead of the children.
  SceneObject* holder = parent->GetSceneObject();
  std::vector<std::string> expected{"child"};
  for (int i = 0; i < 300; ++i) {
    expected.push_back(std::to_string(i));
    SceneObject::Create(expected.back(), parent);
    // Adds a probe at 0, 100 and 200, three in all, while the children keep growing.
    if (i % 100 == 0) holder->AddComponent<Probe>("p", &journal);
  }
  // The fixture's "child" takes index 0, so index 150 is the object named "149".
  parent->GetChild(150)->SetAsFirstSibling();
  // Does the same to the expected list: element 150 goes to the front and the 150 before it each
  // move back by one.
  std::rotate(expected.begin(), expected.begin() + 150, expected.begin() + 151);
  std::vector<std::string> names;
  for (int i = 0; i < parent->ChildCount(); ++i)
    names.push_back(parent->GetChild(i)->GetName());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(holder->GetComponents<Probe>().size(), 3u);
  EXPECT_EQ(holder->GetAllComponents().front(), parent);
}

TEST_F(Transforms, AnObjectCanHaveATransformOfItsOwnKind) {
  struct Rect : Transform {
    float width = 0.0f;
  };
  LogCapture log;
  auto rect = MakeRef<Rect>();
  rect->width = 4.0f;
  // The object takes the given transform instead of making a plain one, and puts it under the
  // parent without changing its local values.
  SceneObject* panel = SceneObject::Create("panel", parent, rect);
  EXPECT_EQ(panel->GetTransform(), rect.Get());
  EXPECT_EQ(panel->GetComponent<Rect>(), rect.Get());
  EXPECT_EQ(rect->GetParent(), parent);
  ExpectNear(rect->GetPosition(), parent->GetPosition());
  // The transform already belongs to panel, and one transform cannot serve two objects.
  EXPECT_THROW(SceneObject::Create("again", nullptr, rect), StateError);
  // Without a description of its kind a copy falls back to a plain transform, and says so.
  SceneObject* copy = SceneObject::Instantiate(*panel);
  EXPECT_EQ(copy->GetComponent<Rect>(), nullptr);
  EXPECT_TRUE(log.Contains("plain transform", LogLevel::Error));
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentTurnsTheChildOff) {
  child->GetSceneObject()->AddComponent<Probe>("c", &journal);
  Transform* off = SceneObject::Create("off")->GetTransform();
  off->GetSceneObject()->SetActive(false);
  child->SetParent(off);
  EXPECT_FALSE(child->GetSceneObject()->IsActiveInHierarchy());
  child->SetParent(parent);
  // No frame is ticked, so neither start nor update appears. Each change of parent is reported
  // right away, as one disable and one enable.
  EXPECT_THAT(journal, ElementsAre("c.create", "c.enable", "c.disable", "c.enable"));
}

TEST_F(Transforms, ATransformDestroyedApartFromItsObjectLeavesItsChildrenWithoutAParent) {
  ExpectNear(child->GetPosition(), {1, 2, 1});
  // The qualified call picks the Destroy of Object, so the transform goes while its scene object
  // is not asked to.
  parent->Object::Destroy();
  EXPECT_EQ(child->GetParent(), nullptr);
  // With no parent left, the local offset (1, 0, 0) is the world position. The read before the
  // destruction makes sure that the earlier (1, 2, 1) does not linger.
  ExpectNear(child->GetPosition(), {1, 0, 0});
  child->SetLocalPosition({0, 5, 0});
  ExpectNear(child->GetPosition(), {0, 5, 0});
}

// A transform marked as folded counts its next change of pose or parent, or its end, once; its
// mark leaves the world values as they were: its child still follows every move above it.
TEST_F(Transforms, AFoldedTransformCountsItsNextChangeOnceAndStillComposes) {
  using Change = std::function<void(Transform&)>;
  // Each entry is one way to use up the mark, and each runs on a newly made and newly marked
  // transform.
  const std::pair<const char*, Change> changes[] = {
      {"position",
       [](Transform& t) {
         t.SetLocalPosition({0, 1, 0});
       }},
      {"rotation",
       [](Transform& t) {
         t.SetLocalEulerAngles({0, 10, 0});
       }},
      {"scale",
       [](Transform& t) {
         t.SetLocalScale({3, 3, 3});
       }},
      {"world position",
       [](Transform& t) {
         t.SetPosition({4, 4, 4});
       }},
      {"parent", [](Transform& t) { t.SetParent(nullptr); }},
      {"end", [](Transform& t) { t.GetSceneObject()->Destroy(); }},
  };
  for (const auto& [name, change] : changes) {
    Transform* held = SceneObject::Create("held", parent)->GetTransform();
    Transform* below = SceneObject::Create("below", held)->GetTransform();
    held->SetLocalEulerAngles({0, 180, 0});
    below->SetLocalPosition({1, 0, 0});
    held->MarkFolded();
    // The counter is shared by all transforms, so only its growth from here on says something
    // about this one.
    const uint64_t before = Transform::FoldedChangeCount();
    parent->SetLocalPosition({7, 0, 0});
    // The product is compared exactly, so it is grouped from the top down, as world matrices are
    // composed.
    EXPECT_EQ(below->GetLocalToWorldMatrix(),
              parent->GetLocalToWorldMatrix() * held->LocalMatrix() * below->LocalMatrix())
        << name;
    EXPECT_EQ(Transform::FoldedChangeCount(), before) << name << ": a move above is no change";
    change(*held);
    EXPECT_EQ(Transform::FoldedChangeCount(), before + 1) << name;
    // The "end" case has destroyed the transform, so there is nothing left to move.
    if (held->IsAlive()) held->SetLocalPosition({0, 2, 0});
    // A second change adds nothing, because the first one used up the mark; counting again would
    // take another MarkFolded.
    EXPECT_EQ(Transform::FoldedChangeCount(), before + 1) << name << ": the mark is spent";
  }
}

// Transforms that nobody asks for their world matrix (a crowd's bodies, culled through their
// holders) keep none: moving them costs their state alone. The first world read takes a line for
// the matrix, which from then on follows every move, as it would have from the start.
TEST_F(Transforms, AWorldMatrixIsKeptOnlyOnceSomeoneAsksForIt) {
  if (!HeapIsScalable()) GTEST_SKIP() << "pooled blocks count in use on the scalable heap only";
  constexpr size_t kCount = 64;
  // Read before the measurement, since this read makes the parent keep a matrix that would
  // otherwise be counted below.
  const Matrix4x4 above = parent->GetLocalToWorldMatrix();
  std::vector<Transform*> held;
  std::vector<Matrix4x4> worlds;
  held.reserve(kCount);
  // Filled after the first measurement, so its storage is taken now; growing later would disturb
  // the byte counts.
  worlds.reserve(kCount);
  for (size_t i = 0; i < kCount; ++i)
    held.push_back(SceneObject::Create("held", parent)->GetTransform());
  Transform* below = SceneObject::Create("below", held[1])->GetTransform();
  const uint64_t unread = HeapBytesInUse();
  for (size_t i = 0; i < kCount; ++i) {
    held[i]->SetLocalPosition({static_cast<float>(i), 1, 0});
    held[i]->SetLocalEulerAngles({0, static_cast<float>(i), 0});
  }
  below->SetLocalPosition({0, 0, 4});
  EXPECT_EQ(HeapBytesInUse(), unread) << "moves take nothing";
  EXPECT_TRUE(held[0]->IsWorldStale()) << "never worked out";

  // Read once or settled, a world matrix is worked out where it is asked for and kept nowhere.
  EXPECT_EQ(below->LocalToWorldMatrixOnce(), above * held[1]->LocalMatrix() * below->LocalMatrix());
  EXPECT_EQ(held[2]->SettleWorldMatrix(), above * held[2]->LocalMatrix());
  EXPECT_FALSE(held[2]->IsWorldStale()) << "settled";
  // The matrix of below was worked out through held[1], yet held[1] is left as it was: a single
  // read settles nothing on its way up.
  EXPECT_TRUE(held[1]->IsWorldStale());
  EXPECT_EQ(HeapBytesInUse(), unread);
  held[2]->SetLocalScale({2, 2, 2});
  EXPECT_TRUE(held[2]->IsWorldStale()) << "moved since it settled";

  for (Transform* transform : held)
    worlds.push_back(transform->GetLocalToWorldMatrix());
  // Exactly one matrix for each of the 64 that were read. The transform below held[1] has not been
  // asked for a kept one yet, so it adds nothing.
  EXPECT_EQ(HeapBytesInUse() - unread, kCount * sizeof(Matrix4x4));
  for (size_t i = 0; i < kCount; ++i)
    EXPECT_EQ(worlds[i], above * held[i]->LocalMatrix()) << i;

  held[3]->SetLocalPosition({-5, 0, 2});
  EXPECT_EQ(held[3]->GetLocalToWorldMatrix(), above * held[3]->LocalMatrix());
  // Since held[1] has not moved since worlds was filled, its saved matrix still serves as the
  // expected parent.
  EXPECT_EQ(below->GetLocalToWorldMatrix(), worlds[1] * below->LocalMatrix());
  // Moving held[3] reused the matrix it already had; the one matrix more, 65 in all, belongs to
  // below.
  EXPECT_EQ(HeapBytesInUse() - unread, (kCount + 1) * sizeof(Matrix4x4)) << "one each, kept";
}

TEST_F(Transforms, ATransformIsMadeOnlyByItsOwnPools) {
  // Its state lies beside the pool's objects: one made in place would write into foreign memory.
  alignas(64) std::byte storage[sizeof(Transform)];
  // The constructor throws, so no object comes to exist in the storage and none has to be
  // destroyed.
  EXPECT_THROW(::new (storage) Transform(), StateError);
}

// An object lies in its transform's block: whichever of the two outlives the other keeps the
// block, and its values with it, and the block goes back only with the last of them.
TEST_F(Transforms, AnObjectAndItsTransformKeepTheirBlockUntilBothHaveGone) {
  if (!HeapIsScalable()) GTEST_SKIP() << "pooled blocks count in use on the scalable heap only";
  // Signed, because the differences below can be negative: the heap may hold more after a step
  // than before it.
  const auto block = static_cast<int64_t>(detail::TransformLayout::BlockBytes(sizeof(Transform)));
  // A first round grows what destruction and the frame's end keep for reuse.
  for (int i = 0; i < 64; ++i)
    SceneObject::Create("over", parent)->Destroy();
  ObjectHeap::FlushFrameEnd();
  for (const bool keepTransform : {true, false}) {
    SCOPED_TRACE(keepTransform ? "the transform outlives its object" : "the object outlives it");
    SceneObject* object = SceneObject::Create("pair", parent);
    object->GetTransform()->SetLocalPosition({7, 0, 0});
    // One of the two references is set and the other stays null, so each round holds exactly one
    // half of the pair.
    Ref<Transform> heldTransform(keepTransform ? object->GetTransform() : nullptr);
    Ref<SceneObject> heldObject(keepTransform ? nullptr : object);
    ObjectHeap::FlushFrameEnd();
    const auto before = static_cast<int64_t>(HeapBytesInUse());
    object->Destroy();
    ObjectHeap::FlushFrameEnd();
    const int64_t firstGone = before - static_cast<int64_t>(HeapBytesInUse());
    // Some bytes may be freed with the first half, but fewer than a whole block.
    EXPECT_LT(firstGone, block) << "the part still held keeps the block";
    std::vector<Transform*> made;
    // These take up freed room. Had the block been given back too early, one of them could land in
    // it and overwrite the values checked next.
    for (int i = 0; i < 64; ++i)
      made.push_back(SceneObject::Create("over", parent)->GetTransform());
    if (keepTransform) {
      // A reference to a destroyed object tests false although it still holds the memory; Raw()
      // reaches the values that remain.
      EXPECT_FALSE(heldTransform);
      EXPECT_EQ(heldTransform.Raw()->GetLocalPosition(), Vector3(7, 0, 0));
    } else {
      EXPECT_FALSE(heldObject);
      EXPECT_EQ(heldObject.Raw()->GetName(), "pair");
    }
    for (Transform* transform : made)
      transform->GetSceneObject()->Destroy();
    ObjectHeap::FlushFrameEnd();
    // Measured anew after the 64 extra objects are gone, so the drop below comes from the last
    // reference. The vector made lives through both readings and cancels out.
    const auto held = static_cast<int64_t>(HeapBytesInUse());
    // One of the two is null already, so resetting both covers either round.
    heldTransform.Reset();
    heldObject.Reset();
    ObjectHeap::FlushFrameEnd();
    EXPECT_GE(held - static_cast<int64_t>(HeapBytesInUse()), block) << "the last part let go of it";
  }
}

// Many transforms of two sizes, over several pool chunks, with every third one freed and its
// place taken again: each keeps its own pose and world values.
TEST_F(Transforms, ManyTransformsKeepTheirOwnStateThroughChurn) {
  struct Wide : Transform {
    // Makes Wide larger than a plain transform, which gives the second of the two sizes.
    float extra[40] = {};
  };
  constexpr int kCount = 24000;
  std::vector<Transform*> all;
  auto make = [&](int i) {
    // Every tenth transform is a root, and the nine after it hang under it: 37 / 10 * 10 is 30, so
    // 37 goes under 30. A root must therefore exist before its followers, which counting upwards
    // ensures.
    Transform* under = i % 10 == 0 ? nullptr : all[static_cast<size_t>(i / 10 * 10)];
    // Every seventh is wide, so both sizes appear among roots and children alike.
    Transform* made = i % 7 == 0
                          ? SceneObject::Create("wide", under, MakeRef<Wide>())->GetTransform()
                          : SceneObject::Create("plain", under)->GetTransform();
    made->SetLocalPosition({static_cast<float>(i), 1, 0});
    return made;
  };
  for (int i = 0; i < kCount; ++i)
    all.push_back(make(i));
  for (int i = 0; i < kCount; ++i) {
    // Roots are spared, since destroying one would take its children along: 31 is freed, but 40
    // stays although 40 % 3 is 1.
    if (i % 3 == 1 && i % 10 != 0) all[static_cast<size_t>(i)]->GetSceneObject()->Destroy();
  }
  // Finishes the destruction before the places are filled again, so the new transforms can move
  // into the freed ones.
  ObjectHeap::FlushFrameEnd();
  for (int i = 0; i < kCount; ++i) {
    // The same index gives the same size, parent and position as before, so the check below needs
    // no special case for replaced ones.
    if (i % 3 == 1 && i % 10 != 0) all[static_cast<size_t>(i)] = make(i);
  }
  for (int i = 0; i < kCount; ++i) {
    const Transform* at = all[static_cast<size_t>(i)];
    const float root = static_cast<float>(i / 10 * 10);  // NOLINT(bugprone-integer-division): tens
    // For 37 the root lies at (30, 1, 0) and the local position is (37, 1, 0), which makes (67, 2,
    // 0). Whole numbers this small are exact in a float, so no tolerance is needed.
    const Vector3 expected = i % 10 == 0 ? Vector3{root, 1, 0} : Vector3{root + i, 2, 0};
    // ASSERT stops at the first mismatch, where EXPECT could report thousands of them.
    ASSERT_EQ(at->GetLocalPosition().x, static_cast<float>(i)) << i;
    ASSERT_EQ(at->GetPosition(), expected) << i;
  }
}

}  // namespace
}  // namespace velk::test
