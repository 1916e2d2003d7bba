/*
 * Copies trees of scene objects and checks which references, states and names the copies carry,
 * then looks up and calls components by class and method name. Both rest on a class description,
 * filled in by hand here and registered before the body of each fixture test runs. The copy tests
 * set up an original, instantiate it and compare the two, so a reference into the tree must change
 * while one out of it must not. The last test takes a component type without a description and
 * shows what a copy does then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/type_ops.h"
#include "engine/scene/transform.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

using ::testing::ElementsAre;

// A component with references of every shape that a copy must point at its own parts.
class Mover : public Component {
 public:
  Weak<SceneObject> target;
  Ref<Component> buddy;
  std::vector<Weak<Transform>> path;
  float speed = 0.0f;
  // Stays 0 until OnCreate runs, then 1 if `target` was set by that time and -1 if not. The field
  // table leaves it out, so a copy's 1 can come only from its own OnCreate. The original gets -1,
  // because AddComponent on an active object runs OnCreate before the test assigns `target`.
  int created = 0;
  std::vector<std::string> messages;

  void OnMessage(const std::string& text) { messages.push_back(text); }

 protected:
  void OnCreate() override {
    // Runs once the whole copy exists: its references already point into the copy.
    created = target ? 1 : -1;
  }
};

// The class table that the generator writes for Mover, made by hand for this test.
struct MoverTable {
  // The descriptors point at one another inside this object (`method.owner` at `info`, the fields
  // at their types), so it must stay at one address for as long as the registered table is in use.
  MoverTable() {
    // A live instance to measure on: a field's offset is the distance in bytes from the start of
    // the Mover to the member.
    Ref<Mover> probe = MakeRef<Mover>();
    auto* base = reinterpret_cast<char*>(probe.Get());
    auto offset = [&](void* member) {
      return static_cast<uint32_t>(static_cast<char*>(member) - base);
    };
    targetType = {ValueKind::Weak, sizeof(Weak<SceneObject>), alignof(Weak<SceneObject>),
                  "Weak<SceneObject>"};
    targetType.ops = &reflect::kWeakOps<SceneObject>;
    buddyType = {ValueKind::Ref, sizeof(Ref<Component>), alignof(Ref<Component>), "Ref<Component>"};
    buddyType.ops = &reflect::kRefOps<Component>;
    pathElement = {ValueKind::Weak, sizeof(Weak<Transform>), alignof(Weak<Transform>),
                   "Weak<Transform>"};
    pathElement.ops = &reflect::kWeakOps<Transform>;
    pathType = {ValueKind::List, sizeof(std::vector<Weak<Transform>>),
                alignof(std::vector<Weak<Transform>>), "std::vector<Weak<Transform>>"};
    // A list needs its element's descriptor as well as its own: the copy has to redirect each weak
    // handle in `path` separately.
    pathType.element = &pathElement;
    pathType.ops = &reflect::kListOps<std::vector<Weak<Transform>>>;
    speedType = {ValueKind::Float, sizeof(float), alignof(float), "float"};
    resultType = {ValueKind::Ref, sizeof(Ref<Mover>), alignof(Ref<Mover>), "Ref<Mover>"};
    stringType = {ValueKind::String, sizeof(std::string), alignof(std::string), "std::string"};
    stringType.ops = &reflect::kStringOps;
    voidType = {ValueKind::Void, 0, 1, "void"};
    messageParams[0] = {"text", &stringType};
    method.name = "OnMessage";
    method.params = messageParams;
    method.result = &voidType;
    method.scriptArity = 1;
    method.owner = &info;
    // Arguments arrive as untyped pointers. `args[0]` must point at a std::string, as
    // `messageParams` declares; the result pointer goes unused because the method returns void.
    method.invoke = [](void* self, void* const* args, void*) {
      static_cast<Mover*>(self)->OnMessage(*static_cast<const std::string*>(args[0]));
    };
    resultType.ops = &reflect::kRefOps<Mover>;

    // Only these four members are described. `created` and `messages` are left out, so a copy
    // starts with their defaults.
    fields[0] = {"target", &targetType, offset(&probe->target), kFieldSerialized};
    fields[1] = {"buddy", &buddyType, offset(&probe->buddy), kFieldSerialized};
    fields[2] = {"path", &pathType, offset(&probe->path), kFieldSerialized};
    fields[3] = {"speed", &speedType, offset(&probe->speed), kFieldSerialized};
    constructor.name = "Mover";
    constructor.result = &resultType;
    constructor.flags = kMethodConstructor;
    // `result` is raw storage with the size and alignment given in `resultType`. The Ref is
    // constructed in place, since an assignment would first release whatever the unset bytes
    // seemed to hold.
    constructor.invoke = [](void*, void* const*, void* result) {
      new (result) Ref<Mover>(MakeRef<Mover>());
    };

    info.name = "Mover";
    info.fullName = "Mover";
    info.cppName = "Mover";
    info.kind = ClassKind::Object;
    info.type = &typeid(Mover);
    info.size = sizeof(Mover);
    info.align = alignof(Mover);
    info.base = nullptr;
    ancestors[0] = &info;
    info.ancestors = ancestors;
    // An unchecked cast, valid only for an object that really is a Mover; `isInstance` below is
    // the test that can say no.
    info.fromObject = [](Object* object) -> void* { return static_cast<Mover*>(object); };
    info.toObject = [](void* self) -> Object* { return static_cast<Mover*>(self); };
    info.isInstance = [](Object* object) { return dynamic_cast<Mover*>(object) != nullptr; };
    info.constructors = {&constructor, 1};
    info.methods = {&method, 1};
    info.fields = fields;
    classes[0] = &info;
    table.classes = classes;
    // Comes last, so that the registry receives a table whose descriptors are all filled in.
    RegisterClassTable(table);
  }

  TypeDesc targetType, buddyType, pathElement, pathType, speedType, resultType, stringType,
      voidType;
  FieldInfo fields[4];
  ParamInfo messageParams[1];
  MethodInfo constructor{}, method{};
  ClassInfo info{};
  const ClassInfo* ancestors[1];
  const ClassInfo* classes[1];
  ClassTable table;
};

const ClassInfo& MoverClass() {
  // Built and registered on the first call only. Later tests get the same table, and it lives
  // until the program exits.
  static MoverTable table;
  return table.info;
}

class Cloning : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Called for its side effect, the registration; the returned class is not needed here.
    MoverClass();
  }
};

TEST_F(Cloning, ReferencesInsideTheTreePointAtTheCopy) {
  SceneObject* outside = SceneObject::Create("outside");
  SceneObject* root = SceneObject::Create("Castle");
  SceneObject* flag = SceneObject::Create("Flag", root->GetTransform());
  SceneObject* hidden = SceneObject::Create("Hidden", root->GetTransform());
  hidden->SetActive(false);
  flag->SetLayer(8);
  flag->GetTransform()->SetLocalPosition({0, 3, 0});
  Mover* mover = root->AddComponent<Mover>();
  Mover* other = flag->AddComponent<Mover>();
  mover->target = flag;
  mover->buddy = Ref<Component>(other);
  // Mixes the cases in one list: two transforms inside the tree, one of them on an inactive
  // object, and one outside it between them. The copy must keep their order and redirect only the
  // inner two.
  mover->path = {flag->GetTransform(), outside->GetTransform(), hidden->GetTransform()};
  mover->speed = 2.5f;
  other->target = outside;
  other->SetEnabled(false);

  SceneObject* copy = SceneObject::Instantiate(*root);
  ASSERT_NE(copy, nullptr);
  // Only the root's name gets the suffix; the child checked below is still plain "Flag".
  EXPECT_EQ(copy->GetName(), "Castle(Clone)");
  Transform* flagCopy = copy->GetTransform()->Find("Flag");
  ASSERT_NE(flagCopy, nullptr);
  EXPECT_EQ(flagCopy->GetName(), "Flag");
  EXPECT_EQ(flagCopy->GetSceneObject()->GetLayer(), 8);
  EXPECT_EQ(flagCopy->GetLocalPosition(), Vector3(0, 3, 0));
  EXPECT_FALSE(copy->GetTransform()->Find("Hidden")->GetSceneObject()->GetActiveSelf());

  Mover* moverCopy = copy->GetComponent<Mover>();
  Mover* otherCopy = flagCopy->GetSceneObject()->GetComponent<Mover>();
  ASSERT_NE(moverCopy, nullptr);
  ASSERT_NE(otherCopy, nullptr);
  EXPECT_NE(moverCopy, mover);
  EXPECT_EQ(moverCopy->target.Get(), flagCopy->GetSceneObject());
  EXPECT_EQ(moverCopy->buddy.Get(), otherCopy);
  EXPECT_THAT(moverCopy->path,
              ElementsAre(Weak<Transform>(flagCopy), Weak<Transform>(outside->GetTransform()),
                          Weak<Transform>(copy->GetTransform()->Find("Hidden"))));
  EXPECT_EQ(moverCopy->speed, 2.5f);
  EXPECT_EQ(otherCopy->target.Get(), outside);
  EXPECT_FALSE(otherCopy->IsEnabled());
  EXPECT_EQ(moverCopy->created, 1);
  EXPECT_TRUE(moverCopy->IsActiveAndEnabled());
  // The original is untouched.
  EXPECT_EQ(mover->target.Get(), flag);
}

TEST_F(Cloning, PlacementAndAsynchronousCopies) {
  SceneObject* original = SceneObject::Create("Tree");
  original->GetTransform()->SetLocalPosition({1, 0, 0});
  Transform* parent = SceneObject::Create("parent")->GetTransform();
  parent->SetPosition({10, 0, 0});

  // The local position is kept under the new parent: 10 + 1 = 11 on x.
  EXPECT_EQ(SceneObject::Instantiate(*original, parent)->GetTransform()->GetPosition(),
            Vector3(11, 0, 0));
  // With `true` the world position is kept instead, so x stays 1 although the parent stands at 10.
  EXPECT_EQ(SceneObject::Instantiate(*original, parent, true)->GetTransform()->GetPosition(),
            Vector3(1, 0, 0));
  // The position given is in world space: the parent's 10 on x is not added to it.
  SceneObject* placed =
      SceneObject::Instantiate(*original, Vector3(0, 5, 0), Quaternion::Identity(), parent);
  EXPECT_EQ(placed->GetTransform()->GetPosition(), Vector3(0, 5, 0));

  std::vector<SceneObject*> done;
  auto collect = Delegate<void(SceneObject*)>::Closure(
      nullptr, [&](SceneObject* copy) { done.push_back(copy); });
  SceneObject::InstantiateAsync(*original, parent, collect);
  SceneObject* doomed = SceneObject::Create("doomed");
  SceneObject::InstantiateAsync(*doomed, nullptr, collect);
  // Destroyed after the request but before the frame that would serve it. Its callback still
  // comes, with null, so a caller waiting for the answer is not left hanging.
  doomed->Destroy();
  EXPECT_TRUE(done.empty());
  Frame();
  // Asserted rather than expected, because the lines below index both entries. They arrive in the
  // order of the requests.
  ASSERT_EQ(done.size(), 2u);
  ASSERT_NE(done[0], nullptr);
  EXPECT_EQ(done[0]->GetTransform()->GetParent(), parent);
  EXPECT_EQ(done[1], nullptr);
}

TEST_F(Cloning, MessagesReachComponentsByMethodName) {
  LogCapture log;
  SceneObject* listener = SceneObject::Create("SDKEventListener");
  Mover* first = listener->AddComponent<Mover>();
  Mover* second = listener->AddComponent<Mover>();
  EXPECT_TRUE(listener->SendMessage("OnMessage", "login ok"));
  EXPECT_THAT(first->messages, ElementsAre("login ok"));
  EXPECT_THAT(second->messages, ElementsAre("login ok"));
  // False means that no component took the message; it also causes the warning checked at the end
  // of the test.
  EXPECT_FALSE(listener->SendMessage("OnMissing", "x"));
  // Names of classes serve callers that know a type only so, as scripts do.
  EXPECT_EQ(listener->GetComponent("Mover"), first);
  EXPECT_EQ(first->GetComponent("Mover"), first);
  EXPECT_EQ(listener->GetComponents("Mover").size(), 2u);
  EXPECT_EQ(SceneObject::FindObjectsOfType("Mover").size(), 2u);
  // Added after the counts of two above, which would otherwise be three. The lookups by class
  // below still return `first`, the earliest added.
  auto* third = dynamic_cast<Mover*>(listener->AddComponent("Mover"));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetSceneObject(), listener);
  EXPECT_THROW(listener->GetComponent("Nowhere"), ArgumentError);
  EXPECT_THROW(listener->AddComponent("Transform"), ArgumentError);
  // A type known only by its class table finds the same components.
  EXPECT_EQ(listener->GetComponent(ComponentType::OfClass(MoverClass())), first);
  // A component answers with the name of its object.
  EXPECT_EQ(listener->GetComponent(ComponentType::OfClass(MoverClass()))->GetName(),
            "SDKEventListener");
  EXPECT_TRUE(log.Contains("no receiver", LogLevel::Warning));
}

TEST_F(Cloning, ComponentsWithoutADescriptionAreLeftOut) {
  // Local to the test and never registered, so the copy has no fields or constructor to work from.
  struct Plain : Component {};
  LogCapture log;
  SceneObject* original = SceneObject::Create("plain");
  original->AddComponent<Plain>();
  // The missing description costs only that component: the object itself is still copied, and the
  // loss is logged as an error rather than thrown.
  SceneObject* copy = SceneObject::Instantiate(*original);
  EXPECT_EQ(copy->GetComponent<Plain>(), nullptr);
  EXPECT_TRUE(log.Contains("no description", LogLevel::Error));
}

}  // namespace
}  // namespace velk::test
