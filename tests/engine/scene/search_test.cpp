/*
 * Checks how objects, tags, child transforms and components are found in a small tree with one
 * inactive branch. Searches by name, path and tag skip that branch, Transform::Find walks through
 * it, and component searches enter it on request. The last test adds its own objects and compares
 * typed lookups with dynamic_cast, asking in varying order so that an answer remembered for one
 * class would show up if given for another.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/scene/transform.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

struct Marker : Component {};
// Added to no object, so a lookup for it has to come back empty.
struct Other : Component {};

// Classes for the typed lookups: a chain, an interface beside the component base (so the component
// part does not start the object), and more leaves than a lookup keeps answers for.
struct Shape : Component {};
struct Round : Shape {};
struct Ball : Round {};
struct Tagged {
  virtual ~Tagged() = default;
  // A set value to read back: a pointer of the wrong offset would be unlikely to find 7 here.
  int tag = 7;
};
struct TaggedShape : Tagged, Shape {};
// Each N is a class of its own, so one template supplies as many distinct types as a test needs.
template <int N>
struct Leaf : Component {};

// World
//   A
//     B (inactive)
//       C       Marker
//   D           Marker, tag Enemy
class Search : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    world = SceneObject::Create("World");
    a = SceneObject::Create("A", world->GetTransform());
    b = SceneObject::Create("B", a->GetTransform());
    c = SceneObject::Create("C", b->GetTransform());
    d = SceneObject::Create("D", world->GetTransform());
    // Only B is switched off. C keeps its own setting but counts as inactive because of its
    // parent, so its marker is hidden from the default searches.
    b->SetActive(false);
    cMarker = c->AddComponent<Marker>();
    dMarker = d->AddComponent<Marker>();
    d->SetTag("Enemy");
  }

  SceneObject *world, *a, *b, *c, *d;
  Marker *cMarker, *dMarker;
};

TEST_F(Search, FindByNameAndPathSeesActiveObjectsOnly) {
  EXPECT_EQ(SceneObject::Find("A"), a);
  EXPECT_EQ(SceneObject::Find("World/A"), a);
  EXPECT_EQ(SceneObject::Find("/World/D"), d);
  // A leading slash ties the path to a root object, and A lies below World. Without the slash, "A"
  // is found at any depth.
  EXPECT_EQ(SceneObject::Find("/A"), nullptr);
  EXPECT_EQ(SceneObject::Find("A/B"), nullptr);
  EXPECT_EQ(SceneObject::Find("C"), nullptr);
  // Both objects exist and are active, but A is no child of D: each step of a path must be a
  // direct child.
  EXPECT_EQ(SceneObject::Find("D/A"), nullptr);
  EXPECT_EQ(SceneObject::FindWithTag("Enemy"), d);
  d->SetActive(false);
  EXPECT_EQ(SceneObject::FindWithTag("Enemy"), nullptr);
}

TEST_F(Search, TagsCompareAndFindByName) {
  EXPECT_EQ(a->GetTag(), SceneObject::kUntagged);
  EXPECT_TRUE(a->CompareTag("Untagged"));
  EXPECT_EQ(d->GetTag(), "Enemy");
  EXPECT_TRUE(d->CompareTag("Enemy"));
  EXPECT_FALSE(d->CompareTag("Enem"));
  EXPECT_FALSE(a->CompareTag("NeverGivenToAnyObject"));
  EXPECT_EQ(SceneObject::FindWithTag("NeverGivenToAnyObject"), nullptr);
  a->SetTag("Enemy");
  // A got the tag after D did, yet comes first, so the result does not follow the order of
  // tagging.
  EXPECT_EQ(SceneObject::FindObjectsWithTag("Enemy"), (std::vector<SceneObject*>{a, d}));
  a->SetTag(std::string(SceneObject::kUntagged));
  EXPECT_EQ(SceneObject::FindObjectsWithTag("Enemy"), std::vector<SceneObject*>{d});
  EXPECT_EQ(a->GetTag(), SceneObject::kUntagged);
}

TEST_F(Search, TransformFindReachesInactiveChildren) {
  Transform* root = world->GetTransform();
  EXPECT_EQ(root->Find("A/B/C"), c->GetTransform());
  EXPECT_EQ(root->Find("D"), d->GetTransform());
  EXPECT_EQ(root->Find("C"), nullptr);  // children only, not deeper
  EXPECT_EQ(root->Find("A/X"), nullptr);
  EXPECT_EQ(root->Find(""), nullptr);
  EXPECT_EQ(c->GetTransform()->GetRoot(), root);
  EXPECT_TRUE(c->GetTransform()->IsChildOf(a->GetTransform()));
  EXPECT_FALSE(a->GetTransform()->IsChildOf(c->GetTransform()));
}

TEST_F(Search, ComponentSearchesWithAndWithoutInactiveObjects) {
  EXPECT_EQ(world->GetComponentInChildren<Marker>(), dMarker);
  // With inactive objects included the walk goes depth first: World, A, B, C and only then D.
  // Level by level, D's marker would have come first.
  EXPECT_EQ(world->GetComponentInChildren<Marker>(true), cMarker);
  EXPECT_EQ(world->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(world->GetComponentsInChildren<Marker>(true).size(), 2u);
  // The search starts at the object itself, but C is inactive and so passed over, and neither A
  // nor World has a marker.
  EXPECT_EQ(c->GetComponentInParent<Marker>(), nullptr);
  EXPECT_EQ(c->GetComponentInParent<Marker>(true), cMarker);
  // One transform each on C, B, A and World makes four.
  EXPECT_EQ(c->GetComponentsInParent<Transform>(true).size(), 4u);
  EXPECT_EQ(dMarker->GetComponentInParent<Transform>(), d->GetTransform());
  EXPECT_EQ(world->GetComponent<Other>(), nullptr);
  EXPECT_EQ(SceneObject::FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(SceneObject::FindObjectsOfType<Marker>(true).size(), 2u);

  // Destroyed components drop out of every search.
  dMarker->Destroy();
  // D's marker is gone at once, with no frame in between, and C's is still hidden by B.
  EXPECT_EQ(world->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(true), cMarker);
  EXPECT_EQ(d->GetAllComponents().size(), 1u);
}

TEST_F(Search, TypedLookupsAnswerByClassWhateverWasAskedBefore) {
  std::vector<SceneObject*> objects;
  // The component types cannot be deduced from arguments, so calls have to spell out
  // operator()<...>. The fold adds the components in the order listed.
  auto add = [&]<class... C>() {
    SceneObject* object = SceneObject::Create("Typed", world->GetTransform());
    (object->AddComponent<C>(), ...);
    objects.push_back(object);
  };
  add.operator()<Ball>();
  // Both components are Shapes; a lookup for Shape must give the Round, which was added first.
  add.operator()<Round, Shape>();
  add.operator()<TaggedShape>();
  add.operator()<Marker, Ball>();
  auto addLeaves = [&]<int... N>(std::integer_sequence<int, N...>) {
    (add.operator()<Leaf<N>>(), ...);
  };
  addLeaves(std::make_integer_sequence<int, 20>());

  // What the lookup must give: the first component that the language's cast accepts, as a T.
  auto check = [&]<class T>() {
    for (SceneObject* object : objects) {
      // Starts as null, and a failed cast sets it to null again, so an object without a match
      // expects null.
      T* expected = nullptr;
      for (Component* component : object->GetAllComponents()) {
        if ((expected = dynamic_cast<T*>(component))) break;
      }
      EXPECT_EQ(object->GetComponent<T>(), expected) << typeid(T).name();
    }
  };
  // Twice in each order: answers kept from one question must not leak into another.
  for (int pass = 0; pass < 2; ++pass) {
    check.operator()<Shape>();
    check.operator()<Ball>();
    check.operator()<Tagged>();
    check.operator()<Round>();
    check.operator()<Leaf<3>>();
    check.operator()<Component>();
    check.operator()<Leaf<17>>();
    check.operator()<TaggedShape>();
  }
  // Index 2 is the object with the TaggedShape, by the order of the add calls above; a new call
  // before it would shift the index.
  Tagged* tagged = objects[2]->GetComponent<Tagged>();
  ASSERT_NE(tagged, nullptr);
  EXPECT_EQ(tagged->tag, 7);
  // Compared as Shape pointers, because the Shape part of a TaggedShape lies at another address
  // than the whole object.
  EXPECT_EQ(static_cast<Shape*>(objects[2]->GetComponent<TaggedShape>()),
            objects[2]->GetComponent<Shape>());
}

}  // namespace
}  // namespace velk::test
