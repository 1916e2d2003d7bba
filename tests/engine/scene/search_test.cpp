#include <gtest/gtest.h>

#include "engine/scene/transform.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

struct Marker : Component {};
struct Other : Component {};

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
  EXPECT_EQ(SceneObject::Find("/A"), nullptr);
  EXPECT_EQ(SceneObject::Find("A/B"), nullptr);
  EXPECT_EQ(SceneObject::Find("C"), nullptr);
  EXPECT_EQ(SceneObject::Find("D/A"), nullptr);
  EXPECT_EQ(SceneObject::FindWithTag("Enemy"), d);
  d->SetActive(false);
  EXPECT_EQ(SceneObject::FindWithTag("Enemy"), nullptr);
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
  EXPECT_EQ(world->GetComponentInChildren<Marker>(true), cMarker);
  EXPECT_EQ(world->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(world->GetComponentsInChildren<Marker>(true).size(), 2u);
  EXPECT_EQ(c->GetComponentInParent<Marker>(), nullptr);
  EXPECT_EQ(c->GetComponentInParent<Marker>(true), cMarker);
  EXPECT_EQ(c->GetComponentsInParent<Transform>(true).size(), 4u);
  EXPECT_EQ(dMarker->GetComponentInParent<Transform>(), d->GetTransform());
  EXPECT_EQ(world->GetComponent<Other>(), nullptr);
  EXPECT_EQ(SceneObject::FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(SceneObject::FindObjectsOfType<Marker>(true).size(), 2u);

  // Destroyed components drop out of every search.
  dMarker->Destroy();
  EXPECT_EQ(world->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(true), cMarker);
  EXPECT_EQ(d->GetAllComponents().size(), 1u);
}

}  // namespace
}  // namespace velk::test
