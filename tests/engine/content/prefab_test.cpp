/*
 * Tests templates and scenes kept as JSON: a small tank is built in the active scene, written out,
 * and read back as new objects whose references must stay inside their own copy. All tests share a
 * fixture that puts time under a manual clock and clears the scene manager afterwards, so no
 * object carries over. Damaged input is sorted by when it is caught: structure, ids and component
 * type names when the template is read, field values and the kind of object a reference names only
 * when it is instantiated. The last test loads a scene from a bundle by name, which needs the
 * frame loop to tick.
 */
#include "engine/content/prefab_asset.h"

#include <gtest/gtest.h>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_writer.h"
#include "engine/content/scene_asset.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fixture_classes.h"

namespace velk {
namespace {

using test::Mood;
using test::Mover;

// Time keeps a pointer to the _clock member, so TearDown must take it back before the fixture is
// destroyed. The reset comes before the flush so that the flush also covers the objects the reset
// lets go of.
class Prefab : public ::testing::Test {
 protected:
  void SetUp() override { Time::SetSource(&_clock); }
  void TearDown() override {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    Time::SetSource(nullptr);
  }

  // Compared before and after a failed Instantiate to show that no half-built tree stays in the
  // scene.
  static size_t RootCount() { return SceneManager::GetActiveScene()->GetRootObjects().size(); }

  // A tank whose turret aims at the barrel: references to a transform, an object and a component
  // of the same tree, a nested record list, an enumeration and an asset.
  static SceneObject* MakeTank() {
    BuiltinResources::RegisterText("test/icons/tank.txt", AssetKind::Text, "T");
    SceneObject* tank = SceneObject::Create("Tank");
    tank->GetTransform()->SetLocalPosition({1, 2, 3});
    SceneObject* turret = SceneObject::Create("Turret", tank->GetTransform());
    turret->SetTag("Gun");
    turret->SetLayer(3);
    // 0.6 and 0.8 make a quaternion of length one (0.36 + 0.64 = 1), so this is a proper rotation
    // about y, and the 0.6 can be compared exactly after the round trip.
    turret->GetTransform()->SetLocalRotation(Quaternion(0, 0.6f, 0, 0.8f));
    turret->GetTransform()->SetLocalScale({2, 2, 2});
    SceneObject* barrel = SceneObject::Create("Barrel", turret->GetTransform());
    // An inactive object must still be written, found by name and usable as the target of a
    // reference.
    barrel->SetActive(false);

    Mover* drive = tank->AddComponent<Mover>();
    Mover* aim = turret->AddComponent<Mover>();
    drive->_speed = 5;
    drive->_mood = Mood::Angry;
    // The references run both ways: drive names aim, and aim names drive. No order of creation has
    // each one ready when the other is filled in, so both components must exist before their
    // references are resolved.
    drive->_target = barrel->GetTransform();
    drive->_buddy = aim;
    drive->_node = turret;
    drive->_path = {{1, 2, 0, {{3, 4, 5, {}}}}};
    drive->_icon = BuiltinResources::Load<TextAsset>("test/icons/tank");
    aim->_buddy = drive;
    aim->SetEnabled(false);
    return tank;
  }

