/*
 * Checks three home interactions by running simulated frames: shearing wool by touch, logs flying
 * to a carrier and on to a building, and a fruit that falls and bounces. The components are mostly
 * handed to the scripts under a global name, set up from there, and read back in C++ once Frame
 * has advanced the world. Touches travel from the injected finger through the UI input into the
 * scene. The wood fixture extends the shared one with a tree, a carrier and a helper that pools
 * its logs. What the components report is read from the fixture's error and event lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../drawing/home_draw_fixture.h"
#include "engine/anim/template_instance.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/interactions/home_fruit_drop.h"
#include "home/interactions/home_sheep_shearing.h"
#include "home/interactions/home_wood_fly_helper.h"
#include "ui/kit/u_input.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

using velk::Vector3;

// Looked up once during static initialisation, before a fixture runs, so a layer renamed later in
// the program does not change this number.
const int kHomeDefaultLayer = velk::Layers::NameToLayer("HomeDefault");

/// A flat 5 x 5 grid of vertices 0.5 apart, centred on the origin, facing up.
velk::Ref<velk::Mesh> WoolMesh() {
  std::vector<Vector3> vertices;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i)
      vertices.emplace_back(-1.0f + 0.5f * float(i), 0.0f, -1.0f + 0.5f * float(j));
  }
  // Vertex (i, j) has index i + 5 * j, so a + 5 is its neighbour along z. The order a, a + 5, a +
  // 6 makes the normal point up: the edges (0, 0, 0.5) and (0.5, 0, 0.5) have a cross product
  // along +y.
  std::vector<int> triangles;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const int a = i + 5 * j;
      triangles.insert(triangles.end(), {a, a + 5, a + 6, a + 6, a + 1, a});
    }
  }
  auto mesh = velk::MakeRef<velk::Mesh>();
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  return mesh;
}

class HomeInteractionsTest : public home_test::HomeDrawWorld {
 protected:
  void SetUp() override { HomeDrawWorld::SetUp(); }
  void TearDown() override {
    // The world goes first, while the fixture underneath it still stands; a test that never made
    // one has nothing to end here.
    if (auto* world = BigWorldManager::TryInstance()) world->OnDestroy();
    HomeDrawWorld::TearDown();
  }
  /// One frame with the finger at `at` in the given phase.
  void Touch(velk::TouchPhase phase, velk::Vector2 at) {
    // The order matters: the touch is queued, BeginFrame makes it this frame's input, the UI input
    // handles it, and only then does the scene advance.
    velk::Input::InjectTouch(1, phase, at);
    velk::Input::BeginFrame();
    UInput::Instance()->Tick(0.0f);
    Frame();
  }
  // Counts the events that start with `prefix`: rfind with position 0 can match nowhere but at the
  // start, and the comparison adds 0 or 1.
  int Count(const std::vector<std::string>& events, const std::string& prefix) {
    int n = 0;
    for (const std::string& event : events)
      n += event.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(HomeInteractionsTest, StrokesOverTheWoolReportNewVerticesAndTheProgress) {
  velk::Camera* camera = EnterHomeCamera();
  velk::SceneObject* sheep = velk::SceneObject::Create("sheep");
  velk::SceneObject* wool = velk::SceneObject::Create("Wool");
  wool->GetTransform()->SetParent(sheep->GetTransform(), false);
  // A world position, set after the parenting. The touch below is aimed at this same point, so the
  // two must change together.
  wool->GetTransform()->SetPosition({5.0f, 1.0f, 5.0f});
  wool->SetLayer(kHomeDefaultLayer);
  velk::Ref<velk::Mesh> mesh = WoolMesh();
  wool->AddComponent<velk::MeshFilter>()->SetSharedMesh(mesh.Get());
  auto* renderer = wool->AddComponent<velk::MeshRenderer>();
  auto* shearing = sheep->AddComponent<HomeSheepShearing>();
  Give("shearing", shearing);
  Frame();
  // The radius 0.6 lies between the grid spacing of 0.5 and the diagonal of about 0.707, so a
  // brush on a vertex takes in its direct neighbours but not the diagonal ones.
  Run("shearing:Init(64, 'Wool', 'Velk/Unlit', 0.6, 0.1)");
  ASSERT_NE(shearing->MaskTexture(), nullptr);
  EXPECT_EQ(shearing->MaskTexture()->Width(), 64);
  EXPECT_NE(wool->GetComponent<velk::MeshCollider>(), nullptr);
  velk::MaterialPropertyBlock block;
  renderer->GetPropertyBlock(block);
  EXPECT_TRUE(block.HasProperty("_MaskTex"));
  // A different size is asked for on purpose: a mask built anew would be 32 wide.
  Run("shearing:Init(32, 'Wool', 'Velk/Unlit', 0.6, 0.1)");
  EXPECT_EQ(shearing->MaskTexture()->Width(), 64) << "a second set-up is ignored";

  // The wool's middle vertex seen on the screen, so that the finger's ray meets the mesh there.
  const velk::Vector3 centre = camera->WorldToScreenPoint({5.0f, 1.0f, 5.0f});
  const velk::Vector2 at(centre.x, centre.y);
  // The handler is installed before the first touch. It records -1 for a table of the wrong shape,
  // so a malformed event fails the comparison instead of passing for a stroke.
  Run(R"(
    strokes = {}
    onEvent = function(id, args)
      if id ~= 10308 then return end
      -- A stroke that reached wool comes with its point and normal; one that did not is a 0.
      if type(args) == "table" then
        strokes[#strokes + 1] = (args[1] == 1 and #args == 3) and 1 or -1
      else
        strokes[#strokes + 1] = args
      end
    end
  )");
  Touch(velk::TouchPhase::Began, at);
  // The brush of 0.6 reaches the centre and its four neighbours: 5 of 25 vertices.
  EXPECT_NEAR(shearing->GetProgress(), 0.2f, 1e-5f);
  EXPECT_TRUE(shearing->IsRepaintPending());
  // Lifting and pressing again begins a second stroke on the same five vertices, which are already
  // counted; it must report 0 rather than raise the progress.
  Touch(velk::TouchPhase::Ended, at);
  Touch(velk::TouchPhase::Began, at);
  // The first stroke reached wool (with the point and the normal), the second nothing new.
  EXPECT_EQ(Global<std::vector<int>>("strokes"), (std::vector<int>{1, 0}));
  // The same value read through the script binding.
  Run("progress = shearing:GetProgress()");
  EXPECT_NEAR(Global<float>("progress"), 0.2f, 1e-5f);

  // A touch beside the wool hits nothing; a sheep put away paints nothing later.
  Touch(velk::TouchPhase::Ended, at);
  Touch(velk::TouchPhase::Began, {1.0f, 1.0f});
  EXPECT_EQ(Global<std::vector<int>>("strokes").size(), 2u);
  // Putting the sheep away must drop the repaint that is still waiting, with no further frame
  // needed.
  sheep->SetActive(false);
  EXPECT_FALSE(shearing->IsRepaintPending());
  Touch(velk::TouchPhase::Ended, {1.0f, 1.0f});

  // A weak handle can be asked after the object is gone. It is asserted first, since an empty one
  // would make the later check pass for nothing.
  const velk::Weak<velk::MeshCollider> collider(wool->GetComponent<velk::MeshCollider>());
  ASSERT_TRUE(collider);
  sheep->Destroy();
  Frame();
  EXPECT_FALSE(collider) << "its collider goes with it";
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HomeInteractionsTest, WithoutItsWoolTheSheepIsToldAndNeverShorn) {
  EnterHomeCamera();
  auto* shearing = velk::SceneObject::Create("sheep")->AddComponent<HomeSheepShearing>();
  Frame();
  // The sheep has no child called Wool. Init must report this once, and the progress must then be
  // a plain 0: a NaN from dividing by no vertices would fail the comparison.
  shearing->Init(16, "Wool", "Velk/Unlit", 0.5f, 0.1f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "没有找到羊毛");
  errors.clear();
  EXPECT_EQ(shearing->GetProgress(), 0.0f);
}

class HomeWoodTest : public HomeInteractionsTest {
 protected:
  void SetUp() override {
    HomeInteractionsTest::SetUp();
    // The flag is static because the served prefab is kept for the later tests of the process,
    // while a new fixture object is made for each test.
    if (!served) {
      home_test::ServePrefab("home/wood/log", R"({"id": 1, "name": "log"})");
      served = true;
    }
    object = velk::SceneObject::Create("woods");
    wood = object->AddComponent<HomeWoodFlyHelper>();
    Give("wood", wood);
    Run("wood:LoadWoodRes('home/wood/log')");
    root = velk::SceneObject::Create("treeRoot")->GetTransform();
    tree = velk::SceneObject::Create("tree")->GetTransform();
    tree->SetPosition({10.0f, 0.0f, 0.0f});
    carrier = velk::SceneObject::Create("carrier")->GetTransform();
    carrier->SetPosition({0.0f, 1.0f, 10.0f});
    Frame();
  }
  // The last two numbers are the height above the carrier at which the log lands and its final
  // scale: the carrier at y = 1 gives a landing at y = 1.5, with a scale of 2.
  velk::SceneObject* Fly() { return wood->FlyWoodToChaState(root, tree, carrier, 0.5f, 2.0f); }

  velk::SceneObject* object = nullptr;
  HomeWoodFlyHelper* wood = nullptr;
  velk::Transform* root = nullptr;
  velk::Transform* tree = nullptr;
  velk::Transform* carrier = nullptr;
  static inline bool served = false;
};

TEST_F(HomeWoodTest, ALogFliesAlongTheCurveOntoTheCarrier) {
  velk::SceneObject* log = Fly();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(wood->FlightCount(), 1);
  EXPECT_EQ(log->GetTransform()->GetParent(), root);
  const Vector3 start = log->GetTransform()->GetPosition();
  EXPECT_LT((start - Vector3(10.0f, 3.0f, 0.0f)).Magnitude(), 3.0f) << "near the tree's top";
  // A frame is 1/30 s, so 20 frames give about 0.67 s, enough for the flight to land.
  for (int i = 0; i < 20; ++i)
    Frame();
  EXPECT_EQ(wood->FlightCount(), 0);
  EXPECT_EQ(log->GetTransform()->GetParent(), carrier);
  EXPECT_LT((log->GetTransform()->GetPosition() - Vector3(0.0f, 1.5f, 10.0f)).Magnitude(), 1e-3f);
  EXPECT_EQ(log->GetTransform()->GetLocalScale(), Vector3(2.0f, 2.0f, 2.0f));

  // A flight shorter than a frame lands at once.
  wood->duration = 0.01f;
  velk::SceneObject* quick = Fly();
  // No frame has run since the call: 0.01 s is less than a frame's 0.033 s, so the log is already
  // on the carrier when Fly returns.
  EXPECT_EQ(quick->GetTransform()->GetParent(), carrier);
  EXPECT_EQ(wood->FlightCount(), 0);

  // A flight whose carrier goes is dropped without moving anything.
  wood->duration = 0.5f;
  velk::SceneObject* lost = Fly();
  // From here `carrier` must not be used again, as the object behind it is being destroyed.
  carrier->GetSceneObject()->Destroy();
  Frame();
  EXPECT_EQ(wood->FlightCount(), 0);
  EXPECT_TRUE(lost);
}

TEST_F(HomeWoodTest, LogsSentToTheBuildingComeBackToThePoolOnce) {
  std::vector<velk::SceneObject*> logs = {Fly(), Fly(), Fly()};
  for (int i = 0; i < 20; ++i)
    Frame();
  // The logs have landed by now, so these tweens start from the carrier.
  wood->FlyWoodToWoodProcessingPlant(root, logs, {0.0f, 0.0f, -5.0f});
  EXPECT_EQ(wood->PendingTweenCount(), 3);
  // The scripts put the second log away before its flight starts: it must not come back twice.
  wood->WoodPoolClose(logs[1]);
  // The repeated call must add nothing; a log listed twice as idle could be handed out for two
  // flights at once.
  wood->WoodPoolClose(logs[1]);
  EXPECT_EQ(wood->IdleCount(), 1);
  EXPECT_FALSE(logs[1]->IsActiveInHierarchy());
  for (int i = 0; i < 30; ++i)
    Frame();
  // Two logs came back by their tweens and one by hand, which makes 3. A count of 4 would mean
  // that the second log was stored again when its tween ended.
  EXPECT_EQ(wood->IdleCount(), 3);
  EXPECT_EQ(wood->PendingTweenCount(), 0);
  EXPECT_EQ(logs[0]->GetTransform()->GetParent(), object->GetTransform());

  // The pool gives back the newest idle log.
  velk::SceneObject* again = Fly();
  EXPECT_TRUE(again->IsActiveInHierarchy());
  EXPECT_EQ(wood->IdleCount(), 2);
  // The second log was stored first, so the newest idle one must be one of the other two. Either
  // is accepted, as the test does not fix which of them arrives last.
  EXPECT_TRUE(again == logs[0] || again == logs[2]);
}

TEST_F(HomeWoodTest, DisablingCancelsEveryFlight) {
  std::vector<velk::SceneObject*> logs = {Fly(), Fly()};
  // The first log is sent on while still in the air, so it moves from the flights to the tweens
  // and is not driven by both.
  wood->FlyWoodToWoodProcessingPlant(root, {logs[0]}, {0.0f, 0.0f, -5.0f});
  EXPECT_EQ(wood->FlightCount(), 1) << "a log sent on leaves its flight to the carrier";
  EXPECT_EQ(wood->PendingTweenCount(), 1);
  wood->SetEnabled(false);
  EXPECT_EQ(wood->FlightCount(), 0);
  EXPECT_EQ(wood->PendingTweenCount(), 0);
  // Taken after the cancelling; a tween left running would move the log during the next 30 frames.
  const Vector3 kept = logs[0]->GetTransform()->GetLocalPosition();
  for (int i = 0; i < 30; ++i)
    Frame();
  EXPECT_EQ(logs[0]->GetTransform()->GetLocalPosition(), kept);
  // A cancelled log is not put into the pool; it stays where it was stopped.
  EXPECT_EQ(wood->IdleCount(), 0);
  Run("wood:Destroy() wood:Destroy()");
}

TEST_F(HomeInteractionsTest, AFruitFallsBouncesLowerAndRests) {
  velk::SceneObject* tree = velk::SceneObject::Create("tree");
  velk::SceneObject* fruitObject = velk::SceneObject::Create("fruit");
  fruitObject->GetTransform()->SetParent(tree->GetTransform(), false);
  fruitObject->GetTransform()->SetLocalPosition({0.0f, 16.2f, 0.0f});
  auto* fruit = fruitObject->AddComponent<HomeFruitDrop>();
  Give("fruit", fruit);
  // Ground height 0, 0.3 of the speed kept, rest at contact 3, gravity 10. From 16.2 the fall
  // takes sqrt(2 * 16.2 / 10) = 1.8 s, about 54 frames.
  Run("fruit:Init(0, 0.3, 3, 10) fruit:Drop()");
  // Empties the list, so that the count below covers the fall alone.
  TakeEvents();
  int frames = 0;
  // The limits of 200, 400 and 600 are running totals of `frames`; they end the loops if the fruit
  // never reaches the awaited state.
  while (!fruit->IsBouncing() && frames < 200) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(fruit->IsBouncing());
  // It lands after about 1.8 s, keeping 30 % of the speed: 10 x 1.8 x 0.3 = 5.4.
  EXPECT_NEAR(fruit->BounceSpeed(), float(frames) / 30.0f * 10.0f * 0.3f, 1e-3f);
  EXPECT_NEAR(fruit->BounceSpeed(), 5.4f, 0.25f) << "a frame either way of 1.8 s";
  EXPECT_EQ(Count(TakeEvents(), "10309"), 1);
  const float firstSpeed = fruit->BounceSpeed();
  while (fruit->Contacts() < 2 && frames < 400) {
    Frame();
    ++frames;
  }
  // The second contact keeps 0.3 of the first bounce's speed: about 5.4 * 0.3 = 1.62.
  EXPECT_NEAR(fruit->BounceSpeed(), firstSpeed * 0.3f, 1e-4f);
  while (fruit->IsBouncing() && frames < 600) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(fruit->IsBouncing()) << "it rests at its third contact";
  EXPECT_EQ(fruit->Contacts(), 3);
  EXPECT_TRUE(TakeEvents().empty()) << "only the first contact is told";

  // Disabled in flight: it stops where it is and turns back.
  fruitObject->GetTransform()->SetLocalPosition({0.0f, 5.0f, 0.0f});
  fruit->Drop();
  // Five frames are about 0.17 s, while a fall from 5 takes 1 s, so the fruit is still well in the
  // air when it is disabled.
  for (int i = 0; i < 5; ++i)
    Frame();
  const Vector3 where = fruitObject->GetTransform()->GetLocalPosition();
  fruit->SetEnabled(false);
  EXPECT_FALSE(fruit->IsFalling());
  EXPECT_EQ(fruitObject->GetTransform()->GetLocalPosition(), where);
  EXPECT_EQ(fruitObject->GetTransform()->GetLocalRotation(), velk::Quaternion::Identity());
}

}  // namespace