  ManualTimeSource _clock;
};

TEST_F(Prefab, RoundTripMakesCopiesWhoseReferencesStayInside) {
  SceneObject* original = MakeTank();
  std::string json = PrefabAsset::ToJson(*original);
  std::string error;
  Ref<PrefabAsset> prefab = PrefabAsset::FromJson("prefabs/tank", json, error);
  ASSERT_TRUE(prefab) << error << "\n" << json;
  // Writing the same tree again must give the same ids and the same order, or saved templates
  // would change without an edit.
  EXPECT_EQ(PrefabAsset::ToJson(*original), json);  // stable

  // Two copies of one template, so that a reference leaking from one into the other can be seen.
  SceneObject* first = prefab->Instantiate();
  SceneObject* second = prefab->Instantiate();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (SceneObject* copy : {first, second}) {
    EXPECT_EQ(copy->GetName(), "Tank");
    EXPECT_EQ(copy->GetTransform()->GetLocalPosition(), Vector3(1, 2, 3));
    Transform* turret = copy->GetTransform()->Find("Turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->GetSceneObject()->GetTag(), "Gun");
    EXPECT_EQ(turret->GetSceneObject()->GetLayer(), 3);
    EXPECT_EQ(turret->GetLocalRotation().y, 0.6f);
    EXPECT_EQ(turret->GetLocalScale(), Vector3(2, 2, 2));
    Transform* barrel = turret->Find("Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_FALSE(barrel->GetSceneObject()->GetActiveSelf());

    auto* drive = copy->GetComponent<Mover>();
    auto* aim = turret->GetSceneObject()->GetComponent<Mover>();
    ASSERT_NE(drive, nullptr);
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(drive->_speed, 5.0f);
    // The value tells the order of events: -1 would mean that OnCreate had not run, and 2 that it
    // ran while _speed still had its default.
    EXPECT_EQ(drive->speedAtCreate, 5.0f);  // fields are in before the component wakes
    EXPECT_EQ(drive->_mood, Mood::Angry);
    EXPECT_EQ(drive->_target.Get(), barrel);
    EXPECT_EQ(drive->_buddy.Get(), aim);
    EXPECT_EQ(drive->_node.Get(), turret->GetSceneObject());
    EXPECT_EQ(aim->_buddy.Get(), drive);
    EXPECT_FALSE(aim->IsEnabled());
    ASSERT_EQ(drive->_path.size(), 1u);
    EXPECT_EQ(drive->_path[0].branches[0].wait, 5);
    // Unlike components, an asset is shared: the copy points to the very object the original uses.
    EXPECT_EQ(drive->_icon.Get(), original->GetComponent<Mover>()->_icon.Get());
  }
  // Each copy was compared with its own turret above. This rules out that both turned out to be
  // the same one.
  EXPECT_NE(first->GetComponent<Mover>()->_buddy.Get(),
            second->GetComponent<Mover>()->_buddy.Get());

  // Through a bundle too.
  BundleWriter writer;
  // The entry is "prefabs/Tank.prefab" and is asked for as "PREFABS/TANK": case and extension do
  // not count.
  writer.Add("prefabs/Tank.prefab", AssetKind::Prefab, json);
  Ref<Bundle> bundle = Bundle::OpenMemory(writer.Build());
  auto loaded = bundle->LoadAsset<PrefabAsset>("PREFABS/TANK");
  ASSERT_TRUE(loaded);
  SceneObject* third = loaded->Instantiate(first->GetTransform());
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetTransform()->GetParent(), first->GetTransform());
}

TEST_F(Prefab, DamagedTemplatesAreRefusedAndLeaveNothingBehind) {
  LogCapture log;
  // Leaves the outer object open, so every case built on it ends with one brace more than its root
  // needs.
  const std::string head = R"({"format": "velk.prefab", "version": 1, "root": )";
  struct Case {
    std::string json;
    const char* message;
  };
  // These are refused while the template is read. Ids are shared by objects and components and
  // must be unique within the tree. The last case refers to id 7 where only 1 and 2 exist, and its
  // error gives the place as "roots[0]" although the text says "root".
  const Case atLoad[] = {
      {"{", "bad JSON"},
      {R"({"format": "other", "version": 1, "root": {"id": 1}})", "format"},
      {R"({"format": "velk.prefab", "version": 9, "root": {"id": 1}})", "version"},
      {R"({"format": "velk.prefab", "version": 1})", "\"root\""},
      {head + R"({"name": "A"}})", "\"id\" is a positive integer"},
      {head + R"({"id": 1, "children": [{"id": 1}]}})", "id 1 is used twice"},
      {head + R"({"id": 1, "layer": 40}})", "layer"},
      {head + R"({"id": 1, "position": [1, 2]}})", "position"},
      {head + R"({"id": 1, "children": {}}})", "\"children\" is an array"},
      {head + R"({"id": 1, "components": [{"id": 2, "type": "No.Such"}]}})",
       "unknown component type \"No.Such\""},
      {head + R"({"id": 1, "components": [{"id": 2, "type": "Test.Mover",
                  "fields": {"_buddy": {"$ref": 7}}}]}})",
       "roots[0].components[0].fields: local reference 7 names no object"},
  };
  for (const Case& c : atLoad) {
    std::string error;
    EXPECT_FALSE(PrefabAsset::FromJson("bad", c.json, error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " -> " << error;
  }

  // These pass the first reading. "fast" sits in a field whose value is not yet looked at, id 3
  // exists but is a scene object and no Mover, and Test.Settings is a known class but no
  // component. Only instantiation finds out.
  const Case atInstantiate[] = {
      {head + R"({"id": 1, "components": [{"id": 2, "type": "Test.Mover",
                  "fields": {"_speed": "fast"}}]}})",
       "_speed: wants a number"},
      {head + R"({"id": 1, "children": [{"id": 3}], "components": [{"id": 2,
                  "type": "Test.Mover", "fields": {"_buddy": {"$ref": 3}}}]}})",
       "not a Test.Mover"},
      {head + R"({"id": 1, "children": [{"id": 3, "components": [{"id": 2,
                  "type": "Test.Settings"}]}]}})",
       "cannot be added as a component"},
  };
  // Taken once before the loop, so anything left behind by an early case also shows in the later
  // ones.
  size_t roots = RootCount();
  for (const Case& c : atInstantiate) {
    std::string error;
    Ref<PrefabAsset> prefab = PrefabAsset::FromJson("bad", c.json, error);
    ASSERT_TRUE(prefab) << error;
    // Without this, a message logged by an earlier case could satisfy the check below.
    log.Clear();
    EXPECT_EQ(prefab->Instantiate(), nullptr) << c.json;
    EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.json;
    EXPECT_EQ(RootCount(), roots);
  }
}

TEST_F(Prefab, ScenesInABundleLoadByNameWhileTheBundleIsOpen) {
  SceneObject* tank = MakeTank();
  SceneObject* flag = SceneObject::Create("Flag");
  std::string json = SceneAsset::ToJson({tank, flag});
  BundleWriter writer;
  writer.Add("scenes/Battle.scene", AssetKind::Scene, json);
  Ref<Bundle> bundle = Bundle::OpenMemory(writer.Build());
  ASSERT_TRUE(bundle);
  // The bundle lists the full entry name, while the scene manager knows the scene as "Battle",
  // without folder and extension. Opening the bundle is enough to register it.
  EXPECT_EQ(bundle->SceneNames(), std::vector<std::string>{"scenes/Battle.scene"});
  EXPECT_TRUE(SceneManager::HasSceneBuilder("Battle"));

  Ref<SceneOperation> load = SceneManager::LoadSceneAsync("Battle", LoadSceneMode::Additive);
  ASSERT_TRUE(load);
  // The load advances with the frame loop. The limit of four ticks makes a load that never
  // finishes fail the test and not hang it.
  for (int i = 0; i < 4 && !load->IsDone(); ++i)
    FrameLoop::Tick();
  ASSERT_TRUE(load->IsDone());
  Scene* battle = load->GetScene();
  ASSERT_NE(battle, nullptr);
  std::vector<SceneObject*> roots = battle->GetRootObjects();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->GetName(), "Tank");
  EXPECT_EQ(roots[1]->GetName(), "Flag");
  // References are resolved within each root here as well: _node must be the turret of the loaded
  // tank, not the one MakeTank built.
  EXPECT_EQ(roots[0]->GetComponent<Mover>()->_node.Get(),
            roots[0]->GetTransform()->Find("Turret")->GetSceneObject());

  // A newer bundle with a scene of the same name keeps it when the older one closes.
  Ref<Bundle> newer = Bundle::OpenMemory(writer.Build());
  bundle->Unload(false);
  EXPECT_TRUE(SceneManager::HasSceneBuilder("Battle"));
  // The newer bundle was the last one to offer the scene, so the name goes with it.
  newer->Unload(false);
  EXPECT_FALSE(SceneManager::HasSceneBuilder("Battle"));
}

}  // namespace
}  // namespace velk
